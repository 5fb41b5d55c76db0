// The Windows semantics that our Linux stand-in of the services promises (tests/win32), checked against the
// real Win32 calls: whatever passes here and there means the same on both systems.

#include "win32/Win32.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string ProgramPath;

class TServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char Temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(MAX_PATH, Temp), 0u);
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        FFolder =
            std::string(Temp) + "wine-services-" + Info->name() + "-" + std::to_string(GetCurrentProcessId());
        RemoveTree(FFolder);
        ASSERT_TRUE(CreateDirectoryA(FFolder.c_str(), nullptr)) << GetLastError();
        ASSERT_TRUE(CreateDirectoryA(Path("folder").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(Path("folder.pck").c_str(), nullptr)); // a folder named like a package
        WriteText("file.pck", "0123456789");
    }
    void TearDown() override { RemoveTree(FFolder); }

    std::string Path(const std::string& Name) const {
        std::string P = FFolder + "\\" + Name;
        for (char& C : P)
            if (C == '/') C = '\\';
        return P;
    }
    void WriteText(const std::string& Name, const std::string& Text) {
        HANDLE H = CreateFileA(Path(Name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(H, INVALID_HANDLE_VALUE);
        DWORD Written = 0;
        WriteFile(H, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr);
        CloseHandle(H);
    }
    HANDLE Open(const std::string& Name, DWORD Access, DWORD Share, DWORD Disposition) {
        return CreateFileA(Path(Name).c_str(), Access, Share, nullptr, Disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
    static void RemoveTree(const std::string& Folder) {
        WIN32_FIND_DATAA Entry;
        HANDLE Find = FindFirstFileA((Folder + "\\*").c_str(), &Entry);
        if (Find != INVALID_HANDLE_VALUE) {
            do {
                const std::string Name = Entry.cFileName;
                if (Name == "." || Name == "..") continue;
                if (Entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(Folder + "\\" + Name);
                else
                    DeleteFileA((Folder + "\\" + Name).c_str());
            } while (FindNextFileA(Find, &Entry));
            FindClose(Find);
        }
        RemoveDirectoryA(Folder.c_str());
    }

    std::string FFolder;
};

TEST_F(TServicesTest, AttributesAndFolderCreationCarryWindowsCodes) {
    struct TCase {
        const char* Name;
        DWORD Attributes;
        DWORD Error;
    } Attributes[] = {
        {"folder", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"folder.pck", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const TCase& C : Attributes) {
        EXPECT_EQ(GetFileAttributesA(Path(C.Name).c_str()), C.Attributes) << C.Name;
        if (C.Error) {
            EXPECT_EQ(GetLastError(), C.Error) << C.Name;
        }
    }
    EXPECT_EQ(GetFileAttributesA(Path("file.pck").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    struct TCreate {
        const char* Name;
        BOOL Result;
        DWORD Error;
    } Creates[] = {
        {"new", TRUE, 0},
        {"new", FALSE, ERROR_ALREADY_EXISTS},
        {"file.pck", FALSE, ERROR_ALREADY_EXISTS},
        {"missing/new", FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const TCreate& C : Creates) {
        EXPECT_EQ(CreateDirectoryA(Path(C.Name).c_str(), nullptr), C.Result) << C.Name;
        if (!C.Result) {
            EXPECT_EQ(GetLastError(), C.Error) << C.Name;
        }
    }
}

TEST_F(TServicesTest, SearchFindsFilesAndFolders) {
    WIN32_FIND_DATAA Data;
    HANDLE Find = FindFirstFileA(Path("file.pck").c_str(), &Data);
    ASSERT_NE(Find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(Data.nFileSizeLow, 10u);
    EXPECT_STREQ(Data.cFileName, "file.pck");
    EXPECT_TRUE(FindClose(Find));
    Find = FindFirstFileA(Path("folder.pck").c_str(), &Data);
    ASSERT_NE(Find, INVALID_HANDLE_VALUE);
    EXPECT_NE(Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << "a folder named like a file";
    FindClose(Find);
    EXPECT_EQ(FindFirstFileA(Path("missing.pck").c_str(), &Data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA(Path("missing/x.pck").c_str(), &Data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(TServicesTest, DeleteAndOpenFailuresCarryWindowsCodes) {
    EXPECT_FALSE(DeleteFileA(Path("folder").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileA(Path("missing").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE Busy = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(Busy, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA(Path("file.pck").c_str())) << "open without sharing";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(Busy);
    EXPECT_TRUE(DeleteFileA(Path("file.pck").c_str()));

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
}

TEST_F(TServicesTest, CopyLoopOfTheLauncher) {
    HANDLE Source = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(Source, INVALID_HANDLE_VALUE);
    const DWORD Saved = SetFilePointer(Source, 0, nullptr, FILE_CURRENT);
    EXPECT_EQ(Saved, 0u);
    EXPECT_EQ(SetFilePointer(Source, 0, nullptr, FILE_END), 10u);
    EXPECT_EQ(SetFilePointer(Source, static_cast<LONG>(Saved), nullptr, FILE_BEGIN), 0u);
    EXPECT_EQ(SetFilePointer(Source, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));

    WriteText("Setup.exe", "old and longer content");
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
    EXPECT_EQ(SetFilePointer(Target, 0, nullptr, FILE_END), 10u) << "the old, longer content is gone";
    EXPECT_TRUE(CloseHandle(Target));
    EXPECT_TRUE(CloseHandle(Source));
}

// The launcher copies only a file on a disk: a device opens (the NUL device reads nothing for ever, CON
// waits for the keyboard), but its type tells it apart.
TEST_F(TServicesTest, TheFileTypeTellsAFileOnADiskFromADevice) {
    HANDLE File = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(File, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(File), static_cast<DWORD>(FILE_TYPE_DISK));
    CloseHandle(File);
    HANDLE Device =
        CreateFileA("NUL", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Device, INVALID_HANDLE_VALUE);
    EXPECT_NE(GetFileType(Device), static_cast<DWORD>(FILE_TYPE_DISK));
    CloseHandle(Device);
    EXPECT_TRUE(FolderIsUsersOwn(Path("folder").c_str())) << "taken as it is on Windows";
}

TEST_F(TServicesTest, NoSharingRefusesASecondOpener) {
    struct TCase {
        DWORD FirstShare;
        DWORD SecondAccess;
        DWORD SecondShare;
        bool Admitted;
    } Cases[] = {
        {0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {FILE_SHARE_READ, GENERIC_READ, 0, false},
    };
    for (const TCase& C : Cases) {
        HANDLE First = Open("file.pck", GENERIC_READ, C.FirstShare, OPEN_EXISTING);
        ASSERT_NE(First, INVALID_HANDLE_VALUE);
        HANDLE Second = Open("file.pck", C.SecondAccess, C.SecondShare, OPEN_EXISTING);
        EXPECT_EQ(Second != INVALID_HANDLE_VALUE, C.Admitted) << C.FirstShare << " " << C.SecondShare;
        if (Second != INVALID_HANDLE_VALUE) {
            CloseHandle(Second);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        }
        CloseHandle(First);
    }
}

TEST_F(TServicesTest, TempPathFollowsTheBufferRule) {
    char Buffer[MAX_PATH];
    const DWORD Length = GetTempPathA(MAX_PATH, Buffer);
    ASSERT_GT(Length, 0u);
    EXPECT_EQ(Length, std::strlen(Buffer));
    EXPECT_EQ(Buffer[Length - 1], '\\');
    EXPECT_EQ(GetTempPathA(0, nullptr), Length + 1);
    std::memset(Buffer, '#', sizeof Buffer);
    EXPECT_EQ(GetTempPathA(Length, Buffer), Length + 1) << "too small by the terminator";
}

TEST_F(TServicesTest, RunOnceValueIsStoredWholeAndReplaced) {
    const char* Key = "Software\\SetupWineTest\\RunOnce";
    const std::string Data = "\"C:\\x\\Rix7ins.tmp\\DelTemp.exe\" CanDeleteTempDir=yes";
    for (const std::string& Text : {Data, std::string("short")}) {
        HKEY H = nullptr;
        DWORD Disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &H, &Disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(Disposition,
                  static_cast<DWORD>(Text == Data ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY));
        ASSERT_EQ(RegSetValueExA(H, "ClearRix7ins.tmp", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(Text.c_str()),
                                 static_cast<DWORD>(Text.size() + 1)),
                  ERROR_SUCCESS);
        char Back[256] = {};
        DWORD Type = 0, Size = sizeof Back;
        ASSERT_EQ(
            RegQueryValueExA(H, "CLEARRIX7INS.TMP", nullptr, &Type, reinterpret_cast<BYTE*>(Back), &Size),
            ERROR_SUCCESS)
            << "names compare without regard to case";
        EXPECT_EQ(Type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(std::string(Back, Size), Text + std::string(1, '\0'));
        RegCloseKey(H);
    }
    RegDeleteKeyA(HKEY_CURRENT_USER, Key);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\SetupWineTest");
}

// A key the user may only read, as the machine's run-once list is for a user without administrator rights:
// asking for full access or for the right to set values is refused with access denied.
TEST_F(TServicesTest, AKeyTheUserMayNotWriteRefusesFullAccess) {
    const char* Key = "Software\\SetupWineTest\\ReadOnly";
    HKEY H = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &H, nullptr),
              ERROR_SUCCESS);
    auto SetRights = [&](const char* Sddl) {
        PSECURITY_DESCRIPTOR Descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(Sddl, SDDL_REVISION_1, &Descriptor,
                                                                         nullptr));
        EXPECT_EQ(RegSetKeySecurity(H, DACL_SECURITY_INFORMATION, Descriptor), ERROR_SUCCESS);
        LocalFree(Descriptor);
    };
    SetRights("D:P(A;;KR;;;WD)");
    RegCloseKey(H);

    struct TCase {
        REGSAM Access;
        LONG Result;
    } Cases[] = {
        {KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
        {KEY_SET_VALUE, ERROR_ACCESS_DENIED},
        {KEY_READ, ERROR_SUCCESS},
    };
    for (const TCase& C : Cases) {
        HKEY Opened = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, REG_OPTION_NON_VOLATILE, C.Access,
                                  nullptr, &Opened, nullptr),
                  C.Result)
            << C.Access;
        if (Opened != nullptr) RegCloseKey(Opened);
    }

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, Key, 0, WRITE_DAC, &H), ERROR_SUCCESS);
    SetRights("D:(A;;KA;;;WD)");
    RegCloseKey(H);
    RegDeleteKeyA(HKEY_CURRENT_USER, Key);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\SetupWineTest");
}

TEST_F(TServicesTest, ProcessStartAddsExeAndPassesArguments) {
    std::string Stem = ProgramPath.substr(0, ProgramPath.size() - 4); // without ".exe"
    std::string Line = "\"" + Stem + "\" --write-args \"" + Path("args.txt") + "\" CanDeleteTempDir=yes";
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Info{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Info))
        << GetLastError();
    EXPECT_EQ(WaitForSingleObject(Info.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(Info.hProcess);
    CloseHandle(Info.hThread);
    HANDLE H = Open("args.txt", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    char Buffer[256] = {};
    DWORD Read = 0;
    ReadFile(H, Buffer, sizeof Buffer - 1, &Read, nullptr);
    CloseHandle(H);
    EXPECT_STREQ(Buffer, "CanDeleteTempDir=yes");

    // (A missing folder gives 2 under Wine where our stand-in gives 3; that case is left to the stand-in's
    // tests.)
    std::string Missing = "\"" + Path("missing") + "\"";
    EXPECT_FALSE(CreateProcessA(nullptr, Missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &Startup, &Info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace

// "--write-args FILE WORD": the started copy of this program writes WORD into FILE and ends.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-args") == 0) {
        HANDLE H =
            CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD Written = 0;
        WriteFile(H, argv[3], static_cast<DWORD>(std::strlen(argv[3])), &Written, nullptr);
        CloseHandle(H);
        return 0;
    }
    char Own[MAX_PATH];
    ProgramPath.assign(Own, GetModuleFileNameA(nullptr, Own, MAX_PATH));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
