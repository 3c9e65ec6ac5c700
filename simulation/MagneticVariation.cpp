#include "MagneticVariation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kRows = 13;    // latitudes -60, -50, ... 60
constexpr int kColumns = 37; // longitudes -180, -170, ... 180 (180 repeats -180)

// clang-format off
constexpr std::int8_t kGrid[kRows][kColumns] = {
    { 46,  45,  44,  42,  41,  40,  38,  36,  33,  28,  23,  16,  10,   4,  -1,  -5,  -9, -14, -19, -26, -33, -40, -48, -55, -61, -66, -71, -74, -75, -72, -61, -25,  22,  40,  45,  47,  46}, // -60
    { 30,  30,  30,  30,  29,  29,  29,  29,  27,  24,  18,  11,   3,  -3,  -9, -12, -15, -17, -21, -26, -32, -39, -45, -51, -55, -57, -56, -53, -44, -31, -14,   0,  13,  21,  26,  29,  30}, // -50
    { 21,  22,  22,  22,  22,  22,  22,  22,  21,  18,  13,   5,  -3, -11, -17, -20, -21, -22, -23, -25, -29, -35, -40, -44, -45, -44, -40, -32, -22, -12,  -3,   3,   9,  14,  18,  20,  21}, // -40
    { 16,  17,  17,  17,  17,  17,  16,  16,  16,  13,   8,   0,  -9, -16, -21, -24, -25, -25, -23, -20, -21, -24, -28, -31, -31, -29, -24, -17,  -9,  -3,   0,   4,   7,  10,  13,  15,  16}, // -30
    { 12,  13,  13,  13,  13,  13,  12,  12,  11,   9,   3,  -4, -12, -19, -23, -24, -24, -22, -17, -12,  -9, -10, -13, -17, -18, -16, -13,  -8,  -3,   0,   1,   3,   6,   8,  10,  12,  12}, // -20
    { 10,  10,  10,  10,  10,  10,  10,   9,   9,   6,   0,  -6, -14, -20, -22, -22, -19, -15, -10,  -6,  -2,  -2,  -4,  -7,  -8,  -8,  -7,  -4,   0,   1,   1,   2,   4,   6,   8,  10,  10}, // -10
    {  9,   9,   9,   9,   9,   9,   8,   8,   7,   4,  -1,  -8, -15, -19, -20, -18, -14,  -9,  -5,  -2,   0,   1,   0,  -2,  -3,  -4,  -3,  -2,   0,   0,   0,   1,   3,   5,   7,   8,   9}, // 0
    {  8,   8,   8,   9,   9,   9,   8,   8,   6,   2,  -3,  -9, -15, -18, -17, -14, -10,  -6,  -2,   0,   1,   2,   2,   0,  -1,  -1,  -2,  -1,   0,   0,   0,   0,   1,   3,   5,   7,   8}, // 10
    {  8,   9,   9,  10,  10,  10,  10,   8,   5,   0,  -5, -11, -15, -16, -15, -12,  -8,  -4,  -1,   0,   2,   3,   2,   1,   0,   0,   0,   0,   0,  -1,  -2,  -2,  -1,   0,   3,   6,   8}, // 20
    {  6,   9,  10,  11,  12,  12,  11,   9,   5,   0,  -7, -12, -15, -15, -13, -10,  -7,  -3,   0,   1,   2,   3,   3,   3,   2,   1,   0,   0,  -1,  -3,  -4,  -5,  -5,  -2,   0,   3,   6}, // 30
    {  5,   8,  11,  13,  15,  15,  14,  11,   5,  -1,  -9, -14, -17, -16, -14, -11,  -7,  -3,   0,   1,   3,   4,   5,   5,   5,   4,   3,   1,  -1,  -4,  -7,  -8,  -8,  -6,  -2,   1,   5}, // 40
    {  4,   8,  12,  15,  17,  18,  16,  12,   5,  -3, -12, -18, -20, -19, -16, -13,  -8,  -4,  -1,   1,   4,   6,   8,   9,   9,   9,   7,   3,  -1,  -6, -10, -12, -11,  -9,  -5,   0,   4}, // 50
    {  3,   9,  14,  17,  20,  21,  19,  14,   4,  -8, -19, -25, -26, -25, -21, -17, -12,  -7,  -2,   1,   5,   9,  13,  15,  16,  16,  13,   7,   0,  -7, -12, -15, -14, -11,  -6,  -1,   3}, // 60
};
// clang-format on

constexpr float kStep = 0.1f;
constexpr float kLimit = 180.0f;

// The largest multiple of 10 that is not greater than the value.
float GridBase(float value)
{
    float base = std::floor(value / 10.0f) * 10.0f;
    if (base > value) // the division rounded up
        base -= 10.0f;
    return base;
}

} // namespace

float MagneticVariation(float latitude, float longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return 0.0f;

    // Longitude into [-180, 180): the column of -180 is also the column of 180.
    if (longitude < -180.0f || longitude >= 180.0f) {
        longitude = std::fmod(longitude + 180.0f, 360.0f);
        if (longitude < 0.0f)
            longitude += 360.0f;
        longitude -= 180.0f;
        if (longitude >= 180.0f) // rounding of a value just below -180
            longitude = -180.0f;
    }
    latitude = std::clamp(latitude, -90.0f, 90.0f);

    const float longitudeBase = GridBase(longitude);
    float latitudeBase;
    if (latitude >= 60.0f)
        latitudeBase = 50.0f;
    else if (latitude < -60.0f)
        latitudeBase = -60.0f;
    else
        latitudeBase = GridBase(latitude);

    const int row = std::clamp(static_cast<int>((latitudeBase + 60.0f) / 10.0f), 0, kRows - 2);
    const int column = std::clamp(static_cast<int>((longitudeBase + 180.0f) / 10.0f), 0, kColumns - 2);

    const float g00 = kGrid[row][column];
    const float g01 = kGrid[row][column + 1];
    const float g10 = kGrid[row + 1][column];
    const float g11 = kGrid[row + 1][column + 1];
    const float dx = (longitude - longitudeBase) * kStep;
    const float dy = (latitude - latitudeBase) * kStep;
    const float a = g00 + (g01 - g00) * dx;
    const float b = g10 + (g11 - g10) * dx;
    return std::clamp(a + (b - a) * dy, -kLimit, kLimit);
}
