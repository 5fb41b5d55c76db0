#include "support/HoverFixture.h"

namespace {
class HintTest : public HoverFormTest {
  protected:
    TNativeWindow Hint() const { return H->TopWindow(TWindowKind::Hint); }
    TRect HintBounds() { return H->Window(Hint())->Bounds; }
    // Points on the two large areas, and on the strip of picture between them (no hint).
    void OnArea0() { MoveTo(F.get(), 100, 80); }
    void OnArea1() { MoveTo(F.get(), 100, 130); }
    void OnStrip() { MoveTo(F.get(), 100, 110); }
};

TEST_F(HintTest, ShownAfter500msAndHiddenAfter2500ms) {
    OnArea0();
    Advance(499);
    EXPECT_EQ(Hint(), 0u);
    Advance(1);
    ASSERT_NE(Hint(), 0u);
    // At the pointer's x, below the pointer's image; the text in the status font, one line.
    const TPoint P = H->Pointer();
    const int Cw = H->CharWidth({"MS Sans Serif", -11}), Lh = H->LineHeight({"MS Sans Serif", -11});
    EXPECT_EQ(HintBounds(), Bounds(P.X, P.Y + 20, 32 * Cw + 6, Lh + 4));
    EXPECT_EQ(H->Pixel(Hint(), 1, 1), 0xFFFFE1u); // tooltip background
    EXPECT_EQ(H->Pixel(Hint(), 0, 0), Highlight); // raised edge
    EXPECT_EQ(H->Pixel(Hint(), 3, 3), 0x000000u); // tooltip text
    Advance(2499);
    EXPECT_NE(Hint(), 0u);
    Advance(1);
    EXPECT_EQ(Hint(), 0u);
}

// The tooltip colours, the edge and the font are the system's, as the back end gives them.
TEST_F(HintTest, DrawnInTheSystemsColoursAndStatusFont) {
    const TFontSpec Status{"Tahoma", -16};
    H->SetStatusFont(Status);
    H->SetSystemColor(24, 0x204060); // COLOR_INFOBK
    H->SetSystemColor(23, 0xF0E0D0); // COLOR_INFOTEXT
    H->SetSystemColor(20, 0xFF0000); // COLOR_BTNHIGHLIGHT
    H->SetSystemColor(16, 0x00FF00); // COLOR_BTNSHADOW
    OnArea0();
    Advance(500);
    ASSERT_NE(Hint(), 0u);
    const TRect R = HintBounds();
    EXPECT_EQ(R.Width(), 32 * H->CharWidth(Status) + 6);
    EXPECT_EQ(R.Height(), H->LineHeight(Status) + 4);
    EXPECT_EQ(H->Pixel(Hint(), 1, 1), 0x204060u);
    EXPECT_EQ(H->Pixel(Hint(), 3, 3), 0xF0E0D0u);
    EXPECT_EQ(H->Pixel(Hint(), 0, 0), 0xFF0000u);
    EXPECT_EQ(H->Pixel(Hint(), R.Width() - 1, R.Height() - 1), 0x00FF00u);
    // The hot area's raised box in the same colours.
    EXPECT_EQ(H->Pixel(F->Handle(), 24, 57), 0xFF0000u);
    EXPECT_EQ(H->Pixel(F->Handle(), 376, 107), 0x00FF00u);
}

TEST_F(HintTest, NotShownAgainOverTheSameAreaUntilThePointerLeftIt) {
    OnArea0();
    Advance(500);
    Advance(2500);
    ASSERT_EQ(Hint(), 0u);
    MoveTo(F.get(), 120, 90); // still on the area
    Advance(3000);
    EXPECT_EQ(Hint(), 0u);
    OnStrip();
    OnArea0();
    Advance(499);
    EXPECT_EQ(Hint(), 0u);
    Advance(1);
    EXPECT_NE(Hint(), 0u);
}

// A key or a button over the area, after the hint hid by time, does not bring it back either; a key or a
// button before that cancels it as usual.
TEST_F(HintTest, NeitherAKeyNorAButtonBringsItBackAfterHidingByTime) {
    const std::function<void()> Inputs[] = {[&] { H->PressKey(65); }, [&] { H->PressKey(0); },
                                            [&] {
                                                H->PressButton(3);
                                                H->ReleaseButton(3);
                                            }};
    for (const auto& Input : Inputs) {
        OnStrip();
        OnArea0();
        Advance(500);
        ASSERT_NE(Hint(), 0u);
        Advance(2500);
        ASSERT_EQ(Hint(), 0u);
        Input();
        Settle();
        MoveTo(F.get(), 130, 90);
        Advance(3000);
        EXPECT_EQ(Hint(), 0u);
    }
    OnStrip();
    OnArea0();
    Advance(500);
    ASSERT_NE(Hint(), 0u);
    H->PressKey(0); // a key without a virtual-key code
    Settle();
    EXPECT_EQ(Hint(), 0u);
}

// The status font is 8 points at the screen's resolution: 11 pixels at 96 dpi, 16 at 144.
TEST_F(HintTest, FontFollowsTheResolution) {
    for (const auto& [Ppi, Height] : {std::pair{120, -13}, {144, -16}}) {
        H->SetPixelsPerInch(Ppi);
        OnStrip();
        OnArea0();
        Advance(500);
        ASSERT_NE(Hint(), 0u);
        const TFontSpec Font{"MS Sans Serif", Height};
        EXPECT_EQ(HintBounds().Width(), 32 * H->CharWidth(Font) + 6) << Ppi;
        EXPECT_EQ(HintBounds().Height(), H->LineHeight(Font) + 4) << Ppi;
    }
}

// Straight from one area onto another after the first hint was shown: the second shows at once, whether the
// first is still showing or has hidden by time. A place without a hint in between restores the pause.
TEST_F(HintTest, StraightAcrossShowsAtOnce) {
    const int Cw = H->CharWidth({"MS Sans Serif", -11});
    OnArea0();
    Advance(500);
    ASSERT_NE(Hint(), 0u);
    OnArea1();
    ASSERT_NE(Hint(), 0u);
    EXPECT_EQ(HintBounds().Width(), 35 * Cw + 6); // the second area's text
    Advance(2500);
    ASSERT_EQ(Hint(), 0u);
    OnArea0(); // after hiding by time
    EXPECT_NE(Hint(), 0u);
    OnStrip();
    EXPECT_EQ(Hint(), 0u);
    OnArea1();
    EXPECT_EQ(Hint(), 0u);
    Advance(500);
    EXPECT_NE(Hint(), 0u);
}

TEST_F(HintTest, MovingOnBeforeTheHintShowedWaitsTheFullPause) {
    OnArea0();
    Advance(400);
    OnArea1();
    Advance(400);
    EXPECT_EQ(Hint(), 0u);
    Advance(100);
    EXPECT_NE(Hint(), 0u);
}

TEST_F(HintTest, CancelledByKeyButtonAndLeavingTheWindows) {
    OnArea0();
    Advance(500);
    ASSERT_NE(Hint(), 0u);
    H->PressKey(65);
    Settle();
    EXPECT_EQ(Hint(), 0u);

    MoveTo(F.get(), 110, 80);
    Advance(500);
    ASSERT_NE(Hint(), 0u);
    Press(3);
    EXPECT_EQ(Hint(), 0u);
    Release(3);

    MoveTo(F.get(), 120, 80);
    Advance(500);
    ASSERT_NE(Hint(), 0u);
    H->MovePointer(5, 5); // off the program's windows
    Settle();
    EXPECT_EQ(Hint(), 0u);
}

TEST_F(HintTest, NoHintOverThePictureOrWhileAnotherProgramIsActive) {
    MoveTo(F.get(), 10, 10);
    Advance(1000);
    EXPECT_EQ(Hint(), 0u);
    H->ActivateForeign();
    OnArea0();
    Advance(1000);
    EXPECT_EQ(Hint(), 0u);
}

TEST_F(HintTest, MovedLeftAndUpToStayOnTheScreen) {
    F.reset();
    H->SetScreenSize(420, 235);
    F = std::make_unique<THoverForm>(nullptr);
    F->Show();
    MoveTo(F.get(), 376, 184); // the bottom-right pixel of the quit area
    Advance(500);
    ASSERT_NE(Hint(), 0u);
    const TRect R = HintBounds();
    EXPECT_EQ(R.Right, 420);
    EXPECT_EQ(R.Bottom, 235);
}
} // namespace

// The window manager put the form 20 px lower than it asked, as i3 does: what hovers, the pointer's shape and
// the hint go by the place under the pointer on the window as it is, as the presses do.
TEST_F(HintTest, TheFormWhereTheWindowManagerPutItNotWhereItAsked) {
    const TPoint Real{F->Left(), F->Top() + 20};
    H->PlaceWindow(F->Handle(), Real);
    auto At = [&](int X, int Y) {
        H->MovePointer(Real.X + X, Real.Y + Y);
        Settle();
    };
    At(330, 160); // the install area's bottom: 20 px lower, the quit area of the asked place
    EXPECT_EQ(Look(F->HoverBevel1), Hover);
    EXPECT_EQ(Look(F->HoverBevel5), AtRest);
    Advance(500);
    ASSERT_NE(Hint(), 0u);
    const TRect Shown = HintBounds();
    At(320, 115); // further on the same area: the same hint, where it was
    EXPECT_EQ(HintBounds(), Shown);
    At(100, 110); // the strip of picture, where the asked place has the install area
    EXPECT_EQ(Look(F->HoverBevel1), AtRest);
    EXPECT_EQ(Hint(), 0u);
    EXPECT_EQ(H->Shape(F->Handle()), crDefault);
    At(100, 130);
    Press();
    Release();
    ASSERT_EQ(F->Clicks.size(), 1u);
    EXPECT_EQ(F->Clicks[0].first, F->HoverBevel1);
}
