#include <string>

#include <gtest/gtest.h>

#include "http/UrlEncoding.h"

namespace {

// What a server library does with a query or form value.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

TEST(EncodeQueryValue, EncodesOnlyWhatCouldBreakTheQuery)
{
    const struct {
        std::string value;
        std::string encoded;
    } cases[] = {
        {"$GPRMC,123519,A,4807.038,N,01131.000,E*6A\r\n", "$GPRMC,123519,A,4807.038,N,01131.000,E*6A%0D%0A"},
        {"a b&c=d#e%f+g", "a%20b%26c%3Dd%23e%25f%2Bg"},
        {"tab\there\x01\x7F", "tab%09here%01%7F"},
        {"\xC3\xA9\xFF", "%C3%A9%FF"},
        {"kept:$,*./-_~!'()[]?@;\"<>|{}^`\\", "kept:$,*./-_~!'()[]?@;\"<>|{}^`\\"},
        {"", ""},
        {std::string("nul\0byte", 8), "nul%00byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeQueryValue(c.value), c.encoded) << c.value;
}

TEST(EncodeQueryValue, EveryByteComesBackWhenDecoded)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string encoded = EncodeQueryValue(all);
    EXPECT_EQ(encoded.find_first_of(" &=#+\r\n"), std::string::npos);
    for (const char c : encoded)
        EXPECT_TRUE(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F);
    EXPECT_EQ(PercentDecode(encoded), all);
}

TEST(EncodeRequestPath, EncodesOnlyWhatCannotStandInARequestLine)
{
    const struct {
        std::string path;
        std::string encoded;
    } cases[] = {
        {"/mypage.php?Error: Invalid NMEA from Logfile.", "/mypage.php?Error:%20Invalid%20NMEA%20from%20Logfile."},
        {"/p?NMEA=$GPGGA,1*4F%0D%0A&x=a%26b", "/p?NMEA=$GPGGA,1*4F%0D%0A&x=a%26b"},
        {"/p?a\r\nHost: evil", "/p?a%0D%0AHost:%20evil"},
        {"/p#frag", "/p%23frag"},
        {"/caf\xC3\xA9", "/caf%C3%A9"},
        {"///mypage.php", "///mypage.php"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeRequestPath(c.path), c.encoded) << c.path;
}
