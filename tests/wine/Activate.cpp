// Does what the taskbar does when the launcher's button is pressed: activates the window that owns the
// button, the application's window. Ends with 0 once that window is the foreground window, 1 otherwise.

#include <windows.h>

#include <cstdio>

int main() {
    HWND Application = FindWindowW(L"TSetupApplication", nullptr);
    if (!Application) {
        std::puts("no application window");
        return 1;
    }
    SwitchToThisWindow(Application, TRUE);
    for (int I = 0; I < 50 && GetForegroundWindow() != Application; ++I) {
        SetForegroundWindow(Application);
        Sleep(100);
    }
    const bool Active = GetForegroundWindow() == Application;
    std::puts(Active ? "active" : "not active");
    return Active ? 0 : 1;
}
