// The next start, on Linux: the run-once program takes the cleaner's entry out of the registry store and
// starts it, and the cleaner removes the staging folder it was started from, without following links out of
// it.

#include "support/WaitFor.h"
#include "win32/Win32.h"
#include "win32/posix/RegistryStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Both lists are addressed by full key names, root included, as RegistryStore takes them.
const char* const RunOnceKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* const UserRunOnceKey = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// std::system returns a wait status, not the exit code; WEXITSTATUS extracts the code the tests
// compare, such as 2 for a refusal.
int Shell(const std::string& Command) {
    return WEXITSTATUS(std::system(Command.c_str()));
}

// symlink_status looks at the link itself, so a link whose target is gone still counts as present.
// The wait is needed because the run-once program's return does not tell that the cleaner has
// finished.
bool WaitGone(const fs::path& P) {
    return WaitFor([&] { return !fs::exists(fs::symlink_status(P)); });
}

// Each test gets its own tree under /tmp: a staging folder holding a copy of the cleaner, a file,
// a subfolder and two links, and beside it the Outside folder the links lead to. The registry
// store lies in the same tree.
class RunOnce : public ::testing::Test {
  protected:
    fs::path Root, Staging, Outside;
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char Pattern[] = "/tmp/runonce-test-XXXXXX";
        Root = mkdtemp(Pattern);
        Staging = Root / "temp/Rix7ins.tmp";
        Outside = Root / "outside";
        fs::create_directories(Staging / "sub");
        fs::create_directories(Outside);
        std::ofstream(Outside / "keep.txt") << "keep";
        fs::copy_file(DELTEMP_PROGRAM, Staging / "DelTemp.exe");
        std::ofstream(Staging / "kvrx10d.exe") << "setup";
        // One link to a folder and one to a file: a removal that followed either could reach
        // keep.txt.
        fs::create_directory_symlink(Outside, Staging / "sub/link");
        fs::create_symlink(Outside / "keep.txt", Staging / "file-link");
        // Set before the first RegistryStore call of a test, and inherited by the programs Shell
        // starts, so test and programs share one store.
        setenv("WIN32_REGISTRY_ROOT", (Root / "registry").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(Root); }
};

} // namespace

TEST_F(RunOnce, TheCleanerEntryRunsOnceAndRemovesOnlyTheStagingFolder) {
    // The quotes keep the path apart from the argument. The folder part has forward slashes and
    // the last separator is a backslash, so the run-once program has to cope with both in one
    // path.
    std::string Entry = "\"" + Staging.string() + "\\DelTemp.exe\" CanDeleteTempDir=yes";
    // The terminating zero is stored as part of the REG_SZ data, hence the explicit '\0'.
    ASSERT_EQ(RegistryStore::SetValue(RunOnceKey, "ClearRix7ins.tmp", REG_SZ, std::string(Entry) + '\0'),
              ERROR_SUCCESS);
    EXPECT_EQ(Shell(RUNONCE_PROGRAM), 0);
    EXPECT_TRUE(RegistryStore::ListValues(RunOnceKey).empty()) << "the entry is taken out before it runs";
    EXPECT_TRUE(WaitGone(Staging));
    EXPECT_TRUE(fs::exists(Outside / "keep.txt")) << "nothing outside the staging folder is removed";
    EXPECT_TRUE(fs::exists(Root / "temp"));
    EXPECT_EQ(Shell(RUNONCE_PROGRAM), 0) << "nothing left to run";
}

// A subkey of the cleaner's entry's name, which Windows allows beside it, neither stops the entry from being
// written nor from running; the subkey stays.
TEST_F(RunOnce, TheCleanerEntryRunsBesideASubkeyOfItsName) {
    const std::string SubKey = std::string(RunOnceKey) + "\\ClearRix7ins.tmp";
    ASSERT_EQ(RegistryStore::SetValue(SubKey, "inner", REG_SZ, std::string("x") + '\0'), ERROR_SUCCESS);
    std::string Entry = "\"" + Staging.string() + "\\DelTemp.exe\" CanDeleteTempDir=yes";
    ASSERT_EQ(RegistryStore::SetValue(RunOnceKey, "ClearRix7ins.tmp", REG_SZ, Entry + '\0'), ERROR_SUCCESS);
    EXPECT_EQ(Shell(RUNONCE_PROGRAM), 0);
    EXPECT_TRUE(WaitGone(Staging));
    EXPECT_TRUE(RegistryStore::ListValues(RunOnceKey).empty());
    EXPECT_EQ(RegistryStore::ListValues(SubKey).size(), 1u) << "the subkey and its value stay";
}

// The user's own list, where the launcher puts the cleaner for a user without administrator rights, runs too,
// after the machine's: the order shows in the complaints about two programs that cannot be started.
TEST_F(RunOnce, TheUsersListRunsAfterTheMachines) {
    std::string Entry = "\"" + Staging.string() + "\\DelTemp.exe\" CanDeleteTempDir=yes";
    ASSERT_EQ(RegistryStore::SetValue(UserRunOnceKey, "ClearRix7ins.tmp", REG_SZ, Entry + '\0'),
              ERROR_SUCCESS);
    ASSERT_EQ(RegistryStore::SetValue(UserRunOnceKey, "UserMissing", REG_SZ,
                                      "\"" + (Root / "missing").string() + "\"" + '\0'),
              ERROR_SUCCESS);
    // Written after the user's values yet expected first in the output, so the order of writing
    // cannot account for the order of running.
    ASSERT_EQ(RegistryStore::SetValue(RunOnceKey, "MachineMissing", REG_SZ,
                                      "\"" + (Root / "missing").string() + "\"" + '\0'),
              ERROR_SUCCESS);
    const fs::path Errors = Root / "errors";
    // The errors file lies outside the staging folder, so the cleaner does not take it away. The
    // exit code is 1 because two entries fail, even though the cleaner's entry starts.
    EXPECT_EQ(Shell(std::string(RUNONCE_PROGRAM) + " 2>'" + Errors.string() + "'"), 1);
    std::ifstream In(Errors);
    std::string Said{std::istreambuf_iterator<char>(In), {}};
    EXPECT_EQ(Said, "win32-runonce: MachineMissing could not be started (error 2).\n"
                    "win32-runonce: UserMissing could not be started (error 2).\n");
    EXPECT_TRUE(RegistryStore::ListValues(RunOnceKey).empty());
    EXPECT_TRUE(RegistryStore::ListValues(UserRunOnceKey).empty());
    EXPECT_TRUE(WaitGone(Staging)) << "the cleaner ran from the user's list";
    EXPECT_TRUE(fs::exists(Outside / "keep.txt"));
}

// Exit code 2 is expected for no argument, for a wrong value, and for the right argument given to
// a copy lying in temp instead of the staging folder. The shell waits for each run, so the files
// can be checked at once.
TEST_F(RunOnce, TheCleanerRefusesAnyOtherArgumentOrFolder) {
    EXPECT_EQ(Shell("'" + (Staging / "DelTemp.exe").string() + "' 2>/dev/null"), 2);
    EXPECT_EQ(Shell("'" + (Staging / "DelTemp.exe").string() + "' CanDeleteTempDir=no 2>/dev/null"), 2);
    fs::copy_file(DELTEMP_PROGRAM, Root / "temp/DelTemp.exe");
    EXPECT_EQ(Shell("'" + (Root / "temp/DelTemp.exe").string() + "' CanDeleteTempDir=yes 2>/dev/null"), 2);
    EXPECT_TRUE(fs::exists(Staging / "kvrx10d.exe"));
    EXPECT_TRUE(fs::exists(Root / "temp/DelTemp.exe"));
}

// A folder mounted inside the staging folder (a bind mount of the same file system, a tmpfs) is someone
// else's: the cleaner leaves it with what is in it, names it, and ends with an error. So it does when the
// staging folder itself is a mount point.
TEST_F(RunOnce, TheCleanerLeavesWhatIsMountedInsideAndSaysSo) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can mount";
    std::vector<fs::path> Mounts;
    struct TUnmount {
        std::vector<fs::path>& Mounts;
        ~TUnmount() {
            for (auto It = Mounts.rbegin(); It != Mounts.rend(); ++It)
                umount2(It->c_str(), MNT_DETACH);
        }
    } Unmount{Mounts};
    auto Mount = [&](const char* Source, const fs::path& Target, const char* Type, unsigned long Flags) {
        fs::create_directories(Target);
        if (mount(Source, Target.c_str(), Type, Flags, nullptr) != 0) return false;
        Mounts.push_back(Target);
        return true;
    };
    const fs::path Bound = Staging / "bound", Memory = Staging / "sub/memory";
    if (!Mount(Outside.c_str(), Bound, nullptr, MS_BIND) || !Mount("tmpfs", Memory, "tmpfs", 0))
        GTEST_SKIP() << "mounts are not allowed here";
    std::ofstream(Memory / "inside.txt") << "keep";
    const fs::path Errors = Root / "errors";
    auto Clean = [&] {
        int Code = Shell("'" + (Staging / "DelTemp.exe").string() + "' CanDeleteTempDir=yes 2>'" +
                         Errors.string() + "'");
        std::ifstream In(Errors);
        return std::make_pair(Code, std::string{std::istreambuf_iterator<char>(In), {}});
    };

    auto [Code, Said] = Clean();
    EXPECT_EQ(Code, 1);
    EXPECT_NE(Said.find(Bound.string() + " was left: another file system is mounted there."),
              std::string::npos)
        << Said;
    EXPECT_NE(Said.find(Memory.string() + " was left"), std::string::npos) << Said;
    EXPECT_TRUE(fs::exists(Outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(Bound / "keep.txt")) << "still mounted, contents and all";
    EXPECT_TRUE(fs::exists(Memory / "inside.txt"));
    EXPECT_FALSE(fs::exists(Staging / "kvrx10d.exe")) << "the rest is removed";
    EXPECT_FALSE(fs::exists(fs::symlink_status(Staging / "file-link")));

    for (auto It = Mounts.rbegin(); It != Mounts.rend(); ++It)
        ASSERT_EQ(umount2(It->c_str(), 0), 0);
    Mounts.clear();
    fs::copy_file(DELTEMP_PROGRAM, Staging / "DelTemp.exe", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(Mount(Staging.c_str(), Staging, nullptr, MS_BIND));
    std::tie(Code, Said) = Clean();
    EXPECT_EQ(Code, 1);
    EXPECT_NE(Said.find(Staging.string() + " was left"), std::string::npos) << Said;
    EXPECT_TRUE(fs::exists(Staging / "DelTemp.exe"))
        << "a staging folder that is a mount point is left whole";
}
