#include "support/HoverFixture.h"

namespace {
class BevelPixelsTest : public HoverFormTest {
  protected:
    // Every pixel of the control's rectangle (and one around it), as presented, against the expected ones.
    void ExpectPixels(const TBevel* B, const std::function<std::uint32_t(int, int)>& Expected) {
        const int W = B->Width(), H2 = B->Height();
        int Wrong = 0;
        for (int Y = -1; Y <= H2; ++Y)
            for (int X = -1; X <= W; ++X) {
                const bool In = X >= 0 && Y >= 0 && X < W && Y < H2;
                const std::uint32_t Want = In ? Expected(X, Y) : Face;
                const std::uint32_t Got = H->Pixel(F->Handle(), B->Left() + X, B->Top() + Y);
                if (Got != Want && ++Wrong <= 5)
                    ADD_FAILURE() << "pixel (" << X << ", " << Y << "): " << std::hex << Got << " not "
                                  << Want;
            }
        EXPECT_EQ(Wrong, 0);
    }
};

// The 353 x 51 hot area under the pointer: highlight on the left column and the top row up to x = 351,
// shadow on the right column and the bottom row from x = 1.
TEST_F(BevelPixelsTest, HoverLook) {
    THoverBevel* B = F->HoverBevel1;
    MoveTo(F.get(), 100, 130);
    ASSERT_EQ(B->Width(), 353);
    ASSERT_EQ(B->Height(), 51);
    ExpectPixels(B, [](int X, int Y) -> std::uint32_t {
        if (X == 352 || (Y == 50 && X >= 1)) return Shadow;
        if (X == 0 || (Y == 0 && X <= 351)) return Highlight;
        return Face;
    });
    EXPECT_EQ(H->Pixel(F->Handle(), 24 + 352, 113), Shadow);       // top-right corner: the right column
    EXPECT_EQ(H->Pixel(F->Handle(), 24 + 0, 113 + 50), Highlight); // bottom-left corner: the left column
}

// Pressed: a shadow outline (0,0)-(351,49) over a highlight outline (1,1)-(352,50); the shadow covers the
// two highlight pixels (351,1) and (1,49); (352,0) and (0,50) are not drawn.
TEST_F(BevelPixelsTest, PressedLook) {
    THoverBevel* B = F->HoverBevel1;
    MoveTo(F.get(), 100, 130);
    Press();
    ExpectPixels(B, [](int X, int Y) -> std::uint32_t {
        const bool OnShadow = ((X == 0 || X == 351) && Y <= 49) || ((Y == 0 || Y == 49) && X <= 351);
        const bool OnLight = ((X == 1 || X == 352) && Y >= 1) || ((Y == 1 || Y == 50) && X >= 1);
        return OnShadow ? Shadow : OnLight ? Highlight : Face;
    });
    EXPECT_EQ(H->Pixel(F->Handle(), 24 + 351, 113 + 1), Shadow);
    EXPECT_EQ(H->Pixel(F->Handle(), 24 + 1, 113 + 49), Shadow);
    EXPECT_EQ(H->Pixel(F->Handle(), 24 + 352, 113), Face);
    EXPECT_EQ(H->Pixel(F->Handle(), 24, 113 + 50), Face);
}

TEST_F(BevelPixelsTest, AtRestDrawsNothingAndLeavingRestoresTheBackground) {
    THoverBevel* B = F->HoverBevel0;
    ExpectPixels(B, [](int, int) { return Face; });
    MoveTo(F.get(), 100, 80);
    MoveTo(F.get(), 100, 110); // the strip between the two large areas
    EXPECT_EQ(Look(B), AtRest);
    ExpectPixels(B, [](int, int) { return Face; });
}

TEST_F(BevelPixelsTest, SingleLineShapes) {
    auto* B = new TBevel(F.get());
    B->SetParent(F.get());
    B->SetBounds(10, 10, 20, 10);
    B->SetShape(bsTopLine);
    F->Update();
    EXPECT_EQ(H->Pixel(F->Handle(), 10, 10), Shadow);
    EXPECT_EQ(H->Pixel(F->Handle(), 29, 11), Highlight);
    B->SetShape(bsRightLine);
    B->SetStyle(bsRaised);
    F->Update();
    EXPECT_EQ(H->Pixel(F->Handle(), 28, 10), Highlight);
    EXPECT_EQ(H->Pixel(F->Handle(), 29, 19), Shadow);
    EXPECT_EQ(H->Pixel(F->Handle(), 10, 10), Face);
}
} // namespace
