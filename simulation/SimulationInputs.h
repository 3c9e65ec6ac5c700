#pragma once
// What a simulation reads of its panel: the panel's inputs as one plain
// record (SimulationInputs), shared with the simulation's thread through
// CSimulationInputs, and the rules of the panel that need no window: the
// speed conversions, the speed the sentences carry, the count of selected
// kinds and the checks before a start.
//
// Threads: the panel writes the inputs on every change (Update); the
// simulation thread reads a copy (Get) at the start of a run and of every
// cycle. Both under the record's own lock; any thread.
//
// This code needs no window toolkit.

#include <string>

#include "SharedSnapshot.h"

class CConnection;
struct SentenceSelection;

enum SpeedUnit : int {
    SPEED_UNIT_MPH = 0,
    SPEED_UNIT_KPH = 1,
    SPEED_UNIT_KNOTS = 2,
};

// The ranges of the Altitude and Geoid Height spin controls, metres, and the
// largest speed the sentences report, knots (a manual speed may ask for
// more): the sentences keep every value within them, so that none is longer
// than NMEA 0183's 82 characters.
inline constexpr double kMinAltitude = 0.0;
inline constexpr double kMaxAltitude = 10000.0;
inline constexpr double kMinGeoidHeight = -1000.0;
inline constexpr double kMaxGeoidHeight = 1000.0;
inline constexpr double kMaxReportedKnots = 9999.999;

// The satellites in use that GGA reports with a fix before any satellites
// dialog has set satellites; from then on it reports those GSA lists.
inline constexpr int kSatellitesInUseBeforeDialog = 3;

// The panel's inputs as the simulation reads them. The defaults are a new
// panel's.
struct SimulationInputs {
    // The route, decimal degrees, north and east positive.
    double startLatitude = 0.0;
    double startLongitude = 0.0;
    double endLatitude = 0.0;
    double endLongitude = 0.0;
    // The speed that moves the receiver, miles per hour, and the speed in
    // knots as the panel's text ("%4.2lf") that the sentences carry.
    double speedMph = 1500.0;
    std::string knotsText = "1303.46";
    // "Manual Speed": the typed speed, in the selected unit, replaces the
    // knots text in what is reported (the motion keeps speedMph).
    bool manualSpeed = false;
    std::string manualSpeedText = "40.00";
    SpeedUnit speedUnit = SPEED_UNIT_MPH;
    // The Altitude and Geoid Height spin controls, metres.
    double altitude = 100.0;
    double geoidHeight = -34.0;
    // The fix quality of the main toolbar (GpsFixQuality), and the three
    // DOPs the panel's satellites dialog last gave.
    int fixQuality = 1;
    double pdop = 3.0;
    double hdop = 3.0;
    double vdop = 3.0;
    // The "$GPGSV" and "$GPGSA" boxes and "Tracking Mode".
    bool gsv = false;
    bool gsa = false;
    bool tracking = true;
    // The period slider, milliseconds (0 to 1000).
    int periodMs = 1000;
    // The workspace's "Send to this connection" box.
    bool sendToConnection = true;
};

// The inputs shared between the panel and its simulation.
using CSimulationInputs = CSharedSnapshot<SimulationInputs>;

// The speeds of a speed slider value in a unit: knots and miles per hour,
// the knots text ("%4.2lf") and the two labels ("%d mph" / "%d kph" /
// "%d knots", and "%s knots" of the knots text).
struct SliderSpeed {
    double knots = 0.0;
    double mph = 0.0;
    std::string knotsText;
    std::string valueLabel;
    std::string knotsLabel;
};
SliderSpeed ConvertSliderSpeed(int value, SpeedUnit unit);

// The typed manual speed converted to knots (0 when the text is no number),
// no more than kMaxReportedKnots.
double ManualSpeedKnots(const std::string& text, SpeedUnit unit);

// The speed the sentences and records report, as its text (blanks trimmed):
// the manual speed in knots printed with "%f" while "Manual Speed" is on,
// else the knots text.
std::string ReportedSpeedText(const SimulationInputs& inputs);
// The same read as a number of knots.
double ReportedKnots(const SimulationInputs& inputs);

// The kinds a cycle sends: the six flags of the connection's selection and
// the two boxes (at most 8).
int CountSelectedSentences(const SentenceSelection& selection, const SimulationInputs& inputs);

// The error text that refuses a start, or an empty text when the simulation
// may start: the connection is a destination of running data forwarding or
// of the running multiplexer, no kind is selected, or tracking is asked for
// with all four route coordinates 0. Stopping is never refused.
std::string SimulationStartError(const CConnection& connection, const SimulationInputs& inputs, bool forwardRunning,
                                 bool muxRunning);
