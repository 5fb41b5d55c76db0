// The maths functions that the portable programs carry themselves give the C standard's answers, also at
// the edges where a simpler rounding goes wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

extern "C" long lround(double);
extern "C" float ceilf(float);

TEST(LeanRuntime, LroundRoundsHalfAwayFromZero) {
    const struct {
        double X;
        long Want;
    } Cases[] = {{0.0, 0},
                 {0.49999999999999994, 0},
                 {0.5, 1},
                 {-0.5, -1},
                 {2.5, 3},
                 {-2.5, -3},
                 {1.4999999, 1},
                 {-1.5, -2},
                 {4503599627370497.0, 4503599627370497}};
    for (const auto& C : Cases)
        EXPECT_EQ(lround(C.X), C.Want) << C.X;
}

TEST(LeanRuntime, CeilfRoundsUpAndKeepsTheSign) {
    const struct {
        float X, Want;
    } Cases[] = {{0.5f, 1.0f},
                 {-0.5f, -0.0f},
                 {-1.5f, -1.0f},
                 {1.0f, 1.0f},
                 {8388607.5f, 8388608.0f},
                 {-8388607.5f, -8388607.0f},
                 {1e30f, 1e30f},
                 {-0.0f, -0.0f}};
    for (const auto& C : Cases) {
        EXPECT_EQ(ceilf(C.X), C.Want) << C.X;
        EXPECT_EQ(std::signbit(ceilf(C.X)), std::signbit(C.Want)) << C.X;
    }
    EXPECT_TRUE(std::isnan(ceilf(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(ceilf(-std::numeric_limits<float>::infinity()), -std::numeric_limits<float>::infinity());
}
