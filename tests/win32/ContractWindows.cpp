// The contract's fixture on Windows: a folder in the system's temporary folder, removed with everything in
// it.

#include "Contract.h"

#include <string>

namespace {

// Empties the folder depth first, since RemoveDirectoryA takes only an empty one. Results are
// ignored, so a folder that does not exist is no error.
void RemoveTree(const std::string& Folder) {
    WIN32_FIND_DATAA Entry;
    HANDLE Find = FindFirstFileA((Folder + "\\*").c_str(), &Entry);
    if (Find != INVALID_HANDLE_VALUE) {
        do {
            const std::string Name = Entry.cFileName;
            // Without this the recursion would enter the folder itself and its parent. The
            // continue still runs FindNextFileA in the loop's condition.
            if (Name == "." || Name == "..") continue;
            if (Entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(Folder + "\\" + Name);
            else
                DeleteFileA((Folder + "\\" + Name).c_str());
        } while (FindNextFileA(Find, &Entry));
        // Closed before the removal, which an open search can hold up.
        FindClose(Find);
    }
    RemoveDirectoryA(Folder.c_str());
}

} // namespace

void TContractTest::MakeFolder() {
    char Temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, Temp), 0u);
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    FFolder =
        std::string(Temp) + "win32-contract-" + Info->name() + "-" + std::to_string(GetCurrentProcessId());
    // Process numbers come round again, so an earlier run may have left this name.
    RemoveTree(FFolder);
    ASSERT_TRUE(CreateDirectoryA(FFolder.c_str(), nullptr)) << GetLastError();
}

void TContractTest::RemoveFolder() {
    RemoveTree(FFolder);
}

bool TContractTest::ReadValue(const char* Key, const char* Name, DWORD& Type, std::string& Data) {
    HKEY H = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, Key, 0, KEY_READ, &H) != ERROR_SUCCESS) return false;
    char Back[1024];
    // Goes in as the buffer's size and comes back as the bytes stored, terminating zero included.
    DWORD Size = sizeof Back;
    const LONG Result = RegQueryValueExA(H, Name, nullptr, &Type, reinterpret_cast<BYTE*>(Back), &Size);
    RegCloseKey(H);
    if (Result != ERROR_SUCCESS) return false;
    Data.assign(Back, Size);
    return true;
}

void TContractTest::RemoveTestKeys() {
    // RegDeleteKeyA refuses a key with subkeys, so the inner one goes first.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\SetupContractTest\\RunOnce");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\SetupContractTest");
}
