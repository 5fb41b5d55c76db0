/*
 * Checks rectangle arithmetic, colour conversion and the canvas pixel by pixel, in memory and
 * without a window. The canvas tests fill a buffer with Back, draw on it through a TCanvas, and
 * compare either the set of changed points or each pixel's value with a result worked out
 * separately. Two conventions run through the expected values: right and bottom edges are
 * exclusive, and a line leaves out its end point.
 */
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {
// Drawn() tells painted pixels only by their differing from this colour, so a test that uses it
// must not draw in it.
constexpr std::uint32_t Back = 0x123456;

TPixelBuffer Filled(int W, int H, std::uint32_t Rgb = Back) {
    TPixelBuffer B;
    B.Resize(W, H);
    std::fill(B.Pixels.begin(), B.Pixels.end(), Rgb);
    return B;
}

// The points of B that are not the background.
std::set<std::pair<int, int>> Drawn(const TPixelBuffer& B) {
    std::set<std::pair<int, int>> Points;
    for (int Y = 0; Y < B.Height; ++Y)
        for (int X = 0; X < B.Width; ++X)
            if (B.At(X, Y) != Back) Points.insert({X, Y});
    return Points;
}
} // namespace

// Bounds takes a width and a height, while TRect holds edges: 24 + 353 = 377 and 113 + 51 = 164.
// The last union has a first rectangle of no width, which must be ignored; otherwise the left edge
// would be 3.
TEST(Rects, BoundsIntersectionAndUnion) {
    EXPECT_EQ(Bounds(24, 113, 353, 51), (TRect{24, 113, 377, 164}));
    EXPECT_EQ(IntersectRect({0, 0, 10, 10}, {5, 5, 20, 20}), (TRect{5, 5, 10, 10}));
    EXPECT_EQ(IntersectRect({0, 0, 10, 10}, {10, 0, 20, 10}), TRect{}); // touching edges share nothing
    EXPECT_EQ(UnionRect({0, 0, 10, 10}, {5, 5, 20, 20}), (TRect{0, 0, 20, 20}));
    EXPECT_EQ(UnionRect({}, {5, 5, 20, 20}), (TRect{5, 5, 20, 20}));
    EXPECT_EQ(UnionRect({3, 3, 3, 9}, {5, 5, 20, 20}), (TRect{5, 5, 20, 20}));
}

TEST(ColorToRGB, SystemColoursTakeTheClassicSchemeAndPlainColoursSwapToRgb) {
    const struct {
        TColor Color;
        std::uint32_t Rgb;
    } Cases[] = {
        {clBtnFace, 0xC0C0C0},    {clBtnShadow, 0x808080}, {clBtnHighlight, 0xFFFFFF},
        {clWindowText, 0x000000}, {clInfoText, 0x000000},  {clInfoBk, 0xFFFFE1},
        {clBlack, 0x000000},      {clWhite, 0xFFFFFF},     {0x0000FF, 0xFF0000}, // Windows' red is 0x0000FF
        {0x123456, 0x563412},
    };
    // A TColor holds red in its low byte and the result holds it in the high one: 0x123456 has red
    // 0x56, green 0x34 and blue 0x12, giving 0x563412.
    for (const auto& C : Cases)
        EXPECT_EQ(ColorToRGB(C.Color), C.Rgb) << std::hex << C.Color;
}

TEST(Canvas, PolylineLeavesOutItsLastPoint) {
    TPixelBuffer B = Filled(8, 6);
    TCanvas C(B);
    // The corner (5, 1) is left out by the first segment and drawn as the start of the second, so
    // only (5, 4) stays unpainted.
    const TPoint Points[] = {{1, 1}, {5, 1}, {5, 4}};
    C.Polyline(Points);
    EXPECT_EQ(Drawn(B),
              (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}}));
}

TEST(Canvas, LineToLeavesOutTheEndPointAndMovesThePen) {
    TPixelBuffer B = Filled(8, 8);
    TCanvas C(B);
    C.MoveTo(0, 0);
    C.LineTo(4, 4);
    C.LineTo(4, 4); // a segment of no length draws nothing
    EXPECT_EQ(Drawn(B), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    // Starts at (4, 4), which the earlier lines left out, and paints columns 4, 3 and 2 of row 4.
    // With the four diagonal points that makes 7, and it shows that the pen had moved there.
    C.LineTo(1, 4);
    EXPECT_EQ(Drawn(B).size(), 7u);
    EXPECT_NE(B.At(4, 4), Back);
    EXPECT_EQ(B.At(1, 4), Back);
}

// Frames are drawn with axis-parallel lines in all four directions, often clipped to a column or two: each
// draws from its start up to, not including, its end, and only inside the clip.
TEST(Canvas, AxisParallelLinesInEachDirectionAreClippedExactly) {
    const struct {
        TPoint From, To;
    } Cases[] = {{{0, 3}, {9, 3}}, {{9, 3}, {0, 3}}, {{4, 0}, {4, 9}}, {{4, 9}, {4, 0}}};
    // Columns 3 to 5 and rows 2 to 5: three pixels of a horizontal line survive, four of a
    // vertical one.
    const TRect Clip{3, 2, 6, 6};
    for (const auto& L : Cases) {
        TPixelBuffer B = Filled(10, 10);
        TCanvas C(B, TPoint{}, Clip);
        C.MoveTo(L.From.X, L.From.Y);
        C.LineTo(L.To.X, L.To.Y);
        std::set<std::pair<int, int>> Want;
        // The sign of each difference, -1, 0 or 1. One of the two is 0 for these lines, so the
        // loop below reaches the end point exactly and stops before adding it.
        const int Dx = (L.To.X > L.From.X) - (L.To.X < L.From.X),
                  Dy = (L.To.Y > L.From.Y) - (L.To.Y < L.From.Y);
        for (TPoint P = L.From; P.X != L.To.X || P.Y != L.To.Y; P.X += Dx, P.Y += Dy)
            if (Clip.Contains(P)) Want.insert({P.X, P.Y});
        EXPECT_EQ(Drawn(B), Want) << L.From.X << "," << L.From.Y << " to " << L.To.X << "," << L.To.Y;
        // Checks the expectation itself, so that an empty set cannot match a canvas that drew
        // nothing.
        EXPECT_EQ(Want.size(), L.From.Y == L.To.Y ? 3u : 4u);
    }
}

// The hover look of a 353 x 51 hot area at (24, 113) on the launcher's window, painted as its parent paints
// it: origin on the control, clip to its rectangle, two polylines of the raised box outline.
TEST(Canvas, RaisedBoxOutlineOfA353By51AreaIsExact) {
    const int W = 353, H = 51, L = 24, T = 113;
    TPixelBuffer B = Filled(401, 201);
    TCanvas C(B, TPoint{L, T}, Bounds(L, T, W, H));
    // Coordinates of the last pixels, 352 and 50, not the exclusive edges 353 and 51. Lines to the
    // edges themselves would fall outside the clip.
    const int l = 0, t = 0, r = W - 1, b = H - 1;
    C.Pen.Color = clBtnHighlight;
    const TPoint First[] = {{l, b}, {l, t}, {r, t}};
    C.Polyline(First);
    C.Pen.Color = clBtnShadow;
    // Starts at the upper right corner, which First left out, and stops short of the lower left
    // one, which First painted. So the upper right pixel is shadow and the lower left stays
    // highlight.
    const TPoint Second[] = {{r, t}, {r, b}, {l, b}};
    C.Polyline(Second);

    // The whole buffer is scanned, not just the area, so paint outside the control counts as wrong
    // too.
    int Wrong = 0;
    for (int Y = 0; Y < B.Height; ++Y)
        for (int X = 0; X < B.Width; ++X) {
            const int x = X - L, y = Y - T;
            std::uint32_t Want = Back;
            if (x == 0 && y >= 0 && y < H)
                Want = 0xFFFFFF;
            else if (y == 0 && x >= 0 && x <= W - 2)
                Want = 0xFFFFFF;
            if (x == W - 1 && y >= 0 && y < H)
                Want = 0x808080;
            else if (y == H - 1 && x >= 1 && x <= W - 1)
                Want = 0x808080;
            // Every wrong pixel is counted but only the first five are reported, to keep a failure
            // readable.
            if (B.At(X, Y) != Want && ++Wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the area is " << std::hex << B.At(X, Y);
        }
    EXPECT_EQ(Wrong, 0);
}

TEST(Canvas, OriginMovesAndClipLimitsEveryDrawingCall) {
    TPixelBuffer B = Filled(10, 10);
    // The clip is in buffer coordinates and is not shifted by the origin: columns 2 to 5 and rows
    // 3 to 6 remain.
    TCanvas C(B, TPoint{2, 3}, TRect{2, 3, 6, 7});
    C.Brush.Color = 0x0000FF;
    C.FillRect(TRect{-5, -5, 50, 50});
    std::set<std::pair<int, int>> Inside;
    for (int Y = 3; Y < 7; ++Y)
        for (int X = 2; X < 6; ++X)
            Inside.insert({X, Y});
    EXPECT_EQ(Drawn(B), Inside);
    EXPECT_EQ(B.At(2, 3), 0xFF0000u);

    // C goes on drawing into the same B, whose contents are replaced here, so the two halves of
    // the test do not mix.
    B = Filled(10, 10);
    C.Pen.Color = clWhite;
    C.MoveTo(-20, 1);
    C.LineTo(30, 1); // row 4 of the buffer, columns 2..5 only
    // With the origin added, the three points are (2, 3), (1, 3) and (6, 3). Only the first is
    // inside the clip: column 1 lies before it and column 6 is its exclusive right edge.
    C.SetPixel(0, 0, 0x111111);
    C.SetPixel(-1, 0, 0x111111);
    C.SetPixel(4, 0, 0x111111);
    EXPECT_EQ(Drawn(B).size(), 4u + 1u);
    EXPECT_EQ(B.At(2, 3), 0x111111u);
    EXPECT_EQ(B.At(5, 4), 0xFFFFFFu);
    EXPECT_EQ(B.At(6, 4), Back);
}

// A clip larger than the buffer must be cut to it, or the fill and the line below would write
// outside Pixels. ClipRect answers in buffer coordinates, here 0 to 4 despite the origin of -2.
TEST(Canvas, ClipIsKeptInsideTheBuffer) {
    TPixelBuffer B = Filled(4, 4);
    TCanvas C(B, TPoint{-2, -2}, TRect{-100, -100, 100, 100});
    EXPECT_EQ(C.ClipRect(), (TRect{0, 0, 4, 4}));
    C.Brush.Color = clBlack;
    C.FillRect(TRect{-1000, -1000, 1000, 1000});
    C.MoveTo(-50, -50);
    C.LineTo(60, 60);
    EXPECT_EQ(Drawn(B).size(), 16u);
}

TEST(Canvas, StretchDrawPixelsCoversTheDestinationOnly) {
    TPixelBuffer Source;
    Source.Resize(2, 2);
    Source.Pixels = {0xA, 0xB, 0xC, 0xD};
    TPixelBuffer B = Filled(6, 6);
    TCanvas C(B, TPoint{1, 1}, TRect{0, 0, 6, 6});
    C.StretchDrawPixels(TRect{0, 0, 4, 4}, Source);
    for (int Y = 0; Y < 6; ++Y)
        for (int X = 0; X < 6; ++X) {
            // The 4 x 4 destination at origin (1, 1) covers columns and rows 1 to 4, and each
            // source pixel becomes a 2 x 2 block. Column 3, for example, shows source column (3 -
            // 1) / 2 = 1.
            const bool In = X >= 1 && X < 5 && Y >= 1 && Y < 5;
            const std::uint32_t Want = In ? Source.At((X - 1) / 2, (Y - 1) / 2) : Back;
            EXPECT_EQ(B.At(X, Y), Want) << X << ", " << Y;
        }

    // The same size copies pixel for pixel; an empty destination draws nothing.
    TPixelBuffer Same = Filled(2, 2);
    TCanvas S(Same);
    S.StretchDrawPixels(TRect{0, 0, 2, 2}, Source);
    EXPECT_EQ(Same.Pixels, Source.Pixels);
    // The source has no pixels either, so the call must return without reading one.
    S.StretchDrawPixels(TRect{1, 1, 1, 2}, TPixelBuffer{});
}

// 400 x 200 onto 401 x 201: every pixel is a source pixel unmixed, each source column and row appears, and
// exactly one of each is repeated, so the picture keeps its sharpness.
TEST(Canvas, StretchingByOnePixelRepeatsOneColumnAndOneRow) {
    TPixelBuffer Source;
    Source.Resize(400, 200);
    // Each pixel holds its own position, column above bit 12 and row below: (399, 199) is
    // 0x18F0C7. A pixel of the result therefore tells where it came from, and a blended one would
    // give a false position.
    for (int Y = 0; Y < 200; ++Y)
        for (int X = 0; X < 400; ++X)
            Source.At(X, Y) = static_cast<std::uint32_t>(X << 12 | Y);
    TPixelBuffer B = Filled(401, 201);
    TCanvas C(B);
    C.StretchDrawPixels(TRect{0, 0, 401, 201}, Source);
    auto SourceX = [&](int X, int Y) { return static_cast<int>(B.At(X, Y) >> 12); };
    auto SourceY = [&](int X, int Y) { return static_cast<int>(B.At(X, Y) & 0xFFF); };
    int RepeatedColumns = 0, RepeatedRows = 0;
    for (int X = 0; X < 401; ++X) {
        // A column of the result must come from one source column all the way down, which lets the
        // checks after this look at row 0 alone.
        for (int Y = 1; Y < 201; ++Y)
            ASSERT_EQ(SourceX(X, Y), SourceX(X, 0));
        // A step of 0 repeats a source column and 1 moves to the next; anything else would skip a
        // column or go back. Column 0 has no predecessor, so its own source column stands in and
        // is not counted as a repeat.
        const int Step = X == 0 ? SourceX(0, 0) : SourceX(X, 0) - SourceX(X - 1, 0);
        ASSERT_TRUE(Step == 0 || Step == 1) << X;
        RepeatedColumns += Step == 0 && X > 0;
    }
    for (int Y = 0; Y < 201; ++Y) {
        const int Step = Y == 0 ? SourceY(0, 0) : SourceY(0, Y) - SourceY(0, Y - 1);
        ASSERT_TRUE(Step == 0 || Step == 1) << Y;
        RepeatedRows += Step == 0 && Y > 0;
    }
    // From column 0 to column 400 there are 400 steps. With one repeat the other 399 advance by
    // one, so ending at 399 means starting at 0, with no source column lost. The rows work out the
    // same way: 200 steps, ending at 199.
    EXPECT_EQ(SourceX(400, 0), 399);
    EXPECT_EQ(SourceY(0, 200), 199);
    EXPECT_EQ(RepeatedColumns, 1);
    EXPECT_EQ(RepeatedRows, 1);
}
