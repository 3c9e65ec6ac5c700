// The fast paths of the typed readers give exactly what the general
// conversions give.
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "NmeaSentence.h"
#include "TextFormat.h"

namespace {

// The field, count and checksum rules written plainly, one character at a time.
std::string PlainField(const std::string& text, int n)
{
    size_t i = 1;
    int seen = 0;
    while (seen < n && i < text.size()) {
        if (text[i] == ',' || text[i] == '*')
            ++seen;
        ++i;
    }
    if (seen != n || n < 0)
        return "";
    std::string field;
    for (; i < text.size() && text[i] != ',' && text[i] != '*' && text[i] != '\0'; ++i)
        field += text[i];
    return field;
}

int PlainCount(const std::string& text)
{
    int count = 0;
    for (size_t i = 1; i < text.size() && text[i] != '*'; ++i)
        count += text[i] == ',';
    return count;
}

uint8_t PlainChecksum(const std::string& text)
{
    uint8_t sum = 0;
    for (size_t i = 1; i < text.size() && text[i] != '*' && text[i] != '\r' && text[i] != '\n'; ++i)
        sum ^= static_cast<uint8_t>(text[i]);
    return sum;
}

} // namespace

TEST(NmeaSentenceReaders, FieldsCountAndChecksumFollowThePlainRules)
{
    // Texts of every length up to 100 from letters, digits and the characters
    // that separate or end something, the rare ones at every position.
    std::mt19937 random(12345);
    const std::string plain = "GPa09.-";
    const std::string rare = std::string("*\r\n") + '\0';
    for (int round = 0; round < 3000; ++round) {
        std::string text = "$";
        const size_t length = random() % 100;
        for (size_t i = 0; i < length; ++i) {
            const unsigned pick = random() % 100;
            text += pick < 4 ? rare[pick] : pick < 30 ? ',' : plain[random() % plain.size()];
        }
        const CNmeaSentence fresh(text);
        EXPECT_EQ(fresh.ComputeChecksum(), PlainChecksum(text));
        const CNmeaSentence s(text);
        const int count = PlainCount(text);
        ASSERT_EQ(s.CountFields(), count);
        EXPECT_EQ(s.ComputeChecksum(), PlainChecksum(text));
        for (int n = 0; n <= count + 3; ++n)
            ASSERT_EQ(s.FieldText(n), PlainField(text, n)) << n;
    }
}

TEST(NmeaSentenceReaders, ReadDoubleGivesWhatTheGeneralConversionGives)
{
    const char* const fields[] = {
        "4807.038", "01131.000", "-25.1", "+9.2", "0.068", "-0", "-0.000", "5.", ".5", "-.5", "0",
        "12.5\r\n", "9007199254740992", "9007199254740993", "123456789012345678901234", "0.1234567890123456789",
        "1.0000000000000000000000001", "1e5", "1E-3", "0x1A", "0x1p3", "inf", "-nan", " 7.5", "1.2.3", "-", "+",
        ".", "--1", "12abc", "3.14159265358979323846", "0.0000000000000000000001", "1797693134862315700000",
    };
    for (const char* field : fields) {
        const CNmeaSentence s(std::string("$GPXXX,") + field + "*00");
        const double expected = TextToDouble(field);
        const double got = s.ReadDouble(1);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << field;
            continue;
        }
        // Bit for bit, the sign of zero included.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << field << ": " << got << " vs " << expected;
    }
}

TEST(NmeaSentenceReaders, ReadIntOfPlainAndOddDigits)
{
    const struct {
        const char* field;
        int value;
    } cases[] = {
        {"08", 8}, {"0000", 0}, {"123456789", 123456789}, {"1234567890", 1234567890}, {"2147483648", 2147483647},
        {"-12", -12}, {" 12", 12}, {"12.9", 12}, {"12\r\n", 12}, {"x1", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNmeaSentence(std::string("$GPXXX,") + c.field).ReadInt(1), c.value) << c.field;
}
