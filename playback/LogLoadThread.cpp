#include "LogLoadThread.h"

#include <chrono>
#include <cstring>

#include "LogLineReader.h"
#include "MemoryPages.h"

namespace {

// The fixes a load keeps in one chunk while it reads, and puts together in
// one step at the end (a stop is asked for before each step).
constexpr std::size_t kTrackChunk = 1 << 16;

// The fixes of a load, in file order, in chunks of kTrackChunk: a full chunk
// stays where it is, so that no fix is moved while the file is read (a
// vector that doubles moves every fix it holds, into fresh memory, at each
// doubling). The track is put together once at the end in a vector of its
// exact size, each chunk freed as soon as it is copied, so that at the peak
// the memory holds the track and one chunk.
class CTrackChunks {
public:
    void Add(const GeoPoint& fix)
    {
        if (m_lChunks.empty() || m_lChunks.back().size() == kTrackChunk) {
            // The first chunk grows as it fills, for the many logs that
            // hold fewer fixes than a chunk.
            m_lChunks.emplace_back();
            if (m_lChunks.size() > 1) {
                m_lChunks.back().reserve(kTrackChunk);
                PrefaultForWriting(m_lChunks.back().data(), kTrackChunk * sizeof(GeoPoint));
            }
        }
        m_lChunks.back().push_back(fix);
    }

    // Hands the track over to track; false, with track empty, when
    // stopRequested says so before a chunk is copied.
    bool Take(std::vector<GeoPoint>& track, const std::function<bool()>& stopRequested)
    {
        track.clear();
        if (m_lChunks.size() == 1) {
            // Its spare room is less than a chunk, as a track that grew
            // as one vector had at most.
            track.swap(m_lChunks.front());
            m_lChunks.clear();
            return true;
        }
        std::size_t size = 0;
        for (const std::vector<GeoPoint>& chunk : m_lChunks)
            size += chunk.size();
        track.reserve(size);
        for (std::vector<GeoPoint>& chunk : m_lChunks) {
            if (stopRequested && stopRequested()) {
                std::vector<GeoPoint>().swap(track);
                return false;
            }
            PrefaultForWriting(track.data() + track.size(), chunk.size() * sizeof(GeoPoint));
            track.insert(track.end(), chunk.begin(), chunk.end());
            std::vector<GeoPoint>().swap(chunk);
        }
        m_lChunks.clear();
        return true;
    }

private:
    std::vector<std::vector<GeoPoint>> m_lChunks;
};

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
    CTrackChunks track;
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
                track.Add(fix);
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
    if (!track.Take(result.track, stopRequested))
        return Failed(LOG_STOPPED, std::string(), size);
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
