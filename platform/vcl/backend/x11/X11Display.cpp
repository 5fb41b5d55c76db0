// Opening the display named by DISPLAY, within a bound, with the error handlers that keep a lost window or a
// lost connection from ending the program; closing it again.
#include "X11Backend.h"

#include "X11Access.h"
#include "X11Signals.h"

#include "vcl/AbruptEnd.h"
#include "vcl/SysUtils.h"

#include "X11Headers.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A window that vanished between our request and the server's answer is no reason to stop the program.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The connection is gone (the session ended): the event wait reports Terminate instead of Xlib ending us.
// Xlib before 1.7 has no exit handler and ends the program with 1 once this returns; there the stop is
// made here instead: what the work in progress would undo on it is undone, and the program ends with 0.
bool GoesOnAfterLoss = false;
int OnIOError(Display*) {
    x11::Shared.DisplayLost = true;
    if (!GoesOnAfterLoss) EndAbruptly(0);
    return 0;
}
void OnIOErrorExit(Display*, void*) {
    x11::Shared.DisplayLost = true;
}

// Looked up, not linked: the programs start with the libX11 of every supported system, 1.6 included.
void TakeIOErrorExit(Display* D) {
    using TSetExitHandler = void (*)(Display*, void (*)(Display*, void*), void*);
    auto Set = reinterpret_cast<TSetExitHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorExitHandler"));
    GoesOnAfterLoss = Set != nullptr;
    if (Set) Set(D, OnIOErrorExit, nullptr);
}

// A whole window's frame (a 401 x 201 picture is 322 KB) goes into the local socket in one write instead of
// waiting for the server to read the first half: the kernel's default buffer holds 208 KB. The system's limit
// still holds. A TCP connection keeps the kernel's own tuning, which a fixed size would turn off.
void WidenSendBuffer(int Fd) {
    sockaddr_storage Address{};
    socklen_t Length = sizeof Address;
    if (getsockname(Fd, reinterpret_cast<sockaddr*>(&Address), &Length) != 0 || Address.ss_family != AF_UNIX)
        return;
    int Size = 1 << 20;
    setsockopt(Fd, SOL_SOCKET, SO_SNDBUF, &Size, sizeof Size);
}

std::string NoDisplayMessage(const char* Name) {
    if (!Name || !*Name)
        return "Cannot open the X display: DISPLAY is not set; start the program inside an X session or set "
               "DISPLAY.";
    return std::string("Cannot open the X display '") + Name +
           "' (DISPLAY): start the program inside an X session or set DISPLAY.";
}

// A server that takes the connection and never answers it would keep XOpenDisplay waiting for ever, and only
// a signal ends that wait. Past the bound the program ends as without a display: the same sentence on its
// error output, and 1. The handler may only write and end the process (the wait may hold any lock).
constexpr unsigned SetUpSeconds = 5;
const char* NoAnswerText = nullptr;
std::size_t NoAnswerLength = 0;
void OnNoAnswer(int) {
    [[maybe_unused]] auto N = write(STDERR_FILENO, NoAnswerText, NoAnswerLength);
    _exit(1);
}

// Armed while the connection is made.
class TSetUpBound {
  public:
    explicit TSetUpBound(const std::string& Message) : FLine(Message + "\n") {
        NoAnswerText = FLine.data();
        NoAnswerLength = FLine.size();
        struct sigaction Action {};
        Action.sa_handler = OnNoAnswer;
        sigemptyset(&Action.sa_mask);
        sigaction(SIGALRM, &Action, &FSaved);
        sigset_t Alarm;
        sigemptyset(&Alarm);
        sigaddset(&Alarm, SIGALRM);
        pthread_sigmask(SIG_UNBLOCK, &Alarm, &FSavedMask);
        alarm(SetUpSeconds);
    }
    ~TSetUpBound() {
        alarm(0);
        pthread_sigmask(SIG_SETMASK, &FSavedMask, nullptr);
        sigaction(SIGALRM, &FSaved, nullptr);
    }
    TSetUpBound(const TSetUpBound&) = delete;
    TSetUpBound& operator=(const TSetUpBound&) = delete;

  private:
    std::string FLine;
    struct sigaction FSaved {};
    sigset_t FSavedMask{};
};

int ReadDpi(Display* D) {
    const char* Resources = XResourceManagerString(D);
    if (!Resources) return 96;
    for (const char* Line = Resources; *Line;) {
        const char* End = std::strchr(Line, '\n');
        if (std::strncmp(Line, "Xft.dpi:", 8) == 0) {
            double Dpi = std::strtod(Line + 8, nullptr);
            if (Dpi >= 24 && Dpi <= 960) return static_cast<int>(Dpi + 0.5);
        }
        if (!End) break;
        Line = End + 1;
    }
    return 96;
}
} // namespace

TX11Backend::TX11Backend() {
    const std::string NoDisplay = NoDisplayMessage(std::getenv("DISPLAY"));
    {
        TSetUpBound Bound(NoDisplay);
        FDisplay = OpenDisplay();
    }
    if (!FDisplay) throw Exception(NoDisplay);
    XSetErrorHandler(IgnoreError);
    XSetIOErrorHandler(OnIOError);
    TakeIOErrorExit(FDisplay);
    fcntl(ConnectionNumber(FDisplay), F_SETFD, FD_CLOEXEC);
    WidenSendBuffer(ConnectionNumber(FDisplay));
    FScreen = DefaultScreen(FDisplay);
    FRoot = RootWindow(FDisplay, FScreen);
    FText.UseDisplay(FDisplay);
    try {
        ChooseVisual();
    } catch (...) {
        XCloseDisplay(FDisplay);
        throw;
    }
    // Asked, not waited for: the answers come while the launcher's window is made and painted.
    AskRandr();
    AskAtoms();
    XFlush(FDisplay);
    FPixelsPerInch = ReadDpi(FDisplay);
    x11::InstallSignals();
}

TX11Backend::~TX11Backend() {
    // Their handlers leave Xlib's queue before the display goes.
    FRandrQuery.reset();
    FRandrVersion.reset();
    FMonitorList.reset();
    FAtomQuestions.clear();
    if (x11::Shared.DisplayLost) {
        // Nothing may be asked of a lost connection; the kept copies are ours alone.
        for (auto& [Id, Win] : FWindows)
            FreeImage(Win);
        return;
    }
    for (auto& [Id, Win] : FWindows)
        Win.Mapped = false; // all go: none is given the focus of another
    while (!FWindows.empty())
        DestroyWindow(FWindows.begin()->first);
    for (auto& [Shape, C] : FCursors)
        XFreeCursor(FDisplay, C);
    if (FCopyGC) XFreeGC(FDisplay, FCopyGC);
    if (FOwnColormap) XFreeColormap(FDisplay, FColormap);
    FText.ReleaseServerFonts();
    XCloseDisplay(FDisplay);
}

TSize TX11Backend::ScreenSize() {
    return {DisplayWidth(FDisplay, FScreen), DisplayHeight(FDisplay, FScreen)};
}
