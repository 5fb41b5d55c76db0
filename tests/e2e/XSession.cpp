/*
 * Starts and supervises child processes and builds a private X display out of them for the tests.
 * The session constructors start the servers first, wait until each reports that it is ready, and
 * only then start what depends on its display. Long-lived programs are held as TProcess members,
 * while short commands such as xdotool and xprop go through Run, which blocks until they end. The
 * display name found at startup reaches both kinds through their environment entries. Teardown
 * goes the other way, from clients to servers, and deletes the session's folder last.
 */
#include "XSession.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef XHELPER
#error "XHELPER must name the helper program"
#endif

// The steady clock is not moved by changes to the system time, so deadlines hold; only differences
// between two results mean anything.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

// In a child: "NAME=VALUE" sets, "NAME" alone removes.
void ApplyEnv(const std::vector<std::string>& Env) {
    for (const auto& E : Env) {
        // Only the first '=' splits: "A=b=c" sets A to "b=c", and "A=" sets an empty value instead
        // of removing A.
        auto Eq = E.find('=');
        if (Eq == std::string::npos)
            unsetenv(E.c_str());
        else
            setenv(E.substr(0, Eq).c_str(), E.substr(Eq + 1).c_str(), 1);
    }
}

// Needs at least one argument, and borrows Argv's strings until the exec. Code after execvp runs
// only if it failed; _exit then skips the exit handlers and stdio buffers inherited from the
// parent.
[[noreturn]] void Exec(const std::vector<std::string>& Argv) {
    std::vector<char*> Args;
    for (const auto& A : Argv)
        Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    execvp(Args[0], Args.data());
    _exit(127);
}

} // namespace

TProcess::TProcess(const std::vector<std::string>& Argv, const std::vector<std::string>& Env,
                   const std::string& StderrFile, int InheritFd) {
    // Close-on-exec drops this descriptor in the new program, but the dup2 copy on 2 stays open.
    // If the file cannot be opened, the child keeps the parent's stderr.
    int Out = open(StderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FPid = fork();
    if (FPid == 0) {
        ApplyEnv(Env);
        if (Out >= 0) dup2(Out, 2);
        int Null = open("/dev/null", O_RDWR);
        dup2(Null, 0);
        // Descriptor flags belong to each process, so clearing close-on-exec after the fork lets
        // this child alone keep the descriptor.
        if (InheritFd >= 0) fcntl(InheritFd, F_SETFD, 0);
        setpgid(0, 0);                    // its own group, so that a test's signals reach nothing else
        prctl(PR_SET_PDEATHSIG, SIGKILL); // and it goes with a test program that dies
        Exec(Argv);
    }
    if (Out >= 0) close(Out);
}

// The source gives up the pid, or its destructor would kill the child that now belongs here.
TProcess::TProcess(TProcess&& Other) noexcept : FPid(Other.FPid), FStatus(Other.FStatus) {
    Other.FPid = -1;
}

// The process held before moves into Other and ends with it: assigning a temporary therefore kills
// the old child by the end of the statement.
TProcess& TProcess::operator=(TProcess&& Other) noexcept {
    std::swap(FPid, Other.FPid);
    std::swap(FStatus, Other.FStatus);
    return *this;
}

TProcess::~TProcess() {
    if (FPid > 0 && Running()) {
        kill(FPid, SIGKILL);
        Wait(5000);
    }
}

// Also reaps the child. waitpid reports an ended child once, so its result is kept in FStatus, and
// a value of 0 or more stops later calls from asking about a pid that may have been reused.
bool TProcess::Running() {
    if (FPid <= 0 || FStatus >= 0) return false;
    int Status = 0;
    if (waitpid(FPid, &Status, WNOHANG) == FPid) {
        // Exit code 3 gives 3 and SIGKILL (9) gives 137; neither can be -1, which stands for "no
        // status yet".
        FStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
        return false;
    }
    return true;
}

void TProcess::Signal(int Sig) {
    // A child that ends just after this check is still unreaped, so its pid cannot yet belong to
    // another process.
    if (Running()) kill(FPid, Sig);
}

int TProcess::Wait(int TimeoutMs) {
    WaitFor([this] { return !Running(); }, TimeoutMs);
    return Running() ? -1 : FStatus;
}

// Reads to end of file before waiting: a child with more output than the pipe holds would block in
// its write, and a parent already in waitpid would never return.
std::string Run(const std::vector<std::string>& Argv, const std::vector<std::string>& Env, int* ExitCode) {
    int Pipe[2];
    if (pipe(Pipe) != 0) throw std::runtime_error("pipe");
    pid_t Pid = fork();
    if (Pid == 0) {
        ApplyEnv(Env);
        dup2(Pipe[1], 1);
        close(Pipe[0]);
        close(Pipe[1]);
        Exec(Argv);
    }
    // While this process held a write end, the read below would never see the end of file.
    close(Pipe[1]);
    std::string Out;
    char Buffer[65536];
    for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof Buffer)) != 0;) {
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) break;
        Out.append(Buffer, static_cast<size_t>(N));
    }
    close(Pipe[0]);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    if (ExitCode) *ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    return Out;
}

std::uint32_t TScreenshot::Pixel(int X, int Y) const {
    // Real pixels have a zero top byte, so this value equals none of them; an empty screenshot
    // gives it for all coordinates.
    if (X < 0 || Y < 0 || X >= Width || Y >= Height) return 0xFF000000u;
    // Rows follow each other without padding: at width 1024, pixel (2, 1) starts at byte (1024 +
    // 2) * 3 = 3078.
    const std::uint8_t* P = &Rgb[(static_cast<size_t>(Y) * Width + X) * 3];
    return (P[0] << 16) | (P[1] << 8) | P[2];
}

std::string TXSession::StartServer(TProcess& Server, std::vector<std::string> Argv,
                                   const std::vector<std::string>& Env, const std::string& Log) {
    // The server writes its display number once it accepts connections.
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // The fork keeps descriptor numbers, so the number passed here is valid in the server too.
    Argv.insert(Argv.begin() + 1, {"-displayfd", std::to_string(Pipe[1])});
    Server = TProcess(Argv, Env, Log, Pipe[1]);
    // With this end closed, a server that dies causes an end of file, and the loop stops without
    // using up its 20 seconds.
    close(Pipe[1]);
    std::string Number;
    pollfd Fd{Pipe[0], POLLIN, 0};
    std::int64_t End = NowMs() + 20000;
    while (Number.find('\n') == std::string::npos && NowMs() < End) {
        if (poll(&Fd, 1, 200) <= 0) continue;
        char C[16];
        ssize_t N = read(Pipe[0], C, sizeof C);
        if (N <= 0) break;
        Number.append(C, static_cast<size_t>(N));
    }
    close(Pipe[0]);
    // Only the newline shows that the number is complete: a lone "1" may be the start of "12",
    // which would become ":12".
    if (Number.find('\n') == std::string::npos) throw std::runtime_error(Argv[0] + " did not start");
    return ":" + Number.substr(0, Number.find('\n'));
}

TXSession::TXSession(bool WithWindowManager, bool TwoMonitors, const std::vector<std::string>& XvfbArgs,
                     const std::vector<std::string>& Manager) {
    char Template[] = "/tmp/setup-e2e-XXXXXX";
    if (!mkdtemp(Template)) throw std::runtime_error("no temporary folder");
    FFolder = Template;
    // Without -noreset the server would reset whenever its last client leaves, as can happen
    // between two short commands.
    const std::vector<std::string> Common{"-nolisten", "tcp", "-br", "-noreset"};
    std::vector<std::string> Xvfb{"Xvfb"};
    if (XvfbArgs.empty())
        Xvfb.insert(Xvfb.end(), {"-screen", "0", "1024x768x24"});
    else
        Xvfb.insert(Xvfb.end(), XvfbArgs.begin(), XvfbArgs.end());
    Xvfb.insert(Xvfb.end(), Common.begin(), Common.end());
    if (!TwoMonitors) {
        FDisplay = StartServer(FServer, Xvfb, {}, FFolder + "/xvfb.log");
    } else {
        // Xvfb's own heads would all lie at 0,0, and it takes no added RandR monitors: Xephyr's lie side by
        // side.
        const std::string Host = StartServer(FHost, Xvfb, {}, FFolder + "/xvfb.log");
        std::vector<std::string> Xephyr{"Xephyr", "-screen", "1024x768", "-screen", "1024x768", "+xinerama"};
        Xephyr.insert(Xephyr.end(), Common.begin(), Common.end());
        FDisplay = StartServer(FServer, Xephyr, {"DISPLAY=" + Host}, FFolder + "/xephyr.log");
    }
    if (WithWindowManager) {
        FManager = TProcess(Manager, Env(), FFolder + "/manager.log");
        bool Ready = WaitFor(
            [&] {
                // A window manager that follows EWMH sets this root property once it runs; xprop
                // prints "window id" only when the property is there.
                return Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, Env()).find("window id") !=
                       std::string::npos;
            },
            20000);
        if (!Ready) throw std::runtime_error(Manager[0] + " did not start");
    }
}

// Here FManager holds the compositor and FServer stays empty. A non-empty FHostDisplay marks this
// kind of session for the destructor.
TXSession::TXSession(TWeston) {
    char Template[] = "/tmp/setup-e2e-XXXXXX";
    if (!mkdtemp(Template)) throw std::runtime_error("no temporary folder");
    FFolder = Template;
    // The host screen is larger than weston's window, so that the pointer can leave that window and enter it.
    FHostDisplay =
        StartServer(FHost, {"Xvfb", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, {},
                    FFolder + "/xvfb.log");
    const std::string Runtime = FFolder + "/runtime", Log = FFolder + "/weston.log";
    if (mkdir(Runtime.c_str(), 0700) != 0) throw std::runtime_error("no runtime folder");
    FManager = TProcess({"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--width=1024",
                         "--height=768", "--socket=wayland-setup", "--idle-time=0", "--log=" + Log},
                        {"DISPLAY=" + FHostDisplay, "XDG_RUNTIME_DIR=" + Runtime}, FFolder + "/weston.out");
    // XWayland's display is told in the log once weston listens on it.
    const std::string Said = "xserver listening on display ";
    std::string Text;
    // The log is read afresh at each try, and one not yet created reads as empty. Text keeps the
    // last reading for the error message and for the display name below.
    if (!WaitFor(
            [&] {
                std::ifstream In(Log);
                Text.assign(std::istreambuf_iterator<char>(In), {});
                return Text.find(Said) != std::string::npos;
            },
            20000))
        throw std::runtime_error("weston did not start: " + Text);
    // The rest of the line is the name: "xserver listening on display :1" gives ":1".
    const size_t At = Text.find(Said) + Said.size();
    FDisplay = Text.substr(At, Text.find('\n', At) - At);
}

TXSession::~TXSession() {
    // A compositor ends its XWayland itself.
    if (!FHostDisplay.empty()) {
        // SIGTERM lets weston shut down in order; the assignment below kills it if it is still
        // running after 5 seconds.
        FManager.Signal(SIGTERM);
        FManager.Wait(5000);
    }
    // Each assignment kills and reaps before the next, so clients go before their server, and no
    // process is left using the folder when it is removed.
    FManager = TProcess();
    FServer = TProcess();
    FHost = TProcess();
    Run({"rm", "-rf", FFolder}, {});
}

TProcess TXSession::Start(const std::vector<std::string>& Argv, const std::string& StderrFile) {
    // An explicitly empty name selects a log in the session's folder, which is deleted with the
    // session.
    return TProcess(Argv, Env(), StderrFile.empty() ? FFolder + "/program.log" : StderrFile);
}

std::string TXSession::Xdotool(const std::vector<std::string>& Args) {
    std::vector<std::string> Argv{"xdotool"};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    return Run(Argv, Env());
}

// Needs a weston session, since the other constructor leaves FHostDisplay empty.
std::string TXSession::HostXdotool(const std::vector<std::string>& Args) {
    std::vector<std::string> Argv{"xdotool"};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    return Run(Argv, {"DISPLAY=" + FHostDisplay});
}

std::string TXSession::Helper(const std::vector<std::string>& Args) {
    std::vector<std::string> Argv{XHELPER};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    return Run(Argv, Env());
}

TScreenshot TXSession::Screenshot(const std::string& Window) {
    // The real ImageMagick convert: a `convert` found earlier on PATH may be something else.
    std::string Png = FFolder + "/shot.png";
    Run({"import", "-window", Window, Png}, Env());
    std::string Ppm = Run({"/usr/bin/convert", Png, "-depth", "8", "ppm:-"}, {});
    TScreenshot Shot;
    int MaxValue = 0, Used = 0;
    // %n stores the header's length but is not counted in the result, hence 3 for a full match.
    if (std::sscanf(Ppm.c_str(), "P6 %d %d %d%n", &Shot.Width, &Shot.Height, &MaxValue, &Used) != 3 ||
        MaxValue != 255)
        return {};
    // One whitespace byte separates header and pixels: for "P6\n2 1\n255\n" Used is 10, Start 11
    // and Size 6, so at least 17 bytes are needed.
    size_t Start = static_cast<size_t>(Used) + 1, Size = static_cast<size_t>(Shot.Width) * Shot.Height * 3;
    if (Ppm.size() < Start + Size) return {};
    Shot.Rgb.assign(Ppm.begin() + static_cast<long>(Start), Ppm.begin() + static_cast<long>(Start + Size));
    return Shot;
}

std::vector<TWindowInfo> TXSession::Windows() {
    std::vector<TWindowInfo> Out;
    std::istringstream Lines(Helper({"windows"}));
    for (std::string Line; std::getline(Lines, Line);) {
        std::istringstream Fields(Line);
        TWindowInfo W;
        Fields >> W.Id >> W.X >> W.Y >> W.Width >> W.Height >> W.Viewable >> W.OverrideRedirect >> W.Type;
        // The name comes last because it may contain spaces; a line without one leaves it empty.
        std::getline(Fields >> std::ws, W.Name);
        Out.push_back(W);
    }
    return Out;
}
