#pragma once
// The end-to-end tests' world: a private Xvfb (with openbox when asked), real processes, xdotool input and
// screenshots read back through ImageMagick.

#include "support/WaitFor.h"

#include <csignal>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// A child process; killed (SIGKILL) and reaped when still running at destruction.
class TProcess {
  public:
    TProcess() = default;
    // Env entries are added to (or replace in) this process's environment; "NAME" alone removes NAME.
    TProcess(const std::vector<std::string>& Argv, const std::vector<std::string>& Env,
             const std::string& StderrFile = "/dev/null", int InheritFd = -1);
    TProcess(TProcess&& Other) noexcept;
    TProcess& operator=(TProcess&& Other) noexcept;
    ~TProcess();

    pid_t Pid() const { return FPid; }
    bool Running();
    void Signal(int Sig);
    // The exit code, 128 + the signal's number when killed, or -1 when it is still running after TimeoutMs.
    int Wait(int TimeoutMs);

  private:
    pid_t FPid = -1;
    int FStatus = -1;
};

// Runs a command to its end; returns its standard output. ExitCode gets the exit code.
std::string Run(const std::vector<std::string>& Argv, const std::vector<std::string>& Env,
                int* ExitCode = nullptr);

struct TScreenshot {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;
    std::uint32_t Pixel(int X, int Y) const; // 0xRRGGBB
};

// One of the program's windows (class "Setup") as the X server has it.
struct TWindowInfo {
    std::string Id;
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool Viewable = false, OverrideRedirect = false;
    std::string Type, Name; // Type: the _NET_WM_WINDOW_TYPE atom's name, or "-"
};

class TXSession {
  public:
    // Raises std::runtime_error when the server does not start. With two monitors the display is an Xephyr
    // (on a private Xvfb) with two 1024 x 768 heads side by side under Xinerama: a 2048 x 768 root.
    // XvfbArgs replace the Xvfb's screen (a single 1024 x 768 one). Manager is the window manager's command.
    explicit TXSession(bool WithWindowManager, bool TwoMonitors = false,
                       const std::vector<std::string>& XvfbArgs = {},
                       const std::vector<std::string>& Manager = {"openbox", "--sm-disable"});
    // A Wayland desktop instead: weston, nested in a private Xvfb, with its XWayland as this session's
    // display. Input goes to the Xvfb (HostXdotool), through the compositor, as a user's would.
    struct TWeston {};
    explicit TXSession(TWeston);
    ~TXSession();

    const std::string& Display() const { return FDisplay; }
    std::vector<std::string> Env() const { return {"DISPLAY=" + FDisplay}; }
    TProcess Start(const std::vector<std::string>& Argv, const std::string& StderrFile = "/dev/null");
    std::string Xdotool(const std::vector<std::string>& Args);
    std::string HostXdotool(const std::vector<std::string>& Args);
    std::string Helper(const std::vector<std::string>& Args);
    // The whole screen, or one window as its own visual shows it.
    TScreenshot Screenshot(const std::string& Window = "root");
    std::vector<TWindowInfo> Windows(); // the program's windows, mapped or not
    // Ends the X server, as a log-off ends the session's clients' connections.
    void EndSession() { FServer.Signal(SIGTERM); }

  private:
    // Starts an X server that picks its own display number (-displayfd); returns it as ":N".
    std::string StartServer(TProcess& Server, std::vector<std::string> Argv,
                            const std::vector<std::string>& Env, const std::string& Log);
    std::string FDisplay, FHostDisplay;
    std::string FFolder;
    TProcess FHost, FServer, FManager;
};

std::int64_t NowMs();
