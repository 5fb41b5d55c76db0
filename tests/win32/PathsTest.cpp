// The temporary folder, the program's own path, and Windows-1250 names on a UTF-8 file system.

#include "Support.h"
#include "win32/Win32.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "Příliš žluťoučký" in Windows-1250 and in UTF-8.
const std::string CzechAnsi = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD";
// Each accented letter is one byte in Windows-1250 and two in UTF-8, so a path passed on without
// conversion cannot match its counterpart.
const std::string CzechUtf8 = "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD";

// GetTempPathA answers 0 when it fails and the size it needs when the buffer is too small; both
// become an empty string here. On success N leaves out the terminating zero, so N characters are
// the whole path.
std::string TempPath() {
    char Buffer[MAX_PATH];
    DWORD N = GetTempPathA(MAX_PATH, Buffer);
    return N > 0 && N < MAX_PATH ? std::string(Buffer, N) : std::string();
}

using TPathsTest = TWin32Test;

// Success is answered with the length without the terminating zero, a buffer that is too small
// with the size needed including it. The test steps over that border: Length bytes hold the text
// but not the zero, so the answer is Length + 1, and a buffer of Length + 1 gives Length.
TEST_F(TPathsTest, TempPathFollowsTheWindowsBufferRule) {
    ASSERT_EQ(mkdir(Path("temp").c_str(), 0700), 0);
    SetEnv("TMPDIR", Path("temp"));
    const std::string Expected = Path("temp/");
    const DWORD Length = static_cast<DWORD>(Expected.size());
    char Buffer[MAX_PATH];
    // The filler makes a write visible: without it a partly filled buffer could look like an
    // untouched one.
    std::memset(Buffer, '#', sizeof Buffer);

    EXPECT_EQ(GetTempPathA(Length, Buffer), Length + 1) << "too small by the terminator";
    EXPECT_EQ(Buffer[0], '#') << "a buffer that is too small stays untouched";
    EXPECT_EQ(GetTempPathA(0, nullptr), Length + 1);
    ASSERT_EQ(GetTempPathA(Length + 1, Buffer), Length);
    EXPECT_EQ(std::string(Buffer), Expected);

    SetEnv("TMPDIR", Path("temp/"));
    EXPECT_EQ(TempPath(), Expected) << "one separator at the end, not two";
}

// The launcher makes the program's folder the current one when it was started from elsewhere: a folder by its
// Windows-1250 name, and the Windows codes when it cannot.
TEST_F(TPathsTest, SetCurrentDirectoryTakesAnsiNamesAndAnswersWindowsCodes) {
    // The folder is made through POSIX under its UTF-8 name, so the ANSI call below succeeds only
    // if it converts the name.
    ASSERT_EQ(mkdir(Path(CzechUtf8).c_str(), 0700), 0);
    WriteText(Path(CzechUtf8 + "/inner"), "x");
    WriteText(Path("file"), "x");
    // Three things are tried at once: '/' and '\\' mixed in one path, Windows-1250 letters, and a
    // separator at the end.
    ASSERT_TRUE(SetCurrentDirectoryA((FFolder + "\\" + CzechAnsi + "\\").c_str()));
    char Here[4096];
    ASSERT_NE(getcwd(Here, sizeof Here), nullptr);
    EXPECT_EQ(std::string(Here), Path(CzechUtf8));
    // A relative name is found only if the process itself has moved, not just a remembered path.
    EXPECT_NE(GetFileAttributesA("inner"), INVALID_FILE_ATTRIBUTES);

    // A missing last part gives "file not found" and a missing or unusable parent "path not
    // found". A file that exists but is no folder has a code of its own, while the same file as
    // the parent in "file/x" counts as a bad path.
    struct TCase {
        const char* Name;
        DWORD Error;
    } Cases[] = {
        {"missing", ERROR_FILE_NOT_FOUND},
        {"missing/x", ERROR_PATH_NOT_FOUND},
        {"file", ERROR_DIRECTORY},
        {"file/x", ERROR_PATH_NOT_FOUND},
    };
    for (const TCase& C : Cases) {
        EXPECT_FALSE(SetCurrentDirectoryA(Path(C.Name).c_str())) << C.Name;
        EXPECT_EQ(GetLastError(), C.Error) << C.Name;
    }
    ASSERT_NE(getcwd(Here, sizeof Here), nullptr);
    EXPECT_EQ(std::string(Here), Path(CzechUtf8)) << "a failed change keeps the current folder";
}

// Programs are staged in the temporary folder and started from there: a TMPDIR that someone else could
// redirect or write into is refused, as is a name that would break a quoted command line or that a Windows
// path would read as another folder.
TEST_F(TPathsTest, TempPathRefusesATmpdirOthersControl) {
    ASSERT_EQ(mkdir(Path("real").c_str(), 0700), 0);
    ASSERT_EQ(symlink(Path("real").c_str(), Path("link").c_str()), 0);
    WriteText(Path("file"), "x");
    ASSERT_EQ(mkdir(Path("group").c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path("group").c_str(), 0770), 0);
    ASSERT_EQ(mkdir(Path("open").c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path("open").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(Path("sticky-group").c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path("sticky-group").c_str(), 01770), 0);
    ASSERT_EQ(mkdir(Path("a\"b").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("a\\b").c_str(), 0700), 0);
    struct TCase {
        std::string Name;
        DWORD Error;
    } Cases[] = {
        {"link", ERROR_ACCESS_DENIED},  {"link/", ERROR_ACCESS_DENIED}, {"file", ERROR_ACCESS_DENIED},
        {"group", ERROR_ACCESS_DENIED}, {"open", ERROR_ACCESS_DENIED},  {"sticky-group", ERROR_ACCESS_DENIED},
        {"a\"b", ERROR_INVALID_NAME},   {"a\\b", ERROR_INVALID_NAME}, // a separator in a Windows path: the
                                                                      // folder b in a
    };
    char Buffer[MAX_PATH];
    for (const TCase& C : Cases) {
        SetEnv("TMPDIR", Path(C.Name));
        SetLastError(0);
        EXPECT_EQ(GetTempPathA(MAX_PATH, Buffer), 0u) << C.Name;
        EXPECT_EQ(GetLastError(), C.Error) << C.Name;
    }
    // A relative path names a folder below whatever folder the program was started in.
    for (const char* Relative : {".", "real", "./real", "../real"}) {
        SetEnv("TMPDIR", Relative);
        SetLastError(0);
        EXPECT_EQ(GetTempPathA(MAX_PATH, Buffer), 0u) << Relative;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME)) << Relative;
    }
    SetEnv("TMPDIR", Path("real"));
    EXPECT_EQ(TempPath(), Path("real/")) << "the folder itself is fine";
    SetEnv("TMPDIR", Path("missing"));
    EXPECT_EQ(TempPath(), Path("missing/")) << "a missing folder is answered and fails where it is used";

    if (geteuid() != 0) return; // only root can give a folder away
    ASSERT_EQ(chown(Path("real").c_str(), 65534, 65534), 0);
    SetEnv("TMPDIR", Path("real"));
    EXPECT_EQ(GetTempPathA(MAX_PATH, Buffer), 0u) << "a folder of another user";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Without TMPDIR the folder lies below XDG_CACHE_HOME. "cache" does not exist yet either, so the
// first call has to make both levels before it answers.
TEST_F(TPathsTest, PrivateTempFolderIsCreatedForTheUserOnly) {
    SetEnv("TMPDIR", std::nullopt);
    SetEnv("XDG_CACHE_HOME", Path("cache"));
    EXPECT_EQ(TempPath(), Path("cache/win32-temp/"));
    struct stat St;
    // lstat looks at the entry itself, so a link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(lstat(Path("cache/win32-temp").c_str(), &St), 0);
    EXPECT_TRUE(S_ISDIR(St.st_mode));
    EXPECT_EQ(St.st_mode & 0777, 0700u);
    EXPECT_EQ(TempPath(), Path("cache/win32-temp/")) << "found again on the next call";
}

// A TMPDIR everyone shares, /tmp above all, is passed over for the private folder, whoever owns it; a link to
// one is still refused.
TEST_F(TPathsTest, ASharedTmpdirGivesThePrivateFolder) {
    SetEnv("XDG_CACHE_HOME", Path("cache"));
    ASSERT_EQ(mkdir(Path("shared").c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path("shared").c_str(), 01777), 0);
    for (const std::string& Shared : {std::string("/tmp"), std::string("/tmp/"), Path("shared")}) {
        SetEnv("TMPDIR", Shared);
        EXPECT_EQ(TempPath(), Path("cache/win32-temp/")) << Shared;
    }
    if (geteuid() == 0) {
        ASSERT_EQ(chown(Path("shared").c_str(), 65534, 65534), 0);
        SetEnv("TMPDIR", Path("shared"));
        EXPECT_EQ(TempPath(), Path("cache/win32-temp/")) << "shared, and another user's";
    }
    ASSERT_EQ(symlink("/tmp", Path("to-tmp").c_str()), 0);
    SetEnv("TMPDIR", Path("to-tmp"));
    char Buffer[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, Buffer), 0u) << "a link to a shared folder";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// The link leads to a private folder of the same user, so only the fact that it is a link can
// cause the refusal.
TEST_F(TPathsTest, PrivateTempFolderRefusesALinkOrAForeignFolder) {
    SetEnv("TMPDIR", std::nullopt);
    SetEnv("XDG_CACHE_HOME", Path("cache"));
    ASSERT_EQ(mkdir(Path("cache").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(symlink(Path("elsewhere").c_str(), Path("cache/win32-temp").c_str()), 0);
    char Buffer[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, Buffer), 0u) << "a planted link";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    if (geteuid() != 0) return; // only root can give the folder away
    // The link has to go first, as mkdir fails on a name that exists. A real folder with the right
    // mode takes its place, and then only the owner is wrong.
    ASSERT_EQ(unlink(Path("cache/win32-temp").c_str()), 0);
    ASSERT_EQ(mkdir(Path("cache/win32-temp").c_str(), 0700), 0);
    ASSERT_EQ(chown(Path("cache/win32-temp").c_str(), 65534, 65534), 0);
    EXPECT_EQ(GetTempPathA(MAX_PATH, Buffer), 0u) << "a folder of another user";
}

// Creates through the ANSI calls, looks through POSIX, and then reads the names back through the
// ANSI calls, so both directions of the conversion are covered.
TEST_F(TPathsTest, CzechNamesRoundTrip) {
    const std::string Folder = FFolder + "\\" + CzechAnsi;
    ASSERT_TRUE(CreateDirectoryA(Folder.c_str(), nullptr));
    struct stat St;
    ASSERT_EQ(stat(Path(CzechUtf8).c_str(), &St), 0) << "stored under its UTF-8 name";

    const std::string File = Folder + "\\" + CzechAnsi + ".txt";
    HANDLE H =
        CreateFileA(File.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    CloseHandle(H);
    WIN32_FIND_DATAA Data;
    // The file was made as ".txt": the pattern has to match without regard to case, and the name
    // found has to come back in Windows-1250.
    HANDLE Find = FindFirstFileA((Folder + "\\*.TXT").c_str(), &Data);
    ASSERT_NE(Find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::string(Data.cFileName), CzechAnsi + ".txt");
    FindClose(Find);

    // A temporary folder that others can write into is refused, so the mode is set here and does
    // not depend on what CreateDirectoryA chose.
    ASSERT_EQ(chmod(Path(CzechUtf8).c_str(), 0700), 0);
    SetEnv("TMPDIR", Path(CzechUtf8));
    // The variable holds UTF-8, the answer is Windows-1250: the name is converted on the way out
    // as well.
    EXPECT_EQ(TempPath(), FFolder + "/" + CzechAnsi + "/");
}

TEST_F(TPathsTest, ModuleFileNameIsThisProgram) {
    char Buffer[MAX_PATH];
    DWORD N = GetModuleFileNameA(nullptr, Buffer, MAX_PATH);
    ASSERT_GT(N, 0u);
    std::string Name(Buffer, N);
    // "win32_test" has 10 characters. A shorter name would make the subtraction wrap around and
    // substr throw.
    EXPECT_EQ(Name.substr(Name.size() - 10), "win32_test");

    char Small[5];
    // Five bytes hold four characters and the zero. The answer is the buffer's size, 5, not the 4
    // characters copied, so only the error code tells a cut name from a whole one.
    EXPECT_EQ(GetModuleFileNameA(nullptr, Small, sizeof Small), sizeof Small);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(Small), Name.substr(0, 4)) << "truncated and terminated";
}

} // namespace

namespace {
// A temporary folder the code page cannot spell (a Danish or a Russian home, a TMPDIR in Chinese) gives a
// private folder whose path it spells: in the session's runtime folder, else /tmp/win32-temp-<uid>.
TEST_F(TPathsTest, ATempFolderTheCodePageCannotSpellGivesOneItCan) {
    ASSERT_EQ(mkdir(Path("runtime").c_str(), 0700), 0);
    const std::string Tmp = "/tmp/win32-temp-" + std::to_string(geteuid()) + "/";
    struct stat Before;
    const bool Existed = lstat(Tmp.c_str(), &Before) == 0;
    const struct {
        const char* What;
        std::optional<std::string> Tmpdir, Runtime;
        std::string Expected;
    } Cases[] = {
        {"a Danish home", std::nullopt, Path("runtime"), Path("runtime/win32-temp/")},
        {"a Russian TMPDIR", Path("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"), Path("runtime"),
         Path("runtime/win32-temp/")},
        {"no runtime folder", std::nullopt, std::nullopt, Tmp},
        {"a runtime folder it cannot spell either", Path("\xE6\xBC\x94"), Path("\xE6\xBC\x94"), Tmp},
    };
    ASSERT_EQ(mkdir(Path("h\xC3\xA5se").c_str(), 0700), 0);
    SetEnv("XDG_CACHE_HOME", Path("h\xC3\xA5se/.cache"));
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        if (C.Tmpdir) mkdir(C.Tmpdir->c_str(), 0700);
        SetEnv("TMPDIR", C.Tmpdir);
        SetEnv("XDG_RUNTIME_DIR", C.Runtime);
        EXPECT_EQ(TempPath(), C.Expected);
        struct stat St;
        ASSERT_EQ(lstat(C.Expected.c_str(), &St), 0);
        EXPECT_EQ(St.st_mode & 07777, 0700u);
        EXPECT_EQ(St.st_uid, geteuid());
    }
    // Another user's folder at the predictable name is not taken.
    if (geteuid() == 0) {
        const std::string Planted = "/tmp/win32-temp-" + std::to_string(geteuid());
        ASSERT_EQ(chown(Planted.c_str(), 65534, 65534), 0);
        SetEnv("XDG_RUNTIME_DIR", std::nullopt);
        char Buffer[MAX_PATH];
        EXPECT_EQ(GetTempPathA(MAX_PATH, Buffer), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
        ASSERT_EQ(chown(Planted.c_str(), 0, 0), 0);
    }
    if (!Existed) rmdir(Tmp.c_str());
}
} // namespace
