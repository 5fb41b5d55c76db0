#include "vcl/Graphics.h"
#include "vcl/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#endif

namespace {
constexpr std::uint32_t Sentinel = 0x5A5A5A;

std::vector<std::uint8_t> Fixture(const char* Name) {
    const auto Bytes = Resources::Find(Name);
    return {Bytes.begin(), Bytes.end()};
}

// JPEG is lossy: a colour counts as kept when each channel is within Tolerance.
::testing::AssertionResult Near(std::uint32_t Got, std::uint32_t Want, int Tolerance = 24) {
    for (int Shift : {16, 8, 0}) {
        const int G = (Got >> Shift) & 0xFF, W = (Want >> Shift) & 0xFF;
        if (std::abs(G - W) > Tolerance)
            return ::testing::AssertionFailure() << std::hex << Got << " is not near " << Want;
    }
    return ::testing::AssertionSuccess();
}

std::string DecodeError(std::vector<std::uint8_t> Bytes) {
    TJPEGImage Image;
    Image.LoadFromBytes(Bytes);
    try {
        Image.Bitmap();
    } catch (const EJPEG& E) {
        return E.Message();
    }
    return "no error";
}
} // namespace

TEST(JPEGImage, DecodesColourPictureToRgb) {
    TJPEGImage Image;
    Image.LoadFromBytes(Fixture("quarters.jpg"));
    EXPECT_FALSE(Image.Empty());
    EXPECT_EQ(Image.Width(), 400);
    EXPECT_EQ(Image.Height(), 200);
    const TPixelBuffer& B = Image.Bitmap();
    EXPECT_TRUE(Near(B.At(0, 0), 0xFF0000));
    EXPECT_TRUE(Near(B.At(399, 0), 0x00FF00));
    EXPECT_TRUE(Near(B.At(0, 199), 0x0000FF));
    EXPECT_TRUE(Near(B.At(399, 199), 0xFFFF00));
    EXPECT_TRUE(Near(B.At(200, 100), 0xFFFFFF));
}

TEST(JPEGImage, DecodesGrayscaleToEqualChannels) {
    TJPEGImage Image;
    Image.LoadFromBytes(Fixture("gray.jpg"));
    const TPixelBuffer& B = Image.Bitmap();
    ASSERT_EQ(B.Width, 64);
    ASSERT_EQ(B.Height, 8);
    for (int X : {0, 31, 63}) {
        const std::uint32_t P = B.At(X, 4);
        EXPECT_EQ(P >> 16, P & 0xFF);
        EXPECT_EQ((P >> 8) & 0xFF, P & 0xFF);
    }
    EXPECT_TRUE(Near(B.At(0, 4), 0x000000, 8));
    EXPECT_TRUE(Near(B.At(63, 4), 0xFFFFFF, 8));
}

// The launcher draws its 400 x 200 picture over a 401 x 201 client area.
TEST(JPEGImage, StretchedOnePixelWiderAndHigherKeepsItsLook) {
    TJPEGImage Image;
    Image.LoadFromBytes(Fixture("quarters.jpg"));
    TPixelBuffer Window;
    Window.Resize(403, 203);
    std::fill(Window.Pixels.begin(), Window.Pixels.end(), Sentinel);
    TCanvas Canvas(Window, TPoint{1, 1}, TRect{1, 1, 402, 202});
    Canvas.StretchDraw(TRect{0, 0, 401, 201}, Image);

    EXPECT_TRUE(Near(Window.At(1, 1), 0xFF0000));
    EXPECT_TRUE(Near(Window.At(401, 1), 0x00FF00));
    EXPECT_TRUE(Near(Window.At(1, 201), 0x0000FF));
    EXPECT_TRUE(Near(Window.At(401, 201), 0xFFFF00));
    EXPECT_TRUE(Near(Window.At(201, 101), 0xFFFFFF));
    // Every pixel of the client area is painted, and nothing around it.
    int Unpainted = 0, Outside = 0;
    for (int Y = 0; Y < 203; ++Y)
        for (int X = 0; X < 403; ++X) {
            const bool In = X >= 1 && X <= 401 && Y >= 1 && Y <= 201;
            (In ? Unpainted : Outside) += (Window.At(X, Y) == Sentinel) == In;
        }
    EXPECT_EQ(Unpainted, 0);
    EXPECT_EQ(Outside, 0);
}

// The first draw stretches rows as the decoder gives them, later ones draw from the kept picture: the same
// pixels either way, stretched, shrunk or clipped.
TEST(JPEGImage, FirstDrawFromTheDecoderEqualsLaterDraws) {
    const struct {
        TRect Dest, Clip;
    } Cases[] = {
        {{0, 0, 401, 201}, {0, 0, 401, 201}},      // the launcher's stretch
        {{3, 5, 176, 96}, {0, 0, 401, 201}},       // shrunk
        {{-40, -7, 900, 450}, {50, 20, 230, 121}}, // enlarged, clipped on every side
        {{0, 0, 401, 201}, {120, 150, 300, 151}},  // one row
    };
    for (const auto& C : Cases) {
        TPixelBuffer First, Later;
        for (TPixelBuffer* B : {&First, &Later}) {
            B->Resize(401, 201);
            std::fill(B->Pixels.begin(), B->Pixels.end(), Sentinel);
        }
        TJPEGImage Image;
        Image.LoadFromBytes(Fixture("quarters.jpg"));
        TCanvas(First, TPoint{0, 0}, C.Clip).StretchDraw(C.Dest, Image);
        TCanvas(Later, TPoint{0, 0}, C.Clip).StretchDraw(C.Dest, Image);
        EXPECT_TRUE(First.Pixels == Later.Pixels) << C.Dest.Left << "," << C.Dest.Top;
        EXPECT_NE(std::count(First.Pixels.begin(), First.Pixels.end(), Sentinel), 401 * 201);
    }
    // A damaged picture is refused by its first draw too.
    TJPEGImage Damaged;
    const auto Good = Fixture("quarters.jpg");
    Damaged.LoadFromBytes(std::span(Good).first(Good.size() / 2));
    TPixelBuffer Window;
    Window.Resize(40, 20);
    TCanvas Canvas(Window);
    EXPECT_THROW(Canvas.StretchDraw(TRect{0, 0, 40, 20}, Damaged), EJPEG);
}

// The launcher's picture is decoded on a thread of its own while the program connects to the display.
TEST(JPEGImage, PictureDecodedAheadDrawsAsOneDecodedWhenDrawn) {
    const auto Embedded = Resources::Find("quarters.jpg");
#ifndef _WIN32
    sigset_t Before, After;
    pthread_sigmask(SIG_BLOCK, nullptr, &Before);
#endif
    TJPEGImage::DecodeAhead(Embedded);
#ifndef _WIN32
    pthread_sigmask(SIG_BLOCK, nullptr, &After);
    for (int Signal : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EQ(sigismember(&After, Signal), sigismember(&Before, Signal))
            << "the caller's signals stay its own";
#endif
    TJPEGImage Ahead, Again, Copied;
    Ahead.LoadFromBytes(Embedded);
    Again.LoadFromBytes(Embedded); // the decoding is taken once; this one decodes for itself
    Copied.LoadFromBytes(Fixture("quarters.jpg"));
    std::vector<TPixelBuffer> Drawn(3);
    TJPEGImage* Images[] = {&Ahead, &Again, &Copied};
    for (int I = 0; I < 3; ++I) {
        Drawn[I].Resize(401, 201);
        TCanvas(Drawn[I]).StretchDraw(TRect{0, 0, 401, 201}, *Images[I]);
    }
    EXPECT_TRUE(Drawn[0].Pixels == Drawn[2].Pixels);
    EXPECT_TRUE(Drawn[1].Pixels == Drawn[2].Pixels);
    EXPECT_EQ(Ahead.Width(), 400);
}

TEST(JPEGImage, DamagedPictureDecodedAheadRaisesItsErrorWhereItIsUsed) {
    const std::vector<std::uint8_t> Good = Fixture("quarters.jpg");
    static const std::vector<std::uint8_t> Cut(Good.begin(), Good.begin() + Good.size() / 2);
    TJPEGImage::DecodeAhead(Cut);
    TJPEGImage Image;
    Image.LoadFromBytes(Cut);
    TPixelBuffer Window;
    Window.Resize(40, 20);
    try {
        TCanvas(Window).StretchDraw(TRect{0, 0, 40, 20}, Image);
        ADD_FAILURE() << "no error";
    } catch (const EJPEG& E) {
        EXPECT_EQ(E.Message(), "JPEG error: Premature end of JPEG file");
    }
    EXPECT_THROW(Image.Width(), EJPEG); // and again, decoded in place
}

TEST(JPEGImage, DamagedPictureRaisesEjpegWithLibjpegsWords) {
    const std::vector<std::uint8_t> Good = Fixture("quarters.jpg");
    ASSERT_GT(Good.size(), 1000u);
    auto Truncated = [&](size_t N) { return std::vector<std::uint8_t>(Good.begin(), Good.begin() + N); };
    auto Flipped = [&](size_t At, std::uint8_t Value) {
        auto Bytes = Good;
        Bytes[At] = Value;
        return Bytes;
    };
    // The frame header's height and width, found from its marker.
    size_t Sof = 0;
    while (Sof + 1 < Good.size() && !(Good[Sof] == 0xFF && Good[Sof + 1] == 0xC0))
        ++Sof;
    ASSERT_LT(Sof + 9, Good.size());
    auto Huge = Good;
    Huge[Sof + 5] = Huge[Sof + 7] = 0x4E; // 20000 x 20000
    Huge[Sof + 6] = Huge[Sof + 8] = 0x20;
    auto Zero = Good;
    Zero[Sof + 5] = Zero[Sof + 6] = 0;

    const struct {
        const char* What;
        std::vector<std::uint8_t> Bytes;
        const char* Message;
    } Cases[] = {
        {"cut in the middle", Truncated(Good.size() / 2), "JPEG error: Premature end of JPEG file"},
        {"cut in the header", Truncated(300), "JPEG error: Premature end of JPEG file"},
        {"first byte flipped", Flipped(0, 0x00), "JPEG error: Not a JPEG file: starts with 0x00 0xd8"},
        {"frame marker flipped to lossless", Flipped(Sof + 1, 0xC3),
         "JPEG error: Unsupported JPEG process: SOF type 0xc3"},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}, "JPEG error: Not a JPEG file: starts with 0x68 0x65"},
        {"20000 x 20000 pixels", Huge, "JPEG error: Picture too large: 20000 x 20000 pixels"},
        {"height 0", Zero, "JPEG error: Empty JPEG image (DNL not supported)"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(DecodeError(C.Bytes), C.Message) << C.What;
}

TEST(JPEGImage, ScrambledScanDataFailsWithoutCrashing) {
    std::vector<std::uint8_t> Bytes = Fixture("quarters.jpg");
    for (size_t I = Bytes.size() / 2; I < Bytes.size() / 2 + 64; ++I)
        Bytes[I] = static_cast<std::uint8_t>(I * 37);
    const std::string Message = DecodeError(Bytes);
    EXPECT_EQ(Message.rfind("JPEG error: ", 0), 0u) << Message;
}

TEST(JPEGImage, FailedDecodeFailsAgainAndLoadingGoodBytesRecovers) {
    TJPEGImage Image;
    const std::vector<std::uint8_t> Good = Fixture("quarters.jpg");
    Image.LoadFromBytes(std::vector<std::uint8_t>(Good.begin(), Good.begin() + 500));
    EXPECT_THROW(Image.Width(), EJPEG);
    EXPECT_THROW(Image.Height(), EJPEG);
    Image.LoadFromBytes(Good);
    EXPECT_EQ(Image.Width(), 400);
}

TEST(JPEGImage, EmptyPictureDrawsNothing) {
    TJPEGImage Image;
    EXPECT_TRUE(Image.Empty());
    EXPECT_EQ(Image.Width(), 0);
    TPixelBuffer B;
    B.Resize(4, 4);
    TCanvas Canvas(B);
    Canvas.StretchDraw(TRect{0, 0, 4, 4}, Image);
    EXPECT_EQ(B.Pixels, std::vector<std::uint32_t>(16, 0));
}
