#include "vcl/Painter.h"

#include <array>
#include <cstdlib>

void DrawOutline(TCanvas& Canvas, int L, int T, int R, int B, TColor A, TColor C) {
    const std::array<TPoint, 3> First{{{L, B}, {L, T}, {R, T}}};
    const std::array<TPoint, 3> Second{{{R, T}, {R, B}, {L, B}}};
    Canvas.Pen.Color = A;
    Canvas.Polyline(First);
    Canvas.Pen.Color = C;
    Canvas.Polyline(Second);
}

static void Line(TCanvas& Canvas, TColor Color, int X1, int Y1, int X2, int Y2) {
    Canvas.Pen.Color = Color;
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
}

void PaintBevel(TCanvas& Canvas, int W, int H, TBevelShape Shape, TBevelStyle Style) {
    const TColor First = Style == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor Second = Style == bsLowered ? clBtnHighlight : clBtnShadow;
    switch (Shape) {
    case bsBox:
        DrawOutline(Canvas, 0, 0, W - 1, H - 1, First, Second);
        break;
    case bsFrame:
        DrawOutline(Canvas, 1, 1, W - 1, H - 1, Second, Second);
        DrawOutline(Canvas, 0, 0, W - 2, H - 2, First, First);
        break;
    case bsTopLine:
        Line(Canvas, First, 0, 0, W, 0);
        Line(Canvas, Second, 0, 1, W, 1);
        break;
    case bsBottomLine:
        Line(Canvas, First, 0, H - 2, W, H - 2);
        Line(Canvas, Second, 0, H - 1, W, H - 1);
        break;
    case bsLeftLine:
        Line(Canvas, First, 0, 0, 0, H);
        Line(Canvas, Second, 1, 0, 1, H);
        break;
    case bsRightLine:
        Line(Canvas, First, W - 2, 0, W - 2, H);
        Line(Canvas, Second, W - 1, 0, W - 1, H);
        break;
    case bsSpacer:
        break;
    }
}

void Frame3D(TCanvas& Canvas, const TRect& R, TColor Top, TColor Bottom) {
    if (R.IsEmpty()) return;
    const int L = R.Left, T = R.Top, Rt = R.Right - 1, B = R.Bottom - 1;
    const std::array<TPoint, 3> First{{{L, B}, {L, T}, {Rt, T}}};
    const std::array<TPoint, 3> Second{{{Rt, T}, {Rt, B}, {L - 1, B}}};
    Canvas.Pen.Color = Top;
    Canvas.Polyline(First);
    Canvas.Pen.Color = Bottom;
    Canvas.Polyline(Second);
}

void DrawFocusRect(TCanvas& Canvas, const TRect& R) {
    if (R.IsEmpty()) return;
    const TPoint O = Canvas.Origin();
    const TRect Clip = Canvas.ClipRect();
    TPixelBuffer& Target = Canvas.Target();
    auto Invert = [&](int X, int Y) {
        if ((X - R.Left + Y - R.Top) % 2 != 0) return;
        const TPoint P{O.X + X, O.Y + Y};
        if (Clip.Contains(P)) Target.At(P.X, P.Y) ^= 0xFFFFFF;
    };
    for (int X = R.Left; X < R.Right; ++X) {
        Invert(X, R.Top);
        if (R.Bottom - 1 > R.Top) Invert(X, R.Bottom - 1);
    }
    for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y) {
        Invert(R.Left, Y);
        if (R.Right - 1 > R.Left) Invert(R.Right - 1, Y);
    }
}

void PaintStopIcon(TCanvas& Canvas, int X, int Y) {
    const std::uint32_t Red = 0xFF0000, White = 0xFFFFFF;
    for (int J = 0; J < 32; ++J)
        for (int I = 0; I < 32; ++I) {
            const int Dx = 2 * I - 31, Dy = 2 * J - 31;
            if (Dx * Dx + Dy * Dy > 31 * 31) continue;
            const bool Cross = (I >= 9 && I <= 22) && (std::abs(I - J) <= 1 || std::abs(I + J - 31) <= 1);
            Canvas.SetPixel(X + I, Y + J, Cross ? White : Red);
        }
}
