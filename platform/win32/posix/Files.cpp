// Open files: create or open with access, sharing and disposition; seek, read, write, close.

#include "Handles.h"
#include "Posix.h"
#include "Sharing.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Windows counts file times in 100-nanosecond steps from 1601.
long long TicksOf(const timespec& Time) {
    constexpr long long From1601To1970 = 11644473600ll;
    return (static_cast<long long>(Time.tv_sec) + From1601To1970) * 10000000ll + Time.tv_nsec / 100;
}

FILETIME FileTimeOf(const timespec& Time) {
    const auto Ticks = static_cast<unsigned long long>(TicksOf(Time));
    return {static_cast<DWORD>(Ticks), static_cast<DWORD>(Ticks >> 32)};
}

// When the file was made, where the file system keeps it; else its last write, which is no earlier. Asked
// through the system call itself: glibc's statx wrapper is newer than the C library the programs are built
// for, and a kernel before 4.11 answers ENOSYS.
timespec BirthOf(int Fd, const struct stat& St) {
    struct statx Sx;
    if (syscall(SYS_statx, Fd, "", AT_EMPTY_PATH, STATX_BTIME, &Sx) == 0 && (Sx.stx_mask & STATX_BTIME))
        return {Sx.stx_btime.tv_sec, static_cast<long>(Sx.stx_btime.tv_nsec)};
    return St.st_mtim;
}

DWORD FileAttributesOf(const struct stat& St) {
    return (St.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

// Non-blocking, so that opening a pipe or a device cannot wait; only regular files are kept open.
int OpenFlags(DWORD Access) {
    bool Read = (Access & GENERIC_READ) != 0, Write = (Access & GENERIC_WRITE) != 0;
    return (Read && Write ? O_RDWR : Write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
}

// Windows starts a file by its extension; here a program needs its run bits, so an ".exe" gets them.
mode_t CreateMode(const std::string& Native) {
    return Posix::EndsWithNoCase(Native, ".exe") ? 0777 : 0666;
}

void MakeRunnable(int Fd) {
    struct stat St;
    if (fstat(Fd, &St) == 0) fchmod(Fd, (St.st_mode & 07777) | ((St.st_mode & 0444) >> 2));
}

HANDLE Refuse(DWORD Code) {
    SetLastError(Code);
    return INVALID_HANDLE_VALUE;
}

// The open file behind a handle, when it was opened with the access the caller needs; else the Windows error.
bool FileFor(HANDLE Handle, DWORD Needed, int& Fd) {
    DWORD Access = 0;
    if (!Posix::FindFile(Handle, Fd, Access)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if ((Access & Needed) != Needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

} // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                          DWORD /*dwFlagsAndAttributes*/, HANDLE hTemplateFile) {
    std::string Native;
    if (!Posix::NativePath(lpFileName, Native)) return INVALID_HANDLE_VALUE;
    if (hTemplateFile != nullptr ||
        (dwCreationDisposition != CREATE_ALWAYS && dwCreationDisposition != OPEN_EXISTING))
        return Refuse(ERROR_INVALID_PARAMETER);
    if (!Native.empty() && Native.back() == '/') return Refuse(ERROR_INVALID_NAME);
    bool Write = (dwDesiredAccess & GENERIC_WRITE) != 0;
    bool Existed = true;
    Posix::TFd Fd, LockFd;
    const Posix::TClosesFiles Closes(Fd, LockFd); // those not handed to the handle table
    // A file is created or replaced where its name is, never through a link there: what the link points to
    // could be any file of the user's, which would be overwritten (and, for a program, made runnable).
    const int NoFollow = dwCreationDisposition == CREATE_ALWAYS ? O_NOFOLLOW : 0;
    if (dwCreationDisposition == CREATE_ALWAYS) {
        Fd.Reset(open(Native.c_str(), OpenFlags(dwDesiredAccess) | O_CREAT | O_EXCL, CreateMode(Native)));
        Existed = !Fd && errno == EEXIST;
        if (!Fd && !Existed) return Refuse(Posix::PathError(errno, Native));
    }
    if (!Fd) {
        Fd.Reset(open(Native.c_str(), OpenFlags(dwDesiredAccess) | NoFollow));
        if (!Fd)
            return Refuse(errno == ELOOP && NoFollow ? ERROR_ACCESS_DENIED : Posix::PathError(errno, Native));
    }
    struct stat St;
    if (fstat(Fd.Get(), &St) != 0) return Refuse(Posix::ErrorFromErrno(errno));
    // A folder, and here also a pipe or a device: what the callers read and write are files on a disk, and
    // a pipe may never deliver or a device never end.
    if (!S_ISREG(St.st_mode)) return Refuse(ERROR_ACCESS_DENIED);
    fcntl(Fd.Get(), F_SETFL, fcntl(Fd.Get(), F_GETFL) & ~O_NONBLOCK);
    // The read-only attribute binds everyone on Windows, administrators too.
    if (Write && Existed && (St.st_mode & S_IWUSR) == 0) return Refuse(ERROR_ACCESS_DENIED);

    if ((OpenFlags(dwDesiredAccess) & O_ACCMODE) == O_WRONLY) {
        // Share marks are read locks, which need a descriptor open for reading.
        LockFd.Reset(open(Native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | NoFollow));
    }
    int MarkFd = LockFd ? LockFd.Get() : Fd.Get();
    if ((OpenFlags(dwDesiredAccess) & O_ACCMODE) != O_WRONLY || LockFd) {
        if (!Posix::ClaimShare(MarkFd, dwDesiredAccess, dwShareMode)) return Refuse(ERROR_SHARING_VIOLATION);
    }
    if (dwCreationDisposition == CREATE_ALWAYS && Existed) {
        if (ftruncate(Fd.Get(), 0) != 0) return Refuse(Posix::ErrorFromErrno(errno));
        if (Posix::EndsWithNoCase(Native, ".exe")) MakeRunnable(Fd.Get());
    }
    Posix::THandleEntry Entry;
    Entry.Kind = Posix::THandleKind::File;
    Entry.Access = dwDesiredAccess;
    HANDLE Handle = Posix::AddHandle(Entry, std::move(Fd), std::move(LockFd));
    // Windows reports that CREATE_ALWAYS replaced a file, while succeeding.
    SetLastError(dwCreationDisposition == CREATE_ALWAYS && Existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return Handle;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod) {
    int Fd = -1;
    if (!FileFor(hFile, 0, Fd)) return INVALID_SET_FILE_POINTER;
    int64_t Distance = lDistanceToMove;
    if (lpDistanceToMoveHigh != nullptr)
        Distance =
            static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                 static_cast<uint32_t>(lDistanceToMove));
    int64_t Base = 0;
    struct stat St;
    if (dwMoveMethod == FILE_CURRENT) {
        Base = lseek(Fd, 0, SEEK_CUR);
    } else if (dwMoveMethod == FILE_END) {
        Base = fstat(Fd, &St) == 0 ? St.st_size : -1;
    } else if (dwMoveMethod != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (Base < 0) {
        SetLastError(Posix::ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    int64_t Target = Base + Distance;
    if (Target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without the high part the answer is one 32-bit count; a position it cannot hold is refused.
    if (lpDistanceToMoveHigh == nullptr && Target >= static_cast<int64_t>(INVALID_SET_FILE_POINTER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(Fd, Target, SEEK_SET) < 0) {
        SetLastError(Posix::ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh != nullptr) *lpDistanceToMoveHigh = static_cast<LONG>(Target >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(Target & 0xFFFFFFFF);
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPVOID /*lpOverlapped*/) {
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
    int Fd = -1;
    if (!FileFor(hFile, GENERIC_READ, Fd)) return FALSE;
    // A disk file delivers all that was asked for unless the end comes first.
    DWORD Done = 0;
    while (Done < nNumberOfBytesToRead) {
        ssize_t N = read(Fd, static_cast<char*>(lpBuffer) + Done, nNumberOfBytesToRead - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) {
            SetLastError(Posix::ErrorFromErrno(errno));
            if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = Done;
            return FALSE;
        }
        if (N == 0) break;
        Done += static_cast<DWORD>(N);
    }
    // As on Windows, success leaves the last error as it was.
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = Done;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPVOID /*lpOverlapped*/) {
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
    int Fd = -1;
    if (!FileFor(hFile, GENERIC_WRITE, Fd)) return FALSE;
    // All bytes or a failure: a short write is continued, and what stops it (a full disk) is the error.
    DWORD Done = 0;
    while (Done < nNumberOfBytesToWrite) {
        ssize_t N = write(Fd, static_cast<const char*>(lpBuffer) + Done, nNumberOfBytesToWrite - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) {
            SetLastError(N == 0 ? ERROR_DISK_FULL : Posix::ErrorFromErrno(errno));
            if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = Done;
            return FALSE;
        }
        Done += static_cast<DWORD>(N);
    }
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = Done;
    return TRUE;
}

// Every file handle here is a regular file (CreateFileA keeps no other open): a file on a disk.
DWORD WINAPI GetFileType(HANDLE hFile) {
    int Fd = -1;
    if (!FileFor(hFile, 0, Fd)) return FILE_TYPE_UNKNOWN;
    struct stat St;
    if (fstat(Fd, &St) != 0) {
        SetLastError(Posix::ErrorFromErrno(errno));
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    return S_ISREG(St.st_mode) ? FILE_TYPE_DISK : S_ISCHR(St.st_mode) ? FILE_TYPE_CHAR : FILE_TYPE_PIPE;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
    int Fd = -1;
    if (!FileFor(hFile, 0, Fd)) return FALSE;
    struct stat St;
    if (lpFileInformation == nullptr || fstat(Fd, &St) != 0) {
        SetLastError(lpFileInformation == nullptr ? ERROR_INVALID_PARAMETER : Posix::ErrorFromErrno(errno));
        return FALSE;
    }
    const auto Size = static_cast<unsigned long long>(St.st_size);
    const auto Index = static_cast<unsigned long long>(St.st_ino);
    *lpFileInformation = {
        FileAttributesOf(St),     FileTimeOf(BirthOf(Fd, St)),     FileTimeOf(St.st_atim),
        FileTimeOf(St.st_mtim),   static_cast<DWORD>(St.st_dev),   static_cast<DWORD>(Size >> 32),
        static_cast<DWORD>(Size), static_cast<DWORD>(St.st_nlink), static_cast<DWORD>(Index >> 32),
        static_cast<DWORD>(Index)};
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI GetFileInformationByHandleEx(HANDLE hFile, FILE_INFO_BY_HANDLE_CLASS FileInformationClass,
                                         LPVOID lpFileInformation, DWORD dwBufferSize) {
    int Fd = -1;
    if (!FileFor(hFile, 0, Fd)) return FALSE;
    if (FileInformationClass != FileBasicInfo || lpFileInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwBufferSize < sizeof(FILE_BASIC_INFO)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    struct stat St;
    if (fstat(Fd, &St) != 0) {
        SetLastError(Posix::ErrorFromErrno(errno));
        return FALSE;
    }
    // The change time is the inode's: any write, and any change of the file's attributes, moves it.
    *static_cast<FILE_BASIC_INFO*>(lpFileInformation) = {{TicksOf(BirthOf(Fd, St))},
                                                         {TicksOf(St.st_atim)},
                                                         {TicksOf(St.st_mtim)},
                                                         {TicksOf(St.st_ctim)},
                                                         FileAttributesOf(St)};
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI SetFileInformationByHandle(HANDLE hFile, FILE_INFO_BY_HANDLE_CLASS FileInformationClass,
                                       LPVOID lpFileInformation, DWORD dwBufferSize) {
    int Fd = -1;
    if (!FileFor(hFile, GENERIC_WRITE, Fd)) return FALSE;
    if (FileInformationClass != FileAllocationInfo || lpFileInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwBufferSize < sizeof(FILE_ALLOCATION_INFO)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    const long long Wanted =
        static_cast<const FILE_ALLOCATION_INFO*>(lpFileInformation)->AllocationSize.QuadPart;
    struct stat St;
    if (Wanted < 0 || fstat(Fd, &St) != 0) {
        SetLastError(Wanted < 0 ? ERROR_INVALID_PARAMETER : Posix::ErrorFromErrno(errno));
        return FALSE;
    }
    const int Done = Wanted < St.st_size ? ftruncate(Fd, Wanted)
                     : Wanted > 0        ? fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, Wanted)
                                         : 0;
    if (Done != 0) {
        SetLastError(Posix::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    for (Posix::THandleKind Kind :
         {Posix::THandleKind::File, Posix::THandleKind::Process, Posix::THandleKind::Thread})
        if (Posix::RemoveHandle(hObject, Kind)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
