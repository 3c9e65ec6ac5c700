#include <gtest/gtest.h>

#include "CalendarTime.h"

TEST(CalendarTime, DefaultIsInvalidAndFormatsEmpty)
{
    CalendarTime t;
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(t.Format("%H%M%S"), "");
    EXPECT_EQ(t.GetYear(), 0);
}

TEST(CalendarTime, BuildsLocalTimeFromParts)
{
    const CalendarTime t = CalendarTime::FromLocal(2024, 2, 29, 12, 34, 56);
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 29);
    EXPECT_EQ(t.Format("%H%M%S"), "123456");
    EXPECT_EQ(t.Format("%d%m%y"), "290224");
}

TEST(CalendarTime, CarriesPartsOutOfRange)
{
    const CalendarTime t = CalendarTime::FromLocal(2024, 12, 31, 25, 0, 0);
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.GetYear(), 2025);
    EXPECT_EQ(t.GetMonth(), 1);
    EXPECT_EQ(t.GetDay(), 1);
    EXPECT_EQ(t.GetHour(), 1);
}

TEST(CalendarTime, UnrepresentableTimesAreInvalidNotFatal)
{
    EXPECT_FALSE(CalendarTime::FromLocal(2147483647, 2147483647, 1, 0, 0, 0).IsValid());
    EXPECT_FALSE(CalendarTime::FromLocal(-2147483647, -2147483647, 1, 0, 0, 0).IsValid());
}

TEST(CalendarTime, StrictRejectsEveryPartOutOfRange)
{
    EXPECT_TRUE(CalendarTime::FromLocalStrict(2024, 2, 29, 23, 59, 59).IsValid());
    const int bad[][6] = {
        {0, 1, 1, 0, 0, 0},     {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0}, {2023, 2, 29, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 99, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, -1},
    };
    for (const auto& p : bad)
        EXPECT_FALSE(CalendarTime::FromLocalStrict(p[0], p[1], p[2], p[3], p[4], p[5]).IsValid())
            << p[0] << "-" << p[1] << "-" << p[2] << " " << p[3] << ":" << p[4] << ":" << p[5];
}
