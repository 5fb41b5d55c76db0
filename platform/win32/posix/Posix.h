#pragma once
// Shared helpers of the Linux stand-in: code-page conversion, path translation and error mapping.

#include "win32/Win32.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace Posix {

// Windows-1250 text to UTF-8; false when a byte has no character (a few codes are undefined).
bool AnsiToUtf8(std::string_view Ansi, std::string& Utf8);
// UTF-8 text to Windows-1250; a character the code page lacks becomes '?', as Windows does.
std::string Utf8ToAnsi(std::string_view Utf8, bool* Lossy = nullptr);

// A Windows path in the ANSI code page to a UTF-8 file-system path: both '\' and '/' separate. Sets the last
// error and returns false for a missing or unconvertible name.
bool NativePath(LPCSTR Path, std::string& Native);

// The Windows error code for an errno value.
DWORD ErrorFromErrno(int Errno);
// A failure that no Windows code means is passed on as this base plus its errno, a code of the range Windows
// leaves to applications (bit 29); FormatMessageA gives the system's own words for it.
constexpr DWORD ErrnoCodeBase = 0x20010000;
// As ErrorFromErrno, but a missing name tells a missing file (2) from a missing folder on the way (3).
DWORD PathError(int Errno, const std::string& Native);

// Fails with the code: sets it as the last error.
inline void Fail(DWORD Code) {
    SetLastError(Code);
}

// The program's own file, all of it. Without /proc (a chroot) it is the program as it was started: argv[0],
// found along PATH when it is a bare name. Empty, with errno set, when neither tells it.
std::string OwnPath();

// The user's home folder: HOME when it is an absolute path, else the user database's; "" when neither.
std::string HomeFolder();

bool EndsWithNoCase(std::string_view Text, std::string_view Tail);

// A folder of the user's alone: the user's, and no one else may write it. St is of the name itself, not of
// what a link there points to, so a link is never one. The rule of the temporary folder and the registry
// store, where another user must not plant or swap anything.
bool IsOwnFolder(const struct stat& St);

// Whether no one but the user and root can change what Path names (an absolute path) before it is used: each
// folder on the way is the user's or root's and no one else may write it, or it is sticky and the entry in it
// is the user's or root's, and the file itself is the user's or root's and no one else may write it; a link
// on the way is followed only from such a folder, and its target is held to the same rule. Else false, with
// the first folder or entry that others control in Culprit.
bool OnlyUserOrRootControl(const std::string& Path, std::string& Culprit);

// What the last CreateProcessA of this thread refused to start because others control it (see
// OnlyUserOrRootControl), for a caller that must say why; "" after any other outcome.
const std::string& LastUntrustedPath();

} // namespace Posix
