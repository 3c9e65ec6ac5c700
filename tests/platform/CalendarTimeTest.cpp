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
    const struct {
        int parts[6]; // year, month, day, hour, minute, second
        bool valid;
    } cases[] = {
        {{2024, 2, 29, 23, 59, 59}, true},  {{2000, 2, 29, 0, 0, 0}, true},    {{1900, 1, 1, 0, 0, 0}, true},
        {{9999, 12, 31, 23, 59, 59}, true}, {{2024, 4, 30, 12, 0, 0}, true},   {{0, 1, 1, 0, 0, 0}, false},
        {{1899, 12, 31, 0, 0, 0}, false},   {{10000, 1, 1, 0, 0, 0}, false},   {{2024, 13, 1, 0, 0, 0}, false},
        {{2024, 0, 1, 0, 0, 0}, false},     {{2023, 2, 29, 0, 0, 0}, false},   {{1900, 2, 29, 0, 0, 0}, false},
        {{2100, 2, 29, 0, 0, 0}, false},    {{2024, 4, 31, 0, 0, 0}, false},   {{2024, 1, 0, 0, 0, 0}, false},
        {{2024, 1, 32, 0, 0, 0}, false},    {{2024, 1, 1, 24, 0, 0}, false},   {{2024, 1, 1, 99, 0, 0}, false},
        {{2024, 1, 1, 0, 60, 0}, false},    {{2024, 1, 1, 0, 0, 60}, false},   {{2024, 1, 1, 0, 0, -1}, false},
        {{2024, 1, 1, -1, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const int* p = c.parts;
        const CalendarTime t = CalendarTime::FromLocalStrict(p[0], p[1], p[2], p[3], p[4], p[5]);
        EXPECT_EQ(t.IsValid(), c.valid) << p[0] << "-" << p[1] << "-" << p[2] << " " << p[3] << ":" << p[4] << ":"
                                        << p[5];
        if (c.valid && t.IsValid()) {
            EXPECT_EQ(t.GetYear(), p[0]);
            EXPECT_EQ(t.GetMonth(), p[1]);
            EXPECT_EQ(t.GetDay(), p[2]);
            EXPECT_EQ(t.GetHour(), p[3]);
            EXPECT_EQ(t.GetMinute(), p[4]);
            EXPECT_EQ(t.GetSecond(), p[5]);
        }
    }
}
