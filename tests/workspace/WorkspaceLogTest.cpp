// The raw, parsed and combined logs that a workspace writes for the lines
// its connection sends, on real files in a temporary folder.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Connection.h"
#include "FileContents.h"
#include "NmeaParser.h"
#include "TempDir.h"
#include "WorkspaceLog.h"

namespace {

// Navika-100 receiver, gpsd regression logs (BSD-2-Clause).
const std::string kRmc = "$GPRMC,223251.00,A,3757.92653,N,12231.94543,W,0.068,338.51,210416,0.00,E,A,V*5B\r\n";

// The description the parser gives for a whole sentence.
std::string DescriptionOf(const std::string& sentence)
{
    CNmeaParser parser;
    parser.SetSentence(sentence);
    EXPECT_EQ(parser.Parse(), 1) << parser.GetError();
    return parser.GetPlainText();
}

class LoggedConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.m_sRawLogPath = dir.File("raw.txt");
        connection.m_sParsedLogPath = dir.File("parsed.txt");
        connection.m_sCombinedLogPath = dir.File("combined.txt");
        connection.m_bLogRaw = true;
        connection.m_bLogParsed = true;
        connection.m_bLogCombined = true;
    }
    std::string Raw() const { return ReadFile(dir.File("raw.txt")); }
    std::string Parsed() const { return ReadFile(dir.File("parsed.txt")); }
    std::string Combined() const { return ReadFile(dir.File("combined.txt")); }

    TempDir dir;
    CConnection connection{"Chart"};
};

} // namespace

TEST_F(LoggedConnection, SentRmcGoesToEachLogWithItsDescription)
{
    const std::string description = DescriptionOf(kRmc);
    ASSERT_FALSE(description.empty());

    LogAndDescribe(connection, kRmc);
    EXPECT_EQ(Raw(), kRmc);
    EXPECT_EQ(Parsed(), description + "\r\n");
    EXPECT_EQ(Combined(), kRmc + description + "\r\n");
}

TEST_F(LoggedConnection, LinesThatAreNotParsedGetAnErrorTextThatEndsItsLine)
{
    struct Case {
        std::string line;
        std::string logged;
    };
    const Case cases[] = {
        // Kinds the simulator does not send are not parsed at all.
        {"$GPRTE,2,1,c,0,PBRCPK,PBRTO,PTELGR,PPLAND*4C\r\n", "Error: Could not parse NMEA sentence.\r\n"},
        {"$GPXTE,A,A,0.67,L,N*6F\r\n", "Error: Could not parse NMEA sentence.\r\n"},
        {"abc\r", "Error: Could not parse NMEA sentence.\r\n"},
        {"$gprmc,lower case\r\n", "Error: Could not parse NMEA sentence.\r\n"},
        {"", "Error: Could not parse NMEA sentence.\r\n"},
        // A simulator kind that the parser rejects.
        {"$GPRMC,223251.00,A,3757.92653,N,12231.94543,W,0.068,338.51,210416,0.00,E,A,V*00\r\n",
         "Could not parse. Error: RMC, Invalid Checksum\n"},
    };
    std::string raw;
    std::string parsed;
    std::string combined;
    for (const Case& c : cases) {
        LogAndDescribe(connection, c.line);
        raw += c.line;
        parsed += c.logged;
        combined += c.line + c.logged;
    }
    EXPECT_EQ(Raw(), raw);
    EXPECT_EQ(Parsed(), parsed);
    EXPECT_EQ(Combined(), combined);
}

TEST_F(LoggedConnection, OnlyTheLogsThatAreOnAreWritten)
{
    struct Case {
        bool raw;
        bool parsed;
        bool combined;
    };
    const Case cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        for (const char* name : {"raw.txt", "parsed.txt", "combined.txt"})
            std::filesystem::remove(dir.File(name));
        connection.m_bLogRaw = c.raw;
        connection.m_bLogParsed = c.parsed;
        connection.m_bLogCombined = c.combined;
        LogAndDescribe(connection, kRmc);
        EXPECT_EQ(std::filesystem::exists(dir.File("raw.txt")), c.raw);
        EXPECT_EQ(std::filesystem::exists(dir.File("parsed.txt")), c.parsed);
        EXPECT_EQ(std::filesystem::exists(dir.File("combined.txt")), c.combined);
    }
}

TEST(ParseAndDescribe, DescribesTheSimulatorKindsFromTheFirstDollar)
{
    struct Case {
        std::string line;
        bool parsed;
        std::string error;
    };
    const Case cases[] = {
        {kRmc, true, ""},
        // Without its own line end the sentence still parses: one is added.
        {kRmc.substr(0, kRmc.size() - 2), true, ""},
        {"$GPHDT,274.07,T*03", true, ""},
        {"$GPZDA,201530.00,04,07,2002,00,00*60\r\n", true, ""},
        {"noise$GPHDT,274.07,T*03", true, ""},
        {"$GPHDT,274.07,T*04", false, "Could not parse. Error: HDT, Invalid Checksum\n"},
        {"$GPQQQ,1*00", false, "Could not parse. Error: QQQ is an unknown type of sentence\n"},
    };
    for (const Case& c : cases) {
        std::string description = "untouched";
        std::string error = "untouched";
        EXPECT_EQ(ParseAndDescribe(c.line, description, error), c.parsed) << c.line;
        if (c.parsed) {
            EXPECT_EQ(error, "untouched") << c.line;
            ASSERT_GE(description.size(), 3u) << c.line;
            EXPECT_EQ(description.substr(description.size() - 2), "\r\n") << c.line;
            EXPECT_EQ(description.find("\r\n"), description.size() - 2) << c.line;
        } else {
            EXPECT_EQ(description, "untouched") << c.line;
            EXPECT_EQ(error, c.error) << c.line;
        }
    }
}

TEST(ParseAndDescribe, LongLinesHaveNoLimit)
{
    // A played-back file can deliver any length; nothing is cut.
    const std::string line = "$GPGGA," + std::string(5000, '1') + "*00";
    std::string description;
    std::string error;
    EXPECT_FALSE(ParseAndDescribe(line, description, error));
    EXPECT_EQ(error.rfind("Could not parse. Error: ", 0), 0u);
}

TEST(IsSimulatorSentence, KnowsTheEightHeadsExactly)
{
    for (const char* head : {"$GPRMC", "$GPHDT", "$GPGSA", "$GPGLL", "$GPGGA", "$GPVTG", "$GPZDA", "$GPGSV"})
        EXPECT_TRUE(IsSimulatorSentence(std::string(head) + ",1*00")) << head;
    for (const char* line : {"$GNRMC,1", "$GPRM", "", "$GPRTE,1", "GPRMC,1", "$gpgga,1", " $GPGGA"})
        EXPECT_FALSE(IsSimulatorSentence(line)) << line;
}
