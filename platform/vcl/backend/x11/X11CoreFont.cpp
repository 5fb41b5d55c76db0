#include "X11CoreFont.h"

#include "X11Headers.h"
#include "win32/posix/Cp1250.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ISO 8859-2 from 0xA0 to 0xBF; from 0xC0 up it is Windows-1250, and below 0xA0 ASCII.
constexpr char16_t Latin2A0[32] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E,
    0x0164, 0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E,
    0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
};

// The byte of a code point in ISO 8859-2, or '?'.
unsigned Latin2(char32_t Code) {
    if (Code < 0xA0) return Code;
    for (unsigned I = 0; I < 32; ++I)
        if (Latin2A0[I] == Code) return 0xA0 + I;
    const int Byte = Cp1250::FromUnicode(Code);
    return Byte >= 0xC0 ? static_cast<unsigned>(Byte) : '?';
}

std::string AtomName(Display* D, Atom A) {
    char* Name = A ? XGetAtomName(D, A) : nullptr;
    std::string Text = Name ? Name : "";
    if (Name) XFree(Name);
    return Text;
}

} // namespace

std::unique_ptr<TX11CoreFont> TX11CoreFont::Load(void* Handle, int Cell) {
    Display* D = static_cast<Display*>(Handle);
    if (!D) return nullptr;
    // A sans of about the size asked for first, in an encoding that spells Czech; "fixed" is the last resort.
    const char* Patterns[] = {
        "-*-helvetica-medium-r-normal--%d-*-*-*-p-*-iso10646-1",
        "-*-*-medium-r-normal-*-%d-*-*-*-p-*-iso10646-1",
        "-*-*-medium-r-*-*-%d-*-*-*-*-*-iso10646-1",
        "-*-helvetica-medium-r-normal--%d-*-*-*-p-*-iso8859-2",
        "-*-*-medium-r-normal-*-%d-*-*-*-p-*-iso8859-2",
        "-*-*-medium-r-*-*-%d-*-*-*-*-*-iso8859-2",
        "fixed",
    };
    XFontStruct* Font = nullptr;
    for (const char* Pattern : Patterns) {
        char Name[96];
        std::snprintf(Name, sizeof Name, Pattern, Cell);
        if ((Font = XLoadQueryFont(D, Name))) break;
    }
    if (!Font) return nullptr;
    std::unique_ptr<TX11CoreFont> Core(new TX11CoreFont);
    Core->FDisplay = D;
    Core->FFont = Font;
    unsigned long Registry = 0, Encoding = 0;
    XGetFontProperty(Font, XInternAtom(D, "CHARSET_REGISTRY", False), &Registry);
    XGetFontProperty(Font, XInternAtom(D, "CHARSET_ENCODING", False), &Encoding);
    const std::string Charset = AtomName(D, Registry) + "-" + AtomName(D, Encoding);
    if (strcasecmp(Charset.c_str(), "ISO10646-1") == 0)
        Core->FEncoding = TEncoding::Unicode;
    else if (strcasecmp(Charset.c_str(), "ISO8859-2") == 0)
        Core->FEncoding = TEncoding::Latin2;
    return Core;
}

void TX11CoreFont::Release() {
    Display* D = static_cast<Display*>(FDisplay);
    if (FGC) XFreeGC(D, reinterpret_cast<GC>(FGC));
    if (FPixmap) XFreePixmap(D, FPixmap);
    if (FFont) XFreeFont(D, static_cast<XFontStruct*>(FFont));
    FGC = FPixmap = 0;
    FFont = nullptr;
}

// A connection that was lost frees its fonts with it; nothing may be asked of it.
TX11CoreFont::~TX11CoreFont() = default;

int TX11CoreFont::Ascent() const {
    return static_cast<XFontStruct*>(FFont)->ascent;
}

int TX11CoreFont::Descent() const {
    return static_cast<XFontStruct*>(FFont)->descent;
}

TX11Glyph TX11CoreFont::Glyph(char32_t Code) {
    Display* D = static_cast<Display*>(FDisplay);
    XFontStruct* Font = static_cast<XFontStruct*>(FFont);
    if (FEncoding == TEncoding::Latin2)
        Code = Latin2(Code);
    else if (FEncoding == TEncoding::Latin1 && Code > 0xFF)
        Code = '?';
    else if (Code > 0xFFFF)
        Code = '?';
    XChar2b Char{static_cast<unsigned char>(Code >> 8), static_cast<unsigned char>(Code & 0xFF)};
    int Direction, Ascent, Descent;
    XCharStruct Extent{};
    XTextExtents16(Font, &Char, 1, &Direction, &Ascent, &Descent, &Extent);
    TX11Glyph G;
    G.Left = Extent.lbearing;
    G.Top = Extent.ascent;
    G.Width = Extent.rbearing - Extent.lbearing;
    G.Rows = Extent.ascent + Extent.descent;
    G.Advance = Extent.width;
    if (G.Width <= 0 || G.Rows <= 0) {
        G.Width = G.Rows = 0;
        return G;
    }
    const int Widest = Font->max_bounds.rbearing - Font->min_bounds.lbearing;
    const int Tallest = Font->max_bounds.ascent + Font->max_bounds.descent;
    if (G.Width > Widest || G.Rows > Tallest) {
        G.Width = G.Rows = 0;
        return G;
    }
    if (!FPixmap) {
        FPixmap = XCreatePixmap(D, DefaultRootWindow(D), static_cast<unsigned>(Widest),
                                static_cast<unsigned>(Tallest), 1);
        XGCValues Values{};
        Values.font = Font->fid;
        Values.graphics_exposures = False;
        FGC = reinterpret_cast<unsigned long>(XCreateGC(D, FPixmap, GCFont | GCGraphicsExposures, &Values));
    }
    GC Gc = reinterpret_cast<GC>(FGC);
    XSetForeground(D, Gc, 0);
    XFillRectangle(D, FPixmap, Gc, 0, 0, static_cast<unsigned>(G.Width), static_cast<unsigned>(G.Rows));
    XSetForeground(D, Gc, 1);
    XDrawString16(D, FPixmap, Gc, -G.Left, G.Top, &Char, 1);
    XImage* Image = XGetImage(D, FPixmap, 0, 0, static_cast<unsigned>(G.Width), static_cast<unsigned>(G.Rows),
                              1, XYPixmap);
    if (!Image) {
        G.Width = G.Rows = 0;
        return G;
    }
    G.Coverage.resize(static_cast<size_t>(G.Width) * static_cast<size_t>(G.Rows));
    for (int Y = 0; Y < G.Rows; ++Y)
        for (int X = 0; X < G.Width; ++X)
            G.Coverage[static_cast<size_t>(Y) * G.Width + X] = XGetPixel(Image, X, Y) ? 255 : 0;
    XDestroyImage(Image);
    return G;
}
