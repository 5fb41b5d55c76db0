// What Windows does with the run-once lists at the next log-on, for the stand-in's registry store: each value
// under HKEY_LOCAL_MACHINE\...\RunOnce, then under HKEY_CURRENT_USER\...\RunOnce, is deleted, then its
// command line is started. Deleting first means an entry that fails or hangs is never run twice.

#include "win32/Win32.h"
#include "win32/posix/RegistryStore.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Runs the entries of one list; answers how many could not be run.
int RunList(const char* Key) {
    int Failures = 0;
    for (const RegistryStore::TValue& Listed : RegistryStore::ListValues(Key)) {
        // Two files may decode to one name; only the one where the value of that name lies is run, so that
        // running one entry never removes another.
        if (!RegistryStore::IsValueFile(Key, Listed.FileName)) {
            std::fprintf(stderr, "win32-runonce: %s skipped: it is not the file name of a value.\n",
                         Listed.FileName.c_str());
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
        if (Taken.Type != REG_SZ) continue; // replaced by another kind of value meanwhile
        std::string CommandLine = Taken.Data.substr(0, Taken.Data.find('\0'));
        STARTUPINFOA StartupInfo{};
        StartupInfo.cb = sizeof StartupInfo;
        PROCESS_INFORMATION ProcessInfo{};
        if (!CreateProcessA(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &StartupInfo, &ProcessInfo)) {
            std::fprintf(stderr, "win32-runonce: %s could not be started (error %u).\n", Name.c_str(),
                         static_cast<unsigned>(GetLastError()));
            ++Failures;
            continue;
        }
        CloseHandle(ProcessInfo.hThread);
        CloseHandle(ProcessInfo.hProcess);
    }
    return Failures;
}

} // namespace

int main() {
    int Failures = 0;
    for (const char* Key : {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                            "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"})
        Failures += RunList(Key);
    return Failures == 0 ? 0 : 1;
}
