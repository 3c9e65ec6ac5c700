#pragma once
// The rules of the satellites and DOP dialog: what its OK writes into the
// satellite and DOP settings of the whole run (SatelliteDopSettings) from
// its twelve satellite rows and its fix choice.
//
// Threads: plain functions; any thread.
//
// This code needs no window toolkit.

#include <array>
#include <string>

#include "SatelliteDopSettings.h"

inline constexpr int kSatelliteRows = 12;
// The largest PDOP, HDOP and VDOP the dialog's spin controls give.
inline constexpr double kMaxDop = 60.0;

// One row of the dialog: its "Set" box and its three text fields.
struct SatelliteRowEntry {
    bool set = false;
    std::string elevation;
    std::string azimuth;
    std::string snr;
};
using SatelliteRows = std::array<SatelliteRowEntry, kSatelliteRows>;

// The rows a new dialog shows: row r (1 to 12) has elevation 29 + r,
// azimuth 209 + r and SNR 10 + r; the "Set" boxes are the saved ones.
SatelliteRows DefaultSatelliteRows(const std::array<bool, kSatelliteRows>& savedSetBoxes);

enum class FixChoice { TwoD, ThreeD, NotDefined };

// What OK does to the settings; returns the number of checked rows:
//   - the GSA part is cleared, and the GSA PRN of each checked row r is r;
//   - the "Set" boxes are saved (for the next dialog) and applied;
//   - the GSV part is cleared and the checked rows are packed from the first
//     satellite entry on, each with its row number as PRN and its fields
//     read as base-10 integers (empty: 0);
//   - "2D" gives fix mode 2 and the first 3 checked satellites in view, "3D"
//     fix mode 3 and the first 4, "Not Defined" the number of checked rows
//     as fix mode and all of them in view;
//   - the GSA fix type is the choice's: 2 for "2D", 3 for "3D", and for "Not
//     Defined" 3 with four or more satellites, else 2.
// The "Automatic" flag is left as it is.
int ApplySatelliteRows(SatelliteDopSettings& settings, const SatelliteRows& rows, FixChoice fix);
