#include "vcl/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
std::uint32_t (*SystemColorSource)(int) = nullptr;
}

std::uint32_t ClassicSystemColor(int Index) {
    // COLOR_SCROLLBAR .. COLOR_INFOBK.
    static constexpr std::uint32_t SystemColors[] = {
        0xC0C0C0, 0x008080, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
        0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000080, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
        0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0xFFFFE1,
    };
    return Index >= 0 && Index < static_cast<int>(std::size(SystemColors)) ? SystemColors[Index] : 0;
}

void SetSystemColorSource(std::uint32_t (*Source)(int Index)) {
    SystemColorSource = Source;
}

std::uint32_t ColorToRGB(TColor Color) {
    const auto Value = static_cast<std::uint32_t>(Color);
    if (Value & 0x80000000u) {
        const int Index = static_cast<int>(Value & 0xFF);
        return SystemColorSource ? SystemColorSource(Index) : ClassicSystemColor(Index);
    }
    // 0x00BBGGRR as Windows stores it, to the buffer's 0x00RRGGBB.
    return ((Value & 0xFF) << 16) | (Value & 0xFF00) | ((Value >> 16) & 0xFF);
}

TCanvas::TCanvas(TPixelBuffer& Target, TPoint Origin, const TRect& Clip, TTextEngine* Text)
    : FTarget(Target), FText(Text), FOrigin(Origin),
      FClip(IntersectRect(Clip, TRect{0, 0, Target.Width, Target.Height})) {}

TCanvas::TCanvas(TPixelBuffer& Target, TTextEngine* Text)
    : TCanvas(Target, TPoint{}, TRect{0, 0, Target.Width, Target.Height}, Text) {}

TTextEngine& TCanvas::TextEngine() const {
    if (!FText) throw EInvalidOperation("This canvas has no text engine");
    return *FText;
}

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
    TextEngine().DrawString(FTarget, FClip, TPoint{X + FOrigin.X, Y + FOrigin.Y}, Font.Face,
                            ColorToRGB(Font.Color), Text);
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
    return TextEngine().MeasureText(Font.Face, Text);
}

void TCanvas::SetPixel(int X, int Y, std::uint32_t Rgb) {
    const TPoint P{X + FOrigin.X, Y + FOrigin.Y};
    if (FClip.Contains(P)) FTarget.At(P.X, P.Y) = Rgb;
}

void TCanvas::MoveTo(int X, int Y) {
    FPenPos = TPoint{X, Y};
}

// Bresenham from the pen position to (X, Y) without the end point, as GDI draws with a one-pixel pen, so that
// joined segments draw each corner once and a polyline leaves out its last point.
void TCanvas::LineTo(int X, int Y) {
    const std::uint32_t Rgb = ColorToRGB(Pen.Color);
    int X0 = FPenPos.X, Y0 = FPenPos.Y;
    const int Dx = std::abs(X - X0), Dy = std::abs(Y - Y0);
    const int Sx = X0 < X ? 1 : -1, Sy = Y0 < Y ? 1 : -1;
    if (Dx == 0 || Dy == 0) {
        // Frames and bevels are all axis-parallel: clipped as a whole, not pixel by pixel, as a progress bar
        // that moves repaints them for every column it fills.
        const int First = Dx ? (Sx > 0 ? X0 : X + 1) : (Sy > 0 ? Y0 : Y + 1);
        const int Count = Dx ? Dx : Dy;
        Fill(Dx ? TRect{First, Y0, First + Count, Y0 + 1} : TRect{X0, First, X0 + 1, First + Count}, Rgb);
        FPenPos = TPoint{X, Y};
        return;
    }
    if (Dx >= Dy) {
        int Err = 2 * Dy - Dx;
        for (int I = 0; I < Dx; ++I, X0 += Sx) {
            SetPixel(X0, Y0, Rgb);
            if (Err > 0) {
                Y0 += Sy;
                Err -= 2 * Dx;
            }
            Err += 2 * Dy;
        }
    } else {
        int Err = 2 * Dx - Dy;
        for (int I = 0; I < Dy; ++I, Y0 += Sy) {
            SetPixel(X0, Y0, Rgb);
            if (Err > 0) {
                X0 += Sx;
                Err -= 2 * Dy;
            }
            Err += 2 * Dx;
        }
    }
    FPenPos = TPoint{X, Y};
}

// Like GDI's Polyline, this neither uses nor moves the pen position.
void TCanvas::Polyline(std::span<const TPoint> Points) {
    if (Points.empty()) return;
    const TPoint Saved = FPenPos;
    MoveTo(Points[0].X, Points[0].Y);
    for (const TPoint& P : Points.subspan(1))
        LineTo(P.X, P.Y);
    FPenPos = Saved;
}

void TCanvas::FillRect(const TRect& R) {
    Fill(R, ColorToRGB(Brush.Color));
}

void TCanvas::Fill(const TRect& R, std::uint32_t Rgb) {
    const TRect Area = IntersectRect(
        TRect{R.Left + FOrigin.X, R.Top + FOrigin.Y, R.Right + FOrigin.X, R.Bottom + FOrigin.Y}, FClip);
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
        std::fill_n(&FTarget.At(Area.Left, Y), Area.Width(), Rgb);
}

void TCanvas::StretchDraw(const TRect& Dest, TGraphic& Graphic) {
    if (!Graphic.Empty()) Graphic.Draw(*this, Dest);
}

// Nearest neighbour, sampled at each destination pixel's centre. The launcher's picture grows by one pixel
// each way (400 x 200 onto 401 x 201): this repeats one middle column and one middle row and keeps every
// other pixel exactly, so the lettering on the picture stays sharp, where a bilinear filter would blur the
// whole picture by up to half a pixel.
namespace {
// Nearest neighbour, each target pixel from the source pixel under its centre.
int SourceIndex(long long Target, long long TargetSize, int SourceSize) {
    return static_cast<int>((2 * Target + 1) * SourceSize / (2 * TargetSize));
}
} // namespace

void TCanvas::StretchDrawPixels(const TRect& Dest, const TPixelBuffer& Source) {
    if (Source.Width <= 0 || Source.Height <= 0) return;
    TRowStretch Stretch(*this, Dest, Source.Width, Source.Height);
    for (int Sy = 0; Sy < Source.Height; ++Sy)
        Stretch.Row(Sy, Source.Pixels.data() + static_cast<size_t>(Sy) * Source.Width);
}

TCanvas::TRowStretch::TRowStretch(TCanvas& Canvas, const TRect& Dest, int SourceWidth, int SourceHeight)
    : FCanvas(Canvas), FSourceHeight(SourceHeight) {
    const TPoint O = Canvas.FOrigin;
    FAbs = {Dest.Left + O.X, Dest.Top + O.Y, Dest.Right + O.X, Dest.Bottom + O.Y};
    FArea =
        Dest.IsEmpty() || SourceWidth <= 0 || SourceHeight <= 0 ? TRect{} : IntersectRect(FAbs, Canvas.FClip);
    FNextY = FArea.Top;
    if (FArea.IsEmpty()) return;
    // Worked out once rather than for every row.
    FColumns.resize(static_cast<size_t>(FArea.Width()));
    for (int X = FArea.Left; X < FArea.Right; ++X) {
        const int I = X - FArea.Left, Column = SourceIndex(X - FAbs.Left, FAbs.Width(), SourceWidth);
        FColumns[static_cast<size_t>(I)] = Column;
        if (!FRuns.empty() && FRuns.back().Source + FRuns.back().Count == Column)
            ++FRuns.back().Count;
        else
            FRuns.push_back({I, Column, 1});
    }
    // Shrunk, a run is a pixel or two: one pixel at a time is quicker then.
    if (FRuns.size() * 8 > FColumns.size()) FRuns.clear();
}

void TCanvas::TRowStretch::Row(int Sy, const std::uint32_t* Pixels) {
    const std::uint32_t* Drawn = nullptr; // this source row's first target row, for the rows that repeat it
    for (; FNextY < FArea.Bottom && SourceIndex(FNextY - FAbs.Top, FAbs.Height(), FSourceHeight) == Sy;
         ++FNextY) {
        std::uint32_t* To = &FCanvas.FTarget.At(FArea.Left, FNextY);
        if (Drawn)
            std::memcpy(To, Drawn, FColumns.size() * sizeof *To);
        else if (!FRuns.empty())
            for (const TRun& R : FRuns)
                std::memcpy(To + R.Target, Pixels + R.Source, static_cast<size_t>(R.Count) * sizeof *To);
        else
            for (size_t I = 0; I < FColumns.size(); ++I)
                To[I] = Pixels[FColumns[I]];
        Drawn = To;
    }
}
