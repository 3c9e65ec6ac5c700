#include <string>

#include <gtest/gtest.h>

#include "NmeaEquipmentSentences.h"
#include "NmeaText.h"

namespace {

// "$CXSFI,1,1" followed by `pairs` frequency and mode pairs, frequencies
// 100, 200, ... and modes cycling through the mode letters.
std::string Sfi(int pairs)
{
    static const char kModes[] = "demoqswx{|";
    std::string body = "$CXSFI,1,1";
    for (int i = 0; i < pairs; ++i)
        body += "," + std::to_string(100 * (i + 1)) + "," + kModes[i % 10];
    return body;
}

} // namespace

TEST(NmeaSFI, ReadsTheWholePairsAndClearsTheOtherEntries)
{
    const struct {
        std::string line;
        int filled;
    } cases[] = {
        {WithChecksum(Sfi(2)), 2},
        {WithChecksum(Sfi(2) + ",700"), 2}, // an odd last field is not read
        {WithChecksum(Sfi(6)), 6},
        {WithChecksum(Sfi(20)), 6},         // pairs beyond the sixth are ignored
        {WithChecksum("$CXSFI,1,1"), 0},
        {WithChecksum("$CXSFI"), 0},
        {Sfi(1) + "\r\n", 1},               // without checksum the last mode reads "d\r\n", no mode letter
    };
    for (const auto& c : cases) {
        CNmeaSFI sfi;
        ASSERT_EQ(sfi.Parse(CNmeaSentence(WithChecksum(Sfi(6)))), 1);
        ASSERT_EQ(sfi.Parse(CNmeaSentence(c.line)), 1) << c.line;
        for (int i = 0; i < CNmeaSFI::kEntries; ++i) {
            const CNmeaFrequencyMode& entry = sfi.m_aEntries[static_cast<size_t>(i)];
            EXPECT_DOUBLE_EQ(entry.m_dFrequency, i < c.filled ? 100.0 * (i + 1) : 0.0) << c.line << " entry " << i;
        }
        if (c.filled > 1) {
            EXPECT_EQ(sfi.m_aEntries[1].m_nMode, 'e');
        }
        // All six entries are always composed.
        CNmeaSentence out;
        sfi.Compose(out);
        EXPECT_EQ(out.CountFields(), 14) << out.GetText();
    }
    CNmeaSFI sfi;
    ASSERT_EQ(sfi.Parse(CNmeaSentence(WithChecksum(Sfi(20)))), 1);
    EXPECT_EQ(Composed(sfi), WithChecksum("$--SFI,1.000,1.000,100.000,d,200.000,e,300.000,m,400.000,o,500.000,q,"
                                          "600.000,s"));
    EXPECT_EQ(sfi.Parse(CNmeaSentence(WithStar(Sfi(1), "00"))), 0);
    EXPECT_EQ(sfi.GetError(), "SFI, Invalid Checksum");
    EXPECT_DOUBLE_EQ(sfi.m_aEntries[5].m_dFrequency, 600.0);
}

TEST(NmeaALM, HexadecimalAndSixteenBitFields)
{
    CNmeaALM alm;
    ASSERT_EQ(alm.Parse(CNmeaSentence(WithChecksum(
                  "$GPALM,70001,-1,17,1159,00,1E5F2,4e,16BE,FD5E,A10CAB,1FFFFFFFF,5855F9,zz,032,000"))),
              1);
    EXPECT_EQ(alm.m_nTotalSentences, 4465); // 70001 keeps its low 16 bits
    EXPECT_EQ(alm.m_nSentenceNumber, 65535);
    EXPECT_EQ(alm.m_nPrn, 17);
    EXPECT_EQ(alm.m_nHealth, 0);
    EXPECT_EQ(alm.m_nEccentricity, 0xE5F2);
    EXPECT_EQ(alm.m_nReferenceTime, 0x4E);     // lower-case digits
    EXPECT_EQ(alm.m_nSemiMajorAxisRoot, 0xA10CABu);
    EXPECT_EQ(alm.m_nPerigee, 0xFFFFFFFFu);    // 32 bits
    EXPECT_EQ(alm.m_nMeanAnomaly, 0u);         // no digit
    EXPECT_EQ(Composed(alm), WithChecksum("$--ALM,4465,65535,17,1159,0000,E5F2,004E,16BE,FD5E,A10CAB,FFFFFFFF,"
                                          "5855F9,0000,0032,0000"));
}

TEST(NmeaFSI, PowerLevelIsASignedSixteenBitNumber)
{
    const struct {
        const char* power;
        int level;
        const char* composed;
    } cases[] = {
        {"70000", 4464, "4464"},
        {"-3", -3, "-3"},
        {"32768", -32768, "-32768"},
        {"", 0, "0"},
    };
    for (const auto& c : cases) {
        CNmeaFSI fsi;
        ASSERT_EQ(fsi.Parse(CNmeaSentence(WithChecksum(std::string("$CTFSI,1,2,d,") + c.power))), 1);
        EXPECT_EQ(fsi.m_nPowerLevel, c.level) << c.power;
        EXPECT_EQ(Composed(fsi), WithChecksum(std::string("$--FSI,1.000,2.000,d,") + c.composed));
    }
}

TEST(NmeaLetterCodes, RadarRotationAndTargetStatus)
{
    const struct {
        const char* letter;
        int rotation;
        int status;
    } cases[] = {
        {"C", 1, 0}, {"H", 2, 0}, {"N", 3, 0}, {"L", 0, 1}, {"Q", 0, 2}, {"T", 0, 3},
        {"n", 0, 0}, {"t", 0, 0}, {"X", 0, 0}, {"", 0, 0},  {"NN", 0, 0},
    };
    for (const auto& c : cases) {
        CNmeaRSD rsd;
        ASSERT_EQ(rsd.Parse(CNmeaSentence(WithChecksum(std::string("$RARSD,,,,,,,,,,,,,") + c.letter))), 1);
        EXPECT_EQ(rsd.m_nDisplayRotation, c.rotation) << c.letter;
        CNmeaTTM ttm;
        ASSERT_EQ(ttm.Parse(CNmeaSentence(WithChecksum(std::string("$RATTM,,,,,,,,,,,,") + c.letter + ","))), 1);
        EXPECT_EQ(ttm.m_nStatus, c.status) << c.letter;

        // Composed back: the letter of a known code, else an empty field.
        const std::string rotation = c.rotation != 0 ? c.letter : "";
        EXPECT_EQ(Composed(rsd).substr(0, Composed(rsd).find('*')),
                  "$--RSD,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,," + rotation);
        const std::string status = c.status != 0 ? c.letter : "";
        EXPECT_EQ(Composed(ttm).substr(0, Composed(ttm).find('*')),
                  "$--TTM,0,0.000,0.000,,0.000,0.000,,0.000,0.000,,," + status + ",");
    }
}
