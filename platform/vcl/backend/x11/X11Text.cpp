#include "X11Text.h"

#include "X11CoreFont.h"

#include "vcl/SysUtils.h"
#include "vcl/backend/LibraryLoad.h"
#include "win32/posix/Cp1250.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <dlfcn.h>
#include <optional>
#include <strings.h>
#include <vector>

namespace {
// FreeType and fontconfig are opened at the first text, not by the dynamic loader at start: the first frame
// has no text, and the two with the libraries they need would be most of what is loaded before it.
// clang-format off
#define SETUP_FONT_CALLS(X) \
    X(FreeType, FT_Init_FreeType) X(FreeType, FT_Done_FreeType) X(FreeType, FT_New_Face) \
    X(FreeType, FT_Done_Face) X(FreeType, FT_Set_Pixel_Sizes) X(FreeType, FT_Get_Char_Index) \
    X(FreeType, FT_Load_Glyph) \
    X(Fontconfig, FcPatternCreate) X(Fontconfig, FcPatternAddString) X(Fontconfig, FcPatternAddDouble) \
    X(Fontconfig, FcConfigSubstitute) X(Fontconfig, FcDefaultSubstitute) X(Fontconfig, FcFontMatch) \
    X(Fontconfig, FcPatternDestroy) X(Fontconfig, FcPatternGetString) X(Fontconfig, FcPatternGetInteger)
// clang-format on

struct TFontLibraries {
    SETUP_FONT_CALLS(SETUP_DECLARE_CALL)
};

// The libraries once loaded; they stay for the rest of the process. Raises Exception when either is missing.
const TFontLibraries& Fonts() {
    static TFontLibraries Calls;
    static bool Loaded = false;
    if (Loaded) return Calls;
    // By soname, so that no development link is needed; a system without them is told which one it lacks.
    auto Open = [](const char* Name) {
        void* Lib = dlopen(Name, RTLD_NOW | RTLD_LOCAL);
        if (!Lib) {
            const char* Why = dlerror();
            throw Exception(std::string("The texts cannot be drawn: ") + Name + " cannot be opened" +
                            (Why ? std::string(" (") + Why + ")" : std::string()));
        }
        return Lib;
    };
    void* FreeType = Open("libfreetype.so.6");
    void* Fontconfig = Open("libfontconfig.so.1");
    bool Whole = true;
#define SETUP_LOAD_FONT_CALL(Library, Name)                                                                  \
    Whole = SETUP_LOAD_CALL(dlsym, Library, Calls.Name, Name) && Whole;
    SETUP_FONT_CALLS(SETUP_LOAD_FONT_CALL)
    if (!Whole) throw Exception("FreeType cannot be started");
    Loaded = true;
    return Calls;
}

// Mixes Src over Dst by coverage A, channel by channel, rounding to nearest: Dst 100, Src 200 and
// A 128 give (25600 + 12700 + 127) / 255 = 150. The top byte of the result is always 0.
std::uint32_t Blend(std::uint32_t Dst, std::uint32_t Src, unsigned A) {
    std::uint32_t Out = 0;
    for (int Shift = 0; Shift <= 16; Shift += 8) {
        unsigned D = (Dst >> Shift) & 0xFF, S = (Src >> Shift) & 0xFF;
        Out |= ((S * A + D * (255 - A) + 127) / 255) << Shift;
    }
    return Out;
}
} // namespace

struct TX11Text::TFace {
    FT_Face Face = nullptr;
    std::unique_ptr<TX11CoreFont> Core; // the server's font instead, where FreeType or a font is missing
    int Ascent = 0, Descent = 0;
    std::array<std::optional<TX11Glyph>, 256> Glyphs; // by Windows-1250 byte
    // Face is still null when opening the font failed, and then there is nothing to release.
    ~TFace() {
        if (Face) Fonts().FT_Done_Face(Face);
    }
};

TX11Text::TX11Text() = default;

TX11Text::~TX11Text() {
    // The faces must go first: FT_Done_FreeType also frees the faces of its library, and releasing
    // them afterwards would free them twice.
    FFaces.clear();
    if (FLibrary) Fonts().FT_Done_FreeType(static_cast<FT_Library>(FLibrary));
}

void TX11Text::UseDisplay(void* Display) {
    FDisplay = Display;
}

void TX11Text::ReleaseServerFonts() {
    for (auto& [Key, Face] : FFaces)
        if (Face->Core) Face->Core->Release();
}

TX11Text::TFace& TX11Text::FaceFor(const TFontSpec& Font) {
    auto Key = std::make_pair(Font.Name, Font.Height);
    if (auto It = FFaces.find(Key); It != FFaces.end()) return *It->second;
    std::unique_ptr<TFace> Face;
    try {
        Face = FreeTypeFace(Font);
    } catch (const Exception&) {
        // The server's fonts draw the text then, plainer but whole; its reason stands where it has none.
        const int Cell = Font.Height > 0 ? Font.Height : (Font.Height < 0 ? (-Font.Height * 6 + 2) / 5 : 13);
        auto Core = TX11CoreFont::Load(FDisplay, Cell);
        if (!Core) throw;
        Face = std::make_unique<TFace>();
        Face->Ascent = Core->Ascent();
        Face->Descent = Core->Descent();
        Face->Core = std::move(Core);
    }
    auto& Ref = *Face;
    FFaces.emplace(Key, std::move(Face));
    return Ref;
}

std::unique_ptr<TX11Text::TFace> TX11Text::FreeTypeFace(const TFontSpec& Font) {
    const TFontLibraries& Lib = Fonts();
    if (!FLibrary) {
        FT_Library Library = nullptr;
        if (Lib.FT_Init_FreeType(&Library) != 0) throw Exception("FreeType cannot be started");
        FLibrary = Library;
    }
    // Negative heights are the em size; positive ones the whole cell, found once the face is known.
    double Request = Font.Height < 0 ? -Font.Height : (Font.Height > 0 ? Font.Height : 13);
    FcPattern* Pattern = Lib.FcPatternCreate();
    Lib.FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Font.Name.c_str()));
    Lib.FcPatternAddDouble(Pattern, FC_PIXEL_SIZE, Request);
    Lib.FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
    Lib.FcDefaultSubstitute(Pattern);
    FcResult Result = FcResultNoMatch;
    FcPattern* Match = Lib.FcFontMatch(nullptr, Pattern, &Result);
    Lib.FcPatternDestroy(Pattern);
    FcChar8* File = nullptr;
    int Index = 0;
    if (!Match || Lib.FcPatternGetString(Match, FC_FILE, 0, &File) != FcResultMatch) {
        if (Match) Lib.FcPatternDestroy(Match);
        throw Exception("No font was found for \"" + Font.Name + "\"");
    }
    Lib.FcPatternGetInteger(Match, FC_INDEX, 0, &Index);
    auto Face = std::make_unique<TFace>();
    FT_Error Err = Lib.FT_New_Face(static_cast<FT_Library>(FLibrary), reinterpret_cast<const char*>(File),
                                   Index, &Face->Face);
    Lib.FcPatternDestroy(Match);
    if (Err != 0) throw Exception("The font for \"" + Font.Name + "\" cannot be loaded");

    FT_Face F = Face->Face;
    const double Units = F->units_per_EM ? F->units_per_EM : 1000;
    // "MS Sans Serif" keeps its own line, whatever font stands in for it: layouts are made for Windows' text
    // heights of it (13 pixels for an 11-pixel em at 96 dpi, 16 at 120, 20 at 144), which a substitute's
    // ascent and descent need not give (Noto Sans gives 15, 19 and 23). Other fonts keep their own.
    double Ascent = F->ascender / Units, Descent = -F->descender / Units;
    if (strcasecmp(Font.Name.c_str(), "MS Sans Serif") == 0) Ascent = 0.93, Descent = 0.24;
    const double Cell = Ascent + Descent;
    const double Em = Font.Height > 0 && Cell > 0 ? Request / Cell : Request;
    Lib.FT_Set_Pixel_Sizes(F, 0, static_cast<FT_UInt>(std::lround(Em)));
    // Rounded from the design units rather than FreeType's outward-rounded metrics, so that an 11-pixel
    // sans gives the 13-pixel line that layouts made at 96 dpi expect.
    Face->Ascent = static_cast<int>(std::lround(Ascent * Em));
    Face->Descent = static_cast<int>(std::lround(Descent * Em));
    return Face;
}

TSize TX11Text::Run(const TFontSpec& Font, const std::string& Text, TPixelBuffer* Target, const TRect& Clip,
                    TPoint Origin, std::uint32_t Rgb) {
    TFace& Face = FaceFor(Font);
    int X = Origin.X;
    const int Baseline = Origin.Y + Face.Ascent;
    for (unsigned char C : Text) {
        auto& Slot = Face.Glyphs[C];
        if (!Slot && Face.Core) Slot = C < 0x20 ? TX11Glyph{} : Face.Core->Glyph(Cp1250::ToUnicode(C));
        if (!Slot) {
            Slot.emplace();
            char32_t Code = Cp1250::ToUnicode(C);
            FT_UInt Index = Code < 0x20 ? 0 : Fonts().FT_Get_Char_Index(Face.Face, Code);
            if (Code >= 0x20 &&
                Fonts().FT_Load_Glyph(Face.Face, Index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
                FT_GlyphSlot G = Face.Face->glyph;
                Slot->Left = G->bitmap_left;
                Slot->Top = G->bitmap_top;
                Slot->Width = static_cast<int>(G->bitmap.width);
                Slot->Rows = static_cast<int>(G->bitmap.rows);
                Slot->Advance = static_cast<int>((G->advance.x + 32) >> 6);
                if (G->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                    for (int R = 0; R < Slot->Rows; ++R) {
                        const std::uint8_t* Row = G->bitmap.buffer + R * G->bitmap.pitch;
                        Slot->Coverage.insert(Slot->Coverage.end(), Row, Row + Slot->Width);
                    }
                else
                    Slot->Width = Slot->Rows = 0;
            }
        }
        const TX11Glyph& G = *Slot;
        if (Target)
            for (int R = 0; R < G.Rows; ++R)
                for (int Col = 0; Col < G.Width; ++Col) {
                    unsigned A = G.Coverage[static_cast<size_t>(R) * G.Width + Col];
                    TPoint P{X + G.Left + Col, Baseline - G.Top + R};
                    if (A == 0 || !Clip.Contains(P) || P.X < 0 || P.Y < 0 || P.X >= Target->Width ||
                        P.Y >= Target->Height)
                        continue;
                    Target->At(P.X, P.Y) = Blend(Target->At(P.X, P.Y), Rgb, A);
                }
        X += G.Advance;
    }
    return {X - Origin.X, Face.Ascent + Face.Descent};
}

TSize TX11Text::Measure(const TFontSpec& Font, const std::string& Text) {
    return Run(Font, Text, nullptr, {}, {}, 0);
}

void TX11Text::Draw(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
                    std::uint32_t Rgb, const std::string& Text) {
    Run(Font, Text, &Target, Clip, Origin, Rgb);
}
