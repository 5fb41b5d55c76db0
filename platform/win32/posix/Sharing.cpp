// Each opener announces what it does and what it refuses to others with shared OFD locks on single bytes far
// beyond any data. OFD locks belong to the open file description, so they separate two opens in one process
// as well as in two processes, and vanish when the file is closed or its owner dies.

#include "Sharing.h"

#include <cstdint>
#include <fcntl.h>

namespace {

enum TMark { DoesRead, DoesWrite, RefusesRead, RefusesWrite, RefusesDelete, MarkCount };

constexpr off_t MarkBase = INT64_MAX - 64;

bool SetMark(int Fd, TMark Mark, short Type) {
    struct flock Lock = {};
    Lock.l_type = Type;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = MarkBase + Mark;
    Lock.l_len = 1;
    return fcntl(Fd, F_OFD_SETLK, &Lock) == 0;
}

// Whether another open file description holds the mark.
bool Held(int Fd, TMark Mark) {
    struct flock Lock = {};
    Lock.l_type = F_WRLCK;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = MarkBase + Mark;
    Lock.l_len = 1;
    if (fcntl(Fd, F_OFD_GETLK, &Lock) != 0) return false;
    return Lock.l_type != F_UNLCK;
}

} // namespace

namespace Posix {

bool ClaimShare(int Fd, DWORD Access, DWORD Share) {
    bool Marks[MarkCount] = {(Access & GENERIC_READ) != 0, (Access & GENERIC_WRITE) != 0,
                             (Share & FILE_SHARE_READ) == 0, (Share & FILE_SHARE_WRITE) == 0,
                             (Share & FILE_SHARE_DELETE) == 0};
    // Announce first, then look: of two openers racing, at worst both are refused, never both admitted.
    for (int M = 0; M < MarkCount; ++M)
        if (Marks[M]) SetMark(Fd, TMark(M), F_RDLCK);
    bool Conflict =
        (Marks[DoesRead] && Held(Fd, RefusesRead)) || (Marks[DoesWrite] && Held(Fd, RefusesWrite)) ||
        (Marks[RefusesRead] && Held(Fd, DoesRead)) || (Marks[RefusesWrite] && Held(Fd, DoesWrite));
    if (!Conflict) return true;
    for (int M = 0; M < MarkCount; ++M)
        if (Marks[M]) SetMark(Fd, TMark(M), F_UNLCK);
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
}

bool DeleteRefused(int Fd) {
    return Held(Fd, RefusesDelete);
}

} // namespace Posix
