#include "vcl/Controls.h"

#include <algorithm>

TWinControl::~TWinControl() {
    DestroyControls();
}

// Children still here when their container goes are freed with it, the last one first.
void TWinControl::DestroyControls() {
    while (!FControls.empty())
        delete FControls.back();
}

void TWinControl::InsertControl(TControl* C) {
    FControls.push_back(C);
    C->FParent = this;
    if (C->ParentShowHint()) C->SetParentShowHint(true);
    if (C->Align() != alNone) Realign();
    C->Invalidate();
}

void TWinControl::RemoveControl(TControl* C) {
    auto It = std::find(FControls.begin(), FControls.end(), C);
    if (It == FControls.end()) return;
    C->Invalidate();
    FControls.erase(It);
    C->FParent = nullptr;
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    Realign();
}

void TWinControl::Realign() {
    for (TControl* C : FControls)
        if (C->Visible() && C->Align() == alClient) C->SetBounds(0, 0, Width(), Height());
}

TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled) const {
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* C = *It;
        if (!C->Visible() || (!AllowDisabled && !C->Enabled()) || !C->BoundsRect().Contains(P)) continue;
        if (auto* W = dynamic_cast<TWinControl*>(C))
            if (TControl* Inner = W->ControlAtPos({P.X - C->Left(), P.Y - C->Top()}, AllowDisabled))
                return Inner;
        return C;
    }
    return nullptr;
}

void TWinControl::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Invalidate();
}
