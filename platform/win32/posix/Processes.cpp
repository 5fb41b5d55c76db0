// Starting a program from a command line, and opening a document with the desktop's opener.

#include "Handles.h"
#include "Posix.h"
#include "Spawn.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows completes a program name without extension with ".exe".
std::string WithExtension(const std::string& Native) {
    std::string::size_type Slash = Native.find_last_of('/');
    std::string Name = Slash == std::string::npos ? Native : Native.substr(Slash + 1);
    return Name.find('.') == std::string::npos ? Native + ".exe" : Native;
}

// A bare name is looked up in the current folder, then along PATH, as Windows does.
std::string Locate(const std::string& Native) {
    if (Native.find('/') != std::string::npos) return Native;
    struct stat St;
    if (stat(Native.c_str(), &St) == 0) return "./" + Native;
    std::string Found = Posix::SearchPath(Native);
    return Found.empty() ? Native : Found;
}

// The first failure of a start that can be told before it: missing (2 or 3), a folder or not runnable (5).
DWORD CheckProgram(const std::string& Program) {
    struct stat St;
    if (stat(Program.c_str(), &St) != 0) return Posix::PathError(errno, Program);
    if (!S_ISREG(St.st_mode) || access(Program.c_str(), X_OK) != 0) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

std::string Absolute(const std::string& Program) {
    if (Program[0] == '/') return Program;
    char Cwd[PATH_MAX];
    return getcwd(Cwd, sizeof Cwd) != nullptr ? std::string(Cwd) + "/" + Program : Program;
}

// An environment block "name=value\0...\0\0" in the code page, as UTF-8 strings for execve.
bool EnvironmentOf(const char* Block, std::vector<std::string>& Strings) {
    for (const char* P = Block; *P != '\0'; P += std::strlen(P) + 1) {
        std::string Utf8;
        if (!Posix::AnsiToUtf8(P, Utf8)) return false;
        Strings.push_back(Utf8);
    }
    return true;
}

BOOL Refuse(DWORD Code) {
    SetLastError(Code);
    return FALSE;
}

// Windows' shell tells the user itself when no program opens a document, in a box of its own, and so does
// this one. The opener ($1, none when there is no opener) runs under a shell that waits for it, so that the
// caller is not kept waiting and the viewer may run as long as it likes; when the opener says that it cannot
// open the document (xdg-open: 3, no program for it; 4, the program failed), the box comes from the desktop's
// own dialog program. Every text is an argument, never part of the script.
const char* const OpenOrTell = R"(if [ -n "$1" ]; then
    "$1" "$2"
    case $? in 3 | 4) ;; *) exit 0 ;; esac
fi
text="$2

$4"
if command -v zenity >/dev/null 2>&1; then exec zenity --error --no-markup --title="$3" --text="$text"
elif command -v kdialog >/dev/null 2>&1; then exec kdialog --title "$3" --error "$text"
elif command -v xmessage >/dev/null 2>&1; then exec xmessage -center -title "$3" -default okay "$text"
fi
printf '%s\n' "$text" >&2)";

thread_local std::string UntrustedPath;

} // namespace

const std::string& Posix::LastUntrustedPath() {
    return UntrustedPath;
}

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                           LPSECURITY_ATTRIBUTES /*lpProcessAttributes*/,
                           LPSECURITY_ATTRIBUTES /*lpThreadAttributes*/, BOOL /*bInheritHandles*/,
                           DWORD /*dwCreationFlags*/, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                           LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
    UntrustedPath.clear();
    if (lpStartupInfo == nullptr || lpProcessInformation == nullptr ||
        (lpApplicationName == nullptr && lpCommandLine == nullptr))
        return Refuse(ERROR_INVALID_PARAMETER);
    std::vector<std::string> Words = Posix::SplitCommandLine(lpCommandLine != nullptr ? lpCommandLine : "");
    std::string Program;
    if (lpApplicationName != nullptr) {
        if (!Posix::NativePath(lpApplicationName, Program)) return FALSE;
        if (Words.empty()) Words.push_back(lpApplicationName);
    } else {
        if (Words.empty() || Words[0].empty()) return Refuse(ERROR_FILE_NOT_FOUND);
        if (!Posix::NativePath(Words[0].c_str(), Program)) return FALSE;
        Program = Locate(WithExtension(Program));
    }
    if (DWORD Error = CheckProgram(Program); Error != ERROR_SUCCESS) return Refuse(Error);
    // A program that another user could have put or swapped there would run with this user's rights: a folder
    // under a shared /tmp that was emptied and made again by someone else, say. Windows guards it with the
    // folders' access lists; here only the user and root may control the way to it.
    std::string Culprit;
    if (!Posix::OnlyUserOrRootControl(Absolute(Program), Culprit)) {
        UntrustedPath = Culprit;
        return Refuse(ERROR_ACCESS_DENIED);
    }

    // Arguments are text in the code page; the program reads UTF-8. A Linux program finds itself by its
    // first argument, so that is the file that runs.
    std::vector<std::string> Args{Program};
    for (size_t I = 1; I < Words.size(); ++I) {
        const std::string& Word = Words[I];
        std::string Utf8;
        if (!Posix::AnsiToUtf8(Word, Utf8)) return Refuse(ERROR_NO_UNICODE_TRANSLATION);
        Args.push_back(Utf8);
    }
    std::vector<std::string> EnvStrings;
    std::vector<char*> Env;
    if (lpEnvironment != nullptr) {
        if (!EnvironmentOf(static_cast<const char*>(lpEnvironment), EnvStrings))
            return Refuse(ERROR_NO_UNICODE_TRANSLATION);
        for (std::string& S : EnvStrings)
            Env.push_back(S.data());
        Env.push_back(nullptr);
    }
    std::string Dir;
    if (lpCurrentDirectory != nullptr) {
        struct stat St;
        if (!Posix::NativePath(lpCurrentDirectory, Dir)) return FALSE;
        if (stat(Dir.c_str(), &St) != 0 || !S_ISDIR(St.st_mode)) return Refuse(ERROR_DIRECTORY);
    }
    pid_t Pid = 0;
    int Errno = 0;
    if (!Posix::SpawnDetached(Program, Args, lpEnvironment != nullptr ? Env.data() : nullptr,
                              lpCurrentDirectory != nullptr ? Dir.c_str() : nullptr, Pid, Errno))
        // A start refused for the user's process limit is Windows' "cannot start another process".
        return Refuse(Errno == EAGAIN ? ERROR_NO_PROC_SLOTS : Posix::PathError(Errno, Program));

    Posix::THandleEntry Entry;
    Entry.Kind = Posix::THandleKind::Process;
    Entry.Pid = Pid;
    lpProcessInformation->hProcess = Posix::AddHandle(Entry);
    Entry.Kind = Posix::THandleKind::Thread;
    lpProcessInformation->hThread = Posix::AddHandle(Entry);
    lpProcessInformation->dwProcessId = static_cast<DWORD>(Pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(Pid);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

HINSTANCE WINAPI ShellExecuteA(HWND /*hwnd*/, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR /*lpParameters*/,
                               LPCSTR lpDirectory, INT /*nShowCmd*/) {
    // Results of 32 or less are errors; the shell's own codes share the numbers of the system's below 32, and
    // any other failure of a name is answered as a file not found.
    auto Result = [](DWORD Code) {
        SetLastError(Code);
        DWORD Answer = Code <= 32 ? Code : ERROR_FILE_NOT_FOUND;
        return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(Answer));
    };
    const DWORD NoAssociation = 31, Started = 42;
    if (lpOperation != nullptr && strcasecmp(lpOperation, "open") != 0) return Result(NoAssociation);
    std::string File;
    if (!Posix::NativePath(lpFile, File)) return Result(GetLastError());
    if (File[0] != '/') {
        std::string Base;
        if (lpDirectory != nullptr && *lpDirectory != '\0') {
            if (!Posix::NativePath(lpDirectory, Base)) return Result(GetLastError());
        } else {
            char Cwd[PATH_MAX];
            if (getcwd(Cwd, sizeof Cwd) == nullptr) return Result(Posix::ErrorFromErrno(errno));
            Base = Cwd;
        }
        File = Base + "/" + File;
    }
    // A missing document is refused at once, before anything is started.
    char Absolute[PATH_MAX];
    if (realpath(File.c_str(), Absolute) == nullptr) return Result(Posix::PathError(errno, File));
    const std::string Opener = Posix::SearchPath("xdg-open");
    char Reason[256];
    DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_NO_ASSOCIATION, 0, Reason,
                                  sizeof Reason, nullptr);
    while (Length > 0 && (Reason[Length - 1] == '\r' || Reason[Length - 1] == '\n'))
        --Length;
    pid_t Pid = 0;
    int Errno = 0;
    const bool Handed = Posix::SpawnDetached("/bin/sh",
                                             {"sh", "-c", OpenOrTell, "sh", Opener, Absolute,
                                              std::strrchr(Absolute, '/') + 1, std::string(Reason, Length)},
                                             nullptr, nullptr, Pid, Errno);
    if (!Handed || Opener.empty()) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(NoAssociation));
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(Started));
}
