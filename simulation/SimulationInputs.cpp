#include "SimulationInputs.h"

#include <algorithm>
#include <cmath>

#include "Connection.h"
#include "ConnectionSend.h"
#include "GreatCircle.h"
#include "TextFormat.h"

namespace {

constexpr double kKnotsPerKph = 0.5399568034557235;
constexpr double kKnotsPerMph = 0.8689765802121867;
constexpr double kMphPerKnot = 1.150779;

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

SliderSpeed ConvertSliderSpeed(int value, SpeedUnit unit)
{
    SliderSpeed speed;
    switch (unit) {
    case SPEED_UNIT_KPH:
        speed.valueLabel = StringFormat("%d kph", value);
        speed.knots = value * kKnotsPerKph;
        speed.mph = speed.knots * kMphPerKnot;
        break;
    case SPEED_UNIT_KNOTS:
        speed.valueLabel = StringFormat("%d knots", value);
        speed.knots = value;
        speed.mph = value * kMphPerKnot;
        break;
    case SPEED_UNIT_MPH:
    default:
        speed.valueLabel = StringFormat("%d mph", value);
        speed.knots = value * kKnotsPerMph;
        speed.mph = value;
        break;
    }
    speed.knotsText = StringFormat("%4.2lf", speed.knots);
    speed.knotsLabel = speed.knotsText + " knots";
    return speed;
}

double ManualSpeedKnots(const std::string& text, SpeedUnit unit)
{
    const double value = TextToDouble(text.c_str());
    double knots = value;
    if (unit == SPEED_UNIT_KPH)
        knots = value * kKnotsPerKph;
    else if (unit == SPEED_UNIT_MPH)
        knots = value * kKnotsPerMph;
    return std::isnan(knots) ? 0.0 : std::clamp(knots, 0.0, kMaxReportedKnots);
}

std::string ReportedSpeedText(const SimulationInputs& inputs)
{
    if (inputs.manualSpeed)
        return Trimmed(StringFormat("%f", ManualSpeedKnots(inputs.manualSpeedText, inputs.speedUnit)));
    return Trimmed(inputs.knotsText);
}

double ReportedKnots(const SimulationInputs& inputs)
{
    return TextToDouble(ReportedSpeedText(inputs).c_str());
}

int CountSelectedSentences(const SentenceSelection& selection, const SimulationInputs& inputs)
{
    return int(selection.m_bRmc.load()) + int(selection.m_bVtg.load()) + int(selection.m_bZda.load()) +
           int(selection.m_bGga.load()) + int(selection.m_bGll.load()) + int(selection.m_bHdt.load()) +
           int(inputs.gsv) + int(inputs.gsa);
}

std::string SimulationStartError(const CConnection& connection, const SimulationInputs& inputs, bool forwardRunning,
                                 bool muxRunning)
{
    if (connection.m_bForwardDestination && forwardRunning)
        return kForwardRefusalText;
    if (connection.m_bMuxDestination && muxRunning)
        return kMuxRefusalText;
    if (CountSelectedSentences(connection.m_oSentences, inputs) == 0)
        return "Error: No NMEA sentences selected for simulation.\nPlease select at least one sentence in NMEA "
               "Sentence selection window.";
    if (inputs.tracking && inputs.startLatitude == 0.0 && inputs.startLongitude == 0.0 && inputs.endLatitude == 0.0 &&
        inputs.endLongitude == 0.0)
        return StringFormat("Error: Start and End positions are %d%c %d%c %d%c with tracking mode enabled.\nPlease "
                            "uncheck the tracking mode or change the positions to start the simulation.",
                            0, kDegreeSign, 0, '\'', 0, '"');
    return std::string();
}
