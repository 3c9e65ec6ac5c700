#include <string>

#include <gtest/gtest.h>

#include "NmeaFixSentences.h"
#include "NmeaSamples.h"
#include "NmeaText.h"

namespace {

const std::string kPosition = "Latitude 48  7.03800 North, Longitude 11 31.00000 East";

} // namespace

TEST(NmeaGGA, ParsesAndDescribesAFix)
{
    CNmeaGGA gga;
    ASSERT_EQ(gga.Parse(CNmeaSentence(kGga)), 1);
    EXPECT_EQ(gga.m_sTime, "123519");
    EXPECT_EQ(gga.m_oTime.Format("%H%M%S"), "123519");
    EXPECT_EQ(gga.m_oTime.GetDay(), CalendarTime::Now().GetDay());
    EXPECT_EQ(gga.m_nQuality, 1);
    EXPECT_EQ(gga.m_nSatellites, 8);
    EXPECT_DOUBLE_EQ(gga.m_dHdop, 0.9);
    EXPECT_DOUBLE_EQ(gga.m_dAltitude, 545.4);
    EXPECT_DOUBLE_EQ(gga.m_dGeoidSeparation, 46.9);
    EXPECT_DOUBLE_EQ(gga.m_dDifferentialAge, 0.0);
    EXPECT_EQ(gga.m_nStation, 0);
    EXPECT_EQ(gga.Describe(),
              "At 12:35.19 PM UTC, you were at " + kPosition + ", based upon a GPS fix, 8 satellites are in use.");
}

TEST(NmeaGGA, QualityWords)
{
    const struct {
        int quality;
        const char* words;
    } cases[] = {
        {0, "a GPS fix was not available"},
        {1, "based upon a GPS fix"},
        {2, "based upon a differential GPS fix"},
        {3, "a GPS fix was not available"},
        {4, "a GPS fix was not available"},
        {8, "a GPS fix was not available"},
    };
    for (const auto& c : cases) {
        CNmeaGGA gga;
        ASSERT_EQ(gga.Parse(CNmeaSentence(WithChecksum("$GPGGA,000000,4807.038,N,01131.000,E," +
                                                      std::to_string(c.quality) + ",03,,,,,,,"))),
                  1);
        EXPECT_NE(gga.Describe().find(std::string(", ") + c.words + ", 3 satellites are in use."), std::string::npos)
            << c.quality << ": " << gga.Describe();
    }
}

TEST(NmeaGGA, ComposesTheDocumentedText)
{
    CNmeaGGA gga;
    gga.SetTalker("GP");
    gga.m_sTime = "123519";
    gga.m_oPosition.m_oLatitude.Set(4807.038, "N");
    gga.m_oPosition.m_oLongitude.Set(1131.0, "E");
    gga.m_nQuality = 1;
    gga.m_nSatellites = 8;
    gga.m_dHdop = 1;
    gga.m_dAltitude = 545.4;
    gga.m_dGeoidSeparation = 46.9;
    EXPECT_EQ(Composed(gga), "$GPGGA,123519,4807.0380,N,01131.0000,E,1,8,1.0,545.4,M,46.9,M,0.0,0*61\r\n");

    // One decimal, rounded; a negative age or station is an empty field.
    gga.m_dHdop = 0.96;
    gga.m_dAltitude = -12.34;
    gga.m_dDifferentialAge = -1.0;
    gga.m_nStation = -1;
    EXPECT_EQ(Composed(gga), WithChecksum("$GPGGA,123519,4807.0380,N,01131.0000,E,1,8,1.0,-12.3,M,46.9,M,,"));
    gga.m_dDifferentialAge = 2.35;
    gga.m_nStation = 1023;
    EXPECT_EQ(Composed(gga), WithChecksum("$GPGGA,123519,4807.0380,N,01131.0000,E,1,8,1.0,-12.3,M,46.9,M,2.4,1023"));
}

TEST(NmeaRMC, ParsesAndDescribes)
{
    CNmeaRMC rmc;
    ASSERT_EQ(rmc.Parse(CNmeaSentence(kRmc)), 1);
    EXPECT_EQ(rmc.m_sTime, "123519");
    EXPECT_EQ(rmc.m_nStatus, 1);
    EXPECT_DOUBLE_EQ(rmc.m_oPosition.m_oLatitude.m_dValue, 4807.038);
    EXPECT_EQ(rmc.m_oPosition.m_oLatitude.m_nHemisphere, 1);
    EXPECT_DOUBLE_EQ(rmc.m_oPosition.m_oLongitude.m_dValue, 1131.0);
    EXPECT_EQ(rmc.m_oPosition.m_oLongitude.m_nHemisphere, 1);
    EXPECT_DOUBLE_EQ(rmc.m_dSpeed, 22.4);
    EXPECT_DOUBLE_EQ(rmc.m_dTrack, 84.4);
    EXPECT_EQ(rmc.m_sDate, "230394");
    EXPECT_DOUBLE_EQ(rmc.m_dVariation, 3.1);
    EXPECT_EQ(rmc.m_nVariationDirection, 2);
    EXPECT_EQ(rmc.Describe(), "At 12:35.19 PM UTC, you were at " + kPosition +
                                  ", making 22.400000 knots, track made good 84.400000 degrees true.");
}

TEST(NmeaRMC, LaterVersionsWithModeAndStatusLetters)
{
    // NMEA 2.3 adds a mode letter, 4.1 a navigation status: both are ignored
    // and the variation direction stays the letter before them.
    const std::string lines[] = {
        WithChecksum("$GPRMC,083723.00,A,5155.55442,N,00434.65873,E,0.211,,210810,2.0,W,A"),
        WithChecksum("$GNRMC,083723.00,A,5155.55442,N,00434.65873,E,0.211,,210810,2.0,W,A,V"),
    };
    for (const auto& line : lines) {
        CNmeaRMC rmc;
        ASSERT_EQ(rmc.Parse(CNmeaSentence(line)), 1) << line;
        EXPECT_EQ(rmc.m_sTime, "083723.00");
        EXPECT_EQ(rmc.m_oTime.Format("%H%M%S"), "083723"); // fractional seconds ignored
        EXPECT_EQ(rmc.m_sDate, "210810");
        EXPECT_DOUBLE_EQ(rmc.m_dVariation, 2.0);
        EXPECT_EQ(rmc.m_nVariationDirection, 2);
        EXPECT_EQ(rmc.m_oPosition.m_oLatitude.m_nHemisphere, 1);
    }
}

TEST(NmeaRMC, MissingChecksumFailsAndKeepsTheFields)
{
    CNmeaRMC rmc;
    ASSERT_EQ(rmc.Parse(CNmeaSentence(kRmc)), 1);
    EXPECT_EQ(rmc.Parse(CNmeaSentence("$GPRMC,000001,V,1.0,S,2.0,W,1.0,2.0,010100,0.0,E\r\n")), 0);
    EXPECT_EQ(rmc.GetError(), "RMC, Missing Checksum");
    EXPECT_EQ(rmc.m_sTime, "123519");
    EXPECT_EQ(rmc.m_nStatus, 1);
}

TEST(NmeaGLL, ParsesWithoutChecksumAndComposesWhenFresh)
{
    CNmeaGLL gll;
    ASSERT_EQ(gll.Parse(CNmeaSentence("$GPGLL,4916.45,N,12311.12,W,225444,A\r\n")), 1);
    EXPECT_EQ(gll.m_sTime, "225444");
    EXPECT_EQ(gll.m_nStatus, 0); // the last field carries the CR LF: "A\r\n" is no status letter
    EXPECT_EQ(gll.m_oPosition.m_oLongitude.m_nHemisphere, 2);
    EXPECT_EQ(gll.Describe(), "At 10:54.44 PM UTC, you were at Latitude 49 16.45000 North, Longitude 123 11.12000 West.");

    ASSERT_EQ(gll.Parse(CNmeaSentence(WithChecksum("$GPGLL,4916.45,N,12311.12,W,225444,A,A"))), 1);
    EXPECT_EQ(gll.m_nStatus, 1);

    EXPECT_EQ(Composed(CNmeaGLL()), "$--GLL,0000.0000,,00000.0000,,,*77\r\n");
}

TEST(NmeaZDA, ParsesItsOwnDateAndComposesTwoDigitFields)
{
    CNmeaZDA zda;
    ASSERT_EQ(zda.Parse(CNmeaSentence(WithChecksum("$GPZDA,201530.00,04,07,2002,-03,30"))), 1);
    EXPECT_EQ(zda.m_sTime, "201530.00");
    EXPECT_EQ(zda.m_nDay, 4);
    EXPECT_EQ(zda.m_nMonth, 7);
    EXPECT_EQ(zda.m_nYear, 2002);
    EXPECT_EQ(zda.m_nZoneHours, -3);
    EXPECT_EQ(zda.m_nZoneMinutes, 30);
    ASSERT_TRUE(zda.m_oTime.IsValid());
    EXPECT_EQ(zda.m_oTime.Format("%Y-%m-%d %H:%M:%S"), "2002-07-04 20:15:30");
    EXPECT_EQ(zda.Describe(), "UTC Date Time and Local Time Zone Offset. Time: 08:15.30 PM UTC Date: Day 4 Month 7 "
                              "Year 2002 UTC Local hour Deviation: -3 Local Minutes Deviation: 30\n");

    // Day, month and zone go out in two digits (after a minus sign), as
    // readers expect them, whether they came in with leading zeros or, as
    // some receivers send them, without. A zone west of UTC by less than an
    // hour keeps its sign; fields that came empty (or not at all) go out
    // empty, also after a sentence that had them.
    const struct {
        const char* received;
        int day, month;
        const char* composed;
    } cases[] = {
        {"$GPZDA,201530.00,04,07,2002,-03,30", 4, 7, "$GPZDA,201530.00,04,07,2002,-03,30"},
        {"$GPZDA,100000,5,3,2026,0,0", 5, 3, "$GPZDA,100000,05,03,2026,00,00"},
        {"$GPZDA,000000,1,1,2027,-5,-30", 1, 1, "$GPZDA,000000,01,01,2027,-05,-30"},
        {"$GPZDA,235959.5,31,12,2026,+3,0", 31, 12, "$GPZDA,235959.5,31,12,2026,03,00"},
        {"$GPZDA,120000,09,10,2026,-12,45", 9, 10, "$GPZDA,120000,09,10,2026,-12,45"},
        {"$GPZDA,120000,09,10,2026,-0,30", 9, 10, "$GPZDA,120000,09,10,2026,-00,30"},
        {"$GPZDA,223251.00,21,04,2016,-00,00", 21, 4, "$GPZDA,223251.00,21,04,2016,-00,00"},
        {"$GPZDA,120000,,,,,", 0, 0, "$GPZDA,120000,,,,,"},
        {"$GPZDA,120000,09,10,2026,,", 9, 10, "$GPZDA,120000,09,10,2026,,"},
        {"$GPZDA,120000,09,10,2026", 9, 10, "$GPZDA,120000,09,10,2026,,"},
        {"$GPZDA,120000,,10,2026,00,", 0, 10, "$GPZDA,120000,,10,2026,00,"},
        {"$GPZDA,120000,09,10,2026,0,30", 9, 10, "$GPZDA,120000,09,10,2026,00,30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received);
        ASSERT_EQ(zda.Parse(CNmeaSentence(WithChecksum(c.received))), 1);
        EXPECT_EQ(zda.m_nDay, c.day);
        EXPECT_EQ(zda.m_nMonth, c.month);
        zda.SetTalker("GP");
        EXPECT_EQ(Composed(zda), WithChecksum(c.composed));
    }
    // Without a checksum the last field holds the line end; empty, it
    // stays empty.
    ASSERT_EQ(zda.Parse(CNmeaSentence("$GPZDA,120000,09,10,2026,-0,\r\n")), 1);
    EXPECT_EQ(Composed(zda), WithChecksum("$GPZDA,120000,09,10,2026,-00,"));
}

TEST(NmeaZDA, ShortAndEmptyTimes)
{
    CNmeaZDA zda;
    ASSERT_EQ(zda.Parse(CNmeaSentence(WithChecksum("$GPZDA,12,05,03,2016,00,00"))), 1);
    EXPECT_EQ(zda.m_oTime.Format("%Y-%m-%d %H:%M:%S"), "2016-03-05 12:00:00");

    // An empty time keeps the date, the zone and the calendar time.
    const CalendarTime before = zda.m_oTime;
    ASSERT_EQ(zda.Parse(CNmeaSentence(WithChecksum("$GPZDA,,09,09,2019,01,00"))), 1);
    EXPECT_EQ(zda.m_sTime, "");
    EXPECT_EQ(zda.m_nDay, 5);
    EXPECT_EQ(zda.m_nMonth, 3);
    EXPECT_EQ(zda.m_nYear, 2016);
    EXPECT_TRUE(zda.m_oTime == before);
}

TEST(NmeaZDA, DatesOutsideTheCalendarParseAndShowTheReceivedTime)
{
    const std::string lines[] = {
        "$GPZDA,101010,01,01,0000,00,00",  // year 0
        "$GPZDA,101010,01,13,2020,00,00",  // month 13
        "$GPZDA,991010,01,01,2020,00,00",  // hour 99
        "$GPZDA,101010,32,01,2020,00,00",  // day 32
        "$GPZDA,101010,,,,,",              // no date at all
        "$GPZDA,101010,-2147483648,2147483647,2147483647,0,0",
    };
    for (const auto& line : lines) {
        CNmeaZDA zda;
        ASSERT_EQ(zda.Parse(CNmeaSentence(WithChecksum(line))), 1) << line;
        EXPECT_FALSE(zda.m_oTime.IsValid()) << line;
        const std::string text = zda.Describe();
        EXPECT_EQ(text.rfind("UTC Date Time and Local Time Zone Offset. Time: " + zda.m_sTime + " UTC Date:", 0), 0u)
            << text;
    }
}

TEST(NmeaFixSentences, AssignCopiesEveryField)
{
    CNmeaGGA gga;
    ASSERT_EQ(gga.Parse(CNmeaSentence(WithChecksum("$GPGGA,123519,4807.038,S,01131.000,W,2,08,0.9,545.4,M,46.9,M,3.5,0120"))), 1);
    CNmeaGGA ggaCopy;
    ggaCopy.Assign(gga);
    EXPECT_EQ(Composed(ggaCopy), Composed(gga));
    EXPECT_EQ(ggaCopy.Describe(), gga.Describe());

    CNmeaRMC rmc;
    ASSERT_EQ(rmc.Parse(CNmeaSentence(kRmc)), 1);
    CNmeaRMC rmcCopy;
    rmcCopy.Assign(rmc);
    EXPECT_EQ(Composed(rmcCopy), Composed(rmc));
    EXPECT_EQ(rmcCopy.Describe(), rmc.Describe());

    CNmeaGLL gll;
    ASSERT_EQ(gll.Parse(CNmeaSentence(WithChecksum("$GPGLL,4916.45,N,12311.12,W,225444,V"))), 1);
    CNmeaGLL gllCopy;
    gllCopy.Assign(gll);
    EXPECT_EQ(Composed(gllCopy), Composed(gll));
    EXPECT_EQ(gllCopy.Describe(), gll.Describe());

    CNmeaZDA zda;
    ASSERT_EQ(zda.Parse(CNmeaSentence(WithChecksum("$GPZDA,201530.00,04,07,2002,01,30"))), 1);
    CNmeaZDA zdaCopy;
    zdaCopy.Assign(zda);
    EXPECT_EQ(Composed(zdaCopy), Composed(zda));
    EXPECT_EQ(zdaCopy.Describe(), zda.Describe());
}
