#pragma once
// A window system in memory. Windows keep the pixels presented to them and lie in a stacking order that may
// include foreign windows (another program's); input is injected and queued; the clock only moves when a
// test advances it or when the program waits with a deadline and nothing is queued.
//
// A test starts the application's run on it and drives it:
//   auto B = std::make_unique<THeadlessBackend>(); THeadlessBackend& H = *B;
//   Application->Initialize(std::move(B));
//   H.MovePointer(100, 80); Application->ProcessMessages();   // or inside a modal run, from H.OnWait
//   H.PressButton(); H.ReleaseButton(); H.Advance(500);
//   H.Pixel(Form->Handle(), 0, 0); H.PresentCount(Form->Handle());
// Message boxes: by default NativeMessageBox records each box (text, caption, icon) in MessageBoxes and calls
// OnMessageBox, and the box counts as answered with OK when that returns. With NativeMessageBoxes false the
// toolkit shows its own message-box form instead (a Dialog window), which a test answers with a key.

#include "vcl/backend/AccessibleTree.h"
#include "vcl/backend/Backend.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class THeadlessBackend : public TBackend {
  public:
    struct TWindow {
        TNativeWindow Id = 0;
        TWindowKind Kind = TWindowKind::Normal;
        TRect Bounds;
        std::string Caption;
        TNativeWindow Owner = 0;
        bool Visible = false, Enabled = true, Foreign = false;
        TPixelBuffer Presented; // what the window shows
        int Presents = 0;
        std::vector<TRect> PresentedRegions;
        TCursor Shape = crDefault;
        // What a screen reader would be told: the push areas, the focused one, and how often the focus
        // moved onto one of them.
        std::vector<TAccessibleItem> Accessible;
        int AccessibleFocus = -1, FocusEvents = 0;
    };
    struct TMessageBoxRecord {
        std::string Text, Caption;
        unsigned Icon = 0;
        TNativeWindow Owner = 0;
    };

    // Raised when the program would wait for input that can never come: nothing queued, no deadline and no
    // OnWait hook, or ten thousand waits in a row that brought no input. Not an std::exception, so no error
    // display catches it.
    struct TStalled {};

    // Set-up.
    void SetScreenSize(int W, int H) { FScreen = {W, H}; }
    void SetPixelsPerInch(int Ppi) { FPpi = Ppi; }
    // One of several monitors; an empty rectangle makes the whole screen the primary monitor again.
    void SetPrimaryMonitor(const TRect& R) { FMonitor = R; }
    // The system's settings; by default the classic ones of TBackend.
    void SetDoubleClick(int Milliseconds, TSize Box) {
        FDoubleClickTime = Milliseconds;
        FDoubleClickSize = Box;
    }
    void SetSystemColor(int Index, std::uint32_t Rgb) { FColors[Index] = Rgb; }
    void SetStatusFont(const TFontSpec& Font) { FStatusFont = Font; }
    // Another program's window, on top of everything; the pointer over it is over none of ours.
    TNativeWindow AddForeignWindow(const TRect& Bounds);
    void RemoveWindow(TNativeWindow W);
    // A window manager's placement or move: the window goes there, and the program is not told.
    void PlaceWindow(TNativeWindow W, TPoint TopLeft);
    void Raise(TNativeWindow W);
    // Another program becomes the active one.
    void ActivateForeign() { FActive = 0; }

    // Input, queued as the window system would deliver it, stamped with the clock's time.
    void MovePointer(int X, int Y); // screen coordinates
    void PressButton(int Button = 1);
    void ReleaseButton(int Button = 1);
    // Repeat: the key is held and this is the system repeating it.
    void PressKey(unsigned KeyCode, bool Shift = false, bool Repeat = false);
    void RequestClose(TNativeWindow W);
    void RequestTerminate();
    void Queue(const TBackendEvent& E) { FQueue.push_back(E); }

    // Clock.
    void Advance(std::int64_t Milliseconds) { FNow += Milliseconds; }

    // Runs whenever the program is about to wait (a modal run with nothing to do): a test answers or closes
    // from here. It may queue input, advance the clock, or do nothing.
    std::function<void()> OnWait;
    // Runs after each present (a progress window that advances while the program takes no input, say).
    std::function<void(TNativeWindow)> OnPresent;
    // Runs for each message box while it is open; the box closes with OK when it returns.
    std::function<void(const TMessageBoxRecord&)> OnMessageBox;
    bool NativeMessageBoxes = true;

    // Reading back.
    TWindow* Window(TNativeWindow W);
    std::uint32_t Pixel(TNativeWindow W, int X, int Y);
    int PresentCount(TNativeWindow W);
    TCursor Shape(TNativeWindow W);
    const std::vector<TMessageBoxRecord>& MessageBoxes() const { return FBoxes; }
    TNativeWindow CaptureWindow() const { return FCapture; }
    // The topmost visible window of that kind, or 0.
    TNativeWindow TopWindow(TWindowKind Kind) const;
    const std::vector<TNativeWindow>& StackingOrder() const { return FOrder; }
    TPoint Pointer() const { return FPointer; }
    int CharWidth(const TFontSpec& Font) const;
    int LineHeight(const TFontSpec& Font) const;
    // What a screen reader is shown now, as a back end that keeps the tree would show it.
    TAccessibleTree AccessibleTree() const;

    // The back-end interface.
    TNativeWindow CreateNativeWindow(TWindowKind Kind, const TRect& Bounds, const std::string& Caption,
                                     TNativeWindow Owner) override;
    void DestroyWindow(TNativeWindow W) override { RemoveWindow(W); }
    void ShowWindow(TNativeWindow W, bool Visible) override;
    void MoveWindow(TNativeWindow W, const TRect& Bounds) override;
    void ActivateWindow(TNativeWindow W) override;
    TNativeWindow ActiveWindow() override { return FActive; }
    void EnableWindow(TNativeWindow W, bool Enabled) override;
    void SetApplicationTitle(const std::string& Title) override { FTitle = Title; }
    void Present(TNativeWindow W, const TPixelBuffer& Pixels, const TRect& Region) override;
    void SetPointerShape(TNativeWindow W, TCursor Shape) override;
    void SetCapture(TNativeWindow W) override { FCapture = W; }
    void ReleaseCapture() override { FCapture = 0; }
    TPoint PointerPos() override { return FPointer; }
    TPoint PointerPosIn(TNativeWindow W) override;
    TNativeWindow WindowUnderPointer() override;
    TSize ScreenSize() override { return FScreen; }
    TRect PrimaryMonitor() override { return FMonitor.IsEmpty() ? TBackend::PrimaryMonitor() : FMonitor; }
    int PixelsPerInch() override { return FPpi; }
    int DoubleClickTime() override { return FDoubleClickTime; }
    TSize DoubleClickSize() override { return FDoubleClickSize; }
    std::uint32_t SystemColor(int Index) override;
    TFontSpec SystemFont(TSystemFont Kind) override {
        return Kind == TSystemFont::StatusFont && !FStatusFont.Name.empty() ? FStatusFont
                                                                            : TBackend::SystemFont(Kind);
    }
    bool WaitEvent(TBackendEvent& Event, std::int64_t Deadline) override;
    bool EventPending() override { return !FQueue.empty(); }
    // A queued RequestTerminate, seen without taking it.
    bool StopRequested() override;
    void DiscardInput() override;
    TSize MeasureText(const TFontSpec& Font, const std::string& Text) override;
    void DrawString(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
                    std::uint32_t Rgb, const std::string& Text) override;
    std::int64_t Now() override { return FNow; }
    bool NativeMessageBox(const std::string& Text, const std::string& Caption, unsigned Icon,
                          TNativeWindow Owner) override;
    void SetAccessibleItems(TNativeWindow W, std::vector<TAccessibleItem> Items, int Focused) override;

  private:
    TWindow* WindowAt(TPoint P); // topmost visible window there, foreign included; hints are see-through
    TNativeWindow PointerTarget();
    void QueuePointer(TBackendEvent::TKind Kind, int Button);

    std::map<TNativeWindow, TWindow> FWindows;
    std::vector<TNativeWindow> FOrder; // bottom first
    TNativeWindow FNextId = 1, FActive = 0, FCapture = 0;
    TSize FScreen{1024, 768};
    TRect FMonitor;
    int FPpi = 96;
    int FDoubleClickTime = TBackend::DoubleClickTime();
    TSize FDoubleClickSize = TBackend::DoubleClickSize();
    std::map<int, std::uint32_t> FColors;
    TFontSpec FStatusFont; // none set: the default
    TPoint FPointer{-1, -1};
    std::deque<TBackendEvent> FQueue;
    std::int64_t FNow = 1000;
    std::vector<TMessageBoxRecord> FBoxes;
    int FIdleWaits = 0;
    std::optional<std::string> FTitle;
};
