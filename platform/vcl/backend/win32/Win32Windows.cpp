#include "Win32Backend.h"

#include "vcl/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace {
HWND AsHwnd(TNativeWindow W) {
    return reinterpret_cast<HWND>(W);
}

// Every window is a pop-up without frames: its client area is the whole window. The ones that stay on top
// are tool windows, so that only the application's window has a taskbar button.
void StylesFor(TWindowKind Kind, DWORD& Style, DWORD& ExStyle) {
    Style = WS_POPUP | WS_CLIPSIBLINGS;
    ExStyle = 0;
    switch (Kind) {
    case TWindowKind::Normal:
    case TWindowKind::Dialog:
        break;
    case TWindowKind::StayOnTop:
        ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
        break;
    case TWindowKind::Hint:
        ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        break;
    }
}
} // namespace

TWin32Backend::TWin* TWin32Backend::Find(HWND H) {
    auto It = FWindows.find(H);
    return It == FWindows.end() ? nullptr : &It->second;
}

TNativeWindow TWin32Backend::CreateNativeWindow(TWindowKind Kind, const TRect& Bounds,
                                                const std::string& Caption, TNativeWindow Owner) {
    DWORD Style = 0, ExStyle = 0;
    StylesFor(Kind, Style, ExStyle);
    HWND OwnerWindow = Find(AsHwnd(Owner)) ? AsHwnd(Owner) : FApplication;
    HWND H =
        CreateWindowExW(ExStyle, L"TSetupWindow", WideFromText(Caption).c_str(), Style, Bounds.Left,
                        Bounds.Top, Bounds.Width(), Bounds.Height(), OwnerWindow, nullptr, FInstance, this);
    if (!H) throw Exception("A window cannot be created: " + SysErrorMessage(GetLastError()));
    TWin& Win = FWindows[H];
    Win.Kind = Kind;
    Win.Cursor = CursorFor(crDefault);
    FTree.WindowMade(reinterpret_cast<TNativeWindow>(H), Kind, Caption, Owner, Bounds);
    return reinterpret_cast<TNativeWindow>(H);
}

void TWin32Backend::DestroyWindow(TNativeWindow W) {
    HWND H = AsHwnd(W);
    TWin* Win = Find(H);
    if (!Win) return;
    FreeSurface(*Win);
    FWindows.erase(H);
    FTree.WindowGone(W);
    if (FCapture == H) FCapture = nullptr;
    ::DestroyWindow(H);
    std::erase_if(FQueue, [W](const TBackendEvent& E) { return E.Window == W; });
    UpdateApplicationWindow();
}

void TWin32Backend::ShowWindow(TNativeWindow W, bool Visible) {
    HWND H = AsHwnd(W);
    if (!Find(H)) return;
    FTree.WindowShown(W, Visible);
    if (Visible) {
        // The taskbar button comes with the first window, so that it is there when the window is.
        if (Find(H)->Kind == TWindowKind::Normal) UpdateApplicationWindow(true);
        ::ShowWindow(H, SW_SHOWNA);
    } else {
        ::ShowWindow(H, SW_HIDE);
        UpdateApplicationWindow();
    }
}

// The application's window is shown while one of the program's normal windows is: it gives the one taskbar
// button, with the title as its text.
void TWin32Backend::UpdateApplicationWindow(bool Showing) {
    bool Any = Showing;
    for (auto& [H, Win] : FWindows)
        Any = Any || (Win.Kind == TWindowKind::Normal && IsWindowVisible(H));
    if (Any != static_cast<bool>(IsWindowVisible(FApplication)))
        ::ShowWindow(FApplication, Any ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TWin32Backend::MoveWindow(TNativeWindow W, const TRect& Bounds) {
    if (!Find(AsHwnd(W))) return;
    FTree.WindowMoved(W, Bounds);
    SetWindowPos(AsHwnd(W), nullptr, Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Backend::ActivateWindow(TNativeWindow W) {
    TWin* Win = Find(AsHwnd(W));
    if (!Win || Win->Kind == TWindowKind::Hint) return;
    SetForegroundWindow(AsHwnd(W));
    SetActiveWindow(AsHwnd(W));
}

TNativeWindow TWin32Backend::ActiveWindow() {
    // The system-wide active window: none of ours while another program is in front. The application's
    // window is one of ours: its taskbar button activates it, and the program is then the active one.
    HWND H = GetForegroundWindow();
    return Find(H) || (H && H == FApplication) ? reinterpret_cast<TNativeWindow>(H) : 0;
}

// The highest of the program's visible windows in the z-order, hints aside; null when none shows.
HWND TWin32Backend::FrontWindow() {
    for (HWND H = GetTopWindow(nullptr); H; H = GetWindow(H, GW_HWNDNEXT)) {
        TWin* Win = Find(H);
        if (Win && Win->Kind != TWindowKind::Hint && IsWindowVisible(H)) return H;
    }
    return nullptr;
}

void TWin32Backend::SetApplicationTitle(const std::string& Title) {
    SetWindowTextW(FApplication, WideFromText(Title).c_str());
    FTree.SetTitle(Title);
}

void TWin32Backend::EnableWindow(TNativeWindow W, bool Enabled) {
    if (Find(AsHwnd(W))) ::EnableWindow(AsHwnd(W), Enabled);
}

void TWin32Backend::FreeSurface(TWin& Win) {
    if (Win.Surface) DeleteObject(Win.Surface);
    Win.Surface = nullptr;
    Win.Bits = nullptr;
    Win.Presented = false;
}

// The buffer's pixels, 0x00RRGGBB, are a 32-bit DIB's as they stand: rows are copied, nothing converted.
void TWin32Backend::Present(TNativeWindow W, const TPixelBuffer& Pixels, const TRect& Region) {
    HWND H = AsHwnd(W);
    TWin* Win = Find(H);
    if (!Win || Pixels.Width <= 0 || Pixels.Height <= 0) return;
    if (!Win->Surface || Win->Width != Pixels.Width || Win->Height != Pixels.Height) {
        FreeSurface(*Win);
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        Info.bmiHeader.biWidth = Pixels.Width;
        Info.bmiHeader.biHeight = -Pixels.Height; // top-down, like the buffer
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        Info.bmiHeader.biCompression = BI_RGB;
        Win->Surface = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Win->Bits, nullptr, 0);
        if (!Win->Surface) return; // out of GDI memory: the window keeps its old look rather than ending us
        Win->Width = Pixels.Width;
        Win->Height = Pixels.Height;
    }
    const TRect R = Win->Presented ? IntersectRect(Region, Bounds(0, 0, Pixels.Width, Pixels.Height))
                                   : Bounds(0, 0, Pixels.Width, Pixels.Height);
    if (R.IsEmpty()) return;
    GdiFlush();
    auto* Rows = static_cast<std::uint32_t*>(Win->Bits);
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        std::memcpy(Rows + static_cast<size_t>(Y) * Pixels.Width + R.Left,
                    Pixels.Pixels.data() + static_cast<size_t>(Y) * Pixels.Width + R.Left,
                    static_cast<size_t>(R.Width()) * sizeof(std::uint32_t));
    Win->Presented = true;
    if (HDC DC = GetDC(H)) {
        HDC Memory = CreateCompatibleDC(DC);
        HGDIOBJ Old = SelectObject(Memory, Win->Surface);
        BitBlt(DC, R.Left, R.Top, R.Width(), R.Height(), Memory, R.Left, R.Top, SRCCOPY);
        SelectObject(Memory, Old);
        DeleteDC(Memory);
        ReleaseDC(H, DC);
    }
    RECT Done{R.Left, R.Top, R.Right, R.Bottom};
    ValidateRect(H, &Done);
}

// WM_PAINT: from the kept pixels when there are any, else the toolkit is asked to present the region.
void TWin32Backend::PaintFromSurface(HWND H, TWin& Win) {
    PAINTSTRUCT Paint{};
    HDC DC = BeginPaint(H, &Paint);
    const RECT& P = Paint.rcPaint;
    if (Win.Presented && DC) {
        HDC Memory = CreateCompatibleDC(DC);
        HGDIOBJ Old = SelectObject(Memory, Win.Surface);
        BitBlt(DC, P.left, P.top, P.right - P.left, P.bottom - P.top, Memory, P.left, P.top, SRCCOPY);
        SelectObject(Memory, Old);
        DeleteDC(Memory);
    } else if (P.right > P.left && P.bottom > P.top) {
        TBackendEvent E;
        E.Kind = TBackendEvent::Expose;
        E.Window = reinterpret_cast<TNativeWindow>(H);
        E.Rect = {P.left, P.top, P.right, P.bottom};
        FQueue.push_back(E);
    }
    EndPaint(H, &Paint);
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
