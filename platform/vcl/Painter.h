#pragma once
// Every bevel and frame the toolkit draws, in one place.

#include "vcl/Graphics.h"

#include <cstdint>

enum TBevelShape : std::uint8_t {
    bsBox,
    bsFrame,
    bsTopLine,
    bsBottomLine,
    bsLeftLine,
    bsRightLine,
    bsSpacer
};
enum TBevelStyle : std::uint8_t { bsLowered, bsRaised };

// The outline of (L, T, R, B): (L, B) -> (L, T) -> (R, T) in A, then (R, T) -> (R, B) -> (L, B) in C. Each
// polyline leaves out its last point.
void DrawOutline(TCanvas& Canvas, int L, int T, int R, int B, TColor A, TColor C);
// A bevel of W x H in its own coordinates.
void PaintBevel(TCanvas& Canvas, int W, int H, TBevelShape Shape, TBevelStyle Style);
// A one-pixel frame along the edges of R: Top on the left and top, Bottom on the right and bottom.
void Frame3D(TCanvas& Canvas, const TRect& R, TColor Top, TColor Bottom);
// The dotted focus rectangle along the edges of R, as Windows draws it: every other pixel of the outline
// inverted, (R.Left, R.Top) first, so that it shows on any picture.
void DrawFocusRect(TCanvas& Canvas, const TRect& R);
// A stop sign of 32 x 32 with its top-left corner at (X, Y): a red disc with a white cross.
void PaintStopIcon(TCanvas& Canvas, int X, int Y);
