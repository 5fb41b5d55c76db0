#include "vcl/Bevel.h"

#include "vcl/Painter.h"

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
    if (Value == FShape) return;
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Invalidate();
}

void TBevel::Paint(TCanvas& Canvas) {
    PaintBevel(Canvas, Width(), Height(), FShape, FStyle);
}

namespace {
using V = const TLayoutValue&;
} // namespace

TPropertyTable BevelProperties() {
    TPropertyTable T =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Align",
                           "Anchors", "Constraints", "ParentShowHint", "ShowHint", "Visible"});
    T.push_back(Prop<TBevel>("Shape", [](TBevel& B, V X) {
        B.SetShape(static_cast<TBevelShape>(LayoutIdent(X, {{"bsBox", bsBox},
                                                            {"bsFrame", bsFrame},
                                                            {"bsTopLine", bsTopLine},
                                                            {"bsBottomLine", bsBottomLine},
                                                            {"bsLeftLine", bsLeftLine},
                                                            {"bsRightLine", bsRightLine},
                                                            {"bsSpacer", bsSpacer}})));
    }));
    T.push_back(Prop<TBevel>("Style", [](TBevel& B, V X) {
        B.SetStyle(
            static_cast<TBevelStyle>(LayoutIdent(X, {{"bsLowered", bsLowered}, {"bsRaised", bsRaised}})));
    }));
    return T;
}
