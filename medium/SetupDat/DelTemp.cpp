// The cleaner on the medium. The launcher copies it into its staging folder and enters it in the
// run-once list with the argument "CanDeleteTempDir=yes"; at the next start it removes the staging folder it
// was started from, with everything in it and itself. It refuses any other argument, and any folder that is
// not a staging folder, so that a copy started by mistake elsewhere removes nothing.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const StagingFolderName = "Rix7ins.tmp";
const char* const Confirmation = "CanDeleteTempDir=yes";

bool SameNameIgnoringCase(const std::string& A, const char* B) {
    if (A.size() != std::strlen(B)) return false;
    for (size_t I = 0; I < A.size(); ++I) {
        auto Lower = [](unsigned char C) { return C >= 'A' && C <= 'Z' ? C + 32 : C; };
        if (Lower(A[I]) != Lower(static_cast<unsigned char>(B[I]))) return false;
    }
    return true;
}

} // namespace

#ifdef _WIN32
#include <windows.h>

namespace {

std::string OwnPath() {
    char Path[MAX_PATH + 1];
    DWORD N = GetModuleFileNameA(nullptr, Path, MAX_PATH);
    return N == 0 || N >= MAX_PATH ? std::string() : std::string(Path, N);
}

// What is still in use (this program's own file) is left to the next start: Windows removes it then, where
// the user may ask for that (an administrator). Whether it is gone or left so.
bool RemoveFile(const std::string& Path) {
    SetFileAttributesA(Path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(Path.c_str()) || MoveFileExA(Path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Junctions and folder links are removed as links; what they point to is never entered. Whether everything is
// gone or left to the next start.
bool RemoveTree(const std::string& Folder) {
    bool Done = true;
    WIN32_FIND_DATAA Entry;
    HANDLE Find = FindFirstFileA((Folder + "\\*").c_str(), &Entry);
    if (Find != INVALID_HANDLE_VALUE) {
        do {
            std::string Name = Entry.cFileName;
            if (Name == "." || Name == "..") continue;
            std::string Path = Folder + "\\" + Name;
            bool IsFolder = Entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            bool IsLink = Entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
            if (IsFolder && !IsLink)
                Done = RemoveTree(Path) && Done;
            else if (IsFolder)
                Done = RemoveDirectoryA(Path.c_str()) && Done;
            else
                Done = RemoveFile(Path) && Done;
        } while (FindNextFileA(Find, &Entry));
        FindClose(Find);
    }
    if (RemoveDirectoryA(Folder.c_str())) return Done;
    return MoveFileExA(Folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) && Done;
}

// The run-once entry of the user's own list that removes the folder at the next log-on, when this program has
// ended and nothing of it is in use. Leaving files to the next start needs an administrator's rights, and a
// standard user is the one whose cleaner runs from that list. The command is the system's own command
// processor with the path quoted; a path with a "%" is not handed to it, which would read it as a variable.
bool LeaveToNextLogOn(const std::string& Folder) {
    char System[MAX_PATH];
    UINT N = GetSystemDirectoryA(System, MAX_PATH);
    if (N == 0 || N >= MAX_PATH || Folder.find_first_of("%\"") != std::string::npos) return false;
    std::string Command = "\"" + std::string(System, N) + "\\cmd.exe\" /d /c rd /s /q \"" + Folder + "\"";
    HKEY Key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                        nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &Key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The launcher's name for its cleaner's entry: a later install that enters its cleaner replaces this one.
    LONG Result =
        RegSetValueExA(Key, "ClearRix7ins.tmp", 0, REG_SZ, reinterpret_cast<const BYTE*>(Command.c_str()),
                       static_cast<DWORD>(Command.size() + 1));
    RegCloseKey(Key);
    return Result == ERROR_SUCCESS;
}

const char* const Separators = "\\/";

bool RemoveStagingFolder(const std::string& Folder) {
    return RemoveTree(Folder) || LeaveToNextLogOn(Folder);
}

} // namespace

#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

// statx is called by its number: the C library has no wrapper before 2.28.
#if !defined(SYS_statx) && defined(__x86_64__)
#define SYS_statx 332
#elif !defined(SYS_statx) && defined(__i386__)
#define SYS_statx 383
#endif

namespace {

std::string OwnPath() {
    char Path[4096];
    ssize_t N = readlink("/proc/self/exe", Path, sizeof Path - 1);
    return N <= 0 ? std::string() : std::string(Path, static_cast<size_t>(N));
}

// Where an entry lives. Another file system shows in the device; a bind mount of a folder of the same file
// system only in the mount, which kernels tell since 2.6.39 (name_to_handle_at) and 5.8 (statx).
struct TPlace {
    dev_t Device = 0;
    bool HasMount = false;
    uint64_t Mount = 0;
};

bool MountFromStatx(int DirFd, const char* Name, int Flags, uint64_t& Mount) {
#ifdef SYS_statx
    // The kernel's struct statx: the mask of what it filled in first, the mount id at byte 144.
    const unsigned MountMask = 0x1000;
    alignas(8) unsigned char Buffer[256] = {};
    if (syscall(SYS_statx, DirFd, Name, Flags, MountMask, Buffer) != 0) return false;
    uint32_t Filled;
    std::memcpy(&Filled, Buffer, sizeof Filled);
    if ((Filled & MountMask) == 0) return false;
    std::memcpy(&Mount, Buffer + 144, sizeof Mount);
    return true;
#else
    (void)DirFd, (void)Name, (void)Flags, (void)Mount;
    return false;
#endif
}

bool MountFromHandle(int DirFd, const char* Name, int Flags, uint64_t& Mount) {
    alignas(file_handle) unsigned char Buffer[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* Handle = reinterpret_cast<file_handle*>(Buffer);
    Handle->handle_bytes = MAX_HANDLE_SZ;
    int Id = -1;
    // A handle too large for the buffer still comes with its mount.
    if (name_to_handle_at(DirFd, Name, Handle, &Id, Flags) != 0 && errno != EOVERFLOW) return false;
    Mount = static_cast<uint64_t>(Id);
    return Id >= 0;
}

// The place of Name in DirFd, not following a link, or of DirFd itself with an empty Name.
bool PlaceOf(int DirFd, const char* Name, TPlace& Place, struct stat& St) {
    int Flags = *Name ? AT_SYMLINK_NOFOLLOW : AT_EMPTY_PATH;
    if (fstatat(DirFd, Name, &St, Flags) != 0) return false;
    Place.Device = St.st_dev;
    int HandleFlags = *Name ? 0 : AT_EMPTY_PATH;
    // The handle's first: both give the same id, but qemu's user-mode emulation (7.2) passes statx's mask on
    // without its mount id, which then reads 0 for every entry.
    Place.HasMount = MountFromHandle(DirFd, Name, HandleFlags, Place.Mount) ||
                     MountFromStatx(DirFd, Name, Flags, Place.Mount);
    return true;
}

bool SameMount(const TPlace& A, const TPlace& B) {
    return A.Device == B.Device && (!A.HasMount || !B.HasMount || A.Mount == B.Mount);
}

// What is mounted inside the staging folder belongs to someone else: it is left, with its contents, and
// named.
void SayLeftMounted(const std::string& Path) {
    std::fprintf(stderr, "DelTemp: %s was left: another file system is mounted there.\n", Path.c_str());
}

// Empties the folder open as Fd, named Path. Every entry is looked at without following links, and a
// subfolder is entered only through a descriptor opened with O_NOFOLLOW and only on the staging folder's own
// mount, so nothing outside the folder is ever removed.
bool Empty(int Fd, const std::string& Path, const TPlace& Home) {
    DIR* Dir = fdopendir(Fd);
    if (!Dir) {
        close(Fd);
        return false;
    }
    bool Ok = true;
    while (dirent* Entry = readdir(Dir)) {
        const char* Name = Entry->d_name;
        if (!std::strcmp(Name, ".") || !std::strcmp(Name, "..")) continue;
        const std::string EntryPath = Path + "/" + Name;
        struct stat St;
        TPlace Place;
        if (!PlaceOf(dirfd(Dir), Name, Place, St)) {
            Ok = false;
            continue;
        }
        if (!SameMount(Place, Home)) {
            SayLeftMounted(EntryPath);
            Ok = false;
            continue;
        }
        if (S_ISDIR(St.st_mode)) {
            int Sub = openat(dirfd(Dir), Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // Checked again through the descriptor: a mount made after the look above is not entered either.
            TPlace Opened;
            if (Sub >= 0 && (!PlaceOf(Sub, "", Opened, St) || !SameMount(Opened, Home))) {
                close(Sub);
                SayLeftMounted(EntryPath);
                Ok = false;
                continue;
            }
            Ok = Sub >= 0 && Empty(Sub, EntryPath, Home) && unlinkat(dirfd(Dir), Name, AT_REMOVEDIR) == 0 &&
                 Ok;
        } else {
            Ok = unlinkat(dirfd(Dir), Name, 0) == 0 && Ok;
        }
    }
    closedir(Dir);
    return Ok;
}

const char* const Separators = "/";

// The folder is opened by name from its parent without following a link, emptied, then removed from there. A
// staging folder that is itself a mount point is left whole.
bool RemoveStagingFolder(const std::string& Folder) {
    size_t Slash = Folder.rfind('/');
    std::string Parent = Slash == 0 ? "/" : Folder.substr(0, Slash);
    std::string Name = Folder.substr(Slash + 1);
    int ParentFd = open(Parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ParentFd < 0) return false;
    int Fd = openat(ParentFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    TPlace Above, Home;
    struct stat St;
    bool Ok = Fd >= 0 && PlaceOf(ParentFd, "", Above, St) && PlaceOf(Fd, "", Home, St);
    if (Ok && !SameMount(Above, Home)) {
        SayLeftMounted(Folder);
        Ok = false;
    } else if (Ok) {
        Ok = Empty(Fd, Folder, Home) && unlinkat(ParentFd, Name.c_str(), AT_REMOVEDIR) == 0;
        Fd = -1; // closed by Empty
    }
    if (Fd >= 0) close(Fd);
    close(ParentFd);
    return Ok;
}

} // namespace

#endif

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], Confirmation) != 0) {
        std::fprintf(stderr, "DelTemp: nothing removed; this program is started with the argument %s only.\n",
                     Confirmation);
        return 2;
    }
    std::string Self = OwnPath();
    size_t Slash = Self.find_last_of(Separators);
    if (Slash == std::string::npos || Slash == 0) return 1;
    std::string Folder = Self.substr(0, Slash);
    size_t ParentSlash = Folder.find_last_of(Separators);
    std::string Name = ParentSlash == std::string::npos ? Folder : Folder.substr(ParentSlash + 1);
    if (ParentSlash == std::string::npos || !SameNameIgnoringCase(Name, StagingFolderName)) {
        std::fprintf(stderr, "DelTemp: nothing removed; %s is not a staging folder.\n", Folder.c_str());
        return 2;
    }
    if (RemoveStagingFolder(Folder)) return 0;
    std::fprintf(stderr, "DelTemp: %s could not be removed completely.\n", Folder.c_str());
    return 1;
}
