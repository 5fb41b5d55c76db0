#include "vcl/Forms.h"

#include <algorithm>

namespace {
TApplication TheApplication;
TScreen TheScreen;
} // namespace

TApplication* Application = &TheApplication;
TScreen* Screen = &TheScreen;

void TApplication::Initialize() {
    DropHintWindow();
    FTimers.clear();
    FShowHint = true;
    FHintPause = 500;
    FHintHidePause = 2500;
    FTerminated = false;
    FCaptureControl = nullptr;
    FMouseControl = nullptr;
    SetSystemColorSource([](int Index) { return Backend().SystemColor(Index); });
    Backend().SetApplicationTitle(Title());
}

bool TApplication::StopRequested() {
    if (!FTerminated && Backend().StopRequested()) FTerminated = true;
    return FTerminated;
}

void TApplication::SetShowHint(bool Value) {
    if (!Value) CancelHint();
    FShowHint = Value;
}

void TApplication::SetCaptureControl(TControl* C) {
    FCaptureControl = C;
    TForm* F = C ? C->ParentForm() : nullptr;
    if (F && F->HandleAllocated())
        Backend().SetCapture(F->Handle());
    else
        Backend().ReleaseCapture();
}

// Opening a modal window ends any capture: the window holding it passes the cancel on to the control.
void TApplication::CancelCapture() {
    if (!FCaptureControl) return;
    if (TForm* F = FCaptureControl->ParentForm()) F->Perform(WM_CANCELMODE);
    if (FCaptureControl) SetCaptureControl(nullptr);
}

void TApplication::ControlDestroying(TControl* C) {
    if (FCaptureControl == C) SetCaptureControl(nullptr);
    if (FMouseControl == C) FMouseControl = nullptr;
    if (FHintControl == C) CancelHint();
}

TApplication::TTimerId TApplication::SetTimer(int Milliseconds, std::function<void()> Fired) {
    const TTimerId Id = FNextTimer++;
    FTimers.push_back({Id, Backend().Now() + Milliseconds, std::move(Fired)});
    return Id;
}

void TApplication::KillTimer(TTimerId& Id) {
    std::erase_if(FTimers, [Id](const TTimer& T) { return T.Id == Id; });
    Id = 0;
}

std::int64_t TApplication::NextDeadline() const {
    std::int64_t Due = -1;
    for (const TTimer& T : FTimers)
        if (Due < 0 || T.Due < Due) Due = T.Due;
    return Due;
}

// Fires the earliest timer that is due; true when one was.
bool TApplication::FireTimer() {
    const std::int64_t Due = NextDeadline();
    if (Due < 0 || Due > Backend().Now()) return false;
    auto It = std::find_if(FTimers.begin(), FTimers.end(), [Due](const TTimer& T) { return T.Due == Due; });
    auto Fired = std::move(It->Fired);
    FTimers.erase(It);
    Fired();
    return true;
}

bool TApplication::PaintPending() const {
    for (int I = 0; I < Screen->FormCount(); ++I)
        if (Screen->Forms(I)->PaintPending()) return true;
    return false;
}

void TApplication::PaintAll() {
    for (int I = 0; I < Screen->FormCount(); ++I)
        Screen->Forms(I)->Update();
}
