// The back end's text, measured and drawn by X11Text.
#include "X11Backend.h"

TSize TX11Backend::MeasureText(const TFontSpec& Font, const std::string& Text) {
    return FText.Measure(Font, Text);
}

void TX11Backend::DrawString(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
                             std::uint32_t Rgb, const std::string& Text) {
    FText.Draw(Target, Clip, Origin, Font, Rgb, Text);
}
