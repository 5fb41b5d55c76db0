#include "support/HoverFixture.h"

namespace {
class HoverBevelTest : public HoverFormTest {
  protected:
    THoverBevel* B = nullptr;

    void SetUp() override {
        HoverFormTest::SetUp();
        B = F->HoverBevel1;
    }
    // A point inside HoverBevel1, and one on the picture outside every hot area.
    void Inside(int Dx = 0) { MoveTo(F.get(), 100 + Dx, 130); }
    void Outside() { MoveTo(F.get(), 10, 10); }
};

TEST_F(HoverBevelTest, ConstructionDefaults) {
    THoverBevel Fresh(nullptr);
    EXPECT_EQ(Look(&Fresh), AtRest);
    EXPECT_EQ(Fresh.Cursor(), crHandPoint);
    EXPECT_EQ(Fresh.Width(), 50);
    EXPECT_EQ(Fresh.Height(), 50);
    EXPECT_TRUE(Fresh.Visible());
    EXPECT_TRUE(Fresh.Enabled());
    EXPECT_TRUE(Fresh.ParentShowHint());
    EXPECT_FALSE(Fresh.OnClick);
}

TEST_F(HoverBevelTest, LayoutCreatesTheHotAreasAndRunsOnCreate) {
    EXPECT_EQ(F->Creates, 1);
    EXPECT_TRUE(F->DoubleBuffered());
    EXPECT_EQ(B->BoundsRect(), Bounds(24, 113, 353, 51));
    EXPECT_EQ(B->Tag(), 1);
    EXPECT_EQ(F->HoverBevel5->Hint(), "Ukon\xE8it");
    EXPECT_TRUE(B->ShowHint());
    EXPECT_FALSE(B->ParentShowHint());
    EXPECT_EQ(F->ControlCount(), 3);
    EXPECT_EQ(F->Controls(0), B); // stored order is child order
}

// The look table: each event sets its look whatever came before; only the left press clicks.
TEST_F(HoverBevelTest, LookTable) {
    Inside();
    EXPECT_EQ(Look(B), Hover);
    Press();
    EXPECT_EQ(Look(B), Pressed);
    Release();
    EXPECT_EQ(Look(B), Hover);
    Outside();
    EXPECT_EQ(Look(B), AtRest);
    Inside();
    for (int Button : {2, 3}) { // middle and right change nothing
        Press(Button);
        EXPECT_EQ(Look(B), Hover);
        Release(Button);
        EXPECT_EQ(Look(B), Hover);
    }
    Inside(5); // a move within the control
    EXPECT_EQ(Look(B), Hover);
    EXPECT_EQ(F->Clicks.size(), 1u); // the left press alone
}

TEST_F(HoverBevelTest, OnClickOnceOnThePressAfterThePressedLook) {
    Inside();
    H->PressButton();
    Application->ProcessMessages();
    ASSERT_EQ(F->Clicks.size(), 1u);
    EXPECT_EQ(F->Clicks[0].first, B);
    EXPECT_EQ(F->Clicks[0].second, Pressed);
    Release();
    EXPECT_EQ(F->Clicks.size(), 1u); // the release calls nothing
    EXPECT_EQ(Look(B), Hover);
}

TEST_F(HoverBevelTest, PressWithoutOnClickChangesTheLookOnly) {
    B->OnClick = {};
    Inside();
    Press();
    EXPECT_EQ(Look(B), Pressed);
    EXPECT_TRUE(F->Clicks.empty());
}

TEST_F(HoverBevelTest, DoubleClickClicksOnceAndShowsNoSecondPressedLook) {
    Inside();
    Press();
    Release();
    H->Advance(200);
    Press(); // within 500 ms and the same place: a double click
    EXPECT_EQ(Look(B), Hover);
    Release();
    EXPECT_EQ(Look(B), Hover);
    EXPECT_EQ(F->Clicks.size(), 1u);

    H->Advance(600); // too late for a double click: a plain press
    Press();
    EXPECT_EQ(Look(B), Pressed);
    Release();
    Press(); // the pointer did not move, but the press after a plain press at once is a double click
    EXPECT_EQ(F->Clicks.size(), 2u);
    Release();
    Inside(5); // 5 pixels away is too far for a double click
    Press();
    EXPECT_EQ(F->Clicks.size(), 3u);
}

// The presses' own stamps decide, not when the program gets round to them (a long handler, a busy machine).
TEST_F(HoverBevelTest, DoubleClickIsTimedByThePressesStamps) {
    struct TCase {
        const char* What;
        int Apart, HandledLate;
        size_t Clicks;
    } Cases[] = {
        {"made 100 ms apart, the second handled 600 ms late", 100, 600, 1},
        {"made 600 ms apart, both handled together", 600, 0, 2},
    };
    for (const TCase& C : Cases) {
        F->Clicks.clear();
        H->Advance(1000); // no sequence left from the case before
        Inside();
        H->PressButton();
        H->ReleaseButton();
        if (C.HandledLate) Settle(); // the first press handled at once
        H->Advance(C.Apart);
        H->PressButton();
        H->ReleaseButton();
        H->Advance(C.HandledLate);
        Settle();
        EXPECT_EQ(F->Clicks.size(), C.Clicks) << C.What;
    }
}

// The system's double-click time and box, as the back end tells them.
TEST_F(HoverBevelTest, DoubleClickTimeAndDistanceAreTheSystems) {
    H->SetDoubleClick(900, {12, 12});
    Inside();
    Press();
    Release();
    H->Advance(800);
    Inside(6);
    Press(); // 800 ms and 6 pixels: within the system's settings
    Release();
    EXPECT_EQ(F->Clicks.size(), 1u);
    H->Advance(2000);
    Press();
    Release();
    Inside(13);
    Press(); // 7 pixels away: outside the 12-pixel box
    EXPECT_EQ(F->Clicks.size(), 3u);
}

TEST_F(HoverBevelTest, NoRepaintWhenTheLookIsAlreadyCurrent) {
    const TNativeWindow W = F->Handle();
    int Before = H->PresentCount(W);
    Inside(); // rest -> hover: two writes, one repaint of the control's rectangle
    EXPECT_EQ(H->PresentCount(W), Before + 1);
    EXPECT_EQ(H->Window(W)->PresentedRegions.back(), Bounds(24, 113, 353, 51));
    Press();
    Release(); // hover again
    Before = H->PresentCount(W);
    B->Perform(CM_MOUSEENTER); // an enter while already hovering
    Settle();
    EXPECT_EQ(H->PresentCount(W), Before);
    EXPECT_FALSE(F->PaintPending());
}

TEST_F(HoverBevelTest, PressDragOffAndBack) {
    Inside();
    Press();
    Outside(); // button held: leave
    EXPECT_EQ(Look(B), AtRest);
    Inside(); // back on: enter, hover and not pressed
    EXPECT_EQ(Look(B), Hover);
    Release();
    EXPECT_EQ(Look(B), Hover);
    EXPECT_EQ(F->Clicks.size(), 1u);
}

TEST_F(HoverBevelTest, ReleaseOutsideStillReachesTheControl) {
    Inside();
    Press();
    Outside();
    EXPECT_EQ(Look(B), AtRest);
    Release(); // captured: the control gets it and shows hover while the pointer is elsewhere
    EXPECT_EQ(Look(B), Hover);
    Outside();
    EXPECT_EQ(Look(B), Hover); // no leave until it has been entered again
    Inside();
    Outside();
    EXPECT_EQ(Look(B), AtRest);
}

TEST_F(HoverBevelTest, OnClickThatOpensAMessageBoxGetsTheReleaseFirst) {
    std::pair<TBevelShape, TBevelStyle> LookInBox{};
    TNativeWindow CaptureInBox = 1;
    H->OnMessageBox = [&](const THeadlessBackend::TMessageBoxRecord&) {
        LookInBox = Look(B);
        CaptureInBox = H->CaptureWindow();
    };
    F->OnAnyClick = [](TObject*) {
        ShowPlainMessage("Chyba instalace [ErrorCode: #3, SetupDat\\kvrx10d.pck]");
    };
    Inside();
    Press();
    ASSERT_EQ(H->MessageBoxes().size(), 1u);
    EXPECT_EQ(LookInBox, Hover); // the release at (-1, -1) arrived as the box opened
    EXPECT_EQ(CaptureInBox, 0u);
    const auto& Box = H->MessageBoxes()[0];
    EXPECT_EQ(Box.Text, "Chyba instalace [ErrorCode: #3, SetupDat\\kvrx10d.pck]"); // unchanged
    EXPECT_EQ(Box.Caption, Application->Title());
    EXPECT_EQ(Box.Icon, 0u);
    Release(); // the real release changes nothing more
    EXPECT_EQ(Look(B), Hover);
    EXPECT_EQ(F->Clicks.size(), 1u);
}

// The messages themselves, as a control that extends the hot area sees them after the base handling.
class TRecordingBevel : public THoverBevel {
  public:
    using THoverBevel::THoverBevel;
    struct TEntry {
        unsigned Msg;
        int X, Y;
        bool operator==(const TEntry&) const = default;
    };
    std::vector<TEntry> Log;
    void WndProc(TMessage& M) override {
        if (M.Msg != WM_MOUSEMOVE) // logged as it arrives: a press handler's message box nests messages
            Log.push_back({M.Msg, MouseX(M.LParam), MouseY(M.LParam)});
        THoverBevel::WndProc(M);
    }
};

TEST_F(HoverBevelTest, MessagesByNumberAndTheCancelledCaptureRelease) {
    auto* R = new TRecordingBevel(F.get());
    R->SetParent(F.get());
    R->SetBounds(200, 10, 60, 30);
    R->OnClick = TNotifyEvent::Bind(F.get(), &THoverForm::BevelClick);
    F->OnAnyClick = [](TObject*) { ShowPlainMessage("x"); };
    Settle();
    MoveTo(F.get(), 210, 20);
    Press();
    Release();
    MoveTo(F.get(), 10, 10);
    using E = TRecordingBevel::TEntry;
    const std::vector<E> Want{{0xB013, 0, 0},         {WM_LBUTTONDOWN, 10, 10}, {WM_CANCELMODE, 0, 0},
                              {WM_LBUTTONUP, -1, -1}, {WM_LBUTTONUP, 10, 10},   {0xB014, 0, 0}};
    EXPECT_EQ(R->Log, Want);
    EXPECT_EQ(F->Clicks.size(), 1u);
}

TEST_F(HoverBevelTest, OverlappingSiblingsTheLaterOneWins) {
    auto* Early = new THoverBevel(F.get());
    Early->SetParent(F.get());
    Early->SetBounds(200, 20, 100, 30);
    auto* Late = new THoverBevel(F.get());
    Late->SetParent(F.get());
    Late->SetBounds(250, 20, 100, 30);
    int EarlyClicks = 0, LateClicks = 0;
    struct TCounter {
        int& N;
        void Count(TObject*) { ++N; }
    } CE{EarlyClicks}, CL{LateClicks};
    Early->OnClick = TNotifyEvent::Bind(&CE, &TCounter::Count);
    Late->OnClick = TNotifyEvent::Bind(&CL, &TCounter::Count);
    Settle();
    MoveTo(F.get(), 270, 30); // the shared part
    EXPECT_EQ(Look(Late), Hover);
    EXPECT_EQ(Look(Early), AtRest);
    Press();
    EXPECT_EQ(Look(Late), Pressed);
    EXPECT_EQ(Look(Early), AtRest);
    Release();
    EXPECT_EQ(LateClicks, 1);
    EXPECT_EQ(EarlyClicks, 0);
    MoveTo(F.get(), 210, 30); // the early one alone
    EXPECT_EQ(Look(Early), Hover);
    EXPECT_EQ(Look(Late), AtRest);
}

TEST_F(HoverBevelTest, HiddenControlGetsNothingAndIsNotPainted) {
    B->SetVisible(false);
    Settle();
    Inside();
    EXPECT_EQ(Look(B), AtRest);
    Press();
    Release();
    EXPECT_TRUE(F->Clicks.empty());
    EXPECT_EQ(Look(B), AtRest);
    B->SetShape(bsBox); // a look that would draw, were the control painted
    B->SetStyle(bsRaised);
    F->Repaint();
    EXPECT_EQ(H->Pixel(F->Handle(), 24, 113), Face);
    EXPECT_EQ(H->Pixel(F->Handle(), 376, 163), Face);
}

// The idle step finds a disabled control all the same; button messages pass it by.
TEST_F(HoverBevelTest, DisabledControlHoversButTakesNoPress) {
    B->SetEnabled(false);
    Inside();
    EXPECT_EQ(Look(B), Hover);
    Press();
    EXPECT_EQ(Look(B), Hover);
    EXPECT_TRUE(F->Clicks.empty());
    Release();
}

TEST_F(HoverBevelTest, ForeignWindowOverTheControlCountsAsLeaving) {
    Inside();
    EXPECT_EQ(Look(B), Hover);
    const TNativeWindow Foreign = H->AddForeignWindow(Bounds(F->Left() + 50, F->Top() + 100, 200, 100));
    Settle(); // the idle step finds none of our windows under the pointer
    EXPECT_EQ(Look(B), AtRest);
    Press(); // the press goes to the other program
    EXPECT_TRUE(F->Clicks.empty());
    Release();
    H->RemoveWindow(Foreign);
    Settle();
    EXPECT_EQ(Look(B), Hover);
}
} // namespace
