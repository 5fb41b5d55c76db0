// Files and folders: attributes, creation, deletion, search, open with sharing, seek, read, write.

#include "Support.h"
#include "win32/Win32.h"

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

TEST_F(TFilesTest, AttributesTellFoldersFromFiles) {
    struct TCase {
        const char* Name;
        DWORD Attributes;
        DWORD Error;
    } Cases[] = {
        {"folder", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"folder.pck", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"file.pck", FILE_ATTRIBUTE_NORMAL, 0},
        {"missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"file.pck/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const TCase& C : Cases) {
        SetLastError(12345);
        EXPECT_EQ(GetFileAttributesA(Win(C.Name).c_str()), C.Attributes) << C.Name;
        if (C.Error != 0) {
            EXPECT_EQ(GetLastError(), C.Error) << C.Name;
        }
    }
}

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
    WriteText(Path("folder/inside"), "x");
    EXPECT_EQ(GetFileAttributesA(Win("to-folder/inside").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL))
        << "a link on the way is followed; only the last name is looked at";
}

TEST_F(TFilesTest, CreateDirectoryReportsWindowsCodes) {
    struct TCase {
        const char* Name;
        BOOL Result;
        DWORD Error;
    } Cases[] = {
        {"new", TRUE, 0},
        {"new", FALSE, ERROR_ALREADY_EXISTS},
        {"file.pck", FALSE, ERROR_ALREADY_EXISTS},
        {"missing/new", FALSE, ERROR_PATH_NOT_FOUND},
        {"file.pck/new", FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(CreateDirectoryA(Win(C.Name).c_str(), nullptr), C.Result) << C.Name;
        if (!C.Result) {
            EXPECT_EQ(GetLastError(), C.Error) << C.Name;
        }
    }
    EXPECT_EQ(GetFileAttributesA(Path("new").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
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
    HANDLE H = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(H), static_cast<DWORD>(FILE_TYPE_DISK));
    CloseHandle(H);
    EXPECT_EQ(GetFileType(H), static_cast<DWORD>(FILE_TYPE_UNKNOWN)) << "closed";
}

TEST_F(TFilesTest, CreateDirectoryRefusedToAnUnprivilegedUser) {
    if (geteuid() == 0 && !CanDropPrivileges())
        GTEST_SKIP() << "root without setpriv cannot check permissions";
    ASSERT_EQ(chmod(Path("folder").c_str(), 0555), 0);
    EXPECT_EQ(RunProbe({"mkdir", Win("folder") + "\\new"}, true).Output, "5");
}

TEST_F(TFilesTest, FindFirstFileFindsFilesAndFolders) {
    WIN32_FIND_DATAA Data;
    HANDLE Find = FindFirstFileA(Win("file.pck").c_str(), &Data);
    ASSERT_NE(Find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(Data.nFileSizeLow, 10u);
    EXPECT_STREQ(Data.cFileName, "file.pck");
    EXPECT_TRUE(FindClose(Find));
    EXPECT_FALSE(FindClose(Find)) << "closed once";

    Find = FindFirstFileA(Win("folder.pck").c_str(), &Data);
    ASSERT_NE(Find, INVALID_HANDLE_VALUE);
    EXPECT_NE(Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << "a folder named like a file";
    FindClose(Find);

    EXPECT_EQ(FindFirstFileA(Win("missing.pck").c_str(), &Data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA(Win("missing/x.pck").c_str(), &Data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(TFilesTest, DeleteFile) {
    EXPECT_TRUE(DeleteFileA(Win("file.pck").c_str()));
    EXPECT_FALSE(Exists(Path("file.pck")));
    EXPECT_FALSE(DeleteFileA(Win("file.pck").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFileA(Win("folder").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    WriteText(Path("busy.exe"), "x");
    HANDLE H = Open("busy.exe", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA(Win("busy.exe").c_str())) << "open without sharing";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(H);
    EXPECT_TRUE(DeleteFileA(Win("busy.exe").c_str()));
}

TEST_F(TFilesTest, OpenFailuresCarryWindowsCodes) {
    struct TCase {
        const char* Name;
        DWORD Disposition;
        DWORD Error;
    } Cases[] = {
        {"missing.pck", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"missing/x.pck", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"missing/x.exe", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"folder.pck", OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"folder.pck", CREATE_ALWAYS, ERROR_ACCESS_DENIED},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(Open(C.Name, GENERIC_READ | GENERIC_WRITE, 0, C.Disposition), INVALID_HANDLE_VALUE)
            << C.Name;
        EXPECT_EQ(GetLastError(), C.Error) << C.Name;
    }
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(TFilesTest, CopyLoopOfTheLauncher) {
    HANDLE Source = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(Source, INVALID_HANDLE_VALUE);
    // The size: the current position, the end, and back.
    LONG Saved = static_cast<LONG>(SetFilePointer(Source, 0, nullptr, FILE_CURRENT));
    EXPECT_EQ(SetFilePointer(Source, 0, nullptr, FILE_END), 10u);
    EXPECT_EQ(SetFilePointer(Source, Saved, nullptr, FILE_BEGIN), 0u);
    EXPECT_EQ(SetFilePointer(Source, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));

    WriteText(Path("Setup.exe"), "an old, longer copy that must go");
    HANDLE Target = Open("Setup.exe", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(Target, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "replaced, and told so";
    char Buffer[4096];
    DWORD Read = 0, Written = 0;
    ASSERT_TRUE(ReadFile(Source, Buffer, sizeof Buffer, &Read, nullptr));
    EXPECT_EQ(Read, 10u);
    ASSERT_TRUE(WriteFile(Target, Buffer, Read, &Written, nullptr));
    EXPECT_EQ(Written, 10u);
    ASSERT_TRUE(ReadFile(Source, Buffer, sizeof Buffer, &Read, nullptr));
    EXPECT_EQ(Read, 0u) << "0 bytes at the end";
    EXPECT_FALSE(WriteFile(Source, Buffer, 1, &Written, nullptr)) << "opened for reading only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(Target));
    EXPECT_TRUE(CloseHandle(Source));
    EXPECT_EQ(ReadText(Path("Setup.exe")), "0123456789");
}

TEST_F(TFilesTest, ExeFilesCanBeStartedOthersNot) {
    for (const char* Name : {"new.exe", "new.pck"}) {
        HANDLE H = Open(Name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_NE(H, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), 0u) << "a new file";
        CloseHandle(H);
    }
    struct stat St;
    ASSERT_EQ(stat(Path("new.exe").c_str(), &St), 0);
    EXPECT_NE(St.st_mode & S_IXUSR, 0u);
    ASSERT_EQ(stat(Path("new.pck").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0111, 0u);
}

TEST_F(TFilesTest, NoSharingRefusesASecondOpener) {
    struct TCase {
        DWORD FirstShare;
        DWORD SecondAccess;
        DWORD SecondShare;
        bool Admitted;
    } Cases[] = {
        {0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {FILE_SHARE_READ, GENERIC_READ, 0, false}, // the second would refuse the first's reading
    };
    for (const TCase& C : Cases) {
        HANDLE First = Open("file.pck", GENERIC_READ, C.FirstShare, OPEN_EXISTING);
        ASSERT_NE(First, INVALID_HANDLE_VALUE);
        HANDLE Second = Open("file.pck", C.SecondAccess, C.SecondShare, OPEN_EXISTING);
        EXPECT_EQ(Second != INVALID_HANDLE_VALUE, C.Admitted) << C.FirstShare << " " << C.SecondShare;
        if (Second != INVALID_HANDLE_VALUE)
            CloseHandle(Second);
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        CloseHandle(First);
    }
    HANDLE Again = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_NE(Again, INVALID_HANDLE_VALUE) << "free again once closed";
    CloseHandle(Again);
}

TEST_F(TFilesTest, NoSharingHoldsAcrossProcesses) {
    HANDLE H = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunProbe({"open", Win("file.pck")}).Output, "32");
    CloseHandle(H);
    EXPECT_EQ(RunProbe({"open", Win("file.pck")}).Output, "0");
}

TEST_F(TFilesTest, FullDiskFailsTheWrite) {
    // A file-size limit stands in for a full disk: the write stops where the limit is.
    EXPECT_EQ(RunProbe({"fsize", Win("big.exe"), "1000"}).Output, "0/1000/112");
}

} // namespace
