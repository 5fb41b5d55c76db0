// The process as a Windows program finds it at its start.

#include "RunOnceLists.h"
#include "win32/Win32.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

void PrepareProcess() {
    // Started with a standard descriptor closed (some autostart handlers and service managers do that), the
    // next file or connection opened would take its number, and what a library prints to standard error
    // would go into it. Each closed one gets the null device; the lowest free number is the one opened.
    for (int Fd = 0; Fd <= 2; ++Fd) {
        if (fcntl(Fd, F_GETFD) != -1 || errno != EBADF) continue;
        int Null = open("/dev/null", O_RDWR);
        if (Null >= 0 && Null != Fd) {
            dup2(Null, Fd);
            close(Null);
        }
    }
    // Under a file-size limit (ulimit -f) a write past it would end the process with SIGXFSZ, before the
    // incomplete file could be removed or anything said; ignored, the write fails with EFBIG, as a full disk.
    // A program started from here gets the default back.
    signal(SIGXFSZ, SIG_IGN);
    // Windows runs what a program leaves in the run-once lists at the next log-on; here the program takes the
    // runner there itself, and started as that runner it does the runner's work and ends.
    Posix::TakeRunOnceRole();
}
