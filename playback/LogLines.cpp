#include "LogLines.h"

#include <cmath>
#include <cstring>
#include <string>

#include "NmeaSentence.h"
#include "TextFormat.h"

LogSentenceKind LogSentenceKindOf(std::string_view line)
{
    if (line.size() < 6 || line[0] != '$' || line[1] != 'G' || line[2] != 'P')
        return LOG_KIND_NONE;
    static const struct {
        char mnemonic[4];
        LogSentenceKind kind;
    } kKinds[] = {
        {"RMC", LOG_KIND_RMC}, {"HDT", LOG_KIND_HDT}, {"GLL", LOG_KIND_GLL}, {"GGA", LOG_KIND_GGA},
        {"VTG", LOG_KIND_VTG}, {"ZDA", LOG_KIND_ZDA}, {"GSV", LOG_KIND_GSV}, {"GSA", LOG_KIND_GSA},
    };
    for (const auto& entry : kKinds)
        if (std::memcmp(line.data() + 3, entry.mnemonic, 3) == 0)
            return entry.kind;
    return LOG_KIND_NONE;
}

void FileNmeaCounters::Count(LogSentenceKind kind)
{
    std::uint64_t* const counters[] = {&rmc, &hdt, &gll, &gga, &vtg, &zda, &gsv, &gsa};
    if (kind < LOG_KIND_RMC || kind > LOG_KIND_GSA)
        return;
    ++*counters[kind];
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
    const std::string_view whole = text.substr(0, text.find('.'));
    return whole.size() < 2 || whole[whole.size() - 2] < '6';
}

bool HasNoWrongChecksum(std::string_view line)
{
    // As CNmeaSentence reads it, without copying the line (a load asks this
    // of every RMC fix): the checksum covers the characters after the first
    // one up to the first "*", CR or LF; its digits are the field after the
    // first "*", up to a ",", "*" or NUL.
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
        line.remove_suffix(2);
    const std::size_t star = line.find('*');
    if (star == std::string_view::npos)
        return true;
    std::uint8_t sum = 0;
    for (std::size_t i = 1; i < line.size() && line[i] != '*' && line[i] != '\r' && line[i] != '\n'; ++i)
        sum ^= static_cast<std::uint8_t>(line[i]);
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
    // Fields 2 to 6; a field the line lacks is empty.
    std::string_view fields[7];
    std::size_t at = 0;
    for (int i = 0; i < 7 && at != std::string_view::npos; ++i) {
        const std::size_t comma = line.find(',', at);
        fields[i] = line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        at = comma == std::string_view::npos ? comma : comma + 1;
    }
    if (fields[2] != "A" || !IsPlainDegreesField(fields[3]) || !IsPlainDegreesField(fields[5]) ||
        !HasMinutesBelow60(fields[3]) || !HasMinutesBelow60(fields[5]))
        return false;
    if ((fields[4] != "N" && fields[4] != "S") || (fields[6] != "E" && fields[6] != "W"))
        return false;
    GeoPoint read;
    read.latitude = NmeaDegMinToDegrees(fields[3]);
    if (fields[4] == "S")
        read.latitude = -read.latitude;
    read.longitude = NmeaDegMinToDegrees(fields[5]);
    if (fields[6] == "W")
        read.longitude = -read.longitude;
    if (!IsEarthPosition(read) || !HasNoWrongChecksum(line))
        return false;
    fix = read;
    return true;
}
