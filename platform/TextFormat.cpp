#include "TextFormat.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

namespace {

locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the "C" locale for one conversion.
class ScopedCLocale {
public:
    ScopedCLocale() : m_old(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_old); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_old;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string StringFormatV(const char* format, va_list args)
{
    ScopedCLocale c;
    char small[256];
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return std::string();
    if (static_cast<size_t>(needed) < sizeof small)
        return std::string(small, static_cast<size_t>(needed));
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(needed));
    return out;
}

std::string StringFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = StringFormatV(format, args);
    va_end(args);
    return out;
}

namespace {

void AppendPadded(std::string& out, const char* first, const char* last, int width)
{
    const auto length = static_cast<int>(last - first);
    if (width > length)
        out.append(static_cast<size_t>(width - length), ' ');
    out.append(first, static_cast<size_t>(length));
}

} // namespace

namespace {

// The usual case of AppendFixed, without a general-purpose conversion: a
// value below 10^9 in magnitude and at most nine decimals. The value is
// m * 2^-shift exactly (m below 2^53); m * 10^precision fits in 128 bits,
// and shifting it right with rounding half to even gives the digits printf
// gives. Returns false, appending nothing, for any other case.
bool AppendFixedExact(std::string& out, double value, int precision, int width)
{
    if (precision > 9 || !(std::fabs(value) < 1e9))
        return false;
    // |value| = m * 2^-shift, from the bits of the double.
    const auto bits = std::bit_cast<unsigned long long>(value);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const unsigned long long mantissa = bits & ((1ULL << 52) - 1);
    const unsigned long long m = biased == 0 ? mantissa : mantissa | (1ULL << 52);
    const int shift = 1075 - (biased == 0 ? 1 : biased); // at least 22, since |value| < 2^30
    static constexpr unsigned long long kPowers[] = {1,      10,      100,      1000,      10000,
                                                     100000, 1000000, 10000000, 100000000, 1000000000};
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPowers[precision];
    unsigned long long digits = 0; // |value| * 10^precision, rounded; below 10^18
    if (shift < 128) {
        const unsigned __int128 whole = scaled >> shift;
        const unsigned __int128 rest = scaled - (whole << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        digits = static_cast<unsigned long long>(whole);
        if (rest > half || (rest == half && (digits & 1) != 0))
            ++digits;
    }
    // Written from the last decimal backwards: the decimals, the point, at
    // least one whole digit, the sign.
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    for (int i = 0; i < precision; ++i) {
        *--p = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    if (precision > 0)
        *--p = '.';
    do {
        *--p = static_cast<char>('0' + digits % 10);
        digits /= 10;
    } while (digits != 0);
    if (std::signbit(value))
        *--p = '-';
    AppendPadded(out, p, end, width);
    return true;
}

} // namespace

void AppendFixed(std::string& out, double value, int precision, int width)
{
    // Enough for the 309 integer digits of the largest double, a sign, the
    // point and the decimals asked for.
    char buffer[360];
    if (precision < 0 || precision > 40) {
        out += StringFormat("%*.*f", width, precision, value);
        return;
    }
    if (AppendFixedExact(out, value, precision, width))
        return;
    if (std::isnan(value)) {
        // printf writes the sign of a NaN too.
        const char* text = std::signbit(value) ? "-nan" : "nan";
        AppendPadded(out, text, text + std::strlen(text), width);
        return;
    }
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) {
        out += StringFormat("%*.*f", width, precision, value);
        return;
    }
    AppendPadded(out, buffer, r.ptr, width);
}

void AppendInt(std::string& out, long long value, int width)
{
    if (value >= 0 && value < 1000 && width <= 1) {
        // The usual small numbers, digit by digit.
        if (value >= 100)
            out += static_cast<char>('0' + value / 100);
        if (value >= 10)
            out += static_cast<char>('0' + value / 10 % 10);
        out += static_cast<char>('0' + value % 10);
        return;
    }
    char buffer[24];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendPadded(out, buffer, r.ptr, width);
}

double TextToDouble(const char* text)
{
    if (text == nullptr)
        return 0.0;
    return strtod_l(text, nullptr, CLocale());
}

int TextToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    const long long v = strtoll_l(text, nullptr, 10, CLocale());
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int TextToInt(std::string_view text)
{
    // Skip what atoi skips, then read at most the digits that can matter,
    // so a huge field is never copied.
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1; // saturated; the rest only gets consumed
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

bool ReadLeadingInteger(std::string_view text, long long& value)
{
    value = 0;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9')
        return false;
    // Counted toward the largest value of its sign; each digit is checked
    // before it is added, so nothing wraps.
    const unsigned long long largest = negative ? 0ull - static_cast<unsigned long long>(LLONG_MIN) : LLONG_MAX;
    unsigned long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (magnitude > (largest - digit) / 10) {
            value = negative ? LLONG_MIN : LLONG_MAX;
            return true;
        }
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? static_cast<long long>(0ull - magnitude) : static_cast<long long>(magnitude);
    return true;
}

unsigned long TextToHex(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    unsigned long v = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        if (v > (ULONG_MAX >> 4))
            overflow = true;
        else
            v = (v << 4) | digit;
    }
    if (overflow)
        return ULONG_MAX;
    return negative ? static_cast<unsigned long>(0) - v : v;
}
