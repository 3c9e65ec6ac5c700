#include "GpsdWatch.h"

#include <chrono>
#include <thread>

#include "LoopbackSockets.h"
#include "TextFormat.h"

using namespace std::chrono_literals;

std::optional<double> JsonNumber(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos)
        return std::nullopt;
    return TextToDouble(line.c_str() + at + key.size() + 3);
}

bool GpsdWatch::Start(const std::string& source)
{
    const std::string gpsd = ChildProcess::Find("gpsd");
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = loopback::FreePort();
        m_gpsd = std::make_unique<ChildProcess>();
        const std::string port = loopback::PortText(m_port);
        if (!m_gpsd->Start({gpsd, "-N", "-n", "-b", "-F", m_dir.File("control"), "-S", port, source}))
            return false;
        for (int wait = 0; wait < 50 && m_gpsd->IsRunning(); ++wait) {
            if (loopback::Peer::Tcp(m_port).IsOpen())
                return true;
            std::this_thread::sleep_for(100ms);
        }
    }
    return false;
}

bool GpsdWatch::Watch()
{
    const std::string ncat = ChildProcess::Find("ncat");
    return !ncat.empty() && m_ncat.Start({ncat, "127.0.0.1", loopback::PortText(m_port)}) &&
           m_ncat.Send("?WATCH={\"enable\":true,\"json\":true}\n");
}

std::optional<std::pair<double, double>> GpsdWatch::NextPosition(int timeoutMs)
{
    std::string line;
    while (m_ncat.ReadLine(line, timeoutMs)) {
        if (line.find("\"class\":\"TPV\"") == std::string::npos)
            continue;
        const std::optional<double> lat = JsonNumber(line, "lat");
        const std::optional<double> lon = JsonNumber(line, "lon");
        if (lat && lon)
            return std::make_pair(*lat, *lon);
    }
    return std::nullopt;
}
