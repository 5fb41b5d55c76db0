#include "support/HoverFixture.h"

#include "vcl/Dialogs.h"

namespace {
// The toolkit's own message box, for window systems without a native one (the X11 back end shows it).
class MessageBoxTest : public HoverFormTest {
  protected:
    void SetUp() override {
        HoverFormTest::SetUp();
        H->NativeMessageBoxes = false;
    }
    // The toolkit's box on the screen, found among the back end's windows, or nullptr.
    TMessageForm* ShowingBox() const {
        return dynamic_cast<TMessageForm*>(Screen->FindForm(H->TopWindow(TWindowKind::Dialog)));
    }
};

TEST_F(MessageBoxTest, ModalCentredWithCaptionIconAndOkOnEnter) {
    TNativeWindow Box = 0;
    THeadlessBackend::TWindow W;
    bool LauncherDisabled = false;
    std::uint32_t IconCentre = 0;
    AnsiString Text;
    H->OnWait = [&] {
        Box = H->TopWindow(TWindowKind::Dialog);
        ASSERT_NE(Box, 0u);
        W = *H->Window(Box);
        LauncherDisabled = !H->Window(F->Handle())->Enabled;
        IconCentre = H->Pixel(Box, 12 + 4, 12 + 16);
        Text = ShowingBox()->Text();
        H->PressKey(13);
    };
    EXPECT_EQ(Application->MessageBox("Cannot open file x.", "Setup", MB_OK | MB_ICONSTOP), IDOK);
    ASSERT_NE(Box, 0u);
    EXPECT_EQ(W.Caption, "Setup");
    EXPECT_EQ(W.Kind, TWindowKind::Dialog);
    EXPECT_TRUE(W.Visible);
    EXPECT_EQ(W.Bounds.Left, (1024 - W.Bounds.Width()) / 2);
    EXPECT_EQ(W.Bounds.Top, (768 - W.Bounds.Height()) / 2);
    EXPECT_EQ(H->Window(Box), nullptr); // gone with the box
    EXPECT_TRUE(LauncherDisabled);
    EXPECT_EQ(IconCentre, 0xFF0000u);
    EXPECT_EQ(Text, "Cannot open file x.");
    EXPECT_TRUE(H->Window(F->Handle())->Enabled); // enabled again
    EXPECT_EQ(H->ActiveWindow(), F->Handle());    // and active again
    EXPECT_EQ(ShowingBox(), nullptr);
}

TEST_F(MessageBoxTest, EscapeAndTheOkButtonCloseItToo) {
    H->OnWait = [&] { H->PressKey(27); };
    EXPECT_EQ(Application->MessageBox("a", "b"), IDOK);
    int Step = 0;
    H->OnWait = [&] {
        TMessageForm* M = ShowingBox();
        ASSERT_NE(M, nullptr);
        const TRect B = M->OkButton()->BoundsRect();
        if (Step++ == 0) {
            H->MovePointer(M->Left() + B.Left + 5, M->Top() + B.Top + 5);
            H->PressButton();
            H->ReleaseButton();
        }
    };
    EXPECT_EQ(Application->MessageBox("a", "b"), IDOK);
    EXPECT_EQ(ShowingBox(), nullptr);
}

// Under a modal box the other windows sleep: no hover looks, no clicks.
TEST_F(MessageBoxTest, WindowsUnderTheBoxTakeNoInput) {
    int Step = 0;
    H->OnWait = [&] {
        switch (Step++) {
        case 0:
            H->MovePointer(F->Left() + 300, F->Top() + 175); // the quit area, beside the box
            H->PressButton();
            break;
        case 1:
            H->PressKey(13);
            break;
        default:
            break;
        }
    };
    ShowPlainMessage("x");
    EXPECT_EQ(Look(F->HoverBevel5), AtRest);
    EXPECT_TRUE(F->Clicks.empty());
    H->OnWait = nullptr;
    Settle(); // awake again
    EXPECT_EQ(Look(F->HoverBevel5), Hover);
}

// An error shown during a copy: the busy pointer stays over the windows the box blocks, as over a system's
// message box; the box itself shows the arrow.
TEST_F(MessageBoxTest, TheBusyPointerStaysWhileTheBoxIsUp) {
    Screen->SetCursor(crHourGlass);
    TForm Progress(F.get());
    Progress.SetBounds(0, 0, 234, 49);
    Progress.Show();
    TCursor OverLauncher = 0, OverProgress = 0, OverBox = 0, ScreenCursor = 0;
    H->OnWait = [&] {
        OverLauncher = H->Shape(F->Handle());
        OverProgress = H->Shape(Progress.Handle());
        OverBox = H->Shape(H->TopWindow(TWindowKind::Dialog));
        ScreenCursor = Screen->Cursor();
        H->PressKey(13);
    };
    ShowPlainMessage("Stream write error");
    EXPECT_EQ(OverLauncher, crHourGlass);
    EXPECT_EQ(OverProgress, crHourGlass);
    EXPECT_EQ(ScreenCursor, crHourGlass);
    EXPECT_NE(OverBox, crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    EXPECT_EQ(H->Shape(F->Handle()), crHourGlass);
}

// At a higher resolution the box's font is 8 points at that resolution, and the box and its button grow.
TEST_F(MessageBoxTest, FontFollowsTheResolution) {
    for (const auto& [Ppi, Height] : {std::pair{96, -11}, {120, -13}, {144, -16}}) {
        H->SetPixelsPerInch(Ppi);
        TMessageForm Box("ErrorCode: #0", "Setup", false);
        EXPECT_EQ(Box.Font().Face.Height, Height) << Ppi;
        const TRect B = Box.OkButton()->BoundsRect();
        EXPECT_EQ(B.Width(), 75 * Ppi / 96);
        EXPECT_EQ(B.Height(), 23 * Ppi / 96);
        EXPECT_GE(Box.ClientWidth(), 13 * H->CharWidth(Box.Font().Face) + 24);
    }
}

TEST_F(MessageBoxTest, PlainMessageHasNoIcon) {
    std::uint32_t Corner = 0;
    H->OnWait = [&] {
        Corner = H->Pixel(H->TopWindow(TWindowKind::Dialog), 12 + 4, 12 + 16);
        EXPECT_FALSE(ShowingBox()->StopIcon());
        H->PressKey(13);
    };
    ShowPlainMessage("ErrorCode: #0");
    EXPECT_NE(Corner, 0xFF0000u);
}
// What a screen reader reads of the box: its text (a label over the text's lines) and its OK button, which
// has the keyboard focus and whose press closes the box.
TEST_F(MessageBoxTest, ReadByScreenReadersAndClosedByTheirPress) {
    std::vector<TAccessibleItem> Items;
    int Focused = -1, FocusEvents = 0;
    int Waits = 0;
    H->OnWait = [&] {
        if (Waits++ > 0) return;
        const TNativeWindow Box = H->TopWindow(TWindowKind::Dialog);
        ASSERT_NE(Box, 0u);
        Items = H->Window(Box)->Accessible;
        Focused = H->Window(Box)->AccessibleFocus;
        FocusEvents = H->Window(Box)->FocusEvents;
        TBackendEvent E;
        E.Kind = TBackendEvent::Press;
        E.Window = Box;
        E.Item = 0; // the text: nothing to press
        H->Queue(E);
        E.Item = 1;
        H->Queue(E);
    };
    EXPECT_EQ(Application->MessageBox("Line one\nLine two", "Setup"), IDOK);
    EXPECT_EQ(Waits, 1) << "closed by the press, without waiting again";
    ASSERT_EQ(Items.size(), 2u);
    EXPECT_EQ(Items[0].Role, TAccessibleRole::Label);
    EXPECT_EQ(Items[0].Name, "Line one\nLine two");
    EXPECT_EQ(Items[0].Bounds.Left, 12);
    EXPECT_GT(Items[0].Bounds.Height(), 0);
    EXPECT_EQ(Items[1].Role, TAccessibleRole::PushButton);
    EXPECT_EQ(Items[1].Name, "OK");
    EXPECT_EQ(Focused, 1);
    EXPECT_EQ(FocusEvents, 1);
}
} // namespace

namespace {
// A text wider than the screen is wrapped at its spaces, and a path wider than a line inside it, so that the
// box is no wider than 5/8 of the screen and lies wholly on it; a text that fits stays on its lines.
TEST_F(MessageBoxTest, ALongTextIsWrappedToFitTheScreen) {
    H->SetScreenSize(800, 600);
    const AnsiString Path = "/home/user/.cache/win32-temp/Rix7ins.tmp/" + AnsiString(120, 'x');
    const struct {
        AnsiString Text;
        std::vector<AnsiString> Expected; // empty: only checked to fit
    } Cases[] = {
        {"Short one\nand two", {"Short one", "and two"}},
        {"Docasne kopie zustanou ve slozce " + Path + " a budou smazany pozdeji.", {}},
        {AnsiString(300, 'y'), {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        THeadlessBackend::TWindow W;
        std::vector<AnsiString> Lines;
        TFontSpec Font;
        H->OnWait = [&] {
            W = *H->Window(H->TopWindow(TWindowKind::Dialog));
            Lines = ShowingBox()->Lines();
            Font = ShowingBox()->Font().Face;
            H->PressKey(13);
        };
        Application->MessageBox(C.Text.c_str(), "Setup", MB_OK | MB_ICONSTOP);
        EXPECT_LE(W.Bounds.Width(), 800 * 5 / 8);
        EXPECT_GE(W.Bounds.Left, 0);
        EXPECT_LE(W.Bounds.Right, 800);
        EXPECT_EQ(W.Bounds.Left, (800 - W.Bounds.Width()) / 2);
        if (!C.Expected.empty()) {
            EXPECT_EQ(Lines, C.Expected);
            continue;
        }
        EXPECT_GT(Lines.size(), 1u);
        AnsiString Joined;
        for (const AnsiString& L : Lines) {
            EXPECT_LE(H->MeasureText(Font, L).cx, 800 * 5 / 8 - 12 - 32 - 12 - 12) << L;
            Joined += L;
        }
        AnsiString Spaceless = C.Text;
        std::erase(Spaceless, ' ');
        std::erase(Joined, ' ');
        EXPECT_EQ(Joined, Spaceless) << "nothing lost";
    }
}
} // namespace
