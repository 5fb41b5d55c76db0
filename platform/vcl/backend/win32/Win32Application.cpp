// The back end's start and end: the window classes, and the hidden application window that owns the others
// and answers the session's end.
#include "Win32Backend.h"

#include "vcl/SysUtils.h"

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
