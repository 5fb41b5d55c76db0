#pragma once
// The table behind HANDLE and HKEY values: what each open handle stands for on this system.

#include "Fd.h"
#include "win32/Win32.h"

#include <string>
#include <sys/types.h>

namespace Posix {

enum class THandleKind { File, Find, Key, Process, Thread };

struct THandleEntry {
    THandleKind Kind = THandleKind::File;
    int Fd = -1;         // file, or a key's folder (owned by the table)
    int LockFd = -1;     // a file: where its sharing locks live, when not on Fd (owned by the table)
    DWORD Access = 0;    // granted access of a file or key
    std::string KeyPath; // a key: its path, "HKEY_LOCAL_MACHINE\SOFTWARE\..."
    pid_t Pid = 0;       // a process
};

// Adds an entry and returns its handle value; the table takes the descriptors, which the entry then names.
void* AddHandle(THandleEntry Entry, TFd Fd = TFd(), TFd LockFd = TFd());
// Copies out the entry of a handle of the given kind; false when there is none.
bool FindHandle(const void* Handle, THandleKind Kind, THandleEntry& Entry);
// The descriptor and granted access of a file handle, without copying the rest of its entry: a copy asks for
// them at every chunk.
bool FindFile(const void* Handle, int& Fd, DWORD& Access);
// Removes the entry and closes its descriptor; false when there is no such handle of that kind.
bool RemoveHandle(const void* Handle, THandleKind Kind);

} // namespace Posix
