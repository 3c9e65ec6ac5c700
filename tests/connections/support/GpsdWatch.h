#pragma once
// gpsd as a real NMEA client for tests: one gpsd reading one source (a
// tcp:// or udp:// address, or a device path), with an ncat client watching
// its JSON reports on a loopback port.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "ChildProcess.h"
#include "TempDir.h"

// The number after "key": in a JSON line; none when the key is missing.
std::optional<double> JsonNumber(const std::string& line, const std::string& key);

class GpsdWatch {
public:
    // Whether gpsd and ncat are installed.
    static bool Installed();

    // Starts gpsd on the source and connects ncat to it. gpsd is given a
    // port that was free a moment ago; when it cannot have it (gpsd ends,
    // or what answers on the port is not gpsd), another is tried.
    bool Start(const std::string& source);
    // Asks for JSON reports.
    bool Watch();
    // The next report of the given class ("TPV", ...) as its JSON line,
    // waiting at most timeoutMs.
    std::optional<std::string> NextReport(const std::string& reportClass, int timeoutMs);
    // The next report of any class.
    std::optional<std::string> NextLine(int timeoutMs);
    // The latitude and longitude of the next report that has a position.
    std::optional<std::pair<double, double>> NextPosition(int timeoutMs);

private:
    TempDir m_dir;
    std::uint16_t m_port = 0;
    ChildProcess m_gpsd;
    ChildProcess m_ncat;
};
