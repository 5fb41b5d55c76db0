// The real launcher under a real X server with real pointer input: the sample medium as built, and test media
// whose packages are small scripts. Timings are checked with wide margins only.

#include "XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The launcher on the 1024 x 768 screen: centred, 401 x 201.
constexpr int WinX = 311, WinY = 283, WinW = 401, WinH = 201;
constexpr std::uint32_t Highlight = 0xFFFFFF, Shadow = 0x808080;

void WriteAll(const fs::path& P, const std::string& Data, fs::perms Perms = fs::perms(0644)) {
    fs::create_directories(P.parent_path());
    std::ofstream(P, std::ios::binary) << Data;
    fs::permissions(P, Perms);
}

std::string ReadAll(const fs::path& P) {
    std::ifstream In(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

class LauncherE2E : public ::testing::Test {
  protected:
    fs::path Root, Temp, Registry, Bin;
    std::unique_ptr<TXSession> X;
    TProcess Launcher;

    void SetUp() override {
        char Pattern[] = "/tmp/launcher-e2e-XXXXXX";
        Root = mkdtemp(Pattern);
        Temp = Root / "temp";
        Registry = Root / "registry";
        Bin = Root / "bin";
        fs::create_directories(Temp);
        fs::permissions(Temp, fs::perms::owner_all);
        fs::create_directories(Root / "runtime");
        fs::permissions(Root / "runtime", fs::perms::owner_all);
        // The desktop's opener, replaced by one that notes what it was given.
        WriteAll(Bin / "xdg-open", "#!/bin/sh\necho \"$@\" >> '" + (Root / "opened").string() + "'\n",
                 fs::perms(0755));
        X = std::make_unique<TXSession>(false);
    }
    void TearDown() override {
        if (Launcher.Running()) Launcher.Signal(SIGKILL);
        X.reset();
        fs::remove_all(Root);
    }

    // Starts the launcher with Medium as its current folder, as the medium's autorun does.
    void Start(const fs::path& Medium, const fs::path& Program) {
        Start(Medium, std::vector{Program.string()});
    }
    // Starts Command in Medium: the launcher, or what starts it.
    void Start(const fs::path& Medium, const std::vector<std::string>& Command) {
        std::vector<std::string> Argv = {"env", "-C", Medium.string()};
        for (const std::string& Entry : Environment())
            Argv.insert(Argv.end(), {Entry.find('=') == std::string::npos ? "-u" : "", Entry});
        Argv.erase(std::remove(Argv.begin(), Argv.end(), ""), Argv.end());
        Argv.insert(Argv.end(), {"XDG_RUNTIME_DIR=" + (Root / "runtime").string(),
                                 "PATH=" + Bin.string() + ":" + std::getenv("PATH")});
        Argv.insert(Argv.end(), LauncherEnv.begin(), LauncherEnv.end());
        Argv.insert(Argv.end(), Command.begin(), Command.end());
        Launcher = X->Start(Argv, (Root / "launcher.log").string());
        ASSERT_TRUE(WaitFor([&] { return Main().has_value(); }, 10000)) << ReadAll(Root / "launcher.log");
        const int Left = Main()->X, Top = Main()->Y;
        ASSERT_TRUE(WaitFor([&] { return X->Screenshot().Pixel(Left + Width / 2, Top + 5) != 0; }, 10000));
        if (PointerAway) X->Xdotool({"mousemove", "100", "100"});
    }
    bool PointerAway = true;              // Start moves the pointer off the launcher once it shows
    std::vector<std::string> LauncherEnv; // more of the launcher's environment
    // A libX11 as those before 1.7 are for the launcher: without XSetIOErrorExitHandler, so that Xlib ends
    // the program once its I/O error handler returns. It is this system's own, that name made unfindable (one
    // letter of it changed in the dynamic string table), first in the launcher's library path.
    std::string XlibWithoutExitHandler() {
        const fs::path Folder = Root / "xlib-1.6";
        fs::create_directories(Folder);
        std::string Library = ReadAll(SYSTEM_LIBX11);
        const std::string Name("\0XSetIOErrorExitHandler\0", 24);
        const size_t At = Library.find(Name);
        EXPECT_NE(At, std::string::npos) << SYSTEM_LIBX11 << " exports no XSetIOErrorExitHandler";
        if (At != std::string::npos) Library[At + Name.size() - 2] = 'X';
        WriteAll(Folder / "libX11.so.6", Library);
        return "LD_LIBRARY_PATH=" + Folder.string();
    }
    // The launcher's folders: the test's own temporary folder and store, or with Home a fresh home and
    // nothing else, as a user has it. "NAME" alone unsets NAME. The autostart folder is always the test's.
    std::optional<fs::path> Home;
    std::vector<std::string> Environment() const {
        if (!Home)
            return {"TMPDIR=" + Temp.string(), "WIN32_REGISTRY_ROOT=" + Registry.string(),
                    "XDG_CONFIG_HOME=" + (Root / "config").string()};
        return {"TMPDIR",
                "WIN32_REGISTRY_ROOT",
                "HOME=" + Home->string(),
                "XDG_CONFIG_HOME=" + (*Home / ".config").string(),
                "XDG_DATA_HOME=" + (*Home / ".local/share").string(),
                "XDG_CACHE_HOME=" + (*Home / ".cache").string(),
                "XDG_CONFIG_DIRS=" + (Root / "xdg").string()};
    }
    // The first of the program's shown windows that Matches.
    std::optional<TWindowInfo> Find(const std::function<bool(const TWindowInfo&)>& Matches) {
        for (const auto& W : X->Windows())
            if (W.Viewable && Matches(W)) return W;
        return std::nullopt;
    }
    std::optional<TWindowInfo> Main() {
        return Find([&](const TWindowInfo& W) {
            return !W.OverrideRedirect && W.Width == Width && W.Height == Height;
        });
    }
    int Width = WinW, Height = WinH; // the launcher's size at the server's resolution
    std::optional<TWindowInfo> Dialog() {
        return Find([](const TWindowInfo& W) { return W.Type == "_NET_WM_WINDOW_TYPE_DIALOG"; });
    }
    void MoveTo(int ClientX, int ClientY) {
        X->Xdotool({"mousemove", std::to_string(WinX + ClientX), std::to_string(WinY + ClientY)});
    }
    void Press(int ClientX, int ClientY) {
        MoveTo(ClientX, ClientY);
        X->Xdotool({"click", "1"});
    }
    // A medium whose packages are scripts that note their start; Padding makes the setup package large.
    fs::path ScriptMedium(bool WithSetup, size_t Padding = 0) {
        fs::path Medium = Root / "medium";
        auto Script = [&](const char* Name) {
            return "#!/bin/sh\necho \"$@\" > '" + (Root / (std::string(Name) + ".started")).string() +
                   "'\nexit 0\n";
        };
        if (WithSetup)
            WriteAll(Medium / "SetupDat/kvrx10d.pck", Script("kvrx10d") + std::string(Padding, '#'));
        WriteAll(Medium / "SetupDat/DelTemp.pck", Script("DelTemp"));
        return Medium;
    }
    // What an install leaves: the launcher ended with 0, both packages staged whole, the cleaner in the
    // run-once list.
    void CheckInstalled(const fs::path& Medium) {
        EXPECT_EQ(Launcher.Wait(30000), 0);
        std::string Data = "\"" + Temp.string() + "/Rix7ins.tmp\\DelTemp.exe\" CanDeleteTempDir=yes";
        EXPECT_EQ(ReadAll(RunOnceValue()), "1\n" + Data + std::string(1, '\0'));
        for (std::string Name : {"kvrx10d", "DelTemp"}) {
            int Differ = -1;
            ::Run({"cmp", (Medium / "SetupDat" / (Name + ".pck")).string(),
                   (Temp / "Rix7ins.tmp" / (Name + ".exe")).string()},
                  {}, &Differ);
            EXPECT_EQ(Differ, 0) << Name << " staged whole";
        }
    }
    fs::path RunOnceValue() const {
        return Registry /
               "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce/ClearRix7ins.tmp";
    }
};

} // namespace

TEST_F(LauncherE2E, SampleMediumHoverLooksHintPresentationAndQuit) {
    fs::path Medium = SAMPLE_MEDIUM;
    Start(Medium, Medium / "Setup");
    auto W = Main();
    ASSERT_TRUE(W);
    EXPECT_EQ(W->X, WinX);
    EXPECT_EQ(W->Y, WinY);

    // The raised box of the install area (24, 113, 353 x 51) over the picture. The pointer is near the area's
    // top right, so that its hint, which may already show on a slow machine, covers none of the pixels read.
    TScreenshot Rest = X->Screenshot();
    MoveTo(370, 114);
    ASSERT_TRUE(WaitFor([&] { return X->Screenshot().Pixel(WinX + 24, WinY + 140) == Highlight; }, 5000));
    TScreenshot Hover = X->Screenshot();
    EXPECT_EQ(Hover.Pixel(WinX + 24, WinY + 113), Highlight);
    EXPECT_EQ(Hover.Pixel(WinX + 375, WinY + 113), Highlight);
    EXPECT_EQ(Hover.Pixel(WinX + 376, WinY + 113), Shadow);
    EXPECT_EQ(Hover.Pixel(WinX + 376, WinY + 163), Shadow);
    EXPECT_EQ(Hover.Pixel(WinX + 25, WinY + 163), Shadow);
    EXPECT_EQ(Hover.Pixel(WinX + 24, WinY + 163), Highlight);
    EXPECT_EQ(Hover.Pixel(WinX + 200, WinY + 140), Rest.Pixel(WinX + 200, WinY + 140))
        << "the inside is not filled";
    EXPECT_EQ(Hover.Pixel(WinX + 200, WinY + 82), Rest.Pixel(WinX + 200, WinY + 82))
        << "the other areas rest";

    // Its hint, after the pause, in the tooltip colours.
    EXPECT_TRUE(WaitFor(
        [&] {
            return Find([](const TWindowInfo& S) { return S.OverrideRedirect && S.Height < 40; }).has_value();
        },
        3000));

    // The presentation goes to the desktop's opener with its absolute path; the launcher stays.
    Press(200, 82);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Root / "opened"); }, 5000));
    EXPECT_TRUE(WaitFor(
        [&] { return ReadAll(Root / "opened") == (Medium / "Profil/Default.htm").string() + "\n"; }, 2000));
    EXPECT_TRUE(Launcher.Running());

    Press(335, 176);
    EXPECT_EQ(Launcher.Wait(5000), 0);
    EXPECT_FALSE(Main());
}

// When no program opens the presentation, the shell says so in a box of the desktop's, as Windows' shell
// does, and the launcher stays: the opener says it cannot (xdg-open exits 3), or there is no opener at all.
// The desktop here has only xmessage for its boxes.
TEST_F(LauncherE2E, APresentationNoProgramOpensIsToldInABoxAndTheLauncherStays) {
    const std::string Xmessage = ::Run({"sh", "-c", "command -v xmessage"}, {});
    if (Xmessage.empty()) GTEST_SKIP() << "needs xmessage (x11-utils)";
    const fs::path Medium = ScriptMedium(false);
    fs::copy_file(SETUP_PROGRAM, Medium / "Setup");
    WriteAll(Medium / "Profil/Default.htm", "<html></html>");
    const fs::path Desktop = Root / "desktop";
    fs::create_directories(Desktop);
    fs::create_symlink(Xmessage.substr(0, Xmessage.find('\n')), Desktop / "xmessage");
    struct TCase {
        const char* Name;
        const char* Opener; // the script of xdg-open, or none
    } Cases[] = {
        {"the opener finds no program", "#!/bin/sh\necho \"$@\" >> '%s'\nexit 3\n"},
        {"no opener at all", nullptr},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove(Desktop / "xdg-open");
        fs::remove(Root / "opened");
        if (C.Opener) {
            std::string Script = C.Opener;
            Script.replace(Script.find("%s"), 2, (Root / "opened").string());
            WriteAll(Desktop / "xdg-open", Script, fs::perms(0755));
        }
        Start(Medium, {"env", "PATH=" + Desktop.string(), "./Setup"});
        Press(200, 82);
        std::string Box;
        EXPECT_TRUE(WaitFor(
            [&] {
                return !(Box = X->Xdotool({"search", "--name", "^Default\\.htm$"})).empty();
            },
            10000))
            << "a box captioned with the page's name";
        if (C.Opener) {
            EXPECT_EQ(ReadAll(Root / "opened"), (Medium / "Profil/Default.htm").string() + "\n");
        }
        EXPECT_TRUE(Launcher.Running());
        Press(335, 176);
        EXPECT_EQ(Launcher.Wait(5000), 0) << "the launcher answers while the box is open";
        if (!Box.empty()) X->Xdotool({"windowclose", Box.substr(0, Box.find('\n'))});
    }
}

TEST_F(LauncherE2E, InstallShowsProgressStartsSetupRegistersTheCleanerAndEnds) {
    fs::path Medium = ScriptMedium(true, 256u << 20);
    Start(Medium, SETUP_PROGRAM);
    Press(200, 138);

    // The progress window, 234 x 49, over the middle of the launcher while the large package is copied.
    std::optional<TWindowInfo> Progress;
    WaitFor(
        [&] { return (Progress = Find([](const TWindowInfo& S) { return S.Width == 234; })).has_value(); },
        10000);
    ASSERT_TRUE(Progress) << "the progress window is shown while the large package is copied";
    EXPECT_EQ(Progress->Height, 49);
    EXPECT_EQ(Progress->X, (1024 - 234) / 2);
    EXPECT_EQ(Progress->Y, (768 - 49) / 2);

    CheckInstalled(Medium);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "kvrx10d.started"); }, 5000)) << "setup started";
    EXPECT_FALSE(fs::exists(Root / "DelTemp.started"));
}

// The medium's images as a desktop meets them, read without mounting: the disc image with its run bits
// dropped as a reader without Rock Ridge drops them, the stick image whose FAT has none; started the way the
// desktop starts autorun.sh. The launcher runs from a private copy with the medium's root as its current
// folder; the install stages the real demo setup, which shows its box; the private copy is gone afterwards.
// The images of the medium for every system too, whose Linux launcher runs in its own folder, and from the
// disc in place where its run bits are kept.
namespace {
struct TImage {
    const char* Name;
    const char* Path;
    std::vector<std::string> Extract; // extracts the whole image into the folder named after it
    bool DropRunBits;
    const char* Folder = ""; // the launcher's, in the medium
    bool RunBits = false;    // Setup has its run bit, as extracted
};

void PrintTo(const TImage& Image, std::ostream* Out) {
    *Out << Image.Name;
}

class LauncherImageE2E : public LauncherE2E, public ::testing::WithParamInterface<TImage> {};
} // namespace

TEST_P(LauncherImageE2E, InstallFromTheImageThroughItsAutostart) {
    const TImage& Image = GetParam();
    if (std::string(Image.Path).empty() || !fs::exists(Image.Path))
        GTEST_SKIP() << "no " << Image.Name
                     << " was built (a tool is missing, or ./dev medium did not make it)";
    fs::path Medium = Root / "image";
    std::vector<std::string> Extract = Image.Extract;
    Extract.push_back(Medium.string());
    ::Run(Extract, {"MTOOLS_SKIP_CHECK=1"});
    ASSERT_TRUE(fs::exists(Medium / "autorun.sh"));
    const fs::path Here = *Image.Folder ? Medium / Image.Folder : Medium;
    if (Image.DropRunBits) ::Run({"chmod", "-R", "a-x+X", Medium.string()}, {});
    EXPECT_EQ(fs::status(Here / "Setup").permissions() & fs::perms::owner_exec,
              Image.RunBits ? fs::perms::owner_exec : fs::perms::none);
    Start(Medium, std::vector<std::string>{"/bin/sh", "autorun.sh"});

    // The shell's one child is the launcher.
    std::string Children = ReadAll("/proc/" + std::to_string(Launcher.Pid()) + "/task/" +
                                   std::to_string(Launcher.Pid()) + "/children");
    fs::path Proc = "/proc/" + std::to_string(std::atoi(Children.c_str()));
    fs::path Program = fs::read_symlink(Proc / "exe");
    EXPECT_EQ(fs::read_symlink(Proc / "cwd"), Here);
    if (Image.RunBits) {
        EXPECT_EQ(Program, Here / "Setup");
    } else {
        EXPECT_EQ(Program.parent_path().parent_path(), Root / "runtime");
        EXPECT_EQ(fs::status(Program.parent_path()).permissions(), fs::perms::owner_all);
    }

    Press(200, 138);
    CheckInstalled(Here);
    std::optional<TWindowInfo> Box;
    EXPECT_TRUE(WaitFor([&] { return (Box = Dialog()).has_value(); }, 10000)) << "the demo setup's box";
    if (Box) {
        EXPECT_EQ(Box->Name, "Kovirex");
    }
    X->Xdotool({"key", "Return"});
    EXPECT_TRUE(fs::is_empty(Root / "runtime")) << "the private copy is removed";
}

namespace {
std::string ImageTestName(const ::testing::TestParamInfo<TImage>& Info) {
    static const char* const Names[] = {"Disc", "Stick", "EveryDiscWithRunBits", "EveryDisc", "EveryStick"};
    return Names[Info.index];
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Images, LauncherImageE2E,
    ::testing::Values(
        TImage{"disc image",
               SAMPLE_IMAGE,
               {"xorriso", "-no_rc", "-osirrox", "on", "-indev", SAMPLE_IMAGE, "-extract", "/"},
               true},
        TImage{"stick image", SAMPLE_STICK, {"mcopy", "-s", "-i", SAMPLE_STICK "@@1M", "::"}, false},
        TImage{"disc image for every system",
               EVERY_IMAGE,
               {"xorriso", "-no_rc", "-osirrox", "on", "-indev", EVERY_IMAGE, "-extract", "/"},
               false,
               ".linux/x86_64",
               true},
        TImage{"disc image for every system",
               EVERY_IMAGE,
               {"xorriso", "-no_rc", "-osirrox", "on", "-indev", EVERY_IMAGE, "-extract", "/"},
               true,
               ".linux/x86_64"},
        TImage{"stick image for every system",
               EVERY_STICK,
               {"mcopy", "-s", "-m", "-i", EVERY_STICK "@@1M", "::"},
               false,
               ".linux/x86_64"}),
    ImageTestName);

TEST_F(LauncherE2E, MissingSetupPackageIsReportedAndTheLauncherStays) {
    fs::path Medium = ScriptMedium(false);
    Start(Medium, SETUP_PROGRAM);
    Press(200, 138);

    std::optional<TWindowInfo> Box;
    ASSERT_TRUE(WaitFor([&] { return (Box = Dialog()).has_value(); }, 5000));
    EXPECT_EQ(Box->Name, "Setup") << "the application title is the caption";
    X->Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return !Dialog(); }, 5000));
    EXPECT_TRUE(Launcher.Running());
    EXPECT_TRUE(Main());
    EXPECT_FALSE(fs::exists(RunOnceValue()));
    EXPECT_FALSE(fs::exists(Root / "kvrx10d.started"));
}

// The title is the program file's name however long its path: the window's name and a box's caption read
// "Setup" with the program 300 characters deep, as with a short path.
TEST_F(LauncherE2E, TheTitleComesFromTheFileNameOfALongProgramPath) {
    const fs::path Medium = ScriptMedium(false);
    // Two folders below the test's own, then x/Setup: 300 characters in all.
    const fs::path Top = Root / std::string(200, 'd');
    const fs::path Deep =
        Top / std::string(300 - Top.string().size() - std::string("//x/Setup").size(), 'e') / "x";
    ASSERT_EQ((Deep / "Setup").string().size(), 300u);
    fs::create_directories(Deep);
    fs::copy_file(SETUP_PROGRAM, Deep / "Setup");
    Start(Medium, Deep / "Setup");
    const auto W = Main();
    ASSERT_TRUE(W);
    EXPECT_EQ(::Run({"xprop", "-id", W->Id, "WM_NAME"}, X->Env()), "WM_NAME(STRING) = \"Setup\"\n");
    Press(200, 138);
    std::optional<TWindowInfo> Box;
    ASSERT_TRUE(WaitFor([&] { return (Box = Dialog()).has_value(); }, 5000));
    EXPECT_EQ(::Run({"xprop", "-id", Box->Id, "WM_NAME"}, X->Env()), "WM_NAME(STRING) = \"Setup\"\n");
    X->Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return !Dialog(); }, 5000));
}

// Without /proc (a chroot; here a mount namespace of its own with an empty /proc) the title is the file name
// of the program as it was started.
TEST_F(LauncherE2E, WithoutProcTheTitleIsTheStartedProgramsName) {
    int Code = -1;
    ::Run({"unshare", "-m", "sh", "-c", "mount -t tmpfs none /proc"}, {}, &Code);
    if (Code != 0) GTEST_SKIP() << "needs root and mount namespaces (unshare -m)";
    const fs::path Medium = ScriptMedium(false);
    fs::copy_file(SETUP_PROGRAM, Medium / "Setup");
    Start(Medium, {"unshare", "-m", "sh", "-c", "mount -t tmpfs none /proc && exec \"$0\"", "./Setup"});
    const auto W = Main();
    ASSERT_TRUE(W);
    EXPECT_EQ(::Run({"xprop", "-id", W->Id, "WM_NAME"}, X->Env()), "WM_NAME(STRING) = \"Setup\"\n");
}

// A long copy (a large sparse package) started by a click leaves the desktop usable: another program can take
// the pointer while it runs. A stop request during the copy (a signal, or the display's connection lost, as
// when the session ends) ends it at the next chunk: the incomplete copy is deleted, nothing is registered or
// started, and the launcher ends with 0, also with an Xlib that ends the program itself on a lost connection.
TEST_F(LauncherE2E, ALongCopyHoldsNoPointerAndAStopRequestEndsItCleanly) {
    struct TCase {
        const char* Name;
        std::function<void()> Stop;
        bool OldXlib = false;
    } Cases[] = {
        {"SIGTERM", [&] { Launcher.Signal(SIGTERM); }},
        {"SIGHUP", [&] { Launcher.Signal(SIGHUP); }},
        {"the connection lost",
         [&] {
             X->Helper({"kill-client", Main()->Id});
         }},
        {"the connection lost, Xlib without an exit handler",
         [&] {
             X->Helper({"kill-client", Main()->Id});
         },
         true},
    };
    const fs::path Medium = ScriptMedium(true);
    fs::resize_file(Medium / "SetupDat/kvrx10d.pck", 8ull << 30);
    const fs::path Copy = Temp / "Rix7ins.tmp/kvrx10d.exe";
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove_all(Temp / "Rix7ins.tmp");
        LauncherEnv.clear();
        if (C.OldXlib) LauncherEnv.push_back(XlibWithoutExitHandler());
        Start(Medium, SETUP_PROGRAM);
        Press(200, 138);
        ASSERT_TRUE(WaitFor(
            [&] {
                std::error_code Ignored;
                return fs::file_size(Copy, Ignored) > 0 && !Ignored;
            },
            10000))
            << "the copy has begun";
        EXPECT_EQ(X->Helper({"grab"}), "0\n") << "another program can take the pointer during the copy";
        if (&C == &Cases[0]) {
            // Another program's window over the launcher, away from the progress window, and gone again: the
            // copy takes no messages, yet what the window covered is shown again.
            const int PixelX = WinX + 40, PixelY = WinY + 25;
            const std::uint32_t Before = X->Screenshot().Pixel(PixelX, PixelY);
            ASSERT_NE(Before, 0x000000u);
            TProcess Cover(
                {XHELPER, "cover", std::to_string(WinX + 10), std::to_string(WinY + 10), "60", "30", "700"},
                X->Env());
            ASSERT_TRUE(WaitFor([&] { return X->Screenshot().Pixel(PixelX, PixelY) == 0x000000; }, 5000));
            ASSERT_EQ(Cover.Wait(10000), 0);
            EXPECT_TRUE(WaitFor([&] { return X->Screenshot().Pixel(PixelX, PixelY) == Before; }, 5000))
                << "the uncovered pixels are shown again during the copy";
        }
        ASSERT_TRUE(Launcher.Running()) << "still copying";
        C.Stop();
        EXPECT_EQ(Launcher.Wait(10000), 0);
        EXPECT_FALSE(fs::exists(Copy)) << "the incomplete copy is deleted";
        EXPECT_FALSE(fs::exists(Temp / "Rix7ins.tmp/DelTemp.exe"));
        EXPECT_FALSE(fs::exists(RunOnceValue()));
        EXPECT_FALSE(fs::exists(Root / "kvrx10d.started"));
    }
}

// A stop request while a box of the install is open (the cleaner's package missing, or no run-once list to
// enter it in) ends the box and the launcher with 0, and nothing is registered or started after it, though
// the setup program was staged whole.
TEST_F(LauncherE2E, AStopWhileAnInstallBoxIsOpenRegistersAndStartsNothing) {
    struct TCase {
        const char* Name;
        bool CleanerMissing;
        std::function<void()> Stop;
        bool OldXlib = false;
    } Cases[] = {
        {"SIGTERM, the cleaner missing", true, [&] { Launcher.Signal(SIGTERM); }},
        {"the connection lost, the cleaner missing", true,
         [&] {
             X->Helper({"kill-client", Main()->Id});
         }},
        {"the connection lost, no run-once list, Xlib without an exit handler", false,
         [&] {
             X->Helper({"kill-client", Main()->Id});
         },
         true},
        {"SIGTERM, no run-once list", false, [&] { Launcher.Signal(SIGTERM); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        LauncherEnv.clear();
        if (C.OldXlib) LauncherEnv.push_back(XlibWithoutExitHandler());
        fs::remove_all(Root / "medium");
        fs::remove_all(Temp / "Rix7ins.tmp");
        fs::remove_all(Registry);
        const fs::path Medium = ScriptMedium(true);
        if (C.CleanerMissing)
            fs::remove(Medium / "SetupDat/DelTemp.pck");
        else
            for (const char* Hive : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"})
                WriteAll(Registry / Hive / "SOFTWARE", "a file where the key should be");
        Start(Medium, SETUP_PROGRAM);
        Press(200, 138);
        ASSERT_TRUE(WaitFor([&] { return Dialog().has_value(); }, 10000)) << "the box";
        EXPECT_TRUE(fs::exists(Temp / "Rix7ins.tmp/kvrx10d.exe")) << "the setup program is staged";
        C.Stop();
        EXPECT_EQ(Launcher.Wait(10000), 0);
        EXPECT_FALSE(fs::exists(RunOnceValue()));
        EXPECT_FALSE(fs::exists(Registry / "HKEY_CURRENT_USER/SOFTWARE/Microsoft/Windows/CurrentVersion/"
                                           "RunOnce/ClearRix7ins.tmp"));
        // The stand-in's start returns once the program's exec has succeeded, before the launcher ends.
        EXPECT_FALSE(fs::exists(Root / "kvrx10d.started")) << "nothing started";
    }
}

// Started with its standard descriptors closed, as some autostart handlers and service managers start
// programs, the launcher still uses no processor time while it waits, after a library has written to its
// standard error (fontconfig's warning about an unknown element in its configuration, printed when the hint
// brings the first text), and it installs.
TEST_F(LauncherE2E, StartedWithClosedStandardDescriptorsItWaitsIdleAndInstalls) {
    const fs::path Medium = ScriptMedium(true);
    WriteAll(Root / "fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                  "<fontconfig><include>/etc/fonts/fonts.conf</include><unknown-element/>"
                                  "</fontconfig>\n");
    Start(Medium, std::vector<std::string>{"env", "FONTCONFIG_FILE=" + (Root / "fonts.conf").string(), "sh",
                                           "-c", "exec \"$0\" <&- >&- 2>&-", SETUP_PROGRAM});
    auto ProcessorTicks = [&] {
        std::string Stat = ReadAll("/proc/" + std::to_string(Launcher.Pid()) + "/stat");
        std::istringstream Fields(Stat.substr(Stat.rfind(')') + 2));
        std::string Field;
        long long User = 0, System = 0;
        for (int I = 3; I <= 15 && Fields >> Field; ++I) {
            if (I == 14) User = std::stoll(Field);
            if (I == 15) System = std::stoll(Field);
        }
        return User + System;
    };
    // The hint shows, then hides by itself 2.5 s later: the launcher waits through that time.
    MoveTo(370, 114);
    auto HintShown = [&] {
        return Find([](const TWindowInfo& S) { return S.Type == "_NET_WM_WINDOW_TYPE_TOOLTIP"; }).has_value();
    };
    ASSERT_TRUE(WaitFor(HintShown, 5000)) << "the hint";
    const long long Before = ProcessorTicks();
    ASSERT_TRUE(WaitFor([&] { return !HintShown(); }, 10000)) << "the hint hides";
    const long long Used = ProcessorTicks() - Before;
    EXPECT_LT(Used * 1000 / sysconf(_SC_CLK_TCK), 100) << "milliseconds of processor time while waiting";

    Press(200, 138);
    CheckInstalled(Medium);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "kvrx10d.started"); }, 5000)) << "setup started";
}

// Under a file-size limit smaller than the setup package the copy fails as on a full disk: the write error,
// then the install error, the incomplete copy removed, nothing registered or started, the launcher open.
TEST_F(LauncherE2E, AFileSizeLimitEndsTheCopyWithTheWriteError) {
    const fs::path Medium = ScriptMedium(true, 256 * 1024);
    Start(Medium, std::vector<std::string>{"sh", "-c", "ulimit -f 100 && exec \"$0\"", SETUP_PROGRAM});
    Press(200, 138);
    for (int Box = 0; Box < 2; ++Box) {
        SCOPED_TRACE(Box == 0 ? "the write error" : "the install error");
        std::optional<TWindowInfo> Shown;
        ASSERT_TRUE(WaitFor([&] { return (Shown = Dialog()).has_value(); }, 10000)) << "alive";
        X->Xdotool({"key", "Return"});
        ASSERT_TRUE(WaitFor([&] { return !Dialog() || Dialog()->Id != Shown->Id; }, 5000));
    }
    EXPECT_TRUE(Launcher.Running());
    EXPECT_TRUE(Main());
    EXPECT_FALSE(fs::exists(Temp / "Rix7ins.tmp/kvrx10d.exe")) << "the incomplete copy is removed";
    EXPECT_FALSE(fs::exists(RunOnceValue()));
    EXPECT_FALSE(fs::exists(Root / "kvrx10d.started"));
    Press(335, 176);
    EXPECT_EQ(Launcher.Wait(5000), 0);
}

// Started by its full path from another folder, the launcher takes the medium beside it: the presentation and
// the install find their files there. A current folder that holds a medium of its own is kept.
TEST_F(LauncherE2E, StartedFromAnotherFolderItUsesTheMediumBesideIt) {
    const fs::path Medium = ScriptMedium(true);
    fs::copy_file(SETUP_PROGRAM, Medium / "Setup");
    WriteAll(Medium / "Profil/Default.htm", "<html></html>");
    fs::create_directories(Root / "elsewhere");
    Start(Root / "elsewhere", Medium / "Setup");
    Press(200, 82);
    EXPECT_TRUE(WaitFor(
        [&] { return ReadAll(Root / "opened") == (Medium / "Profil/Default.htm").string() + "\n"; }, 5000));
    Press(200, 138);
    CheckInstalled(Medium);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "kvrx10d.started"); }, 5000)) << "setup started";

    // The medium beside the program now lacks its setup package; the one in the current folder has it.
    const fs::path Other = Root / "other";
    fs::create_directories(Other);
    fs::copy(Medium / "SetupDat", Other / "SetupDat", fs::copy_options::recursive);
    fs::remove(Medium / "SetupDat/kvrx10d.pck");
    fs::remove_all(Temp / "Rix7ins.tmp");
    fs::remove(Root / "kvrx10d.started");
    Start(Other, Medium / "Setup");
    Press(200, 138);
    CheckInstalled(Other);
}

namespace {
// Windows' rounding of a * b / c.
int MulDiv(int A, int B, int C) {
    const long long P = static_cast<long long>(A) * B;
    return static_cast<int>((P >= 0 ? P + C / 2 : P - C / 2) / C);
}

bool Yellow(std::uint32_t P) {
    return (P >> 16 & 0xFF) > 170 && (P >> 8 & 0xFF) > 130 && (P & 0xFF) < 100;
}
bool Ink(std::uint32_t P) {
    return (P >> 16 & 0xFF) + (P >> 8 & 0xFF) + (P & 0xFF) < 3 * 110;
}

// The rectangle that holds the ink of a text in Area of a screenshot (empty: no ink).
struct TInk {
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
    int Height() const { return Bottom - Top + 1; }
};
TInk InkIn(const TScreenshot& Shot, int X0, int Y0, int X1, int Y1) {
    TInk R;
    for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X)
            if (Ink(Shot.Pixel(X, Y))) {
                R.Left = std::min(R.Left, X);
                R.Right = std::max(R.Right, X);
                R.Top = std::min(R.Top, Y);
                R.Bottom = std::max(R.Bottom, Y);
            }
    return R;
}
} // namespace

// At 120 and 144 pixels per inch (Xft.dpi) the launcher scales by its font's new text height: the hot areas
// still lie over the labels the picture carries under them, and the hint and the progress window's text are
// in fonts large enough to read and fit their windows.
TEST_F(LauncherE2E, AtHigherResolutionsTheAreasLieOverTheirLabelsAndTheTextsAreReadable) {
    struct TArea {
        int Left, Top, Right, Bottom;
    };
    const TArea Areas[] = {{24, 57, 377, 108}, {24, 113, 377, 164}, {295, 168, 377, 185}};
    const fs::path Medium = ScriptMedium(true);
    fs::resize_file(Medium / "SetupDat/kvrx10d.pck", 8ull << 30); // the progress window stays up
    // The font's text height at each resolution (the window font -11 scaled, then measured); the status font
    // is 8 points.
    for (auto [Dpi, TextHeight] : {std::pair{120, 16}, {144, 20}}) {
        SCOPED_TRACE(Dpi);
        const auto Scale = [&, TextHeight = TextHeight](int V) { return MulDiv(V, TextHeight, 13); };
        const int Em = MulDiv(8, Dpi, 72);
        X->Helper({"resources", "Xft.dpi:\t" + std::to_string(Dpi)});
        Width = Scale(WinW);
        Height = Scale(WinH);
        Start(Medium, SETUP_PROGRAM);
        const TWindowInfo W = *Main();
        EXPECT_EQ(W.X, (1024 - Width) / 2);

        // Every yellow pixel of the picture below its title band (the bullets and the quit label) lies in a
        // hot area, and each area has its share.
        const TScreenshot Rest = X->Screenshot();
        int Inside[3] = {}, Outside = 0;
        for (int Y = Scale(57); Y < Height; ++Y)
            for (int Xc = 0; Xc < Width; ++Xc) {
                if (!Yellow(Rest.Pixel(W.X + Xc, W.Y + Y))) continue;
                bool Found = false;
                for (int I = 0; I < 3; ++I)
                    if (Xc >= Scale(Areas[I].Left) && Xc < Scale(Areas[I].Right) &&
                        Y >= Scale(Areas[I].Top) && Y < Scale(Areas[I].Bottom)) {
                        ++Inside[I];
                        Found = true;
                    }
                Outside += !Found;
            }
        EXPECT_EQ(Outside, 0);
        for (int I = 0; I < 3; ++I)
            EXPECT_GT(Inside[I], 20) << "area " << I;
        // Each area's raised box along the scaled edges.
        for (const TArea& A : Areas) {
            X->Xdotool({"mousemove", std::to_string(W.X + Scale(A.Right) - 4),
                        std::to_string(W.Y + Scale(A.Top) + 3)});
            EXPECT_TRUE(WaitFor(
                [&] {
                    const TScreenshot Shot = X->Screenshot();
                    return Shot.Pixel(W.X + Scale(A.Left), W.Y + Scale(A.Bottom) - 2) == Highlight &&
                           Shot.Pixel(W.X + Scale(A.Right) - 1, W.Y + Scale(A.Bottom) - 2) == Shadow;
                },
                5000))
                << A.Left << "," << A.Top;
        }

        // The install area's hint: the text in the status font at this resolution, inside its frame.
        X->Xdotool({"mousemove", std::to_string(W.X + Scale(30)), std::to_string(W.Y + Scale(120))});
        std::optional<TWindowInfo> Hint;
        ASSERT_TRUE(WaitFor(
            [&] {
                return (Hint = Find([](const TWindowInfo& S) {
                            return S.OverrideRedirect && S.Type == "_NET_WM_WINDOW_TYPE_TOOLTIP";
                        }))
                    .has_value();
            },
            5000));
        const TScreenshot HintShot = X->Screenshot();
        const TInk Text = InkIn(HintShot, Hint->X, Hint->Y, Hint->X + Hint->Width, Hint->Y + Hint->Height);
        EXPECT_GT(Text.Left, Hint->X) << "fits";
        EXPECT_LT(Text.Right, Hint->X + Hint->Width - 1) << "fits";
        EXPECT_GT(Text.Top, Hint->Y) << "fits";
        EXPECT_LT(Text.Bottom, Hint->Y + Hint->Height - 1) << "fits";
        EXPECT_GE(Text.Height(), Em * 9 / 10) << "readable: the text is " << Text.Height() << " pixels high";

        // "Inicializace..." above the bar of the progress window, in the window's scaled font.
        X->Xdotool({"click", "1"});
        std::optional<TWindowInfo> Progress;
        ASSERT_TRUE(WaitFor(
            [&] {
                return (Progress = Find([&](const TWindowInfo& S) { return S.Width == Scale(234); }))
                    .has_value();
            },
            10000));
        EXPECT_EQ(Progress->Height, Scale(49));
        const int BarTop = Progress->Y + Scale(24);
        TInk Label;
        EXPECT_TRUE(WaitFor(
            [&] {
                Label =
                    InkIn(X->Screenshot(), Progress->X, Progress->Y, Progress->X + Progress->Width, BarTop);
                return Label.Right >= 0;
            },
            5000));
        EXPECT_GE(Label.Left, Progress->X + Scale(8)) << "fits";
        EXPECT_LT(Label.Right, Progress->X + Progress->Width - 2) << "fits";
        EXPECT_GT(Label.Top, Progress->Y + 1) << "fits";
        EXPECT_GE(Label.Height(), MulDiv(11, Dpi, 96) * 6 / 10)
            << "readable: " << Label.Height() << " pixels high";
        Launcher.Signal(SIGTERM);
        EXPECT_EQ(Launcher.Wait(10000), 0);
        fs::remove_all(Temp / "Rix7ins.tmp");
    }
}

// The keyboard alone: Tab twice reaches the install area, whose dotted focus rectangle then shows (every
// other pixel inverted, from the corner three pixels in), and Enter installs. On another start Shift+Tab
// marks the quit area and Esc quits with 0.
TEST_F(LauncherE2E, KeyboardTabToInstallEnterInstallsAndEscQuits) {
    fs::path Medium = ScriptMedium(true);
    Start(Medium, SETUP_PROGRAM);
    TScreenshot Rest = X->Screenshot();
    auto Marked = [&](int ClientX, int ClientY) {
        TScreenshot S = X->Screenshot();
        return S.Pixel(WinX + ClientX, WinY + ClientY) ==
                   (Rest.Pixel(WinX + ClientX, WinY + ClientY) ^ 0xFFFFFF) &&
               S.Pixel(WinX + ClientX + 1, WinY + ClientY) == Rest.Pixel(WinX + ClientX + 1, WinY + ClientY);
    };
    X->Xdotool({"key", "Tab", "Tab"});
    ASSERT_TRUE(WaitFor([&] { return Marked(24 + 3, 113 + 3); }, 5000)) << "the install area has the focus";
    EXPECT_FALSE(Marked(24 + 3, 57 + 3)) << "the presentation area has it no more";
    X->Xdotool({"key", "Return"});
    CheckInstalled(Medium);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "kvrx10d.started"); }, 5000)) << "setup started";

    Start(Medium, SETUP_PROGRAM);
    X->Xdotool({"key", "shift+Tab"});
    ASSERT_TRUE(WaitFor([&] { return Marked(295 + 3, 168 + 3); }, 5000)) << "Shift+Tab: the quit area";
    X->Xdotool({"key", "Escape"});
    EXPECT_EQ(Launcher.Wait(5000), 0);
    EXPECT_FALSE(Main());
}

namespace {
// The dotted focus rectangle's corner pixel of an area at (X, Y) of the launcher: inverted against Rest, its
// neighbour not.
bool FocusMarked(const TScreenshot& Now, const TScreenshot& Rest, int X, int Y) {
    return Now.Pixel(WinX + X, WinY + Y) == (Rest.Pixel(WinX + X, WinY + Y) ^ 0xFFFFFF) &&
           Now.Pixel(WinX + X + 1, WinY + Y) == Rest.Pixel(WinX + X + 1, WinY + Y);
}
} // namespace

// A key held down presses once, however often the server repeats it: the presentation is opened once.
TEST_F(LauncherE2E, AHeldKeyPressesOnce) {
    const fs::path Medium = ScriptMedium(true);
    WriteAll(Medium / "Profil/Default.htm", "<html></html>\n");
    Start(Medium, SETUP_PROGRAM);
    X->Xdotool({"key", "Tab"}); // the presentation area
    X->Xdotool({"keydown", "Return", "sleep", "1.5", "keyup", "Return"});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Root / "opened"); }, 5000));
    X->Xdotool({"key", "Escape"});
    EXPECT_EQ(Launcher.Wait(5000), 0);
    EXPECT_EQ(ReadAll(Root / "opened"), (Medium / "Profil/Default.htm").string() + "\n");
}

// A window shown under a pointer that has not moved hovers nothing until the pointer moves over it: the
// server enters it all the same when the pointer is not on the X screen at all (XWayland, the pointer over a
// Wayland window, where only its last place over an X window is known).
TEST_F(LauncherE2E, NothingHoversUntilThePointerMovesOverTheWindow) {
    const fs::path Medium = ScriptMedium(true);
    MoveTo(200, 82); // where the presentation area will be
    PointerAway = false;
    Start(Medium, SETUP_PROGRAM);
    const TScreenshot Rest = X->Screenshot();
    X->Xdotool({"key", "shift+Tab"}); // the quit area's mark: the launcher has taken input and gone idle
    ASSERT_TRUE(WaitFor([&] { return FocusMarked(X->Screenshot(), Rest, 295 + 3, 168 + 3); }, 5000));
    EXPECT_NE(X->Screenshot().Pixel(WinX + 24, WinY + 82), Highlight) << "no raised box yet";
    EXPECT_FALSE(Find([](const TWindowInfo& S) { return S.OverrideRedirect; })) << "no hint";
    X->Xdotool({"mousemove_relative", "--", "1", "0"});
    EXPECT_TRUE(WaitFor([&] { return X->Screenshot().Pixel(WinX + 24, WinY + 82) == Highlight; }, 5000))
        << "the raised box once the pointer moves";
}

// A window manager that gives the focus to a clicked window (icewm) gives it to the launcher that a message
// box keeps asleep; the box takes it back, so Enter still closes it.
TEST_F(LauncherE2E, AClickOnTheLauncherUnderAMessageBoxLeavesTheBoxTheFocus) {
    X = std::make_unique<TXSession>(true, false, std::vector<std::string>{},
                                    std::vector<std::string>{"icewm"});
    Start(ScriptMedium(false), SETUP_PROGRAM);
    const TWindowInfo W = *Main();
    X->Xdotool({"mousemove", std::to_string(W.X + 200), std::to_string(W.Y + 138), "click", "1"});
    std::optional<TWindowInfo> Box;
    ASSERT_TRUE(WaitFor([&] { return (Box = Dialog()).has_value(); }, 5000));
    X->Xdotool({"mousemove", std::to_string(W.X + 10), std::to_string(W.Y + 190), "click", "1"});
    X->Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return !Dialog(); }, 5000)) << "Enter reached the box";
    EXPECT_TRUE(Launcher.Running());
}

// On an 8-bit screen with a palette the launcher draws through the true-colour visual that the server offers
// beside it: the picture shows in its colours (not a black window), and so does a message box.
TEST_F(LauncherE2E, AnEightBitScreenShowsThePictureAndTheBoxes) {
    X = std::make_unique<TXSession>(false, false, std::vector<std::string>{"-screen", "0", "1024x768x8"});
    const fs::path Medium = ScriptMedium(false);
    PointerAway = false;
    Launcher = X->Start({"env", "-C", Medium.string(), "TMPDIR=" + Temp.string(),
                         "WIN32_REGISTRY_ROOT=" + Registry.string(),
                         "XDG_CONFIG_HOME=" + (Root / "config").string(), SETUP_PROGRAM},
                        (Root / "launcher.log").string());
    ASSERT_TRUE(WaitFor([&] { return Main().has_value(); }, 10000)) << ReadAll(Root / "launcher.log");
    const std::string Id = Main()->Id;
    // The yellow of the bullets and of the quit label, within what 3 bits a colour can tell.
    auto YellowPixels = [&] {
        const TScreenshot Shot = X->Screenshot(Id);
        int N = 0;
        for (int Y = 0; Y < Shot.Height; ++Y)
            for (int Xc = 0; Xc < Shot.Width; ++Xc)
                N += Yellow(Shot.Pixel(Xc, Y));
        return N;
    };
    EXPECT_TRUE(WaitFor([&] { return YellowPixels() > 100; }, 10000));

    Press(200, 138); // the setup package is missing: the install error box
    std::optional<TWindowInfo> Box;
    ASSERT_TRUE(WaitFor([&] { return (Box = Dialog()).has_value(); }, 5000));
    // Its face: the button face's grey, C0C0C0, as the nearest colour that 3, 3 and 2 bits can show.
    EXPECT_TRUE(WaitFor([&] { return X->Screenshot(Box->Id).Pixel(2, Box->Height / 2) == 0xB6B6AA; }, 5000))
        << std::hex << X->Screenshot(Box->Id).Pixel(2, Box->Height / 2);
    X->Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return !Dialog(); }, 5000));
    EXPECT_TRUE(Launcher.Running());
}

// Under XWayland (weston) the X server keeps the pointer's last place over an X window while the pointer is
// over the desktop. The raised box of the area the pointer left for the desktop goes; a new launcher in the
// same place, with the pointer still over the desktop, shows none until the pointer comes onto it through the
// compositor.
TEST_F(LauncherE2E, UnderXWaylandNothingHoversWhereThePointerIsNot) {
    try {
        X = std::make_unique<TXSession>(TXSession::TWeston{});
    } catch (const std::exception& E) {
        FAIL() << E.what();
    }
    const fs::path Medium = ScriptMedium(true);
    auto StartOne = [&] {
        Launcher = X->Start({"env", "-C", Medium.string(), "TMPDIR=" + Temp.string(),
                             "WIN32_REGISTRY_ROOT=" + Registry.string(),
                             "XDG_CONFIG_HOME=" + (Root / "config").string(), SETUP_PROGRAM},
                            (Root / "launcher.log").string());
        EXPECT_TRUE(WaitFor([&] { return Main().has_value(); }, 20000)) << ReadAll(Root / "launcher.log");
        const TWindowInfo W = Main().value_or(TWindowInfo{});
        EXPECT_TRUE(WaitFor([&] { return X->Screenshot(W.Id).Pixel(Width / 2, 5) != 0; }, 10000));
        return W;
    };
    // The quit area's left edge: the highlight of its raised box.
    auto QuitRaised = [&](const TWindowInfo& W) { return X->Screenshot(W.Id).Pixel(295, 176) == Highlight; };

    // The nested compositor takes the pointer once it has entered its window: the pointer comes from outside
    // that window (the host screen is larger), and comes again until the X window has it.
    auto MoveUntilRaised = [&](const TWindowInfo& W, int X0) {
        int Polls = 0;
        return WaitFor(
            [&] {
                if (Polls++ % 20 == 0) {
                    X->HostXdotool({"mousemove", "1200", "1000"});
                    X->HostXdotool({"mousemove", std::to_string(W.X + X0), std::to_string(W.Y + 176)});
                    X->HostXdotool({"mousemove", std::to_string(W.X + X0 + 1), std::to_string(W.Y + 176)});
                }
                return QuitRaised(W);
            },
            10000);
    };

    const TWindowInfo First = StartOne();
    ASSERT_TRUE(MoveUntilRaised(First, 335)) << "the pointer reaches X windows";
    X->HostXdotool({"mousemove", "1000", "740"}); // the desktop
    EXPECT_TRUE(WaitFor([&] { return !QuitRaised(First); }, 5000)) << "the raised box goes with the pointer";
    X->HostXdotool({"key", "Escape"});
    ASSERT_EQ(Launcher.Wait(5000), 0);

    const TWindowInfo W = StartOne();
    ASSERT_EQ(W.X, First.X);
    ASSERT_EQ(W.Y, First.Y);
    const TScreenshot Rest = X->Screenshot(W.Id);
    X->HostXdotool(
        {"key", "Tab"}); // the presentation area's mark: the launcher has taken input and gone idle
    ASSERT_TRUE(WaitFor(
        [&] {
            const TScreenshot Now = X->Screenshot(W.Id);
            return Now.Pixel(24 + 3, 57 + 3) == (Rest.Pixel(24 + 3, 57 + 3) ^ 0xFFFFFF);
        },
        5000));
    EXPECT_FALSE(QuitRaised(W)) << "no raised box where the pointer is not";
    EXPECT_TRUE(MoveUntilRaised(W, 330)) << "the raised box once the pointer is there";
}

// Where FreeType, fontconfig or a font file is missing, the server's own fonts draw the texts: the hint shows
// its text, and the install, whose progress window draws a label, goes through.
TEST_F(LauncherE2E, TextsAreDrawnWithTheServersFontsWhereFreeTypeOrAFontIsMissing) {
    WriteAll(Root / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    // Each library's file covered by an empty one, in a mount namespace of the launcher's own.
    const std::string Hide = "for f in /usr/lib/x86_64-linux-gnu/libfreetype.so.6 "
                             "/usr/lib/x86_64-linux-gnu/libfontconfig.so.1; do "
                             "mount --bind /dev/null \"$f\" || exit 1; done; exec \"$@\"";
    const struct {
        const char* What;
        std::vector<std::string> Prefix;
        bool NeedsRoot;
    } Cases[] = {
        {"no font files", {"env", "FONTCONFIG_FILE=" + (Root / "fonts.conf").string()}, false},
        {"no FreeType and no fontconfig", {"unshare", "-m", "sh", "-c", Hide, "sh"}, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        if (C.NeedsRoot && geteuid() != 0) {
            std::cerr << "skipped (" << C.What << "): hiding the libraries needs root\n";
            continue;
        }
        fs::path Medium = ScriptMedium(true);
        std::vector<std::string> Command = C.Prefix;
        Command.push_back(SETUP_PROGRAM);
        Start(Medium, Command);
        MoveTo(370, 114);
        std::optional<TWindowInfo> Hint;
        ASSERT_TRUE(WaitFor(
            [&] {
                return (Hint = Find([](const TWindowInfo& S) { return S.OverrideRedirect && S.Height < 40; }))
                    .has_value();
            },
            5000))
            << ReadAll(Root / "launcher.log");
        TInk Text;
        EXPECT_TRUE(WaitFor(
            [&] {
                Text = InkIn(X->Screenshot(), Hint->X + 1, Hint->Y + 1, Hint->X + Hint->Width - 1,
                             Hint->Y + Hint->Height - 1);
                return Text.Right >= 0;
            },
            3000))
            << "the hint's text";
        EXPECT_GE(Text.Height(), 7) << "readable";
        EXPECT_GE(Text.Right - Text.Left, 100) << "the whole text";

        Press(200, 138);
        CheckInstalled(Medium);
        EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "kvrx10d.started"); }, 5000)) << "setup started";
        fs::remove_all(Temp / "Rix7ins.tmp");
        fs::remove_all(Registry);
        fs::remove(Root / "kvrx10d.started");
    }
}

// On a small screen a long message is wrapped: the box that says the copies will stay (no run-once list can
// be opened: the registry store's root is a file) is no wider than 5/8 of an 800 x 600 screen and lies on it.
TEST_F(LauncherE2E, ALongMessageIsWrappedToFitASmallScreen) {
    X = std::make_unique<TXSession>(false, false, std::vector<std::string>{"-screen", "0", "800x600x24"});
    WriteAll(Registry, "not a folder");
    fs::path Medium = ScriptMedium(true);
    Start(Medium, SETUP_PROGRAM);
    const std::optional<TWindowInfo> W = Main();
    ASSERT_TRUE(W);
    X->Xdotool({"mousemove", std::to_string(W->X + 200), std::to_string(W->Y + 138)});
    X->Xdotool({"click", "1"});
    std::optional<TWindowInfo> Box;
    ASSERT_TRUE(WaitFor([&] { return (Box = Dialog()).has_value(); }, 10000))
        << ReadAll(Root / "launcher.log");
    EXPECT_LE(Box->Width, 800 * 5 / 8);
    EXPECT_GE(Box->X, 0);
    EXPECT_LE(Box->X + Box->Width, 800);
    EXPECT_GE(Box->Y, 0);
    EXPECT_LE(Box->Y + Box->Height, 600);
    const TInk Text = InkIn(X->Screenshot(), Box->X, Box->Y, Box->X + Box->Width, Box->Y + Box->Height - 40);
    EXPECT_GT(Text.Height(), 2 * 13) << "on three lines at least";
    X->Xdotool({"key", "Return"});
    EXPECT_EQ(Launcher.Wait(10000), 0);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "kvrx10d.started"); }, 5000)) << "setup started";
}

// The launcher's size at each resolution is what Windows gives, whichever sans font stands in for "MS Sans
// Serif": each font alone in a fontconfig of the test's own (the fonts unpacked by ./dev test).
TEST_F(LauncherE2E, TheScaleAtEachResolutionIsTheSameWhicheverFontStandsIn) {
    const fs::path Fonts = TEST_FONTS;
    ASSERT_TRUE(fs::exists(Fonts / "noto/NotoSans-Regular.ttf")) << "the test fonts: run ./dev test once";
    const fs::path Medium = ScriptMedium(true);
    for (const fs::path& Folder :
         {fs::path("/usr/share/fonts/truetype/dejavu"), Fonts / "noto", Fonts / "liberation"}) {
        SCOPED_TRACE(Folder);
        WriteAll(Root / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + Folder.string() +
                                          "</dir><cachedir>" + (Root / "fontconfig").string() +
                                          "</cachedir></fontconfig>\n");
        for (auto [Dpi, W, H] : {std::tuple{96, 401, 201}, {120, 494, 247}, {144, 617, 309}}) {
            SCOPED_TRACE(Dpi);
            X->Helper({"resources", "Xft.dpi:\t" + std::to_string(Dpi)});
            Width = W;
            Height = H;
            Start(Medium, {"env", "FONTCONFIG_FILE=" + (Root / "fonts.conf").string(), SETUP_PROGRAM});
            Launcher.Signal(SIGTERM);
            EXPECT_EQ(Launcher.Wait(10000), 0);
        }
    }
}

// Under each window manager the launcher is where the manager put it, not always where it asked to be (i3
// floats it lower; awesome places it beside the window already open): the area under the pointer hovers, to
// the row, and its hint shows under the pointer. Moved while the pointer rests on it (another program moves
// the manager's frame), the area now under the pointer hovers; dragged with the manager's modifier, it hovers
// at its new place.
TEST_F(LauncherE2E, HoverAndHintsWhereTheWindowManagerPutTheLauncher) {
    const fs::path I3Config = Root / "i3.config";
    WriteAll(I3Config, "# i3 config file (v4)\nfloating_modifier Mod1\n");
    struct TCase {
        const char* Name;
        std::vector<std::string> Manager;
        const char* DragKey;
    } Cases[] = {
        {"openbox", {"openbox", "--sm-disable"}, "alt"},
        {"icewm", {"icewm"}, "alt"},
        {"i3", {"i3", "-c", I3Config.string()}, "alt"},
        {"awesome", {"awesome"}, "super"},
        {"fluxbox", {"fluxbox"}, "alt"},
    };
    const fs::path Medium = ScriptMedium(true);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each manager in a home of its own: awesome with its default configuration, whatever the user has.
        const fs::path Home = Root / "home" / C.Name;
        fs::create_directories(Home);
        WriteAll(Home / ".fluxbox/overlay", "background: none\n"); // no box about a missing wallpaper tool
        std::vector<std::string> Command{"env", "HOME=" + Home.string()};
        Command.insert(Command.end(), C.Manager.begin(), C.Manager.end());
        X = std::make_unique<TXSession>(true, false, std::vector<std::string>{}, Command);
        TProcess Other({XHELPER, "window", "0", "0", "420", "300"}, X->Env());
        ASSERT_TRUE(WaitFor([&] { return !X->Xdotool({"search", "--name", "^other$"}).empty(); }, 5000));
        Start(Medium, SETUP_PROGRAM);
        // The install area's left edge (rows 113 to 163), the quit area's (168 to 184).
        auto Hovered = [&](const TWindowInfo& W) {
            const TScreenshot Shot = X->Screenshot(W.Id);
            const bool Install = Shot.Pixel(24, 140) == Highlight, Quit = Shot.Pixel(295, 176) == Highlight;
            return Install == Quit ? std::string(Install ? "both" : "none") : Install ? "install" : "quit";
        };
        auto Over = [&](const TWindowInfo& W, int ClientX, int ClientY) {
            X->Xdotool({"mousemove", std::to_string(W.X + ClientX), std::to_string(W.Y + ClientY)});
        };
        auto Hovers = [&](const TWindowInfo& W, const std::string& Area) {
            std::string Seen;
            WaitFor([&] { return (Seen = Hovered(W)) == Area; }, 5000);
            return Seen;
        };
        const TWindowInfo W = *Main();
        Over(W, 330, 163);
        EXPECT_EQ(Hovers(W, "install"), "install") << "the install area's last row, at " << W.X << "," << W.Y;
        Over(W, 330, 168);
        EXPECT_EQ(Hovers(W, "quit"), "quit") << "the quit area's first row";
        Over(W, 330, 150);
        EXPECT_EQ(Hovers(W, "install"), "install");
        std::optional<TWindowInfo> Hint;
        EXPECT_TRUE(WaitFor(
            [&] {
                return (Hint = Find(
                            [](const TWindowInfo& S) { return S.Type == "_NET_WM_WINDOW_TYPE_TOOLTIP"; }))
                    .has_value();
            },
            5000))
            << "the hint";
        if (Hint) {
            EXPECT_EQ(Hint->X, W.X + 330);
            EXPECT_GT(Hint->Y, W.Y + 150);
        }

        // 20 px up under the resting pointer: the quit area is under it now.
        X->Helper({"move-frame", W.Id, "0", "-20"});
        ASSERT_TRUE(WaitFor([&] { return Main() && Main()->Y == W.Y - 20; }, 5000)) << "moved";
        const TWindowInfo Moved = *Main();
        EXPECT_EQ(Hovers(Moved, "quit"), "quit") << "after the move under the resting pointer";

        // The user's drag, 100 px down, in steps that the manager takes one by one.
        for (const std::vector<std::string>& Step :
             std::vector<std::vector<std::string>>{{"keydown", C.DragKey},
                                                   {"mousedown", "1"},
                                                   {"mousemove_relative", "--", "0", "10"},
                                                   {"mousemove_relative", "--", "0", "45"},
                                                   {"mousemove_relative", "--", "0", "45"},
                                                   {"mouseup", "1"},
                                                   {"keyup", C.DragKey}})
            X->Xdotool(Step);
        ASSERT_TRUE(WaitFor([&] { return Main() && Main()->Y >= Moved.Y + 50; }, 5000)) << "dragged";
        const TWindowInfo Dragged = *Main();
        Over(Dragged, 330, 163);
        EXPECT_EQ(Hovers(Dragged, "install"), "install")
            << "after the drag, at " << Dragged.X << "," << Dragged.Y;
        Over(Dragged, 330, 168);
        EXPECT_EQ(Hovers(Dragged, "quit"), "quit") << "after the drag";

        Launcher.Signal(SIGTERM);
        EXPECT_EQ(Launcher.Wait(5000), 0);
    }
}

// The progress window stays above other programs' windows under each window manager: another window opened
// over it during the copy, and clicked, leaves it whole in sight.
TEST_F(LauncherE2E, TheProgressWindowStaysAboveAWindowOpenedAndClickedDuringTheCopy) {
    const char* Managers[][2] = {{"fluxbox", nullptr}, {"openbox", "--sm-disable"}, {"icewm", nullptr}};
    const fs::path Medium = ScriptMedium(true);
    fs::resize_file(Medium / "SetupDat/kvrx10d.pck", 8ull << 30);
    for (const auto& Manager : Managers) {
        SCOPED_TRACE(Manager[0]);
        // fluxbox keeps its settings in a home of its own, and sets no wallpaper there (without a program for
        // it, it says so in a box over the launcher).
        const fs::path Home = Root / "home" / Manager[0];
        WriteAll(Home / ".fluxbox/overlay", "background: none\n");
        std::vector<std::string> Command{"env", "HOME=" + Home.string(), Manager[0]};
        if (Manager[1]) Command.push_back(Manager[1]);
        X = std::make_unique<TXSession>(true, false, std::vector<std::string>{}, Command);
        fs::remove_all(Temp / "Rix7ins.tmp");
        Start(Medium, SETUP_PROGRAM);
        const TWindowInfo W = *Main();
        X->Xdotool({"mousemove", std::to_string(W.X + 200), std::to_string(W.Y + 138), "click", "1"});
        std::optional<TWindowInfo> Progress;
        ASSERT_TRUE(WaitFor(
            [&] {
                return (Progress = Find([](const TWindowInfo& S) { return S.Width == 234; })).has_value();
            },
            10000))
            << "the progress window";
        // Pixels of the other window's grey within the progress window's place.
        auto Covered = [&] {
            const TScreenshot Shot = X->Screenshot();
            int N = 0;
            for (int Y = Progress->Y; Y < Progress->Y + Progress->Height; ++Y)
                for (int Xc = Progress->X; Xc < Progress->X + Progress->Width; ++Xc)
                    N += Shot.Pixel(Xc, Y) == 0x606060;
            return N;
        };
        TProcess Other({XHELPER, "window", std::to_string(Progress->X - 60), std::to_string(Progress->Y - 60),
                        std::to_string(Progress->Width + 120), std::to_string(Progress->Height + 120)},
                       X->Env());
        ASSERT_TRUE(WaitFor(
            [&] { return X->Screenshot().Pixel(Progress->X - 20, Progress->Y - 20) == 0x606060; }, 5000))
            << "the other window is shown";
        EXPECT_EQ(Covered(), 0) << "opened over it";
        X->Xdotool(
            {"mousemove", std::to_string(Progress->X - 20), std::to_string(Progress->Y - 20), "click", "1"});
        const std::string OtherId = X->Xdotool({"search", "--name", "^other$"});
        EXPECT_TRUE(WaitFor([&] { return X->Xdotool({"getactivewindow"}) == OtherId; }, 5000))
            << "the other window took the click";
        EXPECT_EQ(Covered(), 0) << "after a click on the other window";
        ASSERT_TRUE(Launcher.Running()) << "still copying";
        Launcher.Signal(SIGTERM);
        EXPECT_EQ(Launcher.Wait(10000), 0);
    }
}

// The cleaner at the next log-on, with nothing installed beforehand: an install into a fresh home leaves
// the launcher's copy as the runner and an autostart entry for it beside the value, and an autostart
// runner of the freedesktop rules that nobody here wrote (Debian's dex) runs the entry at the "log-on":
// the cleaner removes the staging folder, and nothing is left of the entry, the copy or the value, so a
// second log-on runs nothing.
TEST_F(LauncherE2E, TheCleanerRunsOnceAtTheNextLogOnFromTheAutostartFolder) {
    ASSERT_EQ(access("/usr/bin/dex", X_OK), 0) << "dex (Debian package dex) is needed";
    Home = Root / "Jan Nov\xC3\xA1k's home";
    fs::create_directories(*Home);
    fs::permissions(*Home, fs::perms::owner_all);
    fs::create_directories(Root / "xdg"); // no autostart entries of the system's
    const fs::path Medium = ScriptMedium(true);
    fs::copy_file(fs::path(SAMPLE_MEDIUM) / "SetupDat/DelTemp.pck", Medium / "SetupDat/DelTemp.pck",
                  fs::copy_options::overwrite_existing);
    Start(Medium, SETUP_PROGRAM);
    Press(200, 138);
    EXPECT_EQ(Launcher.Wait(30000), 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Root / "kvrx10d.started"); }, 5000)) << "setup started";
    const fs::path Staging = *Home / ".cache/win32-temp/Rix7ins.tmp";
    const fs::path Store = *Home / ".local/share/win32-registry";
    const fs::path Autostart = *Home / ".config/autostart";
    const fs::path List = Store / "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce";
    ASSERT_TRUE(fs::exists(Staging / "DelTemp.exe"));
    ASSERT_TRUE(fs::exists(List / "ClearRix7ins.tmp"));
    ASSERT_TRUE(fs::exists(Store / ".win32-runonce"));
    ASSERT_EQ(std::distance(fs::directory_iterator(Autostart), fs::directory_iterator()), 1);

    std::vector<std::string> Session = Environment();
    Session.push_back("DISPLAY");
    int Code = -1;
    ::Run({"dex", "-a", "-e", "GNOME"}, Session, &Code);
    EXPECT_EQ(Code, 0);
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(Staging); }, 10000)) << "the cleaner ran";
    EXPECT_TRUE(fs::is_empty(Autostart)) << "the entry went before its command started";
    EXPECT_FALSE(fs::exists(Store / ".win32-runonce")) << "and the runner's copy";
    EXPECT_TRUE(fs::is_empty(List)) << "and the value";
    EXPECT_TRUE(fs::is_directory(Staging.parent_path()));

    const std::string Said = ::Run({"dex", "-a", "-v", "-e", "GNOME"}, Session, &Code);
    EXPECT_EQ(Code, 0);
    EXPECT_EQ(Said.find("Executing"), std::string::npos) << Said;
}

// The field report's case, in the runner as it ships (the sanitizers allow no address-space limit): a
// value of 400 MB beside the cleaner's, under a limit of about 1 GB, is read no further than a value may
// be long, named and left, and the cleaner's entry runs.
TEST_F(LauncherE2E, AHugeValueIsSkippedAndTheCleanersEntryRuns) {
    const fs::path List = Registry / "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/RunOnce";
    WriteAll(List / "Big", "1\n");
    fs::resize_file(List / "Big", 400u << 20);
    WriteAll(Root / "cleaner.sh", "#!/bin/sh\ntouch '" + (Root / "cleaned").string() + "'\n",
             fs::perms(0755));
    WriteAll(List / "ClearRix7ins.tmp",
             "1\n\"" + (Root / "cleaner.sh").string() + "\"" + std::string(1, '\0'));
    int Code = -1;
    ::Run(
        {"sh", "-c", "ulimit -v 1000000 && exec \"$0\" 2>\"$1\"", RUNONCE_PROGRAM, (Root / "said").string()},
        {"WIN32_REGISTRY_ROOT=" + Registry.string()}, &Code);
    EXPECT_EQ(Code, 1);
    EXPECT_EQ(ReadAll(Root / "said"), "win32-runonce: Big skipped: it holds more than 1048576 bytes.\n");
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "cleaned"); }, 5000)) << "the cleaner's entry ran";
    EXPECT_TRUE(fs::exists(List / "Big"));
    EXPECT_FALSE(fs::exists(List / "ClearRix7ins.tmp"));
}

// Names the code page cannot spell: a Danish home gives a temporary folder in the session's runtime folder,
// and a launcher started by its full path from a folder named in Russian, in Chinese or in bytes that are not
// UTF-8 enters that folder by its own name: the presentation is opened from there, and the install copies
// both packages and starts the setup program.
TEST_F(LauncherE2E, NamesTheCodePageCannotSpellStillPresentAndInstall) {
    Home = Root / "h\xC3\xA5se";
    fs::create_directories(*Home);
    fs::permissions(*Home, fs::perms::owner_all);
    fs::create_directories(Root / "xdg");
    const fs::path Staging = Root / "runtime/win32-temp/Rix7ins.tmp";
    for (const std::string Name : {"\xD0\x94\xD0\xB5\xD0\xBC\xD0\xBE \xD0\xB4\xD0\xB8\xD1\x81\xD0\xBA",
                                   "\xE6\xBC\x94\xE7\xA4\xBA\xE5\x85\x89\xE7\x9B\x98", "disk \xFF\xFE"}) {
        SCOPED_TRACE(Name);
        const fs::path Medium = Root / Name;
        for (const char* Package : {"kvrx10d", "DelTemp"})
            WriteAll(Medium / "SetupDat" / (std::string(Package) + ".pck"),
                     "#!/bin/sh\necho \"$@\" > '" + (Root / (std::string(Package) + ".started")).string() +
                         "'\n");
        WriteAll(Medium / "Profil/Default.htm", "<html></html>\n");
        fs::copy_file(SETUP_PROGRAM, Medium / "Setup");
        Start(Root, std::vector<std::string>{(Medium / "Setup").string()});
        Press(200, 82);
        EXPECT_TRUE(WaitFor(
            [&] { return ReadAll(Root / "opened") == (Medium / "Profil/Default.htm").string() + "\n"; },
            5000))
            << ReadAll(Root / "opened");
        Press(200, 138);
        EXPECT_EQ(Launcher.Wait(30000), 0) << ReadAll(Root / "launcher.log");
        EXPECT_TRUE(WaitFor([&] { return fs::exists(Root / "kvrx10d.started"); }, 5000)) << "setup started";
        EXPECT_EQ(ReadAll(Staging / "DelTemp.exe"), ReadAll(Medium / "SetupDat/DelTemp.pck"));
        fs::remove_all(Staging);
        fs::remove(Root / "opened");
        fs::remove(Root / "kvrx10d.started");
    }
}
