// The program's own folder entered by its wide name (Win32.h).

#include "win32/Win32.h"

#include <string>

BOOL EnterProgramFolderWith(const char* const* Names, DWORD Count) {
    std::wstring Path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
        if (Length == 0) return FALSE;
        if (Length < Path.size()) {
            Path.resize(Length);
            break;
        }
        if (Path.size() >= 32768) return FALSE; // longer than any path the system gives
        Path.resize(Path.size() * 2);
    }
    const size_t Separator = Path.find_last_of(L"\\/");
    if (Separator == std::wstring::npos) return FALSE;
    const std::wstring Folder = Path.substr(0, Separator + 1);
    // A current folder is a path of at most MAX_PATH - 1 characters with its final backslash; a deeper one
    // the system does not take as the current folder (Wine takes it, and then loses its own way).
    if (Folder.size() > MAX_PATH - 1) return FALSE;
    for (DWORD I = 0; I < Count; ++I) {
        const std::string Ascii = Names[I];
        const DWORD Attributes =
            GetFileAttributesW((Folder + std::wstring(Ascii.begin(), Ascii.end())).c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY))
            return SetCurrentDirectoryW(Folder.c_str());
    }
    return FALSE;
}
