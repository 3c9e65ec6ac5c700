// Re-stamping with the current time, one for each recorded fix, the status
// text and HttpRecord of a played RMC sentence byte for byte, the markers of
// lines that are no RMC fix, the filter, and the rate slider's rules.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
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
#include "TextFormat.h"

namespace {

// 7 March 2026 14:05:09 UTC, 31 January 2027 23:59:59 UTC, and 5 March
// 2026 10:00:00, 31 December 2026 23:59:59 and 1 January 2027 00:00:00 UTC.
constexpr std::time_t kMarchSeventh = 1772892309;
constexpr std::time_t kJanuaryEnd = 1801439999;
constexpr std::time_t kMarchFifth = 1772704800;
constexpr std::time_t kYearEnd = 1798761599;
constexpr std::time_t kNewYear = 1798761600;

const std::string kRmcExampleLine = std::string(playback_test::kRmcExample) + "\r\n";

// A sentence of head and tail with zeros between them, so that it is of the
// given length with CR LF, or of its own when length is 0.
std::string PaddedToLength(const std::string& head, const std::string& tail, std::size_t length)
{
    const std::size_t plain = WithChecksum(head + tail).size();
    return WithChecksum(head + std::string(length > plain ? length - plain : 0, '0') + tail);
}

// A GGA with the time, of the given length (its altitude padded), or of its
// own (72 and the time's) when length is 0.
std::string GgaOfLength(const std::string& time, std::size_t length)
{
    return PaddedToLength("$GPGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4", ",M,46.9,M,1.5,0123", length);
}

// An RMC with the time and an empty date field, as a receiver sends it
// before it knows the date, of the given length (its speed padded), or of
// its own (58 and the time's) when length is 0.
std::string RmcWithoutDateOfLength(const std::string& time, std::size_t length)
{
    return PaddedToLength("$GPRMC," + time + ",A,4807.038,N,01131.000,E,", "022.4,084.4,,003.1,W", length);
}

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
         "$GPZDA,235959,31,01,2027,00,00\r\n"},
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
         WithChecksum("$GPZDA,140509,07,03,2026,-05,30")},
        {"a ZDA in January", WithChecksum("$GPZDA,201530.00,04,07,2002,00,00"), kJanuaryEnd,
         WithChecksum("$GPZDA,235959,31,01,2027,00,00")},
        // Day, month and zone in two digits, the zone's sign kept, also from
        // a recording that had them in one.
        {"a ZDA of one-digit fields on 5 March", WithChecksum("$GPZDA,201530,4,7,2002,0,0"), kMarchFifth,
         WithChecksum("$GPZDA,100000,05,03,2026,00,00")},
        {"a ZDA on 31 December", WithChecksum("$GPZDA,201530,04,07,2002,-5,+3"), kYearEnd,
         WithChecksum("$GPZDA,235959,31,12,2026,-05,+03")},
        {"a ZDA on 1 January, its zone kept", WithChecksum("$GPZDA,201530,04,07,2002,-05,-30"), kNewYear,
         WithChecksum("$GPZDA,000000,01,01,2027,-05,-30")},
        {"a ZDA without its zone fields", WithChecksum("$GPZDA,201530,04,07,2002"), kNewYear,
         WithChecksum("$GPZDA,000000,01,01,2027")},
        {"a ZDA with empty zone fields", WithChecksum("$GPZDA,201530,04,07,2002,,"), kMarchFifth,
         WithChecksum("$GPZDA,100000,05,03,2026,,")},
        {"an RMC on 1 January", kRmcExampleLine, kNewYear,
         WithChecksum("$GPRMC,000000,A,4807.038,N,01131.000,E,022.4,084.4,010127,003.1,W")},
        // A line that does not fit in 82 characters even with whole seconds
        // goes out with them, as long as that makes it.
        {"an RMC with an empty date, 82 characters", RmcWithoutDateOfLength("123519.00", 82), kMarchSeventh,
         WithChecksum("$GPRMC,140509,A,4807.038,N,01131.000,E,000000000000000022.4,084.4,070326,003.1,W")},
        {"a GSV", WithChecksum("$GPGSV,1,1,01,01,40,083,46"), kMarchSeventh, ""},
        {"an RMC of another talker", WithChecksum("$GNRMC,123519,A,4807.038,N,01131.000,E,1,2,230394,,"), kMarchSeventh,
         ""},
        {"a line of 255 characters", longest, kMarchSeventh,
         "$GPGGA,140509,4807.038,N,01131.000,E,1,08,0.9,545.4,M," + std::string(255 - longGga.size() - 2, ',') +
             "\r\n"},
        {"a line of 256 characters", longGga + std::string(255 - longGga.size() - 1, ',') + "\r\n", kMarchSeventh,
         ""},
        {"a line of 255 characters that grows", WithChecksum("$GPGGA,1" + std::string(242, ',')), kMarchSeventh,
         WithChecksum("$GPGGA,140509" + std::string(242, ','))},
    };
    ASSERT_EQ(longest.size(), 255u);
    ASSERT_EQ(cases[std::size(cases) - 1].line.size(), 255u);
    ASSERT_EQ(RmcWithoutDateOfLength("123519.00", 82).size(), 82u);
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
        {"ZDA", {{1, "140509"}, {2, "07"}, {3, "03"}, {4, "2026"}}},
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

TEST(Restamp, ALinesRoomIsTheFractionDigitsItsNewTimeHasWithinItsLength)
{
    // Room within 82 characters, or the recorded length where longer, at
    // most the clock's three digits; lines that get no new time leave any.
    std::string badChecksum = GgaOfLength("123519", 0);
    badChecksum.replace(badChecksum.find("545.4"), 5, "545.5");
    const struct {
        std::string line;
        int room;
    } cases[] = {
        {GgaOfLength("123519", 0), 3},
        {GgaOfLength("123519", 79), 2},
        {GgaOfLength("123519", 80), 1},
        {GgaOfLength("123519", 81), 0},
        {GgaOfLength("123519.000", 82), 3},
        {GgaOfLength("123519.5", 82), 1},
        {GgaOfLength("123519", 90), 0},
        {GgaOfLength("123519.00", 90), 2},
        {RmcWithoutDateOfLength("123519", 74), 1}, // it gains the date's six characters
        {RmcWithoutDateOfLength("123519.000", 79), 0},
        {WithChecksum("$GPGSV,1,1,01,01,40,083,46"), 3},
        {WithChecksum("$GPGGA,,,,,,0,00,99.99,,,,,,"), 3},
        {badChecksum, 3},
    };
    for (const auto& c : cases) {
        CRecordedFixRoom fix;
        EXPECT_TRUE(fix.Add(c.line));
        EXPECT_EQ(fix.Digits(), c.room) << c.line;
    }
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
        // Each sentence writes at least the digits of its fix's time (here
        // three, all that has been recorded when it begins), so that all
        // name the one instant.
        {"one fix whose times differ only in the zeros of their fraction",
         {gga("030719.000"), gsa, rmc("030719.00"), gsv, zda},
         {250},
         {"140509.250", kLeftAlone, "140509.250", kLeftAlone, "140509.250"}},
        {"each recorded time a fix, fractions too",
         {gga("030719.5"), rmc("030719.50"), gga("030720"), rmc("030720.0"), gga("030720.25")},
         {0, 1000, 1040},
         {"140509.0", "140509.00", "140510.0", "140510.0", "140510.04"}},
        {"three digits beside one: one instant, the fix's time on the fewest's step after the first",
         {gga("221320.000"), rmc("221320.0"), gga("221321.000"), rmc("221321.0")},
         {347, 1347},
         {"140509.347", "140509.347", "140510.300", "140510.3"}},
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
        // More digits, as many as they need, never ahead of the clock.
        {"fixes faster than the recorded digits tell apart",
         {gga("123519.0"), gga("123519.2"), gga("123519.4"), gga("123519.6"), gga("123519.8")},
         {0, 30, 60, 350, 351},
         {"140509.0", "140509.03", "140509.06", "140509.35", "140509.351"}},
        {"a clock that does not move: the time of the fix before",
         {gga("123519.000"), gga("123519.200"), gga("123519.400")},
         {5, 5, 6},
         {"140509.005", "140509.005", "140509.006"}},
        {"fractions of more digits than the millisecond's",
         {gga("123519.1234"), rmc("123519.1234"), gga("123520.1234")},
         {456, 1456},
         {"140509.4560", "140509.4560", "140510.4560"}},
        {"a fraction in one kind only",
         {gga("130711"), rmc("130711.00"), gga("130712"), rmc("130712.00")},
         {0, 1000},
         {"140509", "140509.00", "140510.00", "140510.00"}},
        {"past midnight, the clock set back: the times wait for it, never back",
         {gga("235959"), rmc("235959"), gga("000000"), rmc("000000"), gga("000001")},
         {10000, 5000, 12000},
         {"140519", "140519", "140519", "140519", "140521"}},
        // Within 82 characters: the digits that fit, and none where none
        // fits; fixes then share a time rather than run ahead.
        {"lines of 80, 81 and 82 characters, whole seconds recorded, fixes faster than one a second",
         {GgaOfLength("123519", 80), GgaOfLength("123520", 80), GgaOfLength("123521", 81),
          GgaOfLength("123522", 82), GgaOfLength("123523", 80)},
         {0, 400, 1000, 1400, 2100},
         {"140509", "140509.4", "140510", "140510", "140511"}},
        {"no room for the fraction of the time before: the next whole second, never back",
         {gga("123519.5"), GgaOfLength("123520", 81), GgaOfLength("123521", 81)},
         {400, 800, 1000},
         {"140509.4", "140510", "140510"}},
        {"a line of 82 characters recorded with two digits: two, and the time before where they tell no change",
         {GgaOfLength("123519.00", 82), GgaOfLength("123519.50", 82), GgaOfLength("123520.00", 82)},
         {0, 3, 40},
         {"140509.00", "140509.00", "140509.04"}},
        {"a line recorded longer than 82 characters is not made longer",
         {GgaOfLength("123519", 90), GgaOfLength("123520", 90), GgaOfLength("123520.0", 90)},
         {0, 400, 1400},
         {"140509", "140509", "140510.0"}},
        // An RMC recorded with an empty date gains it: from 78 characters on
        // (with whole seconds) it is longer than 82 and goes out so.
        {"RMC lines with an empty date, 78 to 82 characters, whole seconds recorded",
         {RmcWithoutDateOfLength("123519", 78), RmcWithoutDateOfLength("123520", 79),
          RmcWithoutDateOfLength("123521", 80), RmcWithoutDateOfLength("123522", 81),
          RmcWithoutDateOfLength("123523", 82)},
         {0, 1000, 2000, 3000, 4000},
         {"140509", "140510", "140511", "140512", "140513"}},
        {"RMC lines with an empty date, 80 and 82 characters, three digits recorded: whole seconds",
         {RmcWithoutDateOfLength("123519.000", 80), gga("123519.000"), RmcWithoutDateOfLength("123520.000", 82),
          gga("123520.000")},
         {250, 1250},
         {"140509", "140509.000", "140510", "140510.000"}},
        // The time before has more digits than a line of the fix has room
        // for: the fix takes the next time that the digits that fit can
        // write, which the playback holds the line for.
        {"no room for a fraction after a fix of three digits: the next whole second for the whole fix",
         {gga("123519.000"), RmcWithoutDateOfLength("123520.000", 82), gga("123520.000"),
          RmcWithoutDateOfLength("123521.000", 82), gga("123521.000")},
         {600, 825, 1100},
         {"140509.600", "140510", "140510.000", "140510", "140510.000"}},
        // Every fix has the digits that every line of it can write, its
        // lines after the first too (the playback reads them ahead): a GGA
        // with room for three and an RMC with room for none, played faster
        // than a fix a second, are both in whole seconds.
        {"a GGA with room, a GSA, an RMC of 82 characters without: whole seconds",
         {gga("100000.000"), gsa, RmcWithoutDateOfLength("100000", 82), gga("100001.000"), gsa,
          RmcWithoutDateOfLength("100001", 82), gga("100002.000"), gsa, RmcWithoutDateOfLength("100002", 82)},
         {400, 440, 1010},
         {"140509.000", kLeftAlone, "140509", "140509.000", kLeftAlone, "140509", "140510.000", kLeftAlone, "140510"}},
        {"after a fix without room, the fixes with room too are in whole seconds: the digits fall once",
         {gga("123519.000"), RmcWithoutDateOfLength("123520.000", 82), gga("123521.000"), gga("123522.000")},
         {250, 1250, 2250, 3250},
         {"140509.250", "140510", "140511.000", "140512.000"}},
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
            // The lines of the fix that line i begins, read ahead as the
            // playback reads them.
            const auto fixRoom = [&] {
                CRecordedFixRoom room;
                for (std::size_t j = i; j < c.lines.size() && room.Add(c.lines[j]); ++j) {
                }
                return room.Digits();
            };
            std::string out;
            const bool timed = stamper.RestampByHead(c.lines[i], out, fixRoom).has_value();
            EXPECT_EQ(timed, c.stamped[i] != kLeftAlone && c.stamped[i] != kAsRecorded) << i;
            if (c.stamped[i] == kLeftAlone) {
                EXPECT_EQ(out, "") << i;
            } else if (c.stamped[i] == kAsRecorded) {
                EXPECT_EQ(out, c.lines[i]) << i;
            } else {
                const CNmeaSentence sentence(out);
                EXPECT_EQ(sentence.FieldView(1), c.stamped[i]) << i << out;
                EXPECT_EQ(WithChecksum(out.substr(0, out.find('*'))), out) << i;
                // Within 82 characters or the recorded length, unless the
                // line is longer even with whole seconds.
                std::string wholeSeconds;
                RestampByHead(c.lines[i], wholeSeconds, kMarchSeventh);
                EXPECT_LE(out.size(), std::max({std::size_t{82}, c.lines[i].size(), wholeSeconds.size()})) << i << out;
            }
        }
        EXPECT_EQ(reads, c.clock.size()) << "the clock is read once per fix";
    }
}

TEST(Restamp, RecordingsPlayedAcrossTheYearsEndKeepTheirTimesWithTheClock)
{
    // Recordings of fixes, each a GGA, a GSA, an RMC and a ZDA, played into
    // 1 January 2027 with a clock the test steps by the pause after each
    // line, the stamper told the room of each fix's lines when the fix
    // begins, and a line whose time is ahead of the clock held until the
    // clock is there (at most a second), as the playback does. Every line
    // of the four kinds goes out; none is
    // longer than 82 characters, or than it was recorded, or than it is
    // with a time of whole seconds where that is longer still. No written
    // time is later than the clock, nor a second or more behind the clock
    // at its fix's first line, nor earlier than any time before it, as a
    // reader reads them (042111 is earlier than 042111.825); dates are
    // those of their times; the sentences of one fix name one instant;
    // where the room allows, every fix has its own time.
    //
    // First recordings of a fix a second played at the fastest rate, a line
    // every 10 ms, 300 fixes from 23:59:54.005 on 31 December 2026; then
    // random ones: random digits, lengths, rates and fix intervals, an RMC
    // recorded with an empty date from a random fix on, around midnight.
    using namespace std::chrono;
    using Instant = CRecordedFixStamper::UtcTime;
    struct Recording {
        int ggaDigits = 0, rmcDigits = 0; // recorded; the ZDA has the RMC's
        std::size_t ggaLength = 0;        // CR LF included; 0: its own (74 and its fraction)
        // 0: the RMC has its date; else it has an empty one from the fix
        // withoutDateFrom on, and this length (or its own where longer).
        std::size_t rmcWithoutDate = 0;
        int withoutDateFrom = 0;
        int intervalMs = 1000; // between recorded fixes
        int fixes = 300;
        milliseconds pause = 10ms;
        Instant start = time_point_cast<milliseconds>(system_clock::from_time_t(1798761594)) + 5ms;
    };
    const auto withDatelessRmc = [](int digits, std::size_t withoutDate, int from) {
        Recording r;
        r.ggaDigits = r.rmcDigits = digits;
        r.rmcWithoutDate = withoutDate;
        r.withoutDateFrom = from;
        return r;
    };
    const struct {
        const char* name;
        Recording recording;
        bool everyFixItsOwnTime;
    } cases[] = {
        {"whole seconds", {0, 0, 0}, true},
        {"one digit", {1, 1, 0}, true},
        {"two digits", {2, 2, 0}, true},
        {"three digits", {3, 3, 0}, true},
        {"a GGA of three digits, an RMC and a ZDA of one", {3, 1, 0}, true},
        {"a GGA of three digits, an RMC and a ZDA of whole seconds", {3, 0, 0}, true},
        {"a GGA of 80 characters, whole seconds", {0, 0, 80}, false},
        {"a GGA of 81 characters, whole seconds", {0, 0, 81}, false},
        {"a GGA of 82 characters, whole seconds", {0, 0, 82}, false},
        {"a GGA of 82 characters, one digit", {1, 1, 82}, false},
        {"a GGA of 80 characters, two digits", {2, 2, 80}, true},
        {"a GGA of 82 characters, two digits", {2, 2, 82}, true},
        {"a GGA of 82 characters, three digits", {3, 3, 82}, true},
        {"a GGA recorded at 90 characters, whole seconds", {0, 0, 90}, false},
        {"an RMC of 78 characters with an empty date, whole seconds", withDatelessRmc(0, 78, 0), false},
        {"an RMC of 82 characters with an empty date, three digits", withDatelessRmc(3, 82, 0), false},
        {"a GGA of three digits, an RMC of 82 characters with an empty date and whole seconds", {3, 0, 0, 82}, false},
        {"three digits, from fix 150 on an RMC of 82 characters with an empty date", withDatelessRmc(3, 82, 150), false},
        {"one digit, from fix 290 on an RMC of 80 characters with an empty date", withDatelessRmc(1, 80, 290), false},
    };
    const std::string gsa = WithChecksum("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    // The lines of a recorded fix: its time 10:00:00 and the fix's interval
    // after it, with each kind's digits.
    const auto fixLines = [&gsa](const Recording& r, int fix) {
        const auto time = [&](int digits) {
            const int ms = fix * r.intervalMs;
            std::string text = StringFormat("10%02d%02d", ms / 60000 % 60, ms / 1000 % 60);
            if (digits > 0)
                text += "." + StringFormat("%03d", ms % 1000).substr(0, static_cast<std::size_t>(std::min(digits, 3))) +
                        std::string(static_cast<std::size_t>(std::max(digits - 3, 0)), '0');
            return text;
        };
        const std::string rmcTime = time(r.rmcDigits);
        return std::vector<std::string>{
            GgaOfLength(time(r.ggaDigits), r.ggaLength), gsa,
            r.rmcWithoutDate > 0 && fix >= r.withoutDateFrom
                ? RmcWithoutDateOfLength(rmcTime, r.rmcWithoutDate)
                : WithChecksum("$GPRMC," + rmcTime + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
            WithChecksum("$GPZDA," + rmcTime + ",23,03,1994,00,00")};
    };
    const auto ddmmyy = [](Instant at) {
        const year_month_day date{floor<days>(at)};
        return StringFormat("%02u%02u%02d", static_cast<unsigned>(date.day()), static_cast<unsigned>(date.month()),
                            static_cast<int>(date.year()) % 100);
    };
    // How often a fault showed, and the first line that showed it.
    struct Fault {
        std::size_t count = 0;
        std::string first;
        void operator()(bool fault, const std::string& line)
        {
            if (fault && count++ == 0)
                first = line;
        }
    };
    struct Faults {
        Fault refused, tooLong, ahead, behind, back, wrongDate, split, shared;
        std::size_t lines = 0, longest = 0, held = 0;
    };
    // Plays the recording with a stamper of its own.
    const auto play = [&](const Recording& r, Faults& faults) {
        Instant clock = r.start;
        CRecordedFixStamper stamper([&] { return clock; });
        Instant last{}, lastFix{};
        for (int fix = 0; fix < r.fixes; ++fix) {
            const Instant fixClock = clock;
            // The instants the fix's lines name.
            std::vector<Instant> named;
            std::string played;
            const std::vector<std::string> lines = fixLines(r, fix);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                const auto fixRoom = [&] {
                    CRecordedFixRoom room;
                    for (std::size_t j = i; j < lines.size() && room.Add(lines[j]); ++j) {
                    }
                    return room.Digits();
                };
                std::string out;
                const std::optional<Instant> stamped = stamper.RestampByHead(line, out, fixRoom);
                if (stamped && *stamped > clock && *stamped - clock <= 1s) {
                    clock = *stamped;
                    ++faults.held;
                }
                const Instant lineClock = clock;
                clock += r.pause;
                if (line == gsa) {
                    EXPECT_EQ(out, "");
                    continue;
                }
                ++faults.lines;
                faults.refused(out.empty(), line);
                if (out.empty())
                    continue;
                played += out;
                faults.longest = std::max(faults.longest, out.size());
                std::string wholeSeconds;
                RestampByHead(line, wholeSeconds, kMarchSeventh);
                faults.tooLong(out.size() > std::max({std::size_t{82}, line.size(), wholeSeconds.size()}), out);
                const CNmeaSentence sentence(out);
                const Instant at = playback_test::NamedInstant(sentence.FieldView(1), lineClock);
                faults.ahead(at > lineClock, out);
                faults.behind(at <= fixClock - 1s, out);
                faults.back(at < last, out);
                last = std::max(last, at);
                named.push_back(at);
                if (out.compare(0, 6, "$GPRMC") == 0)
                    faults.wrongDate(sentence.FieldView(9) != ddmmyy(at), out);
                if (out.compare(0, 6, "$GPZDA") == 0)
                    faults.wrongDate(std::string(sentence.FieldView(2)) + std::string(sentence.FieldView(3)) +
                                             std::string(sentence.FieldView(4)).substr(2) !=
                                         ddmmyy(at),
                                     out);
            }
            if (named.empty())
                continue;
            faults.split(std::any_of(named.begin(), named.end(), [&](Instant at) { return at != named[0]; }), played);
            faults.shared(fix > 0 && named[0] <= lastFix, played);
            lastFix = named[0];
        }
        EXPECT_GT(last, r.start + r.fixes * r.pause * 3 / 4) << "the times went on with the clock";
    };
    const auto expectNone = [](const Faults& faults, bool everyFixItsOwnTime) {
        EXPECT_EQ(faults.refused.count, 0u) << "lines left out: " << faults.refused.first;
        EXPECT_EQ(faults.tooLong.count, 0u) << "lines longer than their bound: " << faults.tooLong.first;
        EXPECT_EQ(faults.ahead.count, 0u) << "times later than the clock: " << faults.ahead.first;
        EXPECT_EQ(faults.behind.count, 0u) << "times a second or more behind the clock at their fix's first line: "
                                           << faults.behind.first;
        EXPECT_EQ(faults.back.count, 0u) << "times earlier than one before: " << faults.back.first;
        EXPECT_EQ(faults.wrongDate.count, 0u) << "dates not of their time: " << faults.wrongDate.first;
        EXPECT_EQ(faults.split.count, 0u) << "fixes whose sentences name more than one instant: " << faults.split.first;
        if (everyFixItsOwnTime) {
            EXPECT_EQ(faults.shared.count, 0u) << "fixes with the time of the fix before: " << faults.shared.first;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Faults faults;
        play(c.recording, faults);
        std::cout << c.name << ": longest line " << faults.longest << ", fixes with the time of the fix before "
                  << faults.shared.count << ", lines held " << faults.held << "\n";
        expectNone(faults, c.everyFixItsOwnTime);
    }

    SCOPED_TRACE("random recordings");
    std::mt19937 random(20261231);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const Instant newYear = time_point_cast<milliseconds>(system_clock::from_time_t(kNewYear));
    Faults faults;
    for (int n = 0; n < 200; ++n) {
        Recording r;
        r.ggaDigits = pick(0, 3);
        r.rmcDigits = pick(0, 3);
        // Intervals the digits of every kind can write.
        const int intervals[] = {1000, 500, 200, 100};
        r.intervalMs = std::min(r.ggaDigits, r.rmcDigits) == 0 ? 1000 : intervals[pick(0, 3)];
        r.ggaLength = pick(0, 1) ? 0 : static_cast<std::size_t>(pick(70, 90));
        r.rmcWithoutDate = pick(0, 2) ? static_cast<std::size_t>(pick(60, 84)) : 0;
        r.fixes = 100;
        r.withoutDateFrom = pick(0, r.fixes);
        r.pause = milliseconds(PlaybackPauseMs(pick(1, 11)));
        r.start = newYear - r.fixes * 4 * r.pause / 2 + milliseconds(pick(-20000, 20000));
        play(r, faults);
    }
    std::cout << "random recordings: " << faults.lines << " lines, longest " << faults.longest
              << ", fixes with the time of the fix before " << faults.shared.count << ", lines held " << faults.held
              << "\n";
    expectNone(faults, false);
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
