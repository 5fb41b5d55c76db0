// Whole flows in a process of their own under AddressSanitizer and LeakSanitizer: no error and no leak at
// exit, on the way that installs and on the ways that stop with a message.

#include "FaultFixture.h"

namespace {

// Runs the fault driver as a child process and judges it by its exit status and error output. The
// first test makes the driver leak on purpose, which shows that a leak would be reported, so the
// silence expected by the second test means something. The cases of the second share one fixture,
// so each starts from what the one before it left.
class TSanitizerTest : public TFaultTest {
  protected:
    std::map<std::string, std::string> Checked() const {
        // With abort_on_error=0 a report ends the process by exit, not by a signal, so status 99
        // marks it.
        return {{"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:exitcode=99"}, {"LSAN_OPTIONS", ""}};
    }
};

TEST_F(TSanitizerTest, LeaksAreReported) {
    if (!FAULTS_SANITIZED) GTEST_SKIP() << "not a sanitizer build";
    TRun Run = Driver({"leak"}, Checked());
    EXPECT_EQ(Run.Status, 99);
    EXPECT_NE(Run.Err.find("LeakSanitizer: detected memory leaks"), std::string::npos) << Run.Err;
}

TEST_F(TSanitizerTest, WholeFlowsEndWithoutErrorOrLeak) {
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        const char* Closed;
    } Cases[] = {
        {"a full install",
         [&] {
             WriteAll(Medium / "SetupDat/kvrx10d.pck", "#!/bin/sh\n", fs::perms(0644));
             WriteAll(Medium / "SetupDat/DelTemp.pck", Pattern(9000));
         },
         "1"},
        {"the setup package missing", [&] { fs::remove(Medium / "SetupDat/kvrx10d.pck"); }, "0"},
        {"a copy that cannot be created",
         [&] {
             WriteAll(Medium / "SetupDat/kvrx10d.pck", "#!/bin/sh\n", fs::perms(0644));
             fs::remove_all(Staging());
             fs::create_directories(Staging() / "kvrx10d.exe");
         },
         "0"},
        {"the run-once value cannot be written",
         [&] {
             fs::remove_all(Staging());
             const fs::path Value =
                 Registry /
                 "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce/ClearRix7ins.tmp";
             fs::remove(Value);
             // In the way of both spellings of the value's file (the second is taken beside a subkey).
             fs::create_directories(Value / "in-the-way");
             fs::create_directories(Value.parent_path() / "%43learRix7ins.tmp/in-the-way");
         },
         "0"},
        {"a staging folder that is a link",
         [&] {
             fs::create_directories(Root / "elsewhere");
             fs::remove_all(Staging());
             fs::create_directory_symlink(Root / "elsewhere", Staging());
         },
         "0"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Arrange();
        TRun Run = Driver({"install"}, Checked());
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Last("closed"), C.Closed) << Run.Out;
        EXPECT_EQ(Run.Err.find("Sanitizer"), std::string::npos) << Run.Err;
        EXPECT_EQ(Run.Err.find("runtime error"), std::string::npos) << Run.Err;
    }
}

} // namespace
