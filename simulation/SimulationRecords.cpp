#include "SimulationRecords.h"

#include <cmath>

#include "Connection.h"
#include "ConnectionSend.h"
#include "GreatCircle.h"
#include "MagneticVariation.h"
#include "TextFormat.h"

namespace {

float VariationAt(const SimulationState& state)
{
    return MagneticVariation(static_cast<float>(state.latitude), static_cast<float>(state.longitude));
}

std::string Degrees(double value)
{
    return StringFormat("%4.12lf", FiniteOrZero(value));
}

std::string Number(double value)
{
    return StringFormat("%f", FiniteOrZero(value));
}

} // namespace

std::string JoinRecordFields(std::initializer_list<std::string> fields)
{
    std::string text;
    bool first = true;
    for (const std::string& field : fields) {
        if (!first)
            text += '|';
        first = false;
        text += field;
    }
    return text;
}

std::string UtcDateTimeText(std::time_t utc)
{
    const UtcParts parts = ToUtcParts(utc);
    return UtcDateText(parts) + StringFormat(" %02d:%02d:%02d", parts.hour, parts.minute, parts.second);
}

std::string BuildStatusText(const SimulationState& s, const SimulationInputs& inputs, std::time_t utc)
{
    const float variation = VariationAt(s);
    const DmsPosition current = FormatDmsPosition(s.latitude, s.longitude);
    const DmsPosition start = FormatDmsPosition(s.startLatitude, s.startLongitude);
    const DmsPosition end = FormatDmsPosition(s.endLatitude, s.endLongitude);
    const DmsPosition middle = FormatDmsPosition(s.midLatitude, s.midLongitude);
    return JoinRecordFields({UtcDateTimeText(utc), current.latitude, current.longitude,
                             ReportedSpeedText(inputs) + " knots", Number(s.travelledMiles) + " miles",
                             Number(s.course),
                             StringFormat("%f %c", std::fabs(variation), variation >= 0.0f ? 'E' : 'W'),
                             Number(s.bearing), Number(s.totalMiles), start.latitude, start.longitude, end.latitude,
                             end.longitude, middle.latitude, middle.longitude});
}

std::string BuildHttpRecord(const SimulationState& s, const SimulationInputs& inputs, std::time_t utc)
{
    return JoinRecordFields({UtcDateTimeText(utc), Degrees(s.latitude), Degrees(s.longitude),
                             ReportedSpeedText(inputs), Number(s.travelledMiles), Number(s.course),
                             Number(std::fabs(VariationAt(s))), Number(s.bearing), Number(s.totalMiles),
                             Degrees(s.startLatitude), Degrees(s.startLongitude), Degrees(s.endLatitude),
                             Degrees(s.endLongitude), Degrees(s.midLatitude), Degrees(s.midLongitude)});
}

bool SendSimulatedLine(CConnection& connection, const std::string& line,
                       const std::function<std::string()>& makeRecord)
{
    if (!connection.m_bConnected)
        return false;
    if (connection.m_nType == CONN_HTTP) {
        connection.ForwardHttp(line, makeRecord());
        return true;
    }
    // The other kinds write as a typed text does; the routing refusals are
    // checked when the simulation starts, not for each line.
    return SendTextToConnection(connection, line, false, false) == SEND_WRITTEN;
}
