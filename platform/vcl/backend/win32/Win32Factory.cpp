#include "Win32Backend.h"

#include "vcl/SysUtils.h"

#include <cstddef>

namespace {
const wchar_t* const WindowClassName = L"TSetupWindow";
const wchar_t* const ApplicationClassName = L"TSetupApplication";

LRESULT CALLBACK ApplicationProc(HWND H, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The taskbar button's close command does nothing: the application's window is not a form.
    if (Msg == WM_CLOSE) return 0;
    if (Msg == WM_QUERYENDSESSION) return TRUE;
    if (Msg == WM_ENDSESSION && WParam) PostQuitMessage(0);
    return DefWindowProcW(H, Msg, WParam, LParam);
}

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
} // namespace

TWin32Backend* TWin32Backend::FLive = nullptr;

TWin32Backend::TWin32Backend() {
    FLive = this;
    FInstance = GetModuleHandleW(nullptr);
    BecomeDpiAware();
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.style = CS_DBLCLKS;
    Class.lpfnWndProc = WindowProc;
    Class.hInstance = FInstance;
    Class.hCursor = nullptr; // WM_SETCURSOR sets the shape the toolkit asked for
    Class.lpszClassName = WindowClassName;
    WNDCLASSEXW AppClass{};
    AppClass.cbSize = sizeof AppClass;
    AppClass.lpfnWndProc = ApplicationProc;
    AppClass.hInstance = FInstance;
    AppClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION, not the file's own icon
    AppClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    AppClass.lpszClassName = ApplicationClassName;
    if (!RegisterClassExW(&Class) || !RegisterClassExW(&AppClass))
        throw Exception("The program's window classes cannot be registered: " +
                        SysErrorMessage(GetLastError()));
    // A window of no size at the centre of the screen: it is never seen, only its taskbar button is.
    const int X = GetSystemMetrics(SM_CXSCREEN) / 2, Y = GetSystemMetrics(SM_CYSCREEN) / 2;
    FApplication = CreateWindowExW(0, ApplicationClassName, L"",
                                   WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, X,
                                   Y, 0, 0, nullptr, nullptr, FInstance, nullptr);
    if (!FApplication)
        throw Exception("The program's window cannot be created: " + SysErrorMessage(GetLastError()));
}

TWin32Backend::~TWin32Backend() {
    if (FLive == this) FLive = nullptr;
    while (!FWindows.empty())
        DestroyWindow(reinterpret_cast<TNativeWindow>(FWindows.begin()->first));
    ::DestroyWindow(FApplication);
    UnregisterClassW(WindowClassName, FInstance);
    UnregisterClassW(ApplicationClassName, FInstance);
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

// The status or message font by its name and height, already at the system's resolution; a name that
// Windows-1250 cannot spell (the program's fonts go by 8-bit names) is left to the system's dialog font,
// which follows the same settings.
TFontSpec TWin32Backend::SystemFont(TSystemFont Kind) {
    NONCLIENTMETRICSW Metrics{};
    // The size without the field that Vista added: every version takes it.
    Metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, Metrics.cbSize, &Metrics, 0))
        return TBackend::SystemFont(Kind);
    const LOGFONTW& Font = Kind == TSystemFont::StatusFont ? Metrics.lfStatusFont : Metrics.lfMessageFont;
    char Name[LF_FACESIZE * 2] = {};
    BOOL Lossy = FALSE;
    const int Length = WideCharToMultiByte(1250, 0, Font.lfFaceName, -1, Name, sizeof Name, nullptr, &Lossy);
    return {Length > 1 && !Lossy ? std::string(Name) : std::string("MS Shell Dlg"),
            static_cast<int>(Font.lfHeight)};
}

std::int64_t TWin32Backend::Now() {
    return static_cast<std::int64_t>(GetTickCount64());
}

TSize TWin32Backend::MeasureText(const TFontSpec& Font, const std::string& Text) {
    return FText.Measure(Font, Text);
}

void TWin32Backend::DrawString(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
                               std::uint32_t Rgb, const std::string& Text) {
    FText.Draw(Target, Clip, Origin, Font, Rgb, Text);
}

// Owned by the program's front window, the one the user sees of it (the progress window while it shows, else
// the launcher), whichever window is active: an owned window lies above its owner, where an unowned box, or
// one owned by the launcher, opens under the topmost progress window or, with another program in front,
// under the launcher, which then looks hung. Without a visible window of ours, modal to the whole program.
bool TWin32Backend::NativeMessageBox(const std::string& Text, const std::string& Caption, unsigned Icon,
                                     TNativeWindow Owner) {
    HWND OwnerWindow = FrontWindow();
    if (!OwnerWindow && Find(reinterpret_cast<HWND>(Owner))) OwnerWindow = reinterpret_cast<HWND>(Owner);
    UINT Style = MB_OK | (Icon & 0xF0) | (OwnerWindow ? MB_APPLMODAL : MB_TASKMODAL) | MB_SETFOREGROUND;
    ::ReleaseCapture();
    FCapture = nullptr;
    MessageBoxW(OwnerWindow, WideFromText(Text).c_str(), WideFromText(Caption).c_str(), Style);
    return true;
}

std::unique_ptr<TBackend> CreateBackend() {
    return std::make_unique<TWin32Backend>();
}
