// Each opener announces what it does and what it refuses to others with shared OFD locks on single bytes far
// beyond any data. OFD locks belong to the open file description, so they separate two opens in one process
// as well as in two processes, and vanish when the file is closed or its owner dies.
//
// Kernels before 3.15 have no OFD locks. There the same bytes carry classic record locks, which other
// processes see alike; but they belong to the process, so opens in one process are told apart by a table of
// this process's openers, and they all go when any descriptor of the file is closed, so a descriptor of a
// file that still has openers here is kept open until the last of them closes. (flock would separate the
// opens, but it has one lock a file, not one for each mark.)

#include "Sharing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

enum TMark { DoesRead, DoesWrite, RefusesRead, RefusesWrite, RefusesDelete, MarkCount };

constexpr off_t MarkBase = INT64_MAX - 64;

enum class TLocks { Unknown, Ofd, Classic };
std::atomic<TLocks> Locks{TLocks::Unknown};

struct flock MarkLock(TMark Mark, short Type) {
    struct flock Lock = {};
    Lock.l_type = Type;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = MarkBase + Mark;
    Lock.l_len = 1;
    return Lock;
}

// Which locks this kernel has, asked once on the first file.
TLocks LocksFor(int Fd) {
    TLocks Known = Locks.load(std::memory_order_relaxed);
    if (Known != TLocks::Unknown) return Known;
    struct flock Probe = MarkLock(DoesRead, F_WRLCK);
    Known = fcntl(Fd, F_OFD_GETLK, &Probe) != 0 && errno == EINVAL ? TLocks::Classic : TLocks::Ofd;
    Locks.store(Known, std::memory_order_relaxed);
    return Known;
}

bool SetMark(int Fd, TMark Mark, short Type, int Command) {
    struct flock Lock = MarkLock(Mark, Type);
    return fcntl(Fd, Command, &Lock) == 0;
}

// Whether another open file description holds the mark (with classic locks: another process).
bool Held(int Fd, TMark Mark, int Command) {
    struct flock Lock = MarkLock(Mark, F_WRLCK);
    if (fcntl(Fd, Command, &Lock) != 0) return false;
    return Lock.l_type != F_UNLCK;
}

using TMarks = std::array<bool, MarkCount>;

TMarks MarksOf(DWORD Access, DWORD Share) {
    return {(Access & GENERIC_READ) != 0, (Access & GENERIC_WRITE) != 0, (Share & FILE_SHARE_READ) == 0,
            (Share & FILE_SHARE_WRITE) == 0, (Share & FILE_SHARE_DELETE) == 0};
}

// Whether an opener with the marks New conflicts with one that holds Held(Mark).
template <class THeld> bool Conflicts(const TMarks& New, THeld HeldMark) {
    return (New[DoesRead] && HeldMark(RefusesRead)) || (New[DoesWrite] && HeldMark(RefusesWrite)) ||
           (New[RefusesRead] && HeldMark(DoesRead)) || (New[RefusesWrite] && HeldMark(DoesWrite));
}

// This process's openers of one file, for classic locks.
struct TOpener {
    int Fd; // the descriptor the opener's marks were set on
    TMarks Marks;
};
struct TFile {
    dev_t Dev;
    ino_t Ino;
    std::vector<TOpener> Openers;
    std::vector<Posix::TFd> Kept; // descriptors closed while openers remained
};

struct {
    std::mutex Lock;
    std::vector<TFile> Files;
} Classic;

TFile* FileOf(const struct stat& St) {
    for (TFile& F : Classic.Files)
        if (F.Dev == St.st_dev && F.Ino == St.st_ino) return &F;
    return nullptr;
}

bool AnyOpenerHolds(const TFile* File, TMark Mark) {
    return File && std::any_of(File->Openers.begin(), File->Openers.end(),
                               [&](const TOpener& O) { return O.Marks[Mark]; });
}

// Drops the process's locks on the marks that no opener left holds.
void UnlockUnheld(const TFile* File, int Fd, const TMarks& Dropped) {
    for (int M = 0; M < MarkCount; ++M)
        if (Dropped[M] && !AnyOpenerHolds(File, TMark(M))) SetMark(Fd, TMark(M), F_UNLCK, F_SETLK);
}

bool ClaimClassic(int Fd, const TMarks& Marks) {
    struct stat St;
    if (fstat(Fd, &St) != 0) return true; // as a failed lock call: no sharing to enforce
    std::lock_guard<std::mutex> Guard(Classic.Lock);
    TFile* File = FileOf(St);
    for (int M = 0; M < MarkCount; ++M)
        if (Marks[M]) SetMark(Fd, TMark(M), F_RDLCK, F_SETLK);
    const bool Conflict = Conflicts(Marks, [&](TMark M) { return AnyOpenerHolds(File, M); }) ||
                          Conflicts(Marks, [&](TMark M) { return Held(Fd, M, F_GETLK); });
    if (Conflict) {
        UnlockUnheld(File, Fd, Marks);
        return false;
    }
    if (!File) {
        Classic.Files.push_back(TFile{St.st_dev, St.st_ino, {}, {}});
        File = &Classic.Files.back();
    }
    File->Openers.push_back(TOpener{Fd, Marks});
    return true;
}

} // namespace

namespace Posix {

bool ClaimShare(int Fd, DWORD Access, DWORD Share) {
    const TMarks Marks = MarksOf(Access, Share);
    bool Claimed;
    if (LocksFor(Fd) == TLocks::Classic) {
        Claimed = ClaimClassic(Fd, Marks);
    } else {
        // Announce first, then look: of two openers racing, at worst both are refused, never both admitted.
        for (int M = 0; M < MarkCount; ++M)
            if (Marks[M]) SetMark(Fd, TMark(M), F_RDLCK, F_OFD_SETLK);
        Claimed = !Conflicts(Marks, [&](TMark M) { return Held(Fd, M, F_OFD_GETLK); });
        if (!Claimed)
            for (int M = 0; M < MarkCount; ++M)
                if (Marks[M]) SetMark(Fd, TMark(M), F_UNLCK, F_OFD_SETLK);
    }
    if (!Claimed) SetLastError(ERROR_SHARING_VIOLATION);
    return Claimed;
}

bool DeleteRefused(int Fd) {
    if (LocksFor(Fd) != TLocks::Classic) return Held(Fd, RefusesDelete, F_OFD_GETLK);
    struct stat St;
    if (fstat(Fd, &St) != 0) return false;
    std::lock_guard<std::mutex> Guard(Classic.Lock);
    return AnyOpenerHolds(FileOf(St), RefusesDelete) || Held(Fd, RefusesDelete, F_GETLK);
}

void CloseFile(TFd& Fd) {
    if (!Fd) return;
    struct stat St;
    if (Locks.load(std::memory_order_relaxed) != TLocks::Classic || fstat(Fd.Get(), &St) != 0) {
        Fd.Reset();
        return;
    }
    std::vector<TFd> Closing; // closed outside the lock
    {
        std::lock_guard<std::mutex> Guard(Classic.Lock);
        TFile* File = FileOf(St);
        if (File) {
            auto Own = std::find_if(File->Openers.begin(), File->Openers.end(),
                                    [&](const TOpener& O) { return O.Fd == Fd.Get(); });
            TMarks Dropped{};
            if (Own != File->Openers.end()) {
                Dropped = Own->Marks;
                File->Openers.erase(Own);
            }
            if (!File->Openers.empty()) {
                UnlockUnheld(File, Fd.Get(), Dropped);
                File->Kept.push_back(std::move(Fd));
                return;
            }
            Closing = std::move(File->Kept);
            Classic.Files.erase(Classic.Files.begin() + (File - Classic.Files.data()));
        }
        Closing.push_back(std::move(Fd));
    }
}

} // namespace Posix
