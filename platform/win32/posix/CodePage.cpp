// Windows-1250 <-> UTF-8 at the file-system boundary, and the last-error slot.

#include "Posix.h"

#include "Cp1250.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// Each thread has its own slot, starting at 0, so a failing call on one thread cannot change the
// code another thread is about to read.
thread_local DWORD LastError = 0;

} // namespace

DWORD WINAPI GetLastError() {
    return LastError;
}
void WINAPI SetLastError(DWORD dwErrCode) {
    LastError = dwErrCode;
}

namespace Posix {

// Utf8 is filled even when the answer is false, with U+FFFD for each undefined byte, so the result
// must be checked before the text is used as a name.
bool AnsiToUtf8(std::string_view Ansi, std::string& Utf8) {
    bool Exact;
    Utf8 = Cp1250::ToUtf8(Ansi, &Exact);
    return Exact;
}

std::string Utf8ToAnsi(std::string_view Utf8, bool* Lossy) {
    bool Exact;
    std::string Ansi = Cp1250::FromUtf8(Utf8, &Exact);
    if (Lossy != nullptr) *Lossy = !Exact;
    return Ansi;
}

// On false, Native may already hold a partly unusable conversion; only a true answer makes it a
// path.
bool NativePath(LPCSTR Path, std::string& Native) {
    if (Path == nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (*Path == '\0') {
        Fail(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!AnsiToUtf8(Path, Native)) {
        Fail(ERROR_INVALID_NAME);
        return false;
    }
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so a backslash byte here is a
    // real separator: "data\a.txt" becomes "data/a.txt".
    for (char& C : Native)
        if (C == '\\') C = '/';
    return true;
}

DWORD ErrorFromErrno(int Errno) {
    switch (Errno) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
    case ENOTEMPTY:
        return ERROR_ALREADY_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EIO:
        return ERROR_IO_DEVICE;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ENOSYS:
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    default:
        // An errno without a Windows counterpart stays recognisable as an offset from
        // ErrnoCodeBase; zero was handled above, and negative or larger numbers become the general
        // failure.
        return Errno > 0 && Errno < 0x10000 ? ErrnoCodeBase + static_cast<DWORD>(Errno) : ERROR_GEN_FAILURE;
    }
}

// ENOENT does not tell a missing file from a missing folder, so the parent is looked up: for
// "/a/b.txt" the answer is ERROR_PATH_NOT_FOUND when "/a" is no folder, else ERROR_FILE_NOT_FOUND.
DWORD PathError(int Errno, const std::string& Native) {
    if (Errno != ENOENT) return ErrorFromErrno(Errno);
    std::string::size_type Slash = Native.find_last_of('/');
    if (Slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    // For "/x" the cut would leave an empty string, which names no folder.
    std::string Parent = Slash == 0 ? "/" : Native.substr(0, Slash);
    struct stat St;
    return stat(Parent.c_str(), &St) == 0 && S_ISDIR(St.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                 : ERROR_PATH_NOT_FOUND;
}

// Only ASCII letters are folded; other bytes must match exactly. An empty Tail matches any text.
bool EndsWithNoCase(std::string_view Text, std::string_view Tail) {
    if (Tail.size() > Text.size()) return false;
    for (size_t I = 0; I < Tail.size(); ++I) {
        // For "Setup.EXE" and ".exe" the comparison starts at index 9 - 4 = 5, the dot.
        char A = Text[Text.size() - Tail.size() + I], B = Tail[I];
        if (A >= 'A' && A <= 'Z') A = char(A - 'A' + 'a');
        if (B >= 'A' && B <= 'Z') B = char(B - 'A' + 'a');
        if (A != B) return false;
    }
    return true;
}

} // namespace Posix

UINT WINAPI GetACP() {
    return 1250;
}
