#include "vcl/KeyFocus.h"
#include "support/HoverFixture.h"
#include "vcl/Dialogs.h"

namespace {
constexpr unsigned Tab = 9, Return = 13, Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40;

// The hover form with keyboard access as the launcher window has it: the three areas, Esc on the quit area.
class KeyFocusTest : public HoverFormTest {
  protected:
    void SetUp() override {
        HoverFormTest::SetUp();
        F->SetKeyFocus(std::make_unique<TKeyFocus>(
            *F, std::vector<TControl*>{F->HoverBevel1, F->HoverBevel5, F->HoverBevel0}, F->HoverBevel5));
        Settle();
    }
    void Key(unsigned Code, bool Shift = false) {
        H->PressKey(Code, Shift);
        Settle();
    }
    TControl* Focused() const { return static_cast<TKeyFocus*>(F->KeyFocus())->Focused(); }
    THeadlessBackend::TWindow& Win() { return *H->Window(F->Handle()); }
    // The area's pixels as presented, row after row.
    std::vector<std::uint32_t> AreaPixels(const THoverBevel* B) {
        std::vector<std::uint32_t> P;
        for (int Y = 0; Y < B->Height(); ++Y)
            for (int X = 0; X < B->Width(); ++X)
                P.push_back(H->Pixel(F->Handle(), B->Left() + X, B->Top() + Y));
        return P;
    }
    // The dotted focus rectangle: every other pixel of the outline of (3, 3)-(W-4, H-4), from its corner.
    static bool OnMark(const THoverBevel* B, int X, int Y) {
        const int R = B->Width() - 4, Bt = B->Height() - 4;
        const bool Outline =
            ((X == 3 || X == R) && Y >= 3 && Y <= Bt) || ((Y == 3 || Y == Bt) && X >= 3 && X <= R);
        return Outline && (X + Y) % 2 == 0;
    }
};

// Reading order is presentation, install, quit, whatever the child order; every way round wraps.
TEST_F(KeyFocusTest, OrderAndWrap) {
    THoverBevel* const P = F->HoverBevel0;
    THoverBevel* const I = F->HoverBevel1;
    THoverBevel* const Q = F->HoverBevel5;
    struct TStep {
        unsigned Code;
        bool Shift;
        TControl* Then;
    } Steps[] = {{Tab, false, P},  {Tab, false, I}, {Tab, false, Q},   {Tab, false, P},  {Tab, true, Q},
                 {Tab, true, I},   {Tab, true, P},  {Right, false, I}, {Down, false, Q}, {Down, false, P},
                 {Left, false, Q}, {Up, false, I},  {Up, false, P}};
    EXPECT_EQ(Focused(), nullptr) << "nothing until the first key";
    int N = 0;
    for (const TStep& S : Steps) {
        SCOPED_TRACE(N++);
        Key(S.Code, S.Shift);
        EXPECT_EQ(Focused(), S.Then);
        for (THoverBevel* B : {P, I, Q})
            EXPECT_EQ(B->FocusMark(), B == S.Then);
    }
    EXPECT_TRUE(F->Clicks.empty());

    // Shift+Tab as the first key starts from the end.
    F->SetKeyFocus(std::make_unique<TKeyFocus>(*F, std::vector<TControl*>{I, Q, P}, Q));
    Key(Tab, true);
    EXPECT_EQ(Focused(), Q);
}

// Screen readers are told the areas in reading order, by their hint texts, and where the focus is; each move
// is announced.
TEST_F(KeyFocusTest, TheWindowKnowsTheAreasAndTheFocus) {
    ASSERT_EQ(Win().Accessible.size(), 3u);
    EXPECT_EQ(Win().Accessible[0].Name, "Spustit prezentaci profilu firmy");
    EXPECT_EQ(Win().Accessible[0].Bounds, Bounds(24, 57, 353, 51));
    EXPECT_EQ(Win().Accessible[1].Name, "Spustit instalaci demoverze Kovirex");
    EXPECT_EQ(Win().Accessible[2].Name, "Ukon\xE8it");
    EXPECT_EQ(Win().Accessible[2].Bounds, Bounds(295, 168, 82, 17));
    EXPECT_EQ(Win().AccessibleFocus, -1);
    Key(Tab);
    Key(Tab);
    EXPECT_EQ(Win().AccessibleFocus, 1);
    Key(Return); // a press moves nothing
    EXPECT_EQ(Win().FocusEvents, 2);
}

// The mark is exactly the dotted rectangle, at rest, under the hover box and under the pressed frame: each
// look keeps every pixel it has without the mark.
TEST_F(KeyFocusTest, FocusMarkPixelsOverEveryLook) {
    THoverBevel* B = F->HoverBevel1;
    std::vector<std::uint32_t> Plain[3];
    Plain[0] = AreaPixels(B);
    MoveTo(F.get(), 100, 130);
    Plain[1] = AreaPixels(B);
    Press();
    Plain[2] = AreaPixels(B);
    Release();
    MoveTo(F.get(), 10, 10);

    Key(Tab);
    Key(Tab);
    ASSERT_EQ(Focused(), B);
    std::vector<std::uint32_t> Marked[3];
    Marked[0] = AreaPixels(B);
    MoveTo(F.get(), 100, 130);
    Marked[1] = AreaPixels(B);
    Advance(1000); // not a double click
    Press();
    Marked[2] = AreaPixels(B);
    Release();

    for (int Look = 0; Look < 3; ++Look) {
        SCOPED_TRACE(Look);
        int Wrong = 0;
        for (int Y = 0; Y < B->Height(); ++Y)
            for (int X = 0; X < B->Width(); ++X) {
                const size_t K = static_cast<size_t>(Y) * B->Width() + X;
                const std::uint32_t Want = OnMark(B, X, Y) ? Plain[Look][K] ^ 0xFFFFFF : Plain[Look][K];
                if (Marked[Look][K] != Want && ++Wrong <= 5)
                    ADD_FAILURE() << "pixel (" << X << ", " << Y << "): " << std::hex << Marked[Look][K];
            }
        EXPECT_EQ(Wrong, 0);
    }
    EXPECT_EQ(Marked[0][3 * B->Width() + 3], Face ^ 0xFFFFFF);
    EXPECT_EQ(Marked[0][3 * B->Width() + 4], Face);
    EXPECT_EQ(Plain[0], std::vector<std::uint32_t>(Plain[0].size(), Face));
}

// The pointer alone never focuses anything, and leaves no mark.
TEST_F(KeyFocusTest, NoMarkAfterPointerUseOnly) {
    for (TPoint P : {TPoint{100, 80}, TPoint{100, 130}, TPoint{330, 176}}) {
        MoveTo(F.get(), P.X, P.Y);
        Advance(600);
        Press();
        Release();
    }
    MoveTo(F.get(), 10, 10);
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_EQ(Win().AccessibleFocus, -1);
    for (THoverBevel* B : {F->HoverBevel0, F->HoverBevel1, F->HoverBevel5}) {
        EXPECT_FALSE(B->FocusMark());
        EXPECT_EQ(AreaPixels(B), std::vector<std::uint32_t>(AreaPixels(B).size(), Face));
    }
}

// Enter and Space press the focused area: the pressed look, then the click; the look comes back a moment
// later (hover with the pointer on the area) and the mark stays. Esc presses the quit area wherever the focus
// is; Enter with nothing focused does nothing.
TEST_F(KeyFocusTest, EnterSpaceAndEscPress) {
    Key(Return);
    EXPECT_TRUE(F->Clicks.empty());
    Key(Escape);
    ASSERT_EQ(F->Clicks.size(), 1u);
    EXPECT_EQ(F->Clicks[0].first, F->HoverBevel5);
    EXPECT_EQ(F->Clicks[0].second, Pressed);
    EXPECT_EQ(Focused(), nullptr) << "Esc moves no focus";
    Advance(TKeyFocus::PressTime);
    EXPECT_EQ(Look(F->HoverBevel5), AtRest);

    Key(Tab);
    for (unsigned Code : {Return, Space}) {
        SCOPED_TRACE(Code);
        F->Clicks.clear();
        Key(Code);
        ASSERT_EQ(F->Clicks.size(), 1u);
        EXPECT_EQ(F->Clicks[0].first, F->HoverBevel0);
        EXPECT_EQ(F->Clicks[0].second, Pressed);
        EXPECT_EQ(Look(F->HoverBevel0), Pressed);
        Advance(TKeyFocus::PressTime - 1);
        EXPECT_EQ(Look(F->HoverBevel0), Pressed);
        Advance(1);
        EXPECT_EQ(Look(F->HoverBevel0), AtRest);
        EXPECT_TRUE(F->HoverBevel0->FocusMark());
    }
    MoveTo(F.get(), 100, 80);
    Key(Space);
    Advance(TKeyFocus::PressTime);
    EXPECT_EQ(Look(F->HoverBevel0), Hover) << "the pointer is on it";
}

// Any key cancels a showing hint, the focus keys too.
TEST_F(KeyFocusTest, AKeyCancelsTheHint) {
    for (unsigned Code : {Tab, Right, Escape}) {
        SCOPED_TRACE(Code);
        MoveTo(F.get(), 10, 10);
        MoveTo(F.get(), 100, 130);
        Advance(500);
        ASSERT_NE(H->TopWindow(TWindowKind::Hint), 0u);
        F->OnAnyClick = [](TObject*) {};
        Key(Code);
        EXPECT_EQ(H->TopWindow(TWindowKind::Hint), 0u);
        Advance(TKeyFocus::PressTime);
    }
}

// While a message box is open the keys are the box's: Enter or Esc closes it, and the form behind does
// nothing, not even with keys that reach its window.
TEST_F(KeyFocusTest, KeysDoNothingBehindAMessageBox) {
    H->NativeMessageBoxes = false;
    Key(Tab);
    ASSERT_EQ(Focused(), F->HoverBevel0);
    for (unsigned Close : {Return, Escape}) {
        SCOPED_TRACE(Close);
        int Waits = 0;
        H->OnWait = [&] {
            if (Waits++ > 0) return;
            for (unsigned Code : {Tab, Tab, Return, Space, Escape, Down}) {
                TBackendEvent E;
                E.Kind = TBackendEvent::Key;
                E.Window = F->Handle();
                E.KeyCode = Code;
                H->Queue(E);
            }
            H->PressKey(Tab); // to the box, which has one button
            H->PressKey(Down);
            H->PressKey(Close);
        };
        Application->MessageBox("Text", "Caption");
        H->OnWait = nullptr;
        EXPECT_GT(Waits, 0);
        EXPECT_EQ(H->TopWindow(TWindowKind::Dialog), 0u) << "the box is gone";
        EXPECT_EQ(Focused(), F->HoverBevel0);
        EXPECT_TRUE(F->Clicks.empty());
    }
}
// A screen reader's press of an item (its "click" action) is Enter on that area, in reading order, without
// moving the focus; an index out of range or a press behind a message box does nothing.
TEST_F(KeyFocusTest, AssistivePressIsEnterOnThatArea) {
    auto Press = [&](int Item) {
        TBackendEvent E;
        E.Kind = TBackendEvent::Press;
        E.Window = F->Handle();
        E.Item = Item;
        H->Queue(E);
        Settle();
    };
    Press(1);
    ASSERT_EQ(F->Clicks.size(), 1u);
    EXPECT_EQ(F->Clicks[0].first, F->HoverBevel1);
    EXPECT_EQ(F->Clicks[0].second, Pressed);
    EXPECT_EQ(Focused(), nullptr);
    Advance(TKeyFocus::PressTime);
    EXPECT_EQ(Look(F->HoverBevel1), AtRest);
    F->Clicks.clear();
    Press(-1);
    Press(3);
    EXPECT_TRUE(F->Clicks.empty());

    H->NativeMessageBoxes = false;
    int Waits = 0;
    H->OnWait = [&] {
        if (Waits++ > 0) return;
        TBackendEvent E;
        E.Kind = TBackendEvent::Press;
        E.Window = F->Handle();
        E.Item = 2;
        H->Queue(E);
        H->PressKey(Return);
    };
    Application->MessageBox("Text", "Caption");
    H->OnWait = nullptr;
    EXPECT_TRUE(F->Clicks.empty());
}

// A held key acts once, whatever the window system repeats: Enter opens nothing again, Tab moves the focus
// one step, and a box closed by Enter leaves the held Enter nothing to press behind it.
TEST_F(KeyFocusTest, AHeldKeyActsOncePerPress) {
    Key(Tab);
    Key(Return);
    for (int I = 0; I < 5; ++I) {
        H->PressKey(Return, false, true);
        H->PressKey(Tab, false, true);
        Settle();
    }
    ASSERT_EQ(F->Clicks.size(), 1u);
    EXPECT_EQ(F->Clicks[0].first, F->HoverBevel0);
    EXPECT_EQ(Focused(), F->HoverBevel0);
    Advance(TKeyFocus::PressTime);
    Key(Return);
    EXPECT_EQ(F->Clicks.size(), 2u) << "a new press acts";

    F->Clicks.clear();
    H->NativeMessageBoxes = false;
    int Waits = 0;
    H->OnWait = [&] {
        if (Waits++ == 0) H->PressKey(Return);
    };
    Application->MessageBox("Text", "Caption");
    H->OnWait = nullptr;
    ASSERT_EQ(H->TopWindow(TWindowKind::Dialog), 0u);
    H->ActivateWindow(F->Handle());
    H->PressKey(Return, false, true);
    Settle();
    EXPECT_TRUE(F->Clicks.empty());
}
} // namespace
