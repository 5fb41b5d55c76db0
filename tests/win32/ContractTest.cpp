// Files, folders, the temporary folder, the registry and process start, as Windows answers them: attributes,
// creation, deletion, search, open with sharing, seek, read, write, the file type, the buffer rule, values
// stored whole, and the codes of failures.

#include "Contract.h"

#include <cstring>

namespace {

using TFilesContract = TContractTest;

// A new file carries the archive mark on Windows, which Linux keeps no trace of: a file is told by what the
// launcher looks at, neither a folder nor a link nor read-only.
const DWORD FileKind = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;

// Each answer is masked with Compared before the check. Folders and failures must match in full,
// while file.pck is held to the FileKind bits alone: an answer of FILE_ATTRIBUTE_ARCHIVE or
// FILE_ATTRIBUTE_NORMAL masks to 0 and passes. The error tells where the path broke: a missing
// last name gives ERROR_FILE_NOT_FOUND, a missing folder or a file on the way gives
// ERROR_PATH_NOT_FOUND.
TEST_F(TFilesContract, AttributesTellFoldersFromFiles) {
    struct TCase {
        const char* Name;
        DWORD Attributes;
        DWORD Error;
        DWORD Compared = ~DWORD(0); // the bits looked at
    } Cases[] = {
        {"folder", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"folder.pck", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"file.pck", 0, 0, FileKind},
        {"missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"file.pck/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const TCase& C : Cases) {
        // A value that none of the cases expects, so that a code left by the case before cannot
        // pass for this call's own.
        SetLastError(12345);
        const DWORD Attributes = GetFileAttributesA(Path(C.Name).c_str());
        EXPECT_EQ(Attributes & C.Compared, C.Attributes) << C.Name;
        if (C.Error != 0) {
            EXPECT_EQ(GetLastError(), C.Error) << C.Name;
        }
    }
}

// The cases depend on their order: the first makes "new" and the second meets it. A file of that
// name counts as existing too, so file.pck gives the same code as a folder would.
TEST_F(TFilesContract, CreateDirectoryReportsWindowsCodes) {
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
        EXPECT_EQ(CreateDirectoryA(Path(C.Name).c_str(), nullptr), C.Result) << C.Name;
        if (!C.Result) {
            EXPECT_EQ(GetLastError(), C.Error) << C.Name;
        }
    }
    // Compared without a mask: the new folder must carry the directory mark and no other.
    EXPECT_EQ(GetFileAttributesA(Path("new").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

// The search is given a full path without wildcards, so it serves as a lookup of one entry.
// cFileName holds the last name alone, not the path that was asked for.
TEST_F(TFilesContract, FindFirstFileFindsFilesAndFolders) {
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

    // A failed search returns INVALID_HANDLE_VALUE, not null, and there is nothing to close. The
    // two codes part a missing name from a missing folder, as for the attributes.
    EXPECT_EQ(FindFirstFileA(Path("missing.pck").c_str(), &Data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA(Path("missing/x.pck").c_str(), &Data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// The steps build on each other: file.pck is refused while open, deleted once closed, and then
// reported like a name that was never there.
TEST_F(TFilesContract, DeleteRefusesBusyFilesAndFolders) {
    HANDLE Busy = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(Busy, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA(Path("file.pck").c_str())) << "open without sharing";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The handle must go before the next call, which expects the same deletion to succeed.
    CloseHandle(Busy);
    EXPECT_TRUE(DeleteFileA(Path("file.pck").c_str()));
    EXPECT_EQ(GetFileAttributesA(Path("file.pck").c_str()), INVALID_FILE_ATTRIBUTES) << "gone";
    EXPECT_FALSE(DeleteFileA(Path("file.pck").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFileA(Path("missing").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // DeleteFileA does not take folders, even an empty one, and says so with ERROR_ACCESS_DENIED
    // rather than a not-found code.
    EXPECT_FALSE(DeleteFileA(Path("folder").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// CREATE_ALWAYS makes a missing file but not a missing folder, so missing/x.exe still fails with
// the path code. A folder in the file's place is refused under both dispositions and is not
// replaced.
TEST_F(TFilesContract, OpenFailuresCarryWindowsCodes) {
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
    HANDLE H = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(H));
    // The old value is used again on purpose. Open nothing between the two calls: Windows may hand
    // the same value out for a new handle, and the second close would then succeed.
    EXPECT_FALSE(CloseHandle(H)) << "closed once";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Walks through one copy from file.pck to Setup.exe: measure the source, replace the target, read,
// write, and meet the end. Later steps rely on the file positions that earlier ones leave behind.
TEST_F(TFilesContract, CopyLoopOfTheLauncher) {
    HANDLE Source = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(Source, INVALID_HANDLE_VALUE);
    // The size: the current position, the end, and back.
    const LONG Saved = static_cast<LONG>(SetFilePointer(Source, 0, nullptr, FILE_CURRENT));
    EXPECT_EQ(Saved, 0);
    // Moving by 0 from the end returns the new position, which is the size: 10. The position has
    // to be put back afterwards, or the first read would start at the end and get 0 bytes.
    EXPECT_EQ(SetFilePointer(Source, 0, nullptr, FILE_END), 10u);
    EXPECT_EQ(SetFilePointer(Source, Saved, nullptr, FILE_BEGIN), 0u);
    // The refused seek leaves the position at 0, where the first read below needs it.
    EXPECT_EQ(SetFilePointer(Source, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));

    // These 32 characters outnumber the 10 copied, so a target that was overwritten without being
    // emptied would show 22 old ones at its end.
    WriteText("Setup.exe", "an old, longer copy that must go");
    HANDLE Target = Open("Setup.exe", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(Target, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS succeeds here and still sets a last error, so this code alone does not mean
    // failure; the handle decides.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "replaced, and told so";
    char Buffer[4096];
    DWORD Read = 0, Written = 0;
    // Set once for both the read and the write; the check after them covers the two together.
    SetLastError(12345);
    ASSERT_TRUE(ReadFile(Source, Buffer, sizeof Buffer, &Read, nullptr));
    EXPECT_EQ(Read, 10u);
    // Writes the count that was read, 10, not the buffer's 4096 bytes, the rest of which was not
    // filled.
    ASSERT_TRUE(WriteFile(Target, Buffer, Read, &Written, nullptr));
    EXPECT_EQ(Written, 10u);
    EXPECT_EQ(GetLastError(), 12345u) << "success leaves the last error as it was";
    // The end of the file is a success with a count of 0, not a failure, so a copy loop has to
    // stop on the count.
    ASSERT_TRUE(ReadFile(Source, Buffer, sizeof Buffer, &Read, nullptr));
    EXPECT_EQ(Read, 0u) << "0 bytes at the end";
    EXPECT_FALSE(WriteFile(Source, Buffer, 1, &Written, nullptr)) << "opened for reading only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SetFilePointer(Target, 0, nullptr, FILE_END), 10u) << "the old, longer content is gone";
    // Both handles were opened without sharing, so they are closed before the target is read back
    // by name.
    EXPECT_TRUE(CloseHandle(Target));
    EXPECT_TRUE(CloseHandle(Source));
    EXPECT_EQ(ReadText("Setup.exe"), "0123456789");
}

// The counterpart of replacing a file: when CREATE_ALWAYS makes a new one, it resets the last
// error to 0 instead of leaving the 12345. A caller can thus tell the two apart after a successful
// open.
TEST_F(TFilesContract, ANewFileIsNoError) {
    for (const char* Name : {"new.exe", "new.pck"}) {
        SetLastError(12345);
        HANDLE H = Open(Name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_NE(H, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), 0u) << "a new file";
        CloseHandle(H);
    }
}

// The launcher copies only a file on a disk and asks its type; a closed handle has none.
TEST_F(TFilesContract, TheFileTypeOfAFileOnADisk) {
    HANDLE H = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(H), static_cast<DWORD>(FILE_TYPE_DISK));
    CloseHandle(H);
    // Here too the closed handle's value is asked about, so nothing may be opened in between.
    EXPECT_EQ(GetFileType(H), static_cast<DWORD>(FILE_TYPE_UNKNOWN)) << "closed";
}

// What the launcher compares before and after a copy: the file's identity, its size and its times, the same
// through every handle of it and through both calls.
TEST_F(TFilesContract, FileInformationTellsTheFileAndItsSize) {
    // Both openers must share reading: with 0 in either place the second open would fail with a
    // sharing violation.
    HANDLE H = Open("file.pck", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    HANDLE Same = Open("file.pck", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // The same ten bytes as file.pck, so size and content cannot tell the two files apart; only
    // the index can.
    WriteText("other.pck", "0123456789");
    HANDLE Other = Open("other.pck", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    ASSERT_NE(Same, INVALID_HANDLE_VALUE);
    ASSERT_NE(Other, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION A, B, C;
    ASSERT_TRUE(GetFileInformationByHandle(H, &A));
    ASSERT_TRUE(GetFileInformationByHandle(Same, &B));
    ASSERT_TRUE(GetFileInformationByHandle(Other, &C));
    EXPECT_EQ(A.nFileSizeHigh, 0u);
    EXPECT_EQ(A.nFileSizeLow, 10u);
    EXPECT_EQ(A.nNumberOfLinks, 1u);
    EXPECT_EQ(A.dwFileAttributes & FileKind, 0u);
    // A file's identity is the volume's serial number together with both halves of the index. An
    // index alone says nothing across volumes.
    EXPECT_EQ(A.dwVolumeSerialNumber, B.dwVolumeSerialNumber);
    EXPECT_TRUE(A.nFileIndexHigh == B.nFileIndexHigh && A.nFileIndexLow == B.nFileIndexLow) << "one file";
    EXPECT_EQ(A.dwVolumeSerialNumber, C.dwVolumeSerialNumber);
    EXPECT_FALSE(A.nFileIndexHigh == C.nFileIndexHigh && A.nFileIndexLow == C.nFileIndexLow) << "two files";

    FILE_BASIC_INFO Basic;
    ASSERT_TRUE(GetFileInformationByHandleEx(H, FileBasicInfo, &Basic, sizeof Basic));
    // Joins the two 32-bit halves of the FILETIME into the single 64-bit number that
    // FILE_BASIC_INFO uses: high 1 and low 2 give 4294967298. The high half is widened before the
    // shift, since a 32-bit value cannot be shifted by 32.
    const long long Written =
        static_cast<long long>(static_cast<unsigned long long>(A.ftLastWriteTime.dwHighDateTime) << 32 |
                               A.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(Basic.LastWriteTime.QuadPart, Written);
    EXPECT_GE(Basic.ChangeTime.QuadPart, Written) << "a write changes the file";
    // A buffer eight bytes short is refused by its stated size.
    EXPECT_FALSE(GetFileInformationByHandleEx(H, FileBasicInfo, &Basic, sizeof Basic - 8));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
    CloseHandle(Other);
    CloseHandle(Same);
    CloseHandle(H);
    EXPECT_FALSE(GetFileInformationByHandle(H, &A)) << "closed";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Only an empty folder goes; what is in it, or a file, keeps its name.
TEST_F(TFilesContract, RemoveDirectoryRemovesOnlyAnEmptyFolder) {
    // Gives "folder" the content that must block its removal. The fixture makes it without any,
    // and it would otherwise be removed like "empty".
    WriteText("folder\\inside.txt", "x");
    ASSERT_TRUE(CreateDirectoryA(Path("empty").c_str(), nullptr));
    struct TCase {
        const char* Name;
        BOOL Result;
        DWORD Error;
    } Cases[] = {
        {"folder", FALSE, ERROR_DIR_NOT_EMPTY},
        {"file.pck", FALSE, ERROR_DIRECTORY},
        {"missing", FALSE, ERROR_FILE_NOT_FOUND},
        {"empty", TRUE, 0},
    };
    // The codes differ by what stands at the name: a folder with content, a file, or nothing.
    for (const TCase& C : Cases) {
        EXPECT_EQ(RemoveDirectoryA(Path(C.Name).c_str()), C.Result) << C.Name;
        if (!C.Result) {
            EXPECT_EQ(GetLastError(), C.Error) << C.Name;
        }
    }
    EXPECT_EQ(GetFileAttributesA(Path("empty").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadText("folder\\inside.txt"), "x");
}

// Sharing is checked both ways: the first opener's share must admit the second's access, and the
// second's share must admit the reading the first already has. In the third case the first shares
// reading only, so a request to write is refused.
TEST_F(TFilesContract, NoSharingRefusesASecondOpener) {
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
        if (Second != INVALID_HANDLE_VALUE) {
            // Every handle of a case is closed before the next one starts, as a leftover would
            // change what the next opens are allowed.
            CloseHandle(Second);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        }
        CloseHandle(First);
    }
    HANDLE Again = Open("file.pck", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_NE(Again, INVALID_HANDLE_VALUE) << "free again once closed";
    CloseHandle(Again);
}

using TTempPathContract = TContractTest;

// The returned number has two meanings. On success it is the length without the terminating zero,
// otherwise the size needed with it: for a path of 5 characters, 5 and 6. A caller knows it fitted
// when the result is below the size it passed.
TEST_F(TTempPathContract, TempPathFollowsTheWindowsBufferRule) {
    char Buffer[MAX_PATH];
    const DWORD Length = GetTempPathA(MAX_PATH, Buffer);
    ASSERT_GT(Length, 0u);
    EXPECT_EQ(Length, std::strlen(Buffer));
    // Windows ends it with '\'; the stand-in with '/', which its paths take as a separator as well.
    EXPECT_TRUE(Buffer[Length - 1] == '\\' || Buffer[Length - 1] == '/') << Buffer;
    const std::string Whole(Buffer, Length);
    EXPECT_EQ(GetTempPathA(0, nullptr), Length + 1);
    // Fills the buffer with a mark that the path does not start with, so that even a partial write
    // would show.
    std::memset(Buffer, '#', sizeof Buffer);
    EXPECT_EQ(GetTempPathA(Length, Buffer), Length + 1) << "too small by the terminator";
    EXPECT_EQ(Buffer[0], '#') << "a buffer that is too small stays untouched";
    // The smallest size that works: one byte more than the call that just failed.
    ASSERT_EQ(GetTempPathA(Length + 1, Buffer), Length);
    EXPECT_EQ(std::string(Buffer), Whole);
}

using TRegistryContract = TContractTest;

// The fixture for Windows removes this key and its parent by their literal names, so a change here
// has to be made there as well.
const char* const TestKey = "Software\\SetupContractTest\\RunOnce";

TEST_F(TRegistryContract, RunOnceValueIsStoredWholeAndReplaced) {
    const std::string Data = "\"C:\\x\\Rix7ins.tmp\\DelTemp.exe\" CanDeleteTempDir=yes";
    // The order matters: the first round expects to create the key, the second to open it. The
    // shorter text comes second, so a rest of the longer one would be seen.
    for (const std::string& Text : {Data, std::string("short")}) {
        HKEY H = nullptr;
        DWORD Disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TestKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &H, &Disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(Disposition,
                  static_cast<DWORD>(Text == Data ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY));
        // The size given counts the terminating zero: "short" is stored as 6 bytes and must come
        // back as 6.
        ASSERT_EQ(RegSetValueExA(H, "ClearRix7ins.tmp", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(Text.c_str()),
                                 static_cast<DWORD>(Text.size() + 1)),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(H), ERROR_SUCCESS);
        DWORD Type = 0;
        std::string Back;
        ASSERT_TRUE(ReadValue(TestKey, "CLEARRIX7INS.TMP", Type, Back))
            << "names compare without regard to case";
        EXPECT_EQ(Type, static_cast<DWORD>(REG_SZ));
        // The zero is added as a counted string, because appending the literal "\0" would add
        // nothing.
        EXPECT_EQ(Back, Text + std::string(1, '\0')) << "n characters and the terminating zero";
    }
}

// Two handles to one key, one with all rights and one for reading: the right to delete belongs to
// the handle, not to the key.
TEST_F(TRegistryContract, AValueIsDeletedOnceAndOnlyWithTheRightToSetValues) {
    HKEY Key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TestKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &Key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(Key, "ClearRix7ins.tmp", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              ERROR_SUCCESS);
    HKEY Reading = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TestKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                              nullptr, &Reading, nullptr),
              ERROR_SUCCESS);
    // Tried while the value still exists. The successful deletion that follows also proves that
    // this refusal left it in place.
    EXPECT_EQ(RegDeleteValueA(Reading, "ClearRix7ins.tmp"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(Key, "clearrix7ins.TMP"), ERROR_SUCCESS)
        << "names compare without regard to case";
    EXPECT_EQ(RegDeleteValueA(Key, "ClearRix7ins.tmp"), ERROR_FILE_NOT_FOUND);
    DWORD Type = 0;
    std::string Data;
    EXPECT_FALSE(ReadValue(TestKey, "ClearRix7ins.tmp", Type, Data));
    RegCloseKey(Reading);
    RegCloseKey(Key);
}

TEST_F(TRegistryContract, HandlesAreChecked) {
    HKEY Key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TestKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                              nullptr, &Key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(Key, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1), ERROR_ACCESS_DENIED)
        << "opened for reading";
    EXPECT_EQ(RegCloseKey(Key), ERROR_SUCCESS);
    // Registry calls return their code directly, so it is compared here without GetLastError.
    EXPECT_EQ(RegCloseKey(Key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS) << "a predefined key is never closed";
}

using TProcessContract = TContractTest;

TEST_F(TProcessContract, AMissingProgramIsNotStarted) {
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Info{};
    // The quotes keep a space in the folder's path from ending the program's name. The string is
    // not const because CreateProcessA takes a writable command line.
    std::string Missing = "\"" + Path("missing") + "\"";
    // With no application name given, the program is taken from the start of the command line. Its
    // folder exists, hence the file code and not the path code.
    EXPECT_FALSE(CreateProcessA(nullptr, Missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &Startup, &Info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
