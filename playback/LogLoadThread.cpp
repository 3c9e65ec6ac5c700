#include "LogLoadThread.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "LogLineReader.h"

namespace {

constexpr std::size_t kFitTrackChunk = 1 << 16;

LogLoadResult Failed(LogLoadStatus status, std::string message, std::uint64_t fileSize)
{
    LogLoadResult result;
    result.status = status;
    result.message = std::move(message);
    result.fileSize = fileSize;
    return result;
}

} // namespace

int ProgressPerMille(std::uint64_t done, std::uint64_t total)
{
    if (total == 0 || done >= total)
        return 1000;
    return static_cast<int>(static_cast<unsigned __int128>(done) * 1000 / total);
}

LogLoadResult LoadLogFile(const std::string& path, const std::function<bool()>& stopRequested,
                          const std::function<void(std::uint64_t, std::uint64_t)>& progress)
{
    if (path.empty())
        return Failed(LOG_NO_FILE, kNoLogFileText, 0);
    CLogLineReader reader;
    if (!reader.Open(path))
        return Failed(LOG_OPEN_FAILED, kCannotOpenLogText, 0);

    using Clock = std::chrono::steady_clock;
    const std::uint64_t size = reader.Size();
    std::uint64_t nextCheck = 0; // where the progress is looked at next
    // The first thousandth is shown at once, the others 100 ms apart at least.
    Clock::time_point lastPost = Clock::now() - std::chrono::seconds(1);

    LogLoadResult result;
    result.fileSize = size;
    std::string_view line;
    for (;;) {
        if (stopRequested && stopRequested())
            return Failed(LOG_STOPPED, std::string(), size);
        const CLogLineReader::Result read = reader.Next(line);
        if (read == CLogLineReader::END)
            break;
        if (read == CLogLineReader::FAILED)
            return Failed(LOG_READ_FAILED, std::string("Error: Could not read NMEA Log File: ") +
                                               std::strerror(reader.Error()) + ".",
                          size);
        if (read == CLogLineReader::LINE) {
            const LogSentenceKind kind = LogSentenceKindOf(line);
            result.counters.Count(kind);
            GeoPoint fix;
            if (kind == LOG_KIND_RMC && RmcToDecimalLatLon(line, fix))
                result.track.push_back(fix);
        }
        if (progress && reader.Offset() >= nextCheck) {
            // A thousandth of the file further on: posted when 100 ms have passed.
            nextCheck = reader.Offset() + size / 1000 + 1;
            const Clock::time_point now = Clock::now();
            if (now - lastPost >= std::chrono::milliseconds(100)) {
                lastPost = now;
                progress(reader.Offset(), size);
            }
        }
    }
    if (result.counters.total == 0)
        return Failed(LOG_EMPTY, kNoSentencesText, size);
    // The track's spare room is given back, a chunk at a time: copying ten
    // million fixes at once would hold up a stop for a tenth of a second.
    if (result.track.capacity() - result.track.size() > kFitTrackChunk) {
        std::vector<GeoPoint> fitted;
        fitted.reserve(result.track.size());
        for (std::size_t begin = 0; begin < result.track.size(); begin += kFitTrackChunk) {
            if (stopRequested && stopRequested())
                return Failed(LOG_STOPPED, std::string(), size);
            const std::size_t end = std::min(result.track.size(), begin + kFitTrackChunk);
            fitted.insert(fitted.end(), result.track.begin() + static_cast<std::ptrdiff_t>(begin),
                          result.track.begin() + static_cast<std::ptrdiff_t>(end));
        }
        result.track.swap(fitted);
    }
    result.status = LOG_LOADED;
    return result;
}

bool CLogLoadThread::Start(const std::string& path)
{
    if (m_oWorker.IsRunning())
        return false;
    return m_oWorker.Start(
        [this, path](CWorkerThread& worker) {
            auto result = std::make_shared<LogLoadResult>(LoadLogFile(
                path, [&worker] { return worker.StopRequested(); },
                [this](std::uint64_t done, std::uint64_t total) { m_rSink.PostLoadProgress(done, total); }));
            m_rSink.PostLoadFinished(std::move(result));
        },
        "log load");
}
