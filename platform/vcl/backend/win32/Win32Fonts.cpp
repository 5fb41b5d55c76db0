// The back end's text: the system's own fonts, measured and drawn by GDI (Win32Text.cpp).
#include "Win32Backend.h"

#include <cstddef>

// The status or message font by its name and height, already at the system's resolution; a name that
// Windows-1250 cannot spell (the program's fonts go by 8-bit names) is left to the system's dialog font,
// which follows the same settings.
TFontSpec TWin32Backend::SystemFont(TSystemFont Kind) {
    NONCLIENTMETRICSW Metrics{};
    // The size without the field that Vista added: every version takes it.
    Metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, Metrics.cbSize, &Metrics, 0))
        return TBackend::SystemFont(Kind);
    const LOGFONTW& Font = Kind == TSystemFont::StatusFont ? Metrics.lfStatusFont : Metrics.lfMessageFont;
    char Name[LF_FACESIZE * 2] = {};
    BOOL Lossy = FALSE;
    const int Length = WideCharToMultiByte(1250, 0, Font.lfFaceName, -1, Name, sizeof Name, nullptr, &Lossy);
    return {Length > 1 && !Lossy ? std::string(Name) : std::string("MS Shell Dlg"),
            static_cast<int>(Font.lfHeight)};
}

TSize TWin32Backend::MeasureText(const TFontSpec& Font, const std::string& Text) {
    return FText.Measure(Font, Text);
}

void TWin32Backend::DrawString(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
                               std::uint32_t Rgb, const std::string& Text) {
    FText.Draw(Target, Clip, Origin, Font, Rgb, Text);
}
