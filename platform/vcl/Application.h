#pragma once
// The application: owns the back end, runs the turns of the message loops, and holds the program-wide state
// (capture, hover, hints, timers, the terminate request).

#include "vcl/FormHost.h"
#include "vcl/HintDisplay.h"
#include "vcl/SysUtils.h"
#include "vcl/Timers.h"
#include "vcl/backend/Backend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#ifndef MB_OK
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
#endif

class TDisabledWindows;

class TApplication : public TFormHost {
  public:
    TApplication();
    ~TApplication();

    // Starts a run on that back end (the program's own from CreateBackend(), or a test's): hints on (500 ms
    // pause, 2500 ms display), no terminate request, no hover, capture or timers. What the previous back end
    // showed for the application goes with it. Nullptr only ends the run.
    void Initialize(std::unique_ptr<TBackend> B);
    // The program file's name without folder, cut at the first "." and lower case after the first character.
    AnsiString Title() const;

    bool ShowHint() const { return FHints.Enabled(); }
    void SetShowHint(bool Value) { FHints.SetEnabled(Value); }
    int HintPause() const { return FHints.Pause(); }
    void SetHintPause(int Value) { FHints.SetPause(Value); }
    int HintHidePause() const { return FHints.HidePause(); }
    void SetHintHidePause(int Value) { FHints.SetHidePause(Value); }

    bool Terminated() const override { return FTerminated; }
    void Terminate() { FTerminated = true; }
    // For work that takes no messages (a copy): whether the program was asked to stop, without handling any
    // input. Once true, Terminated() is true as well.
    bool StopRequested();
    // After such work: the keys and presses made meanwhile are dropped, not acted on afterwards.
    void DiscardInput() { Backend().DiscardInput(); }

    // A modal message box with one OK button; Flags may hold MB_ICONSTOP. Returns IDOK. Opening it cancels
    // pointer capture and hides a showing hint.
    int MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags = MB_OK);
    // The general error display: the message (with "." appended when its last byte is above "."), the title
    // as caption, the stop icon.
    void HandleException(const std::exception& E) override;
    // Takes and dispatches every pending event, paints what is invalid, fires the timers that are due, and
    // returns.
    void ProcessMessages();

    // Toolkit internals: the back end, one turn of a modal loop, the idle step, timers, capture and hints.
    TBackend& Backend() override; // raises when the run has no back end
    void HandleMessage() override;
    // The idle step: hover enter and leave for the control under the pointer.
    void Idle();
    bool PaintPending() const;
    TControl* CaptureControl() const override { return FCaptureControl; }
    void SetCaptureControl(TControl* C) override;
    void CancelCapture() override;
    TControl* MouseControl() const { return FMouseControl; }
    void CancelHint() override { FHints.Cancel(); }
    // A key or a button: cancels the hint unless it has hidden by time.
    void CancelHintForInput() { FHints.CancelForInput(); }
    void HintMouseMove(TControl* Under) override { FHints.MouseMove(Under); }
    void ControlDestroying(TControl* C) override;
    using TTimerId = TTimerQueue::TTimerId;
    TTimerId SetTimer(int Milliseconds, std::function<void()> Fired);
    void KillTimer(TTimerId& Id) { FTimers.Remove(Id); }

  private:
    void FormCreated(TForm* F) override;
    void FormDestroying(TForm* F) override;
    TCursor ScreenCursor() const override;
    void EnterModal(TForm* F, bool KeepPointer) override;
    void LeaveModal() override;
    bool ProcessOne();
    void DispatchOne(const TBackendEvent& Event);
    bool FireTimer();
    void PaintAll();

    std::unique_ptr<TBackend> FBackend;
    bool FTerminated = false;
    TControl* FCaptureControl = nullptr;
    TControl* FMouseControl = nullptr;
    TTimerQueue FTimers;
    THintDisplay FHints{FTimers};
    struct TModalState {
        TCursor SavedCursor;
        std::unique_ptr<TDisabledWindows> Disabled;
    };
    std::vector<TModalState> FModal;
};

extern TApplication* Application;

// The plain message box: the text unchanged, the application title as caption, no icon, one OK button.
void ShowPlainMessage(const AnsiString& Text);
// The text the general error display shows for a message: "." appended when the message is not empty and
// its last byte, unsigned and the marks of a system's text aside, is above "." (0x2E).
AnsiString ErrorDisplayText(const AnsiString& Message);
// The title rule for a program path.
AnsiString TitleFromPath(const AnsiString& Path);
// Runs the program's body with the last-resort handler around it: an error that escapes the body is shown in
// a message box and the result is 1; otherwise 0.
int RunProgram(const std::function<void()>& Body);
