// The Windows back end on real Win32 windows (Wine on the session's Xvfb): window styles and ownership,
// pixels presented and painted again from the kept copy, message translation, the wait, text and the pointer.

#include "vcl/backend/Backend.h"
#include "vcl/SysUtils.h"
#include "win32/Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class TBackendTest : public ::testing::Test {
  protected:
    void SetUp() override { B = CreateBackend(); }
    void TearDown() override {
        for (TNativeWindow W : FMade)
            B->DestroyWindow(W);
    }
    TNativeWindow Make(TWindowKind Kind, const TRect& Bounds, TNativeWindow Owner = 0) {
        TNativeWindow W = B->CreateNativeWindow(Kind, Bounds, "Ukon\xE8it", Owner);
        FMade.push_back(W);
        return W;
    }
    static HWND H(TNativeWindow W) { return reinterpret_cast<HWND>(W); }
    // The system's message box that the thread shows, once it is visible (waited for up to 5 s), or null.
    static HWND ShownBox(DWORD Thread) {
        const auto FindBox = [](HWND Candidate, LPARAM Found) -> BOOL {
            wchar_t Class[16] = {};
            GetClassNameW(Candidate, Class, 16);
            if (std::wstring(Class) != L"#32770" || !IsWindowVisible(Candidate)) return TRUE;
            *reinterpret_cast<HWND*>(Found) = Candidate;
            return FALSE;
        };
        HWND Box = nullptr;
        for (int I = 0; I < 500 && !Box; ++I) {
            EnumThreadWindows(Thread, FindBox, reinterpret_cast<LPARAM>(&Box));
            if (!Box) Sleep(10);
        }
        return Box;
    }
    // Takes every event until none is left, waiting a little for the window system's answers.
    std::vector<TBackendEvent> Drain() {
        std::vector<TBackendEvent> Out;
        TBackendEvent E;
        while (B->WaitEvent(E, B->Now() + 50))
            Out.push_back(E);
        return Out;
    }
    // The colour on the screen at a client point of the window.
    static std::uint32_t ScreenPixel(TNativeWindow W, int X, int Y) {
        HDC DC = GetDC(H(W));
        COLORREF C = GetPixel(DC, X, Y);
        ReleaseDC(H(W), DC);
        return (GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C);
    }

    std::unique_ptr<TBackend> B;
    std::vector<TNativeWindow> FMade;
};

TEST_F(TBackendTest, WindowsArePopUpsOwnedByTheApplicationWindow) {
    struct TCase {
        TWindowKind Kind;
        LONG_PTR ExStyle;
    } Cases[] = {
        {TWindowKind::Normal, 0},
        {TWindowKind::StayOnTop, WS_EX_TOPMOST | WS_EX_TOOLWINDOW},
        {TWindowKind::Hint, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE},
    };
    HWND Application = nullptr;
    for (const TCase& C : Cases) {
        TNativeWindow W = Make(C.Kind, Bounds(100, 50, 401, 201));
        RECT R;
        GetWindowRect(H(W), &R);
        EXPECT_EQ(Bounds(R.left, R.top, R.right - R.left, R.bottom - R.top), Bounds(100, 50, 401, 201))
            << "no frame";
        const LONG_PTR Style = GetWindowLongPtrW(H(W), GWL_STYLE);
        EXPECT_TRUE(Style & WS_POPUP);
        EXPECT_FALSE(Style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
        EXPECT_EQ(GetWindowLongPtrW(H(W), GWL_EXSTYLE) &
                      (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
                  C.ExStyle);
        EXPECT_TRUE(GetClassLongW(H(W), GCL_STYLE) & CS_DBLCLKS);
        HWND Owner = GetWindow(H(W), GW_OWNER);
        ASSERT_NE(Owner, nullptr);
        if (Application) {
            EXPECT_EQ(Owner, Application) << "one application window owns them all";
        }
        Application = Owner;
    }
    // The application window carries the title, converted from Windows-1250, and is shown with a normal
    // window.
    B->SetApplicationTitle("Ukon\xE8it");
    wchar_t Title[32] = {};
    GetWindowTextW(Application, Title, 32);
    EXPECT_STREQ(Title, L"Ukon\x010Dit");
    EXPECT_FALSE(IsWindowVisible(Application));
    B->ShowWindow(FMade[0], true);
    EXPECT_TRUE(IsWindowVisible(Application));
    B->ShowWindow(FMade[0], false);
    EXPECT_FALSE(IsWindowVisible(Application));
}

// The application's window carries the taskbar button: activated through it, the program is the active one
// (its hints show), as it is not while another program's window is in front.
TEST_F(TBackendTest, TheApplicationWindowCountsAsOneOfTheProgramsWindows) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(200, 200, 100, 100));
    B->ShowWindow(W, true);
    Drain();
    HWND Application = GetWindow(H(W), GW_OWNER);
    HWND Other = CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(Other, nullptr);
    SetForegroundWindow(Other);
    Drain();
    ASSERT_EQ(GetForegroundWindow(), Other);
    EXPECT_EQ(B->ActiveWindow(), 0u);
    SetForegroundWindow(Application);
    Drain();
    ASSERT_EQ(GetForegroundWindow(), Application);
    EXPECT_NE(B->ActiveWindow(), 0u);
    DestroyWindow(Other);
}

TEST_F(TBackendTest, PresentedPixelsShowAndArePaintedAgainWithoutTheToolkit) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(20, 20, 64, 32));
    B->ShowWindow(W, true);
    auto Events = Drain();
    bool Exposed = false;
    for (const auto& E : Events)
        Exposed = Exposed || (E.Kind == TBackendEvent::Expose && E.Window == W);
    EXPECT_TRUE(Exposed) << "nothing presented yet: the toolkit is asked";

    TPixelBuffer P;
    P.Resize(64, 32);
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 64; ++X)
            P.At(X, Y) = X < 32 ? 0x123456 : 0xFEDCBA;
    B->Present(W, P, Bounds(0, 0, 64, 32));
    EXPECT_EQ(ScreenPixel(W, 3, 3), 0x123456u);
    EXPECT_EQ(ScreenPixel(W, 40, 30), 0xFEDCBAu);

    // Only the region is presented; the rest keeps what was there.
    P.At(1, 1) = 0x00FF00;
    P.At(50, 20) = 0xFF0000;
    B->Present(W, P, Bounds(0, 0, 2, 2));
    EXPECT_EQ(ScreenPixel(W, 1, 1), 0x00FF00u);
    EXPECT_EQ(ScreenPixel(W, 50, 20), 0xFEDCBAu);

    InvalidateRect(H(W), nullptr, TRUE);
    UpdateWindow(H(W));
    for (const auto& E : Drain())
        EXPECT_NE(E.Kind, TBackendEvent::Expose) << "answered from the kept copy";
    EXPECT_EQ(ScreenPixel(W, 1, 1), 0x00FF00u);
    EXPECT_EQ(ScreenPixel(W, 40, 30), 0xFEDCBAu);
}

TEST_F(TBackendTest, MessagesBecomeTheToolkitsEvents) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(0, 0, 100, 100));
    Drain();
    struct TCase {
        UINT Msg;
        WPARAM WParam;
        LPARAM LParam;
        TBackendEvent::TKind Kind;
        int Button;
    } Cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20), TBackendEvent::ButtonDown, 1},
        {WM_LBUTTONUP, 0, MAKELPARAM(10, 20), TBackendEvent::ButtonUp, 1},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 20), TBackendEvent::ButtonDown, 1},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20), TBackendEvent::ButtonDown, 3},
        {WM_MBUTTONUP, 0, MAKELPARAM(10, 20), TBackendEvent::ButtonUp, 2},
        {WM_MOUSEMOVE, 0, MAKELPARAM(-5, 20), TBackendEvent::PointerMove, 0}, // captured, left of the window
        {WM_KEYDOWN, 27, 0, TBackendEvent::Key, 0},                           // VK_ESCAPE
        {WM_CLOSE, 0, 0, TBackendEvent::CloseRequest, 0},
    };
    for (const TCase& C : Cases) {
        PostMessageW(H(W), C.Msg, C.WParam, C.LParam);
        ASSERT_TRUE(B->EventPending()) << C.Msg;
        TBackendEvent E;
        ASSERT_TRUE(B->WaitEvent(E, -1));
        EXPECT_EQ(E.Kind, C.Kind) << C.Msg;
        EXPECT_EQ(E.Window, W) << C.Msg;
        if (C.Kind == TBackendEvent::Key) {
            EXPECT_EQ(E.KeyCode, 27u);
        } else if (C.Kind != TBackendEvent::CloseRequest) {
            EXPECT_EQ(E.Pos, (TPoint{static_cast<short>(LOWORD(C.LParam)), 20})) << C.Msg;
            EXPECT_EQ(E.Button, C.Button) << C.Msg;
        }
    }
    EXPECT_TRUE(IsWindow(H(W))) << "a close request closes nothing by itself";

    // Moves still waiting are one move, to the latest place.
    PostMessageW(H(W), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    PostMessageW(H(W), WM_MOUSEMOVE, 0, MAKELPARAM(7, 8));
    auto Events = Drain();
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Pos, (TPoint{7, 8}));

    // The quit message ends the program's run once.
    PostQuitMessage(0);
    TBackendEvent E;
    ASSERT_TRUE(B->WaitEvent(E, -1));
    EXPECT_EQ(E.Kind, TBackendEvent::Terminate);
    EXPECT_FALSE(B->EventPending());
}

// Input carries the time it was made at, not the time it was taken: the toolkit times double clicks by it.
TEST_F(TBackendTest, InputCarriesTheTimeItWasMade) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(0, 0, 100, 100));
    Drain();
    const DWORD Posted = GetTickCount();
    PostMessageW(H(W), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    Sleep(300);
    TBackendEvent E;
    ASSERT_TRUE(B->WaitEvent(E, -1));
    ASSERT_EQ(E.Kind, TBackendEvent::ButtonDown);
    EXPECT_LT(E.Time - Posted, 100u) << "stamped when posted, not when taken 300 ms later";
}

// The look and the double click follow the system's settings: changed here and put back.
TEST_F(TBackendTest, ColoursStatusFontAndDoubleClickAreTheSystems) {
    const INT Indexes[] = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_INFOTEXT, COLOR_INFOBK};
    const COLORREF Changed[] = {RGB(1, 2, 3), RGB(250, 128, 4), RGB(10, 200, 30), RGB(40, 50, 240)};
    COLORREF Saved[4];
    for (int I = 0; I < 4; ++I)
        Saved[I] = GetSysColor(Indexes[I]);
    ASSERT_TRUE(SetSysColors(4, Indexes, Changed));
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(B->SystemColor(Indexes[I]),
                  static_cast<std::uint32_t>(GetRValue(Changed[I]) << 16 | GetGValue(Changed[I]) << 8 |
                                             GetBValue(Changed[I])))
            << Indexes[I];
    SetSysColors(4, Indexes, Saved);

    NONCLIENTMETRICSW Metrics{};
    Metrics.cbSize = sizeof Metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0));
    const TFontSpec Status = B->SystemFont(TBackend::TSystemFont::StatusFont);
    EXPECT_EQ(std::wstring(Status.Name.begin(), Status.Name.end()), Metrics.lfStatusFont.lfFaceName);
    EXPECT_EQ(Status.Height, Metrics.lfStatusFont.lfHeight);

    const UINT SavedTime = GetDoubleClickTime();
    SetDoubleClickTime(740);
    EXPECT_EQ(B->DoubleClickTime(), 740);
    SetDoubleClickTime(SavedTime);
    EXPECT_EQ(B->DoubleClickSize(),
              (TSize{GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK)}));
}

// During a copy the program takes no messages but asks, chunk by chunk, whether it must stop: the session's
// end is seen there, as the system sends it from another thread, and input waiting meanwhile stays queued.
TEST_F(TBackendTest, TheSessionsEndIsSeenDuringWorkThatTakesNoInput) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(0, 0, 100, 100));
    Drain();
    EXPECT_FALSE(B->StopRequested());
    PostMessageW(H(W), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    LRESULT Answer = 0;
    std::thread System([&] { Answer = SendMessageW(H(W), WM_QUERYENDSESSION, 0, 0); });
    bool Stop = false;
    for (std::int64_t End = B->Now() + 5000; !Stop && B->Now() < End;)
        Stop = B->StopRequested();
    System.join();
    EXPECT_TRUE(Stop);
    EXPECT_EQ(Answer, TRUE) << "the session may end";
    MSG M;
    EXPECT_TRUE(PeekMessageW(&M, H(W), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) << "input stays queued";

    // The loop that follows ends at once.
    TBackendEvent E;
    ASSERT_TRUE(B->WaitEvent(E, B->Now() + 1000));
    EXPECT_EQ(E.Kind, TBackendEvent::Terminate);
    std::thread Ends([&] { SendMessageW(H(W), WM_ENDSESSION, TRUE, 0); });
    for (std::int64_t End = B->Now() + 5000; B->Now() < End;)
        if (B->WaitEvent(E, B->Now() + 50) && E.Kind == TBackendEvent::Terminate) break;
    Ends.join();
    EXPECT_EQ(E.Kind, TBackendEvent::Terminate);
}

// The session's end while the system's message box is open: the box's run ends (a dialog's loop ends on the
// quit message that the application window posts), and the program is then told to stop.
TEST_F(TBackendTest, TheSessionsEndEndsAnOpenMessageBox) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(0, 0, 100, 100));
    B->ShowWindow(W, true);
    Drain();
    const HWND Application = GetWindow(H(W), GW_OWNER);
    const DWORD Thread = GetCurrentThreadId();
    std::atomic<bool> Returned{false};
    bool BoxSeen = false, ClosedByTest = false;
    std::thread System([&] {
        HWND Box = nullptr;
        const auto FindBox = [](HWND Candidate, LPARAM Found) -> BOOL {
            wchar_t Class[16] = {};
            GetClassNameW(Candidate, Class, 16);
            if (std::wstring(Class) != L"#32770") return TRUE;
            *reinterpret_cast<HWND*>(Found) = Candidate;
            return FALSE;
        };
        for (int I = 0; I < 500 && !Box; ++I) {
            EnumThreadWindows(Thread, FindBox, reinterpret_cast<LPARAM>(&Box));
            if (!Box) Sleep(10);
        }
        BoxSeen = Box != nullptr;
        // As the system ends a session: it asks every top-level window, then tells each.
        DWORD_PTR Answer;
        for (UINT Message : {WM_QUERYENDSESSION, WM_ENDSESSION})
            for (HWND Target : {H(W), Application})
                SendMessageTimeoutW(Target, Message, Message == WM_ENDSESSION, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                    5000, &Answer);
        // A box that stays open fails the test instead of holding it.
        for (int I = 0; I < 500 && !Returned; ++I)
            Sleep(10);
        if (!Returned && Box) {
            ClosedByTest = true;
            PostMessageW(Box, WM_COMMAND, IDOK, 0);
        }
    });
    B->NativeMessageBox("Chyba instalace", "Setup", 0, W);
    Returned = true;
    System.join();
    EXPECT_TRUE(BoxSeen);
    EXPECT_FALSE(ClosedByTest) << "the box ended with the session";
    EXPECT_TRUE(B->StopRequested());
    TBackendEvent E;
    ASSERT_TRUE(B->WaitEvent(E, B->Now() + 1000));
    EXPECT_EQ(E.Kind, TBackendEvent::Terminate);
}

// A box belongs to the program's front window, the progress window while it shows, else the launcher, and
// comes up above it and the program's other windows, also while another program's window is in front (a box
// under them would leave the disabled launcher looking hung).
TEST_F(TBackendTest, AMessageBoxBelongsToTheProgramsFrontWindowAndLiesAboveIt) {
    TNativeWindow Launcher = Make(TWindowKind::Normal, Bounds(100, 100, 401, 201));
    TNativeWindow Progress = Make(TWindowKind::StayOnTop, Bounds(183, 176, 234, 49), Launcher);
    B->ShowWindow(Launcher, true);
    HWND Other = CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(Other, nullptr);
    const DWORD Thread = GetCurrentThreadId();
    // Above: the box comes before the window in the z-order, from the top.
    const auto Above = [](HWND Upper, HWND Lower) {
        for (HWND W = GetWindow(Upper, GW_HWNDNEXT); W; W = GetWindow(W, GW_HWNDNEXT))
            if (W == Lower) return true;
        return false;
    };
    struct TCase {
        const char* Name;
        bool ProgressShown;
        bool OtherInFront;
        TNativeWindow Owner;
    } Cases[] = {
        {"the progress window, another program in front", true, true, Progress},
        {"the launcher, another program in front", false, true, Launcher},
        {"the progress window over the active launcher", true, false, Progress},
    };
    for (const TCase& C : Cases) {
        B->ShowWindow(Progress, C.ProgressShown);
        if (C.OtherInFront) {
            SetForegroundWindow(Other);
            Drain();
            ASSERT_EQ(GetForegroundWindow(), Other) << C.Name;
        } else {
            B->ActivateWindow(Launcher);
            Drain();
        }
        HWND Box = nullptr, BoxOwner = nullptr;
        bool AboveOwner = false, AboveLauncher = false, AboveProgress = false;
        std::thread System([&] {
            Box = ShownBox(Thread);
            if (!Box) return;
            BoxOwner = GetWindow(Box, GW_OWNER);
            AboveOwner = BoxOwner && Above(Box, BoxOwner);
            AboveLauncher = Above(Box, H(Launcher));
            AboveProgress = Above(Box, H(Progress));
            PostMessageW(Box, WM_COMMAND, IDOK, 0);
        });
        B->NativeMessageBox("Stream read error", "Setup", 0, B->ActiveWindow());
        System.join();
        ASSERT_NE(Box, nullptr) << C.Name << ": no box shown";
        EXPECT_EQ(BoxOwner, H(C.Owner)) << C.Name;
        EXPECT_TRUE(AboveOwner) << C.Name;
        EXPECT_TRUE(AboveLauncher) << C.Name;
        EXPECT_TRUE(AboveProgress || !C.ProgressShown) << C.Name;
    }
    DestroyWindow(Other);
}

// The program's own texts are Windows-1250, and the system's texts in a message (a path, its words) are in
// the system's ANSI code page: the box shows each part in its own, as its caption does.
TEST_F(TBackendTest, AMessageBoxShowsEachPartInItsOwnCodePage) {
    if (GetACP() == 1250) GTEST_SKIP() << "the system's code page is the program's here";
    // A name that this code page spells and Windows-1250 spells otherwise (S\xF8ren as "Sřren").
    std::wstring Name;
    std::string Spelled;
    for (const wchar_t* Candidate : {L"S\x00F8ren", L"\x0418\x0432\x0430\x043D", L"\x00C5se"}) {
        char Bytes[16] = {};
        BOOL Lossy = FALSE;
        const int N = WideCharToMultiByte(CP_ACP, 0, Candidate, -1, Bytes, sizeof Bytes, nullptr, &Lossy);
        if (N > 1 && !Lossy) {
            Name = Candidate;
            Spelled.assign(Bytes, static_cast<size_t>(N - 1));
            break;
        }
    }
    if (Name.empty()) GTEST_SKIP() << "no test name in this code page (" << GetACP() << ")";
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(100, 100, 401, 201));
    B->ShowWindow(W, true);
    Drain();
    const DWORD Thread = GetCurrentThreadId();
    std::wstring Text, Caption;
    std::thread System([&] {
        const HWND Box = ShownBox(Thread);
        if (!Box) return;
        wchar_t Buffer[512] = {};
        GetDlgItemTextW(Box, 0xFFFF, Buffer, 512); // the box's text
        Text = Buffer;
        GetWindowTextW(Box, Buffer, 512);
        Caption = Buffer;
        PostMessageW(Box, WM_COMMAND, IDOK, 0);
    });
    const std::string Path = "C:\\users\\" + Spelled + "\\Temp\\Rix7ins.tmp\\kvrx10d.exe";
    B->NativeMessageBox(Format("Instala\xE8n\xED program %s nelze spustit: %s.",
                               {SystemText(Path), SystemText("\xC8" + Spelled)}),
                        SystemText(Spelled), 0, W);
    System.join();
    const std::wstring WidePath = L"C:\\users\\" + Name + L"\\Temp\\Rix7ins.tmp\\kvrx10d.exe";
    std::wstring Capital(1, L'\0'); // 0xC8 in this code page
    MultiByteToWideChar(CP_ACP, 0, "\xC8", 1, Capital.data(), 1);
    EXPECT_EQ(Text,
              L"Instala\x010Dn\x00ED program " + WidePath + L" nelze spustit: " + Capital + Name + L".");
    EXPECT_EQ(Caption, Name);
}

TEST_F(TBackendTest, WaitingUntilTheDeadlineTakesNoProcessorTime) {
    Make(TWindowKind::Normal, Bounds(0, 0, 10, 10));
    Drain();
    FILETIME Created, Exited, KernelBefore, UserBefore, KernelAfter, UserAfter;
    GetProcessTimes(GetCurrentProcess(), &Created, &Exited, &KernelBefore, &UserBefore);
    const std::int64_t Start = B->Now();
    TBackendEvent E;
    EXPECT_FALSE(B->WaitEvent(E, Start + 300));
    EXPECT_GE(B->Now() - Start, 300);
    GetProcessTimes(GetCurrentProcess(), &Created, &Exited, &KernelAfter, &UserAfter);
    auto Ms = [](const FILETIME& F) {
        return ((std::int64_t(F.dwHighDateTime) << 32) | F.dwLowDateTime) / 10000;
    };
    EXPECT_LT(Ms(UserAfter) - Ms(UserBefore) + Ms(KernelAfter) - Ms(KernelBefore), 100) << "no busy loop";
}

TEST_F(TBackendTest, TextIsMeasuredAndDrawnInsideTheClip) {
    const TFontSpec Font{"MS Sans Serif", -11};
    const TSize Empty = B->MeasureText(Font, "");
    const TSize Word = B->MeasureText(Font, "Ukon\xE8it");
    EXPECT_EQ(Empty.cx, 0);
    EXPECT_GT(Empty.cy, 8);
    EXPECT_EQ(Word.cy, Empty.cy);
    EXPECT_GT(Word.cx, B->MeasureText(Font, "Ukon").cx);

    TPixelBuffer P;
    P.Resize(100, 30);
    std::fill(P.Pixels.begin(), P.Pixels.end(), 0xFFFFFFu);
    B->DrawString(P, Bounds(0, 0, 100, 30), {5, 5}, Font, 0x000000, "Ukon\xE8it");
    int Inked = 0;
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 100; ++X)
            if (P.At(X, Y) != 0xFFFFFFu) {
                ++Inked;
                EXPECT_TRUE(Bounds(5, 5, Word.cx, Word.cy).Contains({X, Y})) << X << "," << Y;
            }
    EXPECT_GT(Inked, 20);

    std::fill(P.Pixels.begin(), P.Pixels.end(), 0xFFFFFFu);
    B->DrawString(P, Bounds(0, 0, 12, 30), {5, 5}, Font, 0x000000, "Ukon\xE8it");
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 12; X < 100; ++X)
            EXPECT_EQ(P.At(X, Y), 0xFFFFFFu) << "outside the clip: " << X << "," << Y;
}

TEST_F(TBackendTest, PointerPositionWindowUnderItAndCapture) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(200, 200, 100, 100));
    B->ShowWindow(W, true);
    Drain();
    SetCursorPos(250, 260);
    Drain();
    EXPECT_EQ(B->PointerPos(), (TPoint{250, 260}));
    EXPECT_EQ(B->WindowUnderPointer(), W);
    EXPECT_EQ(B->PointerPosIn(W), (TPoint{50, 60}));
    SetCursorPos(50, 50);
    Drain();
    EXPECT_EQ(B->WindowUnderPointer(), 0u);
    EXPECT_EQ(B->PointerPosIn(W), (TPoint{-150, -150}));

    B->SetCapture(W);
    EXPECT_EQ(GetCapture(), H(W));
    B->ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_GE(B->PixelsPerInch(), 96);
    EXPECT_GT(B->PointerHeight(), 8);
    EXPECT_LE(B->PointerHeight(), GetSystemMetrics(SM_CYCURSOR));
    EXPECT_EQ(B->ScreenSize(), (TSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
}

// A key held down comes again and again with bit 30 of lParam set (it was down before): a repeat.
TEST_F(TBackendTest, AHeldKeyComesAsRepeats) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(0, 0, 100, 100));
    Drain();
    for (LPARAM LParam : {LPARAM(1), LPARAM(1) | (LPARAM(1) << 30)}) {
        PostMessageW(H(W), WM_KEYDOWN, VK_RETURN, LParam);
        TBackendEvent E;
        ASSERT_TRUE(B->WaitEvent(E, B->Now() + 1000));
        ASSERT_EQ(E.Kind, TBackendEvent::Key);
        EXPECT_EQ(E.KeyCode, 13u);
        EXPECT_EQ(E.Repeat, LParam != 1);
    }
}

// After work that took no input, the keys and presses that waited are dropped; releases, moves and the
// session's end stay.
TEST_F(TBackendTest, InputThatWaitedDuringWorkIsDropped) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(0, 0, 100, 100));
    Drain();
    for (UINT Msg : {WM_KEYDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDBLCLK, WM_KEYUP, WM_MOUSEMOVE})
        PostMessageW(H(W), Msg, Msg == WM_KEYDOWN || Msg == WM_KEYUP ? VK_ESCAPE : 0, MAKELPARAM(10, 20));
    ASSERT_TRUE(B->EventPending()); // one of them already taken into the back end's own queue
    B->DiscardInput();
    std::vector<TBackendEvent::TKind> Kinds;
    for (const TBackendEvent& E : Drain())
        Kinds.push_back(E.Kind);
    EXPECT_EQ(Kinds,
              (std::vector<TBackendEvent::TKind>{TBackendEvent::ButtonUp, TBackendEvent::PointerMove}));
}

// Over a window that a system message box has disabled Windows asks for the pointer with HTERROR: during a
// copy the busy pointer stays; otherwise the system's answer (the arrow) holds.
TEST_F(TBackendTest, TheBusyPointerStaysOverAWindowDisabledByABox) {
    TNativeWindow W = Make(TWindowKind::Normal, Bounds(0, 0, 100, 100));
    Drain();
    const HCURSOR Arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)),
                  Wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));
    EnableWindow(H(W), FALSE);
    B->SetPointerShape(W, crHourGlass);
    SetCursor(Arrow);
    SendMessageW(H(W), WM_SETCURSOR, reinterpret_cast<WPARAM>(H(W)), MAKELPARAM(HTERROR, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), Wait);
    B->SetPointerShape(W, crDefault);
    SetCursor(Wait);
    SendMessageW(H(W), WM_SETCURSOR, reinterpret_cast<WPARAM>(H(W)), MAKELPARAM(HTERROR, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), Arrow) << "the system's answer when the program is not busy";
    EnableWindow(H(W), TRUE);
}

// The hint goes below the pointer shown when it is placed (over a hot area the hand, during a copy the
// hourglass), not below the arrow: Wine's hourglass ends higher below its hot spot than its arrow.
TEST_F(TBackendTest, ThePointersHeightIsThatOfThePointerShown) {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
    const int Arrow = B->PointerHeight();
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
    const int Wait = B->PointerHeight();
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
    EXPECT_GT(Arrow, 8);
    EXPECT_GT(Wait, 0);
    EXPECT_NE(Wait, Arrow);
    EXPECT_EQ(B->PointerHeight(), Arrow);
}

} // namespace
