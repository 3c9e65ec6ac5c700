// What the satellites and DOP dialog's OK writes into the satellite and DOP
// settings of the run.
#include <gtest/gtest.h>

#include "SatelliteDopEntry.h"

namespace {

SatelliteRows Checked(std::initializer_list<int> rows)
{
    SatelliteRows all = DefaultSatelliteRows({});
    for (int row : rows)
        all[row - 1].set = true;
    return all;
}

// A record that an earlier OK and a running simulation have written to.
SatelliteDopSettings Used()
{
    SatelliteDopSettings settings;
    settings.m_nGsvMessageNumber = 3;
    settings.m_nGsaMode = 2;
    settings.m_nGsaFixType = 3;
    settings.m_dPdop = settings.m_dHdop = settings.m_dVdop = 1.5;
    settings.m_aGsaPrn.fill(7);
    settings.m_aGsvSatellites.fill({7, 7, 7, 7});
    settings.m_abSatelliteApplied.fill(true);
    settings.m_bAutomatic = true;
    return settings;
}

} // namespace

TEST(SatelliteDopEntry, TheDefaultRows)
{
    const SatelliteRows rows = DefaultSatelliteRows(SatelliteDopSettings().m_abSavedSetBoxes);
    EXPECT_TRUE(rows[0].set && rows[1].set && rows[2].set);
    EXPECT_FALSE(rows[3].set || rows[11].set);
    EXPECT_EQ(rows[0].elevation, "30");
    EXPECT_EQ(rows[0].azimuth, "210");
    EXPECT_EQ(rows[0].snr, "11");
    EXPECT_EQ(rows[11].elevation, "41");
    EXPECT_EQ(rows[11].azimuth, "221");
    EXPECT_EQ(rows[11].snr, "22");
}

TEST(SatelliteDopEntry, RowsTwoFiveAndNine)
{
    SatelliteDopSettings settings = Used();
    EXPECT_EQ(ApplySatelliteRows(settings, Checked({2, 5, 9}), FixChoice::TwoD), 3);

    // GSV: the checked rows packed from the first entry, the rest zero.
    const SatelliteEntry expected[] = {{2, 31, 211, 12}, {5, 34, 214, 15}, {9, 38, 218, 19}};
    for (int i = 0; i < 12; ++i) {
        const SatelliteEntry& entry = settings.m_aGsvSatellites[i];
        const SatelliteEntry want = i < 3 ? expected[i] : SatelliteEntry{};
        EXPECT_EQ(entry.m_nPrn, want.m_nPrn) << i;
        EXPECT_EQ(entry.m_nElevation, want.m_nElevation) << i;
        EXPECT_EQ(entry.m_nAzimuth, want.m_nAzimuth) << i;
        EXPECT_EQ(entry.m_nSnr, want.m_nSnr) << i;
    }
    EXPECT_EQ(settings.m_nFixMode, 2);
    EXPECT_EQ(settings.m_nGsvSatelliteCount, 3);
    EXPECT_EQ(settings.m_nGsvMessageNumber, 0);

    // GSA: each checked row's number in its own place.
    const std::array<int32_t, 12> prns{0, 2, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(settings.m_aGsaPrn, prns);
    EXPECT_EQ(settings.m_nGsaMode, 0);
    EXPECT_EQ(settings.m_nGsaFixType, 2) << "the 2D choice's fix";
    EXPECT_EQ(settings.m_dPdop, 0.0);

    const std::array<bool, 12> set{false, true, false, false, true, false, false, false, true, false, false, false};
    EXPECT_EQ(settings.m_abSavedSetBoxes, set);
    EXPECT_EQ(settings.m_abSatelliteApplied, set);
    EXPECT_TRUE(settings.m_bAutomatic) << "OK leaves the automatic flag to its box";
}

TEST(SatelliteDopEntry, TheFixChoice)
{
    // In view: the satellites the choice lists. The GSA fix: the choice's,
    // and for "Not Defined" 3D from four satellites on.
    const struct {
        std::initializer_list<int> rows;
        FixChoice fix;
        int fixMode, inView, gsaFix;
    } cases[] = {
        {{1, 2, 3}, FixChoice::ThreeD, 3, 3, 3},
        {{1, 2, 3, 4, 5}, FixChoice::ThreeD, 3, 4, 3},
        {{1, 2, 3, 4, 5, 6, 7, 8}, FixChoice::TwoD, 2, 3, 2},
        {{1, 2, 3, 4, 5}, FixChoice::NotDefined, 5, 5, 3},
        {{1, 2, 3, 4}, FixChoice::NotDefined, 4, 4, 3},
        {{2, 5, 9}, FixChoice::NotDefined, 3, 3, 2},
        {{4, 7}, FixChoice::NotDefined, 2, 2, 2},
        {{}, FixChoice::TwoD, 2, 0, 2},
    };
    for (const auto& c : cases) {
        SatelliteDopSettings settings = Used();
        EXPECT_EQ(ApplySatelliteRows(settings, Checked(c.rows), c.fix), static_cast<int>(c.rows.size()));
        EXPECT_EQ(settings.m_nFixMode, c.fixMode);
        EXPECT_EQ(settings.m_nGsvSatelliteCount, c.inView);
        EXPECT_EQ(settings.GsvSatellites().m_nCount, c.inView);
        EXPECT_EQ(settings.m_nGsaFixType, c.gsaFix);
    }
}

TEST(SatelliteDopEntry, NoRowCheckedClearsEverySatellite)
{
    SatelliteDopSettings settings = Used();
    EXPECT_EQ(ApplySatelliteRows(settings, Checked({}), FixChoice::TwoD), 0);
    EXPECT_FALSE(settings.AnySatelliteApplied());
    for (const SatelliteEntry& entry : settings.m_aGsvSatellites)
        EXPECT_EQ(entry.m_nPrn, 0);
    for (int32_t prn : settings.m_aGsaPrn)
        EXPECT_EQ(prn, 0);
}

TEST(SatelliteDopEntry, EmptyOrBrokenFieldsReadAsTheirLeadingDigits)
{
    SatelliteRows rows = Checked({1});
    rows[0].elevation = "";
    rows[0].azimuth = "45x";
    rows[0].snr = "";
    SatelliteDopSettings settings;
    ApplySatelliteRows(settings, rows, FixChoice::TwoD);
    EXPECT_EQ(settings.m_aGsvSatellites[0].m_nElevation, 0);
    EXPECT_EQ(settings.m_aGsvSatellites[0].m_nAzimuth, 45);
    EXPECT_EQ(settings.m_aGsvSatellites[0].m_nSnr, 0);
}
