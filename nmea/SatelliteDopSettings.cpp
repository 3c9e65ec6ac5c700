#include "SatelliteDopSettings.h"

const char* GpsFixQualityText(int quality)
{
    static const char* const kTexts[] = {
        "Fix not available",   "GPS fix",         "Differential GPS fix", "PPS fix",        "Real Time Kinematic",
        "Float RTK",           "Estimated (dead reckoning)", "Manual input mode", "Simulation mode",
    };
    if (quality < 0 || quality > 8)
        return "";
    return kTexts[quality];
}
