// The temporary folder and the program's own path.

#include "Fd.h"
#include "Posix.h"
#include "Spawn.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The name of our private temporary folder inside the user's cache folder.
const char* const PrivateTempName = "win32-temp";

// Makes Path a folder if missing; an existing name is checked by the caller.
bool MakeFolder(const std::string& Path, mode_t Mode) {
    return mkdir(Path.c_str(), Mode) == 0 || errno == EEXIST;
}

// The private folder, like the profile's Temp folder on Windows: created 0700 and accepted only as a real
// folder (not a link) that belongs to the user, so nobody else can plant files where we stage programs.
bool PrivateTempFolder(std::string& Folder) {
    std::string Cache;
    if (const char* Xdg = getenv("XDG_CACHE_HOME"); Xdg != nullptr && *Xdg == '/') {
        Cache = Xdg;
    } else {
        std::string Home = Posix::HomeFolder();
        if (Home.empty()) {
            Posix::Fail(ERROR_PATH_NOT_FOUND);
            return false;
        }
        Cache = Home + "/.cache";
    }
    Folder = Cache + "/" + PrivateTempName;
    if (!MakeFolder(Cache, 0700) || !MakeFolder(Folder, 0700)) {
        Posix::Fail(Posix::PathError(errno, Folder));
        return false;
    }
    Posix::TFd Fd(open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!Fd) {
        Posix::Fail(ERROR_ACCESS_DENIED);
        return false;
    }
    struct stat St;
    bool Ok = fstat(Fd.Get(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == geteuid();
    if (!Ok) Posix::Fail(ERROR_ACCESS_DENIED);
    return Ok;
}

// Windows answers a temporary folder whose name has letters the code page lacks (a Danish or Russian name
// of the home) by its short 8.3 name; Linux has none, so a private folder whose path the code page spells
// serves instead: one in the session's runtime folder, else /tmp/win32-temp-<uid>. Either is made 0700 and
// taken only as the user's own real folder, on a file system that runs programs (the staged setup program
// must start).
bool SpellableTempFolder(std::string& Folder) {
    std::string Candidates[2];
    if (const char* Runtime = getenv("XDG_RUNTIME_DIR"); Runtime != nullptr && *Runtime == '/')
        Candidates[0] = std::string(Runtime) + "/" + PrivateTempName;
    Candidates[1] = "/tmp/" + std::string(PrivateTempName) + "-" + std::to_string(geteuid());
    for (const std::string& Candidate : Candidates) {
        bool Lossy = false;
        const std::string Ansi = Posix::Utf8ToAnsi(Candidate, &Lossy);
        if (Candidate.empty() || Lossy || Ansi.find_first_of("\"\\") != std::string::npos) continue;
        if (!MakeFolder(Candidate, 0700)) continue;
        Posix::TFd Fd(open(Candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat St;
        struct statvfs Vfs;
        if (Fd && fstat(Fd.Get(), &St) == 0 && Posix::IsOwnFolder(St) && fstatvfs(Fd.Get(), &Vfs) == 0 &&
            (Vfs.f_flag & ST_NOEXEC) == 0) {
            Folder = Candidate + "/";
            return true;
        }
    }
    return false;
}

// TMPDIR is taken only as the private folder is: a real folder (not a link) that belongs to the user and that
// no one else may write, where another user could plant or swap the programs we stage. A missing folder is
// answered, as Windows answers it, and fails where it is used.
enum class TTmpdir { Usable, Shared, Refused };

TTmpdir CheckTmpdir(std::string Folder) {
    while (Folder.size() > 1 && Folder.back() == '/')
        Folder.pop_back();
    struct stat St;
    if (lstat(Folder.c_str(), &St) != 0) return TTmpdir::Usable;
    // A folder everyone shares, as /tmp is, is where many sessions point TMPDIR: the private folder serves
    // instead, as if TMPDIR were not set.
    const mode_t Shared = S_IWOTH | S_ISVTX;
    if (S_ISDIR(St.st_mode) && (St.st_mode & Shared) == Shared) return TTmpdir::Shared;
    if (!Posix::IsOwnFolder(St)) {
        Posix::Fail(ERROR_ACCESS_DENIED);
        return TTmpdir::Refused;
    }
    return TTmpdir::Usable;
}

// Copies Text into the caller's buffer by the Windows rule: the length without the terminator when it fits,
// otherwise the size needed with the terminator, and the buffer untouched.
DWORD Answer(const std::string& Text, DWORD Size, LPSTR Buffer) {
    if (Buffer == nullptr || Text.size() + 1 > Size) return static_cast<DWORD>(Text.size() + 1);
    std::memcpy(Buffer, Text.c_str(), Text.size() + 1);
    return static_cast<DWORD>(Text.size());
}

// The folder the program started in, for a relative argv[0] when /proc cannot name the program.
char StartFolder[4096];

__attribute__((constructor)) void RememberStartFolder() {
    if (getcwd(StartFolder, sizeof StartFolder) == nullptr) StartFolder[0] = '\0';
}

} // namespace

std::string Posix::OwnPath() {
    std::string Path(1024, '\0');
    for (;;) {
        ssize_t N = readlink("/proc/self/exe", Path.data(), Path.size());
        if (N > 0 && static_cast<size_t>(N) < Path.size()) return Path.substr(0, static_cast<size_t>(N));
        if (N <= 0 || Path.size() >= 65536) break;
        Path.resize(Path.size() * 2);
    }
    const int Errno = errno;
    std::string Started = program_invocation_name != nullptr ? program_invocation_name : "";
    if (Started.find('/') == std::string::npos) {
        Started = Started.empty() ? "" : Posix::SearchPath(Started);
    } else if (Started[0] != '/' && StartFolder[0] != '\0') {
        Started = std::string(StartFolder) + "/" + Started;
    }
    errno = Started.empty() ? Errno : 0;
    return Started;
}

std::string Posix::HomeFolder() {
    if (const char* Home = getenv("HOME"); Home != nullptr && *Home == '/') return Home;
    if (passwd* Pw = getpwuid(getuid()); Pw != nullptr && Pw->pw_dir != nullptr) return Pw->pw_dir;
    return "";
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    std::string Folder;
    TTmpdir Tmpdir = TTmpdir::Shared;
    if (const char* Tmp = getenv("TMPDIR"); Tmp != nullptr && *Tmp != '\0') {
        // A relative path names a folder below whatever folder the program was started in, the medium's
        // for the launcher: the staging folder would be made there, and the cleaner's entry would name a
        // program that cannot be found from anywhere else.
        if (*Tmp != '/') {
            SetLastError(ERROR_BAD_PATHNAME);
            return 0;
        }
        Folder = Tmp;
        Tmpdir = CheckTmpdir(Folder);
        if (Tmpdir == TTmpdir::Refused) return 0;
    }
    if (Tmpdir == TTmpdir::Shared && !PrivateTempFolder(Folder)) return 0;
    if (Folder.back() != '/') Folder += '/';
    bool Lossy = false;
    std::string Ansi = Posix::Utf8ToAnsi(Folder, &Lossy);
    if (Lossy && SpellableTempFolder(Folder)) Ansi = Posix::Utf8ToAnsi(Folder, &Lossy);
    if (Lossy) {
        // A folder the code page cannot name could not be reached through it.
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // No Windows path holds a quotation mark; one here would end the quoted program name of a command line
    // built from the path, and what follows it would be taken as another program or its arguments. A
    // backslash is a separator in a Windows path: the folder it names would be another one than this.
    if (Ansi.find_first_of("\"\\") != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return Answer(Ansi, nBufferLength, lpBuffer);
}

BOOL EnterProgramFolderWith(const char* const* Names, DWORD Count) {
    const std::string Own = Posix::OwnPath();
    const std::string::size_type Slash = Own.find_last_of('/');
    if (Slash == std::string::npos) return FALSE;
    const std::string Folder = Own.substr(0, Slash + 1);
    for (DWORD I = 0; I < Count; ++I) {
        struct stat St;
        if (stat((Folder + Names[I]).c_str(), &St) != 0 || !S_ISDIR(St.st_mode)) continue;
        if (chdir(Folder.c_str()) == 0) return TRUE;
        SetLastError(Posix::ErrorFromErrno(errno));
        return FALSE;
    }
    return FALSE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule != nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::string Own = Posix::OwnPath();
    if (Own.empty()) {
        SetLastError(Posix::ErrorFromErrno(errno));
        return 0;
    }
    std::string Ansi = Posix::Utf8ToAnsi(Own);
    if (nSize == 0 || lpFilename == nullptr) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Windows truncates to the buffer, terminates, and answers the buffer size with this error.
    if (Ansi.size() >= nSize) {
        std::memcpy(lpFilename, Ansi.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, Ansi.c_str(), Ansi.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(Ansi.size());
}
