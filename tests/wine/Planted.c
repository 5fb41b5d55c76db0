// A library planted beside a program under the name of a system library: when anything loads it, it leaves a
// mark beside itself (its own file name with ".loaded" added) and refuses to be used.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE Module, DWORD Reason, LPVOID Reserved) {
    (void)Reserved;
    if (Reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t Path[MAX_PATH + 8];
    const DWORD N = GetModuleFileNameW(Module, Path, MAX_PATH);
    if (N > 0 && N < MAX_PATH) {
        lstrcpyW(Path + N, L".loaded");
        HANDLE Mark = CreateFileW(Path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (Mark != INVALID_HANDLE_VALUE) CloseHandle(Mark);
    }
    return FALSE;
}
