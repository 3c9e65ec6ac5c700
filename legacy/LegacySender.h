#pragma once
// The send side of the legacy simulation view: its one send routine
// (SendNow), long texts in pieces, and its four worker threads: two repeat
// threads (one per repeat box), the log-line thread and the file-piece
// thread. Everything goes out through the view's links (ILegacyLinkSend);
// what the view shows, the Send label and message boxes are reported
// through ILegacySendOutput by value.
//
// Threads: the view's GUI thread owns the sender: it keeps the inputs
// snapshot current, sets the repeat boxes' states, calls SendNow and the
// Start operations, and calls StopAll (flags, wake-ups, joins) before the
// sender goes; no thread outlives it. The threads never touch a window:
// they read the snapshot and the atomic flags. SendNow may run on the GUI
// thread and on both repeat threads at once. Waits go through
// ILegacySendClock, so tests step time.
//
// This code needs no window toolkit.

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LegacyLinks.h"
#include "LegacyViewRules.h"
#include "SharedSnapshot.h"
#include "WorkerThread.h"

// A typed text of up to this many characters is sent whole, a longer one in
// pieces; a file of this many bytes or more goes to the file-piece thread.
inline constexpr std::size_t kLegacyWholeSendLimit = 2240;
inline constexpr std::size_t kLegacyPieceSize = 256;
inline constexpr int kLegacyFilePiecePauseMs = 100;
inline constexpr int kLegacyRepeatWaitMs = 1000;
inline constexpr int kLegacySetSlotPauseMs = 5;
inline constexpr int kLegacySetSlots = 6;
inline constexpr int kLegacyBuilderTexts = 4; // GGA, GLL, RMC, WPL

// What the send side reads of the view's controls.
struct LegacySendInputs {
    int mode = VIEW_MODE_TEXT;
    std::string text;     // the typed text (UTF-8)
    bool appendCr = false;
    bool sendFile = false;
    std::string sendFilePath;
    int comRepeatInterval = 0;    // ms, the COM repeat box's choice
    int serverRepeatInterval = 0; // ms, the server repeat box's choice
    int logInterval = 0;          // ms between log lines
    bool useAltLines = false;
    std::array<std::string, kLegacyBuilderTexts> builderTexts;
    std::array<bool, kLegacyBuilderTexts> builderChecks{};
    std::array<std::string, kLegacySetSlots> setTexts;
    std::array<bool, kLegacySetSlots> setChecks{};
    std::array<bool, kLegacySetSlots> setReady{};
};

using CLegacySendInputs = CSharedSnapshot<LegacySendInputs>;

// Where the view's output goes. Any thread; must return at once.
class ILegacySendOutput {
public:
    virtual ~ILegacySendOutput() = default;
    // AppendToNmeaViews(target, kind, text).
    virtual void Show(int target, int kind, const std::string& text) = 0;
    // A message box captioned "Message".
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void SetSendLabel(const std::string& label) = 0;
    // The playback counter label.
    virtual void SetCounterText(const std::string& text) = 0;
    virtual void EnableLoadButton(bool enable) = 0;
    // The server repeat box was unchecked by the send routine.
    virtual void UncheckServerRepeat() = 0;
};

// The waits of the send threads, so that tests step time.
class ILegacySendClock {
public:
    virtual ~ILegacySendClock() = default;
    // Waits the milliseconds, or until the worker (null on the GUI thread)
    // is asked to stop; false when a stop came first.
    virtual bool Sleep(int milliseconds, CWorkerThread* worker) = 0;
};

// The real waits: the worker's interruptible wait.
ILegacySendClock& SystemLegacySendClock();

class CLegacySender {
public:
    CLegacySender(ILegacyLinkSend& links, ILegacySendOutput& output, ILegacySendClock& clock);
    ~CLegacySender(); // StopAll
    CLegacySender(const CLegacySender&) = delete;
    CLegacySender& operator=(const CLegacySender&) = delete;

    // The inputs the view keeps current.
    CLegacySendInputs& Inputs() { return *m_pInputs; }
    // The two lists of loaded log lines.
    void SetLogLines(std::vector<std::string> lines, std::vector<std::string> altLines);
    bool HasLogLines() const;

    // The repeat boxes, as the view's checkboxes show them.
    void SetComRepeat(bool checked) { m_bComRepeat = checked; }
    void SetServerRepeat(bool checked) { m_bServerRepeat = checked; }
    bool ComRepeat() const { return m_bComRepeat.load(); }
    bool ServerRepeat() const { return m_bServerRepeat.load(); }

    bool IsLogSending() const { return m_bLogSending.load(); }
    bool IsFileSending() const { return m_bFileSending.load(); }
    // The Send button's stop: the threads end at their next check.
    void StopLogSending() { m_bLogSending = false; }
    void StopFileSending() { m_bFileSending = false; }

    // The send routine. A non-empty text comes from the TCP/IP-to-COM bridge
    // and is queued to the COM port; an empty one sends by the mode.
    void SendNow(const std::string& text);
    // A text in pieces of kLegacyPieceSize; the characters handled, or -1
    // for no text.
    int SendLongText(const std::string& text);

    // The repeat threads of the COM and the server repeat box; false when
    // the thread could not start (one that runs is left running).
    bool StartRepeatSend();
    bool StartServerRepeatSend();

    // Ends every thread and waits for it; nothing starts afterwards.
    void StopAll();

    // Threads that run now, for the view's close and for tests.
    bool AnyThreadRunning() const;

private:
    void SendFileOrText(const LegacySendInputs& inputs);
    void SendFile(const LegacySendInputs& inputs);
    void SendTypedText(const LegacySendInputs& inputs);
    void SendSelected(const LegacySendInputs& inputs, int target);
    void StartLogSend(const LegacySendInputs& inputs);
    void SendTextOut(const std::string& text);
    bool StartWorker(CWorkerThread& worker, CWorkerThread::Body body, const char* name);
    void RepeatLoop(CWorkerThread& worker, std::atomic<bool>& box, bool server);
    void LogLoop(CWorkerThread& worker, std::vector<std::string> lines, int interval);
    void FileLoop(CWorkerThread& worker, const std::string& path);
    // Sends a file in pieces; false when it cannot be opened.
    bool SendFileChunks(const std::string& path, CWorkerThread& worker);

    ILegacyLinkSend& m_rLinks;
    ILegacySendOutput& m_rOutput;
    ILegacySendClock& m_rClock;
    std::shared_ptr<CLegacySendInputs> m_pInputs;

    std::atomic<bool> m_bComRepeat{false};
    std::atomic<bool> m_bServerRepeat{false};
    std::atomic<bool> m_bLogSending{false};
    std::atomic<bool> m_bFileSending{false};

    mutable std::mutex m_oLinesLock;
    std::vector<std::string> m_aLogLines;
    std::vector<std::string> m_aLogLinesAlt;

    // Starts (from the GUI thread and the repeat threads) against StopAll.
    std::mutex m_oStartLock;
    bool m_bStopped = false;
    CWorkerThread m_oComRepeatThread;
    CWorkerThread m_oServerRepeatThread;
    CWorkerThread m_oLogThread;
    CWorkerThread m_oFileThread;
};
