#pragma once
// The X server's own fonts, for text where FreeType, fontconfig or a font file is missing: every server has
// "fixed", and most have a font in ISO 10646 or ISO 8859-2, which spell Czech. Glyphs are drawn by the server
// once each and read back as coverage, so that they blend into a window's pixels as FreeType's do.

#include <cstdint>
#include <memory>
#include <vector>

struct TX11Glyph {
    int Left = 0, Top = 0, Width = 0, Rows = 0, Advance = 0;
    std::vector<std::uint8_t> Coverage; // Width x Rows, 0 to 255
};

class TX11CoreFont {
  public:
    // The server's font nearest to Cell pixels from baseline to baseline, or none when it has no font at all.
    // Display is Xlib's Display.
    static std::unique_ptr<TX11CoreFont> Load(void* Display, int Cell);
    // Frees the font on the server: only while the connection can still be used.
    void Release();
    ~TX11CoreFont();

    int Ascent() const;
    int Descent() const;
    // The glyph of a code point; a point the font's encoding lacks gives the font's default glyph.
    TX11Glyph Glyph(char32_t Code);

  private:
    TX11CoreFont() = default;
    void* FDisplay = nullptr;
    void* FFont = nullptr;              // XFontStruct
    unsigned long FPixmap = 0, FGC = 0; // one glyph's drawing surface, made at the first glyph
    enum class TEncoding { Unicode, Latin2, Latin1 } FEncoding = TEncoding::Latin1;
};
