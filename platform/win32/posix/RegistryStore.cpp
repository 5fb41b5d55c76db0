// Keys are folders, values are files; see RegistryStore.h for the layout.

#include "RegistryStore.h"
#include "Posix.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const Hex = "0123456789ABCDEF";

bool SameNoCase(std::string_view A, std::string_view B) {
    return A.size() == B.size() && Posix::EndsWithNoCase(A, B);
}

// Makes the root and its missing parents, private to the user as the XDG folders are.
bool MakeRoot(const std::string& Root) {
    for (std::string::size_type Slash = Root.find('/', 1);; Slash = Root.find('/', Slash + 1)) {
        std::string Part = Root.substr(0, Slash);
        if (mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (Slash == std::string::npos) return true;
    }
}

// The entry of a folder whose name matches without regard to case, of the wanted kind (a key's folder or a
// value's file); empty when there is none.
std::string FindEntry(int DirFd, const std::string& Encoded, bool WantFolder) {
    Posix::TDir D = Posix::OpenListing(DirFd);
    if (!D) return "";
    std::string Found;
    while (dirent* E = readdir(D.get())) {
        if (E->d_name[0] == '.' || !SameNoCase(E->d_name, Encoded)) continue;
        struct stat St;
        if (fstatat(DirFd, E->d_name, &St, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (WantFolder ? S_ISDIR(St.st_mode) : S_ISREG(St.st_mode)) {
            Found = E->d_name;
            if (Found == Encoded) break;
        }
    }
    return Found;
}

bool IsOwnFolder(int Fd) {
    struct stat St;
    return fstat(Fd, &St) == 0 && Posix::IsOwnFolder(St);
}

std::vector<std::string> SplitKey(std::string_view KeyPath) {
    std::vector<std::string> Parts;
    std::string Part;
    for (char C : KeyPath) {
        if (C != '\\') {
            Part += C;
        } else if (!Part.empty()) {
            Parts.push_back(Part);
            Part.clear();
        }
    }
    if (!Part.empty()) Parts.push_back(Part);
    return Parts;
}

// A value and a subkey of one name coexist, as on Windows. The subkey's folder keeps the plain name; the
// value then lies under its second spelling: the first byte written plainly (ASCII) is escaped as well. It
// decodes to the same name, and is a value's file name only while that folder is there.
std::string SecondSpelling(const std::string& Encoded) {
    for (size_t I = 0; I < Encoded.size(); ++I) {
        const unsigned char C = static_cast<unsigned char>(Encoded[I]);
        if (C == '%') {
            I += 2;
        } else if (C < 0x80) {
            return Encoded.substr(0, I) + '%' + Hex[C >> 4] + Hex[C & 15] + Encoded.substr(I + 1);
        }
    }
    return "";
}

bool IsFolder(int DirFd, const std::string& Name) {
    struct stat St;
    return fstatat(DirFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(St.st_mode);
}

// The file name a value of this name gets in the key.
std::string ValueFileName(int KeyFd, std::string_view Name) {
    const std::string Encoded = RegistryStore::EncodeName(Name);
    const std::string Second = IsFolder(KeyFd, Encoded) ? SecondSpelling(Encoded) : "";
    return Second.empty() ? Encoded : Second;
}

// The value file of Name in the key, by its plain name or, beside a subkey of that name, its second spelling.
std::string FindValueFile(int KeyFd, std::string_view Name) {
    const std::string Plain = FindEntry(KeyFd, RegistryStore::EncodeName(Name), false);
    if (!Plain.empty()) return Plain;
    Posix::TDir D = Posix::OpenListing(KeyFd);
    if (!D) return "";
    while (dirent* E = readdir(D.get())) {
        if (E->d_name[0] == '.' || std::strchr(E->d_name, '%') == nullptr) continue;
        const std::string Decoded = RegistryStore::DecodeName(E->d_name);
        struct stat St;
        if (SameNoCase(Decoded, Name) && ValueFileName(KeyFd, Decoded) == E->d_name &&
            fstatat(KeyFd, E->d_name, &St, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(St.st_mode))
            return E->d_name;
    }
    return "";
}

bool ReadValueFile(int KeyFd, const std::string& FileName, RegistryStore::TValue& Value) {
    using TRefusal = RegistryStore::TValue::TRefusal;
    // Not blocking and only a regular file: whatever now has that name, it cannot keep the reader waiting.
    Posix::TFd Fd(openat(KeyFd, FileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!Fd) return false;
    struct stat St;
    if (fstat(Fd.Get(), &St) != 0 || !S_ISREG(St.st_mode)) return false;
    Value = {};
    Value.Name = RegistryStore::DecodeName(FileName);
    Value.FileName = FileName;
    if (St.st_uid != geteuid()) {
        Value.Refused = TRefusal::NotOwn;
        return true;
    }
    // The type's line and the data; the file may grow while it is read, so the bound holds for the reading.
    const size_t Limit = RegistryStore::MaxValueSize + 12;
    std::string Content;
    char Buffer[4096];
    ssize_t N = 0;
    while (Content.size() <= Limit && (N = read(Fd.Get(), Buffer, sizeof Buffer)) > 0)
        Content.append(Buffer, N);
    Fd.Reset();
    if (N < 0) return false;
    std::string::size_type Newline = Content.find('\n');
    if (Content.size() > Limit ||
        (Newline != std::string::npos && Content.size() - Newline - 1 > RegistryStore::MaxValueSize)) {
        Value.Refused = TRefusal::TooLarge;
        return true;
    }
    if (Newline == std::string::npos) return false;
    Value.Type = static_cast<DWORD>(std::strtoul(Content.substr(0, Newline).c_str(), nullptr, 10));
    Value.Data = Content.substr(Newline + 1);
    return true;
}

} // namespace

namespace RegistryStore {

std::string Root() {
    if (const char* Env = getenv("WIN32_REGISTRY_ROOT"); Env != nullptr && *Env != '\0') return Env;
    if (const char* Data = getenv("XDG_DATA_HOME"); Data != nullptr && *Data == '/')
        return std::string(Data) + "/win32-registry";
    std::string Home = Posix::HomeFolder();
    return Home.empty() ? "" : Home + "/.local/share/win32-registry";
}

std::string EncodeName(std::string_view Name) {
    if (Name.empty()) return "%00";
    std::string Encoded;
    for (size_t I = 0; I < Name.size(); ++I) {
        unsigned char C = static_cast<unsigned char>(Name[I]);
        std::string Utf8;
        bool Escape = C < 0x20 || C == 0x7F || C == '/' || C == '%' || (I == 0 && C == '.');
        if (!Escape && C >= 0x80) Escape = !Posix::AnsiToUtf8(std::string_view(&Name[I], 1), Utf8);
        if (Escape) {
            Encoded += '%';
            Encoded += Hex[C >> 4];
            Encoded += Hex[C & 15];
        } else {
            Encoded += C >= 0x80 ? Utf8 : std::string(1, static_cast<char>(C));
        }
    }
    return Encoded;
}

std::string DecodeName(std::string_view FileName) {
    if (FileName == "%00") return "";
    auto Digit = [](char C) { return C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10; };
    auto IsHex = [](char C) { return std::isxdigit(static_cast<unsigned char>(C)) != 0; };
    // Escapes stand for bytes of the code page; the text between them is UTF-8.
    std::string Name, Run;
    for (size_t I = 0; I < FileName.size(); ++I) {
        if (FileName[I] == '%' && I + 2 < FileName.size() && IsHex(FileName[I + 1]) &&
            IsHex(FileName[I + 2])) {
            Name += Posix::Utf8ToAnsi(Run);
            Run.clear();
            Name += static_cast<char>(Digit(FileName[I + 1]) * 16 + Digit(FileName[I + 2]));
            I += 2;
        } else {
            Run += FileName[I];
        }
    }
    return Name + Posix::Utf8ToAnsi(Run);
}

Posix::TFd OpenKey(std::string_view KeyPath, bool Create, bool* Created, LONG& Error) {
    if (Created != nullptr) *Created = false;
    std::string RootPath = Root();
    if (RootPath.empty() || (Create && !MakeRoot(RootPath))) {
        Error = ERROR_ACCESS_DENIED;
        return {};
    }
    while (RootPath.size() > 1 && RootPath.back() == '/')
        RootPath.pop_back();
    Posix::TFd Fd(open(RootPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!Fd) {
        // A link is refused as a folder of someone else's would be.
        const int Err = errno;
        struct stat St;
        const bool Link = lstat(RootPath.c_str(), &St) == 0 && S_ISLNK(St.st_mode);
        Error = Link            ? ERROR_ACCESS_DENIED
                : Err == ENOENT ? ERROR_FILE_NOT_FOUND
                                : Posix::ErrorFromErrno(Err);
        return {};
    }
    if (!IsOwnFolder(Fd.Get())) {
        Error = ERROR_ACCESS_DENIED;
        return {};
    }
    // Every part is encoded, so no part is "." or ".." or holds a '/', and links are not followed: the walk
    // never leaves the root.
    for (const std::string& Part : SplitKey(KeyPath)) {
        std::string Encoded = EncodeName(Part);
        std::string Name = FindEntry(Fd.Get(), Encoded, true);
        if (Name.empty()) {
            if (!Create) {
                Error = ERROR_FILE_NOT_FOUND;
                return {};
            }
            if (mkdirat(Fd.Get(), Encoded.c_str(), 0700) != 0 && errno != EEXIST) {
                Error = Posix::ErrorFromErrno(errno);
                return {};
            }
            if (Created != nullptr) *Created = true;
            Name = Encoded;
        } else if (Created != nullptr) {
            *Created = false;
        }
        Posix::TFd Next(openat(Fd.Get(), Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!Next) {
            // A value file of the same name stands where the folder would go.
            Error = errno == ENOTDIR || errno == ELOOP ? ERROR_ALREADY_EXISTS : Posix::ErrorFromErrno(errno);
            return {};
        }
        if (!IsOwnFolder(Next.Get())) {
            Error = ERROR_ACCESS_DENIED;
            return {};
        }
        Fd = std::move(Next);
    }
    Error = ERROR_SUCCESS;
    return Fd;
}

// A writer killed between creating its temporary file and renaming it leaves that file behind, and so does a
// taker killed between claiming a value and removing it. Such a file is never taken for a value; the next
// writer of the key removes those of processes that no longer run.
void RemoveAbandonedTemporaries(int KeyFd) {
    Posix::TDir Dir = Posix::OpenListing(KeyFd);
    if (!Dir) return;
    while (dirent* Entry = readdir(Dir.get())) {
        int Pid = 0;
        if ((std::sscanf(Entry->d_name, ".tmp-%d-", &Pid) == 1 ||
             std::sscanf(Entry->d_name, ".run-%d-", &Pid) == 1) &&
            Pid > 0 && Pid != getpid() && kill(Pid, 0) != 0 && errno == ESRCH)
            unlinkat(KeyFd, Entry->d_name, 0);
    }
}

LONG SetValue(int KeyFd, std::string_view Name, DWORD Type, const void* Data, size_t Size) {
    static std::atomic<unsigned> Counter{0};
    std::string Target = FindValueFile(KeyFd, Name);
    if (Target.empty()) Target = ValueFileName(KeyFd, Name);
    // A leading dot never starts a value's file name, so the temporary file cannot be taken for a value.
    std::string Temp;
    Posix::TFd Fd;
    // A name left by a crashed writer with the same process id is passed over.
    for (int Try = 0; !Fd && Try < 100; ++Try) {
        Temp = ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(Counter++);
        Fd.Reset(openat(KeyFd, Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!Fd && errno != EEXIST) break;
    }
    if (!Fd) return Posix::ErrorFromErrno(errno);
    std::string Content = std::to_string(Type) + "\n";
    Content.append(static_cast<const char*>(Data), Size);
    size_t Done = 0;
    int Err = 0;
    while (Done < Content.size() && Err == 0) {
        ssize_t N = write(Fd.Get(), Content.data() + Done, Content.size() - Done);
        if (N > 0)
            Done += N;
        else if (N == 0)
            Err = ENOSPC;
        else if (errno != EINTR)
            Err = errno;
    }
    if (Err == 0 && fsync(Fd.Get()) != 0) Err = errno;
    if (Fd.Close() != 0 && Err == 0) Err = errno;
    if (Err == 0 && renameat(KeyFd, Temp.c_str(), KeyFd, Target.c_str()) != 0) Err = errno;
    if (Err != 0) {
        unlinkat(KeyFd, Temp.c_str(), 0);
        return Posix::ErrorFromErrno(Err);
    }
    // The rename is durable only once the folder is synced.
    fsync(KeyFd);
    RemoveAbandonedTemporaries(KeyFd);
    return ERROR_SUCCESS;
}

LONG SetValue(std::string_view KeyPath, std::string_view Name, DWORD Type, std::string_view Data) {
    LONG Error;
    Posix::TFd Fd = OpenKey(KeyPath, true, nullptr, Error);
    if (!Fd) return Error;
    return SetValue(Fd.Get(), Name, Type, Data.data(), Data.size());
}

bool QueryValue(std::string_view KeyPath, std::string_view Name, TValue& Value) {
    LONG Error;
    Posix::TFd Fd = OpenKey(KeyPath, false, nullptr, Error);
    if (!Fd) return false;
    std::string FileName = FindValueFile(Fd.Get(), Name);
    return !FileName.empty() && ReadValueFile(Fd.Get(), FileName, Value) &&
           Value.Refused == TValue::TRefusal::None;
}

std::vector<TValue> ListValues(std::string_view KeyPath, LONG* Error) {
    std::vector<TValue> Values;
    LONG Opened;
    Posix::TFd Fd = OpenKey(KeyPath, false, nullptr, Opened);
    if (Error != nullptr) *Error = Opened;
    if (!Fd) return Values;
    if (Posix::TDir D = Posix::OpenListing(Fd.Get())) {
        while (dirent* E = readdir(D.get())) {
            struct stat St;
            TValue Value;
            if (E->d_name[0] == '.' || fstatat(Fd.Get(), E->d_name, &St, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(St.st_mode))
                continue;
            if (ReadValueFile(Fd.Get(), E->d_name, Value)) Values.push_back(std::move(Value));
        }
    }
    return Values;
}

std::vector<std::pair<std::string, std::string>> ListStringValues(std::string_view KeyPath) {
    std::vector<std::pair<std::string, std::string>> Strings;
    for (TValue& Value : ListValues(KeyPath))
        if (Value.Type == REG_SZ && Value.Refused == TValue::TRefusal::None)
            Strings.emplace_back(Value.Name, Value.Data.substr(0, Value.Data.find('\0')));
    return Strings;
}

bool DeleteValue(std::string_view KeyPath, std::string_view Name) {
    LONG Error;
    Posix::TFd Fd = OpenKey(KeyPath, false, nullptr, Error);
    if (!Fd) return false;
    std::string FileName = FindValueFile(Fd.Get(), Name);
    bool Ok = !FileName.empty() && unlinkat(Fd.Get(), FileName.c_str(), 0) == 0;
    if (Ok) fsync(Fd.Get());
    return Ok;
}

bool IsValueFile(std::string_view KeyPath, const std::string& FileName) {
    LONG Error;
    Posix::TFd Fd = OpenKey(KeyPath, false, nullptr, Error);
    return Fd && !FileName.empty() && FileName[0] != '.' &&
           ValueFileName(Fd.Get(), DecodeName(FileName)) == FileName;
}

bool TakeValue(std::string_view KeyPath, const std::string& FileName, TValue& Value) {
    static std::atomic<unsigned> Counter{0};
    LONG Error;
    Posix::TFd KeyFd = OpenKey(KeyPath, false, nullptr, Error);
    if (!KeyFd) return false;
    const int Fd = KeyFd.Get();
    // A leading dot: the claimed file is no longer a value, whatever happens next.
    const std::string Claim = ".run-" + std::to_string(getpid()) + "-" + std::to_string(Counter++);
    bool Ok = FileName.empty() || FileName[0] == '.' ? false
                                                     : renameat(Fd, FileName.c_str(), Fd, Claim.c_str()) == 0;
    if (Ok) {
        Ok = ReadValueFile(Fd, Claim, Value);
        Value.Name = DecodeName(FileName);
        Value.FileName = FileName;
        unlinkat(Fd, Claim.c_str(), 0);
        fsync(Fd);
    }
    return Ok;
}

} // namespace RegistryStore
