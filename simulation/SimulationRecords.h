#pragma once
// What a simulation produces besides its sentences: the status text that the
// main window shows in its "Current Simulation Information" pane
// (ID_SIMULATION_INFO), the HttpRecord an HTTP connection forwards with each
// sentence, and the sending of one generated line on the connection.
//
// Both texts have 15 fields joined by "|": date and time (UTC, MM/DD/YYYY
// HH:MM:SS), current latitude and longitude, speed, distance travelled,
// course, magnetic variation, bearing, total distance, then the start, end
// and midpoint latitudes and longitudes. The status text shows positions in
// degrees, minutes and seconds and adds units; the HttpRecord has plain
// numbers and the variation without its sign.
//
// Threads: any thread; SendSimulatedLine uses only the connection's
// thread-safe sends.
//
// This code needs no window toolkit.

#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>

#include "SimulatedSentences.h"
#include "SimulationInputs.h"

class CConnection;

// The fields joined by "|", as both texts are.
std::string JoinRecordFields(std::initializer_list<std::string> fields);

// "MM/DD/YYYY HH:MM:SS" of the UTC time.
std::string UtcDateTimeText(std::time_t utc);

std::string BuildStatusText(const SimulationState& state, const SimulationInputs& inputs, std::time_t utc);
std::string BuildHttpRecord(const SimulationState& state, const SimulationInputs& inputs, std::time_t utc);

// Writes one generated line to the connection by its kind when it is
// connected: a COM port queues it, a Bluetooth server sends it to the phone,
// an HTTP connection forwards it with the record that makeRecord builds
// (called only then), the TCP and UDP kinds write it to their sockets.
// True when it was handed to a transport, false when the connection is not
// connected.
bool SendSimulatedLine(CConnection& connection, const std::string& line,
                       const std::function<std::string()>& makeRecord);
