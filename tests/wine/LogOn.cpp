// What Windows does with the user's own run-once list at the user's next log-on, which Wine's session start
// does not do: each value is deleted, then its command line started, and waited for. Tells "ran <command>"
// for each.
//   wine_logon

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
    HKEY Key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, &Key) != ERROR_SUCCESS)
        return 0; // no list, nothing to run
    std::vector<std::pair<std::string, std::string>> Entries;
    for (DWORD Index = 0;; ++Index) {
        char Name[256], Data[2048];
        DWORD NameSize = sizeof Name, DataSize = sizeof Data - 1, Type = 0;
        if (RegEnumValueA(Key, Index, Name, &NameSize, nullptr, &Type, reinterpret_cast<BYTE*>(Data),
                          &DataSize) != ERROR_SUCCESS)
            break;
        Data[DataSize] = '\0';
        if (Type == REG_SZ) Entries.emplace_back(Name, Data);
    }
    int Failed = 0;
    for (auto& [Name, Command] : Entries) {
        RegDeleteValueA(Key, Name.c_str());
        STARTUPINFOA Startup{};
        Startup.cb = sizeof Startup;
        PROCESS_INFORMATION Info{};
        std::string Line = Command;
        if (!CreateProcessA(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                            &Info)) {
            std::fprintf(stderr, "wine_logon: %s did not start (%lu)\n", Command.c_str(), GetLastError());
            Failed = 1;
            continue;
        }
        WaitForSingleObject(Info.hProcess, INFINITE);
        CloseHandle(Info.hThread);
        CloseHandle(Info.hProcess);
        std::printf("ran %s\n", Command.c_str());
    }
    RegCloseKey(Key);
    return Failed;
}
