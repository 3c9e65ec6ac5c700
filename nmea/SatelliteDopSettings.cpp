#include "SatelliteDopSettings.h"

#include <algorithm>

ListedSatellites SatelliteDopSettings::GsvSatellites() const
{
    ListedSatellites listed;
    if (!AnySatelliteApplied())
        return listed;
    const int picked = m_nFixMode == 2 ? 3 : m_nFixMode == 3 ? 4 : 12;
    const int rows = std::clamp(std::min(picked, m_nGsvSatelliteCount), 0, 12);
    for (int i = 0; i < rows; ++i)
        if (m_aGsvSatellites[i].m_nPrn != 0)
            listed.m_aEntries[listed.m_nCount++] = m_aGsvSatellites[i];
    return listed;
}

int SatelliteDopSettings::GsvMessageCount() const
{
    return std::max(1, (GsvSatellites().m_nCount + 3) / 4);
}

std::array<int32_t, 12> SatelliteDopSettings::GsaPrnsInUse() const
{
    const ListedSatellites listed = GsvSatellites();
    std::array<int32_t, 12> prns{};
    std::array<bool, 12> placed{};
    // First each satellite in the place of its row, then the others in the
    // places left, so that none takes another's row.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < listed.m_nCount; ++i)
            for (int place = 0; place < 12 && !placed[i]; ++place)
                if (prns[place] == 0 && (pass == 1 || m_aGsaPrn[place] == listed.m_aEntries[i].m_nPrn)) {
                    prns[place] = listed.m_aEntries[i].m_nPrn;
                    placed[i] = true;
                }
    return prns;
}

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
