#include <gtest/gtest.h>

#include "DataMuxSettings.h"

TEST(DataMuxSettings, StartsWithAnyDataOnlyAndRefusesWhatDoesNotFit)
{
    DataMuxSettings settings;
    EXPECT_TRUE(settings.m_bAnyData);
    EXPECT_FALSE(settings.m_bConfigured);
    EXPECT_EQ(settings.m_nNameCount, 0);

    // Names of up to 255 bytes, and up to 61 of them.
    const std::string longest(255, 'a');
    const std::string tooLong(256, 'a');
    EXPECT_TRUE(SetPrimaryName(settings, longest));
    EXPECT_FALSE(SetPrimaryName(settings, tooLong));
    EXPECT_EQ(settings.m_szPrimaryName, longest);

    EXPECT_FALSE(AddName(settings, tooLong));
    EXPECT_EQ(settings.m_nNameCount, 0);
    for (int i = 0; i < 61; ++i)
        ASSERT_TRUE(AddName(settings, "conn" + std::to_string(i)));
    EXPECT_FALSE(AddName(settings, "one too many"));
    EXPECT_EQ(settings.m_nNameCount, 61);
    EXPECT_TRUE(HasName(settings, "conn60"));
    EXPECT_FALSE(HasName(settings, "Conn60"));
    EXPECT_FALSE(HasName(settings, "one too many"));

    ClearNames(settings);
    EXPECT_EQ(settings.m_nNameCount, 0);
    EXPECT_FALSE(HasName(settings, "conn0"));
    EXPECT_FALSE(HasName(settings, ""));
}

#include "ForwardHistory.h"

TEST(ForwardHistory, TheTextAfterAThousandAndOneIsAloneInTheEmptiedList)
{
    CForwardHistory history;
    for (int i = 1; i <= 1001; ++i)
        history.Append("text " + std::to_string(i));
    EXPECT_EQ(history.Size(), 1001u);
    history.Append("the 1002nd");
    ASSERT_EQ(history.Size(), 1u);
    EXPECT_EQ(history.Entries().front(), "the 1002nd");
    history.Clear();
    EXPECT_EQ(history.Size(), 0u);
}
