#include "Win32Text.h"

#include "vcl/SysUtils.h"

#include <algorithm>

std::wstring WideFromText(const std::string& Text) {
    std::wstring Wide;
    ForEachTextPart(Text, [&](std::string_view Part, bool System) {
        const UINT CodePage = System ? CP_ACP : 1250;
        const int Size = static_cast<int>(Part.size());
        const int N = MultiByteToWideChar(CodePage, 0, Part.data(), Size, nullptr, 0);
        if (N <= 0) {
            Wide.append(Part.begin(), Part.end());
            return;
        }
        const size_t At = Wide.size();
        Wide.resize(At + static_cast<size_t>(N));
        MultiByteToWideChar(CodePage, 0, Part.data(), Size, Wide.data() + At, N);
    });
    return Wide;
}

TWin32Text::~TWin32Text() {
    for (auto& [Key, Font] : FFonts)
        DeleteObject(Font);
    if (FDC) DeleteDC(FDC);
}

HDC TWin32Text::Context() {
    if (!FDC) {
        FDC = CreateCompatibleDC(nullptr);
        if (!FDC) throw Exception("No drawing context is available for text");
        SetBkMode(FDC, TRANSPARENT);
        SetTextAlign(FDC, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    }
    return FDC;
}

// The height is passed as the toolkit has it, which is how CreateFont takes it: negative for the character
// height, positive for the whole cell.
HFONT TWin32Text::FontFor(const TFontSpec& Font) {
    auto Key = std::make_pair(Font.Name, Font.Height);
    if (auto It = FFonts.find(Key); It != FFonts.end()) return It->second;
    HFONT F = CreateFontW(Font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, WideFromText(Font.Name).c_str());
    if (!F) throw Exception("The font \"" + Font.Name + "\" cannot be made");
    FFonts.emplace(Key, F);
    return F;
}

TSize TWin32Text::Measure(const TFontSpec& Font, const std::string& Text) {
    HDC DC = Context();
    HGDIOBJ Old = SelectObject(DC, FontFor(Font));
    TEXTMETRICW Metrics{};
    GetTextMetricsW(DC, &Metrics);
    SIZE Extent{0, 0};
    const std::wstring Wide = WideFromText(Text);
    if (!Wide.empty()) GetTextExtentPoint32W(DC, Wide.c_str(), static_cast<int>(Wide.size()), &Extent);
    SelectObject(DC, Old);
    return {static_cast<int>(Extent.cx), static_cast<int>(Metrics.tmHeight)};
}

// GDI draws white on black into a DIB section of the text's box; each channel's level then blends the colour
// into the target, so grey-level and sub-pixel smoothing both come out right.
void TWin32Text::Draw(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
                      std::uint32_t Rgb, const std::string& Text) {
    const TSize Extent = Measure(Font, Text);
    // Italic overhangs and kerning can reach a little past the advance; give them room.
    const int Slack = Extent.cy / 4 + 1;
    TRect Box = Bounds(Origin.X - Slack, Origin.Y, Extent.cx + 2 * Slack, Extent.cy);
    Box = IntersectRect(IntersectRect(Box, Clip), Bounds(0, 0, Target.Width, Target.Height));
    if (Box.IsEmpty() || Text.empty()) return;

    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Box.Width();
    Info.bmiHeader.biHeight = -Box.Height();
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    HBITMAP Mask = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!Mask) throw Exception("No memory is left to draw text");
    HDC DC = Context();
    HGDIOBJ OldBitmap = SelectObject(DC, Mask);
    HGDIOBJ OldFont = SelectObject(DC, FontFor(Font));
    std::fill_n(static_cast<std::uint32_t*>(Bits), static_cast<size_t>(Box.Width()) * Box.Height(), 0u);
    SetTextColor(DC, RGB(255, 255, 255));
    const std::wstring Wide = WideFromText(Text);
    ExtTextOutW(DC, Origin.X - Box.Left, Origin.Y - Box.Top, 0, nullptr, Wide.c_str(),
                static_cast<UINT>(Wide.size()), nullptr);
    GdiFlush();

    const auto* Levels = static_cast<const std::uint32_t*>(Bits);
    for (int Y = 0; Y < Box.Height(); ++Y)
        for (int X = 0; X < Box.Width(); ++X) {
            const std::uint32_t Level = Levels[static_cast<size_t>(Y) * Box.Width() + X] & 0xFFFFFF;
            if (!Level) continue;
            std::uint32_t& Dst = Target.At(Box.Left + X, Box.Top + Y);
            std::uint32_t Out = 0;
            for (int Shift = 0; Shift <= 16; Shift += 8) {
                const unsigned A = (Level >> Shift) & 0xFF, S = (Rgb >> Shift) & 0xFF,
                               D = (Dst >> Shift) & 0xFF;
                Out |= ((S * A + D * (255 - A) + 127) / 255) << Shift;
            }
            Dst = Out;
        }
    SelectObject(DC, OldFont);
    SelectObject(DC, OldBitmap);
    DeleteObject(Mask);
}
