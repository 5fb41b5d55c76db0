// The program under a real X server, driven with real pointer input: without a window manager and under
// openbox. Timings are checked with wide margins only.

#include "XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#ifndef E2E_PROGRAM
#error "E2E_PROGRAM must name the program under test"
#endif

namespace {
// The program's window on the 1024 x 768 screen: centred, 401 x 201.
constexpr int WinX = 311, WinY = 283, WinW = 401, WinH = 201;
// Its hot area, in client coordinates.
constexpr int HotX = 24, HotY = 113, HotW = 353, HotH = 51;
constexpr std::uint32_t Highlight = 0xFFFFFF, Shadow = 0x808080, InfoBk = 0xFFFFE1;

bool Close(std::uint32_t A, std::uint32_t B, int Tolerance) {
    for (int Shift = 0; Shift <= 16; Shift += 8)
        if (std::abs(static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF)) >
            Tolerance)
            return false;
    return true;
}

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path);
    return {std::istreambuf_iterator<char>(In), {}};
}

class E2E : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        X = std::make_unique<TXSession>(GetParam());
        Log = std::string(::testing::TempDir()) + "e2e-program.log";
        Program = X->Start({E2E_PROGRAM}, Log);
        ASSERT_TRUE(WaitFor([&] { return MainWindow() != nullptr; }, 10000)) << ReadFile(Log);
        // The first frame is on the screen once the window's middle shows the picture.
        ASSERT_TRUE(
            WaitFor([&] { return Close(X->Screenshot().Pixel(WinX + 200, WinY + 30), Picture, 24); }, 10000));
    }
    void TearDown() override {
        if (Program.Running()) Program.Signal(SIGKILL);
        X.reset();
    }
    const TWindowInfo* MainWindow() {
        Shown = X->Windows();
        for (auto& W : Shown)
            if (W.Viewable && !W.OverrideRedirect && W.Width == WinW) return &W;
        return nullptr;
    }
    void MoveTo(int ClientX, int ClientY) {
        X->Xdotool({"mousemove", std::to_string(WinX + ClientX), std::to_string(WinY + ClientY)});
    }
    // Polls screenshots until the pixel at a client point has the colour.
    bool PixelBecomes(int ClientX, int ClientY, std::uint32_t Rgb) {
        return WaitFor([&] { return X->Screenshot().Pixel(WinX + ClientX, WinY + ClientY) == Rgb; }, 5000);
    }

    static constexpr std::uint32_t Picture = 0x3060A0;
    // Expected pixels of the hot area, in its own coordinates; Pic stands for the picture's colour, compared
    // within JPEG's tolerance.
    static constexpr std::uint32_t Pic = 0x01000000;
    struct TExpect {
        int X, Y;
        std::uint32_t Rgb;
    };
    bool Check(const std::vector<TExpect>& Pixels) {
        TScreenshot Shot = X->Screenshot();
        for (auto [Px, Py, Rgb] : Pixels) {
            std::uint32_t Got = Shot.Pixel(WinX + HotX + Px, WinY + HotY + Py);
            if (Rgb == Pic ? !Close(Got, Picture, 24) : Got != Rgb) return false;
        }
        return true;
    }
    static constexpr int W = HotW, H = HotH;
    const std::vector<TExpect> Hover{{0, 0, Highlight},     {0, H - 1, Highlight},  {W - 2, 0, Highlight},
                                     {W / 2, 0, Highlight}, {W - 1, 0, Shadow},     {W - 1, H - 1, Shadow},
                                     {1, H - 1, Shadow},    {W / 2, H - 1, Shadow}, {W / 2, H / 2, Pic}};
    const std::vector<TExpect> Pressed{
        {0, 0, Shadow},         {W - 2, 0, Shadow},        {0, H - 2, Shadow},
        {W - 2, H - 2, Shadow}, {W - 2, 1, Shadow},        {1, H - 2, Shadow},
        {1, 1, Highlight},      {W - 1, 1, Highlight},     {W - 1, H - 1, Highlight},
        {1, H - 1, Highlight},  {W / 2, H - 1, Highlight}, {W - 1, 0, Pic},
        {0, H - 1, Pic},        {W / 2, H / 2, Pic}};
    const std::vector<TExpect> Rest{{0, 0, Pic}, {W - 1, H - 1, Pic}, {W / 2, 0, Pic}, {0, H / 2, Pic}};

    std::unique_ptr<TXSession> X;
    std::vector<TWindowInfo> Shown;
    std::string Log;
    TProcess Program;
};

TEST_P(E2E, WindowIsCentredBorderlessAndOnTheTaskbarWithTheTitle) {
    const TWindowInfo* W = MainWindow();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->X, WinX);
    EXPECT_EQ(W->Y, WinY);
    EXPECT_EQ(W->Height, WinH);
    // The one taskbar entry carries the application title: the program file's name.
    EXPECT_EQ(W->Name, "e2e_form");
    EXPECT_EQ(X->Helper({"skips-taskbar", W->Id}), "0\n");
    TScreenshot Shot = X->Screenshot();
    // The picture reaches every corner of the window and not a pixel further: no frame, no title bar.
    for (auto [Cx, Cy] : {std::pair{0, 0}, {WinW - 1, 0}, {0, WinH - 1}, {WinW - 1, WinH - 1}}) {
        EXPECT_TRUE(Close(Shot.Pixel(WinX + Cx, WinY + Cy), Picture, 24)) << Cx << "," << Cy;
        int Ox = Cx == 0 ? -1 : WinW, Oy = Cy == 0 ? -1 : WinH;
        EXPECT_FALSE(Close(Shot.Pixel(WinX + Ox, WinY + Oy), Picture, 24)) << Ox << "," << Oy;
    }
}

TEST_P(E2E, PixelsUncoveredByAnotherWindowAreShownAgain) {
    // Away from the pointer and the hot area, so that nothing but the exposure can bring the picture back.
    TProcess Cover(
        {XHELPER, "cover", std::to_string(WinX + 150), std::to_string(WinY + 10), "60", "30", "700"},
        X->Env());
    ASSERT_TRUE(WaitFor([&] { return X->Screenshot().Pixel(WinX + 170, WinY + 20) == 0x000000; }, 5000));
    ASSERT_EQ(Cover.Wait(10000), 0);
    EXPECT_TRUE(
        WaitFor([&] { return Close(X->Screenshot().Pixel(WinX + 170, WinY + 20), Picture, 24); }, 5000));
}

TEST_P(E2E, HandPointerOverTheHotAreaArrowElsewhere) {
    std::string Hand = X->Helper({"cursor-of", "hand2"}), Arrow = X->Helper({"cursor-of", "left_ptr"});
    if (Hand == "none\n") GTEST_SKIP() << "the pointer's image cannot be read (no XFixes)";
    ASSERT_NE(Hand, Arrow);
    MoveTo(HotX + 100, HotY + 20);
    EXPECT_TRUE(WaitFor([&] { return X->Helper({"cursor"}) == Hand; }, 5000));
    MoveTo(200, 20);
    EXPECT_TRUE(WaitFor([&] { return X->Helper({"cursor"}) == Arrow; }, 5000));
}

TEST_P(E2E, RaisedBoxUnderThePointerSunkenFrameWhileTheButtonIsHeld) {
    ASSERT_TRUE(Check(Rest));
    // Near the area's top-left corner, so that its hint, which shows below the pointer after the pause,
    // covers none of the pixels checked.
    MoveTo(HotX + 3, HotY + 3);
    EXPECT_TRUE(WaitFor([&] { return Check(Hover); }, 5000)) << "hover";
    X->Xdotool({"mousedown", "1"});
    EXPECT_TRUE(WaitFor([&] { return Check(Pressed); }, 5000)) << "pressed";
    X->Xdotool({"mouseup", "1"});
    EXPECT_TRUE(WaitFor([&] { return Check(Hover); }, 5000)) << "released";
    MoveTo(200, 20);
    EXPECT_TRUE(WaitFor([&] { return Check(Rest); }, 5000)) << "left";
}

// The press's own grab brings the release made outside the window to the area, which then shows the hover
// look while the pointer is elsewhere; once the button is up the pointer is free for other programs.
TEST_P(E2E, AReleaseOutsideReachesTheAreaAndThePointerIsFreeAfterwards) {
    MoveTo(HotX + 3, HotY + 3);
    ASSERT_TRUE(WaitFor([&] { return Check(Hover); }, 5000));
    X->Xdotool({"mousedown", "1"});
    ASSERT_TRUE(WaitFor([&] { return Check(Pressed); }, 5000));
    X->Xdotool({"mousemove", "5", "5"});
    EXPECT_TRUE(WaitFor([&] { return Check(Rest); }, 5000)) << "left while held";
    X->Xdotool({"mouseup", "1"});
    EXPECT_TRUE(WaitFor([&] { return Check(Hover); }, 5000)) << "the release outside reached the area";
    EXPECT_EQ(X->Helper({"grab"}), "0\n") << "another program can take the pointer";
}

TEST_P(E2E, AnotherProgramsWindowOverTheAreaEndsTheHoverAndItsPixelsComeBack) {
    MoveTo(HotX + 3, HotY + 3);
    ASSERT_TRUE(WaitFor([&] { return Check(Hover); }, 5000));
    // A black window under the pointer, over none of the checked pixels, for two seconds.
    TProcess Cover({XHELPER, "cover", std::to_string(WinX + HotX + 2), std::to_string(WinY + HotY + 2), "40",
                    "15", "2000"},
                   X->Env());
    EXPECT_TRUE(WaitFor([&] { return Check(Rest); }, 5000)) << "the area under another window is not hovered";
    ASSERT_EQ(Cover.Wait(10000), 0);
    EXPECT_TRUE(WaitFor(
        [&] {
            return Check(Hover) && Check({{10, 10, Pic}, {40, 15, Pic}});
        },
        5000))
        << "hover again, and what the other window covered is shown again";
}

TEST_P(E2E, HintAppearsAfterThePauseBelowThePointerAndHidesLater) {
    auto HintWindow = [&]() -> std::optional<TWindowInfo> {
        for (auto& W : X->Windows())
            if (W.Viewable && W.OverrideRedirect && W.Type == "_NET_WM_WINDOW_TYPE_TOOLTIP") return W;
        return std::nullopt;
    };
    const int PointerX = WinX + HotX + 100, PointerY = WinY + HotY + 20;
    MoveTo(HotX + 100, HotY + 20);
    const std::int64_t Moved = NowMs();
    std::optional<TWindowInfo> Hint;
    ASSERT_TRUE(WaitFor([&] { return (Hint = HintWindow()).has_value(); }, 5000));
    const std::int64_t Shown = NowMs();
    EXPECT_GE(Shown - Moved, 250) << "the hint waits for its pause";
    EXPECT_EQ(X->Helper({"skips-taskbar", Hint->Id}), "1\n");
    EXPECT_EQ(Hint->X, PointerX);
    // Just below the pointer's image (the hand): its rows below the hot spot, or 20 where they are unknown.
    const std::string Below = X->Helper({"cursor-below"});
    EXPECT_EQ(Hint->Y, PointerY + (Below == "none\n" ? 20 : std::stoi(Below))) << Below;
    TScreenshot Shot = X->Screenshot();
    int Background = 0;
    for (int Y = Hint->Y; Y < Hint->Y + Hint->Height; ++Y)
        for (int Xp = Hint->X; Xp < Hint->X + Hint->Width; ++Xp)
            Background += Shot.Pixel(Xp, Y) == InfoBk;
    EXPECT_GT(Background, Hint->Width * Hint->Height / 2) << "the tooltip colour fills the hint";
    ASSERT_TRUE(WaitFor([&] { return !HintWindow(); }, 10000));
    EXPECT_GE(NowMs() - Shown, 1500) << "the hint stays for its display time";
}

// What the launcher's copy does: the busy pointer and an always-on-top progress window, then seconds without
// a turn of the message loop. Everything must show at once, and the hint that the press hid must not stay
// behind on the screen.
TEST_P(E2E, BusyHandlerShowsTheWatchAndTheProgressWindowAtOnce) {
    auto Geometry = [](const std::string& Signature) { return Signature.substr(0, Signature.find(':')); };
    const std::string Watch =
        Geometry(X->Helper({"cursor-of", "watch"})); // animated: only its geometry is stable
    const bool Cursors = Watch != "none\n";
    MoveTo(300, 172);
    std::optional<TWindowInfo> Hint;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (auto& W : X->Windows())
                if (W.Viewable && W.OverrideRedirect) Hint = W;
            return Hint.has_value();
        },
        5000));
    X->Xdotool({"click", "1"});
    std::optional<TWindowInfo> Progress;
    auto ProgressShown = [&] {
        Progress.reset();
        for (auto& W : X->Windows())
            if (W.Viewable && W.Width == 234 && W.Height == 49) Progress = W;
        return Progress.has_value();
    };
    ASSERT_TRUE(WaitFor(ProgressShown, 2500));
    EXPECT_EQ(Progress->X, (1024 - 234) / 2);
    EXPECT_EQ(X->Helper({"skips-taskbar", Progress->Id}), "1\n");
    if (Cursors) {
        EXPECT_EQ(Geometry(X->Helper({"cursor"})), Watch);
    }
    TScreenshot Shot = X->Screenshot();
    EXPECT_EQ(Shot.Pixel(Progress->X + 117, Progress->Y + 24), 0xC0C0C0u) << "painted, on top";
    int HintPixels = 0;
    for (int Y = Hint->Y; Y < Hint->Y + Hint->Height; ++Y)
        for (int Xp = Hint->X; Xp < Hint->X + Hint->Width; ++Xp)
            HintPixels += Shot.Pixel(Xp, Y) == InfoBk;
    EXPECT_EQ(HintPixels, 0) << "the hidden hint's place shows the window below again";
    EXPECT_TRUE(WaitFor([&] { return !ProgressShown(); }, 10000));
    // The pointer may be given back a moment after the window has gone: waited for, not read at once.
    if (Cursors) {
        EXPECT_TRUE(WaitFor([&] { return Geometry(X->Helper({"cursor"})) != Watch; }, 2000));
    }
}

// The progress window had the focus; when it goes, the window below takes it back, so the program stays the
// active one and the hint shows again without a click.
TEST_P(E2E, AfterTheProgressWindowHasGoneTheHintShowsWithoutAClick) {
    auto Shown = [&](auto Matches) {
        for (auto& W : X->Windows())
            if (W.Viewable && Matches(W)) return true;
        return false;
    };
    auto Progress = [](const TWindowInfo& W) { return W.Width == 234 && W.Height == 49; };
    auto Hint = [](const TWindowInfo& W) {
        return W.OverrideRedirect && W.Type == "_NET_WM_WINDOW_TYPE_TOOLTIP";
    };
    MoveTo(300, 172);
    X->Xdotool({"click", "1"});
    ASSERT_TRUE(WaitFor([&] { return Shown(Progress); }, 2500));
    ASSERT_TRUE(WaitFor([&] { return !Shown(Progress); }, 10000));
    MoveTo(303, 175); // the press hid the hint: a move on the area starts its pause again
    EXPECT_TRUE(WaitFor([&] { return Shown(Hint); }, 5000));
}

TEST_P(E2E, CloseRequestEndsTheProgramWithZero) {
    X->Helper({"close", MainWindow()->Id});
    EXPECT_EQ(Program.Wait(10000), 0) << ReadFile(Log);
    EXPECT_EQ(MainWindow(), nullptr);
}

TEST_P(E2E, SigtermEndsTheProgramWithZero) {
    Program.Signal(SIGTERM);
    EXPECT_EQ(Program.Wait(10000), 0) << ReadFile(Log);
}

TEST_P(E2E, EndOfTheSessionEndsTheProgramWithZero) {
    X->EndSession();
    EXPECT_EQ(Program.Wait(10000), 0) << ReadFile(Log);
}

INSTANTIATE_TEST_SUITE_P(X11, E2E, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Openbox" : "NoWindowManager"; });

// The layout is made for 96 dpi; a server that says 120 (Xft.dpi) gets the font 14 pixels high, whose
// 16-pixel line scales the 401 x 201 window by 16/13, centred again.
TEST(E2EResolution, WindowFollowsTheServersXftDpi) {
    TXSession X(false);
    X.Helper({"resources", "Xft.dpi:\t120"});
    TProcess P = X.Start({E2E_PROGRAM});
    std::vector<TWindowInfo> Shown;
    ASSERT_TRUE(WaitFor([&] { return !(Shown = X.Windows()).empty() && Shown[0].Viewable; }, 10000));
    EXPECT_EQ(Shown[0].Width, 494);
    EXPECT_EQ(Shown[0].Height, 247);
    EXPECT_EQ(Shown[0].X, (1024 - 494) / 2);
    EXPECT_EQ(Shown[0].Y, (768 - 247) / 2);
}

// Two monitors side by side: the window and the progress window on the first, the primary one, not
// straddling both in the middle of the 2048-pixel root.
TEST(E2EMonitors, CentredOnThePrimaryOfTwoMonitors) {
    TXSession X(false, true);
    TProcess P = X.Start({E2E_PROGRAM});
    auto Find = [&](int Width) -> std::optional<TWindowInfo> {
        for (auto& W : X.Windows())
            if (W.Viewable && W.Width == Width) return W;
        return std::nullopt;
    };
    std::optional<TWindowInfo> Main, Progress;
    ASSERT_TRUE(WaitFor([&] { return (Main = Find(WinW)).has_value(); }, 10000));
    EXPECT_EQ(Main->X, WinX);
    EXPECT_EQ(Main->Y, WinY);
    X.Xdotool({"mousemove", std::to_string(WinX + 300), std::to_string(WinY + 172), "click", "1"});
    ASSERT_TRUE(WaitFor([&] { return (Progress = Find(234)).has_value(); }, 5000));
    EXPECT_EQ(Progress->X, (1024 - 234) / 2);
    EXPECT_EQ(Progress->Y, (768 - 49) / 2);
}

// An error shown while the busy pointer is set (a failed copy): the watch stays over the windows the box
// blocks, the launcher's and the progress window, until the handler puts the pointer back.
TEST(E2EBusyBox, TheWatchStaysOverTheBlockedWindowsWhileTheBoxIsUp) {
    TXSession X(false);
    auto Geometry = [](const std::string& Signature) { return Signature.substr(0, Signature.find(':')); };
    const std::string Watch = Geometry(X.Helper({"cursor-of", "watch"}));
    if (Watch == "none\n") GTEST_SKIP() << "the pointer's image cannot be read (no XFixes)";
    TProcess P = X.Start({"env", "E2E_BUSY_BOX=1", E2E_PROGRAM});
    auto Find = [&](auto Matches) -> std::optional<TWindowInfo> {
        for (auto& W : X.Windows())
            if (W.Viewable && Matches(W)) return W;
        return std::nullopt;
    };
    auto Box = [](const TWindowInfo& W) { return W.Type == "_NET_WM_WINDOW_TYPE_DIALOG"; };
    ASSERT_TRUE(WaitFor(
        [&] { return Find([](const TWindowInfo& W) { return W.Width == WinW; }).has_value(); }, 10000));
    X.Xdotool({"mousemove", std::to_string(WinX + 300), std::to_string(WinY + 172), "click", "1"});
    std::optional<TWindowInfo> Shown;
    ASSERT_TRUE(WaitFor([&] { return (Shown = Find(Box)).has_value(); }, 5000));
    const std::optional<TWindowInfo> Progress = Find([](const TWindowInfo& W) { return W.Width == 234; });
    ASSERT_TRUE(Progress);
    // A point of each window that the box does not cover.
    for (auto [Px, Py] : {std::pair{WinX + 20, WinY + 20}, {Progress->X + 3, Progress->Y + 3}}) {
        ASSERT_FALSE(Px >= Shown->X && Px < Shown->X + Shown->Width && Py >= Shown->Y &&
                     Py < Shown->Y + Shown->Height);
        X.Xdotool({"mousemove", std::to_string(Px), std::to_string(Py)});
        EXPECT_TRUE(WaitFor([&] { return Geometry(X.Helper({"cursor"})) == Watch; }, 3000))
            << Px << "," << Py;
    }
    X.Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return !Find(Box); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return Geometry(X.Helper({"cursor"})) != Watch; }, 5000)) << "put back";
}

// Without a server, and with one that takes the connection and never answers (a listener of the test's own
// on the display's abstract socket), the program says one sentence on its standard error and ends with 1: at
// once, or past the bound of the connection's set-up.
TEST(E2ENoDisplay, OneSentenceOnStandardErrorAndExitCodeOne) {
    struct TCase {
        const char* Name;
        const char* Program;
        bool Listener;
    } Cases[] = {
        {"no server", E2E_PROGRAM, false},
        {"a server that never answers the launcher", SETUP_PROGRAM, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A display number that no server on this machine has taken; the listener's own where there is one.
        int Number = 900;
        int Listener = -1;
        for (;; ++Number) {
            const std::string Socket = "/tmp/.X11-unix/X" + std::to_string(Number);
            if (std::filesystem::exists(Socket) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(Number) + "-lock"))
                continue;
            if (!C.Listener) break;
            Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ASSERT_GE(Listener, 0);
            sockaddr_un Address{};
            Address.sun_family = AF_UNIX;
            std::memcpy(Address.sun_path + 1, Socket.data(), Socket.size()); // abstract: a leading zero byte
            const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Socket.size());
            if (bind(Listener, reinterpret_cast<sockaddr*>(&Address), Length) == 0 &&
                listen(Listener, 4) == 0)
                break;
            close(Listener);
            Listener = -1;
        }
        const std::string Display = ":" + std::to_string(Number);
        // Its own log, should another run of the tests share the folder.
        std::string Log =
            std::string(::testing::TempDir()) + "e2e-nodisplay-" + std::to_string(getpid()) + ".log";
        TProcess P({C.Program}, {"DISPLAY=" + Display}, Log);
        EXPECT_EQ(P.Wait(20000), 1);
        std::string Err = ReadFile(Log);
        EXPECT_NE(Err.find("Cannot open the X display '" + Display + "'"), std::string::npos) << Err;
        EXPECT_NE(Err.find("set DISPLAY"), std::string::npos) << Err;
        EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
        std::filesystem::remove(Log);
        if (Listener >= 0) {
            const int Taken = accept(Listener, nullptr, nullptr);
            EXPECT_GE(Taken, 0) << "the program connected to the listener";
            if (Taken >= 0) close(Taken);
            close(Listener);
        }
    }
}
} // namespace
