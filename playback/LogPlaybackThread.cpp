#include "LogPlaybackThread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>

#include "Connection.h"
#include "ConnectionSend.h"
#include "LogLineReader.h"
#include "LogLines.h"
#include "LogLoadThread.h"
#include "NmeaFixSentences.h"
#include "Restamp.h"
#include "SimulatedSentences.h"
#include "SimulationRecords.h"
#include "WorkspaceLog.h"

namespace {

// The kinds whose lines are not played when "Real Time" cannot re-stamp them.
bool IsRestampKind(LogSentenceKind kind)
{
    return kind == LOG_KIND_GGA || kind == LOG_KIND_GLL || kind == LOG_KIND_RMC || kind == LOG_KIND_ZDA;
}

// The most of the file read ahead of the line being played, to learn the
// room of the lines of the fix it begins: many times what a receiver sends
// between two fixes (every kind, and the satellites of several systems). A
// fix whose lines go on further is written in whole seconds, which every
// line has room for.
constexpr std::uint64_t kFixLookAheadBytes = 64 * 1024;

// The lines of one pass: from the file, and first those read ahead.
class CPassLines {
public:
    struct Line {
        CLogLineReader::Result result = CLogLineReader::END;
        std::string text;         // a LINE's, with CR LF appended
        std::uint64_t offset = 0; // the bytes of the file consumed with it
    };

    explicit CPassLines(CLogLineReader& reader) : m_rReader(reader) {}

    // The next line (END or FAILED again and again once there).
    Line Next()
    {
        Line line;
        if (m_aAhead.empty()) {
            line = Read();
        } else {
            line = std::move(m_aAhead.front());
            m_aAhead.pop_front();
            if (line.result == CLogLineReader::END || line.result == CLogLineReader::FAILED)
                m_aAhead.push_front(line);
        }
        m_nOffset = line.offset;
        return line;
    }

    // Hands `see` the lines after the last one Next gave, in order, reading
    // them ahead as needed, until see returns false or the file ends (or
    // cannot be read on): then true. False when it stopped at
    // kFixLookAheadBytes.
    template <typename See>
    bool LookAhead(See&& see)
    {
        for (std::size_t i = 0;; ++i) {
            if (i == m_aAhead.size()) {
                if (!m_aAhead.empty() && m_aAhead.back().offset - m_nOffset > kFixLookAheadBytes)
                    return false;
                m_aAhead.push_back(Read());
            }
            const Line& line = m_aAhead[i];
            if (line.result == CLogLineReader::END || line.result == CLogLineReader::FAILED)
                return true;
            if (line.result == CLogLineReader::LINE && !see(line.text))
                return true;
        }
    }

private:
    Line Read()
    {
        Line line;
        std::string_view view;
        line.result = m_rReader.Next(view);
        if (line.result == CLogLineReader::LINE) {
            line.text.reserve(view.size() + 2);
            line.text.append(view);
            line.text += "\r\n";
        }
        line.offset = m_rReader.Offset();
        return line;
    }

    CLogLineReader& m_rReader;
    std::deque<Line> m_aAhead;
    std::uint64_t m_nOffset = 0; // of the last line Next gave
};

// The longest a re-stamped line waits for the clock to reach its time: the
// step of whole seconds, the most a fix's time is ahead of the clock where
// the digits fell. A time further ahead is that of a clock set back, which
// the times wait out without holding the lines.
constexpr std::chrono::seconds kLongestHold{1};

} // namespace

CLogPlaybackThread::CLogPlaybackThread(CConnection& connection, std::shared_ptr<const CPlaybackInputs> inputs,
                                       const CRoutingState& routing, IPlaybackSink& sink, ISimulationClock& clock)
    : m_rConnection(connection), m_pInputs(std::move(inputs)), m_rRouting(routing), m_rSink(sink), m_rClock(clock)
{
}

CLogPlaybackThread::~CLogPlaybackThread()
{
    Stop();
}

bool CLogPlaybackThread::Start()
{
    if (m_oWorker.IsRunning())
        return false;
    m_oWorker.Join(); // a playback that ended by itself
    auto outbox = m_oOutbox.Renew(kPlaybackLineLimit);
    m_oStatusFirstFix = PlaybackFirstFix();
    return m_oWorker.Start([this, outbox](CWorkerThread& worker) { Run(worker, outbox); }, "log playback");
}

void CLogPlaybackThread::RequestStop()
{
    m_oWorker.RequestStop();
    m_oOutbox.Interrupt();
}

void CLogPlaybackThread::Stop()
{
    RequestStop();
    m_oWorker.Join();
}

std::shared_ptr<CPlaybackOutbox> CLogPlaybackThread::Outbox() const
{
    return m_oOutbox.Get();
}

template <typename Change>
void CLogPlaybackThread::Hand(const OutboxPtr& outbox, Change&& change)
{
    if (outbox->Put(std::forward<Change>(change)))
        m_rSink.PostPlaybackOutput(outbox);
}

void CLogPlaybackThread::HandProgress(const OutboxPtr& outbox, std::uint64_t lines, std::uint64_t bytes,
                                      std::uint64_t size)
{
    Hand(outbox, [&](PlaybackOutput& out) { out.progress = PlaybackProgress{lines, bytes, size}; });
}

void CLogPlaybackThread::Run(CWorkerThread& worker, const OutboxPtr& outbox)
{
    if (m_pInputs->Get().filePath.empty()) {
        Hand(outbox, [](PlaybackOutput& out) { out.messages.emplace_back(kNoLogFileText); });
    } else {
        // One recorded fix, one new time, across the passes too.
        CRecordedFixStamper stamper([this] { return m_rClock.UtcTimeNow(); });
        std::string playedPath;
        // Passes follow each other in loop mode while each played a line.
        while (PlayLogFile(worker, outbox, stamper, playedPath) > 0 && !worker.StopRequested() &&
               m_pInputs->Get().loop) {
        }
    }
    Hand(outbox, [](PlaybackOutput& out) { out.finished = true; });
}

std::uint64_t CLogPlaybackThread::PlayLogFile(CWorkerThread& worker, const OutboxPtr& outbox,
                                              CRecordedFixStamper& stamper, std::string& playedPath)
{
    // The status of another file than the pass before played (of another
    // playback, too) is not this file's: none until this one plays a fix.
    const std::string path = m_pInputs->Get().filePath;
    const bool anotherFile = path != playedPath;
    if (anotherFile) {
        playedPath = path;
        Hand(outbox, [](PlaybackOutput& out) { out.status = kNoFixInfoText; });
    }
    // A recording begins: the room of the fixes of another file is not
    // this one's.
    stamper.BeginRecording(anotherFile);
    CLogLineReader reader;
    if (!reader.Open(path)) {
        Hand(outbox, [](PlaybackOutput& out) { out.messages.emplace_back(kCannotOpenLogText); });
        return 0;
    }
    const std::uint64_t size = reader.Size();
    HandProgress(outbox, 0, 0, size);

    std::uint64_t played = 0;
    std::uint64_t rmcSeen = 0;
    // When the line being played was due: the next one is due a pause
    // later, so the time a line takes to go out does not slow the rate.
    std::optional<ISimulationClock::TimePoint> due;
    // The kinds selected when the recorded fix being re-stamped began: its
    // room was counted over those, so a kind selected since is played from
    // the next fix on, and every line of a fix names its one instant.
    SentenceSelection fixKinds;
    CPassLines lines(reader);
    while (!worker.StopRequested()) {
        CPassLines::Line next = lines.Next();
        if (next.result == CLogLineReader::END) {
            HandProgress(outbox, played, size, size);
            if (played == 0)
                Hand(outbox, [](PlaybackOutput& out) { out.messages.emplace_back(kNoPlayableSentenceText); });
            return played;
        }
        if (next.result == CLogLineReader::FAILED) {
            const std::string message =
                std::string("Error: Could not read NMEA Log File: ") + std::strerror(reader.Error()) + ".";
            Hand(outbox, [&](PlaybackOutput& out) { out.messages.push_back(message); });
            break;
        }
        if (next.result == CLogLineReader::TOO_LONG)
            continue;

        std::string& line = next.text;
        const PlaybackInputs inputs = m_pInputs->Get();
        const LogSentenceKind kind = LogSentenceKindOf(line);
        const SentenceSelection selected = m_rConnection.m_oSentences;
        if (!AcceptSentence(kind, selected, inputs.gsa, inputs.gsv))
            continue;
        const bool restamp = inputs.realTime && IsRestampKind(kind);
        if (restamp && stamper.InCurrentFix(line) && !AcceptSentence(kind, fixKinds, inputs.gsa, inputs.gsv))
            continue;
        if (kind == LOG_KIND_RMC) {
            if (++rmcSeen < 100)
                FeedTrackPoint(line, outbox);
            ShowRmcInfo(line, outbox);
        }
        if (worker.StopRequested())
            break;

        if (!due)
            due = m_rClock.Now();
        if (!restamp) {
            EmitPlaybackLine(std::move(line), inputs, outbox);
        } else {
            // A line that begins a fix: the room of the fix's lines that
            // are to be played, of the kinds selected now, read ahead
            // (whole seconds where they go on too far).
            const auto fixRoom = [&] {
                fixKinds = selected;
                CRecordedFixRoom room;
                room.Add(line);
                const bool whole = lines.LookAhead([&](const std::string& ahead) {
                    const LogSentenceKind aheadKind = LogSentenceKindOf(ahead);
                    return !IsRestampKind(aheadKind) || !AcceptSentence(aheadKind, fixKinds, inputs.gsa, inputs.gsv) ||
                           room.Add(ahead);
                });
                return whole ? room.Digits() : 0;
            };
            std::string restamped;
            const std::optional<ISimulationClock::UtcTime> at = stamper.RestampByHead(line, restamped, fixRoom);
            // A time the clock has not reached yet goes out when it has.
            const auto ahead = at ? *at - m_rClock.UtcTimeNow() : ISimulationClock::UtcTime::duration(0);
            if (ahead > ahead.zero() && ahead <= kLongestHold && !m_rClock.SleepUntil(m_rClock.Now() + ahead, worker))
                break;
            if (!restamped.empty())
                EmitPlaybackLine(std::move(restamped), inputs, outbox);
        }

        // A line that went out later than the next one is due (a send that
        // took longer than the pause) is followed at once, without the
        // lines after it catching up.
        *due = std::max(*due + std::chrono::milliseconds(PlaybackPauseMs(inputs.rate)), m_rClock.Now());
        if (!m_rClock.SleepUntil(*due, worker))
            break;
        ++played;
        HandProgress(outbox, played, next.offset, size);
    }
    // Stopped, or the file could not be read on.
    HandProgress(outbox, 0, 0, size);
    return 0;
}

void CLogPlaybackThread::ShowRmcInfo(const std::string& line, const OutboxPtr& outbox)
{
    m_oParser.SetSentence(line);
    if (!m_oParser.IsFramed() || !m_oParser.Parse() || m_oParser.GetLastMnemonic() != "RMC")
        return;
    std::string status = BuildRmcInfoText(*m_oParser.Find<CNmeaRMC>("RMC"), m_oStatusFirstFix);
    Hand(outbox, [&](PlaybackOutput& out) { out.status = std::move(status); });
}

void CLogPlaybackThread::FeedTrackPoint(const std::string& line, const OutboxPtr& outbox)
{
    GeoPoint fix;
    if (RmcToDecimalLatLon(line, fix))
        Hand(outbox, [&](PlaybackOutput& out) { out.trackPoints.push_back(fix); });
}

void CLogPlaybackThread::EmitPlaybackLine(std::string text, const PlaybackInputs& inputs, const OutboxPtr& outbox)
{
    if (m_rConnection.m_nType == CONN_ANDROID && !m_rConnection.m_bAndroidNmea) {
        GeoPoint fix; // 0, 0 unless the line is an RMC fix
        RmcToDecimalLatLon(text, fix);
        text = BluetoothPositionLine(fix.latitude, fix.longitude, 0.0);
    }
    LogAndDescribe(m_rConnection, text);
    Hand(outbox, [&](PlaybackOutput& out) { out.lines.push_back(text); });
    outbox->WaitForRoom();
    if (inputs.sendToConnection)
        SendToConnection(text, outbox);
}

void CLogPlaybackThread::SendToConnection(const std::string& text, const OutboxPtr& outbox)
{
    const bool sent =
        SendSimulatedLine(m_rConnection, text, [&] { return CheckRmcLine(text, m_oParser, m_oHttpFirstFix); });
    if (sent && IsMultiplexed(m_rConnection, m_rRouting.MuxRunning())) {
        Hand(outbox, [&](PlaybackOutput& out) { out.multiplexed.push_back(text); });
        outbox->WaitForRoom();
    }
}
