#include "Win32Backend.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

LRESULT CALLBACK TWin32Backend::WindowProc(HWND H, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_NCCREATE)
        SetWindowLongPtrW(
            H, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams));
    auto* Self = reinterpret_cast<TWin32Backend*>(GetWindowLongPtrW(H, GWLP_USERDATA));
    return Self ? Self->Handle(H, Msg, WParam, LParam) : DefWindowProcW(H, Msg, WParam, LParam);
}

void TWin32Backend::Post(TBackendEvent::TKind Kind, HWND H) {
    TBackendEvent E;
    E.Kind = Kind;
    E.Window = reinterpret_cast<TNativeWindow>(H);
    FQueue.push_back(E);
}

// Turns the messages of our windows into the toolkit's events; everything else is the system's.
LRESULT TWin32Backend::Handle(HWND H, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWin* Win = Find(H);
    if (!Win) return DefWindowProcW(H, Msg, WParam, LParam);
    TBackendEvent E;
    E.Window = reinterpret_cast<TNativeWindow>(H);
    E.Pos = {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    E.Time = static_cast<std::uint32_t>(GetMessageTime());
    switch (Msg) {
    case WM_PAINT:
        PaintFromSurface(H, *Win);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the whole client area is painted from the surface
    case WM_MOUSEMOVE:
        // Only the latest position matters: moves that follow at once, taken or still waiting, make one.
        if (!FQueue.empty() && FQueue.back().Kind == TBackendEvent::PointerMove &&
            FQueue.back().Window == E.Window)
            FQueue.pop_back();
        for (MSG Next; PeekMessageW(&Next, nullptr, 0, 0, PM_NOREMOVE) && Next.message == WM_MOUSEMOVE &&
                       Next.hwnd == H;) {
            PeekMessageW(&Next, H, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
            E.Pos = {GET_X_LPARAM(Next.lParam), GET_Y_LPARAM(Next.lParam)};
        }
        E.Kind = TBackendEvent::PointerMove;
        FQueue.push_back(E);
        return 0;
    // A second press soon after the first comes as a double click (CS_DBLCLKS); the toolkit tells double
    // clicks itself, so it is a press like any other.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        E.Kind = TBackendEvent::ButtonDown;
        E.Button = Msg <= WM_LBUTTONDBLCLK ? 1 : Msg >= WM_MBUTTONDOWN ? 2 : 3;
        FQueue.push_back(E);
        return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        E.Kind = TBackendEvent::ButtonUp;
        E.Button = Msg == WM_LBUTTONUP ? 1 : Msg == WM_MBUTTONUP ? 2 : 3;
        FQueue.push_back(E);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        E.Kind = TBackendEvent::Key;
        E.KeyCode = static_cast<unsigned>(WParam);
        E.Shift = GetKeyState(VK_SHIFT) < 0;  // the state as of this message
        E.Repeat = (LParam & (1 << 30)) != 0; // the key was down before: it is held
        E.Pos = {};
        FQueue.push_back(E);
        // Alt+F4 and the like still reach the system, which turns them into WM_CLOSE.
        return Msg == WM_SYSKEYDOWN ? DefWindowProcW(H, Msg, WParam, LParam) : 0;
    case WM_CLOSE:
        Post(TBackendEvent::CloseRequest, H);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(WParam) != WA_INACTIVE) {
            FTree.SetActive(E.Window);
            Post(TBackendEvent::Activate, H);
        } else if (!Find(reinterpret_cast<HWND>(LParam)) && reinterpret_cast<HWND>(LParam) != FApplication) {
            FTree.SetActive(0);
            Post(TBackendEvent::Activate, nullptr);
        }
        break;
    case WM_MOUSEACTIVATE:
        if (Win->Kind == TWindowKind::Hint) return MA_NOACTIVATE;
        break;
    case WM_NCHITTEST:
        // The hint lies under the pointer; it must not take the pointer from the window below.
        if (Win->Kind == TWindowKind::Hint) return HTTRANSPARENT;
        break;
    case WM_SETCURSOR:
        if (LOWORD(LParam) == HTCLIENT) {
            SetCursor(Win->Cursor);
            return TRUE;
        }
        // Over a window that a system message box has disabled the hit test is HTERROR, and the system would
        // show the arrow: the busy pointer of a copy stays over it. A press there still gets the system's
        // beep.
        if (static_cast<short>(LOWORD(LParam)) == HTERROR && Win->Cursor == CursorFor(crHourGlass)) {
            if (HIWORD(LParam) != WM_MOUSEMOVE) DefWindowProcW(H, Msg, WParam, LParam);
            SetCursor(Win->Cursor);
            return TRUE;
        }
        break;
    case WM_CAPTURECHANGED:
        if (FCapture == H && reinterpret_cast<HWND>(LParam) != H) FCapture = nullptr;
        return 0;
    // The session may end: a copy under way stops at its next chunk (StopRequested) and cleans up before
    // WM_ENDSESSION, after which the process may be ended at any moment.
    case WM_QUERYENDSESSION:
        FSessionEnding = true;
        return TRUE;
    case WM_ENDSESSION:
        FSessionEnding = WParam != 0;
        if (WParam) Post(TBackendEvent::Terminate, H);
        return 0;
    case WM_GETOBJECT:
        if (static_cast<DWORD>(LParam) == static_cast<DWORD>(OBJID_CLIENT))
            if (LRESULT Object = AccessibleObject(H, WParam)) return Object;
        break;
    case WmAccessiblePress:
        if (auto Press = FTree.Press({TAccessibleNode::ItemNode, E.Window, static_cast<int>(WParam)}))
            FQueue.push_back(*Press);
        return 0;
    case WM_DPICHANGED:
        return 0; // the toolkit scales its layouts itself; the window keeps its size and place
    default:
        break;
    }
    return DefWindowProcW(H, Msg, WParam, LParam);
}

bool TWin32Backend::Pump() {
    MSG M;
    while (FQueue.empty() && !FQuit && PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) {
        if (M.message == WM_QUIT) {
            FQuit = true;
            break;
        }
        TranslateMessage(&M);
        DispatchMessageW(&M);
    }
    return !FQueue.empty() || FQuit;
}

// The session's end is sent, not posted: a peek that takes only sent messages delivers it and leaves every
// input message where it is. A peek is a trip to the system, so it is made every 50 ms at most.
bool TWin32Backend::StopRequested() {
    const std::int64_t T = Now();
    if (!FSessionEnding && T - FStopChecked >= 50) {
        FStopChecked = T;
        MSG M;
        PeekMessageW(&M, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        ServeReaders();
    }
    const bool Queued = std::any_of(FQueue.begin(), FQueue.end(), [](const TBackendEvent& E) {
        return E.Kind == TBackendEvent::Terminate;
    });
    // The loop that takes over once the work has stopped must not wait for anything more.
    if (FSessionEnding && !Queued) Post(TBackendEvent::Terminate, nullptr);
    return FSessionEnding || Queued;
}

// A waiting message that gives no event (a paint answered from the surface, a pointer query) is handled here,
// so that "pending" always means the next WaitEvent returns at once.
bool TWin32Backend::EventPending() {
    return Pump();
}

bool TWin32Backend::WaitEvent(TBackendEvent& Event, std::int64_t Deadline) {
    for (;;) {
        if (Pump()) {
            if (!FQueue.empty()) {
                Event = FQueue.front();
                FQueue.pop_front();
            } else {
                // WM_QUIT is reported once, like the message itself.
                FQuit = false;
                Event = {};
                Event.Kind = TBackendEvent::Terminate;
            }
            return true;
        }
        DWORD Timeout = INFINITE;
        if (Deadline >= 0) {
            const std::int64_t Left = Deadline - Now();
            if (Left <= 0) return false;
            Timeout = static_cast<DWORD>(std::min<std::int64_t>(Left, 0x7FFFFFFF));
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, Timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// Keys and presses waiting for the program's windows go; releases stay, so a press that began before still
// ends where it began.
void TWin32Backend::DiscardInput() {
    MSG M;
    while (PeekMessageW(&M, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    for (UINT Press : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,
                       WM_MBUTTONDBLCLK})
        while (PeekMessageW(&M, nullptr, Press, Press, PM_REMOVE)) {
        }
    std::erase_if(FQueue, [](const TBackendEvent& E) {
        return E.Kind == TBackendEvent::Key || E.Kind == TBackendEvent::ButtonDown;
    });
}

HCURSOR TWin32Backend::CursorFor(TCursor Shape) {
    WORD Id = 32512; // IDC_ARROW
    switch (Shape) {
    case crHourGlass:
        Id = 32514; // IDC_WAIT
        break;
    case crHandPoint:
        Id = 32649; // IDC_HAND
        break;
    default:
        break;
    }
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(Id));
}

// The shape shows at once when the pointer is over the window: a handler that sets the busy pointer and then
// works without taking messages gets no WM_SETCURSOR until it returns.
void TWin32Backend::SetPointerShape(TNativeWindow W, TCursor Shape) {
    HWND H = reinterpret_cast<HWND>(W);
    TWin* Win = Find(H);
    if (!Win) return;
    Win->Cursor = CursorFor(Shape);
    POINT P{};
    if (FCapture == H || (GetCursorPos(&P) && GetAncestor(WindowFromPoint(P), GA_ROOT) == H))
        SetCursor(Win->Cursor);
}

void TWin32Backend::SetCapture(TNativeWindow W) {
    HWND H = reinterpret_cast<HWND>(W);
    if (!Find(H)) return;
    ::SetCapture(H);
    FCapture = H;
}

void TWin32Backend::ReleaseCapture() {
    FCapture = nullptr;
    ::ReleaseCapture();
}

TPoint TWin32Backend::PointerPos() {
    POINT P{};
    GetCursorPos(&P);
    return {static_cast<int>(P.x), static_cast<int>(P.y)};
}

TPoint TWin32Backend::PointerPosIn(TNativeWindow W) {
    POINT P{};
    GetCursorPos(&P);
    ScreenToClient(reinterpret_cast<HWND>(W), &P);
    return {static_cast<int>(P.x), static_cast<int>(P.y)};
}

TNativeWindow TWin32Backend::WindowUnderPointer() {
    POINT P{};
    if (!GetCursorPos(&P)) return 0;
    HWND H = GetAncestor(WindowFromPoint(P), GA_ROOT);
    return H && Find(H) ? reinterpret_cast<TNativeWindow>(H) : 0;
}

// Asked at each press, so that a change in the system's settings counts at once.
int TWin32Backend::DoubleClickTime() {
    return static_cast<int>(GetDoubleClickTime());
}

TSize TWin32Backend::DoubleClickSize() {
    return {GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK)};
}

// The hint goes just below the pointer's image: the lowest row of the pointer shown now (over a hot area the
// hand), counted from its hot spot. Worked out from the cursor's masks when asked; 20 where they cannot be
// read.
int TWin32Backend::PointerHeight() {
    int Below = 20;
    CURSORINFO Shown{};
    Shown.cbSize = sizeof Shown;
    // The system's answer, else this thread's own pointer (Wine tells none to a program not in front).
    HCURSOR Cursor = GetCursorInfo(&Shown) && Shown.hCursor ? Shown.hCursor : GetCursor();
    if (!Cursor) Cursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    ICONINFO Icon{};
    if (!GetIconInfo(Cursor, &Icon)) return Below;
    BITMAP Mask{};
    GetObjectW(Icon.hbmMask, sizeof Mask, &Mask);
    // A monochrome cursor keeps its AND mask above its XOR mask in one bitmap.
    const bool Mono = !Icon.hbmColor;
    const int Width = Mask.bmWidth, Rows = Mask.bmHeight, Height = Mono ? Rows / 2 : Rows;
    std::vector<std::uint32_t> Bits(static_cast<size_t>(Width) * Rows);
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = -Rows;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    HDC DC = GetDC(nullptr);
    const bool Read =
        Width > 0 && GetDIBits(DC, Icon.hbmMask, 0, Rows, Bits.data(), &Info, DIB_RGB_COLORS) == Rows;
    ReleaseDC(nullptr, DC);
    if (Read) {
        auto Shows = [&](int X, int Y) {
            const bool Opaque = (Bits[static_cast<size_t>(Y) * Width + X] & 0xFFFFFF) == 0;
            const bool Inverts = Mono && (Bits[static_cast<size_t>(Y + Height) * Width + X] & 0xFFFFFF) != 0;
            return Opaque || Inverts;
        };
        for (int Y = Height - 1; Y >= 0; --Y) {
            bool Any = false;
            for (int X = 0; X < Width && !Any; ++X)
                Any = Shows(X, Y);
            if (Any) {
                Below = std::max(Y - static_cast<int>(Icon.yHotspot) + 1, 1);
                break;
            }
        }
    }
    DeleteObject(Icon.hbmMask);
    if (Icon.hbmColor) DeleteObject(Icon.hbmColor);
    return Below;
}
