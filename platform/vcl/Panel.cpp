#include "vcl/Panel.h"

#include "vcl/Painter.h"

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetCaption(const AnsiString& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    Invalidate();
}

void TPanel::SetBevelOuter(TPanelBevel Value) {
    if (Value == FBevelOuter) return;
    FBevelOuter = Value;
    Invalidate();
}

void TPanel::Paint(TCanvas& Canvas) {
    Canvas.Brush.Color = Color();
    Canvas.FillRect(ClientRect());
    if (FBevelOuter == bvRaised)
        Frame3D(Canvas, ClientRect(), clBtnHighlight, clBtnShadow);
    else if (FBevelOuter == bvLowered)
        Frame3D(Canvas, ClientRect(), clBtnShadow, clBtnHighlight);
    if (FCaption.empty()) return;
    if (TControlHost* H = Host()) Canvas.Font = H->Font();
    const TSize S = Canvas.TextExtent(FCaption);
    Canvas.TextOut((Width() - S.cx) / 2, (Height() - S.cy) / 2, FCaption);
}

namespace {
using V = const TLayoutValue&;
} // namespace

TPropertyTable PanelProperties() {
    TPropertyTable Panel = ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor",
                                              "Hint", "Align", "Anchors", "Constraints", "ParentShowHint",
                                              "ShowHint", "Visible", "Enabled", "TabOrder", "TabStop"});
    Panel.push_back(ColorProperty());
    Panel.push_back(Prop<TPanel>("Caption", [](TPanel& P, V X) { P.SetCaption(LayoutString(X)); }));
    Panel.push_back(Prop<TPanel>("BevelOuter", [](TPanel& P, V X) {
        P.SetBevelOuter(static_cast<TPanelBevel>(
            LayoutIdent(X, {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}})));
    }));
    return Panel;
}
