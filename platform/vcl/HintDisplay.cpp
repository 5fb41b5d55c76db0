#include "vcl/HintDisplay.h"

#include "vcl/Form.h"
#include "vcl/Screen.h"

namespace {
// The part of a hint before "|".
AnsiString ShortHint(const AnsiString& Hint) {
    return Hint.substr(0, Hint.find('|'));
}

TControl* HintControlFor(TControl* C) {
    while (C && !C->ShowHint())
        C = C->Parent();
    return C;
}

// In its form's client coordinates, as the pointer is compared with it: the form need not be where it asked
// to be (a window manager places it), so its Left and Top say nothing of the screen.
TRect FormRect(TControl* C) {
    const TPoint O = C->FormOrigin();
    return Bounds(O.X, O.Y, C->Width(), C->Height());
}

bool PointerIn(TBackend& B, TControl* C, const TRect& R) {
    TForm* F = GetParentForm(C);
    return F && F->Handle() && R.Contains(B.PointerPosIn(F->Handle()));
}
} // namespace

void THintDisplay::Reset(TBackend* Backend) {
    FWindow.reset();
    FBackend = Backend;
    FEnabled = true;
    FPause = 500;
    FHidePause = 2500;
    FControl = nullptr;
    FActive = FShowing = false;
    FTimer = 0; // the application clears the timers
}

void THintDisplay::SetEnabled(bool Value) {
    if (!Value) Cancel();
    FEnabled = Value;
}

// Each pointer move is examined: a new place with a hint starts the pause, or shows the hint at once when the
// pointer came straight from a place whose hint was shown.
void THintDisplay::MouseMove(TControl* Under) {
    if (!FEnabled) return;
    TControl* C = HintControlFor(Under);
    if (!C || ShortHint(C->Hint()).empty()) {
        Cancel();
        return;
    }
    if (C == FControl && PointerIn(*FBackend, C, FRect)) return;
    const bool WasActive = FActive;
    FTimers.Remove(FTimer);
    FControl = C;
    FRect = FormRect(C);
    HideWindow();
    FActive = false;
    if (WasActive && StillWanted())
        ShowNow();
    else
        FTimer = FTimers.Add(FBackend->Now() + FPause, [this] { TimerFired(); });
}

bool THintDisplay::StillWanted() const {
    if (!FControl || !FBackend->ActiveWindow()) return false;
    const TNativeWindow W = FBackend->WindowUnderPointer();
    TForm* F = W ? Screen->FindForm(W) : nullptr;
    if (!F || !F->Visible()) return false;
    TControl* C = F->ControlAtPos(FBackend->PointerPosIn(W), true);
    return HintControlFor(C ? C : F) == FControl;
}

void THintDisplay::TimerFired() {
    FTimer = 0;
    if (FShowing) {
        // Hidden by time: the same place shows it again only after the pointer has left it.
        HideWindow();
        return;
    }
    if (StillWanted()) ShowNow();
}

void THintDisplay::ShowNow() {
    if (!FWindow) FWindow = std::make_unique<THintWindow>(*FBackend);
    FWindow->Show(ShortHint(FControl->Hint()), FBackend->PointerPos());
    FShowing = true;
    FActive = true;
    FTimer = FTimers.Add(FBackend->Now() + FHidePause, [this] { TimerFired(); });
}

void THintDisplay::HideWindow() {
    if (FShowing && FWindow) FWindow->Hide();
    FShowing = false;
}

void THintDisplay::Cancel() {
    if (!FControl) return;
    HideWindow();
    FControl = nullptr;
    FActive = false;
    FTimers.Remove(FTimer);
}

void THintDisplay::CancelForInput() {
    const bool HiddenByTime = FControl && FActive && !FShowing && !FTimer;
    if (!HiddenByTime) Cancel();
}

void THintDisplay::ControlDestroying(TControl* C) {
    if (FControl == C) Cancel();
}
