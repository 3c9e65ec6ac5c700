#include "SatelliteDopEntry.h"

#include <algorithm>

#include "TextFormat.h"

SatelliteRows DefaultSatelliteRows(const std::array<bool, kSatelliteRows>& savedSetBoxes)
{
    SatelliteRows rows;
    for (int r = 1; r <= kSatelliteRows; ++r) {
        SatelliteRowEntry& row = rows[r - 1];
        row.set = savedSetBoxes[r - 1];
        row.elevation = std::to_string(29 + r);
        row.azimuth = std::to_string(209 + r);
        row.snr = std::to_string(10 + r);
    }
    return rows;
}

int ApplySatelliteRows(SatelliteDopSettings& settings, const SatelliteRows& rows, FixChoice fix)
{
    settings.m_nGsaMode = 0;
    settings.m_nGsaFixType = 0;
    settings.m_aGsaPrn = {};
    settings.m_dPdop = settings.m_dHdop = settings.m_dVdop = 0.0;
    for (int r = 0; r < kSatelliteRows; ++r) {
        settings.m_aGsaPrn[r] = rows[r].set ? r + 1 : 0;
        settings.m_abSavedSetBoxes[r] = rows[r].set;
    }

    settings.m_nFixMode = 0;
    settings.m_nGsvMessageNumber = 0;
    settings.m_nGsvSatelliteCount = 0;
    settings.m_aGsvSatellites = {};
    int checked = 0;
    for (int r = 0; r < kSatelliteRows; ++r) {
        if (!rows[r].set)
            continue;
        SatelliteEntry& entry = settings.m_aGsvSatellites[checked++];
        entry.m_nPrn = r + 1;
        entry.m_nElevation = TextToInt(rows[r].elevation);
        entry.m_nAzimuth = TextToInt(rows[r].azimuth);
        entry.m_nSnr = TextToInt(rows[r].snr);
    }

    for (int r = 0; r < kSatelliteRows; ++r)
        settings.m_abSatelliteApplied[r] = rows[r].set;
    switch (fix) {
    case FixChoice::TwoD:
        settings.m_nFixMode = 2;
        settings.m_nGsvSatelliteCount = std::min(checked, 3);
        settings.m_nGsaFixType = 2;
        break;
    case FixChoice::ThreeD:
        settings.m_nFixMode = 3;
        settings.m_nGsvSatelliteCount = std::min(checked, 4);
        settings.m_nGsaFixType = 3;
        break;
    case FixChoice::NotDefined:
        settings.m_nFixMode = checked;
        settings.m_nGsvSatelliteCount = checked;
        settings.m_nGsaFixType = checked >= 4 ? 3 : 2;
        break;
    }
    return checked;
}
