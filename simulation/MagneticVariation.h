#pragma once
// The magnetic variation (declination) at a position, from a fixed world
// grid of whole-degree values 10 degrees apart (latitudes -60 to 60,
// longitudes -180 to 180), interpolated bilinearly in single precision.
// Latitudes beyond +-60 are extrapolated from the two outermost rows.
//
// Threads: a plain function without state; any thread.

// Degrees, east positive, west negative. The longitude is first brought into
// [-180, 180) and the latitude into [-90, 90], so no position reads outside
// the grid; an extrapolated value is bounded to +-180. A latitude or
// longitude that is not a number (or infinite) gives 0.
float MagneticVariation(float latitude, float longitude);
