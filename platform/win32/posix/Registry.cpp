// The Win32 registry functions over the store on disk.

#include "Handles.h"
#include "Posix.h"
#include "RegistryStore.h"
#include "RunOnceLists.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Rights that change a key or its values; asking for them needs a key folder the user may write.
constexpr DWORD WriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// The path of an open or predefined key; false for a handle that is neither.
bool KeyPathOf(HKEY Key, std::string& Path, DWORD* Access = nullptr) {
    // The predefined keys are constants with no entry in the handle table, so they are matched
    // before the lookup and carry full access.
    if (Key == HKEY_LOCAL_MACHINE || Key == HKEY_CURRENT_USER) {
        Path = Key == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
        if (Access != nullptr) *Access = KEY_ALL_ACCESS;
        return true;
    }
    Posix::THandleEntry Entry;
    // The kind must match too: a file handle or a closed key fails here like an unknown number.
    if (!Posix::FindHandle(Key, Posix::THandleKind::Key, Entry)) return false;
    Path = Entry.KeyPath;
    if (Access != nullptr) *Access = Entry.Access;
    return true;
}

bool IsPredefined(HKEY Key) {
    return Key == HKEY_LOCAL_MACHINE || Key == HKEY_CURRENT_USER;
}

} // namespace

LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/,
                            DWORD dwOptions, REGSAM samDesired,
                            LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                            LPDWORD lpdwDisposition) {
    if (phkResult == nullptr || dwOptions != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::string Path;
    if (!KeyPathOf(hKey, Path)) return ERROR_INVALID_HANDLE;
    if (lpSubKey != nullptr && *lpSubKey != '\0') {
        // Windows refuses a sub-key path that starts with a backslash.
        if (*lpSubKey == '\\') return ERROR_BAD_PATHNAME;
        // HKEY_CURRENT_USER with "Software\Demo" gives "HKEY_CURRENT_USER\Software\Demo"; a null
        // or empty sub-key leaves the path as it is and opens hKey's own key again.
        Path = Path + "\\" + lpSubKey;
    }
    bool Created = false;
    LONG Error;
    Posix::TFd Fd = RegistryStore::OpenKey(Path, true, &Created, Error);
    if (!Fd) return Error;
    // Rights become permissions on the key's folder: KEY_QUERY_VALUE alone needs R_OK | X_OK, and
    // KEY_SET_VALUE adds W_OK. X_OK is needed whatever is asked, since names inside a folder
    // cannot be reached without it.
    int Need = ((samDesired & WriteRights) ? W_OK : 0) | ((samDesired & KEY_QUERY_VALUE) ? R_OK : 0) | X_OK;
    // Checked on the open descriptor, so the answer is about the very folder the handle will hold,
    // and with the effective user. On refusal Fd closes as it leaves scope.
    if (faccessat(Fd.Get(), ".", Need, AT_EACCESS) != 0) return ERROR_ACCESS_DENIED;
    Posix::THandleEntry Entry;
    Entry.Kind = Posix::THandleKind::Key;
    // The rights asked for are kept with the handle; setting and deleting values test these, not
    // the folder's permissions.
    Entry.Access = samDesired;
    Entry.KeyPath = Path;
    *phkResult = static_cast<HKEY>(Posix::AddHandle(Entry, std::move(Fd)));
    if (lpdwDisposition != nullptr)
        *lpdwDisposition = Created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType,
                           const BYTE* lpData, DWORD cbData) {
    std::string Path;
    DWORD Access = 0;
    if (!KeyPathOf(hKey, Path, &Access)) return ERROR_INVALID_HANDLE;
    if ((Access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
    std::string Name = lpValueName != nullptr ? lpValueName : "";
    LONG Result;
    if (IsPredefined(hKey)) {
        Result = RegistryStore::SetValue(Path, Name, dwType, {reinterpret_cast<const char*>(lpData), cbData});
    } else {
        Posix::THandleEntry Entry;
        Posix::FindHandle(hKey, Posix::THandleKind::Key, Entry);
        Result = RegistryStore::SetValue(Entry.Fd, Name, dwType, lpData, cbData);
    }
    // Windows runs the lists at the next log-on itself; here the program takes the runner there.
    if (Result == ERROR_SUCCESS && Posix::IsRunOnceKey(Path)) Posix::ArrangeRunOnceAtLogOn();
    return Result;
}

LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    std::string Path;
    DWORD Access = 0;
    if (!KeyPathOf(hKey, Path, &Access)) return ERROR_INVALID_HANDLE;
    if ((Access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    std::string Name = lpValueName != nullptr ? lpValueName : "";
    RegistryStore::TValue Value;
    // Looked up first so that a missing value (2) is told from one that cannot be deleted (5).
    if (!RegistryStore::QueryValue(Path, Name, Value)) return ERROR_FILE_NOT_FOUND;
    return RegistryStore::DeleteValue(Path, Name) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG WINAPI RegCloseKey(HKEY hKey) {
    if (IsPredefined(hKey)) return ERROR_SUCCESS;
    // This also closes the folder's descriptor. Handle values are not reused, so closing a key
    // twice fails the second time.
    return Posix::RemoveHandle(hKey, Posix::THandleKind::Key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
