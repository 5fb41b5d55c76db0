// Libraries from the system's folder only. Windows looks for a library that is loaded by name in the
// program's own folder (and the current one) before the system's, except for its short list of known DLLs;
// these programs run from a medium, a copy of it on a stick or an unpacked download, where anyone may have
// left a file named like a library that the system loads later by name (for a window's theme, a message box,
// the opener of a document). Compiled into every program of this back end and into the cleaner.
//
// It runs before any other constructor of the program and before main: nothing of the program's own may
// load a library earlier.

#include <windows.h>

namespace {
__attribute__((constructor(101))) void RestrictLibrarySearch() {
#ifndef SETUP_UNRESTRICTED_LIBRARY_SEARCH // (a test build's, to show what the restriction prevents)
    using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
    // Vista and 7 without their update of 2011 (KB2533623) lack it; there at least the current folder goes.
    if (auto SetDefault = reinterpret_cast<TSetDefaultDllDirectories>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"))))
        if (SetDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    SetDllDirectoryW(L"");
#endif
}
} // namespace
