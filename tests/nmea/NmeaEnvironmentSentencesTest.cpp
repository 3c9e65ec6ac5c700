#include <string>

#include <gtest/gtest.h>

#include "NmeaEnvironmentSentences.h"
#include "NmeaText.h"

TEST(NmeaXDR, ReadsTheGroupsUpToTheFirstEmptyValueAndAtMostSixtyFour)
{
    const auto groups = [](int count) {
        std::string body = "$IIXDR";
        for (int i = 0; i < count; ++i)
            body += ",C," + std::to_string(i + 1) + ",C,T" + std::to_string(i);
        return body;
    };
    const struct {
        std::string line;
        size_t count;
    } cases[] = {
        {WithChecksum(groups(2)), 2},
        {WithChecksum(groups(64)), 64},
        {WithChecksum(groups(200)), 64}, // further groups are ignored
        {WithChecksum(groups(3) + ",P,,B,EMPTY" + groups(2).substr(6)), 3},
        {WithChecksum("$IIXDR"), 0},
        {groups(1) + "\r\n", 1}, // no checksum: accepted
    };
    for (const auto& c : cases) {
        CNmeaXDR xdr;
        ASSERT_EQ(xdr.Parse(CNmeaSentence(WithChecksum(groups(5)))), 1);
        ASSERT_EQ(xdr.Parse(CNmeaSentence(c.line)), 1) << c.line.substr(0, 60);
        ASSERT_EQ(xdr.m_aMeasurements.size(), c.count) << c.line.substr(0, 60);
        for (size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(xdr.m_aMeasurements[i].m_nType, 'C');
            EXPECT_DOUBLE_EQ(xdr.m_aMeasurements[i].m_dValue, static_cast<double>(i + 1));
        }
        CNmeaSentence out;
        ASSERT_EQ(xdr.Compose(out), 1);
        EXPECT_EQ(out.CountFields(), static_cast<int>(4 * c.count));
        EXPECT_EQ(out.ChecksumState(out.CountFields() + 1), CHECKSUM_GOOD);
    }

    // A bad checksum keeps the measurements of the last success.
    CNmeaXDR xdr;
    ASSERT_EQ(xdr.Parse(CNmeaSentence(WithChecksum(groups(2)))), 1);
    EXPECT_EQ(xdr.Parse(CNmeaSentence(WithStar(groups(3), "00"))), 0);
    EXPECT_EQ(xdr.GetError(), "XDR, Invalid Checksum");
    EXPECT_EQ(xdr.m_aMeasurements.size(), 2u);
    xdr.Clear();
    EXPECT_TRUE(xdr.m_aMeasurements.empty());
}
