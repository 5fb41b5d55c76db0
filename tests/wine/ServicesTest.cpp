// What only Windows can show of the services, beside the contract that Linux and Windows share
// (tests/win32/ContractTest.cpp, built into this program too): a device opens with a type of its own, rights
// on a registry key, and a started program's arguments.

#include "Contract.h"
#include "win32/Win32.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string ProgramPath;

using TServicesTest = TContractTest;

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

// A temporary folder that the ANSI code page cannot spell (a Chinese name where the code page is Western or
// Czech): GetTempPathA names it with "?", which is no folder; the launcher's question answers the short name,
// which names the same folder in plain letters, by the same buffer rule.
TEST_F(TServicesTest, ATempFolderTheCodePageCannotSpellIsAnsweredByItsShortName) {
    std::wstring Wide(FFolder.begin(), FFolder.end()); // the test's folder is plain ASCII
    Wide += L"\\\x4E2D\x6587";                         // 中文
    std::string Spelled(8, '\0');
    BOOL Lossy = FALSE;
    WideCharToMultiByte(CP_ACP, 0, Wide.c_str() + Wide.size() - 2, 2, Spelled.data(), 8, nullptr, &Lossy);
    if (!Lossy) GTEST_SKIP() << "the ANSI code page here spells the name";
    ASSERT_TRUE(CreateDirectoryW(Wide.c_str(), nullptr));
    HANDLE Mark = CreateFileW((Wide + L"\\mark.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Mark, INVALID_HANDLE_VALUE);
    CloseHandle(Mark);
    wchar_t SavedTmp[MAX_PATH], SavedTemp[MAX_PATH];
    const bool HadTmp = GetEnvironmentVariableW(L"TMP", SavedTmp, MAX_PATH) > 0;
    const bool HadTemp = GetEnvironmentVariableW(L"TEMP", SavedTemp, MAX_PATH) > 0;
    SetEnvironmentVariableW(L"TMP", Wide.c_str());
    SetEnvironmentVariableW(L"TEMP", Wide.c_str());

    char Plain[MAX_PATH], Buffer[MAX_PATH];
    const DWORD PlainLength = GetTempPathA(MAX_PATH, Plain);
    const DWORD Length = GetTempPathAnsi(MAX_PATH, Buffer);
    const DWORD Needed = GetTempPathAnsi(0, nullptr);
    char Small[MAX_PATH] = "#";
    const DWORD TooSmall = Length > 0 ? GetTempPathAnsi(Length, Small) : 0;

    SetEnvironmentVariableW(L"TMP", HadTmp ? SavedTmp : nullptr);
    SetEnvironmentVariableW(L"TEMP", HadTemp ? SavedTemp : nullptr);
    EXPECT_NE(std::string(Plain, PlainLength).find('?'), std::string::npos)
        << "what the launcher would have had: " << std::string(Plain, PlainLength);
    ASSERT_GT(Length, 0u) << GetLastError();
    const std::string Short(Buffer, Length);
    EXPECT_EQ(Short.find('?'), std::string::npos) << Short;
    EXPECT_EQ(Short.back(), '\\') << Short;
    EXPECT_NE(GetFileAttributesA((Short + "mark.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << Short << " names the same folder";
    EXPECT_EQ(Needed, Length + 1);
    EXPECT_EQ(TooSmall, Length + 1) << "too small by the terminator";
    EXPECT_EQ(Small[0], '#') << "a buffer that is too small stays untouched";
    DeleteFileW((Wide + L"\\mark.txt").c_str());
    RemoveDirectoryW(Wide.c_str());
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
    // tests, and a missing program to the contract.)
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
