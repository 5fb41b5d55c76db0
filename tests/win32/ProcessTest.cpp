// Starting programs by command line, and opening documents with the desktop's opener.

#include "Support.h"
#include "win32/Win32.h"
#include "win32/posix/Posix.h"
#include "win32/posix/Spawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts shell scripts as programs from the test's temporary folder. A script reports by writing a
// file beside itself, since a started program is not a child whose exit the test could wait for.
class TProcessTest : public TWin32Test {
  protected:
    // A program written the way the launcher writes its copies: through CreateFileA with the ".exe" name.
    void WriteProgram(const std::string& Name, const std::string& Text) {
        HANDLE H = CreateFileA(Path(Name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(H, INVALID_HANDLE_VALUE);
        DWORD Written = 0;
        ASSERT_TRUE(WriteFile(H, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr));
        // Closed before the program is started: Linux refuses to execute a file that is still open
        // for writing (ETXTBSY).
        CloseHandle(H);
    }
    // Line is a copy because CreateProcessA takes a writable buffer. After a success the caller
    // owns both handles in Info.
    BOOL Start(std::string Line, PROCESS_INFORMATION& Info) {
        STARTUPINFOA StartInfo;
        std::memset(&StartInfo, 0, sizeof StartInfo);
        std::memset(&Info, 0, sizeof Info);
        StartInfo.cb = 68;
        StartInfo.dwFlags = STARTF_USESHOWWINDOW;
        StartInfo.wShowWindow = SW_SHOW;
        return CreateProcessA(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &StartInfo,
                              &Info);
    }
};

TEST(TCommandLineTest, SplitsByTheWindowsRules) {
    struct TCase {
        const char* Line;
        std::vector<std::string> Words;
    } Cases[] = {
        {"\"C:\\Program Files\\a b\\setup\" CanDeleteTempDir=yes",
         {"C:\\Program Files\\a b\\setup", "CanDeleteTempDir=yes"}},
        {"  prog  ", {"prog"}},
        {"C:\\dir\\prog a\\b\\c", {"C:\\dir\\prog", "a\\b\\c"}},
        {"prog \"two words\" x\"y z\"", {"prog", "two words", "xy z"}},
        {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
        {"prog \"a\\\\\" b", {"prog", "a\\", "b"}},
        {"prog \"x\"\"y\"", {"prog", "x\"y"}},
        {"prog \"\"", {"prog", ""}},
        {"\"open quote prog", {"open quote prog"}},
        {"\"a\\\"b c", {"a\\", "b", "c"}},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Posix::SplitCommandLine(C.Line), C.Words) << C.Line;
}

TEST_F(TProcessTest, QuotedPathWithSpacesGetsExeAndArguments) {
    ASSERT_EQ(mkdir(Path("Rix7ins tmp").c_str(), 0755), 0);
    // printf repeats its format, so each argument ends in '|' and the borders between words show.
    // The echo comes last because WaitForFile takes a final newline as the end of the output.
    WriteProgram("Rix7ins tmp/kvrx10d.exe",
                 "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args\"; echo >> \"$0.args\"\n");
    PROCESS_INFORMATION Info;
    std::string Line = "\"" + FFolder + "\\Rix7ins tmp\\kvrx10d\" CanDeleteTempDir=yes \"two words\"";
    ASSERT_TRUE(Start(Line, Info)) << GetLastError();
    EXPECT_GT(Info.dwProcessId, 0u);
    EXPECT_TRUE(CloseHandle(Info.hProcess));
    EXPECT_TRUE(CloseHandle(Info.hThread));
    ASSERT_TRUE(WaitForFile(Path("Rix7ins tmp/kvrx10d.exe.args")));
    EXPECT_EQ(ReadText(Path("Rix7ins tmp/kvrx10d.exe.args")), "CanDeleteTempDir=yes|two words|\n");
    // Nothing of ours is left to reap: the middle process was reaped, the program belongs to init.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    // A child still running would have given 0 and an unreaped one its pid; ECHILD means there is
    // no child at all.
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(TProcessTest, StartFailuresCarryWindowsCodes) {
    WriteText(Path("plain.exe"), "#!/bin/sh\n", 0644);
    // Executable, but with no "#!" line, so exec fails with ENOEXEC. The expected code also shows
    // that no shell is tried instead, as execvp would do.
    WriteText(Path("noshebang.exe"), "echo hi\n", 0755);
    struct TCase {
        std::string Line;
        DWORD Error;
    } Cases[] = {
        {"\"" + Path("missing") + "\"", ERROR_FILE_NOT_FOUND},
        {"\"" + Path("nofolder/setup") + "\"", ERROR_PATH_NOT_FOUND},
        {"\"" + Path("plain") + "\"", ERROR_ACCESS_DENIED},
        {"\"" + Path("noshebang") + "\" x", ERROR_BAD_EXE_FORMAT},
        {"\"" + FFolder + "\"", ERROR_FILE_NOT_FOUND}, // the folder gets ".exe" and then is missing
    };
    for (const TCase& C : Cases) {
        PROCESS_INFORMATION Info;
        EXPECT_FALSE(Start(C.Line, Info)) << C.Line;
        EXPECT_EQ(GetLastError(), C.Error) << C.Line;
    }
}

namespace {
// FormatMessageA returns the length without the terminating zero, and 0 when it fails, so a code
// without a text gives an empty string and the unset buffer is not read.
std::string SystemText(DWORD Code) {
    char Text[512];
    DWORD N = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Code, 0,
                             Text, sizeof Text, nullptr);
    return std::string(Text, N);
}
} // namespace

// A start the user's process limit refuses is Windows' "cannot start another process"; an environment too
// large for the system has no Windows code and is told in the system's own words.
TEST_F(TProcessTest, StartFailuresOfTheSystemSayWhatHappened) {
    WriteText(Path("prog.exe"), "#!/bin/sh\n", 0755);
    const std::string Line = "\"" + Path("prog") + "\"";
    // The limit is set in the probe because it would stay with the test process. The probe runs
    // unprivileged because Linux does not hold root to RLIMIT_NPROC.
    EXPECT_EQ(RunProbe({"start-limited", Line}, true).Output, std::to_string(ERROR_NO_PROC_SLOTS));
    EXPECT_EQ(SystemText(ERROR_NO_PROC_SLOTS), "The system cannot start another process at this time.\r\n");

    // Linux takes at most 128 KiB in one environment string (with 4 KiB pages), and this one
    // passes 200000 bytes. The first zero below ends the string, the second the block.
    std::string Environment = "BIG=" + std::string(200000, 'x');
    Environment += '\0';
    Environment += '\0';
    STARTUPINFOA StartInfo;
    std::memset(&StartInfo, 0, sizeof StartInfo);
    StartInfo.cb = sizeof StartInfo;
    PROCESS_INFORMATION Info;
    std::string Command = Line;
    EXPECT_FALSE(CreateProcessA(nullptr, Command.data(), nullptr, nullptr, FALSE, 0, Environment.data(),
                                nullptr, &StartInfo, &Info));
    // Kept at once, since later calls, FormatMessageA among them, may change the last error.
    const DWORD Error = GetLastError();
    EXPECT_EQ(Error, Posix::ErrnoCodeBase + E2BIG);
    EXPECT_EQ(SystemText(Error), "Argument list too long.\r\n");
}

// Every failure the system can report reaches the user with a text: a Windows code that has one, or the
// system's own words.
TEST(TSystemTexts, EveryErrnoGetsACodeWithAText) {
    for (int Errno = 1; Errno < 134; ++Errno) {
        if (std::strstr(std::strerror(Errno), "Unknown error") != nullptr) continue; // no such errno here
        const DWORD Code = Posix::ErrorFromErrno(Errno);
        const std::string Text = SystemText(Code);
        // A full stop with its line end, ".\r\n", is already 3 characters, so a longer text has
        // words in it.
        EXPECT_GT(Text.size(), 3u) << "errno " << Errno << " as " << Code;
        EXPECT_EQ(Text.find("Unknown error"), std::string::npos) << "errno " << Errno;
    }
    EXPECT_EQ(Posix::ErrorFromErrno(EIO), static_cast<DWORD>(ERROR_IO_DEVICE));
    EXPECT_EQ(SystemText(Posix::ErrorFromErrno(EAGAIN)), "Resource temporarily unavailable.\r\n");
}

TEST_F(TProcessTest, StartedProgramOutlivesTheStarter) {
    // exec keeps the process number, so the number the shell wrote is that of the running sleep.
    WriteProgram("sleeper.exe", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 30\n");
    EXPECT_EQ(RunProbe({"start", "\"" + Path("sleeper") + "\""}).Output, "0");
    ASSERT_TRUE(WaitForFile(Path("sleeper.exe.pid")));
    pid_t Pid = std::stoi(ReadText(Path("sleeper.exe.pid")));
    // The starter has exited; the program runs on in a session of its own.
    EXPECT_EQ(kill(Pid, 0), 0);
    EXPECT_NE(getsid(Pid), getsid(0));
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Fields;
    std::getline(Stat, Fields);
    // kill with signal 0 succeeds for a zombie too, so the state is read as well. It follows the
    // program name in parentheses, which may itself hold a ')', hence the search from the end: in
    // "123 (sleep) S 1" the state is two characters after the last one.
    EXPECT_NE(Fields.substr(Fields.rfind(')') + 2, 1), "Z");
    kill(Pid, SIGTERM);
}

// Puts a script named xdg-open first in PATH that appends its arguments, one to a line, to the
// file "opened", so the tests see what the opener was given without a desktop.
class TShellTest : public TWin32Test {
  protected:
    void SetUp() override {
        TWin32Test::SetUp();
        ASSERT_EQ(mkdir(Path("bin").c_str(), 0755), 0);
        WriteText(Path("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + Path("opened") + "\"\n",
                  0755);
        SetEnv("PATH", Path("bin") + ":" + getenv("PATH"));
        ASSERT_EQ(mkdir(Path("medium").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Path("medium/Profil").c_str(), 0755), 0);
        WriteText(Path("medium/Profil/Default.htm"), "<html></html>");
        ASSERT_EQ(chdir(Path("medium").c_str()), 0);
    }
    // ShellExecuteA's handle is really a number: above 32 is success, anything lower an error,
    // such as 2 for a missing file and 3 for a missing folder.
    std::uintptr_t Open(const char* File) {
        return reinterpret_cast<std::uintptr_t>(
            ShellExecuteA(nullptr, "Open", File, nullptr, nullptr, SW_SHOWMAXIMIZED));
    }
};

TEST_F(TShellTest, MissingDocumentIsRefusedAtOnce) {
    EXPECT_EQ(Open("Profil/Missing.htm"), 2u);
    EXPECT_EQ(Open("Missing/Default.htm"), 3u);
    EXPECT_LE(Open(nullptr), 32u);
    // Had the refusals started the opener, its lines would come before the next one.
    EXPECT_GT(Open("Profil/Default.htm"), 32u);
    ASSERT_TRUE(WaitForFile(Path("opened")));
    EXPECT_EQ(ReadText(Path("opened")), Path("medium/Profil/Default.htm") + "\n");
}

TEST_F(TShellTest, DocumentPathIsHandedOverAbsolute) {
    // Relative to the working folder set in SetUp and written with a backslash; the opener must
    // still get a full path with slashes.
    EXPECT_GT(Open("Profil\\Default.htm"), 32u);
    ASSERT_TRUE(WaitForFile(Path("opened")));
    EXPECT_EQ(ReadText(Path("opened")), Path("medium/Profil/Default.htm") + "\n");
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child left to reap";
}

} // namespace
