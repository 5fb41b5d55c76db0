// Names in folders: attributes, folder creation, deletion and search.

#include "Fd.h"
#include "Handles.h"
#include "Posix.h"
#include "Sharing.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file without its owner's write bit is what Windows calls read-only.
DWORD Attributes(const struct stat& St) {
    if (S_ISDIR(St.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | ((St.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
    return (St.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

// Seconds since 1970 to 100-nanosecond ticks since 1601.
FILETIME FileTime(const struct timespec& Time) {
    uint64_t Ticks = (static_cast<uint64_t>(Time.tv_sec) + 11644473600ULL) * 10000000ULL + Time.tv_nsec / 100;
    return FILETIME{static_cast<DWORD>(Ticks & 0xFFFFFFFF), static_cast<DWORD>(Ticks >> 32)};
}

void Describe(const struct stat& St, const std::string& Name, WIN32_FIND_DATAA& Data) {
    std::memset(&Data, 0, sizeof Data);
    Data.dwFileAttributes = Attributes(St);
    Data.ftCreationTime = FileTime(St.st_mtim);
    Data.ftLastAccessTime = FileTime(St.st_atim);
    Data.ftLastWriteTime = FileTime(St.st_mtim);
    uint64_t Size = S_ISDIR(St.st_mode) ? 0 : static_cast<uint64_t>(St.st_size);
    Data.nFileSizeHigh = static_cast<DWORD>(Size >> 32);
    Data.nFileSizeLow = static_cast<DWORD>(Size & 0xFFFFFFFF);
    std::string Ansi = Posix::Utf8ToAnsi(Name);
    std::strncpy(Data.cFileName, Ansi.c_str(), MAX_PATH - 1);
}

std::string Folder(const std::string& Native) {
    std::string::size_type Slash = Native.find_last_of('/');
    return Slash == std::string::npos ? "." : Slash == 0 ? "/" : Native.substr(0, Slash);
}

std::string LastName(const std::string& Native) {
    std::string::size_type Slash = Native.find_last_of('/');
    return Slash == std::string::npos ? Native : Native.substr(Slash + 1);
}

// The first entry of Dir that matches a wildcard pattern, without regard to case as on Windows.
bool FindMatch(const std::string& Dir, const std::string& Pattern, std::string& Name) {
    Posix::TDir D(opendir(Dir.c_str()));
    if (!D) return false;
    // "*.*" means every name on Windows, also one without a dot; only '*' and '?' are wild.
    std::string Wild;
    for (char C : Pattern == "*.*" ? std::string("*") : Pattern)
        Wild += C == '[' ? std::string("[[]") : std::string(1, C);
    while (dirent* E = readdir(D.get())) {
        if (std::strcmp(E->d_name, ".") == 0 || std::strcmp(E->d_name, "..") == 0) continue;
        if (fnmatch(Wild.c_str(), E->d_name, FNM_CASEFOLD | FNM_NOESCAPE) == 0) {
            Name = E->d_name;
            return true;
        }
    }
    return false;
}

// The native path of a name and what is there, not through a link; else false with the Windows error.
bool LstatName(LPCSTR Name, std::string& Native, struct stat& St) {
    if (!Posix::NativePath(Name, Native)) return false;
    if (lstat(Native.c_str(), &St) == 0) return true;
    SetLastError(Posix::PathError(errno, Native));
    return false;
}

bool WritableByOthers(const struct stat& St) {
    return (St.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool UserOrRoot(uid_t Uid) {
    return Uid == geteuid() || Uid == 0;
}

// One walk of OnlyUserOrRootControl: each folder is taken as stat() finds it, through links, and each entry
// as lstat() does, so that a link is judged by the folder it is in; the caller walks the target's own path
// too.
bool WalkControlled(const std::string& Path, std::string& Culprit) {
    std::string Folder = "/";
    struct stat Dir;
    if (stat("/", &Dir) != 0 || !UserOrRoot(Dir.st_uid) || WritableByOthers(Dir)) {
        Culprit = "/";
        return false;
    }
    std::string::size_type Start = 1;
    while (Start < Path.size()) {
        std::string::size_type Slash = Path.find('/', Start);
        if (Slash == std::string::npos) Slash = Path.size();
        const std::string Part = Path.substr(Start, Slash - Start);
        Start = Slash + 1;
        if (Part.empty() || Part == ".") continue;
        const std::string Name = (Folder == "/" ? "" : Folder) + "/" + Part;
        struct stat Entry;
        if (lstat(Name.c_str(), &Entry) != 0) {
            Culprit = Name;
            return false;
        }
        // Only the folder's owner and root may rename, remove or add entries there, unless others may write
        // it: then only a sticky folder keeps an entry to its owner.
        if (WritableByOthers(Dir) && (!(Dir.st_mode & S_ISVTX) || !UserOrRoot(Entry.st_uid))) {
            Culprit = (Dir.st_mode & S_ISVTX) ? Name : Folder;
            return false;
        }
        struct stat Target;
        if (stat(Name.c_str(), &Target) != 0 || !UserOrRoot(Target.st_uid)) {
            Culprit = Name;
            return false;
        }
        if (Slash < Path.size()) {
            Folder = Name;
            Dir = Target;
        } else if (WritableByOthers(Target)) {
            Culprit = Name;
            return false;
        }
    }
    return true;
}

} // namespace

bool Posix::IsOwnFolder(const struct stat& St) {
    return S_ISDIR(St.st_mode) && St.st_uid == geteuid() && !WritableByOthers(St);
}

bool Posix::OnlyUserOrRootControl(const std::string& Path, std::string& Culprit) {
    if (Path.empty() || Path[0] != '/' || !WalkControlled(Path, Culprit)) {
        if (Culprit.empty()) Culprit = Path;
        return false;
    }
    char Real[PATH_MAX];
    if (realpath(Path.c_str(), Real) == nullptr) {
        Culprit = Path;
        return false;
    }
    return Real == Path || WalkControlled(Real, Culprit);
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    std::string Native;
    struct stat St;
    if (!LstatName(lpFileName, Native, St)) return INVALID_FILE_ATTRIBUTES;
    SetLastError(ERROR_SUCCESS);
    if (!S_ISLNK(St.st_mode)) return Attributes(St);
    // A link is marked as Windows marks a symbolic link or junction, with what it points to, so that a caller
    // can refuse to write through it. A link to nothing is still a name that exists.
    struct stat Target;
    if (stat(Native.c_str(), &Target) != 0) return FILE_ATTRIBUTE_REPARSE_POINT;
    DWORD Bits = Attributes(Target);
    return (Bits == FILE_ATTRIBUTE_NORMAL ? 0 : Bits) | FILE_ATTRIBUTE_REPARSE_POINT;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
    std::string Native;
    if (!Posix::NativePath(lpPathName, Native)) return FALSE;
    // A new folder takes its parent's permissions, as a Windows folder inherits its parent's access list: one
    // made in the private temporary folder is private too, whatever the umask lets through.
    struct stat Parent;
    mode_t Mode = stat(Folder(Native).c_str(), &Parent) == 0 ? (Parent.st_mode & 0777) : 0777;
    if (mkdir(Native.c_str(), Mode) != 0) {
        // One level only: a missing parent is a missing path, whatever the name.
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : Posix::ErrorFromErrno(errno));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Only an empty folder goes, as on Windows; a link is not a folder here.
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
    std::string Native;
    struct stat St;
    if (!LstatName(lpPathName, Native, St)) return FALSE;
    if (!S_ISDIR(St.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (rmdir(Native.c_str()) != 0) {
        SetLastError(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                           : Posix::ErrorFromErrno(errno));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    std::string Native;
    struct stat St;
    if (!LstatName(lpFileName, Native, St)) return FALSE;
    if (S_ISDIR(St.st_mode) || (!S_ISLNK(St.st_mode) && (St.st_mode & S_IWUSR) == 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (S_ISREG(St.st_mode)) {
        Posix::TFd Fd(open(Native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        const Posix::TClosesFiles Closes(Fd);
        if (Fd && Posix::DeleteRefused(Fd.Get())) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (unlink(Native.c_str()) != 0) {
        SetLastError(Posix::PathError(errno, Native));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL FolderIsUsersOwn(LPCSTR lpPathName) {
    std::string Native;
    struct stat St;
    if (!LstatName(lpPathName, Native, St)) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return Posix::IsOwnFolder(St);
}

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    std::string Native;
    if (!Posix::NativePath(lpFileName, Native)) return INVALID_HANDLE_VALUE;
    std::string Dir = Folder(Native), Name = LastName(Native);
    if (Name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (Name.find_first_of("*?") != std::string::npos && !FindMatch(Dir, Name, Name)) {
        struct stat DirSt;
        bool DirOk = stat(Dir.c_str(), &DirSt) == 0 && S_ISDIR(DirSt.st_mode);
        SetLastError(DirOk ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    struct stat St;
    std::string Path = Dir + "/" + Name;
    if (stat(Path.c_str(), &St) != 0) {
        SetLastError(Posix::PathError(errno, Path));
        return INVALID_HANDLE_VALUE;
    }
    if (lpFindFileData != nullptr) Describe(St, Name, *lpFindFileData);
    Posix::THandleEntry Entry;
    Entry.Kind = Posix::THandleKind::Find;
    SetLastError(ERROR_SUCCESS);
    return Posix::AddHandle(Entry);
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
    if (Posix::RemoveHandle(hFindFile, Posix::THandleKind::Find)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    std::string Native;
    if (!Posix::NativePath(lpPathName, Native)) return FALSE;
    if (chdir(Native.c_str()) != 0) {
        const int Err = errno;
        // Windows tells a file named as the folder (267) from a file on the way (3).
        struct stat St;
        bool NotAFolder = Err == ENOTDIR && stat(Native.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
        SetLastError(NotAFolder ? ERROR_DIRECTORY : Posix::PathError(Err, Native));
        return FALSE;
    }
    return TRUE;
}
