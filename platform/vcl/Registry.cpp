#include "vcl/Registry.h"

void TRegistry::SetRootKey(HKEY Key) {
    if (Key == FRootKey) return;
    CloseKey();
    FRootKey = Key;
}

bool TRegistry::OpenKey(const AnsiString& Key) {
    HKEY Opened = nullptr;
    DWORD Disposition = 0;
    if (RegCreateKeyExA(FRootKey, Key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess, nullptr, &Opened,
                        &Disposition) != ERROR_SUCCESS)
        return false;
    CloseKey();
    FCurrentKey = Opened;
    return true;
}

void TRegistry::CloseKey() {
    if (!FCurrentKey) return;
    RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
}

void TRegistry::WriteString(const AnsiString& Name, const AnsiString& Value) {
    // A value is written to the open key; without one, the system refuses it like any other failure.
    LONG Result = FCurrentKey ? RegSetValueExA(FCurrentKey, Name.c_str(), 0, REG_SZ,
                                               reinterpret_cast<const BYTE*>(Value.c_str()),
                                               static_cast<DWORD>(Value.size() + 1))
                              : ERROR_INVALID_HANDLE;
    if (Result != ERROR_SUCCESS) throw ERegistryException(Format("Failed to set data for '%s'", {Name}));
}

bool TRegistry::DeleteValue(const AnsiString& Name) {
    return FCurrentKey && RegDeleteValueA(FCurrentKey, Name.c_str()) == ERROR_SUCCESS;
}
