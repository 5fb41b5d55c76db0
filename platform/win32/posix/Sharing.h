#pragma once
// Windows share modes between openers, within and across processes of ours.

#include "win32/Win32.h"

namespace Posix {

// Claims the access and share mode of a new opener on its open file description (which must be open for
// reading); false with ERROR_SHARING_VIOLATION when an earlier opener's claim conflicts.
bool ClaimShare(int Fd, DWORD Access, DWORD Share);
// Whether some opener refused sharing the right to delete.
bool DeleteRefused(int Fd);

} // namespace Posix
