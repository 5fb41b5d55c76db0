#pragma once
// The plain value types shared by the toolkit and its back ends.

#include <cstdint>
#include <string>
#include <vector>

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize {
    int cx = 0, cy = 0;
    bool operator==(const TSize&) const = default;
};

// Left and Top inclusive, Right and Bottom exclusive, as on Windows.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
    bool operator==(const TRect&) const = default;
};

TRect Bounds(int Left, int Top, int Width, int Height);
TRect IntersectRect(const TRect& A, const TRect& B);
TRect UnionRect(const TRect& A, const TRect& B); // an empty rectangle does not count
// V held within an int's range, at the nearer edge.
int ClampToInt(std::int64_t V);

// A colour as Windows stores it: 0x00BBGGRR; negative values name system colours.
using TColor = std::int32_t;

// A pointer shape by the toolkit's numbers.
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHandPoint = -21;

// A window's pixels, 0x00RRGGBB, row after row. Every native window presents from one of these.
struct TPixelBuffer {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;

    void Resize(int W, int H);
    std::uint32_t& At(int X, int Y) { return Pixels[static_cast<size_t>(Y) * Width + X]; }
    std::uint32_t At(int X, int Y) const { return Pixels[static_cast<size_t>(Y) * Width + X]; }
};

// A font as asked for: a family name and a character height in pixels (negative, as Windows stores it,
// means the height of the characters without the internal leading).
struct TFontSpec {
    std::string Name;
    int Height = -11;
    bool operator==(const TFontSpec&) const = default;
};
