// Runs a command on this machine's kernel as an older Linux would answer it, for the tests of the fallbacks:
//   OldKernel VERSION [--no-fallocate] COMMAND [ARGUMENT...]
// A seccomp filter, inherited by every process the command starts, answers ENOSYS for the system calls that
// arrived after VERSION (such as "3.10" or "4.18"), EINVAL for the madvise advice, fcntl commands and
// close_range flags that did, EOPNOTSUPP for the later fallocate modes and EISDIR for O_TMPFILE before 3.11,
// which is what those kernels say. --no-fallocate also refuses every fallocate with EOPNOTSUPP, as a file
// system without it does (ext3, NFS before 4.2). x86-64 only: the numbers are that architecture's.
#define _GNU_SOURCE
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

#define V(Major, Minor) ((Major)*1000 + (Minor))

struct TArrival {
    unsigned Number; // a system call's number, an advice or a command
    int Version;     // the first kernel that knows it
};

// The x86-64 system calls after 3.8's finit_module (313), the last that 3.10 has; every number above the
// table's last is newer still. 335 to 423 are not used on x86-64.
static const struct TArrival Calls[] = {
    {314, V(3, 14)}, // sched_setattr
    {315, V(3, 14)}, // sched_getattr
    {316, V(3, 15)}, // renameat2
    {317, V(3, 17)}, // seccomp
    {318, V(3, 17)}, // getrandom
    {319, V(3, 17)}, // memfd_create
    {320, V(3, 17)}, // kexec_file_load
    {321, V(3, 18)}, // bpf
    {322, V(3, 19)}, // execveat
    {323, V(4, 3)},  // userfaultfd
    {324, V(4, 3)},  // membarrier
    {325, V(4, 4)},  // mlock2
    {326, V(4, 5)},  // copy_file_range
    {327, V(4, 6)},  // preadv2
    {328, V(4, 6)},  // pwritev2
    {329, V(4, 9)},  // pkey_mprotect
    {330, V(4, 9)},  // pkey_alloc
    {331, V(4, 9)},  // pkey_free
    {332, V(4, 11)}, // statx
    {333, V(4, 18)}, // io_pgetevents
    {334, V(4, 18)}, // rseq
    {424, V(5, 1)},  // pidfd_send_signal
    {425, V(5, 1)},  // io_uring_setup
    {426, V(5, 1)},  // io_uring_enter
    {427, V(5, 1)},  // io_uring_register
    {428, V(5, 2)},  // open_tree
    {429, V(5, 2)},  // move_mount
    {430, V(5, 2)},  // fsopen
    {431, V(5, 2)},  // fsconfig
    {432, V(5, 2)},  // fsmount
    {433, V(5, 2)},  // fspick
    {434, V(5, 3)},  // pidfd_open
    {435, V(5, 3)},  // clone3
    {436, V(5, 9)},  // close_range
    {437, V(5, 6)},  // openat2
    {438, V(5, 6)},  // pidfd_getfd
    {439, V(5, 8)},  // faccessat2
    {440, V(5, 10)}, // process_madvise
    {441, V(5, 11)}, // epoll_pwait2
    {442, V(5, 12)}, // mount_setattr
    {443, V(5, 14)}, // quotactl_fd
    {444, V(5, 13)}, // landlock_create_ruleset
    {445, V(5, 13)}, // landlock_add_rule
    {446, V(5, 13)}, // landlock_restrict_self
    {447, V(5, 14)}, // memfd_secret
    {448, V(5, 15)}, // process_mrelease
    {449, V(5, 16)}, // futex_waitv
    {450, V(5, 17)}, // set_mempolicy_home_node
    {451, V(6, 5)},  // cachestat
    {452, V(6, 6)},  // fchmodat2
    {453, V(6, 6)},  // map_shadow_stack
    {454, V(6, 7)},  // futex_wake
    {455, V(6, 7)},  // futex_wait
    {456, V(6, 7)},  // futex_requeue
    {457, V(6, 8)},  // statmount
    {458, V(6, 8)},  // listmount
    {459, V(6, 8)},  // lsm_get_self_attr
    {460, V(6, 8)},  // lsm_set_self_attr
    {461, V(6, 8)},  // lsm_list_modules
    {462, V(6, 10)}, // mseal
};

// madvise advice after 3.10's MADV_DODUMP (17); the others, and any unknown one, a kernel refuses alike.
static const struct TArrival Advice[] = {
    {8, V(4, 5)},    // MADV_FREE
    {18, V(4, 14)},  // MADV_WIPEONFORK
    {19, V(4, 14)},  // MADV_KEEPONFORK
    {20, V(5, 4)},   // MADV_COLD
    {21, V(5, 4)},   // MADV_PAGEOUT
    {22, V(5, 14)},  // MADV_POPULATE_READ
    {23, V(5, 14)},  // MADV_POPULATE_WRITE
    {24, V(5, 18)},  // MADV_DONTNEED_LOCKED
    {25, V(6, 1)},   // MADV_COLLAPSE
    {102, V(6, 13)}, // MADV_GUARD_INSTALL
    {103, V(6, 13)}, // MADV_GUARD_REMOVE
};

// fcntl commands after 3.10's F_GETPIPE_SZ.
static const struct TArrival Commands[] = {
    {36, V(3, 15)},   // F_OFD_GETLK
    {37, V(3, 15)},   // F_OFD_SETLK
    {38, V(3, 15)},   // F_OFD_SETLKW
    {1033, V(3, 17)}, // F_ADD_SEALS
    {1034, V(3, 17)}, // F_GET_SEALS
    {1035, V(4, 13)}, // F_GET_RW_HINT
    {1036, V(4, 13)}, // F_SET_RW_HINT
    {1037, V(4, 13)}, // F_GET_FILE_RW_HINT
    {1038, V(4, 13)}, // F_SET_FILE_RW_HINT
    {1027, V(6, 10)}, // F_DUPFD_QUERY
    {1028, V(6, 12)}, // F_CREATED_QUERY
};

// fallocate mode bits after FALLOC_FL_KEEP_SIZE (2.6.23) and FALLOC_FL_PUNCH_HOLE (2.6.38).
static const struct TArrival Modes[] = {
    {0x08, V(3, 15)}, // FALLOC_FL_COLLAPSE_RANGE
    {0x10, V(3, 15)}, // FALLOC_FL_ZERO_RANGE
    {0x20, V(4, 1)},  // FALLOC_FL_INSERT_RANGE
    {0x40, V(4, 5)},  // FALLOC_FL_UNSHARE_RANGE
    {0x80, V(6, 11)}, // FALLOC_FL_WRITE_ZEROES
};

enum {
    SysOpen = 2,
    SysMadvise = 28,
    SysFcntl = 72,
    SysOpenat = 257,
    SysFallocate = 285,
    SysCloseRange = 436
};
#define TMPFILE_BIT 020000000u // O_TMPFILE without O_DIRECTORY: 3.11

#define COUNT(A) (sizeof(A) / sizeof(A[0]))
#define ARG(N) (offsetof(struct seccomp_data, args) + 8 * (N)) // the low half, on a little-endian machine

static struct sock_filter Program[512];
static unsigned Length;

static void Emit(unsigned short Code, unsigned char True, unsigned char False, unsigned Value) {
    if (Length == COUNT(Program)) {
        fprintf(stderr, "OldKernel: the filter is too long\n");
        exit(125);
    }
    Program[Length++] = (struct sock_filter){Code, True, False, Value};
}

static void Answer(unsigned Errno) {
    Emit(BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ERRNO | Errno);
}

// Answers Errno where the accumulator is one that arrived after Version.
static void RefuseLater(const struct TArrival* Table, size_t Count, int Version, unsigned Errno) {
    for (size_t I = 0; I < Count; ++I) {
        if (Table[I].Version <= Version) continue;
        Emit(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, Table[I].Number);
        Answer(Errno);
    }
}

// A test of the call's number whose block, emitted next, ends where Close() is called.
static unsigned OpenBlock(unsigned Number) {
    Emit(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, Number);
    return Length - 1;
}

static void CloseBlock(unsigned Test) {
    Emit(BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW);
    const unsigned Skip = Length - Test - 1;
    if (Skip > 255) {
        fprintf(stderr, "OldKernel: a block of the filter is too long\n");
        exit(125);
    }
    Program[Test].jf = (unsigned char)Skip;
}

static void Build(int Version, int NoFallocate) {
    Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(struct seccomp_data, arch));
    Emit(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, AUDIT_ARCH_X86_64);
    Emit(BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW);
    Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(struct seccomp_data, nr));
    RefuseLater(Calls, COUNT(Calls), Version, ENOSYS);
    // x32's calls, numbered from 0x40000000, are left alone.
    Emit(BPF_JMP | BPF_JGT | BPF_K, 0, 2, Calls[COUNT(Calls) - 1].Number);
    Emit(BPF_JMP | BPF_JGE | BPF_K, 1, 0, 0x40000000u);
    Answer(ENOSYS);

    unsigned Block;
    // close_range came in 5.9, its CLOSE_RANGE_CLOEXEC in 5.11.
    if (Version >= V(5, 9) && Version < V(5, 11)) {
        Block = OpenBlock(SysCloseRange);
        Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, ARG(2));
        Emit(BPF_JMP | BPF_JSET | BPF_K, 0, 1, 4);
        Answer(EINVAL);
        CloseBlock(Block);
        Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(struct seccomp_data, nr));
    }

    Block = OpenBlock(SysMadvise);
    Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, ARG(2));
    RefuseLater(Advice, COUNT(Advice), Version, EINVAL);
    CloseBlock(Block);

    Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(struct seccomp_data, nr));
    Block = OpenBlock(SysFcntl);
    Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, ARG(1));
    RefuseLater(Commands, COUNT(Commands), Version, EINVAL);
    CloseBlock(Block);

    Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(struct seccomp_data, nr));
    Block = OpenBlock(SysFallocate);
    if (NoFallocate) {
        Answer(EOPNOTSUPP);
    } else {
        unsigned Later = 0;
        for (size_t I = 0; I < COUNT(Modes); ++I)
            if (Modes[I].Version > Version) Later |= Modes[I].Number;
        Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, ARG(1));
        Emit(BPF_JMP | BPF_JSET | BPF_K, 0, 1, Later);
        Answer(EOPNOTSUPP);
    }
    CloseBlock(Block);

    // Before 3.11 the bit meant nothing: what remained was O_DIRECTORY with write access, refused so.
    if (Version < V(3, 11)) {
        Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(struct seccomp_data, nr));
        Block = OpenBlock(SysOpen);
        Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, ARG(1));
        Emit(BPF_JMP | BPF_JSET | BPF_K, 0, 1, TMPFILE_BIT);
        Answer(EISDIR);
        CloseBlock(Block);
        Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(struct seccomp_data, nr));
        Block = OpenBlock(SysOpenat);
        Emit(BPF_LD | BPF_W | BPF_ABS, 0, 0, ARG(2));
        Emit(BPF_JMP | BPF_JSET | BPF_K, 0, 1, TMPFILE_BIT);
        Answer(EISDIR);
        CloseBlock(Block);
    }
    Emit(BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW);
}

static int Usage(void) {
    fprintf(stderr, "usage: OldKernel VERSION [--no-fallocate] COMMAND [ARGUMENT...]   (VERSION as 3.10)\n");
    return 125;
}

int main(int Argc, char** Argv) {
#if !defined(__x86_64__)
    fprintf(stderr, "OldKernel: only x86-64's system calls are known\n");
    return 125;
#endif
    int Major = 0, Minor = 0, Used = 0;
    if (Argc < 3 || sscanf(Argv[1], "%d.%d%n", &Major, &Minor, &Used) != 2 || Argv[1][Used] != '\0' ||
        Major < 3 || Minor < 0 || Minor > 999)
        return Usage();
    int First = 2, NoFallocate = 0;
    if (strcmp(Argv[First], "--no-fallocate") == 0) {
        NoFallocate = 1;
        ++First;
    }
    if (First >= Argc) return Usage();
    Build(V(Major, Minor), NoFallocate);
    struct sock_fprog Filter = {(unsigned short)Length, Program};
    // Without the right to gain privileges the filter needs no privilege of its own.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Filter) != 0) {
        // A kernel without seccomp filters, or a sandbox that forbids them: the run is skipped (CTest's
        // code).
        fprintf(stderr, "OldKernel: this system lets no seccomp filter be installed (%s): skipped\n",
                strerror(errno));
        return 77;
    }
    execvp(Argv[First], Argv + First);
    fprintf(stderr, "OldKernel: %s cannot be started: %s\n", Argv[First], strerror(errno));
    return 127;
}
