#include "vcl/ExtCtrls.h"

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
