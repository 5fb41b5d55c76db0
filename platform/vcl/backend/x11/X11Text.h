#pragma once
// Text through FreeType, with fonts that fontconfig matches to the names the toolkit asks for, else with the
// X server's own fonts. Nothing is loaded before the first text is measured or drawn.

#include "vcl/Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TX11Text {
  public:
    TX11Text();
    ~TX11Text();

    TSize Measure(const TFontSpec& Font, const std::string& Text);
    void Draw(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
              std::uint32_t Rgb, const std::string& Text);

    // The connection whose fonts stand in where FreeType, fontconfig or a font file is missing (Xlib's
    // Display).
    void UseDisplay(void* Display);
    // Frees those fonts on the server, before the connection is closed.
    void ReleaseServerFonts();

  private:
    struct TFace;
    TFace& FaceFor(const TFontSpec& Font);
    std::unique_ptr<TFace> FreeTypeFace(const TFontSpec& Font);
    // The one path for both: walks the glyphs, returns the extent, and blends them into Target when given.
    TSize Run(const TFontSpec& Font, const std::string& Text, TPixelBuffer* Target, const TRect& Clip,
              TPoint Origin, std::uint32_t Rgb);

    void* FLibrary = nullptr; // FT_Library, made on first use
    void* FDisplay = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<TFace>> FFaces;
};
