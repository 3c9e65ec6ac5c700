#pragma once
// The satellite and dilution-of-precision state of the whole run, shared by
// every simulation panel's GSV and GSA sentences, and the GGA fix qualities.

#include <array>
#include <cstdint>

#include "SharedSnapshot.h"

struct SatelliteEntry {
    int32_t m_nPrn = 0;
    int32_t m_nElevation = 0;
    int32_t m_nAzimuth = 0;
    int32_t m_nSnr = 0;
};

// The satellites that one GSV group lists, in order.
struct ListedSatellites {
    std::array<SatelliteEntry, 12> m_aEntries{};
    int m_nCount = 0;
};

struct SatelliteDopSettings {
    // GSV part
    int32_t m_nFixMode = 2;           // 2 "2D", 3 "3D", else the number of checked rows
    int32_t m_nGsvMessageNumber = 0;  // the number of the GSV message composed, 1 to its total
    int32_t m_nGsvSatelliteCount = 3; // satellites in view: the number a GSV group lists
    std::array<SatelliteEntry, 12> m_aGsvSatellites{};

    // GSA part
    int32_t m_nGsaMode = 0;    // 1 manual ("M"), 2 automatic ("A")
    int32_t m_nGsaFixType = 0; // 1 none, 2 2D, 3 3D: the fix the dialog's choice gives
    std::array<int32_t, 12> m_aGsaPrn{};
    double m_dPdop = 0.0;
    double m_dHdop = 0.0;
    double m_dVdop = 0.0;

    std::array<bool, 12> m_abSavedSetBoxes{true, true, true};
    std::array<bool, 12> m_abSatelliteApplied{};
    bool m_bAutomatic = false;

    // Whether the GSV setter may copy satellite rows: at least one applied flag.
    bool AnySatelliteApplied() const
    {
        for (bool applied : m_abSatelliteApplied)
            if (applied)
                return true;
        return false;
    }

    // The satellites a GSV group lists and a GSA reports in use: while a
    // satellite is applied, the packed entries from the first on, no more
    // than the satellites in view and than the fix mode picks (3 for 2, 4
    // for 3, else all 12), leaving out entries without a PRN.
    ListedSatellites GsvSatellites() const;
    // The messages of that group: one per four satellites, at least one.
    int GsvMessageCount() const;
    // The GSA PRN fields of those satellites: each where m_aGsaPrn holds it
    // (its row), else in the first free place; every other field 0.
    std::array<int32_t, 12> GsaPrnsInUse() const;
    // Whether a satellites dialog has set them in this run: it always
    // chooses a fix (2D or 3D), which the defaults leave at 0.
    bool SetInDialog() const { return m_nGsaFixType != 0; }
};

// The settings of the whole run as the satellites dialog writes them and the
// simulations read them while they run: a copy out (Get) and a change in
// (Update), under the record's own lock; any thread. A simulation reads them
// once per cycle, for its GGA, GSV and GSA alike, so a change takes effect
// at its next cycle.
using CSharedSatelliteDop = CSharedSnapshot<SatelliteDopSettings>;

enum GpsFixQuality {
    GPS_FIX_NOT_AVAILABLE = 0,
    GPS_FIX_GPS = 1,
    GPS_FIX_DIFFERENTIAL = 2,
    GPS_FIX_PPS = 3,
    GPS_FIX_RTK = 4,
    GPS_FIX_FLOAT_RTK = 5,
    GPS_FIX_ESTIMATED = 6,
    GPS_FIX_MANUAL = 7,
    GPS_FIX_SIMULATION = 8,
};

// The choice text of a fix quality ("Fix not available" ... "Simulation mode");
// an empty text for a value outside 0 to 8.
const char* GpsFixQualityText(int quality);
