// Reading and loading NMEA log files: line ends, over-long lines and bytes
// kept as they stand; the counters and fixes of a fixture and of the real
// receiver logs; what a failed, empty or stopped load leaves; the progress;
// and two panels' loads at once.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogLineReader.h"
#include "LogLines.h"
#include "LogLoadThread.h"
#include "NmeaPosition.h"
#include "NmeaSentence.h"
#include "PlaybackTestSupport.h"
#include "TempDir.h"
#include "TrackHash.h"
#include "WaitUntil.h"

using namespace std::chrono_literals;
using playback_test::ReceiverLog;

namespace {

struct ReadOutcome {
    std::vector<std::string> lines; // a skipped line reads "<too long>"
    std::uint64_t offset = 0;       // at the end
};

ReadOutcome ReadAll(const std::string& path)
{
    CLogLineReader reader;
    ReadOutcome outcome;
    EXPECT_TRUE(reader.Open(path));
    std::string_view line;
    for (CLogLineReader::Result r; (r = reader.Next(line)) != CLogLineReader::END;) {
        EXPECT_NE(r, CLogLineReader::FAILED);
        if (r == CLogLineReader::FAILED)
            break;
        outcome.lines.push_back(r == CLogLineReader::LINE ? std::string(line) : "<too long>");
    }
    outcome.offset = reader.Offset();
    return outcome;
}

// A file of many real log lines (about 70 bytes each), for loads that take
// a while.
std::string WriteLongLog(const TempDir& dir, int lines)
{
    const std::string path = dir.File("long.nmea");
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += i % 3 == 0 ? "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
                           : "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    WriteFile(path, text);
    return path;
}

// Every line of the real receiver logs, damaged in turn: lines cut short,
// a byte changed, lines over the 4 KiB a line may have (and one of exactly
// that length), line ends taking turns between LF, CR LF and CR, empty
// lines, RMC fixes whose fields have many digits, and a last line without
// a line end.
std::string DamagedLog()
{
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::string text;
    std::size_t i = 0;
    for (const std::string& name : playback_test::ReceiverLogNames()) {
        for (std::string line : playback_test::SplitLines(ReadFile(ReceiverLog(name)))) {
            if (i % 7 == 3)
                line.resize(line.size() / 2);
            if (i % 11 == 5 && line.size() > 20)
                line[line.size() / 3] ^= 1;
            if (i % 97 == 50)
                line += std::string(4097 - std::min<std::size_t>(line.size(), 4097), ',');
            text += line + ends[i % 3];
            if (i % 89 == 7)
                text += "\r\r\n\n";
            ++i;
        }
    }
    for (const char* fields : {"4807.0380000000000000000000000000,N,01131.000000000000001,W",
                               "000000000000000004807.038,S,00000000000001131.5,E", "4807.,N,01131,E",
                               "7.5,S,.5,W", "48,N,0,E", "4807.03812345678,N,01131.0001234567,E",
                               "4807.038123456789,N,01131.00012345678,E", "1234567890123456789012.5,N,0,E"})
        text += std::string("$GPRMC,123519,A,") + fields + ",022.4,084.4,230394,003.1,W\n";
    const std::string head = "$GPRMC,123519,A,4807.038";
    const std::string tail = ",N,01131.000,E";
    text += head + std::string(4096 - head.size() - tail.size(), '0') + tail + "\r\n";
    text += head + std::string(4097 - head.size() - tail.size(), '0') + tail + "\r\n";
    text += playback_test::kRmcExample; // no line end
    return text;
}

} // namespace

TEST(LogLineReader, CutsLinesAtEveryLineEndAndKeepsTheirBytes)
{
    // Lines of every length from 0 to 40 bytes, their ends taking turns
    // between LF, CR LF and CR: a line end at every place of a 16-byte block.
    std::string everyPlace;
    std::vector<std::string> everyPlaceLines;
    for (std::size_t length = 0; length <= 40; ++length) {
        everyPlaceLines.push_back(std::string(length, static_cast<char>('a' + length % 26)));
        everyPlace += everyPlaceLines.back() + (length % 3 == 0 ? "\n" : length % 3 == 1 ? "\r\n" : "\r");
    }
    everyPlace += "last";
    everyPlaceLines.push_back("last");
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"LF", "$GPA\n$GPB\n", {"$GPA", "$GPB"}},
        {"CR LF", "$GPA\r\n$GPB\r\n", {"$GPA", "$GPB"}},
        {"CR", "$GPA\r$GPB\r", {"$GPA", "$GPB"}},
        {"mixed, with empty lines", "a\r\n\nb\r\rc\n", {"a", "", "b", "", "c"}},
        {"LF then CR ends two lines", "a\n\rb", {"a", "", "b"}},
        {"a last line without a line end", "a\nlast", {"a", "last"}},
        {"NUL and bytes above 127 stay as they are", std::string("$GP\0\xB0\xFF,x\r\n", 10),
         {std::string("$GP\0\xB0\xFF,x", 8)}},
        {"an empty file", "", {}},
        {"only line ends", "\r\n\r\n", {"", ""}},
        {"a line end at every place of a block", everyPlace, everyPlaceLines},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File("log"), c.bytes);
        const ReadOutcome outcome = ReadAll(dir.File("log"));
        EXPECT_EQ(outcome.lines, c.lines);
        EXPECT_EQ(outcome.offset, c.bytes.size());
    }
}

TEST(LogLineReader, SkipsOnlyLinesLongerThanTheCap)
{
    const std::size_t cap = 4096;
    const std::string longest(cap, 'k');
    const std::string tooLong = "$GPRMC" + std::string(cap - 5, 'x');
    const std::string huge(3 * CLogLineReader::kChunkBytes + 17, 'h'); // spans several reads
    TempDir dir;
    WriteFile(dir.File("log"), longest + "\r\n" + tooLong + "\n" + huge + "\rnext\r\n" + tooLong);
    const ReadOutcome outcome = ReadAll(dir.File("log"));
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{longest, "<too long>", "<too long>", "next", "<too long>"}));
}

TEST(LogLineReader, ACrLfSplitBetweenTwoReadsIsOneLineEnd)
{
    // Lines of 100 bytes up to just before the first read's end, then a line
    // whose CR is the read's last byte and whose LF begins the next read.
    const std::size_t chunk = CLogLineReader::kChunkBytes;
    std::string text;
    std::vector<std::string> expected;
    while (text.size() + 100 < chunk - 2000) {
        expected.push_back(std::string(98, 'a' + static_cast<char>(expected.size() % 26)));
        text += expected.back() + "\r\n";
    }
    expected.push_back(std::string(chunk - 1 - text.size(), 'z'));
    text += expected.back() + "\r\n";
    ASSERT_EQ(text.size(), chunk + 1);
    expected.push_back("after");
    text += "after\r\n";
    TempDir dir;
    WriteFile(dir.File("log"), text);
    EXPECT_EQ(ReadAll(dir.File("log")).lines, expected);
}

TEST(LogLineReader, OpensOnlyRegularFilesAndNeverBlocks)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    for (const std::string& path : {dir.File("missing"), dir.Path().string(), dir.File("fifo")}) {
        SCOPED_TRACE(path);
        CLogLineReader reader;
        EXPECT_FALSE(reader.Open(path));
        EXPECT_NE(reader.Error(), 0);
    }
}

TEST(LogLines, DegreesAndMinutesTextReadsAsDecimalDegrees)
{
    const struct {
        const char* text;
        double degrees;
    } cases[] = {
        {"4807.038", 48.1173},
        {"01131.000", 11.0 + 31.0 / 60.0},
        {"12345.6", 123.0 + 45.6 / 60.0},
        {"4807", 48.0 + 7.0 / 60.0},
        {"48", 48.0 / 60.0},   // the whole text is minutes
        {"7.5", 7.5 / 60.0},   // an integer part shorter than two characters: 0 degrees
        {".5", 0.5 / 60.0},
        {"", 0.0},
        {"abc", 0.0},
        {"48x07.5", 48.0 + 7.5 / 60.0}, // each part read as far as it is a number
        {"4807.03.8", 48.0 + 7.03 / 60.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(NmeaDegMinToDegrees(c.text), c.degrees, 1e-12) << c.text;
}

TEST(LogLines, AnRmcFixIsOneOnlyWithPlainNumbersMinutesBelow60ItsFourLettersAndNoWrongChecksum)
{
    const struct {
        const char* line;
        bool fix;
        double latitude, longitude;
    } cases[] = {
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", true, 48.1173, 11.0 + 31.0 / 60},
        {"$GPRMC,123519,A,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,W*65", true, -48.1173, -11.0 - 31.0 / 60},
        {"$GPRMC,123519,A,4807.038,S,01131.000,W\r\n", true, -48.1173, -11.0 - 31.0 / 60},
        {"$GPRMC,123519,A,7.5,S,12311.12,W", true, -7.5 / 60, -(123.0 + 11.12 / 60)},
        {"$GPRMC,123519,A,4807,N,01131.,E", true, 48.0 + 7.0 / 60, 11.0 + 31.0 / 60},
        {"$GPRMC,123519,A,.5,N,0,E", true, 0.5 / 60, 0.0},
        // Letters other than N, S, E and W, in any case, are no hemisphere.
        {"$GPRMC,123519,A,4807.038,s,01131.000,w,022.4,084.4,230394,003.1,W*65", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,Q,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,01131.000,Z", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,E,01131.000,N", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,NS,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,01131.000", false, 0, 0},
        // Fields that are no plain decimal number.
        {"$GPRMC,123519,A", false, 0, 0},
        {"$GPRMC,123519,A,,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,nan,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,inf,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,infinity,W", false, 0, 0},
        {"$GPRMC,123519,A,-4807.038,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,+4807.038,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A, 4807.038,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038 ,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.03.8,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,.,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,0x1A,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,48x07.5,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", false, 0, 0},
        {"$GPRMC,123519,a,4807.038,N,01131.000,E", false, 0, 0},
        {"$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", false, 0, 0},
        {"$GPRMC", false, 0, 0},
        // The edges of the earth are positions; beyond them, and numbers
        // that read as infinite or not a number, are none.
        {"$GPRMC,123519,A,9000.000,S,18000.000,W", true, -90.0, -180.0},
        {"$GPRMC,123519,A,9000.000,N,18000.000,E", true, 90.0, 180.0},
        {"$GPRMC,123519,A,9000.006,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,18000.006,W", false, 0, 0},
        {"$GPRMC,123519,A,1e99900.0,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,nan00.0,E", false, 0, 0},
        {"$GPRMC,123519,A,1e1200.0,S,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,-1e99900.0,E", false, 0, 0},
        {"$GPRMC,123519,A,99999999999999999999999999999999.0,N,01131.000,E", false, 0, 0},
        // Minutes of 60 or more are none.
        {"$GPRMC,123519,A,4859.999,N,01159.999,E", true, 48.0 + 59.999 / 60, 11.0 + 59.999 / 60},
        {"$GPRMC,123519,A,4860.000,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4899.999,N,01131.000,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,01160,E", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,01199.999,W", false, 0, 0},
        {"$GPRMC,123519,A,60.5,N,0,E", false, 0, 0},
        // A checksum, when there is one, must be right; the sentence library
        // reads it.
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B\r\n", false, 0, 0},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n", true, 48.1173, 11.0 + 31.0 / 60},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a", true, 48.1173, 11.0 + 31.0 / 60},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*", true, 48.1173, 11.0 + 31.0 / 60},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*ZZ", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GeoPoint fix;
        fix.latitude = fix.longitude = 7.0;
        ASSERT_EQ(RmcToDecimalLatLon(c.line, fix), c.fix);
        if (!c.fix) {
            EXPECT_EQ(fix.latitude, 7.0) << "no fix leaves the position as it was";
            EXPECT_EQ(fix.longitude, 7.0);
        }
        if (c.fix) {
            EXPECT_NEAR(fix.latitude, c.latitude, 1e-9);
            EXPECT_NEAR(fix.longitude, c.longitude, 1e-9);
        }
    }
}

// The fix of an RMC line is each degree field read as NmeaDegMinToDegrees
// reads it, to the last bit: fields of every length of fraction up to 19
// digits, with many whole degrees or leading zeros, or none.
TEST(LogLines, AnRmcFixIsItsDegreeFieldsReadToTheLastBit)
{
    std::vector<std::string> fields = {"4807.038", "01131.000", "4807.", "4807", "48", "7.5", ".5", "0", "9000.000",
                                       "000000000000000000004807.038", "00000000000000000000000008959.25",
                                       "4807.0380000000000000000000000001", "5959.999999999999999"};
    std::uint64_t digits = 0x9E3779B97F4A7C15ull;
    for (int fraction = 0; fraction <= 19; ++fraction) {
        for (int sample = 0; sample < 200; ++sample) {
            digits = digits * 6364136223846793005ull + 1442695040888963407ull;
            const unsigned minutes = static_cast<unsigned>((digits >> 40) % 60);
            std::string field = std::to_string(digits >> 60) + (minutes < 10 ? "0" : "") + std::to_string(minutes) + ".";
            for (int i = 0; i < fraction; ++i)
                field += static_cast<char>('0' + (digits >> (i * 3 % 60)) % 10);
            fields.push_back(field);
        }
    }
    for (const std::string& field : fields) {
        SCOPED_TRACE(field);
        GeoPoint fix;
        ASSERT_TRUE(RmcToDecimalLatLon("$GPRMC,1,A," + field + ",S," + field + ",E", fix));
        EXPECT_EQ(fix.latitude, -NmeaDegMinToDegrees(field));
        EXPECT_EQ(fix.longitude, NmeaDegMinToDegrees(field));
    }
}

TEST(LogLines, AChecksumIsWrongWhenTheSentenceLibrarySaysSo)
{
    // Every line of the real receiver logs (garbled ones among them) and a
    // few odd ones, with and without CR LF.
    std::vector<std::string> lines = {"$GPRMC,1*", "$GPRMC,1*,6A", "$GPRMC,1**33", "$GPRMC,1*3",
                                      "$GPRMC,1*303", "$GPRMC*", "*", "$", "",
                                      std::string("$GPRMC,1*3\0", 11), "$GPRMC,\r1*01", "$GPRMC,1*7g"};
    for (const std::string& name : playback_test::ReceiverLogNames())
        for (const std::string& line : playback_test::SplitLines(ReadFile(ReceiverLog(name))))
            lines.push_back(line);
    std::size_t wrong = 0;
    for (const std::string& line : lines) {
        for (const std::string& text : {line, line + "\r\n"}) {
            SCOPED_TRACE(text);
            const CNmeaSentence sentence(line); // the library reads a CR LF into the digits
            const bool right = sentence.ChecksumState(sentence.CountFields() + 1) != CHECKSUM_BAD;
            EXPECT_EQ(HasNoWrongChecksum(text), right);
            wrong += !right;
        }
    }
    EXPECT_GT(wrong, 10u) << "the logs hold lines with wrong checksums";
}

TEST(LogLoad, TheFixtureGivesItsCountsAndFixes)
{
    const LogLoadResult result = LoadLogFile(std::string(QUARN_TESTDATA_DIR) + "/playback/counts.nmea");
    ASSERT_EQ(result.status, LOG_LOADED) << result.message;
    EXPECT_EQ(result.message, "");
    FileNmeaCounters expected;
    expected.total = 12;
    expected.rmc = 4;
    expected.gga = expected.gsa = expected.vtg = expected.hdt = expected.gll = expected.zda = 1;
    expected.gsv = 2;
    EXPECT_EQ(result.counters, expected);
    // The RMC with lower-case "s" and "w" gives no fix.
    const std::vector<std::pair<double, double>> fixes = {
        {48.1173, 11.0 + 31.0 / 60},
        {-7.5 / 60, -(123.0 + 11.12 / 60)}, // "7.5": no whole degrees
    };
    ASSERT_EQ(result.track.size(), fixes.size());
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        EXPECT_NEAR(result.track[i].latitude, fixes[i].first, 1e-9) << i;
        EXPECT_NEAR(result.track[i].longitude, fixes[i].second, 1e-9) << i;
    }
    EXPECT_EQ(result.fileSize, ReadFile(std::string(QUARN_TESTDATA_DIR) + "/playback/counts.nmea").size());
    EXPECT_STREQ(result.LoadButtonLabel(), "Unload File");
    EXPECT_TRUE(result.GaugeFull());
    EXPECT_FALSE(result.ClearsTrackPlot());
}

TEST(LogLoad, EveryEndButALoadLeavesNothingLoaded)
{
    TempDir dir;
    const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
    WriteFile(dir.File("other-heads.nmea"), "$GNRMC,1,A,4807.038,N,01131.000,E\n$GPRMB,A\r\n$GPRM\n\n");
    WriteFile(dir.File("too-long.nmea"), rmc + std::string(4096, ',') + "\n"); // over 4 KiB
    WriteFile(dir.File("empty.nmea"), "");
    ::mkdir(dir.File("folder.nmea").c_str(), 0700);
    const struct {
        const char* name;
        std::string path;
        LogLoadStatus status;
        const char* message;
        bool gaugeFull, clearsPlot;
    } cases[] = {
        {"only other heads", dir.File("other-heads.nmea"), LOG_EMPTY,
         "Error: There is no sentences found in NMEA Log File.", true, true},
        {"an over-long RMC line", dir.File("too-long.nmea"), LOG_EMPTY,
         "Error: There is no sentences found in NMEA Log File.", true, true},
        {"an empty file", dir.File("empty.nmea"), LOG_EMPTY, "Error: There is no sentences found in NMEA Log File.",
         true, true},
        {"no file chosen", "", LOG_NO_FILE, "Error: Please select NMEA Log File.", false, false},
        {"a missing file", dir.File("missing.nmea"), LOG_OPEN_FAILED, "Error: Could not open NMEA Log File.", false,
         false},
        {"a folder", dir.File("folder.nmea"), LOG_OPEN_FAILED, "Error: Could not open NMEA Log File.", false, false},
        // A regular file whose first read fails.
        {"a read that fails", "/proc/self/mem", LOG_READ_FAILED,
         "Error: Could not read NMEA Log File: Input/output error.", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LogLoadResult result = LoadLogFile(c.path);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.counters, FileNmeaCounters());
        EXPECT_TRUE(result.track.empty());
        EXPECT_STREQ(result.LoadButtonLabel(), "Load File");
        EXPECT_EQ(result.GaugeFull(), c.gaugeFull);
        EXPECT_EQ(result.ClearsTrackPlot(), c.clearsPlot);
    }
}

TEST(LogLoad, RealLogsGiveTheCountsAndFixesOfTheirLines)
{
    // Counted here line by line with plain string tests, and the fixes read
    // with the sentence library's coordinate, for every real receiver log.
    for (const std::string& name : playback_test::ReceiverLogNames()) {
        SCOPED_TRACE(name);
        FileNmeaCounters expected;
        std::vector<GeoPoint> fixes;
        for (const std::string& line : playback_test::SplitLines(ReadFile(ReceiverLog(name)))) {
            const std::string head = line.substr(0, 6);
            const char* heads[] = {"$GPRMC", "$GPHDT", "$GPGLL", "$GPGGA", "$GPVTG", "$GPZDA", "$GPGSV", "$GPGSA"};
            for (int kind = 0; kind < 8; ++kind)
                if (head == heads[kind])
                    expected.Count(static_cast<LogSentenceKind>(kind));
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string field; std::getline(fields, field, ',');)
                f.push_back(field);
            if (head == "$GPRMC" && f.size() > 6 && f[2] == "A") {
                GeoPoint fix;
                fix.latitude = CNmeaCoordinate(std::stod(f[3])).DecimalDegrees() * (f[4] == "S" ? -1 : 1);
                fix.longitude = CNmeaCoordinate(std::stod(f[5])).DecimalDegrees() * (f[6] == "W" ? -1 : 1);
                fixes.push_back(fix);
            }
        }
        const LogLoadResult result = LoadLogFile(ReceiverLog(name));
        EXPECT_EQ(result.status, expected.total > 0 ? LOG_LOADED : LOG_EMPTY);
        EXPECT_EQ(result.counters, expected);
        ASSERT_EQ(result.track.size(), fixes.size());
        for (std::size_t i = 0; i < fixes.size(); ++i) {
            EXPECT_NEAR(result.track[i].latitude, fixes[i].latitude, 1e-9) << i;
            EXPECT_NEAR(result.track[i].longitude, fixes[i].longitude, 1e-9) << i;
        }
    }
}

// The counts and the track of each real receiver log, and of all their
// lines damaged in turn (DamagedLog), are what loading gave when the track
// grew as one vector and each degree field was read with strtod: the
// counters, the number of fixes and a hash of the track's bits.
TEST(LogLoad, RealAndDamagedLogsGiveTheCountsAndTrackTheyAlwaysGave)
{
    struct Case {
        const char* name;
        FileNmeaCounters counters; // total, rmc, hdt, gll, gga, vtg, zda, gsv, gsa
        std::size_t fixes;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"bu353s4.log", {90, 25, 0, 0, 25, 0, 0, 15, 25}, 25, 0x6ac2d94ea46876cdull},
        {"et-332.log", {107, 19, 0, 0, 19, 19, 19, 12, 19}, 19, 0x14043b5297edaba5ull},
        {"garmin-geko201.log", {126, 18, 0, 18, 18, 0, 0, 54, 18}, 0, 0xcbf29ce484222325ull},
        {"haicom-305N.log", {325, 74, 0, 0, 73, 73, 0, 79, 26}, 68, 0x433bfe27f5852624ull},
        {"hemi.log", {753, 0, 215, 0, 215, 215, 108, 0, 0}, 0, 0xcbf29ce484222325ull},
        {"mt3339.log", {138, 30, 0, 0, 30, 0, 30, 18, 30}, 30, 0xddcd682465c42c04ull},
        {"navika-100-fix.log", {180, 20, 0, 20, 20, 20, 20, 60, 20}, 20, 0x010c6e9e39bf40acull},
        {"neo-m8n.log", {88, 0, 0, 0, 0, 0, 0, 88, 0}, 0, 0xcbf29ce484222325ull},
        {"saab-r4.log", {60, 12, 0, 12, 12, 12, 12, 0, 0}, 12, 0x9a2e3badaaba02b9ull},
        {"skytraq.log", {107, 17, 0, 17, 17, 17, 17, 5, 17}, 0, 0xcbf29ce484222325ull},
        {"telit-he910.log", {1558, 224, 0, 224, 224, 224, 0, 438, 224}, 187, 0xb98a2c07193e8291ull},
        {"ublox-lea-5h.log", {150, 19, 0, 18, 18, 18, 0, 59, 18}, 19, 0x1a337bc070b96b35ull},
        {"damaged", {3652, 465, 213, 307, 662, 592, 203, 817, 393}, 329, 0xb6414859f08a9928ull},
    };
    TempDir dir;
    WriteFile(dir.File("damaged.nmea"), DamagedLog());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(c.name) == "damaged" ? dir.File("damaged.nmea") : ReceiverLog(c.name);
        const LogLoadResult result = LoadLogFile(path);
        EXPECT_EQ(result.counters, c.counters);
        EXPECT_EQ(result.track.size(), c.fixes);
        EXPECT_EQ(TrackHash(result.track), c.hash);
    }
}

TEST(LogLoad, ProgressComesAtMostEveryHundredMilliseconds)
{
    TempDir dir;
    const std::string path = WriteLongLog(dir, 100000);
    const std::uint64_t size = std::filesystem::file_size(path);
    // The load is slowed down to about half a second by its stop test.
    int asked = 0;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> posts;
    const auto begin = std::chrono::steady_clock::now();
    const LogLoadResult result = LoadLogFile(
        path,
        [&] {
            if (++asked % 200 == 0)
                std::this_thread::sleep_for(1ms);
            return false;
        },
        [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, size);
            posts.emplace_back(std::chrono::steady_clock::now(), done);
        });
    const auto took = std::chrono::steady_clock::now() - begin;
    ASSERT_EQ(result.status, LOG_LOADED);
    EXPECT_EQ(result.counters.total, 100000u);
    ASSERT_GE(took, 400ms);
    EXPECT_GE(posts.size(), 2u) << "a long load shows its progress";
    EXPECT_LE(posts.size(), static_cast<std::size_t>(took / 100ms) + 2);
    EXPECT_LE(posts.front().second, result.fileSize / 1000 + 200) << "the first thousandth shows at once";
    // The load measures its 100 ms before it posts, the test once the post
    // has come: a loaded machine may delay one post more than the next, so
    // a gap may look up to that delay shorter (the count of posts above
    // holds however late they come).
    for (std::size_t i = 1; i < posts.size(); ++i) {
        EXPECT_GE(posts[i].first - posts[i - 1].first, 50ms);
        EXPECT_GT(posts[i].second, posts[i - 1].second);
        EXPECT_LE(posts[i].second, result.fileSize);
    }
    EXPECT_EQ(ProgressPerMille(result.fileSize / 2, result.fileSize), 500);
    EXPECT_EQ(ProgressPerMille(0, 0), 1000);
    EXPECT_EQ(ProgressPerMille(std::uint64_t(1) << 62, (std::uint64_t(1) << 62) * 3), 333);
}

namespace {

// Keeps a loader's results; its first progress post may be held until the
// test lets it go, 10 s at most: a test held up by the loader meanwhile
// fails instead of waiting without end, and nothing more is held.
class LoadSink final : public ILogLoadSink {
public:
    void PostLoadProgress(std::uint64_t, std::uint64_t) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_progress;
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, 10s, [this] { return !m_hold; })) {
            ADD_FAILURE() << "a progress post was held 10 s and went on: the test never let it go";
            m_hold = false;
        }
    }
    void PostLoadFinished(std::shared_ptr<LogLoadResult> result) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_results.push_back(std::move(result));
        m_changed.notify_all();
    }
    void Hold(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_hold = hold;
        m_changed.notify_all();
    }
    bool WaitForProgress()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, 30s, [this] { return m_progress > 0; });
    }
    std::vector<std::shared_ptr<LogLoadResult>> WaitForResults(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, 60s, [&] { return m_results.size() >= count; });
        return m_results;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_hold = false;
    int m_progress = 0;
    std::vector<std::shared_ptr<LogLoadResult>> m_results;
};

} // namespace

TEST(LogLoadThread, AStopEndsOnlyItsOwnLoadAndLeavesNothing)
{
    TempDir dir;
    const std::string path = WriteLongLog(dir, 300000);
    const LogLoadResult alone = LoadLogFile(path);
    ASSERT_EQ(alone.status, LOG_LOADED);

    // Three panels load the file at once; the third is stopped while its
    // first progress post (after a thousandth of the file) is held, the
    // other two go on.
    LoadSink first, second, stopped;
    stopped.Hold(true);
    CLogLoadThread a(first), b(second), c(stopped);
    ASSERT_TRUE(c.Start(path));
    ASSERT_TRUE(a.Start(path));
    ASSERT_TRUE(b.Start(path));
    EXPECT_FALSE(c.Start(path)) << "one load at a time per panel";
    ASSERT_TRUE(stopped.WaitForProgress());
    EXPECT_TRUE(c.IsLoading());
    c.RequestStop();
    stopped.Hold(false);
    const auto before = std::chrono::steady_clock::now();
    c.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5 * kGuiThreadWaitLimit);
    EXPECT_FALSE(c.IsLoading());

    const auto cut = stopped.WaitForResults(1);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0]->status, LOG_STOPPED);
    EXPECT_EQ(cut[0]->message, "");
    EXPECT_EQ(cut[0]->counters, FileNmeaCounters());
    EXPECT_TRUE(cut[0]->track.empty());
    EXPECT_FALSE(cut[0]->GaugeFull());
    EXPECT_TRUE(cut[0]->ClearsTrackPlot());

    for (LoadSink* sink : {&first, &second}) {
        const auto results = sink->WaitForResults(1);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->status, LOG_LOADED);
        EXPECT_EQ(results[0]->counters, alone.counters);
        EXPECT_EQ(results[0]->track.size(), alone.track.size());
    }
    a.Stop();
    b.Stop();

    // A finished loader loads again.
    ASSERT_TRUE(c.Start(path));
    const auto again = stopped.WaitForResults(2);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1]->counters, alone.counters);
}

TEST(LogLoad, PositionsOffTheEarthOrNotNumbersCountAsRmcButAreNoFixes)
{
    TempDir dir;
    const std::vector<std::string> lines = {
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
        "$GPRMC,123520,A,1e99900.0,N,01131.000,E,022.4,084.4,230394,003.1,W",
        "$GPRMC,123521,A,4807.038,N,nan00.0,E,022.4,084.4,230394,003.1,W",
        "$GPRMC,123522,A,1e1200.0,S,01131.000,W,022.4,084.4,230394,003.1,W",
        "$GPRMC,123523,A,4807.038,N,-1e99900.0,E,022.4,084.4,230394,003.1,W",
        "$GPRMC,123524,A,nan,N,01131.000,E,022.4,084.4,230394,003.1,W",
        "$GPRMC,123525,A,4807.038,N,inf,E,022.4,084.4,230394,003.1,W",
        "$GPRMC,123526,A,4807.038,Q,01131.000,E,022.4,084.4,230394,003.1,W",
        "$GPRMC,123527,A,4807.038,N,01131.000,Z,022.4,084.4,230394,003.1,W",
    };
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteFile(dir.File("hostile.nmea"), text);
    const LogLoadResult result = LoadLogFile(dir.File("hostile.nmea"));
    ASSERT_EQ(result.status, LOG_LOADED);
    EXPECT_EQ(result.counters.rmc, lines.size());
    EXPECT_EQ(result.counters.total, lines.size());
    ASSERT_EQ(result.track.size(), 1u);
    EXPECT_NEAR(result.track[0].latitude, 48.1173, 1e-9);
}

TEST(LogLoad, AStopIsHeardWhileTheTrackIsFittedToItsSize)
{
    TempDir dir;
    // Three chunks of fixes, each fix another, so that the track shows
    // their order.
    const int fixes = 140000;
    std::string text;
    std::vector<GeoPoint> track;
    for (int i = 0; i < fixes; ++i) {
        const std::string line = "$GPRMC,123519,A,48" + std::to_string(10 + i % 50) + "." +
                                 std::to_string(100000 + i) + ",N,01131.000,E,022.4,084.4,230394,003.1,W";
        text += line + "\n";
        track.emplace_back();
        ASSERT_TRUE(RmcToDecimalLatLon(line, track.back()));
    }
    WriteFile(dir.File("fixes.nmea"), text);
    // Asked once before each line and once at the end: a stop asked for
    // after that is heard while the track is put together.
    for (const int stopAt : {fixes + 2, fixes + 3}) {
        int asked = 0;
        const LogLoadResult result = LoadLogFile(dir.File("fixes.nmea"), [&] { return ++asked >= stopAt; });
        EXPECT_EQ(result.status, LOG_STOPPED) << stopAt;
        EXPECT_TRUE(result.track.empty());
        EXPECT_EQ(result.counters, FileNmeaCounters());
        EXPECT_EQ(asked, stopAt);
    }
    int asked = 0;
    const LogLoadResult result = LoadLogFile(dir.File("fixes.nmea"), [&] { return ++asked < 0; });
    ASSERT_EQ(result.status, LOG_LOADED);
    ASSERT_EQ(result.track.size(), static_cast<std::size_t>(fixes));
    EXPECT_EQ(result.track.capacity(), result.track.size());
    for (int i = 0; i < fixes; ++i) {
        ASSERT_EQ(result.track[i].latitude, track[i].latitude) << i;
        ASSERT_EQ(result.track[i].longitude, track[i].longitude) << i;
    }
    EXPECT_GT(asked, fixes + 2);
}
