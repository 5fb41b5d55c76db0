// What Windows does with the run-once lists at the next log-on, for the stand-in's registry store: each value
// under HKEY_LOCAL_MACHINE\...\RunOnce, then under HKEY_CURRENT_USER\...\RunOnce, is deleted, then its
// command line is started. Deleting first means an entry that fails or hangs is never run twice.

#include "win32/Win32.h"
#include "win32/posix/Posix.h"
#include "win32/posix/RegistryStore.h"
#include "win32/posix/Spawn.h"

#include <cstdio>
#include <initializer_list>

namespace {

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

} // namespace

int main() {
    int Failures = 0;
    for (const char* Key : {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                            "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"})
        Failures += RunList(Key);
    return Failures == 0 ? 0 : 1;
}
