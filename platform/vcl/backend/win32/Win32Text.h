#pragma once
// Text through GDI: fonts by name from the system, drawn into a grey-level DIB section and blended into the
// toolkit's pixel buffer, so that measuring and drawing go the same way.

#include "vcl/Types.h"
#include "win32/Win32.h"

#include <cstdint>
#include <map>
#include <string>

// The program's texts are Windows-1250, whatever the system's code page, and the system's texts in them
// (marked by SystemText) are in its ANSI code page: every text shown goes through here.
std::wstring WideFromText(const std::string& Text);

class TWin32Text {
  public:
    TWin32Text() = default;
    ~TWin32Text();
    TWin32Text(const TWin32Text&) = delete;
    TWin32Text& operator=(const TWin32Text&) = delete;

    TSize Measure(const TFontSpec& Font, const std::string& Text);
    void Draw(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
              std::uint32_t Rgb, const std::string& Text);

  private:
    HDC Context(); // a memory DC, made on first use
    HFONT FontFor(const TFontSpec& Font);

    HDC FDC = nullptr;
    std::map<std::pair<std::string, int>, HFONT> FFonts;
};
