/* Loaded into a program with LD_PRELOAD: counts what the program costs until its first frame, the first
   drawing request it sends to the X server that covers a window's worth of pixels, and writes "ROUNDTRIPS
   MINFLT" to the file named by XCOUNT_OUT. round trips   the connection set-up, and every time the X library
   waited for the server's answer (a poll of the connection for input alone: a poll that also asks to write is
   a flush) minflt        minor page faults of the process so far The requests are followed through the bytes
   written to the connection, each framed by its length. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

static int XFd = -1;
static long Waits;
static int Done;
/* The byte stream: the set-up block first, then requests. */
static int InSetup = 1;
static unsigned char Head[32];
static size_t HeadLen, Want;
static uint64_t Skip, Total;
static int Big;
static long Requests; /* sent so far: waits before the first belong to the set-up */
static int Sent;      /* requests went out since the last wait: answers that come in pieces are one wait */

/* A drawing request that covers at least half the launcher's window: the frame, not a cursor's image.
   H is the request from its first byte, with the 32-bit length of a big request taken out. */
static int IsFrame(const unsigned char* H, size_t N) {
    int At; /* where the width and height lie */
    switch (H[0]) {
    case 61:
        At = 12;
        break; /* ClearArea */
    case 62:
        At = 24;
        break; /* CopyArea */
    case 70:
        At = 16;
        break; /* PolyFillRectangle: its first rectangle */
    case 72:
        At = 12;
        break; /* PutImage */
    default:
        return 0;
    }
    if ((size_t)At + 4 > N) return 0;
    unsigned W = (unsigned)H[At + 1] << 8 | H[At], Ht = (unsigned)H[At + 3] << 8 | H[At + 2];
    return W * Ht >= 401u * 201u / 2;
}

static void Report(void) {
    if (Done) return;
    Done = 1;
    const char* Out = getenv("XCOUNT_OUT");
    if (!Out) return;
    struct rusage U;
    getrusage(RUSAGE_SELF, &U);
    char Line[64];
    int N = snprintf(Line, sizeof Line, "%ld %ld\n", Waits + 1, U.ru_minflt); /* + 1: the set-up */
    int Fd = open(Out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0) return;
    if (write(Fd, Line, (size_t)N) != N) {
    }
    close(Fd);
}

static uint32_t Card16(const unsigned char* P) {
    return Head[0] == 'B' && InSetup ? (uint32_t)P[0] << 8 | P[1] : (uint32_t)P[1] << 8 | P[0];
}

static void Feed(const unsigned char* P, size_t N) {
    while (N > 0 && !Done) {
        if (Skip > 0 && Want == 0) {
            size_t Take = N < Skip ? N : (size_t)Skip;
            P += Take;
            N -= Take;
            Skip -= Take;
            continue;
        }
        Head[HeadLen++] = *P++;
        --N;
        if (InSetup) {
            if (HeadLen < 12) continue;
            uint32_t Name = Card16(Head + 6), Data = Card16(Head + 8);
            Skip = ((Name + 3) & ~3u) + ((Data + 3) & ~3u);
            InSetup = 0;
            HeadLen = 0;
            continue;
        }
        if (Want == 0) {
            if (HeadLen < 4) continue;
            uint64_t Units = (uint32_t)Head[3] << 8 | Head[2];
            Big = Units == 0;
            if (Big) { /* a big request: the length follows as 32 bits */
                if (HeadLen < 8) continue;
                Units = (uint32_t)Head[7] << 24 | (uint32_t)Head[6] << 16 | (uint32_t)Head[5] << 8 | Head[4];
            }
            Total = Units * 4;
            /* The fixed part of the request is gathered before it is judged. */
            Want = Total < sizeof Head ? (size_t)Total : sizeof Head;
            if (Want < HeadLen) Want = HeadLen;
        }
        if (HeadLen < Want) continue;
        unsigned char Plain[sizeof Head];
        size_t PlainLen = HeadLen;
        memcpy(Plain, Head, HeadLen);
        if (Big) { /* as if it were a normal request */
            memmove(Plain + 4, Head + 8, HeadLen - 8);
            PlainLen -= 4;
        }
        ++Requests;
        Sent = 1;
        if (IsFrame(Plain, PlainLen)) Report();
        Skip = Total > HeadLen ? Total - HeadLen : 0;
        HeadLen = 0;
        Want = 0;
    }
}

int connect(int Fd, const struct sockaddr* Address, socklen_t Length) {
    static int (*Real)(int, const struct sockaddr*, socklen_t);
    if (!Real) Real = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "connect");
    int R = Real(Fd, Address, Length);
    if (XFd < 0 && Address && Address->sa_family == AF_UNIX) {
        const struct sockaddr_un* U = (const struct sockaddr_un*)Address;
        size_t Max = Length > offsetof(struct sockaddr_un, sun_path)
                         ? Length - offsetof(struct sockaddr_un, sun_path)
                         : 0;
        for (size_t I = 0; I + 10 <= Max; ++I)
            if (memcmp(U->sun_path + I, ".X11-unix/", 10) == 0) {
                XFd = Fd;
                break;
            }
    }
    return R;
}

int poll(struct pollfd* Fds, nfds_t Count, int Timeout) {
    static int (*Real)(struct pollfd*, nfds_t, int);
    if (!Real) Real = (int (*)(struct pollfd*, nfds_t, int))dlsym(RTLD_NEXT, "poll");
    for (nfds_t I = 0; I < Count; ++I)
        if (Fds[I].fd == XFd && XFd >= 0 && Requests > 0 && Sent && !(Fds[I].events & POLLOUT)) {
            ++Waits;
            Sent = 0;
        }
    return Real(Fds, Count, Timeout);
}

ssize_t writev(int Fd, const struct iovec* Vector, int Count) {
    static ssize_t (*Real)(int, const struct iovec*, int);
    if (!Real) Real = (ssize_t(*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "writev");
    ssize_t R = Real(Fd, Vector, Count);
    if (Fd == XFd && R > 0) {
        size_t Left = (size_t)R;
        for (int I = 0; I < Count && Left > 0; ++I) {
            size_t N = Vector[I].iov_len < Left ? Vector[I].iov_len : Left;
            Feed(Vector[I].iov_base, N);
            Left -= N;
        }
    }
    return R;
}

ssize_t sendmsg(int Fd, const struct msghdr* Message, int Flags) {
    static ssize_t (*Real)(int, const struct msghdr*, int);
    if (!Real) Real = (ssize_t(*)(int, const struct msghdr*, int))dlsym(RTLD_NEXT, "sendmsg");
    ssize_t R = Real(Fd, Message, Flags);
    if (Fd == XFd && R > 0) {
        size_t Left = (size_t)R;
        for (size_t I = 0; I < Message->msg_iovlen && Left > 0; ++I) {
            size_t N = Message->msg_iov[I].iov_len < Left ? Message->msg_iov[I].iov_len : Left;
            Feed(Message->msg_iov[I].iov_base, N);
            Left -= N;
        }
    }
    return R;
}

ssize_t write(int Fd, const void* Buffer, size_t Count) {
    static ssize_t (*Real)(int, const void*, size_t);
    if (!Real) Real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    ssize_t R = Real(Fd, Buffer, Count);
    if (Fd == XFd && R > 0) Feed(Buffer, (size_t)R);
    return R;
}
