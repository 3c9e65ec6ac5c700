#include "LogLines.h"

#include <cmath>
#include <cstring>
#include <string>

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
    if (fields[2] != "A" || !IsPlainDegreesField(fields[3]) || !IsPlainDegreesField(fields[5]))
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
    if (!IsEarthPosition(read))
        return false;
    fix = read;
    return true;
}
