// A user without administrator rights: the machine's run-once list is a key the user may not write, so the
// cleaner goes into the user's own list, and the next log-on runs it from there. The launcher and the runner
// run as such a user: as root, through setpriv as nobody, with the machine's key left to root; otherwise as
// the user running the tests, with the machine's key made read-only.

#include "FaultFixture.h"

#include <unistd.h>

namespace {

class TRunOnceRightsTest : public TFaultTest {
  protected:
    fs::path UserTemp, UserRegistry, Out;
    bool AsNobody = geteuid() == 0;

    void SetUp() override {
        TFaultTest::SetUp();
        if (AsNobody && access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "running as root needs setpriv";
        UserTemp = Root / "user-temp";
        UserRegistry = Root / "user-registry";
        Out = Root / "out";
        for (const fs::path& Folder : {UserTemp, UserRegistry, Out}) {
            fs::create_directories(Folder);
            fs::permissions(Folder, fs::perms::owner_all);
            if (AsNobody) {
                ASSERT_EQ(chown(Folder.c_str(), 65534, 65534), 0);
            }
        }
        fs::permissions(Root, fs::perms(0755));
        WriteAll(Medium / "SetupDat/kvrx10d.pck", "#!/bin/sh\necho started > '" + Started().string() + "'\n");
        fs::copy_file(DELTEMP, Medium / "SetupDat/DelTemp.pck");
    }

    fs::path Started() const { return Out / "setup.started"; }
    fs::path Key(const std::string& RootKey) const {
        return UserRegistry / RootKey / "SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce";
    }
    // A root key that exists and that the user may not write into.
    void Refuse(const std::string& RootKey) {
        fs::create_directories(UserRegistry / RootKey);
        fs::permissions(UserRegistry / RootKey, fs::perms(0555));
    }
    TRun AsUser(const std::string& Program, const std::vector<std::string>& Args, const fs::path& Cwd) {
        std::vector<std::string> All;
        if (AsNobody) All = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        All.push_back(Program);
        All.insert(All.end(), Args.begin(), Args.end());
        return TFaultTest::Program(
            All, {{"TMPDIR", UserTemp.string()}, {"WIN32_REGISTRY_ROOT", UserRegistry.string()}}, Cwd);
    }
};

TEST_F(TRunOnceRightsTest, WithoutRightsToTheMachinesListTheUsersListTakesTheCleaner) {
    Refuse("HKEY_LOCAL_MACHINE");
    TRun Run = AsUser(FAULT_DRIVER, {"install"}, Medium);
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Run.Last("closed"), "1") << Run.Out;
    EXPECT_TRUE(Run.Boxes.empty()) << Run.Out;
    EXPECT_EQ(ReadAll(Key("HKEY_CURRENT_USER") / "ClearRix7ins.tmp"),
              "1\n\"" + UserTemp.string() + "/Rix7ins.tmp\\DelTemp.exe\" CanDeleteTempDir=yes" + '\0');
    EXPECT_FALSE(fs::exists(Key("HKEY_LOCAL_MACHINE")));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Started()); })) << "the setup program was started";

    TRun Next = AsUser(RUNONCE, {}, Out);
    EXPECT_EQ(Next.Status, 0) << Next.Err;
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(UserTemp / "Rix7ins.tmp"); })) << "the cleaner ran";
    EXPECT_TRUE(fs::is_empty(Key("HKEY_CURRENT_USER"))) << "its entry was taken out";
    EXPECT_TRUE(fs::is_directory(UserTemp));
}

TEST_F(TRunOnceRightsTest, WithoutRightsToEitherListTheUserIsToldAndTheSetupStillStarts) {
    Refuse("HKEY_LOCAL_MACHINE");
    Refuse("HKEY_CURRENT_USER");
    TRun Run = AsUser(FAULT_DRIVER, {"install"}, Medium);
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Run.Last("closed"), "1") << Run.Out;
    EXPECT_EQ(Run.Boxes, std::vector<std::string>{
                             "0 " + Ansi("Program pro úklid nelze zapsat do seznamu programů "
                                         "spouštěných při příštím startu, dočasné kopie ve složce " +
                                         UserTemp.string() + "/Rix7ins.tmp proto zůstanou na disku.")});
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Started()); })) << "the setup program was started";
    EXPECT_FALSE(fs::exists(Key("HKEY_LOCAL_MACHINE")));
    EXPECT_FALSE(fs::exists(Key("HKEY_CURRENT_USER")));
    EXPECT_TRUE(fs::exists(UserTemp / "Rix7ins.tmp/DelTemp.exe"));
}

// A store that others control is refused as Windows refuses a key the user has no rights to (error 5), list
// by list: the cleaner goes into the user's list when only the machine's is theirs, and without either the
// user is told that the copies stay, and the setup program starts all the same. Nothing is written into such
// a folder.
TEST_F(TRunOnceRightsTest, AStoreOthersControlTakesNoValue) {
    const std::string Stay = "0 " + Ansi("Program pro úklid nelze zapsat do seznamu programů spouštěných při "
                                         "příštím startu, dočasné kopie ve složce " +
                                         UserTemp.string() + "/Rix7ins.tmp proto zůstanou na disku.");
    struct TCase {
        const char* Name;
        std::string Folder; // below the store
        fs::perms Perms;
        bool Foreign;      // another user's (as root only)
        const char* Takes; // the list that takes the cleaner, or ""
    } Cases[] = {
        {"a store everyone may write", "", fs::perms(0777), false, ""},
        {"a store the group may write", "", fs::perms(0770), false, ""},
        {"a machine's list everyone may write", "HKEY_LOCAL_MACHINE", fs::perms(0777), false,
         "HKEY_CURRENT_USER"},
        {"a store of another user's that everyone may write", "", fs::perms(0777), true, ""},
        {"a machine's list of another user's", "HKEY_LOCAL_MACHINE", fs::perms(0755), true,
         "HKEY_CURRENT_USER"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Foreign && !AsNobody) continue;
        for (const char* List : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"})
            fs::remove_all(UserRegistry / List);
        fs::remove_all(UserTemp / "Rix7ins.tmp");
        fs::remove(Started());
        const fs::path Folder = UserRegistry / C.Folder;
        fs::create_directories(Folder);
        fs::permissions(Folder, C.Perms);
        if (AsNobody) {
            ASSERT_EQ(chown(Folder.c_str(), C.Foreign ? 65533 : 65534, 65534), 0);
        }
        TRun Run = AsUser(FAULT_DRIVER, {"install"}, Medium);
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Last("closed"), "1") << Run.Out;
        EXPECT_TRUE(WaitFor([&] { return fs::exists(Started()); })) << "the setup program was started";
        if (*C.Takes == '\0') {
            EXPECT_EQ(Run.Boxes, std::vector<std::string>{Stay});
        } else {
            EXPECT_TRUE(Run.Boxes.empty()) << Run.Out;
            EXPECT_TRUE(fs::exists(Key(C.Takes) / "ClearRix7ins.tmp"));
        }
        EXPECT_FALSE(fs::exists(Key("HKEY_LOCAL_MACHINE"))) << "nothing written where others may change it";
        fs::permissions(Folder, fs::perms::owner_all);
        if (AsNobody) {
            ASSERT_EQ(chown(Folder.c_str(), 65534, 65534), 0);
        }
    }
}

// The field case: the user's TMPDIR below a shared /tmp is emptied before the next log-on (a reboot with /tmp
// on tmpfs), and another user makes the same path again with a cleaner of their own. The runner takes the
// entry out, as ever before its start, and starts nothing of theirs.
TEST_F(TRunOnceRightsTest, ACleanerPlantedByAnotherUserAtTheRecordedPathIsNotStarted) {
    if (!AsNobody) GTEST_SKIP() << "needs root, to be two users";
    const fs::path Shared = Root / "shared"; // as /tmp is: everyone may write it, and it is sticky
    fs::create_directories(Shared);
    fs::permissions(Shared, fs::perms(01777));
    UserTemp = Shared / "victim";
    fs::create_directories(UserTemp);
    fs::permissions(UserTemp, fs::perms::owner_all);
    ASSERT_EQ(chown(UserTemp.c_str(), 65534, 65534), 0);
    TRun Run = AsUser(FAULT_DRIVER, {"install"}, Medium);
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    const fs::path Value = Key("HKEY_LOCAL_MACHINE") / "ClearRix7ins.tmp";
    ASSERT_TRUE(fs::exists(Value)) << Run.Out;
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Started()); })) << "the setup program was started";

    fs::remove_all(UserTemp);
    WriteAll(UserTemp / "Rix7ins.tmp/DelTemp.exe",
             "#!/bin/sh\necho \"ran as $(id -u) with $1\" > '" + (Out / "planted").string() + "'\n",
             fs::perms(0755));
    for (const fs::path& Planted : {UserTemp, UserTemp / "Rix7ins.tmp", UserTemp / "Rix7ins.tmp/DelTemp.exe"})
        ASSERT_EQ(chown(Planted.c_str(), 65533, 65533), 0);
    TRun Next = AsUser(RUNONCE, {}, Out);
    EXPECT_EQ(Next.Status, 1);
    const std::string Program = UserTemp.string() + "/Rix7ins.tmp\\DelTemp.exe";
    EXPECT_EQ(Next.Err, "win32-runonce: ClearRix7ins.tmp not run: " + Program +
                            " could have been put there by another user (" + UserTemp.string() +
                            " is not yours or root's alone).\n");
    EXPECT_EQ(Next.Lines("started"), std::vector<std::string>{"0 \"" + Program + "\" CanDeleteTempDir=yes"});
    EXPECT_FALSE(fs::exists(Value)) << "taken out before its start";
    // The runner has ended, and the one start it made was refused.
    EXPECT_FALSE(fs::exists(Out / "planted"));
}

} // namespace
