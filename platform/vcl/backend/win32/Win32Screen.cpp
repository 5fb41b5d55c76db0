// What the system says of the screen: its size and resolution, and the colours of its controls.
#include "Win32Backend.h"

// Per-monitor awareness comes from the manifest; where the manifest is not honoured (an older system, or a
// program without it), ask at run time, each way only where the system has it.
void BecomeDpiAware() {
    HMODULE User = GetModuleHandleW(L"user32.dll");
    if (!User) return;
    using TSetContext = BOOL(WINAPI*)(HANDLE);
    using TSetAware = BOOL(WINAPI*)();
    if (auto SetContext = reinterpret_cast<TSetContext>(
            reinterpret_cast<void*>(GetProcAddress(User, "SetProcessDpiAwarenessContext")))) {
        if (SetContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) || // per monitor, version 2
            GetLastError() == ERROR_ACCESS_DENIED)                            // already set by the manifest
            return;
    }
    if (auto SetAware =
            reinterpret_cast<TSetAware>(reinterpret_cast<void*>(GetProcAddress(User, "SetProcessDPIAware"))))
        SetAware();
}

TSize TWin32Backend::ScreenSize() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

int TWin32Backend::PixelsPerInch() {
    HMODULE User = GetModuleHandleW(L"user32.dll");
    using TGetDpi = UINT(WINAPI*)(HWND);
    if (auto GetDpi = reinterpret_cast<TGetDpi>(
            User ? reinterpret_cast<void*>(GetProcAddress(User, "GetDpiForWindow")) : nullptr))
        if (UINT Dpi = GetDpi(FApplication)) return static_cast<int>(Dpi);
    HDC DC = GetDC(nullptr);
    const int Dpi = DC ? GetDeviceCaps(DC, LOGPIXELSY) : 96;
    if (DC) ReleaseDC(nullptr, DC);
    return Dpi > 0 ? Dpi : 96;
}

std::uint32_t TWin32Backend::SystemColor(int Index) {
    const COLORREF C = GetSysColor(Index);
    return (GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C);
}
