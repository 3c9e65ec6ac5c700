#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NmeaFixSentences.h"
#include "NmeaParser.h"
#include "NmeaSentenceTable.h"
#include "NmeaTalker.h"
#include "NmeaSamples.h"
#include "NmeaText.h"

namespace {

struct Outcome {
    int result;
    std::string error;
    std::string id;
};

Outcome ParseLine(CNmeaParser& parser, const std::string& line)
{
    parser.SetSentence(line);
    const int result = parser.Parse();
    return {result, parser.GetError(), parser.GetSentenceId()};
}

} // namespace

TEST(NmeaParser, ParsesDescribesAndNamesTheTalker)
{
    CNmeaParser parser;
    EXPECT_EQ(parser.GetError(), "");
    parser.SetSentence(kRmc);
    EXPECT_EQ(parser.IsFramed(), 1);
    ASSERT_EQ(parser.Parse(), 1);
    EXPECT_EQ(parser.GetError(), "No Error");
    EXPECT_EQ(parser.GetSentenceId(), "RMC");
    EXPECT_EQ(parser.GetLastMnemonic(), "RMC");
    EXPECT_EQ(parser.GetTalkerId(), "GP");
    EXPECT_EQ(parser.GetTalkerDescription(), "Global Positioning System (GPS)");
    EXPECT_EQ(parser.GetPlainText(), "At 12:35.19 PM UTC, you were at Latitude 48  7.03800 North, Longitude 11 "
                                     "31.00000 East, making 22.400000 knots, track made good 84.400000 degrees true.");

    // The parser's objects keep the fields for callers that read or copy them.
    const CNmeaRMC* rmc = parser.Find<CNmeaRMC>("RMC");
    ASSERT_NE(rmc, nullptr);
    CNmeaRMC copy;
    copy.Assign(*rmc);
    EXPECT_EQ(copy.m_sDate, "230394");
    EXPECT_EQ(parser.FindMessage("XYZ"), nullptr);
}

TEST(NmeaParser, FailuresAndTheirTexts)
{
    const struct {
        std::string line;
        Outcome outcome;
    } cases[] = {
        {WithChecksum("$GPXYZ,1"), {0, "XYZ is an unknown type of sentence", "XYZ"}},
        {WithStar(kGga.substr(0, kGga.find('*')), "00"), {0, "GGA, Invalid Checksum", "GGA"}},
        {kRmc.substr(0, kRmc.find('*')) + "\r\n", {0, "RMC, Missing Checksum", "RMC"}},
        {WithChecksum("$GPGGAX,1"), {0, "GAX is an unknown type of sentence", "GAX"}},  // last three letters
        {WithChecksum("$GPZZZ,1"), {0, "ZZZ is an unknown type of sentence", "ZZZ"}},   // above every mnemonic
        {WithChecksum("$GPAAA,1"), {0, "AAA is an unknown type of sentence", "AAA"}},   // below every mnemonic
        {WithChecksum("$GPHDN,1"), {0, "HDN is an unknown type of sentence", "HDN"}},   // between two
        {WithChecksum("$GA,1"), {0, "GA is an unknown type of sentence", "GA"}},        // short address
        {WithChecksum("$,1"), {0, " is an unknown type of sentence", ""}},
        {WithStar("$GPAAM,A,A,0.10,N,WPTNME", "43"), {0, "AAM, Invalid Checksum", "AAM"}},
        {"$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V\r\n", {0, "RMB, Missing Checksum", "RMB"}},
        // proprietary sentences have the key "P", whatever follows it
        {WithStar("$PGRME,15.0,M,45.0,M,25.0,M", "00"), {1, "No Error", "P"}},
        {WithChecksum("$PAAM,1"), {1, "No Error", "P"}},
    };
    for (const auto& c : cases) {
        CNmeaParser parser;
        const Outcome got = ParseLine(parser, c.line);
        EXPECT_EQ(got.result, c.outcome.result) << c.line;
        EXPECT_EQ(got.error, c.outcome.error) << c.line;
        EXPECT_EQ(got.id, c.outcome.id) << c.line;
    }
}

TEST(NmeaParser, OnlyFramedTextIsParsed)
{
    const std::string lines[] = {
        kGga.substr(0, kGga.size() - 2),  // without CR LF
        kGga.substr(0, kGga.size() - 1),  // without LF
        kGga.substr(1),                   // without "$"
        "!" + kGga.substr(1),
        kGga.substr(0, kGga.size() - 2) + "\n\r",
        "", "$", "\r\n", "$\n", "\n",
    };
    for (const auto& line : lines) {
        CNmeaParser parser;
        ASSERT_EQ(ParseLine(parser, kRmc).result, 1);
        const Outcome got = ParseLine(parser, line);
        EXPECT_EQ(got.result, 0) << line;
        EXPECT_EQ(parser.IsFramed(), 0) << line;
        // Nothing changes.
        EXPECT_EQ(got.error, "No Error") << line;
        EXPECT_EQ(got.id, "RMC") << line;
    }
    CNmeaParser parser;
    parser.SetSentence("$\r\n");
    EXPECT_EQ(parser.IsFramed(), 1);
    EXPECT_EQ(parser.Parse(), 0);
}

TEST(NmeaParser, FailedParseKeepsTheTextsOfTheLastSuccess)
{
    CNmeaParser parser;
    ASSERT_EQ(ParseLine(parser, kGga).result, 1);
    const std::string described = parser.GetPlainText();
    ASSERT_EQ(ParseLine(parser, WithChecksum("$IIMWD,12.5,T,,,,,,")).result, 0); // not a kind of this parser
    ASSERT_EQ(ParseLine(parser, WithStar("$HEHDT,5.0,T", "00")).result, 0);
    EXPECT_EQ(parser.GetError(), "HDT, Invalid Checksum");
    EXPECT_EQ(parser.GetSentenceId(), "HDT");
    EXPECT_EQ(parser.GetLastMnemonic(), "GGA");
    EXPECT_EQ(parser.GetTalkerId(), "GP");
    EXPECT_EQ(parser.GetPlainText(), described);

    // A failed parse of the same kind leaves the description of the success.
    ASSERT_EQ(ParseLine(parser, WithChecksum("$GPGGA,000000,0000.000,S,00000.000,W,0,00,,,,,,,")).result, 1);
    ASSERT_EQ(ParseLine(parser, WithStar("$GPGGA,111111,1111.111,N,01111.111,E,1,05,,,,,,,", "00")).result, 0);
    EXPECT_NE(parser.GetPlainText().find("South"), std::string::npos);

    // The next success describes itself, and a kind without a description
    // gives the empty text.
    ASSERT_EQ(ParseLine(parser, WithChecksum("$HEHDT,5,T")).result, 1);
    EXPECT_EQ(parser.GetTalkerId(), "HE");
    EXPECT_EQ(parser.GetTalkerDescription(), "Heading - North Seeking Gyro");
    EXPECT_EQ(parser.GetPlainText(), "Your true heading is   5.00 degrees.");
    ASSERT_EQ(ParseLine(parser, WithChecksum("$HCHDG,101.1,,,7.1,E")).result, 1);
    EXPECT_EQ(parser.GetPlainText(), "");
    EXPECT_EQ(parser.GetLastMnemonic(), "HDG");
}

TEST(NmeaParser, EveryKindComposesAndParsesBack)
{
    const auto kinds = NmeaSentenceKinds();
    std::set<std::string> mnemonics;
    std::set<std::string> described;
    CNmeaParser parser;
    for (const NmeaMessageFactory make : kinds) {
        auto message = make();
        EXPECT_EQ(message->GetTalker(), "--");
        EXPECT_TRUE(mnemonics.insert(message->GetMnemonic()).second) << message->GetMnemonic();
        ASSERT_NE(parser.FindMessage(message->GetMnemonic()), nullptr) << message->GetMnemonic();
        EXPECT_EQ(parser.FindMessage(message->GetMnemonic())->GetOwner(), &parser);

        message->SetTalker("GP");
        CNmeaSentence composed;
        ASSERT_EQ(message->Compose(composed), 1);
        const Outcome got = ParseLine(parser, composed.GetText());
        EXPECT_EQ(got.result, 1) << composed.GetText() << got.error;
        EXPECT_EQ(got.id, message->GetMnemonic());
        EXPECT_EQ(parser.GetLastMnemonic(), message->GetMnemonic());
        if (!parser.GetPlainText().empty())
            described.insert(message->GetMnemonic());

        // The same sentence with a wrong checksum is refused by its class,
        // except by the two kinds that accept any checksum.
        std::string bad = composed.GetText();
        bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
        const bool anyChecksum = kAnyChecksumKinds.count(message->GetMnemonic()) != 0;
        EXPECT_EQ(ParseLine(parser, bad).error, anyChecksum ? "No Error" : message->GetMnemonic() + ", Invalid Checksum")
            << bad;
    }
    EXPECT_EQ(parser.MessageCount(), mnemonics.size());
    EXPECT_EQ(mnemonics,
              (std::set<std::string>{"AAM", "ALM", "APB", "ASD", "BEC", "BOD", "BWC", "BWR", "BWW", "DBT", "DCN", "DPT",
                                     "FSI", "GDA", "GDF", "GDP", "GGA", "GLA", "GLC", "GLF", "GLL", "GLP", "GOA", "GOF",
                                     "GOP", "GSA", "GSV", "GTD", "GXA", "GXF", "GXP", "HCC", "HDG", "HDM", "HDT", "HSC",
                                     "IMA", "LCD", "MHU", "MTA", "MTW", "MWV", "OLN", "OSD", "P",   "RMA", "RMB", "RMC",
                                     "ROT", "RPM", "RSA", "RSD", "RTE", "SFI", "STN", "TEP", "TRF", "TTM", "VBW", "VDR",
                                     "VHW", "VLW", "VPW", "VTG", "VWE", "WCV", "WDC", "WDR", "WNC", "WPL", "XDR", "XTE",
                                     "XTR", "ZDA", "ZFI", "ZFO", "ZLZ", "ZPI", "ZTA", "ZTE", "ZTG", "ZTI", "ZWP", "ZZU"}));
    EXPECT_EQ(described, kDescribedKinds);
    EXPECT_EQ(described.size(), 29u);
}

TEST(NmeaParser, HostileLinesNeverBreakIt)
{
    std::string twoThousandFields = "$GPGSV";
    for (int i = 0; i < 2000; ++i)
        twoThousandFields += "," + std::to_string(i);
    std::string nul = WithChecksum("$GPGGA,1");
    nul[5] = '\0';
    const std::string bodies[] = {
        twoThousandFields,
        "$GPRTE" + std::string(2000, ','),
        "$GPGSV,3,0,12,1,2,3,4",
        "$GPGSV,3,4,12,1,2,3,4",
        "$GPGSV,3,-1,12,1,2,3,4",
        "$GPGSV,3,99999999999999999999,99999999999999999999",
        "$GPGGA," + std::string(100000, '9') + ",1e308,N,-1e308,E,99999999999,99999999999,1e308,-1e308,,nan,,inf,-99999999999",
        "$GPZDA,999999,99,99,99999,99,99",
        "$GPZDA,-9-9-9,-1,-1,-1,-1,-1",
        "$GPRMC,abcdef,A,x,N,y,E,z,w,ddmmyy,v,W",
        "$GPGSA,A,3,-1,-2,-3,-4,-5,-6,-7,-8,-9,-10,-11,-12,1e999,-1e999,nan",
        "$GPVTG,1e308,T,1e308,M,1e308,N,1e308,K",
        "$P",
        "$GPGGA",
        "$GPGGA*",
    };
    CNmeaParser parser;
    for (const auto& body : bodies) {
        for (const std::string& line : {WithChecksum(body), body + "\r\n", body}) {
            parser.SetSentence(line);
            if (parser.Parse() != 1)
                continue;
            (void)parser.GetPlainText();
            // Whatever was parsed composes back into a sentence with a valid checksum.
            const CNmeaMessage* message = parser.FindMessage(parser.GetLastMnemonic());
            ASSERT_NE(message, nullptr);
            CNmeaSentence out;
            ASSERT_EQ(message->Compose(out), 1);
            EXPECT_EQ(out.ChecksumState(out.CountFields() + 1), CHECKSUM_GOOD) << out.GetText().substr(0, 80);
        }
    }
    parser.SetSentence(nul);
    (void)parser.Parse();
}

TEST(NmeaParser, HostileFieldsInEveryKind)
{
    const std::string values[] = {"1e308", "-1e308",   "99999999999999999999", "-99999999999",        "nan",
                                  "inf",   "-0",       "0x7fffffff",           "A",                   "L",
                                  "\x01\xff", "WPTNME", std::string(300, '9'),  std::string(300, ','), ""};
    std::string waypoints; // a hundred waypoint names
    for (int i = 0; i < 100; ++i)
        waypoints += ",WPT" + std::to_string(i);
    CNmeaParser parser;
    for (const NmeaMessageFactory make : NmeaSentenceKinds()) {
        const std::string mnemonic = make()->GetMnemonic();
        const std::string address = mnemonic == "P" ? "$PGRM" : "$GP" + mnemonic;
        std::vector<std::string> bodies;
        for (const std::string& value : values) {
            std::string body = address;
            for (int i = 0; i < 200; ++i)
                body += "," + value;
            bodies.push_back(body);
            bodies.push_back(address + "," + value);
        }
        bodies.push_back(address + waypoints);
        for (const std::string& body : bodies) {
            for (const std::string& line : {WithChecksum(body), body + "\r\n"}) {
                parser.SetSentence(line);
                const int result = parser.Parse();
                EXPECT_EQ(parser.GetSentenceId(), mnemonic);
                if (result != 1)
                    continue;
                (void)parser.GetPlainText();
                const CNmeaMessage* message = parser.FindMessage(mnemonic);
                ASSERT_NE(message, nullptr);
                CNmeaSentence out;
                ASSERT_EQ(message->Compose(out), 1);
                EXPECT_EQ(out.ChecksumState(out.CountFields() + 1), CHECKSUM_GOOD) << out.GetText().substr(0, 80);
            }
        }
    }
}

TEST(NmeaTalker, IdIsTheTwoCharactersAfterTheDollar)
{
    const struct {
        const char* text;
        const char* id;
    } cases[] = {
        {"$GPGGA,1*00\r\n", "GP"}, {"$PGRME,1*00\r\n", "PG"}, {"$GP", "GP"}, {"$G", ""}, {"", ""},
        {"!AIVDM,1", ""},          {"GPGGA", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NmeaTalkerId(c.text), c.id) << c.text;
}

TEST(NmeaTalker, Descriptions)
{
    const struct {
        const char* id;
        const char* description;
    } cases[] = {
        {"AG", "Autopilot - General"},
        {"CC", "Commputer - Programmed Calculator (outdated)"},
        {"EC", "Electronic Chart Display & Information System (ECDIS)"},
        {"GP", "Global Positioning System (GPS)"},
        {"II", "Integrated Instrumentation"},
        {"SN", "Electronic Positioning System, other/general"},
        {"YX", "Transducer"},
        {"ZV", "Timekeeper - Radio Update, WWV or WWVH"},
        {"GPS", "Global Positioning System (GPS)"}, // only two characters count
        {"GN", "Unknown - GN"},
        {"GL", "Unknown - GL"},
        {"GA", "Unknown - GA"},
        {"BD", "Unknown - BD"},
        {"PG", "Unknown - PG"},
        {"gp", "Unknown - gp"},
        {"G", "Unknown - G"},
        {"", "Unknown - "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NmeaTalkerDescription(c.id), c.description) << c.id;
}

TEST(NmeaTalker, ParserTakesTheTalkerOfEachSentence)
{
    const struct {
        std::string line;
        const char* id;
        const char* description;
    } cases[] = {
        {WithChecksum("$IIHDM,45.0,M"), "II", "Integrated Instrumentation"},
        {WithChecksum("$GNGGA,171926.00,4404.14063,N,12118.85478,W,1,12,0.91,1147.2,M,-21.3,M,,"), "GN",
         "Unknown - GN"},
        {WithChecksum("$HEHDT,4.0,T"), "HE", "Heading - North Seeking Gyro"},
        {WithChecksum("$GPHDT,4.0,T"), "GP", "Global Positioning System (GPS)"},
    };
    CNmeaParser parser;
    for (const auto& c : cases) {
        ASSERT_EQ(ParseLine(parser, c.line).result, 1) << c.line;
        EXPECT_EQ(parser.GetTalkerId(), c.id);
        EXPECT_EQ(parser.GetTalkerDescription(), c.description);
    }
}
