#include "X11Backend.h"

#include "X11Headers.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {
// How long a key waits for the screen readers' answer before it is acted on all the same: a reader that
// stopped answering costs a second a key, and after five seconds it is given up for the run.
constexpr std::int64_t KeyBound = 1000;

unsigned VirtualKey(KeySym K) {
    if (K >= XK_a && K <= XK_z) return static_cast<unsigned>('A' + (K - XK_a));
    if (K >= XK_A && K <= XK_Z) return static_cast<unsigned>('A' + (K - XK_A));
    if (K >= XK_0 && K <= XK_9) return static_cast<unsigned>('0' + (K - XK_0));
    if (K >= XK_F1 && K <= XK_F12) return static_cast<unsigned>(112 + (K - XK_F1));
    switch (K) {
    case XK_BackSpace:
        return 8;
    case XK_Tab:
        return 9;
    case XK_Return:
    case XK_KP_Enter:
        return 13;
    case XK_Shift_L:
    case XK_Shift_R:
        return 16;
    case XK_Control_L:
    case XK_Control_R:
        return 17;
    case XK_Alt_L:
    case XK_Alt_R:
        return 18;
    case XK_Escape:
        return 27;
    case XK_space:
        return 32;
    case XK_Prior:
        return 33;
    case XK_Next:
        return 34;
    case XK_End:
        return 35;
    case XK_Home:
        return 36;
    case XK_Left:
        return 37;
    case XK_Up:
        return 38;
    case XK_Right:
        return 39;
    case XK_Down:
        return 40;
    case XK_Insert:
        return 45;
    case XK_Delete:
        return 46;
    default:
        return 0;
    }
}
} // namespace

bool TX11Backend::TakeSignal() {
    if (!x11::Shared.SignalSeen) return false;
    x11::Shared.SignalSeen = 0;
    char Drain[64];
    while (read(x11::Shared.SignalPipe[0], Drain, sizeof Drain) > 0) {
    }
    return true;
}

TNativeWindow TX11Backend::OurTopLevel(unsigned long XWindow) {
    for (int Depth = 0; XWindow && XWindow != FRoot && Depth < 16; ++Depth) {
        if (FWindows.count(XWindow)) return XWindow;
        Window Root = 0, Parent = 0, *Children = nullptr;
        unsigned Count = 0;
        if (!XQueryTree(FDisplay, XWindow, &Root, &Parent, &Children, &Count)) return 0;
        if (Children) XFree(Children);
        XWindow = Parent;
    }
    return 0;
}

// Turns one X event into the toolkit's; false for events handled here (exposures of a presented window,
// focus arriving after a map) or of no interest.
bool TX11Backend::Translate(void* Raw, TBackendEvent& Event) {
    XEvent& E = *static_cast<XEvent*>(Raw);
    if (E.type == MappingNotify) { // a new keyboard layout: keys are looked up in it from now on
        XRefreshKeyboardMapping(&E.xmapping);
        return false;
    }
    if (E.type == ConfigureNotify)
        if (TNativeWindow Framed = FramedBy(E.xconfigure.window)) return WindowMoved(Framed, Event);
    TWin* Win = Find(E.xany.window);
    if (!Win) return false;
    Event = {};
    Event.Window = E.xany.window;
    switch (E.type) {
    case x11::ExposeEvent: {
        TRect R = Bounds(E.xexpose.x, E.xexpose.y, E.xexpose.width, E.xexpose.height);
        if (Win->Presented) {
            PutImage(E.xany.window, *Win, R);
            return false;
        }
        Event.Kind = TBackendEvent::Expose;
        Event.Rect = R;
        return true;
    }
    case MotionNotify:
        // Only the latest position matters; older moves still queued are dropped.
        while (XCheckTypedWindowEvent(FDisplay, E.xany.window, MotionNotify, &E)) {
        }
        Win->PointerSeen = true;
        Win->PointerAt = {E.xmotion.x, E.xmotion.y};
        Event.Kind = TBackendEvent::PointerMove;
        Event.Pos = Win->PointerAt;
        Event.Time = static_cast<std::uint32_t>(E.xmotion.time);
        return Win->Enabled;
    case EnterNotify:
    case LeaveNotify:
        Win->PointerIn = E.type == EnterNotify;
        Win->PointerAt = {E.xcrossing.x, E.xcrossing.y};
        // Crossing into or out of a window wakes the loop, so its idle step sees the pointer's new place. A
        // crossing where the pointer rested when the window was shown is not news; one elsewhere is, as the
        // server may send the entry of a warped pointer without a move after it.
        if (E.xcrossing.mode != NotifyNormal) return false;
        if (!Win->PointerSeen) {
            const TPoint At{E.xcrossing.x_root, E.xcrossing.y_root};
            if (!Win->RestPlace) Win->RestPlace = At;
            if (At == *Win->RestPlace) return false;
            Win->PointerSeen = true;
        }
        Event.Kind = TBackendEvent::PointerMove;
        Event.Pos = {E.xcrossing.x, E.xcrossing.y};
        return Win->Enabled;
    case ButtonPress:
    case ButtonRelease:
        Win->PointerAt = {E.xbutton.x, E.xbutton.y};
        if (E.type == ButtonPress) {
            Win->PointerSeen = true;
            // A window manager that gives the focus to a clicked window hands it to a window that a message
            // box keeps asleep, where Enter and Esc would do nothing: the box takes it back.
            if (!Win->Enabled) FocusModalWindow();
        }
        if (E.xbutton.button < 1 || E.xbutton.button > 3) return false; // the wheel is not a button here
        Event.Kind = E.type == ButtonPress ? TBackendEvent::ButtonDown : TBackendEvent::ButtonUp;
        Event.Button = static_cast<int>(E.xbutton.button);
        Event.Pos = {E.xbutton.x, E.xbutton.y};
        Event.Time = static_cast<std::uint32_t>(E.xbutton.time);
        return Win->Enabled;
    case KeyPress:
    case KeyRelease:
        return KeyEvent(&E, Event) && Win->Enabled;
    case FocusIn:
    case FocusOut: {
        if (E.xfocus.mode == NotifyGrab || E.xfocus.mode == NotifyUngrab) return false;
        if (E.type == FocusIn && FKeysDown.any()) ForgetReleasedKeys();
        TNativeWindow Active = ActiveWindow();
        if (Active == FLastActive) return false;
        FLastActive = Active;
        if (FTree) FTree->SetActive(Active);
        Event.Kind = TBackendEvent::Activate;
        Event.Window = Active;
        return true;
    }
    case ClientMessage:
        if (E.xclient.message_type != FAtoms[aWmProtocols] ||
            static_cast<unsigned long>(E.xclient.data.l[0]) != FAtoms[aWmDeleteWindow])
            return false;
        Event.Kind = TBackendEvent::CloseRequest;
        return Win->Enabled;
    case ConfigureNotify:
        return WindowMoved(E.xany.window, Event);
    case ReparentNotify:
        if (E.xreparent.window == E.xany.window) Reparented(E.xany.window, E.xreparent.parent);
        return false;
    case MapNotify:
        if (Win->FocusOnMap) {
            Win->FocusOnMap = false;
            XSetInputFocus(FDisplay, E.xany.window, RevertToParent, CurrentTime);
        }
        return false;
    default:
        return false;
    }
}

// Keys are told apart from their repeats by their state: a press of a key that is down already is the key
// held. The server is asked to send no release before each repeated press (detectable auto-repeat); one that
// cannot do that sends the release and the press with the same time, which is seen here.
bool TX11Backend::KeyEvent(void* Raw, TBackendEvent& Event) {
    XEvent& E = *static_cast<XEvent*>(Raw);
    const unsigned Code = E.xkey.keycode & 0xFF;
    if (E.type == KeyRelease) {
        XEvent Next;
        const bool Repeats = !FDetectableRepeat && XEventsQueued(FDisplay, QueuedAfterReading) > 0 &&
                             (XPeekEvent(FDisplay, &Next), Next.type == KeyPress) &&
                             Next.xkey.keycode == E.xkey.keycode && Next.xkey.time == E.xkey.time;
        if (!Repeats) {
            FKeysDown[Code] = false;
            AskKeyListeners(&E, false);
        }
        return false;
    }
    FKeyQuestion = AskKeyListeners(&E, true);
    Event.Kind = TBackendEvent::Key;
    // A key without a virtual-key code (punctuation, a national letter, a dead key) still counts as a key,
    // with the code 0: it hides a hint as any key does.
    Event.KeyCode = VirtualKey(XLookupKeysym(&E.xkey, 0));
    Event.Shift = (E.xkey.state & ShiftMask) != 0;
    Event.Repeat = FKeysDown[Code];
    Event.Time = static_cast<std::uint32_t>(E.xkey.time);
    FKeysDown[Code] = true;
    return true;
}

void TX11Backend::SetUpKeyboard() {
    FKeyboardSetUp = true;
    Bool Supported = False;
    FDetectableRepeat =
        TakeUpKeyboardExtension() && XkbSetDetectableAutoRepeat(FDisplay, True, &Supported) && Supported;
}

// A key released while another program had the focus sent its release there.
void TX11Backend::ForgetReleasedKeys() {
    char Down[32] = {};
    XQueryKeymap(FDisplay, Down);
    for (unsigned Code = 0; Code < FKeysDown.size(); ++Code)
        if (!(Down[Code / 8] & (1 << (Code % 8)))) FKeysDown[Code] = false;
}

// The program's window that a modal run leaves awake (a message box), raised and given the focus.
void TX11Backend::FocusModalWindow() {
    TNativeWindow Awake = 0;
    for (auto& [Id, Win] : FWindows)
        if (Win.Mapped && Win.Enabled && Win.Kind != TWindowKind::Hint &&
            (!Awake || Win.Kind == TWindowKind::Dialog))
            Awake = Id;
    if (!Awake) return;
    XRaiseWindow(FDisplay, Awake);
    ActivateWindow(Awake);
}

namespace {
Bool IsPress(Display*, XEvent* E, XPointer) {
    return E->type == KeyPress || E->type == ButtonPress;
}
} // namespace

void TX11Backend::DiscardInput() {
    auto IsInput = [](const TBackendEvent& E) {
        return E.Kind == TBackendEvent::Key || E.Kind == TBackendEvent::ButtonDown;
    };
    std::erase_if(FQueue, IsInput);
    std::erase_if(FHeld, [&](const THeld& H) {
        if (!IsInput(H.Event)) return false;
        if (H.Question) DropKeyQuestion(H.Question);
        return true;
    });
    if (x11::Shared.DisplayLost) return;
    XSync(FDisplay, False); // all that the server has sent until now is in the queue
    XEvent E;
    while (XCheckIfEvent(FDisplay, &E, IsPress, nullptr))
        if (E.type == KeyPress)
            FKeysDown[E.xkey.keycode & 0xFF] = true; // still held: its repeats stay dropped
}

// Only the signal flag and the connection: events that come meanwhile stay queued for the loop. The
// connection is looked at every 100 ms, which costs a copy nothing, and a screen reader's questions are
// answered every 20 ms, well inside the time a reader waits. A copy asks before every 4 KiB, so the clock is
// read at every 16th question only, and then the kernel's coarse clock, which is exact enough.
bool TX11Backend::StopRequested() {
    if (x11::Shared.SignalSeen || x11::Shared.DisplayLost) return true;
    if (++FStopQuestions % 16 != 0) return false;
    timespec Coarse{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &Coarse);
    const std::int64_t T = static_cast<std::int64_t>(Coarse.tv_sec) * 1000 + Coarse.tv_nsec / 1000000;
    if (T - FConnectionChecked >= 100) {
        FConnectionChecked = T;
        XEventsQueued(FDisplay, QueuedAfterReading); // a closed connection is found here
        if (!x11::Shared.DisplayLost) RepairExposures(false);
    }
    if (FAccess && T - FAccessServed >= 20) {
        FAccessServed = T;
        ServeAccess(false);
    }
    return x11::Shared.DisplayLost;
}

void TX11Backend::ReleaseHeld() {
    while (!FHeld.empty()) {
        const THeld& H = FHeld.front();
        if (H.Question) {
            const int Verdict = KeyVerdict(H.Question);
            if (Verdict < 0 && Now() < H.Until) return;
            if (Verdict < 0) DropKeyQuestion(H.Question);
            if (Verdict == 1) { // a screen reader's own command
                FHeld.pop_front();
                continue;
            }
        }
        FQueue.push_back(H.Event);
        FHeld.pop_front();
    }
}

bool TX11Backend::EventPending() {
    ReleaseHeld();
    if (!FQueue.empty() || x11::Shared.SignalSeen) return true;
    // Events this back end handles itself are taken now, so they never keep the idle step from running.
    while (!x11::Shared.DisplayLost && XPending(FDisplay) > 0) {
        XEvent E;
        XNextEvent(FDisplay, &E);
        TBackendEvent Event;
        const bool Translated = Translate(&E, Event);
        const std::uint32_t Question = std::exchange(FKeyQuestion, 0);
        if (!Translated) {
            if (Question) DropKeyQuestion(Question);
            continue;
        }
        if (Question || !FHeld.empty()) {
            FHeld.push_back({Event, Question, Question ? Now() + KeyBound : 0});
            continue;
        }
        FQueue.push_back(Event);
        return true;
    }
    // A connection found lost just now is news too: it ends the run as Terminate.
    if (x11::Shared.DisplayLost) return !FLostReported;
    XFlush(FDisplay);
    return false;
}

bool TX11Backend::WaitEvent(TBackendEvent& Event, std::int64_t Deadline) {
    for (;;) {
        const bool Pending = EventPending(); // may find the connection lost
        if (TakeSignal() || (x11::Shared.DisplayLost && !FLostReported)) {
            FLostReported = x11::Shared.DisplayLost;
            Event = {};
            Event.Kind = TBackendEvent::Terminate;
            return true;
        }
        if (Pending && !FQueue.empty()) {
            Event = FQueue.front();
            FQueue.pop_front();
            return true;
        }
        ServeAccess(true); // may queue a screen reader's press, or answer about a key
        ReleaseHeld();
        if (!FQueue.empty()) continue;
        short AccessEvents = 0;
        std::int64_t AccessDeadline = -1;
        const int Access = AccessFd(AccessEvents, AccessDeadline);
        if (!FHeld.empty() && FHeld.front().Question &&
            (AccessDeadline < 0 || FHeld.front().Until < AccessDeadline))
            AccessDeadline = FHeld.front().Until;
        const std::int64_t T = Now();
        if (Deadline >= 0 && Deadline <= T) return false;
        // The bus's bound ends the sleep too, so that a bus that does not answer is given up in time.
        std::int64_t Until = Deadline;
        if (AccessDeadline >= 0 && (Until < 0 || AccessDeadline < Until)) Until = AccessDeadline;
        const int Timeout =
            Until < 0 ? -1 : static_cast<int>(std::clamp<std::int64_t>(Until - T, 0, 1 << 30));
        pollfd Fds[3] = {{x11::Shared.SignalPipe[0], POLLIN, 0},
                         {x11::Shared.DisplayLost ? -1 : ConnectionNumber(FDisplay), POLLIN, 0},
                         {Access, AccessEvents, 0}};
        if (poll(Fds, 3, Timeout) < 0 && errno != EINTR) return false;
    }
}

TPoint TX11Backend::PointerPos() {
    Window Root = 0, Child = 0;
    int RootX = 0, RootY = 0, X = 0, Y = 0;
    unsigned Mask = 0;
    if (x11::Shared.DisplayLost ||
        !XQueryPointer(FDisplay, FRoot, &Root, &Child, &RootX, &RootY, &X, &Y, &Mask))
        return {};
    return {RootX, RootY};
}

// Over the window, from its events: no question to the server at each idle step.
TPoint TX11Backend::PointerPosIn(TNativeWindow W) {
    TWin* Win = Find(W);
    if (!Win) return {};
    if (Win->PointerIn) return Win->PointerAt;
    Window Root = 0, Child = 0;
    int RootX = 0, RootY = 0, X = 0, Y = 0;
    unsigned Mask = 0;
    if (!XQueryPointer(FDisplay, W, &Root, &Child, &RootX, &RootY, &X, &Y, &Mask)) return {};
    return {X, Y};
}

// From the crossing events, not from asking the server: XWayland answers a query with the last place the
// pointer had over an X window, wherever it is now. Another program's window over ours takes the pointer out
// of ours with a crossing event too.
TNativeWindow TX11Backend::WindowUnderPointer() {
    for (auto& [Id, Win] : FWindows)
        if (Win.Mapped && Win.PointerIn && Win.PointerSeen) return Id;
    return 0;
}

unsigned long TX11Backend::CursorFor(TCursor Shape) {
    unsigned Glyph = Shape == crHandPoint ? XC_hand2 : Shape == crHourGlass ? XC_watch : XC_left_ptr;
    auto& C = FCursors[Glyph];
    if (!C) C = XCreateFontCursor(FDisplay, Glyph);
    return C;
}

void TX11Backend::SetPointerShape(TNativeWindow W, TCursor Shape) {
    if (x11::Shared.DisplayLost) return;
    // No window: every window of the program (the busy pointer).
    for (auto& [Id, Win] : FWindows) {
        if (W && Id != W) continue;
        // Before its first frame a window takes its shape with that frame (FrameOut): the cursor is loaded,
        // with the cursor theme's library, once the frame is on the screen.
        const bool Out = Win.Presented && Win.Mapped;
        Win.ShapePending = !Out;
        Win.PendingShape = Shape;
        if (Out) XDefineCursor(FDisplay, Id, CursorFor(Shape));
    }
    // Shown at once: the copy loop turns no message loop that would flush it later.
    XFlush(FDisplay);
}

// The press's own implicit grab already brings the release and the moves while the button is held, wherever
// the pointer goes; an active grab would also hold the pointer after the button is up, for as long as the
// program runs without taking events (a long copy), and keep the whole desktop from being clicked.
void TX11Backend::SetCapture(TNativeWindow W) {
    if (Find(W)) FCapture = W;
}

void TX11Backend::ReleaseCapture() {
    FCapture = 0;
}
