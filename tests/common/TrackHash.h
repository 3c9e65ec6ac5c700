#pragma once
// A hash of a track's bits, for tests and benchmarks that check that a load
// gives the same track as before, to the last bit.

#include <cstdint>
#include <cstring>
#include <vector>

#include "GreatCircle.h"

// FNV-1a over each latitude and longitude in order: equal only for the
// same fixes, to the last bit, in the same order (barring a collision).
inline std::uint64_t TrackHash(const std::vector<GeoPoint>& track)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const GeoPoint& fix : track) {
        for (const double value : {fix.latitude, fix.longitude}) {
            unsigned char bytes[sizeof value];
            std::memcpy(bytes, &value, sizeof value);
            for (const unsigned char byte : bytes)
                hash = (hash ^ byte) * 1099511628211ull;
        }
    }
    return hash;
}
