#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NmeaOutputSet.h"
#include "NmeaParser.h"
#include "NmeaText.h"

namespace {

template <size_t N>
void CopyText(char (&to)[N], const char* from)
{
    std::strncpy(to, from, N - 1);
}

// Settings with twelve distinct satellite rows: PRN r, elevation 10 + r,
// azimuth 100 + r, SNR 20 + r for row r (1 to 12), twelve in view, and the
// fix mode given.
SatelliteDopSettings TwelveRows(int fixMode)
{
    SatelliteDopSettings s;
    s.m_nFixMode = fixMode;
    s.m_nGsvMessageNumber = 1;
    s.m_nGsvSatelliteCount = 12;
    for (int r = 1; r <= 12; ++r)
        s.m_aGsvSatellites[static_cast<size_t>(r - 1)] = {r, 10 + r, 100 + r, 20 + r};
    s.m_abSatelliteApplied[4] = true;
    return s;
}

// The messages of a group as the set composes them one after another.
std::vector<std::string> GsvGroup(CNmeaOutputSet& set, SatelliteDopSettings s, int messages)
{
    std::vector<std::string> group;
    for (int message = 1; message <= messages; ++message) {
        s.m_nGsvMessageNumber = message;
        set.SetGsv(s);
        group.push_back(set.BuildSentence(NMEA_OUTPUT_GSV));
    }
    return group;
}

} // namespace

TEST(NmeaOutputSet, FreshSetComposesEveryKindWithTheGpsTalker)
{
    const char* const mnemonics[] = {"GGA", "HDT", "GLL", "GSA", "GSV", "RMC", "RTE", "VTG", "WPL", "ZDA"};
    CNmeaOutputSet set;
    CNmeaParser parser;
    for (int kind = NMEA_OUTPUT_GGA; kind <= NMEA_OUTPUT_ZDA; ++kind) {
        const std::string text = set.BuildSentence(kind);
        EXPECT_EQ(text.rfind(std::string("$GP") + mnemonics[kind] + ",", 0), 0u) << text;
        parser.SetSentence(text);
        EXPECT_EQ(parser.Parse(), 1) << text << parser.GetError();
        EXPECT_EQ(parser.GetSentenceId(), mnemonics[kind]);
    }
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_RTE), "$GPRTE,0.000,0.000,,*54\r\n");
    EXPECT_EQ(set.BuildSentence(10), "");
    EXPECT_EQ(set.BuildSentence(-1), "");
}

TEST(NmeaOutputSet, SettersFillTheirSentences)
{
    CNmeaOutputSet set;

    GgaValues gga;
    CopyText(gga.m_szTime, "123519");
    gga.m_nQuality = 1;
    gga.m_nSatellites = 8;
    gga.m_dHdop = 1;
    gga.m_dAltitude = 545.4;
    gga.m_dGeoidSeparation = 46.9;
    gga.m_dLatitude = 4807.038;
    gga.m_nLatitudeHemisphere = 1;
    gga.m_dLongitude = 1131.0;
    gga.m_nLongitudeHemisphere = 1;
    set.SetGga(gga);

    set.SetHdt(274.07);

    GllValues gll;
    CopyText(gll.m_szTime, "225444");
    gll.m_dLatitude = 4916.45;
    gll.m_nLatitudeHemisphere = 1;
    gll.m_dLongitude = 12311.12;
    gll.m_nLongitudeHemisphere = 2;
    gll.m_nStatus = 1;
    set.SetGll(gll);

    GsaValues gsa;
    gsa.m_nMode = 2;
    gsa.m_nFix = 3;
    gsa.m_anPrn[0] = 1;
    gsa.m_anPrn[1] = 2;
    gsa.m_anPrn[2] = 3;
    gsa.m_anPrn[3] = 4;
    gsa.m_dPdop = 2.5;
    gsa.m_dHdop = 1.3;
    gsa.m_dVdop = 2.1;
    set.SetGsa(gsa);

    RmcValues rmc;
    CopyText(rmc.m_szTime, "123519");
    CopyText(rmc.m_szDate, "230394");
    rmc.m_nStatus = 1;
    rmc.m_dSpeed = 22.4;
    rmc.m_dTrack = 84.4;
    rmc.m_dVariation = 3.1;
    rmc.m_nVariationDirection = 2;
    rmc.m_dLatitude = 4807.038;
    rmc.m_nLatitudeHemisphere = 1;
    rmc.m_dLongitude = 1131.0;
    rmc.m_nLongitudeHemisphere = 1;
    set.SetRmc(rmc);

    set.SetVtg({54.7, 34.4, 5.5, 10.2});

    WplValues wpl;
    CopyText(wpl.m_szName, "WPTNME");
    wpl.m_dLatitude = 4807.038;
    wpl.m_nLatitudeHemisphere = 2;
    wpl.m_dLongitude = 1131.0;
    wpl.m_nLongitudeHemisphere = 2;
    set.SetWpl(wpl);

    ZdaValues zda;
    CopyText(zda.m_szTime, "201530");
    zda.m_nDay = 4;
    zda.m_nMonth = 7;
    zda.m_nYear = 2002;
    set.SetZda(zda);

    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_GGA),
              "$GPGGA,123519,4807.0380,N,01131.0000,E,1,8,1.0,545.4,M,46.9,M,0.0,0*61\r\n");
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_HDT), "$GPHDT,274.070,T*33\r\n");
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_GLL), WithChecksum("$GPGLL,4916.4500,N,12311.1200,W,225444,A"));
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_GSA), "$GPGSA,A,3,1,2,3,4,,,,,,,,,2.500,1.300,2.100*30\r\n");
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_RMC),
              WithChecksum("$GPRMC,123519,A,4807.0380,N,01131.0000,E,22.400,84.400,230394,3.100,W"));
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_RTE), "$GPRTE,0.000,0.000,,*54\r\n");
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_VTG), "$GPVTG,54.700,T,34.400,M,5.500,N,10.200,K*78\r\n");
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_WPL), WithChecksum("$GPWPL,4807.0380,S,01131.0000,W,WPTNME"));
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_ZDA), WithChecksum("$GPZDA,201530,04,07,2002,00,00"));
}

TEST(NmeaOutputSet, GsaFromTheSharedSettings)
{
    SatelliteDopSettings s;
    s.m_nGsaMode = 1;
    s.m_nGsaFixType = 2;
    s.m_aGsaPrn[1] = 2;
    s.m_aGsaPrn[4] = 5;
    s.m_aGsaPrn[8] = 9;
    s.m_dPdop = 1.5;
    CNmeaOutputSet set;
    set.SetGsa(s);
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_GSA), WithChecksum("$GPGSA,M,2,,2,,,5,,,,9,,,,1.500,0.000,0.000"));
}

TEST(NmeaOutputSet, GsvListsThePickedSatellitesFourToAMessage)
{
    // The fix mode picks 3 (2), 4 (3) or all (any other) of the packed
    // satellites; the group says how many messages it has, which one each
    // is, and how many satellites are in view, and each message carries its
    // own four.
    const struct {
        int fixMode;
        int inView;
        std::vector<std::string> group;
    } cases[] = {
        {2, 12, {"$GPGSV,1,1,03,1,11,101,21,2,12,102,22,3,13,103,23"}},
        {3, 12, {"$GPGSV,1,1,04,1,11,101,21,2,12,102,22,3,13,103,23,4,14,104,24"}},
        {5, 12,
         {"$GPGSV,3,1,12,1,11,101,21,2,12,102,22,3,13,103,23,4,14,104,24",
          "$GPGSV,3,2,12,5,15,105,25,6,16,106,26,7,17,107,27,8,18,108,28",
          "$GPGSV,3,3,12,9,19,109,29,10,20,110,30,11,21,111,31,12,22,112,32"}},
        {0, 5, {"$GPGSV,2,1,05,1,11,101,21,2,12,102,22,3,13,103,23,4,14,104,24", "$GPGSV,2,2,05,5,15,105,25"}},
        // No more than the satellites in view, whatever the fix mode picks.
        {3, 2, {"$GPGSV,1,1,02,1,11,101,21,2,12,102,22"}},
    };
    for (const auto& c : cases) {
        SatelliteDopSettings s = TwelveRows(c.fixMode);
        s.m_nGsvSatelliteCount = c.inView;
        CNmeaOutputSet set;
        std::vector<std::string> expected;
        for (const std::string& body : c.group)
            expected.push_back(WithChecksum(body));
        EXPECT_EQ(GsvGroup(set, s, static_cast<int>(c.group.size())), expected) << c.fixMode;
    }
}

TEST(NmeaOutputSet, GsvWithoutSatellitesIsOneEmptyMessage)
{
    // Entries without a PRN are left out, not sent as empty blocks.
    CNmeaOutputSet set;
    SatelliteDopSettings holes = TwelveRows(0);
    for (int r : {1, 2, 5, 6, 7, 8, 9, 10, 11})
        holes.m_aGsvSatellites[static_cast<size_t>(r)].m_nPrn = 0;
    EXPECT_EQ(GsvGroup(set, holes, 1),
              std::vector<std::string>{WithChecksum("$GPGSV,1,1,03,1,11,101,21,4,14,104,24,5,15,105,25")});

    // Nothing applied, or the shared record's start values: none in view,
    // and nothing of an earlier group left in the set.
    GsvGroup(set, TwelveRows(5), 3);
    SatelliteDopSettings none = TwelveRows(5);
    none.m_abSatelliteApplied = {};
    none.m_nGsvMessageNumber = 2;
    set.SetGsv(none);
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_GSV), "$GPGSV,1,1,00*79\r\n");
    CNmeaOutputSet fresh;
    fresh.SetGsv(SatelliteDopSettings());
    EXPECT_EQ(fresh.BuildSentence(NMEA_OUTPUT_GSV), "$GPGSV,1,1,00*79\r\n");
}

TEST(NmeaOutputSet, RecordTextsAreReadWithinTheirArrays)
{
    CNmeaOutputSet set;
    GgaValues gga;
    std::memset(gga.m_szTime, '1', sizeof gga.m_szTime); // no terminating NUL
    gga.m_nQuality = 7;                                  // the member after the array
    set.SetGga(gga);
    const std::string text = set.BuildSentence(NMEA_OUTPUT_GGA);
    EXPECT_EQ(text.rfind("$GPGGA," + std::string(28, '1') + ",0000.0000,,00000.0000,,7,", 0), 0u) << text;

    WplValues wpl;
    std::memset(wpl.m_szName, 'W', sizeof wpl.m_szName);
    set.SetWpl(wpl);
    EXPECT_NE(set.BuildSentence(NMEA_OUTPUT_WPL).find("," + std::string(32, 'W') + "*"), std::string::npos);

    RmcValues rmc;
    std::memset(rmc.m_szTime, '2', sizeof rmc.m_szTime);
    std::memset(rmc.m_szDate, '3', sizeof rmc.m_szDate);
    set.SetRmc(rmc);
    const std::string rmcText = set.BuildSentence(NMEA_OUTPUT_RMC);
    EXPECT_EQ(rmcText.rfind("$GPRMC," + std::string(28, '2') + ",", 0), 0u);
    EXPECT_NE(rmcText.find("," + std::string(28, '3') + ","), std::string::npos);

    GllValues gll;
    std::memset(gll.m_szTime, '4', sizeof gll.m_szTime);
    set.SetGll(gll);
    EXPECT_NE(set.BuildSentence(NMEA_OUTPUT_GLL).find("," + std::string(32, '4') + ","), std::string::npos);

    ZdaValues zda;
    std::memset(zda.m_szTime, '5', sizeof zda.m_szTime);
    set.SetZda(zda);
    EXPECT_EQ(set.BuildSentence(NMEA_OUTPUT_ZDA).rfind("$GPZDA," + std::string(28, '5') + ",00,", 0), 0u);
}

TEST(NmeaOutputSet, HugeNumbersComposeWhole)
{
    CNmeaOutputSet set;
    set.SetVtg({1e308, -1e308, 1e300, 0.0});
    set.SetHdt(-1e308);
    GgaValues gga;
    gga.m_dLatitude = 1e308;
    gga.m_dLongitude = -1e308;
    gga.m_dAltitude = 1e308;
    set.SetGga(gga);
    for (int kind : {NMEA_OUTPUT_VTG, NMEA_OUTPUT_HDT, NMEA_OUTPUT_GGA}) {
        const std::string text = set.BuildSentence(kind);
        EXPECT_GT(text.size(), 300u);
        const CNmeaSentence s(text);
        EXPECT_EQ(s.ChecksumState(s.CountFields() + 1), CHECKSUM_GOOD);
    }
    // The whole value is written: 309 digits before the decimals.
    const CNmeaSentence vtg(set.BuildSentence(NMEA_OUTPUT_VTG));
    EXPECT_EQ(vtg.FieldText(1).size(), 309u + 4u);
    EXPECT_EQ(vtg.FieldText(1).substr(0, 17), "10000000000000000");
    EXPECT_EQ(vtg.FieldText(3).substr(0, 18), "-10000000000000000");
}

TEST(NmeaOutputSet, TimeAndDateTexts)
{
    const CalendarTime t = CalendarTime::FromLocalStrict(2016, 3, 5, 9, 5, 7);
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(NmeaTimeText(t), "090507");
    EXPECT_EQ(NmeaDateText(t), "050316");
    const CalendarTime y2k = CalendarTime::FromLocalStrict(2000, 12, 31, 23, 59, 59);
    EXPECT_EQ(NmeaTimeText(y2k), "235959");
    EXPECT_EQ(NmeaDateText(y2k), "311200");
}
