#pragma once
// gpsd as a real NMEA client for tests: one gpsd reading one source (a
// tcp:// or udp:// address, or a device path), with an ncat client watching
// its JSON reports on a loopback port.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ChildProcess.h"
#include "TempDir.h"

// The number after "key": in a JSON line; none when the key is missing.
std::optional<double> JsonNumber(const std::string& line, const std::string& key);

class GpsdWatch {
public:
    // Starts gpsd on the source and waits until its port answers.
    bool Start(const std::string& source);
    // Connects ncat and asks for JSON reports.
    bool Watch();
    // The latitude and longitude of the next report that has a position.
    std::optional<std::pair<double, double>> NextPosition(int timeoutMs);

private:
    TempDir m_dir;
    std::uint16_t m_port = 0;
    std::unique_ptr<ChildProcess> m_gpsd;
    ChildProcess m_ncat;
};
