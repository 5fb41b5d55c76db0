// Runs one Windows operation in a process of its own and prints its result: the tests use it for what must
// happen in another process or as another user.
//   probe open PATH             open without sharing; prints the last error (0 when opened)
//   probe mkdir PATH            create a folder; prints the last error
//   probe regcreate             open the RunOnce key with full access; prints the registry result
//   probe fsize PATH LIMIT      write 2*LIMIT bytes under a file-size limit of LIMIT; prints
//   "ok/written/error" probe start COMMANDLINE     start a process and exit at once; prints the last error
//   probe start-limited COMMANDLINE   the same with no process left to the user (RLIMIT_NPROC 0)
//   probe runonce NAME COMMANDLINE  enter a command line in the user's run-once list; prints the registry
//   result
// Like the launcher, it prepares its process first, and so carries the run-once runner to the next log-on.

#include "win32/Win32.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

int main(int argc, char** argv) {
    PrepareProcess();
    if (argc < 2) return 2;
    std::string Command = argv[1];
    if (Command == "open" && argc == 3) {
        HANDLE H =
            CreateFileA(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        std::printf("%u\n", H == INVALID_HANDLE_VALUE ? GetLastError() : 0u);
        if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
    } else if (Command == "mkdir" && argc == 3) {
        std::printf("%u\n", CreateDirectoryA(argv[2], nullptr) ? 0u : GetLastError());
    } else if (Command == "regcreate") {
        HKEY Key = nullptr;
        LONG R = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &Key, nullptr);
        std::printf("%d\n", R);
        if (R == ERROR_SUCCESS) RegCloseKey(Key);
    } else if (Command == "fsize" && argc == 4) {
        rlim_t Limit = std::stoul(argv[3]);
        struct rlimit Rl = {Limit, Limit};
        setrlimit(RLIMIT_FSIZE, &Rl);
        std::signal(SIGXFSZ, SIG_IGN);
        HANDLE H = CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (H == INVALID_HANDLE_VALUE) return 3;
        std::vector<char> Data(2 * Limit, 'x');
        DWORD Written = 0;
        BOOL Ok = WriteFile(H, Data.data(), static_cast<DWORD>(Data.size()), &Written, nullptr);
        std::printf("%d/%u/%u\n", Ok, Written, Ok ? 0u : GetLastError());
        CloseHandle(H);
    } else if ((Command == "start" || Command == "start-limited") && argc == 3) {
        if (Command == "start-limited") {
            struct rlimit None = {0, 0};
            setrlimit(RLIMIT_NPROC, &None);
        }
        STARTUPINFOA Start;
        PROCESS_INFORMATION Info;
        std::memset(&Start, 0, sizeof Start);
        std::memset(&Info, 0, sizeof Info);
        Start.cb = sizeof Start;
        Start.dwFlags = STARTF_USESHOWWINDOW;
        Start.wShowWindow = SW_SHOW;
        std::string Line = argv[2];
        BOOL Ok =
            CreateProcessA(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Start, &Info);
        std::printf("%u\n", Ok ? 0u : GetLastError());
    } else if (Command == "runonce" && argc == 4) {
        HKEY Key = nullptr;
        LONG R = RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &Key, nullptr);
        if (R == ERROR_SUCCESS) {
            R = RegSetValueExA(Key, argv[2], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[3]),
                               static_cast<DWORD>(std::strlen(argv[3]) + 1));
            RegCloseKey(Key);
        }
        std::printf("%d\n", R);
    } else {
        return 2;
    }
    // Out before the sanitizers' checks at exit, which cannot run without a process left to the user.
    std::fflush(stdout);
    return 0;
}
