#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include <clocale>
#include <limits>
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

TEST(ReadLeadingInteger, ReadsAsStrtollAndNeverWraps)
{
    const struct {
        const char* text;
        bool digits;
        long long value;
    } cases[] = {
        {"", false, 0},
        {"  ", false, 0},
        {"+", false, 0},
        {"-x", false, 0},
        {"http", false, 0},
        {" \t8081", true, 8081},
        {"+8082", true, 8082},
        {"8083abc", true, 8083},
        {"-17", true, -17},
        {"007", true, 7},
        {"9223372036854775807", true, LLONG_MAX},
        {"-9223372036854775808", true, LLONG_MIN},
        {"9223372036854775808", true, LLONG_MAX},
        {"-9223372036854775809", true, LLONG_MIN},
        // 2^64 + 1 and 2^64 + 4000: a multiply that overflowed first would
        // give 1 and 4000.
        {"18446744073709551617", true, LLONG_MAX},
        {"18446744073709555616", true, LLONG_MAX},
        {"-18446744073709551617", true, LLONG_MIN},
    };
    for (const auto& c : cases) {
        long long value = 99;
        EXPECT_EQ(ReadLeadingInteger(c.text, value), c.digits) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    long long huge = 0;
    EXPECT_TRUE(ReadLeadingInteger(std::string(1'000'000, '9'), huge));
    EXPECT_EQ(huge, LLONG_MAX);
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

TEST(AppendFixed, GivesWhatPrintfGives)
{
    const double values[] = {0.0,     -0.0,    1.5,      2.675,        -3.55,     0.125,      99.95,  -999.995,
                             1e-7,    5e-7,    0.0000005, 123456789.987654321, 1e15, -1e20, 1e300, -1.7976931348623157e308,
                             4.9e-324, 2.5,    3.5,      std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    const struct {
        int precision, width;
    } formats[] = {{6, 0}, {3, 0}, {2, 5}, {2, 6}, {1, 3}, {1, 4}, {5, 8}, {0, 0}, {0, 4}};
    for (const double value : values) {
        for (const auto& f : formats) {
            std::string out = "x";
            AppendFixed(out, value, f.precision, f.width);
            EXPECT_EQ(out, "x" + StringFormat("%*.*f", f.width, f.precision, value))
                << value << " %" << f.width << "." << f.precision << "f";
        }
    }
}

TEST(AppendFixed, GivesWhatPrintfGivesForManyValues)
{
    // Values of every size, halves of the last decimal (ties and near
    // ties), and arbitrary bit patterns.
    std::mt19937_64 random(20161221);
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        values.push_back(std::uniform_real_distribution<double>(-1e9, 1e9)(random));
        values.push_back(std::uniform_real_distribution<double>(-100.0, 100.0)(random));
        values.push_back(std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random),
                                    std::uniform_int_distribution<int>(-80, 40)(random)));
        const int decimals = std::uniform_int_distribution<int>(0, 9)(random);
        values.push_back((std::uniform_int_distribution<long long>(-1000000, 1000000)(random) + 0.5) /
                         std::pow(10.0, decimals));
        double bits = 0.0;
        const unsigned long long pattern = random();
        std::memcpy(&bits, &pattern, sizeof bits);
        values.push_back(bits);
    }
    for (const double value : values) {
        for (int precision = 0; precision <= 10; ++precision) {
            std::string out;
            AppendFixed(out, value, precision, 7);
            ASSERT_EQ(out, StringFormat("%7.*f", precision, value)) << std::hexfloat << value << " precision " << precision;
        }
    }
}

TEST(AppendInt, GivesWhatPrintfGives)
{
    const long long values[] = {0, 7, -5, 12345, INT_MAX, INT_MIN, LLONG_MIN, LLONG_MAX};
    for (const long long value : values) {
        for (const int width : {0, 3, 12}) {
            std::string out = "x";
            AppendInt(out, value, width);
            EXPECT_EQ(out, "x" + StringFormat("%*lld", width, value)) << value << " width " << width;
        }
    }
}
