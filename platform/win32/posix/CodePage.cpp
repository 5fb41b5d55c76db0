// Windows-1250 <-> UTF-8 at the file-system boundary, and the last-error slot.

#include "Posix.h"

#include <cerrno>
#include <iconv.h>
#include <sys/stat.h>

namespace {

// Turns Win32 path strings into native ones and errno values into Win32 error codes. NativePath is
// strict: text that does not convert is refused, since a substituted character would name another
// file. Utf8ToAnsi goes the other way and always answers a string, putting '?' where a character
// is lost and reporting it through Lossy. PathError refines ErrorFromErrno for a missing name. The
// last-error slot is per thread, so a code must be read on the thread whose call set it.
thread_local DWORD LastError = 0;

// One conversion with a fresh descriptor: iconv descriptors keep state, and paths are short.
bool Convert(const char* To, const char* From, std::string_view In, std::string& Out, bool Substitute,
             bool* Lossy = nullptr) {
    iconv_t Cd = iconv_open(To, From);
    if (Cd == reinterpret_cast<iconv_t>(-1)) return false;
    Out.clear();
    char* Src = const_cast<char*>(In.data());
    size_t Left = In.size();
    char Chunk[256];
    bool Ok = true;
    while (Left > 0) {
        char* Dst = Chunk;
        size_t Room = sizeof Chunk;
        size_t R = iconv(Cd, &Src, &Left, &Dst, &Room);
        Out.append(Chunk, Dst - Chunk);
        if (R != static_cast<size_t>(-1)) continue;
        // Chunk is full, not a failure: iconv has already moved Src and Left past what it
        // converted, so the next round goes on from there.
        if (errno == E2BIG) continue;
        if (!Substitute) {
            // Out keeps what was converted before the bad byte, so a caller must not use it after
            // false.
            Ok = false;
            break;
        }
        // Skip one undecodable byte (or the rest of a truncated sequence) and mark it.
        Out += '?';
        if (Lossy != nullptr) *Lossy = true;
        ++Src;
        --Left;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so E4 B8 AD, which CP1250 lacks,
        // gives one '?' and not three.
        while (Left > 0 && (static_cast<unsigned char>(*Src) & 0xC0) == 0x80) {
            ++Src;
            --Left;
        }
    }
    iconv_close(Cd);
    return Ok;
}

bool IsAscii(std::string_view Text) {
    for (unsigned char C : Text)
        if (C >= 0x80) return false;
    return true;
}

} // namespace

DWORD WINAPI GetLastError() {
    return LastError;
}
void WINAPI SetLastError(DWORD dwErrCode) {
    LastError = dwErrCode;
}

namespace Posix {

bool AnsiToUtf8(std::string_view Ansi, std::string& Utf8) {
    // ASCII bytes are the same in both encodings, so such paths work even where iconv has no
    // CP1250.
    if (IsAscii(Ansi)) {
        Utf8.assign(Ansi);
        return true;
    }
    return Convert("UTF-8", "CP1250", Ansi, Utf8, false);
}

std::string Utf8ToAnsi(std::string_view Utf8, bool* Lossy) {
    std::string Ansi;
    if (Lossy != nullptr) *Lossy = false;
    if (IsAscii(Utf8)) return std::string(Utf8);
    // Translit would change letters silently; '?' marks the loss as Windows does.
    if (!Convert("CP1250", "UTF-8", Utf8, Ansi, true, Lossy)) {
        if (Lossy != nullptr) *Lossy = true;
        // With substitution on, Convert fails only if iconv_open does; the answer then has one '?'
        // per UTF-8 byte, not per character.
        return std::string(Utf8.size(), '?');
    }
    return Ansi;
}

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
    // No byte of a multibyte UTF-8 character equals a backslash, so replacing bytes after the
    // conversion cannot damage a letter.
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
    default:
        return ERROR_GEN_FAILURE;
    }
}

// ENOENT covers both a missing file and a missing folder, which Win32 tells apart. For "/a/b.txt"
// the parent "/a" is checked: if it is a folder the file is missing, else the path is. Errno comes
// in as an argument because stat may overwrite the global one.
DWORD PathError(int Errno, const std::string& Native) {
    if (Errno != ENOENT) return ErrorFromErrno(Errno);
    std::string::size_type Slash = Native.find_last_of('/');
    if (Slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    std::string Parent = Slash == 0 ? "/" : Native.substr(0, Slash);
    struct stat St;
    return stat(Parent.c_str(), &St) == 0 && S_ISDIR(St.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                 : ERROR_PATH_NOT_FOUND;
}

bool EndsWithNoCase(std::string_view Text, std::string_view Tail) {
    if (Tail.size() > Text.size()) return false;
    for (size_t I = 0; I < Tail.size(); ++I) {
        // Lines Tail up with the end of Text: for "SETUP.EXE" and ".exe", I = 0 compares index 9 -
        // 4 + 0 = 5, the dot. Only A to Z are folded, whatever the locale.
        char A = Text[Text.size() - Tail.size() + I], B = Tail[I];
        if (A >= 'A' && A <= 'Z') A = char(A - 'A' + 'a');
        if (B >= 'A' && B <= 'Z') B = char(B - 'A' + 'a');
        if (A != B) return false;
    }
    return true;
}

} // namespace Posix
