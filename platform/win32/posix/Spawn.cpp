// Command-line splitting and the detached start.

#include "Spawn.h"
#include "Fd.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool Blank(char C) {
    return C == ' ' || C == '\t';
}

// What the middle process and the program tell the caller through the pipe.
struct TReport {
    char Kind; // 'P': the program's process id, 'E': the errno of a failed start
    int Value;
};

// Marks every descriptor from 3 up to be closed when the program starts. close_range goes through syscall():
// the C library's wrapper (glibc 2.34) is newer than the oldest systems the launcher starts on, and the
// kernel's call (Linux 5.11) may be missing too; then each descriptor that /proc lists is marked, or without
// /proc each one below the limit.
void CloseOnExecFrom3() {
    if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    if (DIR* Fds = opendir("/proc/self/fd")) {
        const int Own = dirfd(Fds);
        while (const dirent* Entry = readdir(Fds)) {
            const int Fd = std::atoi(Entry->d_name);
            if (Fd >= 3 && Fd != Own) fcntl(Fd, F_SETFD, FD_CLOEXEC);
        }
        closedir(Fds);
        return;
    }
    rlimit Limit{};
    const rlim_t End =
        getrlimit(RLIMIT_NOFILE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY ? Limit.rlim_cur : 1024;
    for (rlim_t Fd = 3; Fd < End; ++Fd)
        fcntl(static_cast<int>(Fd), F_SETFD, FD_CLOEXEC);
}

void Tell(int Fd, char Kind, int Value) {
    TReport Report{Kind, Value};
    while (write(Fd, &Report, sizeof Report) < 0 && errno == EINTR) {
    }
}

} // namespace

namespace Posix {

std::vector<std::string> SplitCommandLine(std::string_view Line) {
    std::vector<std::string> Args;
    size_t I = 0;
    while (I < Line.size() && Blank(Line[I]))
        ++I;
    if (I == Line.size()) return Args;
    std::string Program;
    if (Line[I] == '"') {
        size_t Close = Line.find('"', I + 1);
        Program =
            Line.substr(I + 1, Close == std::string_view::npos ? std::string_view::npos : Close - I - 1);
        I = Close == std::string_view::npos ? Line.size() : Close + 1;
    } else {
        while (I < Line.size() && !Blank(Line[I]))
            Program += Line[I++];
    }
    Args.push_back(Program);
    for (;;) {
        while (I < Line.size() && Blank(Line[I]))
            ++I;
        if (I == Line.size()) break;
        std::string Arg;
        bool Quoted = false;
        while (I < Line.size() && (Quoted || !Blank(Line[I]))) {
            size_t Slashes = 0;
            while (I < Line.size() && Line[I] == '\\')
                ++Slashes, ++I;
            if (I < Line.size() && Line[I] == '"') {
                // 2n backslashes and a quote: n backslashes and the quote delimits; 2n+1: n and a literal
                // quote.
                Arg.append(Slashes / 2, '\\');
                if (Slashes % 2 == 1) {
                    Arg += '"';
                } else if (Quoted && I + 1 < Line.size() && Line[I + 1] == '"') {
                    Arg += '"';
                    ++I;
                } else {
                    Quoted = !Quoted;
                }
                ++I;
            } else {
                Arg.append(Slashes, '\\');
                if (I < Line.size() && (Quoted || !Blank(Line[I]))) Arg += Line[I++];
            }
        }
        Args.push_back(Arg);
    }
    return Args;
}

std::string SearchPath(const std::string& Name) {
    const char* Path = getenv("PATH");
    std::string Folders = Path != nullptr ? Path : "/usr/local/bin:/usr/bin:/bin";
    size_t Start = 0;
    for (;;) {
        size_t Colon = Folders.find(':', Start);
        std::string Folder =
            Folders.substr(Start, Colon == std::string::npos ? std::string::npos : Colon - Start);
        std::string Candidate = (Folder.empty() ? "." : Folder) + "/" + Name;
        struct stat St;
        if (stat(Candidate.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(Candidate.c_str(), X_OK) == 0)
            return Candidate;
        if (Colon == std::string::npos) return "";
        Start = Colon + 1;
    }
}

bool SpawnDetached(const std::string& Program, const std::vector<std::string>& Args, char* const* Env,
                   const char* Dir, pid_t& Pid, int& Errno) {
    // Everything the children need is made before fork: after it only async-signal-safe calls are allowed.
    std::vector<char*> Argv;
    for (const std::string& Arg : Args)
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    char* const* Envp = Env != nullptr ? Env : environ;
    // A Windows program that does not inherit handles shares the console but not the caller's pipes or files:
    // a standard descriptor that is not a terminal is replaced by /dev/null, so that nobody reading the
    // caller's output waits for the program too.
    bool Replace[3];
    for (int Fd = 0; Fd < 3; ++Fd)
        Replace[Fd] = !isatty(Fd);
    TFd Null(open("/dev/null", O_RDWR | O_CLOEXEC));
    int Pipe[2];
    if (!Null || pipe2(Pipe, O_CLOEXEC) != 0) {
        Errno = errno;
        return false;
    }
    TFd ReadEnd(Pipe[0]), WriteEnd(Pipe[1]);
    pid_t Middle = fork();
    if (Middle < 0) {
        Errno = errno;
        return false;
    }
    if (Middle == 0) {
        ReadEnd.Reset();
        setsid();
        pid_t Child = fork();
        if (Child != 0) {
            Tell(WriteEnd.Get(), Child > 0 ? 'P' : 'E', Child > 0 ? Child : errno);
            _exit(0);
        }
        // The program starts as a fresh Windows process would: default signal handling, nothing blocked, and
        // none of the caller's descriptors but the standard three.
        struct sigaction Default = {};
        Default.sa_handler = SIG_DFL;
        for (int Signal = 1; Signal < NSIG; ++Signal)
            sigaction(Signal, &Default, nullptr);
        sigset_t None;
        sigemptyset(&None);
        sigprocmask(SIG_SETMASK, &None, nullptr);
        for (int Fd = 0; Fd < 3; ++Fd)
            if (Replace[Fd]) dup2(Null.Get(), Fd);
        CloseOnExecFrom3();
        if (Dir != nullptr && chdir(Dir) != 0) {
            Tell(WriteEnd.Get(), 'E', errno);
            _exit(127);
        }
        execve(Program.c_str(), Argv.data(), Envp);
        Tell(WriteEnd.Get(), 'E', errno);
        _exit(127);
    }
    WriteEnd.Reset();
    Null.Reset();
    while (waitpid(Middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes when the program's exec succeeds; a report of 'E' means it did not.
    Pid = 0;
    Errno = 0;
    TReport Report;
    ssize_t N;
    while ((N = read(ReadEnd.Get(), &Report, sizeof Report)) != 0) {
        if (N < 0 && errno == EINTR) continue;
        if (N != static_cast<ssize_t>(sizeof Report)) break;
        if (Report.Kind == 'P')
            Pid = Report.Value;
        else
            Errno = Report.Value;
    }
    if (Errno == 0 && Pid == 0) Errno = ECHILD;
    return Errno == 0;
}

} // namespace Posix
