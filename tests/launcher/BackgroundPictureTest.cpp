// The launcher's picture must be exactly the kind of JPEG the window's layout was made for: baseline JFIF,
// 400 x 200, 2x2 luma and 1x1 chroma sampling, the standard Huffman tables, one scan and no thumbnail.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct TSegment {
    std::uint8_t Marker;
    std::vector<std::uint8_t> Data; // without marker and length
};

std::vector<TSegment> ReadSegments(const std::vector<std::uint8_t>& J) {
    std::vector<TSegment> Segments;
    size_t I = 2;
    while (I + 4 <= J.size()) {
        std::uint8_t Marker = J[I + 1];
        if (J[I] != 0xFF || Marker == 0xD9) break;
        size_t Length = J[I + 2] << 8 | J[I + 3];
        Segments.push_back({Marker, {J.begin() + I + 4, J.begin() + I + 2 + Length}});
        I += 2 + Length;
        if (Marker == 0xDA) { // skip the entropy-coded data up to the next real marker
            while (I + 1 < J.size() &&
                   !(J[I] == 0xFF && J[I + 1] != 0 && (J[I + 1] < 0xD0 || J[I + 1] > 0xD7)))
                ++I;
        }
    }
    return Segments;
}

} // namespace

TEST(BackgroundPicture, IsTheBaselineJfifTheLayoutExpects) {
    std::ifstream File(BACKGROUND_JPG, std::ios::binary);
    std::vector<std::uint8_t> J{std::istreambuf_iterator<char>(File), {}};
    ASSERT_GT(J.size(), 4u);
    ASSERT_EQ(J[0], 0xFF);
    ASSERT_EQ(J[1], 0xD8);
    ASSERT_EQ(J[J.size() - 2], 0xFF);
    ASSERT_EQ(J[J.size() - 1], 0xD9);

    int Quant = 0, Scans = 0, Frames = 0;
    std::vector<std::array<std::uint8_t, 17>> Huffman; // class/id then the 16 code counts
    auto Segments = ReadSegments(J);
    ASSERT_FALSE(Segments.empty());
    ASSERT_EQ(Segments[0].Marker, 0xE0) << "JFIF header first";
    const auto& App0 = Segments[0].Data;
    ASSERT_EQ(App0.size(), 14u);
    EXPECT_EQ(std::string(App0.begin(), App0.begin() + 5), std::string("JFIF\0", 5));
    EXPECT_EQ(App0[5], 1);
    EXPECT_EQ(App0[6], 1); // version 1.01
    EXPECT_EQ(App0[7], 1); // dots per inch
    EXPECT_EQ(App0[8] << 8 | App0[9], 72);
    EXPECT_EQ(App0[10] << 8 | App0[11], 72);
    EXPECT_EQ(App0[12], 0); // no thumbnail
    EXPECT_EQ(App0[13], 0);

    for (const auto& S : Segments) {
        switch (S.Marker) {
        case 0xDB:
            for (size_t I = 0; I < S.Data.size(); I += 65, ++Quant)
                EXPECT_EQ(S.Data[I] >> 4, 0) << "8-bit table";
            break;
        case 0xC4:
            for (size_t I = 0; I < S.Data.size();) {
                std::array<std::uint8_t, 17> H;
                std::copy_n(S.Data.begin() + I, 17, H.begin());
                size_t Values = 0;
                for (int K = 1; K <= 16; ++K)
                    Values += H[K];
                Huffman.push_back(H);
                I += 17 + Values;
            }
            break;
        case 0xC0: {
            ++Frames;
            const auto& F = S.Data;
            EXPECT_EQ(F[0], 8);
            EXPECT_EQ(F[1] << 8 | F[2], 200);
            EXPECT_EQ(F[3] << 8 | F[4], 400);
            ASSERT_EQ(F[5], 3);
            EXPECT_EQ(F[7], 0x22);
            EXPECT_EQ(F[10], 0x11);
            EXPECT_EQ(F[13], 0x11);
            break;
        }
        case 0xDA:
            ++Scans;
            break;
        case 0xE0:
        case 0xDD:
            break;
        default:
            ADD_FAILURE() << "unexpected marker 0x" << std::hex << int(S.Marker); // progressive, EXIF, ...
        }
    }
    EXPECT_EQ(Frames, 1);
    EXPECT_EQ(Quant, 2);
    EXPECT_EQ(Scans, 1);

    // The code counts of the four tables of the JPEG standard's Annex K.
    const std::array<std::array<std::uint8_t, 17>, 4> Standard = {{
        {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D},
        {0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
        {0x11, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    }};
    ASSERT_EQ(Huffman.size(), 4u);
    for (const auto& S : Standard)
        EXPECT_NE(std::find(Huffman.begin(), Huffman.end(), S), Huffman.end()) << "table " << int(S[0]);
}
