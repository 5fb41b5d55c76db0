// The canvas's text calls, kept apart from the rest of the canvas because they need the running back end:
// a program that draws no text (and the base units' tests) links without one.
#include "vcl/Graphics.h"
#include "vcl/backend/Backend.h"

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
    Backend().DrawText(FTarget, FClip, TPoint{X + FOrigin.X, Y + FOrigin.Y}, Font.Face,
                       ColorToRGB(Font.Color), Text);
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
    return Backend().MeasureText(Font.Face, Text);
}
