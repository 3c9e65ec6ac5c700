#include <climits>
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "RealPeers.h"
#include "TextFormat.h"

namespace {

// Switches the whole process to a comma-decimal locale for one test, as the
// GUI toolkit may do at start-up.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = std::setlocale(LC_ALL, nullptr);
        REQUIRE_PEER(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr, "the de_DE.UTF-8 locale");
    }
    void TearDown() override { std::setlocale(LC_ALL, m_old.c_str()); }

private:
    std::string m_old;
};

} // namespace

TEST_F(CommaLocale, FormatAndReadIgnoreTheLocale)
{
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    EXPECT_EQ(StringFormat("%.3f", 1.5), "1.500");
    EXPECT_EQ(StringFormat("%09.4f|%d", 4807.038, -5), "4807.0380|-5");
    EXPECT_DOUBLE_EQ(TextToDouble("4807.038"), 4807.038);
}

TEST(StringFormat, ReturnsResultsOfAnyLength)
{
    const std::string big = StringFormat("%.3f", 1e300);
    EXPECT_EQ(big.size(), 301u + 4u);
    EXPECT_EQ(big.substr(big.size() - 4), ".000");
    const std::string padded = StringFormat("%s|%s", std::string(1000, 'a').c_str(), "b");
    EXPECT_EQ(padded.size(), 1002u);
    EXPECT_EQ(padded.back(), 'b');
}

TEST(TextToDouble, BehavesLikeAtof)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0}, {"abc", 0.0}, {"  12.5xyz", 12.5}, {"-3.25,7", -3.25}, {"1e3*5C", 1000.0}, {nullptr, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.value) << (c.text ? c.text : "(null)");
}

TEST(TextToInt, BehavesLikeAtoiAndSaturates)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},
        {"x1", 0},
        {" 42abc", 42},
        {"-17", -17},
        {"+8", 8},
        {"12.9", 12},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
        EXPECT_EQ(TextToInt(std::string_view(c.text)), c.value) << c.text;
    }
}

TEST(TextToInt, ViewStopsAtItsEnd)
{
    const std::string text = "123456";
    EXPECT_EQ(TextToInt(std::string_view(text).substr(2, 2)), 34);
    EXPECT_EQ(TextToInt(std::string(1'000'000, '9')), INT_MAX);
}

TEST(TextToHex, BehavesLikeScanfLx)
{
    const struct {
        const char* text;
        unsigned long value;
    } cases[] = {
        {"", 0},           {"zz", 0},    {"7F\r\n", 127},          {"7f", 127},  {"  5C", 0x5C},
        {"0x1A", 0x1A},    {"0xg", 0},   {"1G", 1},                {"+a", 10},
        {"FFFFFFFFFFFFFFFFFFFF", ULONG_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToHex(c.text), c.value) << c.text;
}
