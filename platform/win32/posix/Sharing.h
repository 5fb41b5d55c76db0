#pragma once
// Windows share modes between openers, within and across processes of ours.

#include "Fd.h"
#include "win32/Win32.h"

namespace Posix {

// Claims the access and share mode of a new opener on its open file description (which must be open for
// reading); false with ERROR_SHARING_VIOLATION when an earlier opener's claim conflicts.
bool ClaimShare(int Fd, DWORD Access, DWORD Share);
// Whether some opener refused sharing the right to delete.
bool DeleteRefused(int Fd);
// Closes a descriptor of a file that may have openers, the opener on it withdrawn. Every descriptor of a
// regular file is closed this way: where the kernel has only classic record locks, a plain close() would
// drop every opener's claim in this process.
void CloseFile(TFd& Fd);

// Closes its descriptors through CloseFile when it goes, on every path.
class TClosesFiles {
  public:
    TClosesFiles(TFd& A, TFd& B) : FA(A), FB(B) {}
    explicit TClosesFiles(TFd& A) : FA(A), FB(A) {}
    TClosesFiles(const TClosesFiles&) = delete;
    TClosesFiles& operator=(const TClosesFiles&) = delete;
    ~TClosesFiles() {
        CloseFile(FB);
        CloseFile(FA);
    }

  private:
    TFd& FA;
    TFd& FB;
};

} // namespace Posix
