// Faults during the package copy: each copy either finishes whole or is reported, and no incomplete copy is
// left in the staging folder where it could be started.

#include "FaultFixture.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

using TCopyFaultsTest = TFaultTest;

const std::string Package = "SetupDat\\kvrx10d";

// A read error, the source cut short or deleted while it is read, the copy deleted by someone else: injected
// at the system-call boundary of a real launcher process.
TEST_F(TCopyFaultsTest, FaultsWhileCopying) {
    const std::string Data = Pattern(64 * 1024 + 5);
    const std::string Target = (Staging() / "kvrx10d.exe").string();
    const std::vector<std::string> Refused = {"0 Stream read error", "0 ErrorCode: #0"};
    struct TCase {
        const char* Name;
        std::string Do, After;
        std::vector<std::string> Boxes;
        bool Copied;
    } Cases[] = {
        {"read error in the middle", "eio", "10000", Refused, false},
        {"read error at the first byte", "eio", "0", Refused, false},
        {"read error at a chunk boundary", "eio", "8192", Refused, false},
        {"read error before the last byte", "eio", std::to_string(Data.size() - 1), Refused, false},
        {"source cut short", "truncate", "10000", Refused, false},
        {"source grown: the copy is not the file that was measured", "grow", "10000", Refused, false},
        {"source rewritten in place at its size", "rewrite", "10000", Refused, false},
        {"source rewritten in place at its size, its modification time put back", "rewrite-same-time",
         "10000", Refused, false},
        {"source deleted: its open file reads on to the end", "remove", "10000", {}, true},
        {"copy deleted as it is finished", "remove-target", "0", {"0 ErrorCode: #0"}, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove_all(Staging());
        WriteAll(Medium / "SetupDat/kvrx10d.pck", Data);
        TRun Run = Driver({"copy", Package}, {{"LD_PRELOAD", FAULT_INJECT},
                                              {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                              {"FAULT_PATH", "SetupDat/kvrx10d.pck"},
                                              {"FAULT_DO", C.Do},
                                              {"FAULT_AFTER", C.After},
                                              {"FAULT_TARGET", Target}});
        ASSERT_EQ(Run.Status, 0) << Run.Out << Run.Err;
        EXPECT_EQ(Run.Boxes, C.Boxes);
        EXPECT_EQ(Run.Last("result"), C.Copied ? "1" : "0");
        if (C.Copied) {
            EXPECT_EQ(ReadAll(Target), Data);
            EXPECT_EQ(Listing(Staging()), std::vector<std::string>{"kvrx10d.exe"});
        } else {
            EXPECT_TRUE(Listing(Staging()).empty()) << "no incomplete copy stays behind";
        }
    }
}

fs::path RunOnceValue(const fs::path& Registry) {
    return Registry / "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce/ClearRix7ins.tmp";
}

// A package that tells when it was started: a script, padded to Size.
std::string Script(const fs::path& Marker, size_t Size = 0) {
    std::string Text = "#!/bin/sh\ntouch '" + Marker.string() + "'\nexit 0\n";
    return Text + std::string(Size > Text.size() ? Size - Text.size() : 0, '#');
}

// Not a file on a disk: a pipe would keep the launcher waiting in its open for good, a device could be read
// until the temporary folder is full. Each is refused at once with the open error, and nothing is copied.
TEST_F(TCopyFaultsTest, ASourceThatIsNotAFileIsRefusedAtOnce) {
    const fs::path Pck = Medium / "SetupDat/kvrx10d.pck";
    ASSERT_EQ(mkfifo((Root / "fifo").c_str(), 0644), 0);
    struct TCase {
        const char* Name;
        std::function<void()> Make;
    } Cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(Pck.c_str(), 0644), 0); }},
        {"a link to a pipe", [&] { fs::create_symlink(Root / "fifo", Pck); }},
        {"a link to a device without end", [&] { fs::create_symlink("/dev/zero", Pck); }},
        {"a link to an empty device", [&] { fs::create_symlink("/dev/null", Pck); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove_all(Staging());
        fs::remove(Pck);
        C.Make();
        // A launcher that blocks is ended after a while, so that the test fails instead of waiting for good.
        TRun Run =
            Program({"/usr/bin/timeout", "-s", "KILL", "60", FAULT_DRIVER, "install"}, LauncherEnv(), Medium);
        EXPECT_EQ(Run.Status, 0) << Run.Out << Run.Err;
        EXPECT_EQ(Run.Boxes, std::vector<std::string>{"16 Cannot open file SetupDat\\kvrx10d.pck."});
        EXPECT_EQ(Run.Last("closed"), "0");
        EXPECT_TRUE(Listing(Staging()).empty());
        EXPECT_FALSE(fs::exists(RunOnceValue(Registry)));
    }
}

// A copy that ended early is not taken for a copy because a file of its name is still there: when the
// incomplete copy cannot be deleted, the message says so, and it is neither registered nor started.
TEST_F(TCopyFaultsTest, AnIncompleteCopyThatCannotBeDeletedIsNeitherStartedNorRegistered) {
    const fs::path Target = Staging() / "kvrx10d.exe";
    WriteAll(Medium / "SetupDat/kvrx10d.pck", Script(Root / "setup.started", 64 * 1024 + 5));
    WriteAll(Medium / "SetupDat/DelTemp.pck", Script(Root / "cleaner.started"));
    TRun Run = Driver({"install"}, {{"LD_PRELOAD", FAULT_INJECT},
                                    {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                    {"FAULT_PATH", "SetupDat/kvrx10d.pck"},
                                    {"FAULT_DO", "eio-pin-target"},
                                    {"FAULT_AFTER", "10000"},
                                    {"FAULT_TARGET", Target.string()}});
    ASSERT_EQ(Run.Status, 0) << Run.Out << Run.Err;
    EXPECT_EQ(Run.Boxes, (std::vector<std::string>{"0 Stream read error",
                                                   "0 Chyba instalace [ErrorCode: #0, " +
                                                       Ansi("neúplnou kopii " + TempAnsi() +
                                                            "Rix7ins.tmp\\kvrx10d.exe nelze smazat]")}));
    EXPECT_EQ(Run.Last("closed"), "0");
    EXPECT_TRUE(fs::exists(Target)) << "the incomplete copy is still there";
    EXPECT_LT(fs::file_size(Target), 10000u);
    EXPECT_FALSE(fs::exists(Staging() / "DelTemp.exe"));
    EXPECT_FALSE(fs::exists(RunOnceValue(Registry)));
    EXPECT_FALSE(fs::exists(Root / "setup.started"));
}

// A stop request while a large package is copied (a sparse file, so that the copy takes a while): the copy
// ends at its next chunk, the incomplete copy is deleted, nothing is registered or started, and the launcher
// ends with 0 without a message.
TEST_F(TCopyFaultsTest, AStopRequestDuringTheCopyEndsItCleanly) {
    const off_t Large = 4ll << 30;
    struct TCase {
        const char* Name;
        int Signal;
        const char* LargePackage; // the one being copied when the signal comes
    } Cases[] = {
        {"SIGTERM during the setup package", SIGTERM, "kvrx10d"},
        {"SIGINT during the setup package", SIGINT, "kvrx10d"},
        {"SIGHUP during the cleaner", SIGHUP, "DelTemp"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove_all(Staging());
        for (const char* Name : {"kvrx10d", "DelTemp"}) {
            const fs::path Pck = Medium / "SetupDat" / (std::string(Name) + ".pck");
            WriteAll(Pck, Script(Root / (std::string(Name) + ".started")));
            if (std::string(Name) == C.LargePackage) fs::resize_file(Pck, Large);
        }
        const fs::path Copy = Staging() / (std::string(C.LargePackage) + ".exe");
        TChild Child = Start({FAULT_DRIVER, "install"}, LauncherEnv(), Medium);
        const bool UnderWay = WaitFor(
            [&] {
                std::error_code Ignored;
                return fs::file_size(Copy, Ignored) > 0 && !Ignored;
            },
            20000);
        EXPECT_TRUE(UnderWay) << "the copy has begun";
        kill(Child.Pid, C.Signal);
        TRun Run = Wait(Child);
        EXPECT_EQ(Run.Status, 0) << Run.Out << Run.Err;
        EXPECT_TRUE(Run.Boxes.empty()) << Run.Out;
        EXPECT_EQ(Run.Last("closed"), "1");
        EXPECT_FALSE(fs::exists(Copy)) << "the incomplete copy is deleted";
        EXPECT_FALSE(fs::exists(RunOnceValue(Registry)));
        EXPECT_FALSE(fs::exists(Root / "kvrx10d.started"));
        EXPECT_FALSE(fs::exists(Root / "DelTemp.started"));
    }
}

// A real full disk: a small file system, which root can mount (CI runs as root); skipped elsewhere.
class TFullDiskTest : public TFaultTest {
  protected:
    fs::path Small;
    bool Mounted = false;
    void SetUp() override {
        TFaultTest::SetUp();
        Small = Root / "small";
        fs::create_directories(Small);
        Mounted = mount("tmpfs", Small.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
        if (!Mounted) GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    void TearDown() override {
        if (Mounted) umount2(Small.c_str(), MNT_DETACH);
        TFaultTest::TearDown();
    }
};

TEST_F(TFullDiskTest, AFullFileSystemIsReportedAndLeavesNoPartialCopy) {
    WriteAll(Medium / "SetupDat/kvrx10d.pck", Pattern(256 * 1024));
    WriteAll(Medium / "SetupDat/DelTemp.pck", Pattern(8 * 1024));

    TRun Run = Driver({"copy", Package}, {{"TMPDIR", Small.string()}});
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Run.Boxes, (std::vector<std::string>{"0 Stream write error", "0 ErrorCode: #0"}));
    EXPECT_EQ(Run.Last("result"), "0");
    EXPECT_EQ(Listing(Small), std::vector<std::string>{"Rix7ins.tmp"}) << "the partial copy is gone";

    // The space it took is free again: a package that fits is copied whole.
    Run = Driver({"copy", "SetupDat\\DelTemp"}, {{"TMPDIR", Small.string()}});
    EXPECT_TRUE(Run.Boxes.empty());
    EXPECT_EQ(ReadAll(Small / "Rix7ins.tmp/DelTemp.exe"), Pattern(8 * 1024));
}

// The registry store on a full disk: the value cannot be written, the user is told, and the old value stays
// whole; the setup program is not started.
TEST_F(TFullDiskTest, ARunOnceValueThatCannotBeWrittenKeepsTheOldOne) {
    const fs::path Store = Small / "registry";
    const fs::path Value =
        Store / "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce/ClearRix7ins.tmp";
    WriteAll(Value, "1\nan earlier run's entry");
    WriteAll(Medium / "SetupDat/kvrx10d.pck",
             "#!/bin/sh\ntouch '" + (Root / "setup.started").string() + "'\n");
    WriteAll(Medium / "SetupDat/DelTemp.pck", "cleaner");
    {
        std::ofstream Filler(Small / "filler", std::ios::binary);
        std::string Block(1024, 'x');
        while (Filler.write(Block.data(), Block.size())) {
        }
    }
    TRun Run = Driver({"install"}, {{"WIN32_REGISTRY_ROOT", Store.string()}});
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Run.Boxes, std::vector<std::string>{"16 Failed to set data for 'ClearRix7ins.tmp'"});
    EXPECT_EQ(Run.Last("closed"), "0");
    EXPECT_EQ(ReadAll(Value), "1\nan earlier run's entry");
    EXPECT_EQ(Listing(Value.parent_path()), std::vector<std::string>{"ClearRix7ins.tmp"})
        << "no temporary file left";
    EXPECT_FALSE(fs::exists(Root / "setup.started"));
}

// A temporary folder on a file system that runs no programs (mounted noexec, as hardened systems mount /tmp;
// on Windows a software-restriction rule does the same): the staged setup program cannot be started. The
// cleaner's entry, which could not run from there either, is taken out again, the copies and the staging
// folder that this install made are removed, and one message says which program did not start and why. A
// second press meets the same clean start and the same one message.
class TNoExecTest : public TFaultTest {
  protected:
    fs::path NoExec;
    bool Mounted = false;
    void SetUp() override {
        TFaultTest::SetUp();
        NoExec = Root / "noexec";
        fs::create_directories(NoExec);
        Mounted = mount("tmpfs", NoExec.c_str(), "tmpfs", MS_NOEXEC, "size=1m,mode=0700") == 0;
        if (!Mounted) GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    }
    void TearDown() override {
        if (Mounted) umount2(NoExec.c_str(), MNT_DETACH);
        TFaultTest::TearDown();
    }
};

TEST_F(TNoExecTest, ASetupProgramThatCannotStartLeavesNothingBehind) {
    WriteAll(Medium / "SetupDat/kvrx10d.pck", Script(Root / "setup.started"));
    WriteAll(Medium / "SetupDat/DelTemp.pck", Script(Root / "cleaner.started"));
    const std::string Program = NoExec.string() + "/Rix7ins.tmp\\kvrx10d.exe";
    for (int Press = 1; Press <= 2; ++Press) {
        SCOPED_TRACE(Press);
        TRun Run = Driver({"install"}, {{"TMPDIR", NoExec.string()}});
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Last("closed"), "0") << "the launcher stays open";
        EXPECT_EQ(Run.Boxes, std::vector<std::string>{"16 " + Ansi("Instalační program " + Program +
                                                                   " nelze spustit: Access is denied.")});
        EXPECT_FALSE(fs::exists(RunOnceValue(Registry))) << "the cleaner's entry is taken out again";
        EXPECT_TRUE(fs::is_empty(NoExec)) << "the copies and the staging folder are gone";
        EXPECT_EQ(Run.Lines("started"),
                  std::vector<std::string>{"0 \"" + NoExec.string() + "/Rix7ins.tmp\\kvrx10d\""});
    }
    EXPECT_FALSE(fs::exists(Root / "setup.started"));
    EXPECT_FALSE(fs::exists(Root / "cleaner.started"));
}

bool SameContent(const fs::path& A, const fs::path& B) {
    int Fa = open(A.c_str(), O_RDONLY), Fb = open(B.c_str(), O_RDONLY);
    bool Same = Fa >= 0 && Fb >= 0;
    std::vector<char> Ba(1 << 20), Bb(1 << 20);
    while (Same) {
        ssize_t Na = read(Fa, Ba.data(), Ba.size()), Nb = read(Fb, Bb.data(), Bb.size());
        Same = Na == Nb && Na >= 0 && std::memcmp(Ba.data(), Bb.data(), static_cast<size_t>(Na)) == 0;
        if (Na <= 0) break;
    }
    if (Fa >= 0) close(Fa);
    if (Fb >= 0) close(Fb);
    return Same;
}

// Beyond the bar's signed 32-bit range: every byte arrives, and the bar is drawn full at the end.
TEST_F(TCopyFaultsTest, AThreeGigabyteSourceIsCopiedWholeAndTheBarEndsFull) {
    const off_t Size = 3ll << 30;
    struct statfs Type;
    if (statfs(Temp.c_str(), &Type) == 0 && Type.f_type == TMPFS_MAGIC)
        GTEST_SKIP() << "the temporary folder is in memory; a copy of 3 GiB is not made there";
    struct statvfs Fs;
    if (statvfs(Temp.c_str(), &Fs) != 0 || static_cast<off_t>(Fs.f_bavail) * Fs.f_frsize < Size + (1ll << 30))
        GTEST_SKIP() << "not enough free space for a copy of 3 GiB";
    fs::path Source = Medium / "SetupDat/big.pck";
    int Fd = open(Source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(ftruncate(Fd, Size), 0);
    // Marks at the start, across the 2 GiB line, in the middle and at the very end.
    for (off_t At : {off_t(0), (off_t(1) << 31) - 3, Size / 2 + 4095, Size - 8})
        ASSERT_EQ(pwrite(Fd, "MARK1234", 8, At), 8);
    close(Fd);

    TRun Run = Driver({"copy", "SetupDat\\big"});
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_TRUE(Run.Boxes.empty());
    EXPECT_EQ(Run.Last("result"), "1");
    fs::path Target = Staging() / "big.exe";
    EXPECT_EQ(fs::file_size(Target), static_cast<uintmax_t>(Size));
    EXPECT_TRUE(SameContent(Source, Target));
    fs::remove(Target);

    int Position = -1, Max = -1;
    ASSERT_EQ(std::sscanf(Run.Last("bar").c_str(), "%d %d", &Position, &Max), 2) << Run.Out;
    EXPECT_GT(Max, 1 << 30) << "the range is scaled to fit, not cut";
    EXPECT_EQ(Position, Max) << "the bar was last drawn at its maximum";
}

} // namespace
