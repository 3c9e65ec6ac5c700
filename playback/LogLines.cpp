#include "LogLines.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "NmeaSentence.h"
#include "TextFormat.h"

LogSentenceKind LogSentenceKindOf(std::string_view line)
{
    if (line.size() < 6 || line[0] != '$' || line[1] != 'G' || line[2] != 'P')
        return LOG_KIND_NONE;
    // The three letters of the mnemonic as one number, for one switch.
    const auto code = [](char a, char b, char c) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(c));
    };
    switch (code(line[3], line[4], line[5])) {
    case code('R', 'M', 'C'):
        return LOG_KIND_RMC;
    case code('H', 'D', 'T'):
        return LOG_KIND_HDT;
    case code('G', 'L', 'L'):
        return LOG_KIND_GLL;
    case code('G', 'G', 'A'):
        return LOG_KIND_GGA;
    case code('V', 'T', 'G'):
        return LOG_KIND_VTG;
    case code('Z', 'D', 'A'):
        return LOG_KIND_ZDA;
    case code('G', 'S', 'V'):
        return LOG_KIND_GSV;
    case code('G', 'S', 'A'):
        return LOG_KIND_GSA;
    default:
        return LOG_KIND_NONE;
    }
}

void FileNmeaCounters::Count(LogSentenceKind kind)
{
    switch (kind) {
    case LOG_KIND_RMC:
        ++rmc;
        break;
    case LOG_KIND_HDT:
        ++hdt;
        break;
    case LOG_KIND_GLL:
        ++gll;
        break;
    case LOG_KIND_GGA:
        ++gga;
        break;
    case LOG_KIND_VTG:
        ++vtg;
        break;
    case LOG_KIND_ZDA:
        ++zda;
        break;
    case LOG_KIND_GSV:
        ++gsv;
        break;
    case LOG_KIND_GSA:
        ++gsa;
        break;
    case LOG_KIND_NONE:
        return;
    }
    ++total;
}

double NmeaDegMinToDegrees(std::string_view text)
{
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    const std::size_t split = whole.size() < 2 ? 0 : whole.size() - 2;
    const std::string degrees(whole.substr(0, split));
    std::string minutes(whole.substr(split));
    minutes += '.';
    minutes += fraction;
    return TextToDouble(degrees.c_str()) + TextToDouble(minutes.c_str()) / 60.0;
}

namespace {

// Where the first "." of a short field is, or its length: a plain loop,
// cheaper than a call for the few characters of a field.
std::size_t FirstDot(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] != '.')
        ++at;
    return at;
}

// Reads the digits of text, skipping one ".", as a whole number and the
// count of digits after the "."; false when there are more than 15 digits,
// so that the number is below 2^53 and a double holds it exactly.
bool ReadDecimalDigits(std::string_view text, std::uint64_t& number, int& decimals)
{
    number = 0;
    decimals = 0;
    int digits = 0;
    bool fraction = false;
    for (const char c : text) {
        if (c == '.') {
            fraction = true;
            continue;
        }
        if (++digits > 15)
            return false;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        decimals += fraction;
    }
    return true;
}

// NmeaDegMinToDegrees of a plain field (IsPlainDegreesField), without its
// copies and strtod where the field has 15 digits or fewer on each side of
// the minutes' tens: the degrees are then a whole number below 2^53, and
// the minutes mm.fff a whole number below 2^53 over a power of ten that a
// double holds exactly, so one division rounds as strtod rounds and the
// result is the same to the last bit. Longer fields go through
// NmeaDegMinToDegrees.
double PlainDegMinToDegrees(std::string_view text)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const std::size_t dot = FirstDot(text);
    const std::size_t split = dot < 2 ? 0 : dot - 2;
    std::uint64_t degrees = 0;
    std::uint64_t minutes = 0;
    int wholeDecimals = 0;
    int decimals = 0;
    if (!ReadDecimalDigits(text.substr(0, split), degrees, wholeDecimals) ||
        !ReadDecimalDigits(text.substr(split), minutes, decimals))
        return NmeaDegMinToDegrees(text);
    return static_cast<double>(degrees) + static_cast<double>(minutes) / kPowersOfTen[decimals] / 60.0;
}

} // namespace

bool IsEarthPosition(const GeoPoint& fix)
{
    return std::isfinite(fix.latitude) && std::isfinite(fix.longitude) && std::fabs(fix.latitude) <= 90.0 &&
           std::fabs(fix.longitude) <= 180.0;
}

bool IsPlainDegreesField(std::string_view text)
{
    bool digit = false;
    bool dot = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool HasMinutesBelow60(std::string_view text)
{
    const std::string_view whole = text.substr(0, FirstDot(text));
    return whole.size() < 2 || whole[whole.size() - 2] < '6';
}

bool HasNoWrongChecksum(std::string_view line)
{
    // As CNmeaSentence reads it, without copying the line (a load asks this
    // of every RMC fix): the checksum covers the characters after the first
    // one up to the first "*", CR or LF; its digits are the field after the
    // first "*", up to a ",", "*" or NUL. One pass finds the end of the
    // sum and, where that is a "*" (as in any line whose checksum is not
    // cut off by a line end), the first "*" as well.
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
        line.remove_suffix(2);
    std::uint8_t sum = 0;
    std::size_t end = 1;
    for (; end < line.size() && line[end] != '*' && line[end] != '\r' && line[end] != '\n'; ++end)
        sum ^= static_cast<std::uint8_t>(line[end]);
    std::size_t star = std::string_view::npos;
    if (!line.empty() && line[0] == '*')
        star = 0;
    else if (end < line.size())
        star = line[end] == '*' ? end : line.find('*', end);
    if (star == std::string_view::npos)
        return true;
    const std::string_view digits = line.substr(star + 1);
    const std::string_view field = digits.substr(0, digits.find_first_of(std::string_view(",*\0", 3)));
    return field.empty() || NmeaHexValue(field) == sum;
}

bool RmcToDecimalLatLon(std::string_view line, GeoPoint& fix)
{
    if (line.substr(0, 6) != "$GPRMC")
        return false;
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
        line.remove_suffix(2);
    // Fields 2 to 6; a field the line lacks is empty. One pass over the
    // line's first seven fields.
    std::string_view fields[7];
    std::size_t begin = 0;
    int field = 0;
    for (std::size_t at = 0; field < 7 && at <= line.size(); ++at) {
        if (at == line.size() || line[at] == ',') {
            fields[field++] = line.substr(begin, at - begin);
            begin = at + 1;
        }
    }
    if (fields[2] != "A" || !IsPlainDegreesField(fields[3]) || !IsPlainDegreesField(fields[5]) ||
        !HasMinutesBelow60(fields[3]) || !HasMinutesBelow60(fields[5]))
        return false;
    if ((fields[4] != "N" && fields[4] != "S") || (fields[6] != "E" && fields[6] != "W"))
        return false;
    GeoPoint read;
    read.latitude = PlainDegMinToDegrees(fields[3]);
    if (fields[4] == "S")
        read.latitude = -read.latitude;
    read.longitude = PlainDegMinToDegrees(fields[5]);
    if (fields[6] == "W")
        read.longitude = -read.longitude;
    if (!IsEarthPosition(read) || !HasNoWrongChecksum(line))
        return false;
    fix = read;
    return true;
}
