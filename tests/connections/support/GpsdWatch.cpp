#include "GpsdWatch.h"

#include <chrono>

#include "LoopbackSockets.h"
#include "TextFormat.h"
#include "WaitUntil.h"

std::optional<double> JsonNumber(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos)
        return std::nullopt;
    return TextToDouble(line.c_str() + at + key.size() + 3);
}

bool GpsdWatch::Installed()
{
    return !ChildProcess::Find("gpsd").empty() && !ChildProcess::Find("ncat").empty();
}

bool GpsdWatch::Start(const std::string& source)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_ncat.Stop();
        m_gpsd.Stop();
        // Held until gpsd answers on it (gpsd listens with SO_REUSEADDR).
        const loopback::Peer held = loopback::Peer::Reserve();
        m_port = held.LocalPort();
        const std::string port = loopback::PortText(m_port);
        if (!m_gpsd.Start({"gpsd", "-N", "-n", "-b", "-F", m_dir.File("control"), "-S", port, source}, false))
            return false;
        if (!WaitUntil([&] { return !m_gpsd.IsRunning() || loopback::Peer::Tcp(m_port).IsOpen(); }))
            continue;
        // gpsd greets each client with its version; anything else on the
        // port is someone else's.
        std::string line;
        if (m_gpsd.IsRunning() && m_ncat.Start({"ncat", "127.0.0.1", port}) && m_ncat.ReadLine(line, 10000) &&
            line.find("\"class\":\"VERSION\"") != std::string::npos && m_gpsd.IsRunning())
            return true;
    }
    return false;
}

bool GpsdWatch::Watch()
{
    return m_ncat.Send("?WATCH={\"enable\":true,\"json\":true}\n");
}

std::optional<std::string> GpsdWatch::NextReport(const std::string& reportClass, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !m_ncat.ReadLine(line, static_cast<int>(left.count())))
            return std::nullopt;
        if (line.find("\"class\":\"" + reportClass + "\"") != std::string::npos)
            return line;
    }
}

std::optional<std::string> GpsdWatch::NextLine(int timeoutMs)
{
    std::string line;
    if (!m_ncat.ReadLine(line, timeoutMs))
        return std::nullopt;
    return line;
}

std::optional<std::pair<double, double>> GpsdWatch::NextPosition(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        const std::optional<std::string> report = NextReport("TPV", static_cast<int>(left.count()));
        if (!report)
            return std::nullopt;
        const std::optional<double> lat = JsonNumber(*report, "lat");
        const std::optional<double> lon = JsonNumber(*report, "lon");
        if (lat && lon)
            return std::make_pair(*lat, *lon);
    }
}
