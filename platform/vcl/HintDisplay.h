#pragma once
// The hint display: which control's hint is due, when it shows and when it hides.

#include "vcl/HintWindow.h"
#include "vcl/Timers.h"

#include <memory>

class TControl;

class THintDisplay {
  public:
    explicit THintDisplay(TTimerQueue& Timers) : FTimers(Timers) {}

    // A new run on that back end: hints on, the default pauses, nothing showing. The pop-up of an earlier
    // run goes first, through the back end that made it.
    void Reset(TBackend* Backend);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    int Pause() const { return FPause; }
    void SetPause(int Value) { FPause = Value; }
    int HidePause() const { return FHidePause; }
    void SetHidePause(int Value) { FHidePause = Value; }

    // Each pointer move over one of the program's forms, with the control under it.
    void MouseMove(TControl* Under);
    void Cancel();
    // A key or a button: a hint that has hidden by time stays hidden until the pointer leaves its area.
    void CancelForInput();
    void ControlDestroying(TControl* C);

  private:
    bool StillWanted() const;
    void TimerFired();
    void ShowNow();
    void HideWindow();

    TTimerQueue& FTimers;
    TBackend* FBackend = nullptr;
    bool FEnabled = true;
    int FPause = 500, FHidePause = 2500;
    TControl* FControl = nullptr;
    TRect FRect;          // the hint control's rectangle in its form's client coordinates
    bool FActive = false; // a hint was shown since the pointer came onto a place with hints
    bool FShowing = false;
    TTimerQueue::TTimerId FTimer = 0;
    std::unique_ptr<THintWindow> FWindow;
};
