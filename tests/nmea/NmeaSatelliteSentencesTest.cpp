#include <array>
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "NmeaSatelliteSentences.h"
#include "NmeaText.h"

namespace {

struct Block {
    int prn, elevation, azimuth, snr;
};

void ExpectSlot(const CNmeaGSV& gsv, size_t slot, Block b)
{
    const CNmeaSatelliteData& s = gsv.m_aSatellites[slot];
    EXPECT_EQ(s.m_nPrn, b.prn) << "slot " << slot;
    EXPECT_EQ(s.m_nElevation, b.elevation) << "slot " << slot;
    EXPECT_EQ(s.m_nAzimuth, b.azimuth) << "slot " << slot;
    EXPECT_EQ(s.m_nSnr, b.snr) << "slot " << slot;
}

// A GSV whose twelve slots are filled by messages 1 to 3 of 12 satellites,
// PRN 1 to 12, elevation 10 + PRN, azimuth 100 + PRN, SNR 20 + PRN.
CNmeaGSV FullGsv()
{
    CNmeaGSV gsv;
    for (int n = 1; n <= 3; ++n) {
        std::string body = "$GPGSV,3," + std::to_string(n) + ",12";
        for (int prn = 4 * n - 3; prn <= 4 * n; ++prn)
            body += "," + std::to_string(prn) + "," + std::to_string(10 + prn) + "," + std::to_string(100 + prn) +
                    "," + std::to_string(20 + prn);
        EXPECT_EQ(gsv.Parse(CNmeaSentence(WithChecksum(body))), 1);
    }
    return gsv;
}

} // namespace

TEST(NmeaGSA, ParsesDescribesAndComposes)
{
    CNmeaGSA gsa;
    ASSERT_EQ(gsa.Parse(CNmeaSentence("$GPGSA,A,3,17,28,06,01,30,20,26,13,,,,,1.8,1.1,1.5*33\r\n")), 1);
    EXPECT_EQ(gsa.m_nMode, 2);
    EXPECT_EQ(gsa.m_nFix, 3);
    EXPECT_EQ(gsa.m_anPrn, (std::array<int, 12>{17, 28, 6, 1, 30, 20, 26, 13, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(gsa.m_dPdop, 1.8);
    EXPECT_DOUBLE_EQ(gsa.m_dHdop, 1.1);
    EXPECT_DOUBLE_EQ(gsa.m_dVdop, 1.5);
    EXPECT_EQ(gsa.Describe(),
              "GPS DOP and active sattelites. Operating mode: Automatic Fix Mode: ThreeDimensional \n"
              "Active Satellites are: S1:17 S2:28 S3:6 S4:1 S5:30 S6:20 S7:26 S8:13 S9:0 S10:0 S11:0 S12:0 \n"
              "\nat Position DOP: 1.800000 Horizontal DOP: 1.100000 Vertical DOP: 1.500000 ");

    CNmeaGSA out;
    out.SetTalker("GP");
    out.m_nMode = 2;
    out.m_nFix = 3;
    out.m_anPrn = {1, 2, 3, 4};
    out.m_dPdop = 2.5;
    out.m_dHdop = 1.3;
    out.m_dVdop = 2.1;
    EXPECT_EQ(Composed(out), "$GPGSA,A,3,1,2,3,4,,,,,,,,,2.500,1.300,2.100*30\r\n");

    CNmeaGSA copy;
    copy.Assign(gsa);
    EXPECT_EQ(Composed(copy), Composed(gsa));
}

TEST(NmeaGSA, ModeAndFixWords)
{
    const struct {
        const char* mode;
        const char* fix;
        int modeCode, fixCode;
        const char* words;
        const char* composed;
    } cases[] = {
        {"M", "2", 1, 2, "Operating mode: Manual Fix Mode: TwoDimensional", "M,2"},
        {"A", "1", 2, 1, "Operating mode: Automatic Fix Mode: FixUnavailable", "A,1"},
        {"a", "4", 0, 0, "Operating mode: Unknown Fix Mode: Unknown", ","},
        {"", "", 0, 0, "Operating mode: Unknown Fix Mode: Unknown", ","},
        {"AA", "0", 0, 0, "Operating mode: Unknown Fix Mode: Unknown", ","},
    };
    for (const auto& c : cases) {
        CNmeaGSA gsa;
        ASSERT_EQ(gsa.Parse(CNmeaSentence(WithChecksum(std::string("$GPGSA,") + c.mode + "," + c.fix +
                                                      ",,,,,,,,,,,,,,,"))),
                  1);
        EXPECT_EQ(gsa.m_nMode, c.modeCode) << c.mode;
        EXPECT_EQ(gsa.m_nFix, c.fixCode) << c.fix;
        EXPECT_NE(gsa.Describe().find(c.words), std::string::npos) << gsa.Describe();
        // No PRN at all: twelve empty fields.
        EXPECT_EQ(Composed(gsa), WithChecksum(std::string("$--GSA,") + c.composed + ",,,,,,,,,,,,,0.000,0.000,0.000"));
    }
}

TEST(NmeaGSV, MessagesOneToThreeFillTheSlotsInTurn)
{
    CNmeaGSV gsv = FullGsv();
    EXPECT_EQ(gsv.m_nSatellitesInView, 12);
    for (int prn = 1; prn <= 12; ++prn)
        ExpectSlot(gsv, static_cast<size_t>(prn - 1), {prn, 10 + prn, 100 + prn, 20 + prn});

    // Other message numbers store no block; the count is still read.
    for (const char* n : {"4", "0", "-1", "", "2147483647"}) {
        ASSERT_EQ(gsv.Parse(CNmeaSentence(WithChecksum(std::string("$GPGSV,3,") + n + ",09,99,9,9,9,98,8,8,8"))), 1);
        EXPECT_EQ(gsv.m_nSatellitesInView, 9);
        ExpectSlot(gsv, 0, {1, 11, 101, 21});
        ExpectSlot(gsv, 11, {12, 22, 112, 32});
    }
}

TEST(NmeaGSV, ShortLastMessageAddsNoPhantomSatellite)
{
    const struct {
        std::string line;
        Block slot8, slot9;
    } cases[] = {
        // one satellite in the last message, with and without an SNR
        {WithChecksum("$GPGSV,3,3,09,30,10,040,25"), {30, 10, 40, 25}, {0, 0, 0, -1}},
        {WithChecksum("$GPGSV,3,3,09,30,10,040,"), {30, 10, 40, -1}, {0, 0, 0, -1}},
        // NMEA 4.1 ends with a signal identifier, which is no satellite
        {WithChecksum("$GPGSV,3,3,09,30,10,040,25,1"), {30, 10, 40, 25}, {0, 0, 0, -1}},
        {WithChecksum("$GPGSV,3,3,12,08,03,037,,05,00,245,,01,17,085,,20,00,287,19,1"), {8, 3, 37, -1}, {5, 0, 245, -1}},
        // no checksum: the CR LF ends the last field, which still reads as a number
        {"$GPGSV,3,3,09,30,10,040,25\r\n", {30, 10, 40, 25}, {0, 0, 0, -1}},
        // the SNR field absent: the sentence ends after the azimuth
        {WithChecksum("$GPGSV,3,3,09,30,10,040"), {30, 10, 40, -1}, {0, 0, 0, -1}},
        {WithChecksum("$GPGSV,3,3,10,30,10,040,25,31,11,041"), {30, 10, 40, 25}, {31, 11, 41, -1}},
        // empty fields still make a block; two fields do not
        {WithChecksum("$GPGSV,3,3,10,30,10,040,25,31,,,38"), {30, 10, 40, 25}, {31, 0, 0, 38}},
        {WithChecksum("$GPGSV,3,3,10,30,10,040,25,31,11"), {30, 10, 40, 25}, {0, 0, 0, -1}},
    };
    for (const auto& c : cases) {
        CNmeaGSV gsv = FullGsv();
        ASSERT_EQ(gsv.Parse(CNmeaSentence(c.line)), 1) << c.line;
        ExpectSlot(gsv, 8, c.slot8);
        ExpectSlot(gsv, 9, c.slot9);
        ExpectSlot(gsv, 7, {8, 18, 108, 28}); // earlier messages untouched
    }
}

TEST(NmeaGSV, ComposesTheBlocksOfItsMessage)
{
    CNmeaGSV gsv;
    gsv.SetTalker("GP");
    gsv.m_nTotalMessages = 3;
    gsv.m_nSatellitesInView = 10;
    for (size_t i = 0; i < 12; ++i) {
        gsv.m_aSatellites[i].m_nPrn = static_cast<int>(i) + 1;
        gsv.m_aSatellites[i].m_nElevation = 45;
        gsv.m_aSatellites[i].m_nAzimuth = 90;
        gsv.m_aSatellites[i].m_nSnr = 40;
    }
    // Four blocks to a message, none past the satellites in view; a number
    // below 1 is the first message, one past the slots has none.
    const struct {
        int message;
        const char* body;
    } cases[] = {
        {1, "$GPGSV,3,1,10,1,45,90,40,2,45,90,40,3,45,90,40,4,45,90,40"},
        {2, "$GPGSV,3,2,10,5,45,90,40,6,45,90,40,7,45,90,40,8,45,90,40"},
        {3, "$GPGSV,3,3,10,9,45,90,40,10,45,90,40"},
        {4, "$GPGSV,3,4,10"},
        {0, "$GPGSV,3,0,10,1,45,90,40,2,45,90,40,3,45,90,40,4,45,90,40"},
    };
    for (const auto& c : cases) {
        gsv.m_nMessageNumber = c.message;
        EXPECT_EQ(Composed(gsv), WithChecksum(c.body)) << c.message;
    }

    // What a message carries parses back into its own slots.
    gsv.m_nMessageNumber = 2;
    CNmeaGSV back;
    ASSERT_EQ(back.Parse(CNmeaSentence(Composed(gsv))), 1);
    EXPECT_EQ(back.m_aSatellites[4].m_nPrn, 5);
    EXPECT_EQ(back.m_aSatellites[7].m_nPrn, 8);
    EXPECT_EQ(back.m_aSatellites[0].m_nPrn, 0);

    // Zero values and an SNR never received compose as empty fields.
    gsv.m_nMessageNumber = 1;
    gsv.m_aSatellites[1].m_nElevation = 0;
    gsv.m_aSatellites[1].m_nAzimuth = 0;
    gsv.m_aSatellites[1].m_nSnr = -1;
    gsv.m_nSatellitesInView = 2;
    EXPECT_EQ(Composed(gsv), WithChecksum("$GPGSV,3,1,02,1,45,90,40,2,,,"));

    // Never more than four blocks, and none for a negative count.
    gsv.m_nSatellitesInView = 500;
    CNmeaSentence s;
    gsv.Compose(s);
    EXPECT_EQ(s.CountFields(), 3 + 16);
    gsv.m_nSatellitesInView = -4;
    EXPECT_EQ(Composed(gsv), WithChecksum("$GPGSV,3,1,-4"));
}

TEST(NmeaGSV, BlocksOfHugeNumbersCompose)
{
    CNmeaGSV gsv;
    gsv.m_nTotalMessages = INT_MIN;
    gsv.m_nMessageNumber = 1;
    gsv.m_nSatellitesInView = 12;
    for (auto& s : gsv.m_aSatellites) {
        s.m_nPrn = INT_MIN;
        s.m_nElevation = INT_MAX;
        s.m_nAzimuth = INT_MIN;
        s.m_nSnr = INT_MAX;
    }
    CNmeaSentence s;
    ASSERT_EQ(gsv.Compose(s), 1);
    EXPECT_EQ(s.ChecksumState(s.CountFields() + 1), CHECKSUM_GOOD);
    CNmeaGSV back;
    ASSERT_EQ(back.Parse(s), 1);
    EXPECT_EQ(back.m_nSatellitesInView, 12);
}

TEST(NmeaGSV, DescribesAllTwelveSlots)
{
    CNmeaGSV gsv;
    ASSERT_EQ(gsv.Parse(CNmeaSentence(WithChecksum("$GPGSV,1,1,01,07,32,111,"))), 1);
    std::string expected = "GPS Sattelite in view.Total No Of Sattelites: 1 "
                           "\nSatellite No:7 ElevationDegrees: 32 ElevationDegrees: 111 ElevationDegrees: -1";
    for (int i = 1; i < 12; ++i)
        expected += "\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1";
    expected += "\n";
    EXPECT_EQ(gsv.Describe(), expected);
}

TEST(NmeaGSV, AssignCopiesCountAndBlocks)
{
    const CNmeaGSV gsv = FullGsv();
    CNmeaGSV copy;
    copy.Assign(gsv);
    EXPECT_EQ(copy.Describe(), gsv.Describe());
    EXPECT_EQ(Composed(copy), Composed(gsv));
}

TEST(NmeaSatelliteData, ParsesAndComposesOneBlock)
{
    CNmeaSatelliteData block;
    EXPECT_EQ(block.m_nSnr, -1);
    const CNmeaSentence s("$GPGSV,1,1,02,15,00,000,,17,05,270,44*00");
    block.Parse(4, s);
    EXPECT_EQ(block.m_nPrn, 15);
    EXPECT_EQ(block.m_nSnr, -1);
    CNmeaSentence out;
    block.Compose(out);
    EXPECT_EQ(out.GetText(), ",15,0,0,");
    block.Parse(8, s);
    EXPECT_EQ(block.m_nSnr, 44);
    CNmeaSatelliteData copy;
    copy.Assign(block);
    EXPECT_EQ(copy.m_nAzimuth, 270);
}
