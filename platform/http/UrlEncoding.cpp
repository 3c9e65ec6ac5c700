/*
 * Percent-encodes text for an HTTP request through one shared encoder; each public function passes
 * its own test of which bytes to encode, and all other bytes are copied unchanged.
 */
#include "UrlEncoding.h"

namespace {

bool IsControlOrHigh(unsigned char c)
{
    // Delete (0x7F) counts as a control character here.
    return c < 0x20 || c >= 0x7F;
}

template <typename NeedsEncoding>
std::string Encode(std::string_view text, NeedsEncoding needsEncoding)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Cast first so that bytes above 127 compare as high instead of negative and index kHex
        // correctly.
        const auto c = static_cast<unsigned char>(ch);
        if (needsEncoding(c)) {
            out += '%';
            // High nibble first, then low: a line feed, 0x0A, becomes "%0A".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

std::string EncodeQueryValue(std::string_view value)
{
    return Encode(value, [](unsigned char c) {
        switch (c) {
        case ' ':
        case '&':
        case '=':
        case '#':
        case '%':
        case '+':
            return true;
        default:
            return IsControlOrHigh(c);
        }
    });
}

std::string EncodeRequestPath(std::string_view path)
{
    return Encode(path, [](unsigned char c) { return c == ' ' || c == '#' || IsControlOrHigh(c); });
}
