#pragma once
// Text through FreeType, with fonts that fontconfig matches to the names the toolkit asks for. Nothing is
// loaded before the first text is measured or drawn.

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

  private:
    struct TFace;
    TFace& FaceFor(const TFontSpec& Font);
    // The one path for both: walks the glyphs, returns the extent, and blends them into Target when given.
    TSize Run(const TFontSpec& Font, const std::string& Text, TPixelBuffer* Target, const TRect& Clip,
              TPoint Origin, std::uint32_t Rgb);

    void* FLibrary = nullptr; // FT_Library, made on first use
    std::map<std::pair<std::string, int>, std::unique_ptr<TFace>> FFaces;
};
