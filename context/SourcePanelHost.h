#pragma once
// What the two source panels of a workspace (the GPS simulation's and the
// log playback's) share: the window they sit in (ISourcePanelHost) and the
// road of what they generated or played to it and to the main window
// (PassOnSourceOutput).
//
// Threads: GUI thread only.

#include <string>
#include <vector>

// What a source panel needs of the window it sits in.
class ISourcePanelHost {
public:
    virtual ~ISourcePanelHost() = default;
    // Lines the panel's simulation or playback generated (already logged
    // and sent on the connection as asked): shown on the "NMEA Output" page
    // at once and, when "Send to all connections" is on, passed to all
    // connections.
    virtual void ShowSimulatedLines(const std::vector<std::string>& lines) = 0;
};

// What a source panel passes on of the lines it generated or played: the
// lines to the host (may be null), the multiplexed lines to the main window
// (ID_MULTIPLEX_DATA) and a non-empty status text to the main window
// (ID_SIMULATION_INFO with the connection's caption).
void PassOnSourceOutput(ISourcePanelHost* host, const std::string& caption, const std::vector<std::string>& lines,
                        const std::vector<std::string>& multiplexed, const std::string& status);
