// A fault at the system-call boundary, for the fault tests only: preloaded into a child process, it wraps
// read() on files whose path contains FAULT_PATH. After FAULT_AFTER bytes have been read from such files it
// does what FAULT_DO says:
//   eio            every further read fails with EIO (a damaged disc)
//   truncate       the file is cut to FAULT_AFTER bytes (another program shortens the source)
//   remove         the file's name is removed (another program deletes the source)
//   grow           4096 bytes are added at the end of the file (another program writes to the source)
//   rewrite        the file is emptied and written again to its size with other bytes (another program
//                  rewrites the source in place)
//   rewrite-same-time  as rewrite, and the file's modification time is put back as it was
//   remove-target  at the end of the file, the file named by FAULT_TARGET is removed (the copy vanishes)
//   eio-pin-target as eio, and the file named by FAULT_TARGET is made read-only first, so that it cannot be
//                  deleted (another program holds it)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static long long Delivered;
static int Fired;

static int Later(struct timespec A, struct timespec B) {
    return A.tv_sec > B.tv_sec || (A.tv_sec == B.tv_sec && A.tv_nsec > B.tv_nsec);
}

// Writes the file again in place, at its size, with other bytes. The file system stamps a change with its
// clock's coarse tick, so the writing waits until that tick is past the file's last change: the rewrite is
// then always one that its times can tell.
static void Rewrite(const char* Path, int KeepTime) {
    struct stat Old;
    if (stat(Path, &Old) != 0) abort();
    for (;;) {
        struct timespec Now, Pause = {0, 1000000};
        clock_gettime(CLOCK_REALTIME_COARSE, &Now);
        if (Later(Now, Old.st_ctim) && Later(Now, Old.st_mtim)) break;
        nanosleep(&Pause, NULL);
    }
    int Fd = open(Path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (Fd < 0) abort();
    static char Other[4096];
    memset(Other, 'R', sizeof Other);
    for (long long Left = Old.st_size; Left > 0;) {
        size_t Chunk = Left < (long long)sizeof Other ? (size_t)Left : sizeof Other;
        if (write(Fd, Other, Chunk) != (ssize_t)Chunk) abort();
        Left -= (long long)Chunk;
    }
    struct timespec Times[2] = {Old.st_atim, Old.st_mtim};
    if (KeepTime && futimens(Fd, Times) != 0) abort();
    close(Fd);
}

static int Marked(int Fd, char* Path, size_t Size) {
    const char* Mark = getenv("FAULT_PATH");
    if (Mark == NULL || *Mark == '\0') return 0;
    char Link[64];
    snprintf(Link, sizeof Link, "/proc/self/fd/%d", Fd);
    ssize_t N = readlink(Link, Path, Size - 1);
    if (N <= 0) return 0;
    Path[N] = '\0';
    return strstr(Path, Mark) != NULL;
}

ssize_t read(int Fd, void* Buffer, size_t Count) {
    static ssize_t (*Next)(int, void*, size_t);
    if (Next == NULL) Next = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    char Path[4096];
    if (!Marked(Fd, Path, sizeof Path)) return Next(Fd, Buffer, Count);

    const char* Action = getenv("FAULT_DO") ? getenv("FAULT_DO") : "eio";
    long long After = getenv("FAULT_AFTER") ? atoll(getenv("FAULT_AFTER")) : 0;
    if (strcmp(Action, "remove-target") != 0) {
        if (Delivered >= After && strcmp(Action, "eio-pin-target") == 0 && !Fired) {
            Fired = 1;
            if (chmod(getenv("FAULT_TARGET"), 0444) != 0) abort();
        }
        if (Delivered >= After && strncmp(Action, "eio", 3) == 0) {
            errno = EIO;
            return -1;
        }
        if (Delivered >= After && !Fired) {
            Fired = 1;
            if (strcmp(Action, "truncate") == 0 && truncate(Path, After) != 0) abort();
            if (strcmp(Action, "remove") == 0 && unlink(Path) != 0) abort();
            if (strncmp(Action, "rewrite", 7) == 0) Rewrite(Path, strcmp(Action, "rewrite-same-time") == 0);
            if (strcmp(Action, "grow") == 0) {
                static const char More[4096];
                int Fd = open(Path, O_WRONLY | O_APPEND | O_CLOEXEC);
                if (Fd < 0 || write(Fd, More, sizeof More) != (ssize_t)sizeof More) abort();
                close(Fd);
            }
        }
        // Exactly FAULT_AFTER bytes come through before the fault.
        if (Delivered < After && (long long)Count > After - Delivered) Count = (size_t)(After - Delivered);
    }
    ssize_t N = Next(Fd, Buffer, Count);
    if (N > 0) Delivered += N;
    if (N == 0 && !Fired && strcmp(Action, "remove-target") == 0) {
        Fired = 1;
        if (unlink(getenv("FAULT_TARGET")) != 0) abort();
    }
    return N;
}
