// peak DIR PROGRAM: runs PROGRAM with DIR as its current folder and prints its peak resident size in KiB
// once it has ended (the whole-process figure that the kernel keeps for each child), and its exit status.
// Programs that PROGRAM started and left behind (the staged setup program) come to this process, which ends
// them by their id.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The children of this process that are still there, from each process's parent id.
bool EndLeftChildren() {
    bool Any = false;
    DIR* Proc = opendir("/proc");
    if (!Proc) return false;
    while (dirent* E = readdir(Proc)) {
        pid_t Pid = static_cast<pid_t>(std::atoi(E->d_name));
        if (Pid <= 0) continue;
        std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
        std::string Line;
        std::getline(Stat, Line);
        auto Close = Line.rfind(')');
        if (Close == std::string::npos) continue;
        char State = 0;
        int Parent = 0;
        if (std::sscanf(Line.c_str() + Close + 1, " %c %d", &State, &Parent) == 2 && Parent == getpid()) {
            kill(Pid, SIGTERM);
            Any = true;
        }
    }
    closedir(Proc);
    return Any;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: peak DIR PROGRAM\n");
        return 2;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_t Pid = fork();
    if (Pid == 0) {
        if (chdir(argv[1]) != 0) _exit(127);
        execl(argv[2], argv[2], static_cast<char*>(nullptr));
        _exit(127);
    }
    int Status = 0;
    rusage Usage{};
    if (Pid < 0 || wait4(Pid, &Status, 0, &Usage) != Pid) return 1;
    std::printf("%ld %d\n", Usage.ru_maxrss,
                WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status));
    std::fflush(stdout);
    while (EndLeftChildren())
        while (waitpid(-1, nullptr, 0) > 0) {
        }
    return 0;
}
