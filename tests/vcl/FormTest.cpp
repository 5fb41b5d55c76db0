#include "support/HoverFixture.h"

#include <algorithm>

namespace {
TEST(TitleRule, ProgramFileNames) {
    const std::string Deep = "C:\\" + std::string(250, 'd') + "\\" + std::string(40, 'e') + "\\SETUP.EXE";
    const std::pair<std::string, const char*> Cases[] = {
        {"D:\\SETUP.EXE", "Setup"},
        {"D:\\setup.exe", "setup"},
        {"E:\\Medium\\AUTORUN.EXE", "Autorun"},
        {"C:\\Kovirex\\DEMO.Setup.EXE", "Demo"}, // cut at the first dot
        {"C:\\noext", "noext"},
        {"/media/cdrom/SETUP.EXE", "Setup"},
        {Deep, "Setup"}, // past 256 characters
    };
    for (const auto& [Path, Title] : Cases)
        EXPECT_EQ(TitleFromPath(Path), Title) << Path;
}

TEST(ErrorDisplayRule, FullStopAppendedAboveTheFullStop) {
    const AnsiString Path = SystemTextStart + AnsiString("C:\\S\xF8ren") + SystemTextEnd;
    const std::pair<AnsiString, AnsiString> Cases[] = {
        {"Cannot open file x", "Cannot open file x."},
        {"I/O error 7", "I/O error 7."},
        {"Chyba:", "Chyba:."},
        {"Why?", "Why?."},
        {"Ukon\xE8", "Ukon\xE8."}, // a national letter, compared unsigned
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(here)", "(here)"},
        {"a,", "a,"},
        {"it'", "it'"},
        {"", ""},
        // A system's text at the end is judged by its last letter, not by its mark.
        {"Cannot create file " + Path, "Cannot create file " + Path + "."},
        {SystemTextStart + AnsiString("Done.") + SystemTextEnd,
         SystemTextStart + AnsiString("Done.") + SystemTextEnd},
        {AnsiString{SystemTextStart, SystemTextEnd}, AnsiString{SystemTextStart, SystemTextEnd}},
    };
    for (const auto& [Message, Shown] : Cases)
        EXPECT_EQ(ErrorDisplayText(Message), Shown) << Message;
}

using FormTest = HoverTest;

TEST_F(FormTest, CentredOnThePrimaryScreen) {
    const std::tuple<int, int, int, int> Cases[] = {
        {1024, 768, 311, 283}, {400, 768, 0, 283}, {1024, 200, 311, 0}, {300, 100, 0, 0}, {402, 202, 0, 0}};
    for (const auto& [W, Ht, Left, Top] : Cases) {
        H->SetScreenSize(W, Ht);
        THoverForm F(nullptr);
        F.Show();
        EXPECT_EQ(F.BoundsRect(), Bounds(Left, Top, 401, 201)) << W << "x" << Ht;
        EXPECT_EQ(H->Window(F.Handle())->Bounds, Bounds(Left, Top, 401, 201));
    }
}

// With two monitors side by side, on the primary one, wherever it lies: forms and message boxes alike.
TEST_F(FormTest, CentredOnThePrimaryMonitorOfSeveral) {
    H->SetScreenSize(2048, 768);
    H->NativeMessageBoxes = false;
    for (const TRect& Monitor :
         {Bounds(0, 0, 1024, 768), Bounds(1024, 0, 1024, 768), Bounds(1024, 0, 300, 100)}) {
        H->SetPrimaryMonitor(Monitor);
        THoverForm F(nullptr);
        F.Show();
        EXPECT_EQ(F.BoundsRect(), Bounds(Monitor.Left + std::max((Monitor.Width() - 401) / 2, 0),
                                         Monitor.Top + std::max((Monitor.Height() - 201) / 2, 0), 401, 201));
        TRect Box;
        H->OnWait = [&] {
            Box = H->Window(H->TopWindow(TWindowKind::Dialog))->Bounds;
            H->PressKey(13);
        };
        ShowPlainMessage("x");
        EXPECT_EQ(Box.Left, Monitor.Left + (Monitor.Width() - Box.Width()) / 2);
        EXPECT_EQ(Box.Top, Monitor.Top + (Monitor.Height() - Box.Height()) / 2);
    }
}

// The modal run: the pointer reset for the run and restored after it, the window shown, centred and
// active, a click that closes it, the modal result cancel, the window hidden afterwards.
TEST_F(FormTest, ModalRunEndsWithCloseAfterTheHandlerReturns) {
    THoverForm F(nullptr);
    Screen->SetCursor(crHourGlass);
    bool ShownAndActive = false, StepsAfterClose = false;
    F.OnAnyClick = [&](TObject* Sender) {
        if (Sender == F.HoverBevel5) {
            F.Close();
            StepsAfterClose = F.Visible(); // the caller's remaining steps still run
        }
    };
    int Step = 0;
    H->OnWait = [&] {
        switch (Step++) {
        case 0:
            ShownAndActive = H->Window(F.Handle())->Visible && H->ActiveWindow() == F.Handle() &&
                             Screen->Cursor() == crDefault;
            H->MovePointer(F.Left() + 300, F.Top() + 175);
            break;
        case 1:
            H->PressButton();
            break;
        default:
            break;
        }
    };
    EXPECT_EQ(F.ShowModal(), mrCancel);
    EXPECT_TRUE(ShownAndActive);
    EXPECT_TRUE(StepsAfterClose);
    EXPECT_FALSE(F.Visible());
    EXPECT_FALSE(H->Window(F.Handle())->Visible);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    EXPECT_EQ(F.BoundsRect(), Bounds(311, 283, 401, 201));
}

TEST_F(FormTest, CloseRequestAndTerminateEndTheModalRun) {
    THoverForm F(nullptr);
    H->OnWait = [&] { H->RequestClose(F.Handle()); };
    EXPECT_EQ(F.ShowModal(), mrCancel);
    H->OnWait = [&] { H->RequestTerminate(); };
    EXPECT_EQ(F.ShowModal(), mrCancel);
    EXPECT_TRUE(Application->Terminated());
}

// An idle modal run waits without a deadline; the headless back end tells a test that gave it nothing to wait
// for, rather than hang.
TEST_F(FormTest, IdleModalRunWaitsWithoutADeadline) {
    THoverForm F(nullptr);
    int Waits = 0;
    H->OnWait = [&] {
        if (++Waits == 1) F.Close();
    };
    EXPECT_EQ(F.ShowModal(), mrCancel);
    EXPECT_EQ(Waits, 1);
    H->OnWait = [] {};
    EXPECT_THROW(F.ShowModal(), THeadlessBackend::TStalled);
    EXPECT_FALSE(F.Visible());
}

// An error escaping a handler goes to the general error display; the run goes on.
TEST_F(FormTest, ErrorInAHandlerGoesToTheErrorDisplay) {
    THoverForm F(nullptr);
    F.OnAnyClick = [&](TObject* Sender) {
        if (Sender == F.HoverBevel1) throw EFOpenError("Cannot open file SetupDat\\kvrx10d.pck");
        F.Close();
    };
    int Step = 0;
    H->OnWait = [&] {
        switch (Step++) {
        case 0:
            H->MovePointer(F.Left() + 100, F.Top() + 130);
            H->PressButton();
            H->ReleaseButton();
            break;
        case 1:
            H->MovePointer(F.Left() + 300, F.Top() + 175);
            H->Advance(1000);
            H->PressButton();
            break;
        default:
            break;
        }
    };
    EXPECT_EQ(F.ShowModal(), mrCancel);
    ASSERT_EQ(H->MessageBoxes().size(), 1u);
    EXPECT_EQ(H->MessageBoxes()[0].Text, "Cannot open file SetupDat\\kvrx10d.pck.");
    EXPECT_EQ(H->MessageBoxes()[0].Caption, Application->Title());
    EXPECT_EQ(H->MessageBoxes()[0].Icon, MB_ICONSTOP);
    // The error ended the press handling after the pressed look; the box then cancelled the capture.
    EXPECT_EQ(Look(F.HoverBevel1), Hover);
}

class TFailingCreate : public TForm {
  public:
    THoverBevel *HoverBevel1 = nullptr, *HoverBevel5 = nullptr, *HoverBevel0 = nullptr;
    explicit TFailingCreate(TComponent* AOwner) : TForm(AOwner) {
        LoadLayout("HoverForm",
                   {Field("HoverBevel1", HoverBevel1), Field("HoverBevel5", HoverBevel5),
                    Field("HoverBevel0", HoverBevel0), Method("FormCreate", this, &TFailingCreate::Fail),
                    Method("HoverBevel1Click", this, &TFailingCreate::Fail),
                    Method("HoverBevel5Click", this, &TFailingCreate::Fail),
                    Method("HoverBevel0Click", this, &TFailingCreate::Fail)});
        Completed = true;
    }
    void Fail(TObject*) { throw Exception("Not now!"); }
    bool Completed = false;
};

TEST_F(FormTest, ErrorInOnCreateIsShownAndCreationGoesOn) {
    TFailingCreate F(nullptr);
    EXPECT_TRUE(F.Completed);
    ASSERT_EQ(H->MessageBoxes().size(), 1u);
    EXPECT_EQ(H->MessageBoxes()[0].Text, "Not now!");
}

TEST_F(FormTest, LastResortHandlerShowsTheErrorAndGivesExitCode1) {
    EXPECT_EQ(RunProgram([] {}), 0);
    EXPECT_EQ(
        RunProgram([] { throw ELayoutError("HoverForm, line 4: unknown property Colour of THoverBevel"); }),
        1);
    ASSERT_EQ(H->MessageBoxes().size(), 1u);
    EXPECT_EQ(H->MessageBoxes()[0].Text, "HoverForm, line 4: unknown property Colour of THoverBevel.");
    EXPECT_EQ(H->MessageBoxes()[0].Icon, MB_ICONSTOP);
}

// The busy pointer shows at once on every window, without a turn of the loop, and wins over the controls'.
TEST_F(FormTest, PointerShapes) {
    THoverForm F(nullptr);
    F.Show();
    MoveTo(&F, 100, 130);
    EXPECT_EQ(H->Shape(F.Handle()), crHandPoint);
    MoveTo(&F, 10, 10);
    EXPECT_EQ(H->Shape(F.Handle()), crDefault);
    MoveTo(&F, 100, 80);
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(H->Shape(F.Handle()), crHourGlass);
    MoveTo(&F, 110, 80);
    EXPECT_EQ(H->Shape(F.Handle()), crHourGlass);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(H->Shape(F.Handle()), crHandPoint);
}

TEST_F(FormTest, ExposedRegionIsPresentedAgainFromTheBuffer) {
    THoverForm F(nullptr);
    F.Show();
    Settle();
    const int Before = H->PresentCount(F.Handle());
    TBackendEvent E;
    E.Kind = TBackendEvent::Expose;
    E.Window = F.Handle();
    E.Rect = Bounds(10, 20, 30, 40);
    H->Queue(E);
    Settle();
    EXPECT_EQ(H->PresentCount(F.Handle()), Before + 1);
    EXPECT_EQ(H->Window(F.Handle())->PresentedRegions.back(), Bounds(10, 20, 30, 40));
}

TEST_F(FormTest, ScaledForAnotherResolution) {
    H->SetPixelsPerInch(120);
    THoverForm F(nullptr);
    // Font -11 at 96 ppi becomes -14 at 120; its text height (headless: 16) differs from 13, so every edge
    // is multiplied by 16/13 and rounded.
    EXPECT_EQ(F.Font().Face.Height, -14);
    EXPECT_EQ(F.ClientWidth(), 494);
    EXPECT_EQ(F.ClientHeight(), 247);
    EXPECT_EQ(F.HoverBevel1->BoundsRect(), (TRect{30, 139, 464, 202}));
}

TEST_F(FormTest, OwnerFreesWhatItOwnsLastFirst) {
    std::vector<int> Order;
    struct TProbe : TComponent {
        std::vector<int>& Log;
        int Id;
        TProbe(TComponent* O, std::vector<int>& L, int I) : TComponent(O), Log(L), Id(I) {}
        ~TProbe() override { Log.push_back(Id); }
    };
    auto* Owner = new TComponent(nullptr);
    new TProbe(Owner, Order, 1);
    auto* Two = new TProbe(Owner, Order, 2);
    new TProbe(Owner, Order, 3);
    delete Two; // freed early: leaves its owner's list
    EXPECT_EQ(Owner->ComponentCount(), 2);
    delete Owner;
    EXPECT_EQ(Order, (std::vector<int>{2, 3, 1}));
}
} // namespace
