// The run-once lists: the runner, and the runner carried to the next log-on (see RunOnceLists.h).

#include "RunOnceLists.h"
#include "Fd.h"
#include "Posix.h"
#include "RegistryStore.h"
#include "Spawn.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const MachineList = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* const UserList = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The carried runner's file in the store's root; the leading dot keeps it from ever being taken for a key.
const char* const RunnerName = ".win32-runonce";

// Set by TakeRunOnceRole: only a program that can serve as the runner copies itself for the next log-on.
bool Carrier = false;

using TRefusal = RegistryStore::TValue::TRefusal;

// Says why a value file is passed over, and answers whether it was.
bool Refused(const RegistryStore::TValue& Value) {
    if (Value.Refused == TRefusal::NotOwn)
        std::fprintf(stderr, "win32-runonce: %s skipped: the file is not yours.\n", Value.FileName.c_str());
    else if (Value.Refused == TRefusal::TooLarge)
        std::fprintf(stderr, "win32-runonce: %s skipped: it holds more than %zu bytes.\n",
                     Value.FileName.c_str(), RegistryStore::MaxValueSize);
    return Value.Refused != TRefusal::None;
}

// Runs the entries of one list; answers how many could not be run.
int RunList(const char* Key) {
    int Failures = 0;
    LONG Error = ERROR_SUCCESS;
    std::vector<RegistryStore::TValue> Values = RegistryStore::ListValues(Key, &Error);
    if (Error == ERROR_ACCESS_DENIED) {
        std::fprintf(
            stderr,
            "win32-runonce: %s not read: a folder of it in the registry store is a link or not yours "
            "alone.\n",
            Key);
        return 0; // not the user's entries: nothing of theirs failed
    }
    for (const RegistryStore::TValue& Listed : Values) {
        // Two files may decode to one name; only the one where the value of that name lies is run, so that
        // running one entry never removes another.
        if (!RegistryStore::IsValueFile(Key, Listed.FileName)) {
            std::fprintf(stderr, "win32-runonce: %s skipped: it is not the file name of a value.\n",
                         Listed.FileName.c_str());
            continue;
        }
        if (Refused(Listed)) {
            ++Failures;
            continue;
        }
        if (Listed.Type != REG_SZ) continue;
        RegistryStore::TValue Taken;
        if (!RegistryStore::TakeValue(Key, Listed.FileName, Taken)) {
            std::fprintf(stderr, "win32-runonce: %s not run: its entry could not be removed.\n",
                         Listed.Name.c_str());
            ++Failures;
            continue;
        }
        const std::string& Name = Taken.Name;
        if (Refused(Taken)) { // replaced meanwhile
            ++Failures;
            continue;
        }
        if (Taken.Type != REG_SZ) continue; // replaced by another kind of value meanwhile
        std::string CommandLine = Taken.Data.substr(0, Taken.Data.find('\0'));
        STARTUPINFOA StartupInfo{};
        StartupInfo.cb = sizeof StartupInfo;
        PROCESS_INFORMATION ProcessInfo{};
        if (!CreateProcessA(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &StartupInfo, &ProcessInfo)) {
            const DWORD Reason = GetLastError();
            const std::string& Culprit = Posix::LastUntrustedPath();
            if (!Culprit.empty()) {
                const std::vector<std::string> Words = Posix::SplitCommandLine(CommandLine);
                std::fprintf(stderr,
                             "win32-runonce: %s not run: %s could have been put there by another user (%s is "
                             "not yours or root's alone).\n",
                             Name.c_str(), Words.empty() ? "" : Words[0].c_str(), Culprit.c_str());
            } else {
                std::fprintf(stderr, "win32-runonce: %s could not be started (error %u).\n", Name.c_str(),
                             static_cast<unsigned>(Reason));
            }
            ++Failures;
            continue;
        }
        CloseHandle(ProcessInfo.hThread);
        CloseHandle(ProcessInfo.hProcess);
    }
    return Failures;
}

// The user's autostart folder, which the freedesktop desktops run at log-on.
std::string AutostartFolder() {
    if (const char* Config = getenv("XDG_CONFIG_HOME"); Config != nullptr && *Config == '/')
        return std::string(Config) + "/autostart";
    std::string Home = Posix::HomeFolder();
    return Home.empty() ? "" : Home + "/.config/autostart";
}

// One entry per store (its real path), so that two stores keep one each.
std::string EntryName(const std::string& RealRoot) {
    std::uint64_t Hash = 14695981039346656037ULL; // FNV-1a
    for (unsigned char C : RealRoot) {
        Hash ^= C;
        Hash *= 1099511628211ULL;
    }
    char Text[17];
    std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Hash));
    return std::string("win32-runonce-") + Text + ".desktop";
}

// A folder of the user's own, opened without following a link; with Create it and its parent are made first,
// private as the store is.
Posix::TFd OpenOwnFolder(const std::string& Path, bool Create) {
    if (Create) {
        const std::string::size_type Slash = Path.rfind('/');
        if (Slash != std::string::npos && Slash > 0) mkdir(Path.substr(0, Slash).c_str(), 0700);
        mkdir(Path.c_str(), 0700);
    }
    Posix::TFd Fd(open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat St;
    if (Fd && (fstat(Fd.Get(), &St) != 0 || !Posix::IsOwnFolder(St))) Fd.Reset();
    return Fd;
}

bool WriteAll(int Fd, const char* Data, size_t Size) {
    while (Size > 0) {
        const ssize_t N = write(Fd, Data, Size);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) return false;
        Data += N;
        Size -= static_cast<size_t>(N);
    }
    return true;
}

// Puts a file whole or not at all under Name in the folder DirFd, with Mode: the bytes of Source when it is
// open, else Text. A temporary name with a leading dot is neither a value nor an entry any desktop reads.
bool PlaceFile(int DirFd, const std::string& Name, mode_t Mode, int Source, const std::string& Text) {
    const std::string Temp = ".win32-runonce-" + std::to_string(getpid()) + ".tmp";
    unlinkat(DirFd, Temp.c_str(), 0); // left by a process of this id that was killed
    Posix::TFd Fd(openat(DirFd, Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode));
    if (!Fd) return false;
    bool Ok = fchmod(Fd.Get(), Mode) == 0;
    if (Source >= 0) {
        char Buffer[65536];
        while (Ok) {
            const ssize_t N = read(Source, Buffer, sizeof Buffer);
            if (N < 0 && errno == EINTR) continue;
            if (N <= 0) {
                Ok = N == 0;
                break;
            }
            Ok = WriteAll(Fd.Get(), Buffer, static_cast<size_t>(N));
        }
    } else {
        Ok = Ok && WriteAll(Fd.Get(), Text.data(), Text.size());
    }
    Ok = Ok && fsync(Fd.Get()) == 0;
    Ok = Fd.Close() == 0 && Ok;
    Ok = Ok && renameat(DirFd, Temp.c_str(), DirFd, Name.c_str()) == 0;
    if (!Ok) {
        unlinkat(DirFd, Temp.c_str(), 0);
        return false;
    }
    fsync(DirFd);
    return true;
}

// The autostart entry's Exec value that starts Program by the desktop entry rules; false for a path that an
// entry cannot hold (control characters, or bytes that are not UTF-8).
bool AutostartExec(const std::string& Program, std::string& Exec) {
    // Checked as UTF-8 and free of control characters: a desktop entry holds nothing else.
    for (size_t I = 0; I < Program.size();) {
        const unsigned char C = static_cast<unsigned char>(Program[I]);
        const size_t Length = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 0;
        if (Length == 0 || I + Length > Program.size() || C < 0x20 || C == 0x7F) return false;
        for (size_t K = 1; K < Length; ++K)
            if ((static_cast<unsigned char>(Program[I + K]) & 0xC0) != 0x80) return false;
        I += Length;
    }
    // The argument is quoted, with '"', '`', '$' and '\\' escaped and '%' doubled; then the value, as every
    // string of an entry, has its own backslashes escaped.
    std::string Quoted = "\"";
    for (char C : Program) {
        if (C == '"' || C == '`' || C == '$' || C == '\\') Quoted += '\\';
        if (C == '%') Quoted += '%';
        Quoted += C;
    }
    Quoted += '"';
    Exec.clear();
    for (char C : Quoted)
        Exec += C == '\\' ? std::string("\\\\") : std::string(1, C);
    return true;
}

// The runner's copy and its entry; what stands in the way, or "".
std::string Arrange() {
    std::string Root = RegistryStore::Root();
    while (Root.size() > 1 && Root.back() == '/')
        Root.pop_back();
    Posix::TFd RootFd = OpenOwnFolder(Root, false);
    char Real[PATH_MAX];
    if (!RootFd || realpath(Root.c_str(), Real) == nullptr)
        return "the registry store " + Root + " is a link or not yours alone";
    const std::string Runner = std::string(Real) + "/" + RunnerName;
    std::string Exec;
    if (!AutostartExec(Runner, Exec)) return "a desktop entry cannot name " + Runner;
    const std::string Folder = AutostartFolder();
    if (Folder.empty()) return "there is no home folder";
    Posix::TFd AutostartFd = OpenOwnFolder(Folder, true);
    if (!AutostartFd) return "the autostart folder " + Folder + " is a link or not yours alone";
    Posix::TFd Self(open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
    if (!Self || !PlaceFile(RootFd.Get(), RunnerName, 0700, Self.Get(), ""))
        return "this program cannot be copied to " + Runner;
    const std::string Entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Windows run-once entries\n"
                              "Comment=Runs once what Windows programs left for the next log-on\n"
                              "Exec=" +
                              Exec +
                              "\n"
                              "NoDisplay=true\n"
                              "X-GNOME-Autostart-Phase=Applications\n";
    if (!PlaceFile(AutostartFd.Get(), EntryName(Real), 0600, -1, Entry))
        return "the entry cannot be written into " + Folder;
    return "";
}

} // namespace

int Posix::RunOnceLists() {
    int Failures = 0;
    for (const char* Key : {MachineList, UserList})
        Failures += RunList(Key);
    return Failures == 0 ? 0 : 1;
}

bool Posix::IsRunOnceKey(std::string_view KeyPath) {
    std::string Path;
    for (char C : KeyPath)
        if (C != '\\' || (!Path.empty() && Path.back() != '\\')) Path += C;
    while (!Path.empty() && Path.back() == '\\')
        Path.pop_back();
    return strcasecmp(Path.c_str(), MachineList) == 0 || strcasecmp(Path.c_str(), UserList) == 0;
}

void Posix::TakeRunOnceRole() {
    Carrier = true;
    const std::string Exe = OwnPath();
    const std::string::size_type Slash = Exe.rfind('/');
    if (Slash == std::string::npos || Slash == 0 ||
        Exe.compare(Slash + 1, std::string::npos, RunnerName) != 0)
        return;
    const std::string Root = Exe.substr(0, Slash);
    if (!OpenOwnFolder(Root, false)) return; // no store of the user's: not the carried copy
    // The store it was copied into is the one to run, whatever this session's environment names, and the
    // one the programs it starts find. Windows deletes each entry before it starts it: the autostart entry
    // and this copy go first, so that nothing runs twice, and a value written meanwhile arranges its own.
    setenv("WIN32_REGISTRY_ROOT", Root.c_str(), 1);
    const std::string Folder = AutostartFolder();
    if (Posix::TFd AutostartFd = Folder.empty() ? Posix::TFd() : OpenOwnFolder(Folder, false))
        unlinkat(AutostartFd.Get(), EntryName(Root).c_str(), 0);
    unlink(Exe.c_str());
    std::exit(RunOnceLists());
}

void Posix::ArrangeRunOnceAtLogOn() {
    if (!Carrier) return;
    const std::string Problem = Arrange();
    if (!Problem.empty())
        std::fprintf(stderr, "%s: the run-once list will not run at the next log-on: %s.\n",
                     program_invocation_short_name, Problem.c_str());
}
