#include "X11Backend.h"

#include "X11Headers.h"
#include "win32/posix/Cp1250.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {
std::string ToLatin1(const std::string& Text) {
    std::string Out;
    for (unsigned char C : Text) {
        char32_t U = Cp1250::ToUnicode(C);
        Out += U <= 0xFF ? static_cast<char>(U) : '?';
    }
    return Out;
}
} // namespace

TX11Backend::TWin* TX11Backend::Find(TNativeWindow W) {
    auto It = FWindows.find(W);
    return It == FWindows.end() || x11::Shared.DisplayLost ? nullptr : &It->second;
}

TNativeWindow TX11Backend::MainWindow() {
    TNativeWindow Any = 0;
    for (auto& [Id, Win] : FWindows)
        if (Win.Kind == TWindowKind::Normal && Win.Owner == 0) {
            if (Win.Mapped) return Id;
            if (!Any) Any = Id;
        }
    return Any;
}

TNativeWindow TX11Backend::CreateNativeWindow(TWindowKind Kind, const TRect& Bounds,
                                              const std::string& Caption, TNativeWindow Owner) {
    if (x11::Shared.DisplayLost) return 0;
    TakeAtoms();
    XSetWindowAttributes A{};
    A.background_pixmap = x11::NoneId; // nothing is cleared: every pixel comes from the presented copy
    A.bit_gravity = NorthWestGravity;
    A.override_redirect = Kind == TWindowKind::Hint;
    A.save_under = Kind == TWindowKind::Hint;
    A.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                   KeyReleaseMask | FocusChangeMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask;
    unsigned long Mask = CWBackPixmap | CWBitGravity | CWOverrideRedirect | CWSaveUnder | CWEventMask;
    if (FOwnColormap) { // a visual other than the root's needs a colour map and a border of its own
        A.colormap = FColormap;
        A.border_pixel = 0;
        Mask |= CWColormap | CWBorderPixel;
    }
    Window Id = XCreateWindow(FDisplay, FRoot, Bounds.Left, Bounds.Top, std::max(1, Bounds.Width()),
                              std::max(1, Bounds.Height()), 0, FDepth, InputOutput,
                              static_cast<Visual*>(FVisual), Mask, &A);
    TWin& Win = FWindows[Id];
    Win.Kind = Kind;
    Win.Owner = Owner;
    Win.Caption = Caption;
    Win.Bounds = Bounds;
    if (FTree) FTree->WindowMade(Id, Kind, Caption, Owner, Bounds);

    // Set as a property of our own: XSetWMProtocols would ask the server for an atom we have already.
    long Delete = static_cast<long>(FAtoms[aWmDeleteWindow]);
    XChangeProperty(FDisplay, Id, FAtoms[aWmProtocols], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&Delete), 1);
    XWMHints Hints{};
    Hints.flags = InputHint | StateHint;
    Hints.input = Kind != TWindowKind::Hint;
    Hints.initial_state = NormalState;
    XSetWMHints(FDisplay, Id, &Hints);
    XClassHint Class{const_cast<char*>("setup"), const_cast<char*>("Setup")};
    XSetClassHint(FDisplay, Id, &Class);
    long Pid = getpid();
    XChangeProperty(FDisplay, Id, FAtoms[aNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&Pid), 1);
    // Motif hints: flags (functions 1, decorations 2), functions, decorations. A message box keeps a title
    // bar with only the close button (move 4, close 32; border 2, title 8, menu 16); the rest have no frame.
    long Motif[5] = {2, 0, 0, 0, 0};
    if (Kind == TWindowKind::Dialog) {
        Motif[0] = 3;
        Motif[1] = 4 | 32;
        Motif[2] = 2 | 8 | 16;
    }
    XChangeProperty(FDisplay, Id, FAtoms[aMotifHints], FAtoms[aMotifHints], 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(Motif), 5);
    long Type = FAtoms[Kind == TWindowKind::Dialog ? aTypeDialog
                       : Kind == TWindowKind::Hint ? aTypeTooltip
                                                   : aTypeNormal];
    XChangeProperty(FDisplay, Id, FAtoms[aNetWmWindowType], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&Type), 1);
    // A window kept above the others is nobody's transient: fluxbox keeps a transient in its owner's layer,
    // and drops the state above from it.
    TNativeWindow Transient = Kind == TWindowKind::Dialog && !Owner ? MainWindow() : Owner;
    if (Kind != TWindowKind::Normal && Kind != TWindowKind::StayOnTop && Transient && Transient != Id)
        XSetTransientForHint(FDisplay, Id, Transient);
    SetSizeHints(Id, Bounds);
    SetNames(Id, Win);
    return Id;
}

void TX11Backend::SetSizeHints(TNativeWindow W, const TRect& Bounds) {
    // The toolkit places every window itself; USPosition keeps a window manager from placing it again.
    XSizeHints* Size = XAllocSizeHints();
    Size->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
    Size->x = Bounds.Left;
    Size->y = Bounds.Top;
    Size->width = Size->min_width = Size->max_width = std::max(1, Bounds.Width());
    Size->height = Size->min_height = Size->max_height = std::max(1, Bounds.Height());
    Size->win_gravity = StaticGravity;
    XSetWMNormalHints(FDisplay, W, Size);
    XFree(Size);
}

// The program's one taskbar entry is its main window, named with the application title.
const std::string& TX11Backend::WindowName(const TWin& Win) const {
    return TitleByRule(Win.Kind, Win.Owner, Win.Caption, FTitleSet ? &FTitle : nullptr);
}

void TX11Backend::SetNames(TNativeWindow W, const TWin& Win) {
    const std::string& Text = WindowName(Win);
    std::string Utf8 = Cp1250::ToUtf8(Text), Latin1 = ToLatin1(Text);
    XChangeProperty(FDisplay, W, FAtoms[aNetWmName], FAtoms[aUtf8String], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Utf8.data()), static_cast<int>(Utf8.size()));
    XChangeProperty(FDisplay, W, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Latin1.data()), static_cast<int>(Latin1.size()));
}

void TX11Backend::SetState(TNativeWindow W, const TWin& Win) {
    std::vector<long> State;
    bool OnTaskbar = Win.Kind == TWindowKind::Normal && Win.Owner == 0 && !(FTitleSet && FTitle.empty());
    if (Win.Kind == TWindowKind::StayOnTop || Win.Kind == TWindowKind::Hint)
        State.push_back(FAtoms[aStateAbove]);
    if (Win.Kind == TWindowKind::Dialog) State.push_back(FAtoms[aStateModal]);
    if (!OnTaskbar) {
        State.push_back(FAtoms[aStateSkipTaskbar]);
        State.push_back(FAtoms[aStateSkipPager]);
    }
    XChangeProperty(FDisplay, W, FAtoms[aNetWmState], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(State.data()), static_cast<int>(State.size()));
}

// Whether W has the focus now: asked of the server, as focus moves while no event is taken (a copy).
bool TX11Backend::HasFocus(TNativeWindow W, const TWin& Win) {
    return Win.Kind != TWindowKind::Hint && ActiveWindow() == W;
}

// A window that had the focus went away. Without a window manager the focus falls back to the root, with one
// to whatever it likes; either way the program would have no active window, and hints would wait for a click.
// The owner takes it, else the program's main window, else any other shown window of the program.
void TX11Backend::PassFocusOn(TNativeWindow Owner) {
    TNativeWindow Next = 0;
    if (TWin* O = Find(Owner); O && O->Mapped && O->Kind != TWindowKind::Hint) Next = Owner;
    if (!Next) {
        const TNativeWindow Main = MainWindow();
        if (TWin* M = Find(Main); M && M->Mapped) Next = Main;
    }
    for (auto It = FWindows.begin(); !Next && It != FWindows.end(); ++It)
        if (It->second.Mapped && It->second.Kind != TWindowKind::Hint) Next = It->first;
    if (Next) ActivateWindow(Next);
}

void TX11Backend::DestroyWindow(TNativeWindow W) {
    TWin* Win = Find(W);
    if (!Win) return;
    if (FCapture == W) ReleaseCapture();
    const bool Focused = HasFocus(W, *Win);
    const TNativeWindow Owner = Win->Owner;
    FreeImage(*Win);
    XDestroyWindow(FDisplay, W);
    FWindows.erase(W);
    if (FTree) FTree->WindowGone(W);
    if (Focused) PassFocusOn(Owner);
    RepairExposures(true);
    XFlush(FDisplay);
}

void TX11Backend::ShowWindow(TNativeWindow W, bool Visible) {
    TWin* Win = Find(W);
    if (!Win || Win->Mapped == Visible) return;
    Win->Mapped = Visible;
    if (FTree) FTree->WindowShown(W, Visible);
    FViewableAfterShow = 0;
    if (Visible) {
        Win->PointerSeen = false;
        Win->RestPlace.reset();
        // The window manager reads the state when the window is mapped, so it is set before.
        SetState(W, *Win);
        SetNames(W, *Win);
        XMoveWindow(FDisplay, W, Win->Bounds.Left, Win->Bounds.Top);
        XMapRaised(FDisplay, W);
        // A frame presented before the map goes out with it: without a window manager the window shows it at
        // once. A manager that maps the window later gets it again once the window can be seen.
        const TRect All = Bounds(0, 0, Win->ImageWidth, Win->ImageHeight);
        if (Win->Presented) PutImage(W, *Win, All);
        if (!WaitViewable(W) && Win->Presented) PutImage(W, *Win, All);
        FrameOut(W, *Win);
    } else {
        if (FCapture == W) ReleaseCapture();
        Win->FocusOnMap = false;
        Win->PointerIn = false;
        const bool Focused = HasFocus(W, *Win);
        if (Win->Kind == TWindowKind::Hint)
            XUnmapWindow(FDisplay, W);
        else
            XWithdrawWindow(FDisplay, W, FScreen);
        if (Focused) PassFocusOn(Win->Owner);
        RepairExposures(true);
    }
    XFlush(FDisplay);
}

// A window manager maps a window when it gets round to it, and pixels put before that are lost. The progress
// window is never painted again by an event loop during the copy, so showing waits (briefly, bounded) until
// the window can be seen, and tells whether it could be at the first look: if not, its frame goes again.
bool TX11Backend::WaitViewable(TNativeWindow W) {
    const std::int64_t End = Now() + 1000;
    for (bool First = true;; First = false) {
        int State = MapState(W);
        if (State == IsViewable) FViewableAfterShow = W;
        if (State < 0 || State == IsViewable || x11::Shared.DisplayLost || Now() >= End)
            return First && State == IsViewable;
        poll(nullptr, 0, 2);
    }
}

void TX11Backend::MoveWindow(TNativeWindow W, const TRect& Bounds) {
    TWin* Win = Find(W);
    if (!Win) return;
    if (Bounds.Width() != Win->Bounds.Width() || Bounds.Height() != Win->Bounds.Height()) FreeImage(*Win);
    Win->Bounds = Bounds;
    if (FTree) FTree->WindowMoved(W, Bounds);
    SetSizeHints(W, Bounds);
    XMoveResizeWindow(FDisplay, W, Bounds.Left, Bounds.Top, std::max(1, Bounds.Width()),
                      std::max(1, Bounds.Height()));
    XFlush(FDisplay);
}

// Taken into a window manager's frame: the frame's moves are heard from now on. The frame is the ancestor
// that is the root's child, as a manager may put more windows between.
void TX11Backend::Reparented(TNativeWindow W, unsigned long Parent) {
    TWin* Win = Find(W);
    if (!Win) return;
    for (int Depth = 0; Parent && Parent != FRoot && Depth < 8; ++Depth) {
        Window Root = 0, Up = 0, *Children = nullptr;
        unsigned Count = 0;
        if (!XQueryTree(FDisplay, Parent, &Root, &Up, &Children, &Count)) return;
        if (Children) XFree(Children);
        if (Up == FRoot) break;
        Parent = Up;
    }
    Win->Frame = Parent == FRoot ? 0 : Parent;
    if (Win->Frame) XSelectInput(FDisplay, Win->Frame, StructureNotifyMask);
}

TNativeWindow TX11Backend::FramedBy(unsigned long Frame) {
    for (auto& [Id, Win] : FWindows)
        if (Win.Frame == Frame) return Id;
    return 0;
}

// A window manager placed the window or moved it (the user dragged it, or a program asked). A pointer resting
// on it is over another place of it now, and no move of the pointer says so: the server is asked where.
bool TX11Backend::WindowMoved(TNativeWindow W, TBackendEvent& Event) {
    TWin* Win = Find(W);
    if (!Win) return false;
    XEvent Later;
    while (XCheckTypedWindowEvent(FDisplay, W, ConfigureNotify, &Later) ||
           (Win->Frame && XCheckTypedWindowEvent(FDisplay, Win->Frame, ConfigureNotify, &Later))) {
    }
    if (!Win->Mapped || !Win->PointerIn || !Win->PointerSeen) return false;
    Window Root = 0, Child = 0;
    int RootX = 0, RootY = 0, X = 0, Y = 0;
    unsigned Mask = 0;
    if (!XQueryPointer(FDisplay, W, &Root, &Child, &RootX, &RootY, &X, &Y, &Mask)) return false;
    if (TPoint{X, Y} == Win->PointerAt) return false;
    Win->PointerAt = {X, Y};
    Event = {};
    Event.Window = W;
    Event.Kind = TBackendEvent::PointerMove;
    Event.Pos = Win->PointerAt;
    return Win->Enabled;
}

TPoint TX11Backend::ScreenOrigin(TNativeWindow W) {
    TWin* Win = Find(W);
    if (!Win) return {};
    int X = 0, Y = 0;
    Window Child = 0;
    if (!XTranslateCoordinates(FDisplay, W, FRoot, 0, 0, &X, &Y, &Child))
        return {Win->Bounds.Left, Win->Bounds.Top};
    return {X, Y};
}

void TX11Backend::ActivateWindow(TNativeWindow W) {
    TWin* Win = Find(W);
    if (!Win || !Win->Mapped || Win->Kind == TWindowKind::Hint) return;
    // Ask a window manager politely, and set the focus ourselves: without a manager nobody else will. A
    // window the manager has not mapped yet cannot take the focus; it takes it at its MapNotify.
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = W;
    E.xclient.message_type = FAtoms[aNetActiveWindow];
    E.xclient.format = 32;
    E.xclient.data.l[0] = 1; // from an application
    E.xclient.data.l[1] = CurrentTime;
    XSendEvent(FDisplay, FRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &E);
    // Right after showing it, the window is known to be viewable without asking the server again.
    const bool Viewable = FViewableAfterShow == W || MapState(W) == IsViewable;
    FViewableAfterShow = 0;
    if (Viewable)
        XSetInputFocus(FDisplay, W, RevertToParent, CurrentTime);
    else
        Win->FocusOnMap = true;
    XFlush(FDisplay);
}

TNativeWindow TX11Backend::ActiveWindow() {
    if (x11::Shared.DisplayLost) return 0;
    Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(FDisplay, &Focus, &Revert);
    return Focus > PointerRoot ? OurTopLevel(Focus) : 0;
}

void TX11Backend::SetApplicationTitle(const std::string& Title) {
    FTitle = Title;
    FTitleSet = true;
    if (FTree) FTree->SetTitle(Title);
    if (x11::Shared.DisplayLost) return;
    for (auto& [Id, Win] : FWindows)
        SetNames(Id, Win);
    XFlush(FDisplay);
}

void TX11Backend::EnableWindow(TNativeWindow W, bool Enabled) {
    if (TWin* Win = Find(W)) Win->Enabled = Enabled;
}
