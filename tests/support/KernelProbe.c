// Tells whether the kernel answers as Linux VERSION would, for the calls whose fallbacks the programs have:
//   KernelProbe VERSION [--no-fallocate]
// Each call newer than VERSION must fail with the error an older kernel gives; each older one must not.
// Prints one line a call and exits 1 when any answer is not the expected one.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#define V(Major, Minor) ((Major)*1000 + (Minor))

static int File = -1;
static char* Pages;
enum { PagesSize = 1 << 20 };

static long Statx(void) {
    char Buffer[256];
    return syscall(332, File, "", 0x1000 /* AT_EMPTY_PATH */, 0x800 /* STATX_BTIME */, Buffer);
}
static long CloseRange(void) {
    return syscall(436, 1000000U, 1000001U, 4U /* CLOSE_RANGE_CLOEXEC */);
}
static long Getrandom(void) {
    char Byte;
    return syscall(318, &Byte, 1, 0);
}
static long Clone3(void) {
    return syscall(435, NULL, 0); // an older kernel does not look at the arguments; a newer one says EINVAL
}
static long Lock(int Command) {
    struct flock Region = {.l_type = F_RDLCK, .l_whence = SEEK_SET, .l_start = INT64_MAX - 64, .l_len = 1};
    return fcntl(File, Command, &Region);
}
static long OfdSetlk(void) {
    return Lock(37);
}
static long OfdGetlk(void) {
    return Lock(36);
}
static long ClassicSetlk(void) {
    return Lock(F_SETLK);
}
static long Advise(int Advice) {
    return madvise(Pages, PagesSize, Advice);
}
static long PopulateWrite(void) {
    return Advise(23);
}
static long Free(void) {
    return Advise(8);
}
static long WillNeed(void) {
    return Advise(MADV_WILLNEED);
}
static long KeepSize(void) {
    return fallocate(File, FALLOC_FL_KEEP_SIZE, 0, 4096);
}
static long ZeroRange(void) {
    return fallocate(File, 0x10 /* FALLOC_FL_ZERO_RANGE */, 0, 4096);
}
static long TmpFile(void) {
    long Fd = syscall(SYS_openat, AT_FDCWD, ".", 020000000 | O_DIRECTORY | O_RDWR, 0600);
    if (Fd >= 0) close((int)Fd);
    return Fd;
}

struct TProbe {
    const char* Name;
    int Version; // the first kernel that has it; 0: every kernel
    long (*Call)(void);
    int Refused; // what an older kernel answers
};

static const struct TProbe Probes[] = {
    {"statx", V(4, 11), Statx, ENOSYS},
    {"close_range", V(5, 9), CloseRange, ENOSYS},
    {"getrandom", V(3, 17), Getrandom, ENOSYS},
    {"clone3", V(5, 3), Clone3, ENOSYS},
    {"F_OFD_SETLK", V(3, 15), OfdSetlk, EINVAL},
    {"F_OFD_GETLK", V(3, 15), OfdGetlk, EINVAL},
    {"F_SETLK", 0, ClassicSetlk, EINVAL},
    {"MADV_POPULATE_WRITE", V(5, 14), PopulateWrite, EINVAL},
    {"MADV_FREE", V(4, 5), Free, EINVAL},
    {"MADV_WILLNEED", 0, WillNeed, EINVAL},
    {"FALLOC_FL_KEEP_SIZE", 0, KeepSize, EOPNOTSUPP},
    {"FALLOC_FL_ZERO_RANGE", V(3, 15), ZeroRange, EOPNOTSUPP},
    {"O_TMPFILE", V(3, 11), TmpFile, EISDIR},
};

int main(int Argc, char** Argv) {
    int Major = 0, Minor = 0;
    if (Argc < 2 || sscanf(Argv[1], "%d.%d", &Major, &Minor) != 2) {
        fprintf(stderr, "usage: KernelProbe VERSION [--no-fallocate]\n");
        return 2;
    }
    const int Version = V(Major, Minor);
    const int NoFallocate = Argc > 2 && strcmp(Argv[2], "--no-fallocate") == 0;
    char Name[] = "kernel-probe-XXXXXX";
    File = mkstemp(Name);
    Pages = mmap(NULL, PagesSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (File < 0 || Pages == MAP_FAILED) {
        perror("KernelProbe");
        return 2;
    }
    unlink(Name);
    int Wrong = 0;
    for (size_t I = 0; I < sizeof Probes / sizeof Probes[0]; ++I) {
        const struct TProbe* P = &Probes[I];
        errno = 0;
        const long Result = P->Call();
        const int Error = Result < 0 ? errno : 0;
        int Refuse = P->Version > Version;
        if (NoFallocate && strncmp(P->Name, "FALLOC_", 7) == 0) Refuse = 1;
        const int Right = Refuse ? Error == P->Refused : Error != P->Refused;
        printf("%-22s %-28s %s\n", P->Name, Error ? strerror(Error) : "done",
               Right ? "as expected" : "WRONG");
        Wrong |= !Right;
    }
    return Wrong;
}
