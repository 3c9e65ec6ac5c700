#pragma once
// Loading an NMEA log file for playback: the file is read once from start to
// end, its lines counted by kind (FileNmeaCounters) and the position of
// every RMC fix (RmcToDecimalLatLon) kept, in file order, for the track
// plot and the world map. A playback panel loads on a CLogLoadThread of its
// own.
//
// A load ends in one of the LogLoadStatus states; LogLoadResult says what
// the panel shows and keeps afterwards:
//   LOG_LOADED       counters and track filled; load button "Unload File",
//                    load gauge full, track plot and world map drawn from the
//                    track (the map's points cleared first).
//   LOG_EMPTY        no line of the eight kinds: kNoSentencesText; load
//                    button "Load File", load gauge full, track plot cleared
//                    with its notice.
//   LOG_STOPPED      stopped before the end: nothing kept; load button "Load
//                    File", load gauge 0, track plot cleared with its notice.
//   LOG_NO_FILE      no file chosen: kNoLogFileText; load button "Load File".
//   LOG_OPEN_FAILED  the file cannot be opened, or is no regular file:
//                    kCannotOpenLogText; load button "Load File".
//   LOG_READ_FAILED  a read failed half way: "Error: Could not read NMEA Log
//                    File: " and the reason; nothing kept; as LOG_STOPPED.
// Every state but LOG_LOADED leaves counters at 0 and the track empty.
//
// The panel, for its part (it owns one CLogLoadThread and implements
// ILogLoadSink):
//   - "Load File" pressed: label "Stop Loading", load gauge 0, disable
//     "Start Playback", then Start(path); when Start is false show
//     kLoadThreadFailedText and set the label back to "Load File".
//   - PostLoadProgress: set the load gauge (ProgressPerMille on a range of
//     1000) on the GUI thread.
//   - PostLoadFinished: apply the result as above, keep counters and track
//     as the loaded log data, enable "Start Playback".
//   - "Stop Loading" pressed, or the workspace closing: StopLoading is Stop()
//     (it returns once the thread has ended; its LOG_STOPPED result is still
//     posted), then unload.
// Each panel's loader has its own loading flag (IsLoading): stopping,
// finishing or destroying one loader never touches another panel's load,
// and the program-wide loading flag of the context must not be what stops a
// load.
//
// Threads: the load runs on the loader's own thread and touches no window;
// it reports through ILogLoadSink, whose calls come from that thread. Start,
// Stop and the destructor belong to the owner's thread; RequestStop and
// IsLoading to any thread. Stop is a flag and a join: the load looks at the
// flag for every line and never waits, so it ends at once.
//
// This code needs no window toolkit.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GreatCircle.h"
#include "LogLines.h"
#include "WorkerThread.h"

inline constexpr char kNoLogFileText[] = "Error: Please select NMEA Log File.";
inline constexpr char kCannotOpenLogText[] = "Error: Could not open NMEA Log File.";
inline constexpr char kNoSentencesText[] = "Error: There is no sentences found in NMEA Log File.";
inline constexpr char kLoadThreadFailedText[] = "Error: NMEA Log Files loading thread creation failed. Please retry.";
inline constexpr char kLoadFileLabel[] = "Load File";
inline constexpr char kStopLoadingLabel[] = "Stop Loading";
inline constexpr char kUnloadFileLabel[] = "Unload File";

enum LogLoadStatus {
    LOG_LOADED,
    LOG_EMPTY,
    LOG_STOPPED,
    LOG_NO_FILE,
    LOG_OPEN_FAILED,
    LOG_READ_FAILED,
};

struct LogLoadResult {
    LogLoadStatus status = LOG_NO_FILE;
    // The error box to show; empty when there is none.
    std::string message;
    FileNmeaCounters counters;
    // The RMC fixes (RmcToDecimalLatLon), in file order.
    std::vector<GeoPoint> track;
    // The file's length in bytes (0 when it could not be opened).
    std::uint64_t fileSize = 0;

    // The load button's label afterwards: "Unload File" once loaded, else
    // "Load File".
    const char* LoadButtonLabel() const { return status == LOG_LOADED ? kUnloadFileLabel : kLoadFileLabel; }
    // The load gauge afterwards: full for LOG_LOADED and LOG_EMPTY, else 0.
    bool GaugeFull() const { return status == LOG_LOADED || status == LOG_EMPTY; }
    // The track plot is cleared with its notice (LOG_EMPTY, LOG_STOPPED,
    // LOG_READ_FAILED); LOG_LOADED draws it; the others leave it.
    bool ClearsTrackPlot() const
    {
        return status == LOG_EMPTY || status == LOG_STOPPED || status == LOG_READ_FAILED;
    }
};

// done out of total in thousandths, 0 to 1000 (1000 for an empty total).
int ProgressPerMille(std::uint64_t done, std::uint64_t total);

// Loads the file on the caller's thread. stopRequested is asked before every
// line, and, for a track of more than 65,536 fixes, which is kept in chunks
// of that many while the file is read, before every chunk when the track is
// put together in a vector of its size at the end; progress (bytes read, file length) is called after the first line,
// then at most once per thousandth of the file and at most every 100 ms.
// Either may be empty.
LogLoadResult LoadLogFile(const std::string& path, const std::function<bool()>& stopRequested = {},
                          const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});

// What a loader reports to its panel; every call comes from the loader's
// thread and must return at once (post to the GUI thread).
class ILogLoadSink {
public:
    virtual ~ILogLoadSink() = default;
    virtual void PostLoadProgress(std::uint64_t bytesRead, std::uint64_t fileSize) = 0;
    // Once per load, last. Work done here before posting (making what the
    // track is drawn from) asks CLogLoadThread::StopRequested as the load
    // does, so that a stop never waits for it.
    virtual void PostLoadFinished(std::shared_ptr<LogLoadResult> result) = 0;
};

class CLogLoadThread {
public:
    explicit CLogLoadThread(ILogLoadSink& sink) : m_rSink(sink) {}
    ~CLogLoadThread() { Stop(); }
    CLogLoadThread(const CLogLoadThread&) = delete;
    CLogLoadThread& operator=(const CLogLoadThread&) = delete;

    // Loads the path on a new thread. False while a load runs or when no
    // thread can be made (nothing is posted then).
    bool Start(const std::string& path);
    // Asks the load to end; returns at once.
    void RequestStop() { m_oWorker.RequestStop(); }
    // A stop was asked for: for work the sink does on the loader's thread
    // when the load has ended (PostLoadFinished), which must look at it as
    // often as the load does.
    bool StopRequested() const { return m_oWorker.StopRequested(); }
    // RequestStop, then waits for the thread's end. Safe at any time.
    void Stop() { m_oWorker.Stop(); }
    // This loader's load runs.
    bool IsLoading() const { return m_oWorker.IsRunning(); }

private:
    ILogLoadSink& m_rSink;
    CWorkerThread m_oWorker;
};
