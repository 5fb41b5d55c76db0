// The X11 back end itself on a real X server: what it reports of real input and what it asks of the server's
// extensions.

#include "vcl/backend/x11/X11Backend.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
// A back end on the session's display, with one shown and focused window.
struct TBackendOn {
    std::unique_ptr<TX11Backend> B;
    TNativeWindow W = 0;
    explicit TBackendOn(TXSession& X) {
        setenv("DISPLAY", X.Display().c_str(), 1);
        B = std::make_unique<TX11Backend>();
        W = B->CreateNativeWindow(TWindowKind::Normal, Bounds(100, 100, 200, 100), "keys", 0);
        B->ShowWindow(W, true);
        B->ActivateWindow(W);
        TPixelBuffer Pixels;
        Pixels.Resize(200, 100);
        B->Present(W, Pixels, Bounds(0, 0, 200, 100));
    }
    // The code of the next key event, or -1 when none comes within five seconds.
    long NextKey() {
        const std::int64_t End = B->Now() + 5000;
        TBackendEvent E;
        while (B->WaitEvent(E, End))
            if (E.Kind == TBackendEvent::Key) return E.KeyCode;
        return -1;
    }
};
} // namespace

// Every key is reported, so that any key hides a hint: one without a virtual-key code with the code 0.
TEST(X11Backend, EveryKeyIsReportedThoseWithoutAVirtualKeyCodeAsZero) {
    TXSession X(false);
    TBackendOn On(X);
    const std::pair<const char*, long> Cases[] = {
        {"Return", 13},   {"Escape", 27},
        {"a", 'A'},       {"F5", 116}, // mapped: unchanged
        {"semicolon", 0}, {"bracketleft", 0},
        {"ecaron", 0},    {"dead_acute", 0}, // punctuation, letters, dead keys
    };
    for (auto [Key, Code] : Cases) {
        X.Xdotool({"key", Key});
        EXPECT_EQ(On.NextKey(), Code) << Key;
    }
}

// The primary monitor: RandR's where the server has it (Xephyr's two heads side by side give the first), else
// Xinerama's first head (Xvfb's own heads all lie at 0,0), else the whole screen. The same when it was asked
// for ahead, as a form does before it paints, and when it is asked again.
TEST(X11Backend, PrimaryMonitorFromRandrElseXineramaElseTheWholeScreen) {
    const std::vector<std::string> TwoHeads{"-screen", "0", "800x600x24", "-screen", "1", "1024x768x24"};
    std::vector<std::string> XineramaOnly = TwoHeads;
    XineramaOnly.insert(XineramaOnly.end(), {"+xinerama", "-extension", "RANDR"});
    struct TCase {
        const char* Name;
        bool Xephyr;
        std::vector<std::string> XvfbArgs;
        TRect Primary;
    } Cases[] = {
        {"one screen", false, {}, Bounds(0, 0, 1024, 768)},
        {"Xephyr, two heads side by side", true, {}, Bounds(0, 0, 1024, 768)},
        {"Xinerama without RandR", false, XineramaOnly, Bounds(0, 0, 800, 600)},
        {"neither", false, {"-screen", "0", "1024x768x24", "-extension", "RANDR"}, Bounds(0, 0, 1024, 768)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TXSession X(false, C.Xephyr, C.XvfbArgs);
        TBackendOn On(X);
        EXPECT_EQ(On.B->PrimaryMonitor(), C.Primary);
        On.B->AskPrimaryMonitor();
        EXPECT_EQ(On.B->PrimaryMonitor(), C.Primary);
        EXPECT_EQ(On.B->PrimaryMonitor(), C.Primary);
    }
}

// A window shown under the resting pointer has it only once it moves. The pointer crossing its edge anywhere
// else counts without a move after it: a server may send a warped pointer's entry alone.
TEST(X11Backend, ThePointerIsOverAWindowShownUnderItOnceItCrossesElsewhere) {
    TXSession X(false);
    X.Xdotool({"mousemove", "150", "150"});
    TBackendOn On(X);
    const std::string Id = std::to_string(On.W);
    // Whether the events before a key, read up to that key, woke the loop as a pointer's move.
    auto MovedBeforeKey = [&] {
        X.Xdotool({"key", "Escape"});
        const std::int64_t End = On.B->Now() + 5000;
        TBackendEvent E;
        bool Moved = false;
        while (On.B->WaitEvent(E, End) && E.Kind != TBackendEvent::Key)
            Moved = Moved || E.Kind == TBackendEvent::PointerMove;
        return Moved;
    };
    X.Helper({"cross", Id, "enter", "150", "150"});
    EXPECT_FALSE(MovedBeforeKey());
    EXPECT_EQ(On.B->WindowUnderPointer(), 0u) << "the pointer rests where the window came";

    X.Helper({"cross", Id, "leave", "400", "400"});
    X.Helper({"cross", Id, "enter", "160", "150"});
    EXPECT_TRUE(MovedBeforeKey()) << "an entry from elsewhere is news";
    EXPECT_EQ(On.B->WindowUnderPointer(), On.W);
}

// The display is opened without the keyboard extension, so that opening it waits for less; the first frame
// takes it up with the detectable auto-repeat. Where XKB_DISABLE turns the extension off, keys still come.
TEST(X11Backend, TheKeyboardExtensionIsTakenUpAfterTheFirstFrame) {
    TXSession X(false);
    {
        TBackendOn On(X);
        EXPECT_TRUE(On.B->DetectableRepeat());
        X.Xdotool({"key", "Return"});
        EXPECT_EQ(On.NextKey(), 13);
    }
    setenv("XKB_DISABLE", "1", 1);
    TBackendOn Without(X);
    unsetenv("XKB_DISABLE");
    EXPECT_FALSE(Without.B->DetectableRepeat());
    X.Xdotool({"key", "Return"});
    EXPECT_EQ(Without.NextKey(), 13);
}
