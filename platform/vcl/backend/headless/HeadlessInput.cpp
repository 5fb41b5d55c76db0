#include "vcl/backend/headless/Headless.h"

// Pointer input goes to the capturing window wherever the pointer is, else to the window under it; another
// program's window or a disabled window of ours gets none.
TNativeWindow THeadlessBackend::PointerTarget() {
    if (FCapture && Window(FCapture)) return FCapture;
    TWindow* W = WindowAt(FPointer);
    if (!W || W->Foreign || !W->Enabled) return 0;
    return W->Id;
}

void THeadlessBackend::QueuePointer(TBackendEvent::TKind Kind, int Button) {
    const TNativeWindow Target = PointerTarget();
    if (!Target) return;
    const TRect& B = Window(Target)->Bounds;
    TBackendEvent E;
    E.Kind = Kind;
    E.Window = Target;
    E.Pos = {FPointer.X - B.Left, FPointer.Y - B.Top};
    E.Button = Button;
    E.Time = static_cast<std::uint32_t>(FNow);
    FQueue.push_back(E);
}

void THeadlessBackend::MovePointer(int X, int Y) {
    FPointer = {X, Y};
    QueuePointer(TBackendEvent::PointerMove, 0);
}

// A press activates the window it lands on, as window systems do.
void THeadlessBackend::PressButton(int Button) {
    const TNativeWindow Target = PointerTarget();
    if (Target && Window(Target)->Kind != TWindowKind::Hint) FActive = Target;
    QueuePointer(TBackendEvent::ButtonDown, Button);
}

void THeadlessBackend::ReleaseButton(int Button) {
    QueuePointer(TBackendEvent::ButtonUp, Button);
}

void THeadlessBackend::PressKey(unsigned KeyCode, bool Shift, bool Repeat) {
    if (!FActive) return;
    TBackendEvent E;
    E.Kind = TBackendEvent::Key;
    E.Window = FActive;
    E.KeyCode = KeyCode;
    E.Shift = Shift;
    E.Repeat = Repeat;
    E.Time = static_cast<std::uint32_t>(FNow);
    FQueue.push_back(E);
}

void THeadlessBackend::RequestClose(TNativeWindow W) {
    TBackendEvent E;
    E.Kind = TBackendEvent::CloseRequest;
    E.Window = W;
    FQueue.push_back(E);
}

void THeadlessBackend::RequestTerminate() {
    TBackendEvent E;
    E.Kind = TBackendEvent::Terminate;
    FQueue.push_back(E);
}

bool THeadlessBackend::StopRequested() {
    for (const TBackendEvent& E : FQueue)
        if (E.Kind == TBackendEvent::Terminate) return true;
    return false;
}

void THeadlessBackend::DiscardInput() {
    std::erase_if(FQueue, [](const TBackendEvent& E) {
        return E.Kind == TBackendEvent::Key || E.Kind == TBackendEvent::ButtonDown;
    });
}

void THeadlessBackend::SetAccessibleItems(TNativeWindow W, std::vector<TAccessibleItem> Items, int Focused) {
    TWindow* Win = Window(W);
    if (!Win) return;
    if (Focused >= 0 && Focused != Win->AccessibleFocus) ++Win->FocusEvents;
    Win->Accessible = std::move(Items);
    Win->AccessibleFocus = Focused;
}

TAccessibleTree THeadlessBackend::AccessibleTree() const {
    TAccessibleTree Tree;
    if (FTitle) Tree.SetTitle(*FTitle);
    for (const auto& [Id, W] : FWindows) {
        if (W.Foreign) continue;
        Tree.WindowMade(Id, W.Kind, W.Caption, W.Owner, W.Bounds);
        Tree.WindowShown(Id, W.Visible);
        Tree.SetItems(Id, W.Accessible, W.AccessibleFocus);
    }
    Tree.SetActive(FActive);
    return Tree;
}
