#pragma once
// gpsd as a real NMEA client: one gpsd reading one source (a device path,
// tcp://host:port or udp://host:port), with an ncat client watching its
// reports on a free port of 127.0.0.1.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "ChildProcess.h"
#include "TempDir.h"

class GpsdClient {
public:
    // Whether gpsd and ncat are installed.
    static bool Installed();

    // Starts gpsd on source and the watching client. gpsd is given a port
    // that was free a moment ago; when it cannot have it, another is tried.
    bool Start(const std::string& source);

    // The next report of the given class ("TPV", ...) as its JSON line,
    // waiting at most timeoutMs.
    std::optional<std::string> NextReport(const std::string& reportClass, int timeoutMs);

    // The position of the next report that has one.
    std::optional<std::pair<double, double>> NextPosition(int timeoutMs);

private:
    TempDir m_dir;
    std::uint16_t m_port = 0;
    ChildProcess m_gpsd;
    ChildProcess m_watch;
};

// The number after "key": in a JSON line.
std::optional<double> JsonNumber(const std::string& line, const std::string& key);
