#include "support/CoreFixture.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <climits>

namespace {
class TBarForm : public TForm {
  public:
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    explicit TBarForm(TComponent* AOwner) : TForm(AOwner) {
        LoadLayout("BarForm",
                   {Field("Panel1", Panel1), Field("Label1", Label1), Field("ProgressBar1", ProgressBar1)});
    }
};

class ProgressBarTest : public CoreTest {
  protected:
    std::unique_ptr<TBarForm> F;
    TProgressBar* Bar = nullptr;
    void SetUp() override {
        CoreTest::SetUp();
        F = std::make_unique<TBarForm>(nullptr);
        Bar = F->ProgressBar1;
    }
    void TearDown() override {
        F.reset();
        CoreTest::TearDown();
    }
};

TEST_F(ProgressBarTest, RangesOverTheWholeSigned32BitRange) {
    Bar->SetMin(0);
    Bar->SetMax(0); // an empty source
    Bar->SetPosition(0);
    EXPECT_EQ(Bar->Position(), 0);
    EXPECT_EQ(Bar->FilledWidth(), 0);

    Bar->SetMax(INT32_MAX);
    Bar->SetPosition(INT32_MAX);
    EXPECT_EQ(Bar->Position(), INT32_MAX);
    EXPECT_EQ(Bar->FilledWidth(), 215); // the whole inside of 217 - 2
    Bar->SetPosition(INT32_MAX / 2 + 1);
    EXPECT_EQ(Bar->FilledWidth(), 107);

    Bar->SetParams(INT32_MIN, INT32_MAX);
    Bar->SetPosition(0);
    EXPECT_EQ(Bar->FilledWidth(), 107);
}

TEST_F(ProgressBarTest, PositionStaysWithinTheRange) {
    Bar->SetParams(10, 20);
    Bar->SetPosition(25);
    EXPECT_EQ(Bar->Position(), 20);
    Bar->SetPosition(-5);
    EXPECT_EQ(Bar->Position(), 10);
    Bar->SetPosition(15);
    Bar->SetMax(12); // a smaller range pulls the position in
    EXPECT_EQ(Bar->Position(), 12);
}

TEST_F(ProgressBarTest, MaxBelowMinIsRefused) {
    Bar->SetParams(0, 100);
    try {
        Bar->SetMax(-1); // a source of 2 GiB or more, whose size reads as negative
        FAIL() << "no error";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), "TProgressBar property out of range");
    }
    EXPECT_EQ(Bar->Max(), 100);
    EXPECT_THROW(Bar->SetMin(101), EInvalidOperation);
}

// A copy loop turns no message loop: a position that changes the drawn bar is presented at once, one that
// does not presents nothing.
TEST_F(ProgressBarTest, PositionChangesShowAtOnce) {
    Bar->SetParams(0, 215 * 4);
    F->Show();
    F->Update();
    const TNativeWindow W = F->Handle();
    const int Before = H->PresentCount(W);
    const int X0 = 8 + 1, Y = 24 + 8; // the first pixel inside the bar, in the form
    EXPECT_EQ(H->Pixel(W, X0, Y), Face);
    Bar->SetPosition(3); // less than one pixel
    EXPECT_EQ(H->PresentCount(W), Before);
    Bar->SetPosition(4);
    EXPECT_EQ(H->PresentCount(W), Before + 1);
    EXPECT_EQ(H->Pixel(W, X0, Y), 0x000080u);
    EXPECT_EQ(H->Pixel(W, X0 + 1, Y), Face);
    Bar->SetPosition(215 * 4);
    EXPECT_EQ(H->Pixel(W, X0 + 214, Y), 0x000080u);
    EXPECT_FALSE(F->PaintPending());
}

// The filled part takes the system's selection colour (COLOR_HIGHLIGHT), navy in the classic scheme.
TEST_F(ProgressBarTest, FillIsTheSystemsSelectionColour) {
    H->SetSystemColor(13, 0x00FF40);
    Bar->SetParams(0, 10);
    Bar->SetPosition(5);
    F->Show();
    F->Update();
    EXPECT_EQ(H->Pixel(F->Handle(), 8 + 1, 24 + 8), 0x00FF40u);
}

// The progress window's layout: a panel filling the window with its raised one-pixel bevel, and a label
// that sizes itself to its text.
TEST_F(ProgressBarTest, PanelAndLabel) {
    EXPECT_EQ(F->Panel1->BoundsRect(), Bounds(0, 0, 234, 49));
    EXPECT_EQ(F->Label1->Parent(), F->Panel1);
    F->Label1->SetCaption("Inicializace...");
    const TSize S = H->MeasureText(F->Font().Face, "Inicializace...");
    EXPECT_EQ(F->Label1->BoundsRect(), Bounds(8, 8, S.cx, S.cy));
    F->Show();
    F->Update();
    const TNativeWindow W = F->Handle();
    EXPECT_EQ(H->Window(W)->Kind, TWindowKind::StayOnTop);
    EXPECT_EQ(H->Pixel(W, 0, 0), Highlight);
    EXPECT_EQ(H->Pixel(W, 233, 0), Shadow);
    EXPECT_EQ(H->Pixel(W, 233, 48), Shadow);
    EXPECT_EQ(H->Pixel(W, 5, 5), Face);
    EXPECT_EQ(H->Pixel(W, 8 + 1, 8 + 3), 0x000000u); // the label's first character
}

// What a screen reader reads of the progress window: its text and its bar, named by that text, with range and
// position, told again whenever the drawn bar moves.
TEST_F(ProgressBarTest, ReadByScreenReaders) {
    F->Label1->SetCaption("Inicializace...");
    Bar->SetParams(0, 215 * 4);
    F->Show();
    const auto& Items = H->Window(F->Handle())->Accessible;
    ASSERT_EQ(Items.size(), 2u);
    EXPECT_EQ(Items[0].Role, TAccessibleRole::Label);
    EXPECT_EQ(Items[0].Name, "Inicializace...");
    EXPECT_EQ(Items[0].Bounds, F->Label1->BoundsRect());
    EXPECT_EQ(Items[1].Role, TAccessibleRole::ProgressBar);
    EXPECT_EQ(Items[1].Name, "Inicializace...");
    EXPECT_EQ(Items[1].Bounds, Bounds(8, 24, 217, 16));
    EXPECT_EQ(Items[1].Max, 215 * 4);
    EXPECT_EQ(Items[1].Position, 0);
    Bar->SetPosition(8);
    EXPECT_EQ(H->Window(F->Handle())->Accessible[1].Position, 8);
}
} // namespace
