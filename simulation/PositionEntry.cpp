#include "PositionEntry.h"

#include <cmath>

#include "TextFormat.h"

namespace {

constexpr double kDegreesPerSecond = 0.0002777777777777778; // 1 / 3600
constexpr double kDegreesPerMinute = 0.016666666666666666;  // 1 / 60

} // namespace

DecimalEntry ToDecimalEntry(double value)
{
    return {std::fabs(value), value < 0.0};
}

DmsEntry ToDmsEntry(double value)
{
    return {SplitDegrees(value), value < 0.0};
}

double FromDecimalEntry(double magnitude, bool negative)
{
    return negative ? -magnitude : magnitude;
}

double FromDmsEntry(int degrees, int minutes, int seconds, bool negative)
{
    const double value = seconds * kDegreesPerSecond + minutes * kDegreesPerMinute + degrees;
    return negative ? -value : value;
}

std::string DmsEntryError(const std::string& label, CoordinateKind kind, int degrees, int minutes, int seconds)
{
    if (degrees < 0 || minutes < 0 || seconds < 0)
        return StringFormat("%s: degrees, minutes and seconds cannot be negative.", label.c_str());
    if (minutes > 59 || seconds > 59)
        return StringFormat("%s: minutes and seconds must be between 0 and 59.", label.c_str());
    const int limit = kind == CoordinateKind::Latitude ? 90 : 180;
    if (FromDmsEntry(degrees, minutes, seconds, false) > limit)
        return StringFormat("%s cannot be more than %d degrees.", label.c_str(), limit);
    return std::string();
}
