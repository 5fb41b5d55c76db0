// Whole-process measurements of a program under an X server (DISPLAY):
//   startup frames FLOOR PROGRAM RUNS   milliseconds from exec to the first frame on the screen, FLOOR and
//                                       PROGRAM taking turns; prints the two medians and the two peak
//                                       resident sizes in KiB (each ended once its frame is shown)
//   startup count PRELOAD PROGRAM RUNS  the X round trips and minor page faults of PROGRAM until its first
//                                       frame, through the counter PRELOAD (bench/xcount.c); medians
//   startup idle PROGRAM SECONDS        processor time PROGRAM uses while it sits idle, as a share of one
//   core
//   startup cold PROGRAM GROUP DEVICE   one start of PROGRAM in the block I/O control group GROUP (cgroup v1,
//                                       whose limits make a slow medium), its own folder the current one:
//                                       the milliseconds from exec to its first frame, and the bytes and
//                                       read requests the group sent to DEVICE (major:minor) until then
// A frame counts as shown when the middle of the centred 401 x 201 window is no longer the black root.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// How often the watch looks while a program starts: well below the floor's whole start, which takes 1.5 ms
// on a fast machine, so that neither figure moves by a step of the watch (at 500 us, a third of it).
constexpr auto WatchPeriod = std::chrono::microseconds(100);

double Ms(Clock::time_point A, Clock::time_point B) {
    return std::chrono::duration<double, std::milli>(B - A).count();
}

pid_t Spawn(const char* Program, const char* Preload = nullptr, const char* CountFile = nullptr,
            const char* Group = nullptr) {
    pid_t Pid = fork();
    if (Pid == 0) {
        if (Group) {
            std::string Folder = Program;
            Folder.erase(Folder.rfind('/') + 1);
            std::ofstream Procs(std::string(Group) + "/cgroup.procs");
            Procs << getpid() << std::endl;
            if (!Procs || chdir(Folder.c_str()) != 0) _exit(127);
        }
        if (Preload) {
            setenv("LD_PRELOAD", Preload, 1);
            setenv("XCOUNT_OUT", CountFile, 1);
        }
        execl(Program, Program, static_cast<char*>(nullptr));
        _exit(127);
    }
    return Pid;
}

// Ends the program and returns its peak resident size in KiB.
long Stop(pid_t Pid) {
    kill(Pid, SIGTERM);
    int ExitStatus;
    rusage Usage{};
    wait4(Pid, &ExitStatus, 0, &Usage);
    return Usage.ru_maxrss;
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

// The group's count of DEVICE's reads from one of its blkio statistics ("8:16 Read 4096").
long long GroupReads(const std::string& Group, const char* Statistic, const std::string& Device) {
    std::ifstream In(Group + "/" + Statistic);
    std::string Dev, Op;
    long long N;
    for (std::string Line; std::getline(In, Line);)
        if (std::istringstream(Line) >> Dev >> Op >> N && Dev == Device && Op == "Read") return N;
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(
            stderr,
            "usage: startup frames FLOOR PROGRAM RUNS | count PRELOAD PROGRAM RUNS | idle PROGRAM SECONDS | "
            "cold PROGRAM GROUP DEVICE\n");
        return 2;
    }
    std::string Mode = argv[1];
    Display* D = XOpenDisplay(nullptr);
    if (!D) {
        std::fprintf(stderr, "startup: no display\n");
        return 1;
    }
    if (Mode == "frames" && argc == 5) {
        const char* Programs[2] = {argv[2], argv[3]};
        std::vector<double> Times[2], Peaks[2];
        for (int Run = 0; Run < std::atoi(argv[4]); ++Run)
            for (int Turn = 0; Turn < 2; ++Turn) {
                // The two alternate at going first, so that neither always follows the other's exit.
                int Which = (Run + Turn) % 2;
                while (FrameShown(D))
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                auto Start = Clock::now();
                pid_t Pid = Spawn(Programs[Which]);
                while (!FrameShown(D))
                    std::this_thread::sleep_for(WatchPeriod);
                Times[Which].push_back(Ms(Start, Clock::now()));
                Peaks[Which].push_back(static_cast<double>(Stop(Pid)));
            }
        std::printf("%.2f %.2f %.0f %.0f\n", Median(Times[0]), Median(Times[1]), Median(Peaks[0]),
                    Median(Peaks[1]));
        return 0;
    }
    if (Mode == "count" && argc == 5) {
        std::string CountFile = "/tmp/xcount-" + std::to_string(getpid());
        std::vector<double> Trips, Faults;
        for (int Run = 0; Run < std::atoi(argv[4]); ++Run) {
            unlink(CountFile.c_str());
            while (FrameShown(D))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pid_t Pid = Spawn(argv[3], argv[2], CountFile.c_str());
            long Got[2] = {-1, -1};
            for (int Waited = 0; Got[0] < 0 && Waited < 10000; ++Waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::ifstream In(CountFile);
                In >> Got[0] >> Got[1];
                if (!In) Got[0] = -1;
            }
            for (int Waited = 0; !FrameShown(D) && Waited < 10000; ++Waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Stop(Pid);
            unlink(CountFile.c_str());
            if (Got[0] < 0) {
                std::fprintf(stderr, "startup: %s showed no frame\n", argv[3]);
                return 1;
            }
            Trips.push_back(static_cast<double>(Got[0]));
            Faults.push_back(static_cast<double>(Got[1]));
        }
        std::printf("%.0f %.0f\n", Median(Trips), Median(Faults));
        return 0;
    }
    if (Mode == "cold" && argc == 5) {
        std::string Group = argv[3], Device = argv[4];
        while (FrameShown(D))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        long long Bytes = GroupReads(Group, "blkio.throttle.io_service_bytes", Device);
        long long Reads = GroupReads(Group, "blkio.throttle.io_serviced", Device);
        auto Start = Clock::now();
        pid_t Pid = Spawn(argv[2], nullptr, nullptr, Group.c_str());
        while (!FrameShown(D)) {
            if (Clock::now() - Start > std::chrono::minutes(1)) {
                Stop(Pid);
                std::fprintf(stderr, "startup: %s showed no frame in a minute\n", argv[2]);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        double Time = Ms(Start, Clock::now());
        Bytes = GroupReads(Group, "blkio.throttle.io_service_bytes", Device) - Bytes;
        Reads = GroupReads(Group, "blkio.throttle.io_serviced", Device) - Reads;
        Stop(Pid);
        std::printf("%.1f %lld %lld\n", Time, Bytes, Reads);
        return 0;
    }
    if (Mode == "idle") {
        int N = std::atoi(argv[3]);
        pid_t Pid = Spawn(argv[2]);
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
