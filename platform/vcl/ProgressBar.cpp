#include "vcl/ProgressBar.h"

#include "vcl/Painter.h"

#include <algorithm>

namespace {
// The filled part is the system's selection colour, as the common-controls bar draws it (navy in the classic
// scheme that a window system without such settings keeps).
constexpr TColor BarColor = clHighlight;
} // namespace

TProgressBar::TProgressBar(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::SetParams(std::int32_t AMin, std::int32_t AMax) {
    if (AMax < AMin) throw EInvalidOperation(Format("%s property out of range", {"TProgressBar"}));
    if (AMin == FMin && AMax == FMax) return;
    const int Old = FilledWidth();
    FMin = AMin;
    FMax = AMax;
    FPosition = std::clamp(FPosition, FMin, FMax);
    Changed(Old);
}

void TProgressBar::SetPosition(std::int32_t Value) {
    Value = std::clamp(Value, FMin, FMax);
    if (Value == FPosition) return;
    const int Old = FilledWidth();
    FPosition = Value;
    Changed(Old);
}

// In 64 bits: the range and the distance from Min each span up to 2^32 - 1.
int TProgressBar::FilledWidth() const {
    const std::int64_t Inner = std::max(Width() - 2, 0);
    const std::int64_t Range = static_cast<std::int64_t>(FMax) - FMin;
    if (Range <= 0) return 0;
    return static_cast<int>((static_cast<std::int64_t>(FPosition) - FMin) * Inner / Range);
}

// Only the columns between the old and the new end of the filled part change, and only they are painted and
// presented: a copy loop moves the bar a few hundred times.
void TProgressBar::Changed(int OldFilled) {
    const int NewFilled = FilledWidth();
    if (NewFilled == OldFilled) return;
    TControlHost* H = Host();
    if (!Visible() || !Parent() || !H || !H->HandleAllocated()) return;
    const TPoint O = FormOrigin();
    H->InvalidateRect({O.X + 1 + std::min(OldFilled, NewFilled), O.Y + 1,
                       O.X + 1 + std::max(OldFilled, NewFilled), O.Y + Height() - 1});
    H->Update(); // nothing while the form is hidden
    H->AccessibleChanged();
}

void TProgressBar::Paint(TCanvas& Canvas) {
    Canvas.Brush.Color = clBtnFace;
    Canvas.FillRect(ClientRect());
    Frame3D(Canvas, ClientRect(), clBtnShadow, clBtnHighlight);
    const int Filled = FilledWidth();
    if (Filled > 0) {
        Canvas.Brush.Color = BarColor;
        Canvas.FillRect({1, 1, 1 + Filled, Height() - 1});
    }
}

namespace {
using V = const TLayoutValue&;
} // namespace

TPropertyTable ProgressBarProperties() {
    TPropertyTable Bar = ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint",
                                            "Align", "Anchors", "Constraints", "ParentShowHint", "ShowHint",
                                            "Visible", "Enabled", "TabOrder", "TabStop"});
    Bar.push_back(Prop<TProgressBar>(
        "Min", [](TProgressBar& B, V X) { B.SetMin(static_cast<std::int32_t>(LayoutInteger(X))); }));
    Bar.push_back(Prop<TProgressBar>(
        "Max", [](TProgressBar& B, V X) { B.SetMax(static_cast<std::int32_t>(LayoutInteger(X))); }));
    Bar.push_back(Prop<TProgressBar>("Position", [](TProgressBar& B, V X) {
        B.SetPosition(static_cast<std::int32_t>(LayoutInteger(X)));
    }));
    return Bar;
}
