// Whole-process measurements of a program under an X server (DISPLAY):
//   startup floor PROGRAM RUNS    median milliseconds from exec to the end of PROGRAM (the floor program)
//   startup frame PROGRAM RUNS    median milliseconds from exec to the first frame of PROGRAM on the screen
//   startup idle PROGRAM SECONDS  processor time PROGRAM uses while it sits idle, as a share of one core
// A frame counts as shown when the middle of the centred 401 x 201 window is no longer the black root.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point A, Clock::time_point B) {
    return std::chrono::duration<double, std::milli>(B - A).count();
}

pid_t Spawn(const char* Program) {
    pid_t Pid = fork();
    if (Pid == 0) {
        execl(Program, Program, static_cast<char*>(nullptr));
        _exit(127);
    }
    return Pid;
}

void Stop(pid_t Pid) {
    kill(Pid, SIGTERM);
    int ExitStatus;
    waitpid(Pid, &ExitStatus, 0);
}

// True when the window's middle shows anything but the black root background.
bool FrameShown(Display* D) {
    int S = DefaultScreen(D);
    int X = DisplayWidth(D, S) / 2, Y = DisplayHeight(D, S) / 2;
    XImage* I = XGetImage(D, RootWindow(D, S), X - 2, Y - 2, 5, 5, AllPlanes, ZPixmap);
    if (!I) return false;
    bool Shown = false;
    for (int Py = 0; Py < 5; ++Py)
        for (int Px = 0; Px < 5; ++Px)
            Shown |= XGetPixel(I, Px, Py) != 0;
    XDestroyImage(I);
    return Shown;
}

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[V.size() / 2];
}

long CpuTicks(pid_t Pid) {
    std::ifstream In("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    std::getline(In, Line);
    auto Close = Line.rfind(')');
    if (Close == std::string::npos) return -1;
    std::vector<std::string> F;
    std::string Field;
    for (char C : Line.substr(Close + 2) + " ") {
        if (C == ' ') {
            F.push_back(Field);
            Field.clear();
        } else {
            Field += C;
        }
    }
    return F.size() > 12 ? std::stol(F[11]) + std::stol(F[12]) : -1; // utime, stime
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup floor|frame|idle PROGRAM N\n");
        return 2;
    }
    std::string Mode = argv[1];
    const char* Program = argv[2];
    int N = std::atoi(argv[3]);
    Display* D = XOpenDisplay(nullptr);
    if (!D) {
        std::fprintf(stderr, "startup: no display\n");
        return 1;
    }
    if (Mode == "floor" || Mode == "frame") {
        std::vector<double> Times;
        for (int Run = 0; Run < N; ++Run) {
            while (FrameShown(D))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            auto Start = Clock::now();
            pid_t Pid = Spawn(Program);
            if (Mode == "floor") {
                int ExitStatus;
                waitpid(Pid, &ExitStatus, 0);
            } else {
                while (!FrameShown(D))
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            Times.push_back(Ms(Start, Clock::now()));
            if (Mode == "frame") Stop(Pid);
        }
        std::printf("%.1f\n", Median(Times));
        return 0;
    }
    if (Mode == "idle") {
        pid_t Pid = Spawn(Program);
        while (!FrameShown(D))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let start-up settle
        long Before = CpuTicks(Pid);
        std::this_thread::sleep_for(std::chrono::seconds(N));
        long After = CpuTicks(Pid);
        Stop(Pid);
        double Seconds = static_cast<double>(After - Before) / sysconf(_SC_CLK_TCK);
        std::printf("%.3f %.2f\n", Seconds, 100.0 * Seconds / N);
        return 0;
    }
    return 2;
}
