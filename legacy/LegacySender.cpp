/*
 * Sends text from the view by its mode. SendNow is the one entry: a non-empty text is queued to
 * the COM port, and an empty one reads a single copy of the inputs snapshot and goes to typed
 * text, a file, the checked sentences or log playback. Typed text and selected sentences go out on
 * the calling thread, while long files and log playback each run on their own worker. The repeat
 * workers call SendNow with empty text after each interval. The atomic flags are how every loop is
 * told to stop, and StopAll clears them, asks every worker to stop and joins them all.
 */
#include "LegacySender.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "RegularFile.h"
#include "TextFormat.h"

namespace {

const char* const kSelectSentenceText = "Please select any NMEA sentence to generate!!!";

class CSystemLegacySendClock final : public ILegacySendClock {
public:
    bool Sleep(int milliseconds, CWorkerThread* worker) override
    {
        // A negative interval is raised to zero, so it does not wait at all. With a worker, the
        // worker's wait gives the result; without one, it sleeps the whole time and reports true.
        const auto duration = std::chrono::milliseconds(std::max(milliseconds, 0));
        if (worker)
            return worker->WaitFor(duration);
        std::this_thread::sleep_for(duration);
        return true;
    }
};

// The text of a piece up to its first zero byte, as a view shows it.
std::string LegacyPieceText(const char* data, std::size_t length)
{
    // The search is bounded by length, so the piece needs no terminator: a piece "AB\0CD" of
    // length 5 shows as "AB".
    const void* zero = std::memchr(data, '\0', length);
    return std::string(data, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : length);
}

} // namespace

ILegacySendClock& SystemLegacySendClock()
{
    // A function-local static: one instance, built on the first call and shared by every caller.
    static CSystemLegacySendClock clock;
    return clock;
}

CLegacySender::CLegacySender(ILegacyLinkSend& links, ILegacySendOutput& output, ILegacySendClock& clock)
    : m_rLinks(links), m_rOutput(output), m_rClock(clock), m_pInputs(std::make_shared<CLegacySendInputs>())
{
}

CLegacySender::~CLegacySender()
{
    // The worker bodies capture this, so every thread must be joined before the members go.
    StopAll();
}

void CLegacySender::SetLogLines(std::vector<std::string> lines, std::vector<std::string> altLines)
{
    // StartLogSend copies the lists under the same lock, possibly from a repeat thread.
    std::lock_guard<std::mutex> lock(m_oLinesLock);
    m_aLogLines = std::move(lines);
    m_aLogLinesAlt = std::move(altLines);
}

bool CLegacySender::HasLogLines() const
{
    std::lock_guard<std::mutex> lock(m_oLinesLock);
    // Only the first list is tested; StartLogSend applies the same test even when the other list
    // is chosen.
    return !m_aLogLines.empty();
}

void CLegacySender::SendTextOut(const std::string& text)
{
    // The two links are checked independently: one text can go to the clients and to the server,
    // or nowhere.
    if (m_rLinks.IsServerStarted())
        m_rLinks.SendToClients(text);
    if (m_rLinks.IsClientConnected())
        m_rLinks.SendToServer(text);
}

void CLegacySender::SendNow(const std::string& text)
{
    // A bridged text never falls through to the mode dispatch; with no COM connection it is
    // dropped.
    if (!text.empty()) {
        // The TCP/IP-to-COM bridge.
        if (m_rLinks.IsComConnected())
            m_rLinks.QueueToCom(text);
        return;
    }
    // One copy, so every branch sees the same inputs even while the GUI thread updates them.
    const LegacySendInputs inputs = m_pInputs->Get();
    switch (inputs.mode) {
    case VIEW_MODE_TEXT:
        SendFileOrText(inputs);
        break;
    case VIEW_MODE_SENTENCES:
    case VIEW_MODE_BUILDER:
        SendSelected(inputs, inputs.mode);
        break;
    case VIEW_MODE_LOG:
        StartLogSend(inputs);
        break;
    default:
        break;
    }
}

void CLegacySender::SendFileOrText(const LegacySendInputs& inputs)
{
    if (inputs.sendFile)
        SendFile(inputs);
    else
        SendTypedText(inputs);
}

void CLegacySender::SendFile(const LegacySendInputs& inputs)
{
    if (inputs.sendFilePath.empty()) {
        m_rOutput.SetSendLabel("Send");
        m_rOutput.ShowMessage("Invalid File Path!!!");
        return;
    }
    FilePtr file = OpenRegularFile(inputs.sendFilePath);
    if (!file) {
        m_rOutput.ShowMessage("Unable to open specified file!!!");
        return;
    }
    // The size comes from seeking to the end; an ftell failure of -1 falls into the empty-file
    // case below.
    std::fseek(file.get(), 0, SEEK_END);
    const long length = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    if (length <= 0) {
        m_rOutput.ShowMessage("No data is there in the specified file!!!");
        return;
    }
    // A file of exactly 2240 bytes goes to the thread, and one of 2239 is sent whole. The file is
    // closed here because the thread reopens it by path.
    if (static_cast<std::size_t>(length) >= kLegacyWholeSendLimit) {
        file.reset();
        std::lock_guard<std::mutex> lock(m_oStartLock);
        // No start after StopAll, and a second request while a file is being sent is ignored
        // without a message.
        if (m_bStopped || m_oFileThread.IsRunning())
            return;
        // Set before Start so FileLoop's first check sees it; the path is copied into the body
        // because inputs belongs to the caller.
        m_bFileSending = true;
        m_rOutput.SetSendLabel("Stop");
        const std::string path = inputs.sendFilePath;
        if (!m_oFileThread.Start([this, path](CWorkerThread& worker) { FileLoop(worker, path); }, "legacy-file")) {
            m_bFileSending = false;
            m_rOutput.SetSendLabel("Send");
        }
        return;
    }
    std::string content(static_cast<std::size_t>(length), '\0');
    // A short read sends nothing.
    if (std::fread(content.data(), 1, content.size(), file.get()) != content.size()) {
        m_rOutput.ShowMessage("Could not read specified file!!!");
        return;
    }
    SendTextOut(content);
    m_rOutput.Show(-1, 0, content);
}

void CLegacySender::SendTypedText(const LegacySendInputs& inputs)
{
    if (inputs.text.empty()) {
        m_rOutput.ShowMessage("Please enter the text to send!!!");
        // The exchange clears the server repeat box so its loop ends; the view is told only when
        // the box was set.
        if (m_bServerRepeat.exchange(false))
            m_rOutput.UncheckServerRepeat();
        return;
    }
    // Strictly greater: 2240 characters go whole. 2241 go as eight 256-character pieces plus 193,
    // with no CR added and nothing shown.
    if (inputs.text.size() > kLegacyWholeSendLimit) {
        SendLongText(inputs.text);
        return;
    }
    std::string text = inputs.text;
    if (inputs.appendCr)
        text += '\r';
    SendTextOut(text);
    m_rOutput.Show(-1, 0, text);
}

void CLegacySender::SendSelected(const LegacySendInputs& inputs, int target)
{
    // Sentence mode walks six slots that need both a check and ready; builder mode walks four
    // texts that need only a check.
    const bool set = target == VIEW_MODE_SENTENCES;
    const int count = set ? kLegacySetSlots : kLegacyBuilderTexts;
    bool sent = false;
    std::string joined;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const std::string& text = set ? inputs.setTexts[at] : inputs.builderTexts[at];
        const bool checked = set ? inputs.setChecks[at] && inputs.setReady[at] : inputs.builderChecks[at];
        // In sentence mode every slot's text is joined, checked or not; in builder mode only the
        // checked ones are.
        if (set || checked)
            joined += text;
        if (!checked)
            continue;
        if (set)
            m_rClock.Sleep(kLegacySetSlotPauseMs, nullptr);
        if (m_rLinks.IsServerStarted()) {
            m_rLinks.SendToClients(text);
            // The view shows the text only when the server runs.
            m_rOutput.Show(target, 0, text);
        }
        if (m_rLinks.IsClientConnected())
            m_rLinks.SendToServer(text);
        sent = true;
    }
    if (!sent) {
        m_rOutput.Show(target, 2, kSelectSentenceText);
        return;
    }
    // The joined text is only shown here, with COM connected and no server running; nothing is
    // queued to COM.
    if (m_rLinks.IsComConnected() && !m_rLinks.IsServerStarted())
        m_rOutput.Show(target, 0, joined);
}

int CLegacySender::SendLongText(const std::string& text)
{
    if (text.empty())
        return -1;
    // For 600 characters, pieces start at 0, 256 and 512, with lengths 256, 256 and 88. The full
    // size is returned whatever the links' state.
    for (std::size_t at = 0; at < text.size(); at += kLegacyPieceSize)
        SendTextOut(text.substr(at, kLegacyPieceSize));
    return static_cast<int>(text.size());
}

void CLegacySender::StartLogSend(const LegacySendInputs& inputs)
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_oLinesLock);
        if (m_aLogLines.empty()) {
            m_rOutput.ShowMessage("Please load an NMEA Log file first!");
            return;
        }
        // A copy, so the thread owns its lines while SetLogLines may replace the lists. The chosen
        // second list may be empty even though the first was not.
        lines = inputs.useAltLines ? m_aLogLinesAlt : m_aLogLines;
    }
    // The lines lock is already released, so the two locks are never held together here.
    std::lock_guard<std::mutex> lock(m_oStartLock);
    if (m_bStopped || m_oLogThread.IsRunning())
        return;
    m_bLogSending = true;
    m_rOutput.EnableLoadButton(false);
    const int interval = inputs.logInterval;
    auto body = [this, lines = std::move(lines), interval](CWorkerThread& worker) { LogLoop(worker, lines, interval); };
    if (!m_oLogThread.Start(std::move(body), "legacy-log")) {
        m_bLogSending = false;
        m_rOutput.EnableLoadButton(true);
    }
}

void CLegacySender::LogLoop(CWorkerThread& worker, std::vector<std::string> lines, int interval)
{
    std::size_t index = 0;
    // The counter shows the zero-based index of the line just sent, before the interval's wait.
    for (; index < lines.size(); ++index) {
        if (!m_bLogSending.load() || worker.StopRequested())
            break;
        SendTextOut(lines[index]);
        m_rOutput.Show(VIEW_MODE_LOG, 0, lines[index]);
        m_rOutput.SetCounterText(StringFormat("%ld", static_cast<long>(index)));
        if (!m_rClock.Sleep(interval, &worker))
            break;
    }
    // Only a run that went through every line without being stopped leaves the counter at the last
    // index, for example "9" for ten lines.
    if (index == lines.size() && m_bLogSending.load() && !lines.empty())
        m_rOutput.SetCounterText(StringFormat("%ld", static_cast<long>(lines.size() - 1)));
    // Reached however the loop ended, so the label, flag and Load button are always restored.
    m_rOutput.SetSendLabel("Send");
    m_bLogSending = false;
    m_rOutput.EnableLoadButton(true);
}

void CLegacySender::FileLoop(CWorkerThread& worker, const std::string& path)
{
    SendFileChunks(path, worker);
    // Clearing the flag lets a waiting repeat loop start the next run.
    m_bFileSending = false;
    m_rOutput.SetSendLabel("Send");
}

bool CLegacySender::SendFileChunks(const std::string& path, CWorkerThread& worker)
{
    FilePtr file = OpenRegularFile(path);
    if (!file) {
        m_rOutput.ShowMessage("Unable to open specified file!!!");
        return false;
    }
    // Each read takes up to 256 bytes, so the last piece is shorter. The piece is shown only after
    // its pause, and a stop during the wait skips the display.
    char piece[kLegacyPieceSize];
    while (m_bFileSending.load() && !worker.StopRequested()) {
        const std::size_t count = std::fread(piece, 1, sizeof piece, file.get());
        if (count == 0)
            break;
        SendTextOut(std::string(piece, count));
        if (!m_rClock.Sleep(kLegacyFilePiecePauseMs, &worker))
            break;
        m_rOutput.Show(-1, 0, LegacyPieceText(piece, count));
    }
    // True even when stopped midway; only a failed open gives false.
    return true;
}

bool CLegacySender::StartWorker(CWorkerThread& worker, CWorkerThread::Body body, const char* name)
{
    std::lock_guard<std::mutex> lock(m_oStartLock);
    if (m_bStopped)
        return false;
    // A worker that already runs counts as started and is left as it is.
    if (worker.IsRunning())
        return true;
    return worker.Start(std::move(body), name);
}

bool CLegacySender::StartRepeatSend()
{
    return StartWorker(
        m_oComRepeatThread, [this](CWorkerThread& worker) { RepeatLoop(worker, m_bComRepeat, false); },
        "legacy-repeat");
}

bool CLegacySender::StartServerRepeatSend()
{
    return StartWorker(
        m_oServerRepeatThread, [this](CWorkerThread& worker) { RepeatLoop(worker, m_bServerRepeat, true); },
        "legacy-srepeat");
}

void CLegacySender::RepeatLoop(CWorkerThread& worker, std::atomic<bool>& box, bool server)
{
    while (box.load() && !worker.StopRequested()) {
        const LegacySendInputs inputs = m_pInputs->Get();
        const bool logRun = inputs.mode == VIEW_MODE_LOG;
        const bool fileRun = inputs.mode == VIEW_MODE_TEXT && inputs.sendFile;
        // While the previous log or file run goes on, this polls every 1000 ms instead of starting
        // another.
        if ((logRun && m_bLogSending.load()) || (fileRun && m_bFileSending.load())) {
            // The run started last is still going: the next one follows it.
            if (!m_rClock.Sleep(kLegacyRepeatWaitMs, &worker))
                return;
            continue;
        }
        if (logRun || fileRun)
            m_rOutput.SetSendLabel("Stop");
        const int interval = server ? inputs.serverRepeatInterval : inputs.comRepeatInterval;
        // The box is read again after the wait, so an uncheck during the interval sends nothing
        // more.
        if (!m_rClock.Sleep(interval, &worker) || !box.load())
            return;
        // Empty text sends by mode and may start the log or file thread under the start lock.
        SendNow(std::string());
    }
}

void CLegacySender::StopAll()
{
    {
        std::lock_guard<std::mutex> lock(m_oStartLock);
        // Under the start lock, so a start racing with this either finishes first or sees the flag
        // and starts nothing.
        m_bStopped = true;
    }
    m_bComRepeat = false;
    m_bServerRepeat = false;
    m_bLogSending = false;
    m_bFileSending = false;
    // Every worker is asked to stop before any is joined, so they all wind down at once.
    for (CWorkerThread* worker : {&m_oComRepeatThread, &m_oServerRepeatThread, &m_oLogThread, &m_oFileThread})
        worker->RequestStop();
    // The repeat threads start the others: they end first.
    for (CWorkerThread* worker : {&m_oComRepeatThread, &m_oServerRepeatThread, &m_oLogThread, &m_oFileThread})
        worker->Join();
}

bool CLegacySender::AnyThreadRunning() const
{
    // Only a snapshot: a thread may end or start right after.
    return m_oComRepeatThread.IsRunning() || m_oServerRepeatThread.IsRunning() || m_oLogThread.IsRunning() ||
           m_oFileThread.IsRunning();
}
