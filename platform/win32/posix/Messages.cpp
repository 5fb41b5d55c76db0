// The system's texts of the error codes that the stand-in's calls report, in Windows' own words.

#include "Posix.h"

#include <cstring>
#include <string>

namespace {

// Looks up the fixed English text of a Windows error code, without the closing line break, which
// FormatMessageA adds. The texts are string literals, so the pointer stays valid and must not be
// freed. A code not listed gives nullptr, which sends FormatMessageA on to the errno range; a code
// added here needs its text to end with a full stop like the others.
const char* SystemText(DWORD Code) {
    switch (Code) {
    case ERROR_SUCCESS:
        return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
        return "The system cannot find the path specified.";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "The system cannot open the file.";
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_INVALID_HANDLE:
        return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "Not enough memory resources are available to process this command.";
    case ERROR_NOT_SAME_DEVICE:
        return "The system cannot move the file to a different disk drive.";
    case ERROR_WRITE_PROTECT:
        return "The media is write protected.";
    case ERROR_BAD_LENGTH:
        return "The program issued a command but the command length is incorrect.";
    case ERROR_GEN_FAILURE:
        return "A device attached to the system is not functioning.";
    case ERROR_NOT_SUPPORTED:
        return "The request is not supported.";
    case ERROR_INVALID_PARAMETER:
        return "The parameter is incorrect.";
    case ERROR_NO_PROC_SLOTS:
        return "The system cannot start another process at this time.";
    case ERROR_BROKEN_PIPE:
        return "The pipe has been ended.";
    case ERROR_INSUFFICIENT_BUFFER:
        return "The data area passed to a system call is too small.";
    case ERROR_NEGATIVE_SEEK:
        return "An attempt was made to move the file pointer before the beginning of the file.";
    case ERROR_FILENAME_EXCED_RANGE:
        return "The filename or extension is too long.";
    case ERROR_DIRECTORY:
        return "The directory name is invalid.";
    case ERROR_IO_DEVICE:
        return "The request could not be performed because of an I/O device error.";
    case ERROR_NO_ASSOCIATION:
        return "No application is associated with the specified file for this operation.";
    case ERROR_SHARING_VIOLATION:
        return "The process cannot access the file because it is being used by another process.";
    case ERROR_FILE_EXISTS:
        return "The file exists.";
    case ERROR_DISK_FULL:
        return "There is not enough space on the disk.";
    case ERROR_ALREADY_EXISTS:
        return "Cannot create a file when that file already exists.";
    case ERROR_INVALID_NAME:
        return "The filename, directory name, or volume label syntax is incorrect.";
    case ERROR_DIR_NOT_EMPTY:
        return "The directory is not empty.";
    case ERROR_BAD_PATHNAME:
        return "The specified path is invalid.";
    case ERROR_BAD_EXE_FORMAT:
        // With the insert of Windows' own text: the caller names the program.
        return "%1 is not a valid Win32 application.";
    case ERROR_NO_UNICODE_TRANSLATION:
        return "No mapping for the Unicode character exists in the target multi-byte code page.";
    default:
        return nullptr;
    }
}

} // namespace

// As on Windows, the text ends with a line break, and a code without a text fails.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize,
                            va_list*) {
    // Of the flags only the system one is looked at, and the text goes straight into lpBuffer,
    // which has to be the caller's own storage of nSize bytes.
    if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || lpBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* Text = SystemText(dwMessageId);
    // A failure without a Windows code: the system's own words, in the code page.
    std::string Own;
    // Both bounds are exclusive, so the errno taken out below lies between 1 and 65535 and the
    // base itself, errno 0, counts as a code without a text.
    if (Text == nullptr && dwMessageId > Posix::ErrnoCodeBase &&
        dwMessageId < Posix::ErrnoCodeBase + 0x10000) {
        char Buffer[256];
        const int Errno = static_cast<int>(dwMessageId - Posix::ErrnoCodeBase);
        // This strerror_r returns the text's address, which may be a constant string rather than
        // Buffer, so the result is used and Buffer is never read directly.
        Own = Posix::Utf8ToAnsi(strerror_r(Errno, Buffer, sizeof Buffer));
        // Windows' texts end with a full stop; the C library's do not.
        if (!Own.empty() && Own.back() != '.') Own += '.';
        // Taken only after the full stop is added, since appending may move the string's storage.
        // Own is declared outside this block so that Text still points to live memory at the copy
        // below.
        Text = Own.c_str();
    }
    if (Text == nullptr) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // Counts the text and the line break but not the terminator: "Access is denied." has 17
    // characters, so Length is 19.
    const DWORD Length = static_cast<DWORD>(std::strlen(Text)) + 2;
    // Equality fails too, because the terminator needs one byte more: a Length of 19 takes a
    // buffer of at least 20. The buffer is left untouched on failure.
    if (nSize <= Length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, Text, Length - 2);
    // Three bytes, so that the literal's own terminator is copied after the line break.
    std::memcpy(lpBuffer + Length - 2, "\r\n", 3);
    return Length;
}
