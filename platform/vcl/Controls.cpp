#include "vcl/Controls.h"

#include <algorithm>
#include <map>
#include <string>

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

namespace {
using V = const TLayoutValue&;

const std::map<std::string, TPropertyDef>& CommonControlProperties() {
    static const std::map<std::string, TPropertyDef> M = [] {
        std::map<std::string, TPropertyDef> P;
        auto Add = [&P](TPropertyDef D) { P[D.Name] = std::move(D); };
        Add(Prop<TControl>("Name", [](TControl& C, V X) { C.SetName(LayoutString(X)); }));
        Add(Prop<TControl>("Tag",
                           [](TControl& C, V X) { C.SetTag(static_cast<std::int32_t>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Left", [](TControl& C, V X) { C.SetLeft(static_cast<int>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Top", [](TControl& C, V X) { C.SetTop(static_cast<int>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Width",
                           [](TControl& C, V X) { C.SetWidth(static_cast<int>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Height",
                           [](TControl& C, V X) { C.SetHeight(static_cast<int>(LayoutInteger(X))); }));
        Add(Prop<TControl>("Cursor", [](TControl& C, V X) { C.SetCursor(LayoutCursor(X)); }));
        Add(Prop<TControl>("Hint", [](TControl& C, V X) { C.SetHint(LayoutString(X)); }));
        Add(Prop<TControl>("Align", [](TControl& C, V X) {
            C.SetAlign(static_cast<TAlign>(LayoutIdent(X, {{"alNone", alNone},
                                                           {"alTop", alTop},
                                                           {"alBottom", alBottom},
                                                           {"alLeft", alLeft},
                                                           {"alRight", alRight},
                                                           {"alClient", alClient}})));
        }));
        // Anchors and size constraints are read (anchors checked) and not kept: no window of ours is resized
        // after its layout is loaded, so they would never act.
        Add(Prop<TControl>("Anchors", [](TControl&, V X) {
            if (X.Kind != TLayoutValue::Set) throw Exception("a set of anchors was expected");
            for (const std::string& Item : X.Items)
                LayoutIdent({TLayoutValue::Identifier, 0, Item, {}},
                            {{"akLeft", 0}, {"akTop", 0}, {"akRight", 0}, {"akBottom", 0}});
        }));
        Add(IgnoredProperty("Constraints"));
        Add(Prop<TControl>("ParentShowHint",
                           [](TControl& C, V X) { C.SetParentShowHint(LayoutBoolean(X)); }));
        Add(Prop<TControl>("ShowHint", [](TControl& C, V X) { C.SetShowHint(LayoutBoolean(X)); }));
        Add(Prop<TControl>("Visible", [](TControl& C, V X) { C.SetVisible(LayoutBoolean(X)); }));
        Add(Prop<TControl>("Enabled", [](TControl& C, V X) { C.SetEnabled(LayoutBoolean(X)); }));
        Add(IgnoredProperty("TabOrder"));
        Add(IgnoredProperty("TabStop"));
        return P;
    }();
    return M;
}

} // namespace

TPropertyTable ControlProperties(std::initializer_list<const char*> Names) {
    TPropertyTable T;
    for (const char* Name : Names)
        T.push_back(CommonControlProperties().at(Name));
    return T;
}

TPropertyDef ColorProperty() {
    return Prop<TWinControl>("Color", [](TWinControl& C, V X) { C.SetColor(LayoutColor(X)); });
}
