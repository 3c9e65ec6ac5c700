#pragma once
// What the playback tests share: a sink that records everything a playback
// hands over, the real receiver logs, a recording of fixes whose RMC lines
// may have no room for a fraction, and the instant a written time names.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "FileContents.h"
#include "NmeaText.h"
#include "PlaybackOutbox.h"
#include "RoutingState.h"

namespace playback_test {

// The RMC sentence of the usual worked example, without its line end.
inline constexpr char kRmcExample[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";

// Takes every outbox at once on the playback thread and keeps what came
// out, in order. onLine runs for every played line (on that thread).
class RecordingSink final : public IPlaybackSink {
public:
    void PostPlaybackOutput(std::shared_ptr<CPlaybackOutbox> outbox) override
    {
        PlaybackOutput output = outbox->Take();
        std::vector<std::string> lines;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            lines = output.lines;
            m_lines.insert(m_lines.end(), output.lines.begin(), output.lines.end());
            m_multiplexed.insert(m_multiplexed.end(), output.multiplexed.begin(), output.multiplexed.end());
            if (!output.status.empty())
                m_status.push_back(output.status);
            m_track.insert(m_track.end(), output.trackPoints.begin(), output.trackPoints.end());
            if (output.progress)
                m_progress.push_back(*output.progress);
            m_messages.insert(m_messages.end(), output.messages.begin(), output.messages.end());
            m_finished = m_finished || output.finished;
        }
        for (const std::string& line : lines)
            if (onLine)
                onLine(line);
    }

    std::vector<std::string> Lines() const { return Get(m_lines); }
    std::vector<std::string> Multiplexed() const { return Get(m_multiplexed); }
    std::vector<std::string> Status() const { return Get(m_status); }
    std::vector<GeoPoint> Track() const { return Get(m_track); }
    std::vector<PlaybackProgress> Progress() const { return Get(m_progress); }
    std::vector<std::string> Messages() const { return Get(m_messages); }
    bool Finished() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_finished;
    }
    // The lines joined, as a peer reading the connection gets them.
    std::string Joined() const
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line;
        return all;
    }

    std::function<void(const std::string&)> onLine;
    // What the playback reads of the program: pass it to the playback.
    CRoutingState routing;

private:
    template <typename T>
    T Get(const T& member) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return member;
    }

    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_multiplexed;
    std::vector<std::string> m_status;
    std::vector<GeoPoint> m_track;
    std::vector<PlaybackProgress> m_progress;
    std::vector<std::string> m_messages;
    bool m_finished = false;
};

inline std::string ReceiverLog(const std::string& name)
{
    return std::string(QUARN_TESTDATA_DIR) + "/nmea-logs/" + name;
}

// Every real receiver log of tests/data, by file name.
inline std::vector<std::string> ReceiverLogNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ReceiverLog("")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The lines of a text, cut at LF, CR LF and CR, without their terminators.
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += text[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// count fixes a second apart from 12:00:00, each a GGA recorded with three
// fraction digits, with room for them, and an RMC recorded in whole
// seconds, its line of rmcLength characters with CR LF (its speed padded
// with zeros) or of its own length (70) where that is longer. At 82 the
// RMC has no room for a fraction.
inline std::string GgaAndRmcFixes(int count, std::size_t rmcLength)
{
    std::string text;
    for (int k = 0; k < count; ++k) {
        char time[16];
        std::snprintf(time, sizeof time, "12%02d%02d", k / 60 % 60, k % 60);
        std::string speed = "022.4";
        const auto rmc = [&] {
            return WithChecksum(std::string("$GPRMC,") + time + ",A,4807.038,N,01131.000,E," + speed +
                                ",084.4,230394,003.1,W");
        };
        while (rmc().size() < rmcLength)
            speed.insert(0, "0");
        text += WithChecksum(std::string("$GPGGA,") + time + ".000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                rmc();
    }
    return text;
}

using UtcInstant = std::chrono::sys_time<std::chrono::milliseconds>;

// The instant a time field (hhmmss, with any fraction, read to the
// millisecond) names on the day, of the three around near, nearest to near.
inline UtcInstant NamedInstant(std::string_view field, UtcInstant near)
{
    using namespace std::chrono;
    const std::string text(field);
    const std::string fraction = text.size() > 7 ? text.substr(7) + "00" : "000";
    UtcInstant at = floor<days>(near) + hours(std::stoi(text.substr(0, 2))) + minutes(std::stoi(text.substr(2, 2))) +
                    seconds(std::stoi(text.substr(4, 2))) + milliseconds(std::stoi(fraction.substr(0, 3)));
    if (at > near + hours(12))
        at -= days(1);
    else if (at < near - hours(12))
        at += days(1);
    return at;
}

} // namespace playback_test
