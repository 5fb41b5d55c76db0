// What the stand-in's files and folders do on Linux alone: links, modes and ownership, pipes and devices,
// another process, another user (setpriv) and a full disk. The Windows rules they share with Windows are in
// ContractTest.cpp.

#include "Support.h"
#include "win32/Win32.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TFilesTest : public TWin32Test {
  protected:
    void SetUp() override {
        TWin32Test::SetUp();
        ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
        WriteText(Path("file.pck"), "0123456789");
        // A folder named like a package.
        ASSERT_EQ(mkdir(Path("folder.pck").c_str(), 0755), 0);
    }
    // The fixture path in the launcher's style, with backslashes.
    std::string Win(const std::string& Name) const {
        std::string P = Path(Name);
        for (char& C : P)
            if (C == '/') C = '\\';
        return P;
    }
    HANDLE Open(const std::string& Name, DWORD Access, DWORD Share, DWORD Disposition) {
        return CreateFileA(Win(Name).c_str(), Access, Share, nullptr, Disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
};

// As on Windows for a symbolic link or junction: the reparse mark with the attributes of what it points to,
// so that a caller can refuse to write through a link.
TEST_F(TFilesTest, AttributesMarkLinks) {
    ASSERT_EQ(symlink(Path("folder").c_str(), Path("to-folder").c_str()), 0);
    ASSERT_EQ(symlink(Path("file.pck").c_str(), Path("to-file").c_str()), 0);
    WriteText(Path("read-only"), "x", 0444);
    ASSERT_EQ(symlink(Path("read-only").c_str(), Path("to-read-only").c_str()), 0);
    ASSERT_EQ(symlink(Path("missing").c_str(), Path("to-nothing").c_str()), 0);
    struct TCase {
        const char* Name;
        DWORD Attributes;
    } Cases[] = {
        {"to-folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"to-file", FILE_ATTRIBUTE_REPARSE_POINT},
        {"to-read-only", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"to-nothing", FILE_ATTRIBUTE_REPARSE_POINT},
        {"to-folder\\folder-inside-missing", INVALID_FILE_ATTRIBUTES},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(GetFileAttributesA(Win(C.Name).c_str()), C.Attributes) << C.Name;
    EXPECT_EQ(GetFileAttributesA(Win("file.pck").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL))
        << "no archive mark here, where Windows sets one";
    WriteText(Path("folder/inside"), "x");
    EXPECT_EQ(GetFileAttributesA(Win("to-folder/inside").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL))
        << "a link on the way is followed; only the last name is looked at";
}

// As a Windows folder inherits its parent's access list: one made in a private folder is private too,
// whatever the umask lets through, and only a folder of the user's alone counts as the user's own.
TEST_F(TFilesTest, NewFoldersTakeTheirParentsPermissions) {
    ASSERT_EQ(mkdir(Path("private").c_str(), 0700), 0);
    const mode_t Umask = umask(002);
    EXPECT_TRUE(CreateDirectoryA(Win("private/new").c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryA(Win("folder/new").c_str(), nullptr));
    umask(Umask);
    struct stat St;
    ASSERT_EQ(stat(Path("private/new").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(Path("folder/new").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0755u);
    EXPECT_TRUE(FolderIsUsersOwn(Win("private/new").c_str()));
    EXPECT_TRUE(FolderIsUsersOwn(Win("folder/new").c_str()));
    ASSERT_EQ(chmod(Path("folder/new").c_str(), 0775), 0);
    EXPECT_FALSE(FolderIsUsersOwn(Win("folder/new").c_str())) << "the group may change it";
    ASSERT_EQ(chmod(Path("folder/new").c_str(), 01777), 0);
    EXPECT_FALSE(FolderIsUsersOwn(Win("folder/new").c_str())) << "everyone may change it";
    EXPECT_FALSE(FolderIsUsersOwn(Win("file.pck").c_str())) << "not a folder";
}

// Only files on a disk are opened: a pipe or a device is refused at once, without waiting for a writer.
TEST_F(TFilesTest, APipeOrADeviceIsNotOpened) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
    for (const char* Name : {"fifo", "zero"}) {
        for (DWORD Disposition : {DWORD(OPEN_EXISTING), DWORD(CREATE_ALWAYS)}) {
            EXPECT_EQ(Open(Name, GENERIC_READ | GENERIC_WRITE, 0, Disposition), INVALID_HANDLE_VALUE) << Name;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << Name;
        }
        EXPECT_EQ(Open(Name, GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE) << Name;
    }
}

TEST_F(TFilesTest, CreateDirectoryRefusedToAnUnprivilegedUser) {
    if (geteuid() == 0 && !CanDropPrivileges())
        GTEST_SKIP() << "root without setpriv cannot check permissions";
    ASSERT_EQ(chmod(Path("folder").c_str(), 0555), 0);
    EXPECT_EQ(RunProbe({"mkdir", Win("folder") + "\\new"}, true).Output, "5");
}

// Where the stand-in's handles are stricter than Windows': Windows takes INVALID_HANDLE_VALUE for the
// current process's own handle and lets it be closed, and Wine answers a second FindClose with success.
TEST_F(TFilesTest, InvalidHandlesAreRefused) {
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    WIN32_FIND_DATAA Data;
    HANDLE Find = FindFirstFileA(Win("file.pck").c_str(), &Data);
    ASSERT_NE(Find, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(Find));
    EXPECT_FALSE(FindClose(Find)) << "closed once";
}

// Windows starts a file by its name; here a program needs its run bits.
TEST_F(TFilesTest, ExeFilesCanBeStartedOthersNot) {
    for (const char* Name : {"new.exe", "new.pck"}) {
        HANDLE H = Open(Name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_NE(H, INVALID_HANDLE_VALUE);
        CloseHandle(H);
    }
    struct stat St;
    ASSERT_EQ(stat(Path("new.exe").c_str(), &St), 0);
    EXPECT_NE(St.st_mode & S_IXUSR, 0u);
    ASSERT_EQ(stat(Path("new.pck").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0111, 0u);
}

TEST_F(TFilesTest, NoSharingHoldsAcrossProcesses) {
    HANDLE H = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunProbe({"open", Win("file.pck")}).Output, "32");
    CloseHandle(H);
    EXPECT_EQ(RunProbe({"open", Win("file.pck")}).Output, "0");
}

// On a kernel with only classic record locks those belong to the process: an opener refused here, another
// one closed, or a delete refused here must not take away the claims of the openers still open; and once the
// last one is closed no descriptor of the file is left open (a disc could not be ejected).
TEST_F(TFilesTest, OpenersInOneProcessKeepTheirClaimsWhenOthersGo) {
    auto OpenFiles = [&] {
        int Count = 0;
        std::error_code Unreadable; // a pipe's or a socket's entry
        for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd"))
            Count += std::filesystem::equivalent(Entry.path(), Path("file.pck"), Unreadable);
        return Count;
    };
    HANDLE Reader = Open("file.pck", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    HANDLE Writer = Open("file.pck", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         OPEN_EXISTING);
    ASSERT_NE(Reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(Writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE)
        << "it refuses the others";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(RunProbe({"open", Win("file.pck")}).Output, "32") << "after an opener was refused";
    EXPECT_TRUE(CloseHandle(Writer));
    EXPECT_EQ(RunProbe({"open", Win("file.pck")}).Output, "32") << "after another reader and writer closed";
    EXPECT_FALSE(DeleteFileA(Path("file.pck").c_str())) << "the reader does not share deleting";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(RunProbe({"open", Win("file.pck")}).Output, "32") << "after a delete was refused";
    EXPECT_TRUE(CloseHandle(Reader));
    EXPECT_EQ(OpenFiles(), 0);
    EXPECT_EQ(RunProbe({"open", Win("file.pck")}).Output, "0");
    EXPECT_TRUE(DeleteFileA(Path("file.pck").c_str()));
}

// A copy reserves its blocks first: the size stays until the bytes come, what was reserved is on the disk, a
// handle for reading cannot reserve, and an allocation below the end cuts the file there.
TEST_F(TFilesTest, AnAllocationReservesBlocksAndKeepsTheSize) {
    HANDLE H = Open("copy.exe", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    FILE_ALLOCATION_INFO Info{};
    Info.AllocationSize.QuadPart = 1 << 20;
    SetLastError(12345);
    ASSERT_TRUE(SetFileInformationByHandle(H, FileAllocationInfo, &Info, sizeof Info));
    EXPECT_EQ(GetLastError(), 12345u);
    struct stat St;
    ASSERT_EQ(stat(Path("copy.exe").c_str(), &St), 0);
    EXPECT_EQ(St.st_size, 0);
    EXPECT_GE(St.st_blocks * 512, 1 << 20) << "the blocks are reserved";
    DWORD Written = 0;
    ASSERT_TRUE(WriteFile(H, "0123456789", 10, &Written, nullptr));
    Info.AllocationSize.QuadPart = 4;
    ASSERT_TRUE(SetFileInformationByHandle(H, FileAllocationInfo, &Info, sizeof Info));
    EXPECT_FALSE(SetFileInformationByHandle(H, FileBasicInfo, &Info, sizeof Info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(CloseHandle(H));
    EXPECT_EQ(ReadText(Path("copy.exe")), "0123");

    HANDLE Reader = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(Reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SetFileInformationByHandle(Reader, FileAllocationInfo, &Info, sizeof Info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(Reader);
}

TEST_F(TFilesTest, FullDiskFailsTheWrite) {
    // A file-size limit stands in for a full disk: the write stops where the limit is.
    EXPECT_EQ(RunProbe({"fsize", Win("big.exe"), "1000"}).Output, "0/1000/112");
}

// The system's texts of the codes the stand-in reports are Windows' own words (Wine words some differently).
TEST(TSystemTextTest, FormatMessageGivesWindowsWords) {
    struct TCase {
        DWORD Code;
        const char* Text;
    } Cases[] = {
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
        {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
        {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
        {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application.\r\n"},
        {ERROR_BAD_PATHNAME, "The specified path is invalid.\r\n"},
    };
    char Text[512];
    for (const TCase& C : Cases) {
        DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      C.Code, 0, Text, sizeof Text, nullptr);
        EXPECT_EQ(std::string(Text, Length), C.Text) << C.Code;
    }
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 4711, 0, Text, sizeof Text, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND)) << "no text for that code";
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, Text, 10, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

} // namespace
