// Small questions to the X server that xdotool cannot ask, for the end-to-end tests:
//   xhelper windows              the program's windows (class "Setup"): id x y width height viewable
//                                override-redirect type name
//   xhelper skips-taskbar ID     1 when window ID asks to be left off the taskbar, else 0
//   xhelper cursor               a signature of the pointer's current image
//   xhelper cursor-below         the rows of the pointer's image below its hot spot, to its last visible row
//   xhelper cursor-of SHAPE      the signature of a cursor-font shape (hand2, left_ptr, watch), shown briefly
//   xhelper close ID             a window manager's close request (WM_DELETE_WINDOW) to window ID
//   xhelper cover X Y W H MS     another program's window over that rectangle of the screen for MS ms
//   xhelper window X Y W H       another program's ordinary window there (its window manager frames it),
//                                grey (606060), until the helper is ended
//   xhelper move-frame ID DX DY  moves the root's child that holds window ID (its window manager's frame, or
//                                the window itself) by DX,DY, as another program may, telling nobody
//   xhelper resources TEXT       sets the server's resources (what xrdb would load), e.g. "Xft.dpi: 120"
//   xhelper grab                 grabs the pointer as another program would and lets it go: "0" when that
//                                worked, else XGrabPointer's answer (1 AlreadyGrabbed, ...)
//   xhelper kill-client ID       closes the connection of the client that made window ID (XKillClient)
//   xhelper cross ID enter|leave X Y
//                                the crossing event the server sends window ID when the pointer enters or
//                                leaves it at X,Y of the screen, with no move after it

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#if HAVE_XFIXES
#include <X11/extensions/Xfixes.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
Display* D;

std::string Property(Window W, const char* Name, Atom Type) {
    Atom Actual;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    std::string Out;
    if (XGetWindowProperty(D, W, XInternAtom(D, Name, False), 0, 1024, False, Type, &Actual, &Format, &Count,
                           &After, &Data) == Success &&
        Data) {
        if (Format == 8)
            Out.assign(reinterpret_cast<char*>(Data), Count);
        else if (Format == 32 && Count) {
            char* AtomName = XGetAtomName(D, static_cast<Atom>(reinterpret_cast<long*>(Data)[0]));
            Out = AtomName ? AtomName : "";
            if (AtomName) XFree(AtomName);
        }
        XFree(Data);
    }
    return Out;
}

bool HasState(Window W, const char* State) {
    Atom Actual, Wanted = XInternAtom(D, State, False);
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    bool Found = false;
    if (XGetWindowProperty(D, W, XInternAtom(D, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &Actual,
                           &Format, &Count, &After, &Data) == Success &&
        Data) {
        for (unsigned long I = 0; I < Count; ++I)
            Found |= reinterpret_cast<long*>(Data)[I] == static_cast<long>(Wanted);
        XFree(Data);
    }
    return Found;
}

void ListWindows(Window W, int Depth) {
    XClassHint Class{};
    if (XGetClassHint(D, W, &Class)) {
        bool Ours = Class.res_class && std::strcmp(Class.res_class, "Setup") == 0;
        XFree(Class.res_name);
        XFree(Class.res_class);
        if (Ours) {
            XWindowAttributes A{};
            XGetWindowAttributes(D, W, &A);
            int X = 0, Y = 0;
            Window Child;
            XTranslateCoordinates(D, W, DefaultRootWindow(D), 0, 0, &X, &Y, &Child);
            std::string Type = Property(W, "_NET_WM_WINDOW_TYPE", XA_ATOM);
            std::string Name = Property(W, "_NET_WM_NAME", XInternAtom(D, "UTF8_STRING", False));
            std::printf("0x%lx %d %d %d %d %d %d %s %s\n", W, X, Y, A.width, A.height,
                        A.map_state == IsViewable, A.override_redirect, Type.empty() ? "-" : Type.c_str(),
                        Name.c_str());
            return;
        }
    }
    if (Depth >= 3) return;
    Window Root, Parent, *Children = nullptr;
    unsigned Count = 0;
    if (!XQueryTree(D, W, &Root, &Parent, &Children, &Count)) return;
    for (unsigned I = 0; I < Count; ++I)
        ListWindows(Children[I], Depth + 1);
    if (Children) XFree(Children);
}

// "none" when the server (or this build) cannot tell.
std::string CursorSignature() {
#if !HAVE_XFIXES
    return "none";
#else
    XFixesCursorImage* C = XFixesGetCursorImage(D);
    if (!C) return "none";
    unsigned long Hash = 1469598103;
    for (int I = 0; I < C->width * C->height; ++I)
        Hash = (Hash ^ (C->pixels[I] & 0xFFFFFFFF)) * 1099511628211ul;
    char Out[128];
    std::snprintf(Out, sizeof Out, "%dx%d+%d+%d:%lx", C->width, C->height, C->xhot, C->yhot, Hash);
    XFree(C);
    return Out;
#endif
}

std::string CursorBelow() {
#if !HAVE_XFIXES
    return "none";
#else
    XFixesCursorImage* C = XFixesGetCursorImage(D);
    if (!C) return "none";
    int Last = -1;
    for (int I = 0; I < C->width * C->height; ++I)
        if ((C->pixels[I] >> 24) & 0xFF) Last = I / C->width;
    const int Rows = Last - C->yhot + 1;
    XFree(C);
    return Last < 0 ? "none" : std::to_string(Rows);
#endif
}

int CursorOf(const char* Name) {
    unsigned Shape = !std::strcmp(Name, "hand2")   ? XC_hand2
                     : !std::strcmp(Name, "watch") ? XC_watch
                                                   : XC_left_ptr;
    XSetWindowAttributes A{};
    A.override_redirect = True;
    A.cursor = XCreateFontCursor(D, Shape);
    Window W = XCreateWindow(D, DefaultRootWindow(D), 0, 0, 40, 40, 0, CopyFromParent, InputOnly, nullptr,
                             CWOverrideRedirect | CWCursor, &A);
    XMapRaised(D, W);
    XWarpPointer(D, 0, W, 0, 0, 0, 0, 20, 20);
    XSync(D, False);
    std::string Before = CursorSignature(), Now = Before;
    for (int I = 0; I < 20; ++I) { // the sprite follows at the server's pace
        usleep(20000);
        Now = CursorSignature();
    }
    std::printf("%s\n", Now.c_str());
    XDestroyWindow(D, W);
    XSync(D, False);
    return 0;
}

int Close(const char* Id) {
    Window W = std::strtoul(Id, nullptr, 0);
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = W;
    E.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
    E.xclient.format = 32;
    E.xclient.data.l[0] = static_cast<long>(XInternAtom(D, "WM_DELETE_WINDOW", False));
    E.xclient.data.l[1] = CurrentTime;
    XSendEvent(D, W, False, NoEventMask, &E);
    XSync(D, False);
    return 0;
}
int Cover(char** Args) {
    XSetWindowAttributes A{};
    A.override_redirect = True;
    A.background_pixel = BlackPixel(D, DefaultScreen(D));
    Window W =
        XCreateWindow(D, DefaultRootWindow(D), std::atoi(Args[0]), std::atoi(Args[1]),
                      static_cast<unsigned>(std::atoi(Args[2])), static_cast<unsigned>(std::atoi(Args[3])), 0,
                      CopyFromParent, InputOutput, nullptr, CWOverrideRedirect | CWBackPixel, &A);
    XSelectInput(D, W, EnterWindowMask | PointerMotionMask);
    XMapRaised(D, W);
    XSync(D, False);
    usleep(static_cast<useconds_t>(std::atoi(Args[4])) * 1000);
    XDestroyWindow(D, W);
    XSync(D, False);
    return 0;
}

int OrdinaryWindow(char** Args) {
    XSetWindowAttributes A{};
    A.background_pixel = 0x606060;
    A.event_mask = StructureNotifyMask;
    Window W =
        XCreateWindow(D, DefaultRootWindow(D), std::atoi(Args[0]), std::atoi(Args[1]),
                      static_cast<unsigned>(std::atoi(Args[2])), static_cast<unsigned>(std::atoi(Args[3])), 0,
                      CopyFromParent, InputOutput, nullptr, CWBackPixel | CWEventMask, &A);
    XStoreName(D, W, "other");
    XSizeHints* Size = XAllocSizeHints();
    Size->flags = USPosition | USSize;
    XSetWMNormalHints(D, W, Size);
    XFree(Size);
    XMapRaised(D, W);
    for (XEvent E;;)
        XNextEvent(D, &E);
}

int MoveFrame(char** Args) {
    Window W = std::strtoul(Args[0], nullptr, 0), Root = 0, Parent = 0, *Children = nullptr;
    unsigned Count = 0;
    for (; XQueryTree(D, W, &Root, &Parent, &Children, &Count); W = Parent) {
        if (Children) XFree(Children);
        if (Parent == Root) break;
    }
    XWindowAttributes A{};
    if (!XGetWindowAttributes(D, W, &A)) return 1;
    XMoveWindow(D, W, A.x + std::atoi(Args[1]), A.y + std::atoi(Args[2]));
    XSync(D, False);
    return 0;
}

int Grab() {
    int Result = XGrabPointer(D, DefaultRootWindow(D), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                              None, None, CurrentTime);
    if (Result == GrabSuccess) XUngrabPointer(D, CurrentTime);
    XSync(D, False);
    std::printf("%d\n", Result);
    return 0;
}

int KillClient(const char* Id) {
    XKillClient(D, std::strtoul(Id, nullptr, 0));
    XSync(D, False);
    return 0;
}

int Cross(char** Args) {
    const Window W = std::strtoul(Args[0], nullptr, 0);
    const bool Enter = std::strcmp(Args[1], "enter") == 0;
    XWindowAttributes A{};
    Window Child = 0;
    int X = 0, Y = 0;
    if (!XGetWindowAttributes(D, W, &A)) return 1;
    XEvent E{};
    E.xcrossing.type = Enter ? EnterNotify : LeaveNotify;
    E.xcrossing.window = W;
    E.xcrossing.root = A.root;
    E.xcrossing.x_root = std::atoi(Args[2]);
    E.xcrossing.y_root = std::atoi(Args[3]);
    XTranslateCoordinates(D, A.root, W, E.xcrossing.x_root, E.xcrossing.y_root, &X, &Y, &Child);
    E.xcrossing.x = X;
    E.xcrossing.y = Y;
    E.xcrossing.mode = NotifyNormal;
    E.xcrossing.detail = NotifyAncestor;
    E.xcrossing.same_screen = True;
    E.xcrossing.time = CurrentTime;
    XSendEvent(D, W, False, Enter ? EnterWindowMask : LeaveWindowMask, &E);
    XSync(D, False);
    return 0;
}

void SetResources(const char* Text) {
    std::string Value = std::string(Text) + "\n";
    XChangeProperty(D, DefaultRootWindow(D), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Value.data()), static_cast<int>(Value.size()));
    XSync(D, False);
}
} // namespace

// Windows come and go while they are listed; a vanished one is simply not listed.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

int main(int argc, char** argv) {
    XSetErrorHandler(IgnoreError);
    D = XOpenDisplay(nullptr);
    if (!D || argc < 2) return 2;
    std::string Cmd = argv[1];
    if (Cmd == "windows")
        ListWindows(DefaultRootWindow(D), 0);
    else if (Cmd == "cursor")
        std::printf("%s\n", CursorSignature().c_str());
    else if (Cmd == "cursor-below")
        std::printf("%s\n", CursorBelow().c_str());
    else if (Cmd == "cursor-of" && argc > 2)
        return CursorOf(argv[2]);
    else if (Cmd == "close" && argc > 2)
        return Close(argv[2]);
    else if (Cmd == "skips-taskbar" && argc > 2)
        std::printf("%d\n", HasState(std::strtoul(argv[2], nullptr, 0), "_NET_WM_STATE_SKIP_TASKBAR"));
    else if (Cmd == "cover" && argc > 6)
        return Cover(argv + 2);
    else if (Cmd == "window" && argc > 5)
        return OrdinaryWindow(argv + 2);
    else if (Cmd == "move-frame" && argc > 4)
        return MoveFrame(argv + 2);
    else if (Cmd == "grab")
        return Grab();
    else if (Cmd == "kill-client" && argc > 2)
        return KillClient(argv[2]);
    else if (Cmd == "cross" && argc > 5)
        return Cross(argv + 2);
    else if (Cmd == "resources" && argc > 2)
        SetResources(argv[2]);
    else
        return 2;
    return 0;
}
