// The magnetic variation grid: values at its nodes and between them, the
// extrapolation beyond 60 degrees, the wrap of longitudes and the inputs it
// refuses.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "MagneticVariation.h"

namespace {

TEST(MagneticVariation, CheckValues)
{
    const struct {
        const char* name;
        float latitude, longitude;
        float variation;
    } cases[] = {
        {"node 0N 0E", 0, 0, -5},
        {"node 50N 120W", 50, -120, 16},
        {"node 40S 20E", -40, 20, -29},
        {"half way along 10N from 80W to 70W", 10, -75, -6},
        {"the last node", 60, 180, 3},
        {"the first node", -60, -180, 46},
        {"70N extrapolated from 50N and 60N", 70, 180, 2},
        {"quarter cell", 15, 22.5f, 1.75f}, // rows 10 (1, 2) and 20 (2, 3)
        {"worked route, cycle 1", 10.000091544549f, 20.006122438617f, 1.0006214f},
        {"south of the grid", -70, 0, -17},      // -19 + (-21 - -19) x -1
        {"south pole", -90, 130, -100},          // -25 + 25 x -3
        {"extrapolation bounded", -90, 120, -180}, // -61 + 47 x -3 = -202
        {"latitude beyond the pole", -1000, 120, -180},
        {"north pole", 90, -90, -23},            // -3 + (-5) x 4
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MagneticVariation(c.latitude, c.longitude), c.variation, 1e-5) << c.name;
}

TEST(MagneticVariation, LongitudesWrapRoundTheWorld)
{
    const float longitudes[] = {-75, -5, 0, 12.5f, 179.5f, -179.5f};
    for (float longitude : longitudes)
        for (float turns : {-2.0f, -1.0f, 1.0f, 3.0f}) {
            const float wrapped = longitude + 360.0f * turns;
            EXPECT_NEAR(MagneticVariation(10, wrapped), MagneticVariation(10, longitude), 1e-3)
                << longitude << " + " << turns << " turns";
        }
    // 180 and -180 are the same meridian.
    EXPECT_NEAR(MagneticVariation(33, 180), MagneticVariation(33, -180), 1e-5);
}

TEST(MagneticVariation, RefusesWhatIsNotANumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(MagneticVariation(nan, 10), 0.0f);
    EXPECT_EQ(MagneticVariation(10, nan), 0.0f);
    EXPECT_EQ(MagneticVariation(inf, 10), 0.0f);
    EXPECT_EQ(MagneticVariation(10, -inf), 0.0f);
    // Huge but finite values stay on the grid.
    EXPECT_TRUE(std::isfinite(MagneticVariation(1e30f, 1e30f)));
    EXPECT_LE(std::fabs(MagneticVariation(-1e30f, -3e38f)), 180.0f);
}

} // namespace
