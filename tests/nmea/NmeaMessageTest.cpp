#include <string>

#include <gtest/gtest.h>

#include "NmeaMessage.h"
#include "NmeaPosition.h"
#include "NmeaText.h"

namespace {

// A small sentence class of the common shape: "XYZ" with a status, a
// position and a count (six data fields, checksum in field 7).
class CNmeaXYZ : public CNmeaMessage {
public:
    explicit CNmeaXYZ(bool checksumRequired = false) : CNmeaMessage("XYZ"), m_bRequired(checksumRequired)
    {
        Clear();
    }

    void Clear() override
    {
        m_nStatus = 0;
        m_oPosition.Clear();
        m_nCount = 0;
    }

    int Parse(const CNmeaSentence& sentence) override
    {
        if (!CheckChecksum(sentence, m_bRequired))
            return 0;
        CNmeaDataFields f(sentence);
        m_nStatus = f.ReadStatus(1);
        m_oPosition.Parse(2, 3, 4, 5, f);
        m_nCount = f.ReadInt(6);
        return 1;
    }

    int Compose(CNmeaSentence& sentence) const override
    {
        CNmeaMessage::Compose(sentence);
        sentence.AppendStatus(m_nStatus);
        sentence.AppendLatLong(m_oPosition);
        sentence.AppendInt(m_nCount);
        sentence.AppendChecksum();
        return 1;
    }

    bool m_bRequired;
    int m_nStatus;
    CNmeaPosition m_oPosition;
    int m_nCount;
};

} // namespace

TEST(NmeaMessage, StartsWithDefaultTalkerAndNoError)
{
    CNmeaXYZ m;
    EXPECT_EQ(m.GetTalker(), "--");
    EXPECT_EQ(m.GetMnemonic(), "XYZ");
    EXPECT_EQ(m.GetError(), "");
    EXPECT_EQ(m.GetOwner(), nullptr);
    EXPECT_EQ(m.Describe(), "");
}

TEST(NmeaMessage, ComposedSentenceParsesBack)
{
    CNmeaXYZ m;
    m.SetTalker("GP");
    m.m_nStatus = 1;
    m.m_oPosition.m_oLatitude.Set(4807.038, "N");
    m.m_oPosition.m_oLongitude.Set(1131.0, "E");
    m.m_nCount = 7;
    CNmeaSentence s;
    ASSERT_EQ(m.Compose(s), 1);
    EXPECT_EQ(s.GetText(), WithChecksum("$GPXYZ,A,4807.0380,N,01131.0000,E,7"));

    CNmeaXYZ back;
    ASSERT_EQ(back.Parse(s), 1);
    EXPECT_EQ(back.m_nStatus, 1);
    EXPECT_EQ(back.m_nCount, 7);
    EXPECT_EQ(back.m_oPosition.Describe(), m.m_oPosition.Describe());
    EXPECT_EQ(back.GetTalker(), "--"); // parsing never changes the talker
}

TEST(NmeaMessage, ChecksumIsTheFieldAfterTheStar)
{
    const struct {
        std::string text;
        int result;
        int count;
    } cases[] = {
        // exact length
        {WithChecksum("$GPXYZ,A,4807.038,N,01131.000,E,7"), 1, 7},
        // one more field than the class knows (a later NMEA version): accepted, extra ignored
        {WithChecksum("$GPXYZ,A,4807.038,N,01131.000,E,7,D"), 1, 7},
        // shorter: the checksum is still tested and never read as data
        {WithChecksum("$GPXYZ,A,4807.038,N"), 1, 0},
        {"$GPXYZ,A,4807.038,N*00\r\n", 0, -1},
        // no checksum at all is accepted
        {"$GPXYZ,A,4807.038,N,01131.000,E,7\r\n", 1, 7},
    };
    for (const auto& c : cases) {
        CNmeaXYZ m;
        m.m_nCount = -1;
        EXPECT_EQ(m.Parse(CNmeaSentence(c.text)), c.result) << c.text;
        EXPECT_EQ(m.m_nCount, c.count) << c.text;
    }
}

TEST(NmeaMessage, BadChecksumKeepsFieldsAndSetsError)
{
    CNmeaXYZ m;
    ASSERT_EQ(m.Parse(CNmeaSentence(WithChecksum("$GPXYZ,A,4807.038,N,01131.000,E,7"))), 1);
    EXPECT_EQ(m.Parse(CNmeaSentence("$GPXYZ,V,1.0,S,2.0,W,9*00\r\n")), 0);
    EXPECT_EQ(m.GetError(), "XYZ, Invalid Checksum");
    EXPECT_EQ(m.m_nStatus, 1);
    EXPECT_EQ(m.m_nCount, 7);

    // The error survives Clear and a later successful parse.
    m.Clear();
    ASSERT_EQ(m.Parse(CNmeaSentence(WithChecksum("$GPXYZ,A,4807.038,N,01131.000,E,7"))), 1);
    EXPECT_EQ(m.GetError(), "XYZ, Invalid Checksum");
}

TEST(NmeaMessage, RequiredChecksumRejectsAMissingOne)
{
    CNmeaXYZ m(true);
    EXPECT_EQ(m.Parse(CNmeaSentence("$GPXYZ,A,4807.038,N,01131.000,E,7\r\n")), 0);
    EXPECT_EQ(m.GetError(), "XYZ, Missing Checksum");
    EXPECT_EQ(m.m_nCount, 0);
    EXPECT_EQ(m.Parse(CNmeaSentence(WithChecksum("$GPXYZ,A,4807.038,N,01131.000,E,7"))), 1);
}

TEST(NmeaMessage, HostileLinesNeverCrashAParse)
{
    const std::string lines[] = {
        "", "$", "$GPXYZ", "$GPXYZ" + std::string(10000, ','), "$GPXYZ,A," + std::string(1 << 20, '1') + "*00",
        std::string("$GPXYZ,A\0,1", 11),
    };
    for (const auto& line : lines) {
        CNmeaXYZ m;
        (void)m.Parse(CNmeaSentence(line));
        CNmeaSentence out;
        EXPECT_EQ(m.Compose(out), 1);
    }
}
