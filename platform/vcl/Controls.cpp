#include "vcl/Controls.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    if (TControlHost* H = Host()) H->ControlDestroying(this);
    if (FParent) FParent->RemoveControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

TControlHost* TControl::Host() const {
    const TControl* C = this;
    while (C->FParent)
        C = C->FParent;
    return const_cast<TControl*>(C)->ControlHost();
}

TPoint TControl::FormOrigin() const {
    TPoint P;
    for (const TControl* C = this; C->FParent; C = C->FParent) {
        P.X += C->FLeft;
        P.Y += C->FTop;
    }
    return P;
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) return;
    if (!Value) Invalidate();
    SetVisibleFlag(Value);
    if (Value) Invalidate();
    if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    Invalidate();
}

void TControl::SetCursor(TCursor Value) {
    if (Value == FCursor) return;
    FCursor = Value;
    if (TControlHost* H = Host()) H->UpdatePointerShape();
}

void TControl::SetShowHint(bool Value) {
    FShowHint = Value;
    FParentShowHint = false;
}

// Following the parent means taking its setting now, as a freshly parented control does.
void TControl::SetParentShowHint(bool Value) {
    FParentShowHint = Value;
    if (Value && FParent) FShowHint = FParent->ShowHint();
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) return;
    FAlign = Value;
    if (FParent) FParent->Realign();
}

void TControl::Invalidate() {
    if (!FVisible || !FParent) return;
    TControlHost* H = Host();
    if (!H || !H->HandleAllocated()) return;
    TPoint O = FormOrigin();
    H->InvalidateRect(Bounds(O.X, O.Y, FWidth, FHeight));
}

std::intptr_t TControl::Perform(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam) {
    TMessage M{Msg, WParam, LParam, 0};
    WndProc(M);
    return M.Result;
}

bool TControl::MouseCapture() const {
    TControlHost* H = Host();
    return H && H->CaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
    if (Value == MouseCapture()) return;
    if (TControlHost* H = Host()) H->SetCaptureControl(Value ? this : nullptr);
}

void TControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        MouseButton(Message);
        break;
    case WM_CANCELMODE:
        // A capture cancelled with the button still down ends with a release outside the control.
        if (MouseCapture()) {
            SetMouseCapture(false);
            if (FLButtonDown) Perform(WM_LBUTTONUP, 0, MakeMouseLParam(-1, -1));
        }
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (FParent) FParent->Perform(Message.Msg, 0, reinterpret_cast<std::intptr_t>(this));
        break;
    default:
        break;
    }
}

// The base click logic: capture on the press, a click when the release lands inside.
void TControl::MouseButton(TMessage& Message) {
    if (Message.Msg == WM_LBUTTONUP) {
        FLButtonDown = false;
        SetMouseCapture(false);
        if (FClicked) {
            FClicked = false;
            if (ClientRect().Contains({MouseX(Message.LParam), MouseY(Message.LParam)})) Click();
        }
        return;
    }
    FLButtonDown = true;
    SetMouseCapture(true);
    if (Message.Msg == WM_LBUTTONDOWN)
        FClicked = true;
    else
        DblClick();
}
