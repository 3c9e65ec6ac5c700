// The fast paths of the typed readers give exactly what the general
// conversions give.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "NmeaSentence.h"
#include "TextFormat.h"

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
