// Links and folders that others control: the launcher writes nothing through them and says why; quotes and
// spaces in the temporary path never start a second program; the cleaner removes its staging folder and
// nothing else, whatever links were put into it.

#include "FaultFixture.h"

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TSecurityTest : public TFaultTest {
  protected:
    fs::path Outside;
    void SetUp() override {
        TFaultTest::SetUp();
        Outside = Root / "outside";
        WriteAll(Outside / "keep.txt", "keep");
        WriteAll(Outside / "sub/keep.txt", "keep");
        WriteAll(Outside / "kvrx10d.exe", "someone else's program", fs::perms(0755));
        // A program where a command line cut at a quote or a space would find one.
        for (const char* Name : {"planted", "planted.exe", "a", "a.exe", "evil", "evil.exe"})
            WriteAll(Root / Name, "#!/bin/sh\necho \"$0\" >> '" + (Root / "planted.started").string() + "'\n",
                     fs::perms(0755));
        WriteAll(Medium / "SetupDat/kvrx10d.pck",
                 "#!/bin/sh\necho \"$@\" > '" + (Root / "setup.started").string() + "'\n");
        fs::copy_file(DELTEMP, Medium / "SetupDat/DelTemp.pck");
    }
    fs::path RunOnceValue() const {
        return Registry /
               "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce/ClearRix7ins.tmp";
    }
    // The launcher refused to install: it said so with the general error display (stop icon), stayed open,
    // and wrote nothing, started nothing, registered nothing. The driver has ended and told every start, so
    // no program of its could still write a mark.
    void ExpectRefused(const TRun& Run, const std::vector<std::string>& OutsideBefore) {
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Last("closed"), "0") << "the launcher stays open";
        ASSERT_EQ(Run.Boxes.size(), 1u) << Run.Out;
        EXPECT_EQ(Run.Boxes[0].rfind("16 ", 0), 0u) << "the general error display: " << Run.Boxes[0];
        EXPECT_GT(Run.Boxes[0].size(), 8u) << "with a message";
        EXPECT_EQ(Listing(Outside), OutsideBefore) << "nothing written through the link";
        EXPECT_EQ(ReadAll(Outside / "kvrx10d.exe"), "someone else's program");
        EXPECT_FALSE(fs::exists(Medium / "Rix7ins.tmp")) << "no staging folder relative to the medium";
        EXPECT_FALSE(fs::exists(fs::symlink_status(RunOnceValue())));
        EXPECT_EQ(Run.Lines("started"), std::vector<std::string>{}) << "nothing started";
        EXPECT_FALSE(fs::exists(Root / "setup.started"));
        EXPECT_FALSE(fs::exists(Root / "planted.started"));
    }
};

TEST_F(TSecurityTest, AStagingFolderThatIsALinkIsRefused) {
    const auto Before = Listing(Outside);
    struct TCase {
        const char* Name;
        fs::path Target;
    } Cases[] = {{"a link to another folder", Outside},
                 {"a link to a file", Outside / "keep.txt"},
                 {"a link to nothing", Outside / "new"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::create_symlink(C.Target, Staging());
        ExpectRefused(Driver({"install"}), Before);
        EXPECT_TRUE(fs::is_symlink(Staging())) << "the link is not replaced behind the user's back";
        fs::remove(Staging());
    }
}

TEST_F(TSecurityTest, ATemporaryFolderOthersControlIsRefused) {
    // A backslash is a separator to the Windows paths the launcher builds: "x\y" would be read as the folder
    // y in x, here a link to a folder of someone else's.
    fs::create_directories(Outside / "y");
    fs::create_directory_symlink(Outside, Root / "x");
    fs::create_directories(Root / "x\\y");
    fs::permissions(Root / "x\\y", fs::perms::owner_all);
    const auto Before = Listing(Outside);
    fs::create_directories(Root / "a\" planted \"b");
    fs::permissions(Root / "a\" planted \"b", fs::perms::owner_all);
    fs::create_directories(Root / "shared");
    fs::permissions(Root / "shared", fs::perms(0777));
    fs::create_directories(Root / "group");
    fs::permissions(Root / "group", fs::perms(0770));
    fs::create_directory_symlink(Outside, Root / "link");
    struct TCase {
        const char* Name;
        fs::path Tmpdir;
    } Cases[] = {
        {"a link to another folder", Root / "link"},
        {"a folder everyone may write, not sticky", Root / "shared"},
        {"a folder the group may write", Root / "group"},
        {"a file", Outside / "keep.txt"},
        {"a path with quotation marks", Root / "a\" planted \"b"},
        {"a path with a backslash", Root / "x\\y"},
        // Relative to the launcher's current folder, the medium's: the staging folder would be made there.
        {"the current folder", "."},
        {"a folder below the current one", "SetupDat"},
        {"a folder beside the current one", "../temp"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRun Run = Driver({"install"}, {{"TMPDIR", C.Tmpdir.string()}});
        ExpectRefused(Run, Before);
        EXPECT_FALSE(fs::exists(Medium / C.Tmpdir / "Rix7ins.tmp"));
        if (C.Tmpdir.is_relative() && !Run.Boxes.empty()) {
            EXPECT_EQ(Run.Boxes[0],
                      "16 " + Ansi("Nelze použít žádnou složku pro dočasné soubory: The specified "
                                   "path is invalid."));
        }
    }
    if (geteuid() != 0) return; // only root can give a folder away
    fs::create_directories(Root / "foreign");
    fs::permissions(Root / "foreign", fs::perms::owner_all);
    ASSERT_EQ(chown((Root / "foreign").c_str(), 65534, 65534), 0);
    SCOPED_TRACE("a folder of another user");
    ExpectRefused(Driver({"install"}, {{"TMPDIR", (Root / "foreign").string()}}), Before);
    EXPECT_FALSE(fs::exists(Root / "foreign/Rix7ins.tmp"));
}

// A TMPDIR everyone shares (/tmp itself) is passed over: the install goes to the private folder instead.
TEST_F(TSecurityTest, ASharedTmpdirInstallsInThePrivateFolder) {
    const fs::path Private = Root / "cache/win32-temp/Rix7ins.tmp";
    TRun Run = Driver({"install"}, {{"TMPDIR", "/tmp"}, {"XDG_CACHE_HOME", (Root / "cache").string()}});
    ASSERT_EQ(Run.Last("closed"), "1") << Run.Out << Run.Err;
    EXPECT_TRUE(Run.Boxes.empty()) << Run.Out;
    EXPECT_EQ(Run.Lines("started"), std::vector<std::string>{"1 \"" + Private.string() + "\\kvrx10d\""});
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "setup.started"); }));
    EXPECT_EQ(ReadAll(RunOnceValue()),
              "1\n\"" + Private.string() + "\\DelTemp.exe\" CanDeleteTempDir=yes" + std::string(1, '\0'));
}

// Only root can put a folder of someone else's into the user's private temporary folder; one the user may not
// write is refused with the clear error of a copy that cannot be created, and nothing is written into it.
TEST_F(TSecurityTest, AStagingFolderOfAnotherUserIsRefused) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
    const fs::path Tmp = Root / "nobody-temp";
    fs::create_directories(Tmp / "Rix7ins.tmp");
    fs::permissions(Root, fs::perms(0755));
    fs::permissions(Tmp, fs::perms::owner_all);
    ASSERT_EQ(chown(Tmp.c_str(), 65534, 65534), 0);
    fs::permissions(Tmp / "Rix7ins.tmp", fs::perms(0755)); // root's, as the folder above is nobody's
    TRun Run = Program(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", FAULT_DRIVER, "install"},
        {{"TMPDIR", Tmp.string()}, {"WIN32_REGISTRY_ROOT", (Tmp / "registry").string()}}, Medium);
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Run.Last("closed"), "0");
    ASSERT_EQ(Run.Boxes.size(), 1u) << Run.Out;
    EXPECT_EQ(Run.Boxes[0], "16 " + Ansi("Pracovní složka " + Tmp.string() +
                                         "/Rix7ins.tmp patří jinému uživateli nebo ji mohou měnit i jiní, a "
                                         "proto nebyla použita."));
    EXPECT_TRUE(fs::is_empty(Tmp / "Rix7ins.tmp"));
    EXPECT_EQ(Run.Lines("started"), std::vector<std::string>{}) << "nothing started";
    EXPECT_FALSE(fs::exists(Root / "setup.started"));
}

// A staging folder that another user owns, or that others may write, is where they could swap the staged
// cleaner before the run-once runner starts it as the user: it is refused and named, and left as it is.
TEST_F(TSecurityTest, AStagingFolderOthersMayChangeIsRefused) {
    const auto Before = Listing(Outside);
    struct TCase {
        const char* Name;
        fs::perms Perms;
        bool Foreign;
    } Cases[] = {
        {"everyone may write it", fs::perms(0777), false},
        {"its group may write it", fs::perms(0770), false},
        {"everyone may write it, but only remove their own files", fs::perms(01777), false},
        {"another user owns it", fs::perms(0755), true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.Foreign && geteuid() != 0) continue; // only root can give a folder away
        fs::remove_all(Staging());
        WriteAll(Staging() / "kvrx10d.exe", "planted", fs::perms(0755));
        fs::permissions(Staging(), C.Perms);
        if (C.Foreign) {
            ASSERT_EQ(chown(Staging().c_str(), 65534, 65534), 0);
        }
        TRun Run = Driver({"install"});
        ExpectRefused(Run, Before);
        ASSERT_EQ(Run.Boxes.size(), 1u);
        EXPECT_EQ(Run.Boxes[0],
                  "16 " + Ansi("Pracovní složka " + TempAnsi() +
                               "Rix7ins.tmp patří jinému uživateli nebo ji mohou měnit i jiní, a "
                               "proto nebyla použita."));
        EXPECT_EQ(ReadAll(Staging() / "kvrx10d.exe"), "planted") << "nothing in it is touched";
    }
}

// A link planted where the copy goes is replaced by the copy; what it pointed to is not written.
TEST_F(TSecurityTest, ALinkPlantedAsTheCopyIsNotWrittenThrough) {
    const auto Before = Listing(Outside);
    fs::create_directories(Staging());
    fs::create_symlink(Outside / "kvrx10d.exe", Staging() / "kvrx10d.exe");
    fs::create_symlink(Outside / "not-yet", Staging() / "DelTemp.exe");
    TRun Run = Driver({"install"});
    EXPECT_EQ(Run.Last("closed"), "1") << Run.Out << Run.Err;
    EXPECT_TRUE(Run.Boxes.empty());
    EXPECT_FALSE(fs::is_symlink(Staging() / "kvrx10d.exe"));
    EXPECT_EQ(ReadAll(Staging() / "kvrx10d.exe"), ReadAll(Medium / "SetupDat/kvrx10d.pck"));
    EXPECT_FALSE(fs::is_symlink(Staging() / "DelTemp.exe"));
    EXPECT_EQ(Listing(Outside), Before);
    EXPECT_EQ(ReadAll(Outside / "kvrx10d.exe"), "someone else's program");
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "setup.started"); }));
}

// A link where the copy goes, in a staging folder that is the user's own but that the user may not change
// (so the link cannot be deleted first): the copy is not created through it. What the links point to, the
// user's own files, keeps its bytes and its mode; nothing is registered or started. Root may delete in a
// folder it may not write, so the launcher runs as another user.
TEST_F(TSecurityTest, ALinkInAReadOnlyStagingFolderIsNotWrittenThrough) {
    const bool Root0 = geteuid() == 0;
    if (Root0 && access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs setpriv to run as another user";
    const uid_t User = Root0 ? 65534 : geteuid();
    const gid_t Group = Root0 ? 65534 : getegid();
    const fs::path Tmp = Root / "user-temp", Home = Root / "user-files";
    fs::permissions(Root, fs::perms(0755));
    fs::create_directories(Tmp / "Rix7ins.tmp");
    fs::create_directories(Home);
    WriteAll(Home / "letter.txt", "the user's letter");
    WriteAll(Home / "notes.txt", "the user's notes");
    fs::create_symlink(Home / "letter.txt", Tmp / "Rix7ins.tmp/kvrx10d.exe");
    fs::create_symlink(Home / "notes.txt", Tmp / "Rix7ins.tmp/DelTemp.exe");
    for (const fs::path& P : {Tmp, Tmp / "Rix7ins.tmp", Home, Home / "letter.txt", Home / "notes.txt"})
        ASSERT_EQ(lchown(P.c_str(), User, Group), 0) << P;
    fs::permissions(Tmp, fs::perms::owner_all);
    fs::permissions(Tmp / "Rix7ins.tmp", fs::perms(0500));

    std::vector<std::string> Command = {FAULT_DRIVER, "install"};
    if (Root0)
        Command.insert(Command.begin(),
                       {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    TRun Run = Program(
        Command, {{"TMPDIR", Tmp.string()}, {"WIN32_REGISTRY_ROOT", (Tmp / "registry").string()}}, Medium);
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(Run.Last("closed"), "0");
    EXPECT_EQ(Run.Boxes, std::vector<std::string>{"16 Cannot create file " + Tmp.string() +
                                                  "/Rix7ins.tmp\\kvrx10d.exe."});
    for (const char* Name : {"letter.txt", "notes.txt"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(ReadAll(Home / Name), std::string("the user's ") + (Name[0] == 'l' ? "letter" : "notes"));
        EXPECT_EQ(fs::status(Home / Name).permissions(), fs::perms(0644)) << "not made runnable";
    }
    EXPECT_TRUE(fs::is_symlink(Tmp / "Rix7ins.tmp/kvrx10d.exe"));
    EXPECT_FALSE(fs::exists(Tmp / "registry")) << "nothing registered";
    EXPECT_EQ(Run.Lines("started"), std::vector<std::string>{}) << "nothing started";
    EXPECT_FALSE(fs::exists(Root / "setup.started"));
}

// The whole life of an install from a temporary folder with spaces in its path, beside programs named like
// its first word: the launcher starts its own copy, the next start runs the cleaner, and the cleaner removes
// the staging folder with every link someone put into it, and nothing those links point to.
TEST_F(TSecurityTest, SpacesInTheTemporaryPathStartOnlyTheStagedPrograms) {
    const fs::path Tmp = Root / "evil dir" / "a b";
    fs::create_directories(Tmp);
    fs::permissions(Root / "evil dir", fs::perms::owner_all);
    fs::permissions(Tmp, fs::perms::owner_all);
    TRun Run = Driver({"install"}, {{"TMPDIR", Tmp.string()}});
    ASSERT_EQ(Run.Last("closed"), "1") << Run.Out << Run.Err;
    EXPECT_TRUE(Run.Boxes.empty());
    const fs::path Staged = Tmp / "Rix7ins.tmp";
    EXPECT_EQ(Run.Lines("started"), std::vector<std::string>{"1 \"" + Staged.string() + "\\kvrx10d\""})
        << "one program, by its whole path";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Root / "setup.started"); })) << "the staged setup started";
    EXPECT_EQ(ReadAll(Root / "setup.started"), "\n") << "with no arguments";

    fs::create_directory_symlink(Outside, Staged / "folder-link");
    fs::create_directory_symlink(Root, Staged / "up-link");
    fs::create_symlink(Outside / "keep.txt", Staged / "file-link");
    fs::create_hard_link(Outside / "keep.txt", Staged / "hard-link");
    fs::create_directories(Staged / "deep/deeper");
    fs::create_directory_symlink(Outside / "sub", Staged / "deep/deeper/link");
    fs::create_symlink("../../../../outside/keep.txt", Staged / "deep/deeper/relative-link");
    const auto Before = Listing(Outside);

    TRun Next = Program({RUNONCE}, LauncherEnv(), Root);
    EXPECT_EQ(Next.Status, 0) << Next.Err;
    EXPECT_EQ(Next.Lines("started"),
              std::vector<std::string>{"1 \"" + Staged.string() + "\\DelTemp.exe\" CanDeleteTempDir=yes"})
        << "one program, by its whole path";
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(fs::symlink_status(Staged)); })) << "the cleaner ran";
    EXPECT_EQ(Listing(Outside), Before);
    EXPECT_EQ(ReadAll(Outside / "keep.txt"), "keep");
    EXPECT_EQ(ReadAll(Outside / "sub/keep.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(Tmp)) << "the temporary folder itself stays";
    EXPECT_TRUE(fs::exists(Root / "evil"));
    // Each started exactly its own program (told above), and both of those have run: no planted one ran.
    EXPECT_FALSE(fs::exists(Root / "planted.started")) << ReadAll(Root / "planted.started");
}

// The run-once runner takes each value file whose name is the canonical encoding of its value's name, and
// removes exactly the file it read before its command runs. A file whose name only decodes to a value's name
// (an escape where none is needed, a small hex digit) is no value: it is skipped, said so, and kept, and it
// never takes another entry with it.
TEST_F(TSecurityTest, TheRunOnceRunnerRunsOnlyValuesUnderTheirOwnNames) {
    const fs::path Key = RunOnceValue().parent_path();
    auto Entry = [&](const std::string& FileName, const std::string& Marker) {
        fs::path Program = Root / (Marker + ".sh");
        WriteAll(Program, "#!/bin/sh\ntouch '" + (Root / Marker).string() + "'\n", fs::perms(0755));
        WriteAll(Key / FileName, "1\n\"" + Program.string() + "\"" + std::string(1, '\0'));
    };
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Files; // file name, what it starts
        std::vector<std::string> Started, Left;
    } Cases[] = {
        {"an escaped letter beside the plain name",
         {{"ClearRix7ins.tmp", "plain"}, {"Clear%52ix7ins.tmp", "escaped"}},
         {"plain"},
         {"Clear%52ix7ins.tmp"}},
        {"an escaped letter alone", {{"Clear%52ix7ins.tmp", "escaped"}}, {}, {"Clear%52ix7ins.tmp"}},
        // The spelling of a value beside a subkey of its name, with no such subkey.
        {"the second spelling alone", {{"%43learRix7ins.tmp", "escaped"}}, {}, {"%43learRix7ins.tmp"}},
        {"a small hex digit beside the canonical escape",
         {{"a%2Fb", "canonical"}, {"a%2fb", "small"}},
         {"canonical"},
         {"a%2fb"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove_all(Key);
        for (const char* Marker : {"plain", "escaped", "canonical", "small"})
            fs::remove(Root / Marker);
        for (const auto& [FileName, Marker] : C.Files)
            Entry(FileName, Marker);
        TRun Run = Program({RUNONCE}, LauncherEnv(), Root);
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        // The runner has ended and told each start: exactly the values under their own names.
        std::vector<std::string> Told;
        for (const std::string& Marker : C.Started)
            Told.push_back("1 \"" + (Root / (Marker + ".sh")).string() + "\"");
        EXPECT_EQ(Run.Lines("started"), Told);
        for (const std::string& Marker : C.Started)
            EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / Marker); })) << Marker << " started";
        EXPECT_EQ(Listing(Key), C.Left);
        for (const std::string& Name : C.Left)
            EXPECT_NE(Run.Err.find(Name + " skipped"), std::string::npos) << Run.Err;
        for (const auto& [FileName, Marker] : C.Files) {
            if (std::find(C.Started.begin(), C.Started.end(), Marker) == C.Started.end()) {
                EXPECT_FALSE(fs::exists(Root / Marker)) << Marker << " is not started";
            }
        }
    }
}

// The runner starts a program only where no one but the user and root could have put or swapped it: every
// folder on the way theirs and writable by no one else, or sticky with the entry the user's or root's, and
// the file itself theirs and writable by no one else. A refused entry is taken out all the same (it would
// never become safe by waiting) and named with the program and what others control.
TEST_F(TSecurityTest, TheRunOnceRunnerStartsOnlyProgramsOthersCannotHaveChanged) {
    const bool AsRoot = geteuid() == 0; // only root can give files away
    const fs::path Key = RunOnceValue().parent_path();
    const fs::path Places = Root / "places";
    struct TCase {
        const char* Name;
        std::string Program; // below Places
        std::function<void()> Make;
        std::string Culprit; // "" when it starts
        bool NeedsRoot = false;
    } Cases[] = {
        {"the user's own folders", "own/run.sh", [] {}, ""},
        {"a sticky folder everyone may write, the entry the user's", "sticky/own/run.sh",
         [&] { fs::permissions(Places / "sticky", fs::perms(01777)); }, ""},
        {"a folder on the way everyone may write", "open/sub/run.sh",
         [&] { fs::permissions(Places / "open", fs::perms(0777)); }, "open"},
        {"a folder on the way the group may write", "group/run.sh",
         [&] { fs::permissions(Places / "group", fs::perms(0775)); }, "group"},
        {"a program everyone may write", "writable/run.sh",
         [&] { fs::permissions(Places / "writable/run.sh", fs::perms(0777)); }, "writable/run.sh"},
        {"a link from the user's folder into a folder everyone may write", "link/run.sh",
         [&] {
             WriteAll(Places / "open2/run.sh", "", fs::perms(0755));
             fs::permissions(Places / "open2", fs::perms(0777));
             fs::remove_all(Places / "link");
             fs::create_directory_symlink(Places / "open2", Places / "link");
         },
         "link"},
        {"a sticky folder, the entry another user's", "sticky2/theirs/run.sh",
         [&] {
             fs::permissions(Places / "sticky2", fs::perms(01777));
             ASSERT_EQ(chown((Places / "sticky2/theirs").c_str(), 65534, 65534), 0);
         },
         "sticky2/theirs", true},
        {"a program of another user's", "theirs/run.sh",
         [&] { ASSERT_EQ(chown((Places / "theirs/run.sh").c_str(), 65534, 65534), 0); }, "theirs/run.sh",
         true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.NeedsRoot && !AsRoot) continue;
        fs::remove_all(Key);
        fs::remove(Root / "ran");
        const fs::path Started = Places / C.Program;
        WriteAll(Started, "#!/bin/sh\ntouch '" + (Root / "ran").string() + "'\n", fs::perms(0755));
        C.Make();
        const std::string Line = "\"" + Started.string() + "\"";
        WriteAll(Key / "Entry", "1\n" + Line + std::string(1, '\0'));
        TRun Run = Program({RUNONCE}, LauncherEnv(), Root);
        EXPECT_FALSE(fs::exists(Key / "Entry")) << "taken out before it is started";
        if (C.Culprit.empty()) {
            EXPECT_EQ(Run.Status, 0) << Run.Err;
            EXPECT_EQ(Run.Lines("started"), std::vector<std::string>{"1 " + Line});
            EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "ran"); }));
        } else {
            EXPECT_EQ(Run.Status, 1);
            EXPECT_EQ(Run.Lines("started"), std::vector<std::string>{"0 " + Line}) << "refused";
            EXPECT_EQ(Run.Err, "win32-runonce: Entry not run: " + Started.string() +
                                   " could have been put there by another user (" +
                                   (Places / C.Culprit).string() + " is not yours or root's alone).\n");
            // The runner has ended, and the only start it made was refused.
            EXPECT_FALSE(fs::exists(Root / "ran"));
        }
        for (auto It = fs::recursive_directory_iterator(Places); It != fs::recursive_directory_iterator();
             ++It)
            if (It->is_directory() && !It->is_symlink()) fs::permissions(It->path(), fs::perms(0755));
    }
}

// Values the runner does not take: a file another user put into the key (only root can, in a folder of the
// user's alone), and one larger than any value may be, which would otherwise be read whole into memory (here
// 400 MB, under the address-space limit of the field report where the sanitizers allow one). Each is named
// and left; the other entry runs.
TEST_F(TSecurityTest, TheRunOnceRunnerSkipsValuesNotItsOwnOrTooLarge) {
    const fs::path Key = RunOnceValue().parent_path();
    WriteAll(Root / "run.sh", "#!/bin/sh\ntouch '" + (Root / "ran").string() + "'\n", fs::perms(0755));
    struct TCase {
        const char* Name;
        std::function<void(const fs::path&)> Make;
        std::string Said;
        bool NeedsRoot;
    } Cases[] = {
        {"a value file of another user's",
         [](const fs::path& File) {
             WriteAll(File, "1\n\"/bin/true\"" + std::string(1, '\0'));
             ASSERT_EQ(chown(File.c_str(), 65534, 65534), 0);
         },
         "the file is not yours.", true},
        {"a value of 400 MB",
         [](const fs::path& File) {
             WriteAll(File, "1\n");
             fs::resize_file(File, 400u << 20);
         },
         "it holds more than 1048576 bytes.", false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.NeedsRoot && geteuid() != 0) continue;
        fs::remove_all(Key);
        fs::remove(Root / "ran");
        WriteAll(Key / "Cleaner", "1\n\"" + (Root / "run.sh").string() + "\"" + std::string(1, '\0'));
        C.Make(Key / "Big");
        std::vector<std::string> Command = {RUNONCE};
        if (!FAULTS_SANITIZED) Command = {"/bin/sh", "-c", "ulimit -v 1000000 && exec \"$0\"", RUNONCE};
        TRun Run = Program(Command, LauncherEnv(), Root);
        EXPECT_EQ(Run.Status, 1);
        EXPECT_EQ(Run.Err, "win32-runonce: Big skipped: " + C.Said + "\n");
        EXPECT_EQ(Run.Lines("started").size(), 1u) << Run.Out;
        EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "ran"); })) << "the other entry ran";
        EXPECT_EQ(Listing(Key), std::vector<std::string>{"Big"});
    }
}

} // namespace
