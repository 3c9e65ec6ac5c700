#pragma once
// What a log playback reads of its panel: the panel's inputs as one plain
// record (PlaybackInputs), shared with the playback thread through
// CPlaybackInputs, and the rules of the panel that need no window: the
// pause of a rate, the rate slider's range and label, the check before a
// start, and the panel's fixed texts.
//
// Threads: the panel writes the inputs on every change of a control
// (Update); the playback thread reads a copy (Get) for every line, so a
// change applies from the next line on. Any thread.
//
// This code needs no window toolkit.

#include <string>

#include "Connection.h"
#include "SharedSnapshot.h"

// The panel's inputs as the playback reads them; the defaults are a new
// panel's.
struct PlaybackInputs {
    // The file chosen with "..."; empty until one is chosen. Each pass opens
    // the file named here when it begins.
    std::string filePath;
    // The rate slider, 1 to 11 (1 to 6 for a Bluetooth connection).
    int rate = 1;
    // "Replay file in loop", "Real Time", "$GPGSA", "$GPGSV".
    bool loop = false;
    bool realTime = false;
    bool gsa = true;
    bool gsv = true;
    // The workspace's "Send to this connection" box.
    bool sendToConnection = true;
};

// The inputs shared between the panel and its playback.
using CPlaybackInputs = CSharedSnapshot<PlaybackInputs>;

inline constexpr char kStartPlaybackLabel[] = "Start Playback";
inline constexpr char kStopPlaybackLabel[] = "Stop Playback";
inline constexpr char kPlaybackThreadFailedText[] =
    "Error: NMEA Log Files playback thread creation failed. Please retry.";
inline constexpr char kNoPlayableSentenceText[] = "There is no NMEA sentence found in loaded file for simulation.";
inline constexpr char kNotLoadedText[] = "Error: NMEA Log File is not loaded.";
inline constexpr char kLoopModeRefusalText[] =
    "Loop Mode cannot be applied during simulation.\nPlease stop the simulation to apply the Loop Mode.";
inline constexpr char kRealTimeQuestionText[] =
    "Please note 'Invalid NMEA sentences will not be Real Time Stamped and Simulated'. Do you want to continue?";
inline constexpr char kChooseLogFileMessage[] = "Choose the file to send";
inline constexpr char kLogFileWildcard[] = "NMEA and TXT files (*.nmea;*.txt)|*.nmea;*.txt";

// The pause after each played line, milliseconds: 1000 - 90 x rate, the
// rate taken into 1 to 11 (1 gives 910, 6 gives 460, 11 gives 10).
int PlaybackPauseMs(int rate);

// The rate slider's maximum: 6 for a Bluetooth connection, else 11.
int PlaybackRateMaximum(ConnectionType type);

// The lines a second that the playback keeps at a rate (1000 ms over the
// pause), with one decimal, none when it is whole: "1.1" at 1, "5.3" at 9,
// "10" at 10, "100" at 11.
std::string PlaybackLinesPerSecond(int rate);

// The rate label, with the lines a second the playback keeps: "Maximum NMEA
// per second" at 11 (other connections) or "Maximum NMEA per second (2.2)"
// at 6 (Bluetooth), else for example "5.3 NMEA per second" (at 9).
std::string PlaybackRateLabel(int rate, ConnectionType type);

// The error text that refuses "Start Playback" or "Stop Playback", or an
// empty text: the connection is a destination of running data forwarding or
// of the running multiplexer.
std::string PlaybackStartError(const CConnection& connection, bool forwardRunning, bool muxRunning);
