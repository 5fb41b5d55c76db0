#include "vcl/Forms.h"

#include <vector>

// Input events first, then paints, then timers, as a Windows message queue orders them.
bool TApplication::ProcessOne() {
    try {
        if (Backend().EventPending()) {
            TBackendEvent E;
            // A pending event that turns out to be nothing the toolkit hears of must not block the turn.
            if (Backend().WaitEvent(E, Backend().Now())) DispatchOne(E);
            return true;
        }
        if (PaintPending()) {
            PaintAll();
            return true;
        }
        return FireTimer();
    } catch (const std::exception& X) {
        HandleException(X);
        return true;
    }
}

void TApplication::DispatchOne(const TBackendEvent& E) {
    switch (E.Kind) {
    case TBackendEvent::Terminate:
        Terminate();
        return;
    case TBackendEvent::Key:
    case TBackendEvent::ButtonDown:
        CancelHintForInput();
        break;
    default:
        break;
    }
    if (TForm* F = Screen->FindForm(E.Window)) F->DispatchEvent(E);
}

void TApplication::ProcessMessages() {
    while (ProcessOne()) {
    }
}

void TApplication::Settle() {
    for (;;) {
        ProcessMessages();
        Idle();
        if (!Backend().EventPending() && !PaintPending()) break;
    }
    while (FireTimer())
        ProcessMessages();
}

// One turn of a modal loop: an event, a paint or a timer; when there is none, the idle step, and then a wait
// that ends at the next event or the next timer's deadline.
void TApplication::HandleMessage() {
    if (ProcessOne()) return;
    try {
        Idle();
        if (PaintPending()) return;
        TBackendEvent E;
        if (Backend().WaitEvent(E, NextDeadline())) DispatchOne(E);
    } catch (const std::exception& X) {
        HandleException(X);
    }
}

// The idle step: the control under the pointer gets enter, the one noted before gets leave. While a control
// holds the capture, only it hears of either.
void TApplication::Idle() {
    TControl* C = nullptr;
    const TNativeWindow W = Backend().WindowUnderPointer();
    TForm* F = W ? Screen->FindForm(W) : nullptr;
    // Under a modal window the others are asleep, as under a native message box, which runs no idle step.
    if (F && !F->InputEnabled()) return;
    if (F && F->Visible()) {
        const TPoint S = Backend().PointerPos();
        C = F->ControlAtPos({S.X - F->Left(), S.Y - F->Top()}, true);
        if (!C) C = F;
    } else {
        CancelHint();
    }
    if (C == FMouseControl) return;
    TControl* Old = FMouseControl;
    TControl* Capture = FCaptureControl;
    if (Old && (!Capture || Old == Capture)) Old->Perform(CM_MOUSELEAVE);
    FMouseControl = C;
    if (C && (!Capture || C == Capture)) C->Perform(CM_MOUSEENTER);
}

TDisabledWindows::TDisabledWindows(TForm* Except) {
    for (int I = 0; I < Screen->FormCount(); ++I) {
        TForm* F = Screen->Forms(I);
        if (F != Except && F->Visible() && F->HandleAllocated() && F->InputEnabled()) {
            F->SetInputEnabled(false);
            FForms.push_back(F);
        }
    }
}

TDisabledWindows::~TDisabledWindows() {
    for (TForm* F : FForms)
        if (Screen->IndexOf(F) >= 0) // a handler may have freed it meanwhile
            F->SetInputEnabled(true);
}

namespace {
class TCursorRestore {
  public:
    // A message box keeps the screen's pointer: the busy pointer stays over the windows it blocks.
    explicit TCursorRestore(bool Reset) : FSaved(Screen->Cursor()) {
        if (Reset) Screen->SetCursor(crDefault);
    }
    ~TCursorRestore() { Screen->SetCursor(FSaved); }

  private:
    TCursor FSaved;
};
} // namespace

int TForm::ShowModal() {
    if (Visible() || FModal) throw EInvalidOperation("Cannot make a visible window modal");
    Application->CancelCapture();
    Application->CancelHint();
    TCursorRestore Cursor(WindowKind() != TWindowKind::Dialog);
    TDisabledWindows Disabled(this);
    FModal = true;
    FModalResult = mrNone;
    struct TEnd {
        TForm* F;
        ~TEnd() {
            F->FModal = false;
            F->Hide();
        }
    } End{this};
    Show();
    do {
        Application->HandleMessage();
        if (Application->Terminated()) FModalResult = mrCancel;
    } while (FModalResult == mrNone);
    return FModalResult;
}
