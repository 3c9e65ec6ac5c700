// Sentences recorded from real receivers: every line of several logs, and a
// table of chosen lines with what they must give.
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NmeaFixSentences.h"
#include "NmeaProprietarySentences.h"
#include "NmeaSteeringSentences.h"
#include "NmeaParser.h"
#include "NmeaRouteSentences.h"
#include "NmeaSatelliteSentences.h"
#include "NmeaSentenceTable.h"
#include "NmeaSamples.h"
#include "NmeaText.h"

namespace {

// The kinds the parser knows, from its own table.
std::set<std::string> KnownKinds()
{
    std::set<std::string> kinds;
    for (const NmeaMessageFactory make : NmeaSentenceKinds())
        kinds.insert(make()->GetMnemonic());
    return kinds;
}

// The lines of a log with their line ends made CR LF; comment lines dropped.
std::vector<std::string> LogLines(const std::string& name)
{
    std::ifstream in(std::string(QUARN_TESTDATA_DIR) + "/nmea-logs/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        lines.push_back(line + "\r\n");
    }
    return lines;
}

// An independent reading of a line: its key and whether its "*hh" matches.
struct LineFacts {
    std::string key;
    bool checksumOk = false;
};

LineFacts Facts(const std::string& line)
{
    LineFacts facts;
    const size_t comma = line.find_first_of(",*\r");
    const std::string address = line.substr(1, comma - 1);
    facts.key = !address.empty() && address[0] == 'P' ? "P" : address.size() > 3 ? address.substr(address.size() - 3)
                                                                                 : address;
    const size_t star = line.find('*');
    if (star != std::string::npos && star + 3 <= line.size()) {
        unsigned sum = 0;
        for (size_t i = 1; i < star; ++i)
            sum ^= static_cast<unsigned char>(line[i]);
        facts.checksumOk = std::strtoul(line.substr(star + 1, 2).c_str(), nullptr, 16) == sum;
    }
    return facts;
}

class RealLog : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(RealLog, EveryLineParsesDescribesAndComposesBack)
{
    const std::vector<std::string> lines = LogLines(GetParam());
    ASSERT_FALSE(lines.empty());
    const std::set<std::string> known = KnownKinds();
    CNmeaParser parser;
    CNmeaParser again;
    int parsed = 0;
    for (const std::string& line : lines) {
        parser.SetSentence(line);
        const int result = parser.Parse();
        if (line[0] != '$') {
            EXPECT_EQ(result, 0) << line;
            continue;
        }
        const LineFacts facts = Facts(line);
        EXPECT_EQ(parser.GetSentenceId(), facts.key) << line;
        if (!known.count(facts.key)) {
            EXPECT_EQ(result, 0) << line;
            EXPECT_EQ(parser.GetError(), facts.key + " is an unknown type of sentence") << line;
            continue;
        }
        if (!facts.checksumOk && !kAnyChecksumKinds.count(facts.key)) {
            EXPECT_EQ(result, 0) << line;
            EXPECT_EQ(parser.GetError(), facts.key + ", Invalid Checksum") << line;
            continue;
        }
        ASSERT_EQ(result, 1) << line << parser.GetError();
        ++parsed;
        EXPECT_EQ(parser.GetError(), "No Error");
        EXPECT_EQ(parser.GetTalkerId(), line.substr(1, 2));
        EXPECT_EQ(parser.GetPlainText().empty(), !kDescribedKinds.count(facts.key)) << line;

        const CNmeaMessage* message = parser.FindMessage(facts.key);
        ASSERT_NE(message, nullptr);
        CNmeaSentence composed;
        ASSERT_EQ(message->Compose(composed), 1);
        EXPECT_EQ(composed.ChecksumState(composed.CountFields() + 1), CHECKSUM_GOOD) << composed.GetText();
        again.SetSentence(composed.GetText());
        EXPECT_EQ(again.Parse(), 1) << composed.GetText() << again.GetError();
        EXPECT_EQ(again.GetSentenceId(), facts.key);
    }
    EXPECT_GT(parsed, 20);
}

INSTANTIATE_TEST_SUITE_P(Receivers, RealLog,
                         testing::Values("neo-m8n.log", "skytraq.log", "navika-100-fix.log", "garmin-geko201.log",
                                         "saab-r4.log", "et-332.log", "bu353s4.log"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

TEST(RealSentences, FixesFromSeveralReceivers)
{
    const struct {
        std::string line;
        const char* talker;
        const char* description;
    } cases[] = {
        // u-blox NEO-M8N, multi-constellation talker, NMEA 2.3 mode letter
        {"$GNRMC,171926.00,A,4404.14063,N,12118.85478,W,0.117,,180315,,,A*76\r\n", "Unknown - GN",
         "At 05:19.26 PM UTC, you were at Latitude 44  4.14063 North, Longitude 121 18.85478 West, making 0.117000 "
         "knots, track made good 0.000000 degrees true."},
        // Navika-100, NMEA 4.1 navigation status after the mode letter
        {"$GPRMC,223251.00,A,3757.92653,N,12231.94543,W,0.068,338.51,210416,0.00,E,A,V*5B\r\n",
         "Global Positioning System (GPS)",
         "At 10:32.51 PM UTC, you were at Latitude 37 57.92653 North, Longitude 122 31.94543 West, making 0.068000 "
         "knots, track made good 338.510000 degrees true."},
        // GlobalSat BU-353-S4, fractional seconds
        {"$GPGGA,030719.000,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,23.7,M,,0000*7D\r\n",
         "Global Positioning System (GPS)",
         "At 03:07.19 AM UTC, you were at Latitude 37 47.08730 South, Longitude 175 18.89380 East, based upon a GPS "
         "fix, 8 satellites are in use."},
        // Telit HE910 without a fix: empty fields, hemisphere codes 0 read as South and West
        {"$GPGGA,,,,,,0,,,,M,,M,,*66\r\n", "Global Positioning System (GPS)", nullptr},
        {"$GPRMC,,V,,,,,,,,,,N*53\r\n", "Global Positioning System (GPS)", nullptr},
        // Garmin Geko 201, estimated fix (quality 8)
        {"$GPGGA,214350,4023.8600,N,00339.1630,W,8,09,2.0,695.7,M,51.6,M,,*5A\r\n", "Global Positioning System (GPS)",
         "At 09:43.50 PM UTC, you were at Latitude 40 23.86000 North, Longitude 3 39.16300 West, a GPS fix was not "
         "available, 9 satellites are in use."},
        {"$GNGLL,4404.14063,N,12118.85478,W,171926.00,A,A*66\r\n", "Unknown - GN",
         "At 05:19.26 PM UTC, you were at Latitude 44  4.14063 North, Longitude 121 18.85478 West."},
    };
    CNmeaParser parser;
    for (const auto& c : cases) {
        parser.SetSentence(c.line);
        ASSERT_EQ(parser.Parse(), 1) << c.line << parser.GetError();
        EXPECT_EQ(parser.GetTalkerDescription(), c.talker);
        if (c.description != nullptr)
            EXPECT_EQ(parser.GetPlainText(), c.description);
        else
            EXPECT_NE(parser.GetPlainText().find("South, Longitude 0  0.00000 West"), std::string::npos)
                << parser.GetPlainText();
    }
}

TEST(RealSentences, SatellitesFromSeveralConstellations)
{
    CNmeaParser parser;
    const auto parse = [&parser](const std::string& line) {
        parser.SetSentence(line);
        EXPECT_EQ(parser.Parse(), 1) << line << parser.GetError();
    };
    // GLONASS view from a NEO-M8N: three messages, the last with two satellites.
    parse("$GLGSV,3,1,10,66,37,078,27,67,62,349,26,68,20,296,25,75,04,018,*6E\r\n");
    parse("$GLGSV,3,2,10,76,43,057,25,77,43,139,26,78,04,176,19,82,25,245,26*67\r\n");
    parse("$GLGSV,3,3,10,83,27,309,29,84,01,353,*63\r\n");
    EXPECT_EQ(parser.GetTalkerDescription(), "Unknown - GL");
    const CNmeaGSV* gsv = parser.Find<CNmeaGSV>("GSV");
    ASSERT_NE(gsv, nullptr);
    EXPECT_EQ(gsv->m_nSatellitesInView, 10);
    const int prns[12] = {66, 67, 68, 75, 76, 77, 78, 82, 83, 84, 0, 0};
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(gsv->m_aSatellites[i].m_nPrn, prns[i]) << i;
    EXPECT_EQ(gsv->m_aSatellites[3].m_nSnr, -1);
    EXPECT_EQ(gsv->m_aSatellites[9].m_nSnr, -1);
    EXPECT_EQ(gsv->m_aSatellites[10].m_nSnr, -1);

    // Galileo, with the NMEA 4.1 signal identifier after the last block.
    parse(WithChecksum("$GAGSV,1,1,03,02,45,120,38,11,30,210,35,12,10,300,,7"));
    EXPECT_EQ(parser.GetTalkerId(), "GA");
    EXPECT_EQ(parser.GetTalkerDescription(), "Unknown - GA");
    EXPECT_EQ(gsv->m_aSatellites[2].m_nPrn, 12);
    EXPECT_EQ(gsv->m_aSatellites[3].m_nPrn, 0);

    // BeiDou DOP from a SkyTraq receiver without a fix.
    parse("$BDGSA,A,1,,,,,,,,,,,,,0.0,0.0,0.0*21\r\n");
    EXPECT_EQ(parser.GetTalkerDescription(), "Unknown - BD");
    const CNmeaGSA* gsa = parser.Find<CNmeaGSA>("GSA");
    ASSERT_NE(gsa, nullptr);
    EXPECT_EQ(gsa->m_nMode, 2);
    EXPECT_EQ(gsa->m_nFix, 1);
    EXPECT_EQ(parser.GetPlainText().rfind("GPS DOP and active sattelites. Operating mode: Automatic Fix Mode: "
                                          "FixUnavailable \n",
                                          0),
              0u);

    // A GSA line garbled by the receiver's terminal.
    parser.SetSentence("$GPGSA,A,3,26,15,21,27,24,09,18,05,29,,,,1.9,1.3,1.4*3\x1b[H\x1b[J3\r\n");
    EXPECT_EQ(parser.Parse(), 0);
    EXPECT_EQ(parser.GetError(), "GSA, Invalid Checksum");
}

TEST(RealSentences, RouteTimeAndHeading)
{
    CNmeaParser parser;
    parser.SetSentence("$GPRTE,1,1,c,*37\r\n");
    ASSERT_EQ(parser.Parse(), 1);
    const CNmeaRTE* rte = parser.Find<CNmeaRTE>("RTE");
    ASSERT_NE(rte, nullptr);
    EXPECT_EQ(rte->m_nRouteType, 1);
    EXPECT_TRUE(rte->m_asWaypoints.empty());
    EXPECT_EQ(parser.GetPlainText(),
              "Routes. Total No of Messages: 1.000000 Message No: 1.000000 Active Route Name:  Waypoints:");

    parser.SetSentence("$GPZDA,223251.00,21,04,2016,-00,00*4C\r\n");
    ASSERT_EQ(parser.Parse(), 1);
    EXPECT_EQ(parser.GetPlainText(), "UTC Date Time and Local Time Zone Offset. Time: 10:32.51 PM UTC Date: Day 21 "
                                     "Month 4 Year 2016 UTC Local hour Deviation: 0 Local Minutes Deviation: 0\n");

    parser.SetSentence("$HEHDT,4.0,T*2B\r\n");
    ASSERT_EQ(parser.Parse(), 1);
    EXPECT_EQ(parser.GetTalkerDescription(), "Heading - North Seeking Gyro");
    EXPECT_EQ(parser.GetPlainText(), "Your true heading is   4.00 degrees.");

    // AIS and proprietary sentences of the same receivers.
    parser.SetSentence("!AIVDO,1,1,,B,13`kvwO005wJnb0Lfo:@7P8F05`L,0*5B\r\n");
    EXPECT_EQ(parser.Parse(), 0);
}

TEST(RealSentences, NavigationAndProprietarySentencesOfAGarmin)
{
    // Garmin Geko 201 in demo mode: no route, so RMB and BOD are empty.
    CNmeaParser parser;
    const auto parse = [&parser](const std::string& line) {
        parser.SetSentence(line);
        EXPECT_EQ(parser.Parse(), 1) << line << parser.GetError();
    };
    parse("$GPRMB,V,,,,,,,,,,,,A,S*0E\r\n");
    const CNmeaRMB* rmb = parser.Find<CNmeaRMB>("RMB");
    ASSERT_NE(rmb, nullptr);
    EXPECT_EQ(rmb->m_nStatus, 2);
    EXPECT_EQ(rmb->m_nArrivalStatus, 1);
    EXPECT_EQ(parser.GetPlainText(), "");

    parse("$GPBOD,,T,,M,,*47\r\n");
    EXPECT_EQ(parser.GetPlainText(), "You are bearing  0.00 degrees true ( 0.00 degrees magnetic).");

    parse("$PGRME,15.0,M,22.5,M,27.0,M*1A\r\n");
    EXPECT_EQ(parser.GetSentenceId(), "P");
    EXPECT_EQ(parser.GetTalkerDescription(), "Unknown - PG");
    const CNmeaP* p = parser.Find<CNmeaP>("P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_sCode, "GRM");
    EXPECT_EQ(p->m_sCompany, "Garmin Corporation");
    EXPECT_EQ(p->m_oManufacturers.Count(), 334u);
    parse("$PGRMZ,2282,f,3*21\r\n");
    EXPECT_EQ(p->m_sSentence, "$PGRMZ,2282,f,3*21\r\n");
    EXPECT_EQ(parser.GetPlainText(), "");
}

TEST(RealSentences, SatelliteWhoseSnrFieldIsAbsent)
{
    // The sentence simply ends after the azimuth of its last satellite.
    const struct {
        std::string line;
        size_t slot;
        int prn, elevation, azimuth;
    } cases[] = {
        {"$GPGSV,3,3,09,25,32,097*64\r\n", 8, 25, 32, 97},
        {"$GPGSV,1,1,02,25,32,097,40,26,10,120*5D\r\n", 1, 26, 10, 120},
    };
    for (const auto& c : cases) {
        CNmeaParser parser;
        parser.SetSentence(c.line);
        ASSERT_EQ(parser.Parse(), 1) << c.line << parser.GetError();
        const CNmeaGSV* gsv = parser.Find<CNmeaGSV>("GSV");
        ASSERT_NE(gsv, nullptr);
        const CNmeaSatelliteData& s = gsv->m_aSatellites[c.slot];
        EXPECT_EQ(s.m_nPrn, c.prn) << c.line;
        EXPECT_EQ(s.m_nElevation, c.elevation) << c.line;
        EXPECT_EQ(s.m_nAzimuth, c.azimuth) << c.line;
        EXPECT_EQ(s.m_nSnr, -1) << c.line;
        EXPECT_EQ(gsv->m_aSatellites[c.slot + 1].m_nPrn, 0) << c.line;
    }
}
