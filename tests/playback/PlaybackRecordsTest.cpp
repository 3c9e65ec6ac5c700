// Re-stamping with the current time, one for each recorded fix, the status
// text and HttpRecord of a played RMC sentence byte for byte, the markers of
// lines that are no RMC fix, the filter, and the rate slider's rules.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Connection.h"
#include "FileContents.h"
#include "NmeaFixSentences.h"
#include "NmeaParser.h"
#include "NmeaSentence.h"
#include "NmeaText.h"
#include "PlaybackInputs.h"
#include "PlaybackRecords.h"
#include "PlaybackTestSupport.h"
#include "Restamp.h"
#include "SimulatedSentences.h"

namespace {

// 7 March 2026 14:05:09 UTC and 31 January 2027 23:59:59 UTC.
constexpr std::time_t kMarchSeventh = 1772892309;
constexpr std::time_t kJanuaryEnd = 1801439999;

const std::string kRmcExampleLine = std::string(playback_test::kRmcExample) + "\r\n";

const CNmeaRMC& ParseRmc(CNmeaParser& parser, const std::string& line)
{
    parser.SetSentence(line);
    EXPECT_EQ(parser.Parse(), 1) << line << parser.GetError();
    return *parser.Find<CNmeaRMC>("RMC");
}

} // namespace

TEST(Restamp, GivesTheFourTimedKindsTheCurrentUtcTimeAndKeepsTheRest)
{
    const std::string longGga = "$GPGGA,123519." + std::string(150, '0') + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,";
    const std::string longest = longGga + std::string(255 - longGga.size() - 2, ',') + "\r\n";
    const std::string oldGll = WithChecksum("$GPGLL,4916.45,N,12311.12,W");
    const std::string shortRmc = WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4");
    const std::string shortZda = WithChecksum("$GPZDA,201530.00,04,07");
    const struct {
        const char* name;
        std::string line;
        std::time_t utc;
        std::string restamped; // empty: not re-stamped
    } cases[] = {
        {"the RMC example", kRmcExampleLine, kMarchSeventh,
         WithChecksum("$GPRMC,140509,A,4807.038,N,01131.000,E,022.4,084.4,070326,003.1,W")},
        {"an RMC with a fraction of a second and a mode",
         WithChecksum("$GPRMC,123519.55,A,4807.038,N,01131.000,E,1,2,230394,,,A"), kMarchSeventh,
         WithChecksum("$GPRMC,140509,A,4807.038,N,01131.000,E,1,2,070326,,,A")},
        {"an RMC without a checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n",
         kMarchSeventh, ""},
        {"an RMC with a wrong checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B\r\n",
         kMarchSeventh, ""},
        {"a GGA without a DGPS age", WithChecksum("$GPGGA,030720.000,3747.0875,S,17518.8938,E,1,08,1.1,59.8,M,23.7,M,,0000"),
         kMarchSeventh, WithChecksum("$GPGGA,140509,3747.0875,S,17518.8938,E,1,08,1.1,59.8,M,23.7,M,,0000")},
        {"an RMC with status V before the first fix", WithChecksum("$GPRMC,123519,V,,,,,,,230394,,,N"), kMarchSeventh,
         WithChecksum("$GPRMC,140509,V,,,,,,,070326,,,N")},
        {"an RMC with status V after a lost fix",
         WithChecksum("$GPRMC,235959.000,V,3747.0875,S,17518.8938,E,0.00,0.00,311226,,,N"), kJanuaryEnd,
         WithChecksum("$GPRMC,235959,V,3747.0875,S,17518.8938,E,0.00,0.00,310127,,,N")},
        // A sentence recorded without a checksum keeps its form: none in,
        // none out.
        {"a GGA without a checksum", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n",
         kMarchSeventh, "$GPGGA,140509,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n"},
        {"a GLL without a checksum", "$GPGLL,4916.45,N,12311.12,W,225444,A,A\r\n", kMarchSeventh,
         "$GPGLL,4916.45,N,12311.12,W,140509,A,A\r\n"},
        {"a ZDA without a checksum", "$GPZDA,201530.00,04,07,2002,00,00\r\n", kJanuaryEnd,
         "$GPZDA,235959,31,1,2027,00,00\r\n"},
        {"a GGA with a wrong checksum", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n",
         kMarchSeventh, ""},
        {"a GGA before the receiver knew the time goes out as recorded", WithChecksum("$GPGGA,,,,,,0,00,99.99,,,,,,"),
         kMarchSeventh, WithChecksum("$GPGGA,,,,,,0,00,99.99,,,,,,")},
        {"a GLL", WithChecksum("$GPGLL,4916.45,N,12311.12,W,225444,A,A"), kMarchSeventh,
         WithChecksum("$GPGLL,4916.45,N,12311.12,W,140509,A,A")},
        {"a GLL without a time field goes out as recorded", oldGll, kMarchSeventh, oldGll},
        {"an RMC without a date field goes out as recorded", shortRmc, kMarchSeventh, shortRmc},
        {"a ZDA without a year goes out as recorded", shortZda, kMarchSeventh, shortZda},
        {"a ZDA in March, its zone kept", WithChecksum("$GPZDA,201530.00,04,07,2002,-05,30"), kMarchSeventh,
         WithChecksum("$GPZDA,140509,7,3,2026,-05,30")},
        {"a ZDA in January", WithChecksum("$GPZDA,201530.00,04,07,2002,00,00"), kJanuaryEnd,
         WithChecksum("$GPZDA,235959,31,1,2027,00,00")},
        {"a GSV", WithChecksum("$GPGSV,1,1,01,01,40,083,46"), kMarchSeventh, ""},
        {"an RMC of another talker", WithChecksum("$GNRMC,123519,A,4807.038,N,01131.000,E,1,2,230394,,"), kMarchSeventh,
         ""},
        {"a line of 255 characters", longest, kMarchSeventh,
         "$GPGGA,140509,4807.038,N,01131.000,E,1,08,0.9,545.4,M," + std::string(255 - longGga.size() - 2, ',') +
             "\r\n"},
        {"a line of 256 characters", longGga + std::string(255 - longGga.size() - 1, ',') + "\r\n", kMarchSeventh,
         ""},
        {"a line of 255 characters that would grow", WithChecksum("$GPGGA,1" + std::string(242, ',')), kMarchSeventh,
         ""},
    };
    ASSERT_EQ(longest.size(), 255u);
    ASSERT_EQ(cases[std::size(cases) - 1].line.size(), 255u);
    CNmeaParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        RestampByHead(c.line, out, c.utc);
        EXPECT_EQ(out, c.restamped);
        if (out.empty())
            continue;
        parser.SetSentence(out);
        EXPECT_EQ(parser.Parse(), 1) << parser.GetError();
        EXPECT_EQ(parser.GetTalkerId(), "GP");
    }
}

TEST(Restamp, RealLinesChangeOnlyInTheirTimeDateAndChecksum)
{
    // The fields each kind replaces, and their values on 7 March 2026 at
    // 14:05:09 UTC.
    const std::map<std::string, std::map<std::size_t, std::string>> stamps = {
        {"GGA", {{1, "140509"}}},
        {"GLL", {{5, "140509"}}},
        {"RMC", {{1, "140509"}, {9, "070326"}}},
        {"ZDA", {{1, "140509"}, {2, "7"}, {3, "3"}, {4, "2026"}}},
    };
    const std::map<std::string, RestampKind> kinds = {
        {"GGA", RESTAMP_GGA}, {"GLL", RESTAMP_GLL}, {"RMC", RESTAMP_RMC}, {"ZDA", RESTAMP_ZDA}};
    std::size_t restamped = 0;
    for (const std::string& name : playback_test::ReceiverLogNames()) {
        for (const std::string& recorded : playback_test::SplitLines(ReadFile(playback_test::ReceiverLog(name)))) {
            if (recorded.size() < 6 || recorded[0] != '$' || !kinds.count(recorded.substr(3, 3)))
                continue;
            SCOPED_TRACE(name + ": " + recorded);
            const std::string kind = recorded.substr(3, 3);
            const std::string line = recorded + "\r\n";
            std::string out;
            if (!RestampNmeaSentence(line, out, kinds.at(kind), kMarchSeventh)) {
                // Only a line whose checksum is wrong is refused.
                EXPECT_EQ(CNmeaSentence(line).ChecksumState(CNmeaSentence(line).CountFields() + 1), CHECKSUM_BAD);
                continue;
            }
            ++restamped;
            if (recorded.compare(0, 3, "$GP") == 0) {
                std::string byHead;
                RestampByHead(line, byHead, kMarchSeventh);
                EXPECT_EQ(byHead, out);
            }
            ASSERT_EQ(WithChecksum(out.substr(0, out.find('*'))), out) << "a fresh checksum and CR LF";
            const std::vector<std::string> before = SentenceFields(line);
            const std::vector<std::string> after = SentenceFields(out);
            ASSERT_EQ(after.size(), before.size()) << out;
            if (before[kind == "GLL" ? 5 : 1].empty()) {
                EXPECT_EQ(out, line) << "a receiver without a time yet: as recorded";
                continue;
            }
            const auto& stamp = stamps.at(kind);
            for (std::size_t i = 0; i < before.size(); ++i) {
                const auto it = stamp.find(i);
                EXPECT_EQ(after[i], it == stamp.end() ? before[i] : it->second) << "field " << i << " of " << out;
            }
        }
    }
    EXPECT_GT(restamped, 1600u);
}

TEST(Restamp, LeavesTheOutputAloneWhenItCannot)
{
    const std::string noChecksum = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n";
    std::string out = "untouched";
    RestampByHead(noChecksum, out, kMarchSeventh);
    EXPECT_EQ(out, "untouched");
    EXPECT_FALSE(RestampNmeaSentence(noChecksum, out, RESTAMP_RMC, kMarchSeventh));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(RestampNmeaSentence(kRmcExampleLine, out, RESTAMP_RMC, kMarchSeventh));
    EXPECT_EQ(out.substr(0, 14), "$GPRMC,140509,");
}

TEST(Restamp, EverySentenceOfOneRecordedFixGetsTheTimeItsFirstOneRead)
{
    const auto gga = [](const std::string& time) {
        return WithChecksum("$GPGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    };
    const auto rmc = [](const std::string& time) {
        return WithChecksum("$GPRMC," + time + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    };
    const auto badRmc = [&](const std::string& time) { // its checksum is that of another speed
        std::string line = rmc(time);
        return line.replace(line.find("022.4"), 5, "022.5");
    };
    const std::string zda = WithChecksum("$GPZDA,030719,04,07,2002,00,00");
    const std::string gsa = WithChecksum("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    const std::string gsv = WithChecksum("$GPGSV,1,1,01,01,40,083,46");
    const std::string vtg = WithChecksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K");
    const std::string oldGll = WithChecksum("$GPGLL,4916.45,N,12311.12,W");
    const std::string noTimeGga = WithChecksum("$GPGGA,,,,,,0,00,99.99,,,,,,");
    const std::string noTimeRmc = WithChecksum("$GPRMC,,V,,,,,,,,,,N");
    const std::string kLeftAlone = "(out not set)", kAsRecorded = "(as recorded)";
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<int> clock;               // what each read of the clock gives, ms after 14:05:09
        std::vector<std::string> stamped; // the time field each line gets, kLeftAlone or kAsRecorded
    } cases[] = {
        {"one fix whose times differ only in the zeros of their fraction",
         {gga("030719.000"), gsa, rmc("030719.00"), gsv, zda},
         {250},
         {"140509.250", kLeftAlone, "140509.25", kLeftAlone, "140509.25"}},
        {"each recorded time a fix, fractions too",
         {gga("030719.5"), rmc("030719.50"), gga("030720"), rmc("030720.0"), gga("030720.25")},
         {0, 1000, 1000},
         {"140509.0", "140509.00", "140510.0", "140510.0", "140510.10"}},
        {"lines without a time, or not re-stamped, neither end nor join a fix",
         {gga("123519"), vtg, oldGll, gsv, badRmc("123520"), noTimeGga, rmc("123519")},
         {0},
         {"140509", kLeftAlone, kAsRecorded, kLeftAlone, kLeftAlone, kAsRecorded, "140509"}},
        {"a kind again in the same recorded second begins a fix",
         {rmc("123519"), gga("123519"), rmc("123519"), gga("123519"), rmc("123519")},
         {0, 1000, 1500},
         {"140509", "140509", "140510", "140510", "140510.50"}},
        {"fixes faster than one a second, recorded without a fraction",
         {gga("123519"), rmc("123519"), gga("123520"), rmc("123520"), gga("123521"), rmc("123521"), gga("123522")},
         {0, 400, 800, 2000},
         {"140509", "140509", "140509.40", "140509.40", "140509.80", "140509.80", "140511.00"}},
        {"fixes faster than the recorded digits tell apart",
         {gga("123519.0"), gga("123519.2"), gga("123519.4"), gga("123519.6")},
         {0, 30, 60, 350},
         {"140509.0", "140509.1", "140509.2", "140509.3"}},
        {"fractions of more digits than the millisecond's",
         {gga("123519.1234"), rmc("123519.1234"), gga("123520.1234")},
         {456, 1456},
         {"140509.4560", "140509.4560", "140510.4560"}},
        {"a fraction in one kind only",
         {gga("130711"), rmc("130711.00"), gga("130712"), rmc("130712.00")},
         {0, 1000},
         {"140509", "140509.00", "140510.00", "140510.00"}},
        {"past midnight, the clock set back: the times go on",
         {gga("235959"), rmc("235959"), gga("000000"), rmc("000000"), gga("000001")},
         {10000, 5000, 12000},
         {"140519", "140519", "140519.01", "140519.01", "140521.00"}},
        {"a receiver without a time yet", {noTimeGga, noTimeRmc, noTimeGga, noTimeRmc}, {}, {
             kAsRecorded, kAsRecorded, kAsRecorded, kAsRecorded}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t reads = 0;
        CRecordedFixStamper stamper([&] {
            const int at = reads < c.clock.size() ? c.clock[reads] : 1000000;
            ++reads;
            return std::chrono::time_point_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::from_time_t(kMarchSeventh)) +
                   std::chrono::milliseconds(at);
        });
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            std::string out;
            stamper.RestampByHead(c.lines[i], out);
            if (c.stamped[i] == kLeftAlone) {
                EXPECT_EQ(out, "") << i;
            } else if (c.stamped[i] == kAsRecorded) {
                EXPECT_EQ(out, c.lines[i]) << i;
            } else {
                const CNmeaSentence sentence(out);
                EXPECT_EQ(sentence.FieldView(1), c.stamped[i]) << i << out;
                EXPECT_EQ(WithChecksum(out.substr(0, out.find('*'))), out) << i;
            }
        }
        EXPECT_EQ(reads, c.clock.size()) << "the clock is read once per fix";
    }
}

TEST(PlaybackRecords, TheRmcExampleGivesItsStatusTextAndHttpRecord)
{
    CNmeaParser parser;
    const CNmeaRMC& rmc = ParseRmc(parser, kRmcExampleLine);
    PlaybackFirstFix status, http;
    EXPECT_EQ(BuildRmcInfoText(rmc, status),
              "23/03/94 12:35:19|48\xBA 7' 2\" N|11\xBA 31' 0\" E|22.400000|0.000000 miles|84.400000|3.100000 W|"
              "Not Applicable|Not Applicable|48\xBA 7' 2\" N|11\xBA 31' 0\" E|Not Applicable|Not Applicable|"
              "Not Applicable|Not Available");
    EXPECT_EQ(BuildHttpRecordFromRmc(rmc, http),
              "23/03/94 12:35:19|48.117300000000|11.516666666667|22.400000|0.000000|84.400000|3.100000|NA|NA|"
              "48.117300000000|11.516666666667|NA|Not Applicable|NA|NA");
    EXPECT_TRUE(status.seen);
    EXPECT_EQ(status.timeOfDayMs, (12 * 3600 + 35 * 60 + 19) * 1000L);
}

TEST(PlaybackRecords, DistancesRunFromTheFirstFixAcrossMidnight)
{
    // 22.4 knots for 10 s: 22.4 x 1.150779 mph x 10 / 3600 = 0.071604 miles.
    const struct {
        const char* name;
        const char* firstTime;
        const char* laterTime;
        const char* miles;
    } cases[] = {
        {"ten seconds later", "123519", "123529", "0.071604"},
        {"ten seconds past midnight", "235959", "000009", "0.071604"},
        {"an earlier fix is a day later", "000010", "000000", "618.587186"},
        {"the same second", "123519.00", "123519.99", "0.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNmeaParser parser;
        PlaybackFirstFix first;
        const std::string tail = ",A,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,E";
        BuildRmcInfoText(ParseRmc(parser, WithChecksum(std::string("$GPRMC,") + c.firstTime + tail)), first);
        const std::string later =
            BuildRmcInfoText(ParseRmc(parser, WithChecksum("$GPRMC," + std::string(c.laterTime) +
                                                     ",A,1000.000,N,02000.000,E,022.4,084.4,240394,003.1,E")),
                             first);
        EXPECT_NE(later.find(std::string("|") + c.miles + " miles|"), std::string::npos) << later;
        // The start fields stay those of the first fix.
        EXPECT_NE(later.find("|10\xBA 0' 0\" N|20\xBA 0' 0\" E|"), std::string::npos) << later;
        EXPECT_NE(later.find("|48\xBA 7' 2\" S|11\xBA 31' 0\" W|Not Applicable"), std::string::npos) << later;
        EXPECT_NE(later.find("3.100000 E"), std::string::npos) << later;
    }
}

TEST(PlaybackRecords, MissingHemispheresReadSouthAndWest)
{
    CNmeaParser parser;
    const CNmeaRMC& rmc = ParseRmc(parser, WithChecksum("$GPRMC,123519,A,4807.038,,01131.000,,,,,,"));
    PlaybackFirstFix status, http;
    EXPECT_EQ(BuildRmcInfoText(rmc, status),
              "  /  /   12:35:19|48\xBA 7' 2\" S|11\xBA 31' 0\" W|0.000000|0.000000 miles|0.000000|0.000000 W|"
              "Not Applicable|Not Applicable|48\xBA 7' 2\" S|11\xBA 31' 0\" W|Not Applicable|Not Applicable|"
              "Not Applicable|Not Available");
    EXPECT_EQ(BuildHttpRecordFromRmc(rmc, http).substr(0, 51),
              "  /  /   12:35:19|-48.117300000000|-11.516666666667");
}

TEST(PlaybackRecords, LinesThatAreNoRmcFixGetTheirMarker)
{
    const struct {
        const char* name;
        std::string line;
        std::string record;
    } cases[] = {
        {"a VTG", WithChecksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"), "NOT_RMC_NMEA"},
        {"an RMC of another talker", WithChecksum("$GNRMC,123519,A,4807.038,N,01131.000,E,1,2,230394,,"), "NOT_RMC_NMEA"},
        {"an RMC without its line end", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
         "INVALID_NMEA"},
        {"an RMC with a wrong checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B\r\n",
         "UNPARSED_NMEA"},
        {"an RMC without a checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n",
         "UNPARSED_NMEA"},
        {"the RMC example", kRmcExampleLine,
         "23/03/94 12:35:19|48.117300000000|11.516666666667|22.400000|0.000000|84.400000|3.100000|NA|NA|"
         "48.117300000000|11.516666666667|NA|Not Applicable|NA|NA"},
    };
    CNmeaParser parser;
    for (const auto& c : cases) {
        PlaybackFirstFix first;
        EXPECT_EQ(CheckRmcLine(c.line, parser, first), c.record) << c.name;
        EXPECT_EQ(first.seen, c.record.find('|') != std::string::npos) << c.name;
    }
}

TEST(PlaybackRecords, TheFilterFollowsTheSelectionAndTheTwoBoxes)
{
    SentenceSelection selection;
    selection.m_bRmc = selection.m_bGga = selection.m_bZda = true;
    const struct {
        LogSentenceKind kind;
        bool gsa, gsv, accepted;
    } cases[] = {
        {LOG_KIND_RMC, false, false, true},  {LOG_KIND_GGA, false, false, true}, {LOG_KIND_ZDA, false, false, true},
        {LOG_KIND_HDT, true, true, false},   {LOG_KIND_GLL, true, true, false},  {LOG_KIND_VTG, true, true, false},
        {LOG_KIND_GSA, true, false, true},   {LOG_KIND_GSA, false, true, false}, {LOG_KIND_GSV, false, true, true},
        {LOG_KIND_GSV, true, false, false},  {LOG_KIND_NONE, true, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceptSentence(c.kind, selection, c.gsa, c.gsv), c.accepted) << c.kind << c.gsa << c.gsv;
    EXPECT_EQ(LogSentenceKindOf("$GPGSA,A,3"), LOG_KIND_GSA);
    EXPECT_EQ(LogSentenceKindOf("$GNGSA,A,3"), LOG_KIND_NONE);
    EXPECT_EQ(LogSentenceKindOf("$gpgsa,A,3"), LOG_KIND_NONE);
    EXPECT_EQ(LogSentenceKindOf("$GPGS"), LOG_KIND_NONE);
}

TEST(PlaybackInputs, TheRateSetsThePauseAndTheLabelSaysTheRateKept)
{
    // The label gives the lines a second that one line every pause makes.
    const struct {
        int rate;
        ConnectionType type;
        int pauseMs;
        const char* label;
    } cases[] = {
        {1, CONN_TCP_SERVER, 910, "1.1 NMEA per second"},
        {6, CONN_TCP_SERVER, 460, "2.2 NMEA per second"},
        {8, CONN_UDP_CLIENT, 280, "3.6 NMEA per second"},
        {9, CONN_TCP_SERVER, 190, "5.3 NMEA per second"},
        {10, CONN_SERIAL, 100, "10 NMEA per second"},
        {11, CONN_HTTP, 10, "Maximum NMEA per second"},
        {5, CONN_ANDROID, 550, "1.8 NMEA per second"},
        {6, CONN_ANDROID, 460, "Maximum NMEA per second (2.2)"},
        {0, CONN_TCP_CLIENT, 910, "1.1 NMEA per second"}, // out of the slider's range: paced as its end
        {12, CONN_TCP_CLIENT, 10, "100 NMEA per second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(PlaybackPauseMs(c.rate), c.pauseMs);
        EXPECT_EQ(PlaybackRateLabel(c.rate, c.type), c.label);
    }
    EXPECT_EQ(PlaybackRateMaximum(CONN_ANDROID), 6);
    EXPECT_EQ(PlaybackRateMaximum(CONN_TCP_SERVER), 11);
}

TEST(PlaybackInputs, RoutingDestinationsMayNotPlay)
{
    const struct {
        bool forwardDestination, forwardRunning, muxDestination, muxRunning;
        const char* error;
    } cases[] = {
        {false, false, false, false, ""},
        {true, false, true, false, ""},
        {false, true, false, true, ""},
        {true, true, false, false,
         "Error: Data forward is ON for this connection. Please deselect this connection in Data Forward Settings or "
         "Stop Data Forward and Retry."},
        {false, false, true, true,
         "Error: Data Multiplexing is ON for this connection. Please deselect this connection in Data Multiplexer "
         "Settings or Stop Data Multiplexing and Retry."},
    };
    for (const auto& c : cases) {
        CConnection connection("Play");
        connection.m_bForwardDestination = c.forwardDestination;
        connection.m_bMuxDestination = c.muxDestination;
        EXPECT_EQ(PlaybackStartError(connection, c.forwardRunning, c.muxRunning), c.error);
    }
}
