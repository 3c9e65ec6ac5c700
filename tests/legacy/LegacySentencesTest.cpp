// The legacy view's sentence work: the builder's four sentences, none of
// them longer than 82 characters whatever is typed, taking a
// sentence out of received TCP/IP text, parsing received sentences, and
// assembling COM pieces.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LegacySentences.h"
#include "NmeaOutputSet.h"
#include "NmeaText.h"
#include "TextFormat.h"

namespace {

// These fixed values are relied on by the tests below: satellites "08" comes out as 8, variation
// "-3.5" comes out as 3.5 W, station "0012" comes out as 12, and the empty age leaves both
// differential fields empty.
LegacyBuilderInputs BuilderInputs(const std::string& latitude, const std::string& longitude)
{
    LegacyBuilderInputs in;
    in.quality = "1 - GPS fix";
    in.satellites = "08";
    in.station = "0012";
    in.hdop = "0.9";
    in.altitude = "35.5";
    in.geoid = "47.0";
    in.age = "";
    in.speed = "5.5";
    in.course = "90.25";
    in.variation = "-3.5";
    in.waypointName = "HOME";
    in.latitude = latitude;
    in.longitude = longitude;
    in.statusValid = true;
    in.buildGga = true;
    return in;
}

} // namespace

TEST(LegacyBuilder, WritesAbsoluteDegreesAndMinutesWithTheHemispheresOfTheSigns)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        const char* latField;
        const char* ns;
        const char* lonField;
        const char* ew;
    };
    // Degrees become degrees and minutes, for example -12.5 becomes 12°30' = "1230.0000" S. Zero
    // takes N and E, and text that is not a number or is empty counts as zero.
    const Case cases[] = {
        {"-12.5", "3", "1230.0000", "S", "00300.0000", "E"},
        {"51.5", "-0.25", "5130.0000", "N", "00015.0000", "W"},
        {"0", "-179.75", "0000.0000", "N", "17945.0000", "W"},
        {"not a number", "", "0000.0000", "N", "00000.0000", "E"},
    };
    for (const Case& c : cases) {
        CNmeaOutputSet set;
        const LegacyBuiltSentences built = BuildLegacySentences(BuilderInputs(c.latitude, c.longitude), set);
        struct Where {
            const std::string& sentence;
            std::size_t latAt;
        };
        // latAt is where the latitude field sits in each sentence: after the time in GGA, after
        // the time and status in RMC, and first in GLL and WPL.
        const Where where[] = {{built.gga, 2}, {built.gll, 1}, {built.rmc, 3}, {built.wpl, 1}};
        for (const Where& w : where) {
            const auto f = SentenceFields(w.sentence);
            ASSERT_GT(f.size(), w.latAt + 3) << w.sentence;
            // Only the text up to four digits after the dot is compared, so any further digits do
            // not matter.
            EXPECT_EQ(f[w.latAt].substr(0, f[w.latAt].find('.') + 5), c.latField) << w.sentence;
            EXPECT_EQ(f[w.latAt + 1], c.ns) << w.sentence;
            EXPECT_EQ(f[w.latAt + 2].substr(0, f[w.latAt + 2].find('.') + 5), c.lonField) << w.sentence;
            EXPECT_EQ(f[w.latAt + 3], c.ew) << w.sentence;
            // Rebuilding the text before '*' with WithChecksum must give the sentence back, which
            // checks both the checksum and the line ending.
            EXPECT_EQ(WithChecksum(w.sentence.substr(0, w.sentence.find('*'))), w.sentence);
        }
    }
}

TEST(LegacyBuilder, FillsTheTimeTheRmcDateAndTheVariationLetter)
{
    CNmeaOutputSet set;
    const LegacyBuiltSentences built = BuildLegacySentences(BuilderInputs("10", "20"), set);
    const auto gga = SentenceFields(built.gga);
    const auto gll = SentenceFields(built.gll);
    const auto rmc = SentenceFields(built.rmc);
    const auto wpl = SentenceFields(built.wpl);
    EXPECT_EQ(gga[0], "$GPGGA");
    EXPECT_EQ(gga[1].substr(0, 6), "010101");
    EXPECT_EQ(gga[6], "1");
    // Only the numeric value is checked, so "08" and "8" would both pass.
    EXPECT_EQ(TextToInt(gga[7].c_str()), 8);
    EXPECT_EQ(gll[5].substr(0, 6), "010101");
    EXPECT_EQ(gll[6], "A");
    EXPECT_EQ(rmc[1].substr(0, 6), "010101") << "the RMC time is filled in";
    EXPECT_EQ(rmc[2], "A");
    EXPECT_EQ(rmc[9], "090800");
    // The sign of -3.5 becomes the letter W, and the field keeps only the magnitude.
    EXPECT_EQ(rmc[10].substr(0, 3), "3.5");
    EXPECT_EQ(rmc[11], "W") << "the variation carries its letter";
    EXPECT_EQ(wpl[5], "HOME");
}

TEST(LegacyBuilder, LeavesGgaOutWhenItsBoxIsUnchecked)
{
    CNmeaOutputSet set;
    LegacyBuilderInputs in = BuilderInputs("1", "2");
    in.buildGga = false;
    // With the status not valid, GLL is expected to carry "V" rather than the "A" seen above.
    in.statusValid = false;
    const LegacyBuiltSentences built = BuildLegacySentences(in, set);
    EXPECT_EQ(built.gga, "");
    EXPECT_EQ(built.gll.substr(0, 6), "$GPGLL");
    EXPECT_EQ(SentenceFields(built.gll)[6], "V");
    EXPECT_EQ(built.rmc.substr(0, 6), "$GPRMC");
    EXPECT_EQ(built.wpl.substr(0, 6), "$GPWPL");
}

TEST(LegacyBuilder, NoSentenceIsLongerThan82CharactersWhateverIsTyped)
{
    // NMEA 0183 allows 82 characters with CR LF. The entry fields take any
    // run of digits and dots, the position labels any text: the widest of
    // each, and the ends of the choices.
    const std::string digits(40, '9');
    const std::string decimals = digits + "." + digits;
    const std::string name(60, 'W');
    std::size_t longest = 0;
    std::string longestSentence;
    // There are 3 × 4 × 4 = 48 input sets, each giving four sentences. They include positions far
    // out of range such as -1e300 and 40-digit numbers with or without decimals and signs.
    for (const char* quality : {"0", "2", "9"})
        for (const std::string& number : {digits, decimals, std::string("-") + digits, std::string("0")})
            for (const char* position : {"-90", "-1e300", "-180.0000001", "179.99999999"}) {
                LegacyBuilderInputs in = BuilderInputs(position, position);
                in.quality = quality;
                in.satellites = number;
                in.station = in.hdop = in.altitude = in.geoid = in.age = number;
                in.speed = in.course = in.variation = number;
                in.waypointName = name;
                CNmeaOutputSet set;
                const LegacyBuiltSentences built = BuildLegacySentences(in, set);
                for (const std::string* sentence : {&built.gga, &built.gll, &built.rmc, &built.wpl}) {
                    // Every sentence must also carry a correct checksum, however it has been cut
                    // down.
                    ASSERT_EQ(WithChecksum(sentence->substr(0, sentence->find('*'))), *sentence);
                    if (sentence->size() > longest) {
                        longest = sentence->size();
                        longestSentence = *sentence;
                    }
                }
            }
    EXPECT_LE(longest, 82u) << longestSentence;

    // A field left empty is an empty field, and the widest GGA fills all 82.
    LegacyBuilderInputs in = BuilderInputs("-90", "-180");
    in.quality = "2";
    in.satellites = "12";
    in.hdop = in.altitude = in.age = in.station = digits;
    in.geoid = "-" + digits;
    CNmeaOutputSet set;
    EXPECT_EQ(BuildLegacySentences(in, set).gga,
              WithChecksum("$GPGGA,010101,9000.0000,S,18000.0000,W,2,12,99.9,99999.9,M,-999.9,M,99.9,1023"));
    // With the age and station empty, the sentence ends in two empty fields.
    in.age = in.station = "";
    EXPECT_EQ(BuildLegacySentences(in, set).gga,
              WithChecksum("$GPGGA,010101,9000.0000,S,18000.0000,W,2,12,99.9,99999.9,M,-999.9,M,,"));
}

TEST(LegacyBuilder, TheDifferentialAgeAndStationAreBothSetOrBothEmpty)
{
    // A receiver sends the two together, with corrections, or neither: one
    // typed without the other leaves both empty (the view's own defaults
    // are station "0000" and no age).
    const struct {
        const char* station;
        const char* age;
        const char* tail;
    } cases[] = {
        {"0000", "", "M,47.0,M,,"},
        {"0012", "", "M,47.0,M,,"},
        {"", "2.5", "M,47.0,M,,"},
        {"", "", "M,47.0,M,,"},
        {"0012", "2.5", "M,47.0,M,2.5,12"},
        {"0000", "0", "M,47.0,M,0.0,0"},
    };
    for (const auto& c : cases) {
        LegacyBuilderInputs in = BuilderInputs("51.5", "-0.25");
        in.station = c.station;
        in.age = c.age;
        CNmeaOutputSet set;
        EXPECT_EQ(BuildLegacySentences(in, set).gga,
                  WithChecksum(std::string("$GPGGA,010101,5130.0000,N,00015.0000,W,1,8,0.9,35.5,") + c.tail))
            << "station \"" << c.station << "\", age \"" << c.age << "\"";
    }
}

TEST(LegacyReceive, TakesTheFirstSentenceOfReceivedText)
{
    const std::string gga = WithChecksum("$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,");
    const std::string rmc = WithChecksum("$GPRMC,101530.00,A,5130.1234,N,00007.5678,W,005.0,090.0,140325,000.0,E");
    const std::string longLine = "$" + std::string(149, 'x');
    struct Case {
        std::string text;
        std::string taken;
    };
    // At most 100 characters are taken, up to and including the first line feed. With 98 y's the
    // line feed is the 100th character and is kept. With 99 y's it would be the 101st, so the text
    // is cut before it.
    const Case cases[] = {
        {gga + rmc, gga},
        {longLine, longLine.substr(0, 100)},
        {"$GPHDT,1", "$GPHDT,1"},
        {"$" + std::string(98, 'y') + "\nzz", "$" + std::string(98, 'y') + "\n"},
        {"$" + std::string(99, 'y') + "\n", "$" + std::string(99, 'y')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakeReceivedSentence(c.text), c.taken) << c.text;
}

TEST(LegacyReceive, ParsesAReceivedSentenceIntoItsDescriptionAndSignedPosition)
{
    struct Case {
        std::string sentence;
        std::string mnemonic;
        double latitude;
        double longitude;
    };
    // Minutes are divided by 60 and S or W makes the value negative, for example 5130.1234 S =
    // -(51 + 30.1234/60), about -51.50206.
    const Case cases[] = {
        {WithChecksum("$GPGGA,101530.00,5130.1234,S,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,"), "GGA",
         -(51 + 30.1234 / 60), -(7.5678 / 60)},
        {WithChecksum("$GPRMC,101530.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), "RMC",
         48 + 7.038 / 60, 11 + 31.0 / 60},
        {WithChecksum("$GPGLL,4916.45,N,12311.12,W,225444,A"), "GLL", 49 + 16.45 / 60, -(123 + 11.12 / 60)},
        {WithChecksum("$GPWPL,4917.16,S,12310.64,E,003"), "WPL", -(49 + 17.16 / 60), 123 + 10.64 / 60},
    };
    for (const Case& c : cases) {
        // As received: the line ends are not part of the sentence handed in.
        const LegacyParsedSentence parsed = ParseLegacySentence(c.sentence.substr(0, c.sentence.size() - 2));
        ASSERT_TRUE(parsed.parsed) << c.sentence << parsed.error;
        EXPECT_EQ(parsed.mnemonic, c.mnemonic);
        EXPECT_TRUE(parsed.hasPosition);
        EXPECT_NEAR(parsed.latitude, c.latitude, 1e-9) << c.sentence;
        EXPECT_NEAR(parsed.longitude, c.longitude, 1e-9) << c.sentence;
        // The description must hold more than its line end, and it must finish with CR LF.
        EXPECT_GT(parsed.description.size(), 2u);
        EXPECT_EQ(parsed.description.substr(parsed.description.size() - 2), "\r\n");
    }
    const LegacyParsedSentence hdt = ParseLegacySentence(WithChecksum("$GPHDT,123.4,T"));
    EXPECT_TRUE(hdt.parsed);
    EXPECT_FALSE(hdt.hasPosition);
}

TEST(LegacyReceive, ReportsTextWithoutASentenceStartAsAParseError)
{
    const std::string gga = WithChecksum("$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,");
    struct Case {
        std::string text;
        std::string error;
    };
    // The "$" after 100 x's is at index 100, past the first 100 characters, so no start is found.
    // Empty and one-character texts fail the same way.
    const Case cases[] = {
        {std::string(100, 'x') + gga, "Could not parse.Error: no sentence start\n"},
        {"x", "Could not parse.Error: no sentence start\n"},
        {"", "Could not parse.Error: no sentence start\n"},
        {WithStar("$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,", "00"),
         "Could not parse.Error: GGA, Invalid Checksum\n"},
    };
    for (const Case& c : cases) {
        const LegacyParsedSentence parsed = ParseLegacySentence(c.text);
        EXPECT_FALSE(parsed.parsed) << c.text;
        EXPECT_EQ(parsed.error, c.error) << c.text;
        EXPECT_FALSE(parsed.hasPosition);
    }
    // A "$" within the first 100 characters starts the sentence.
    EXPECT_TRUE(ParseLegacySentence(std::string(99, 'x') + gga.substr(0, gga.size() - 2)).parsed);
}

TEST(LegacyReceive, AssemblesComPiecesFromTheDollarToTheLineFeed)
{
    using Outcome = CComSentenceAssembler::Outcome;
    CComSentenceAssembler assembler;
    // A piece that arrives while no sentence is open and does not start with "$" counts as loose.
    // An empty piece is ignored.
    EXPECT_EQ(assembler.Feed("loose"), Outcome::Loose);
    EXPECT_EQ(assembler.Feed(""), Outcome::Ignored);
    EXPECT_EQ(assembler.Feed("$GPHDT"), Outcome::Started);
    EXPECT_EQ(assembler.Feed(",123.4,T"), Outcome::Appended);
    EXPECT_EQ(assembler.Feed("*"), Outcome::Appended);
    // A line-feed piece closes the open sentence, and the line feed is kept at its end.
    EXPECT_EQ(assembler.Feed("\n"), Outcome::Complete);
    EXPECT_EQ(assembler.Sentence(), "$GPHDT,123.4,T*\n");
    // After Complete the assembler is idle again, so text without "$" is loose.
    EXPECT_EQ(assembler.Feed("after"), Outcome::Loose) << "a piece after the sentence stands alone";

    // A "$" and 101 further pieces: 100 are appended, the 101st ends the
    // assembly and is dropped; the next "$" starts afresh.
    ASSERT_EQ(assembler.Feed("$"), Outcome::Started);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(assembler.Feed("a"), Outcome::Appended) << i;
    EXPECT_EQ(assembler.Feed("b"), Outcome::Abandoned);
    EXPECT_EQ(assembler.Sentence(), "$" + std::string(100, 'a'));
    // After the abandoned sentence nothing is open, so the line feed counts as loose.
    EXPECT_EQ(assembler.Feed("\n"), Outcome::Loose);
    EXPECT_EQ(assembler.Feed("$X"), Outcome::Started);
    EXPECT_EQ(assembler.Feed("\n"), Outcome::Complete);
    EXPECT_EQ(assembler.Sentence(), "$X\n");
}

TEST(LegacyReceive, CutsAPortReadAtEachDollarAndLineFeed)
{
    struct Case {
        std::string read;
        std::vector<std::string> pieces;
    };
    // A read is cut before each "$", and each line feed becomes a piece of its own. For example,
    // "*1A\r\n$GPG" gives "*1A\r", "\n" and "$GPG".
    const Case cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"*1A\r\n$GPG", {"*1A\r", "\n", "$GPG"}},
        {"\n\n", {"\n", "\n"}},
        {"$A$B\n", {"$A", "$B", "\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitComPieces(c.read), c.pieces) << c.read;

    // A sentence and the start of the next in one read, then the rest.
    CComSentenceAssembler assembler;
    std::vector<std::string> complete;
    // "junk" is loose. "1" and "2.0" join across reads into "12.0". The second sentence, started
    // by "$GPH", finishes in the next two reads, and the trailing "loose" is ignored.
    for (const std::string read : {"junk$GPHDT,1", "2.0,T*00\r\n$GPH", "DT,3*00\r", "\nloose"})
        for (const std::string& piece : SplitComPieces(read))
            if (assembler.Feed(piece) == CComSentenceAssembler::Outcome::Complete)
                complete.push_back(assembler.Sentence());
    EXPECT_EQ(complete, (std::vector<std::string>{"$GPHDT,12.0,T*00\r\n", "$GPHDT,3*00\r\n"}));
}
