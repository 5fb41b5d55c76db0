// peak DIR PROGRAM: runs PROGRAM with DIR as its current folder and prints its peak resident size in KiB
// once it has ended (the whole-process figure that the kernel keeps for each child).

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: peak DIR PROGRAM\n");
        return 2;
    }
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
    return 0;
}
