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

} // namespace
