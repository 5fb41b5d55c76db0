#include "vcl/Label.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetCaption(const AnsiString& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    Invalidate();
    AdjustBounds();
}

void TLabel::SetAutoSize(bool Value) {
    if (Value == FAutoSize) return;
    FAutoSize = Value;
    AdjustBounds();
}

void TLabel::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Invalidate();
}

void TLabel::FontChanged() {
    AdjustBounds();
}

// Measured like Windows does for an empty caption: as one space, so the label keeps a line's height.
void TLabel::AdjustBounds() {
    TControlHost* H = Host();
    if (!FAutoSize || !H) return;
    const TSize S =
        H->TextEngine().MeasureText(H->Font().Face, FCaption.empty() ? AnsiString(" ") : FCaption);
    SetBounds(Left(), Top(), S.cx, S.cy);
}

void TLabel::Paint(TCanvas& Canvas) {
    if (!FTransparent) {
        Canvas.Brush.Color = Parent() ? Parent()->Color() : clBtnFace;
        Canvas.FillRect(ClientRect());
    }
    if (TControlHost* H = Host()) Canvas.Font = H->Font();
    Canvas.TextOut(0, 0, FCaption);
}

namespace {
using V = const TLayoutValue&;
} // namespace

TPropertyTable LabelProperties() {
    TPropertyTable Label =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Align",
                           "Anchors", "Constraints", "ParentShowHint", "ShowHint", "Visible", "Enabled"});
    Label.push_back(Prop<TLabel>("Caption", [](TLabel& L, V X) { L.SetCaption(LayoutString(X)); }));
    Label.push_back(Prop<TLabel>("AutoSize", [](TLabel& L, V X) { L.SetAutoSize(LayoutBoolean(X)); }));
    Label.push_back(Prop<TLabel>("Transparent", [](TLabel& L, V X) { L.SetTransparent(LayoutBoolean(X)); }));
    return Label;
}
