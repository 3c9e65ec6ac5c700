#pragma once
// One serial COM port with its monitor thread.
//
// The monitor thread waits with poll() on three things, in this order of
// precedence: its worker's stop wake-up, the port, and the write wake-up. It
// hands the bytes of each read to the owner in one call (OnSerialData), and
// writes the texts that other threads queue. A port that fails (unplugged, or the
// other end of a pseudo-terminal closed) reports its error once to the
// owner and stops monitoring; so does a port that can no longer be waited
// on (the wait fails, or finds the descriptor no longer valid): its line
// counts as failed.
//
// Whatever is lost of the queued texts is counted, in texts and in lines as
// the reader at the other end counts them (LineLoss.h): a text refused by a
// full queue (LineLoss::QueueFull), what still waits when the port is closed
// or opened again (LineLoss::ConnectionClosed), and what waits when its line
// fails (LineLoss::PeerLeft, dropped at once). Until monitoring starts again
// after the failure, a text offered is dropped at once for the same reason
// and never queued, so that a failed line never fills the queue. A line of
// which the reader got a part is lost; a line cut into several texts counts
// once. A halted monitor drops nothing: the texts wait for the next start,
// which tries a failed line again.
//
// Threads: OpenPort, StartMonitoring, SuspendMonitoring, ClosePort, SetOwner,
// SetName, SetWaitCall and the destructor belong to the owning (GUI) thread;
// QueueWrite may be called from any thread, also from inside the owner's
// byte entry; so may the drop counters.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>

#include "LineLoss.h"
#include "TransportOwner.h"
#include "WakeEvent.h"
#include "WorkerThread.h"

enum ComPortResult {
    COMPORT_OK = 0,
    COMPORT_ERR_OPEN = -1000,
    COMPORT_ERR_TIMEOUTS = -1001,
    COMPORT_ERR_MASK = -1002,
    COMPORT_ERR_GET_STATE = -1003,
    COMPORT_ERR_BUILD_DCB = -1004,
    COMPORT_ERR_SET_STATE = -1005,
    COMPORT_ERR_WAIT_EVENT = -1006,
};

// The message of a port that would not open: "%s Connection Error: %d.
// Please check COM Port parameters." with the connection's name and the
// ComPortResult, followed by the reason when one is given (the port's
// GetOpenFailure).
std::string ComPortOpenErrorText(const std::string& name, int result, const std::string& reason = {});

// Comm events a caller asks for when it opens a port; this system always
// asks for both (9). Received characters are read whatever the mask says.
constexpr unsigned EV_RXCHAR = 0x0001;
constexpr unsigned EV_CTS = 0x0008;

class CComPort {
public:
    // Texts waiting to be written may take this many bytes together; a text
    // that does not fit any more is dropped. A single text longer than this
    // is still taken whole when nothing else waits.
    static constexpr std::size_t kWriteQueueLimit = 64 * 1024;
    // The monitor thread's name, as the system lists it.
    static constexpr const char* kMonitorThreadName = "com-monitor";

    CComPort();
    virtual ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    void SetOwner(ITransportOwner* owner);
    void SetName(const std::string& name);
    std::string GetName() const;

    // The call the monitor waits through, with poll()'s arguments and
    // result: poll() itself unless another is given here (a test's, that
    // makes the wait fail). Only while no monitor runs.
    using WaitCall = std::function<int(pollfd* waits, nfds_t count, int timeoutMs)>;
    void SetWaitCall(WaitCall call);

    // Opens COM<nPort> (see SerialDevicePath) and applies the settings a
    // serial line opens with (SerialLineFault in ConnectionValues.h): any
    // rate from 1 to 999999, 5 to 8 data bits, 1, 1.5 (sent as 2, see
    // SerialFraming) or 2 stop bits, parity N, O, E, M or S. Other settings,
    // which a connection may still hold (a file of an earlier version),
    // give COMPORT_ERR_BUILD_DCB, a rate the device does not run at
    // COMPORT_ERR_SET_STATE. A running monitor is ended first. On failure
    // nothing stays open, and GetOpenFailure says why where it can.
    ComPortResult OpenPort(int nPort, unsigned nBaudRate, char cParity, unsigned nDataBits, double dStopBits,
                           unsigned nEventMask, int nWriteBufferSize);

    // Starts the monitor thread, or leaves the one that runs; purges the
    // port first. False when the thread could not be created.
    bool StartMonitoring();
    // Ends the monitor thread; the port stays open and queued texts wait.
    bool SuspendMonitoring();
    // Ends the monitor thread and closes the port; the texts still queued
    // are dropped and counted.
    bool ClosePort();

    // Queues a text for the monitor to write. False when it was dropped:
    // the queue is full, or the line failed and no monitor has started
    // since.
    bool QueueWrite(const std::string& text);

    bool IsOpen() const;
    // Why the last OpenPort failed, as a sentence for the end of its error
    // message: for COMPORT_ERR_OPEN the device tried and the system's reason
    // ("The device /dev/ttyS4 could not be opened: No such file or
    // directory."), for COMPORT_ERR_BUILD_DCB the setting no line opens with
    // (SerialLineFaultText in ConnectionValues.h); empty after a success and
    // where nothing more is known. Owning thread.
    std::string GetOpenFailure() const;
    bool IsMonitoring() const { return m_bMonitorAlive.load(); }
    int GetPort() const { return m_nPort; }
    // Texts dropped since the port was made, for every reason (a text the
    // reader got a part of included), and their lines by reason.
    std::size_t GetDroppedWrites() const { return m_nDroppedWrites.load(); }
    LineLosses GetDroppedLines() const;

    // Set by the connection after a successful OpenPort, so that a port is
    // opened only once. Owning thread only.
    bool m_bOpened = false;

private:
    void MonitorThread();
    void StopMonitorThread();
    // Monitor thread: reads what waits and hands it to the owner; false
    // when the port has failed.
    bool ReceiveChars();
    // Monitor thread: writes the queued texts as far as the port takes
    // them; false when the port has failed.
    bool FlushWrite();
    // Under m_oPortLock: drops and counts every text still queued, its lines
    // for `loss`.
    void DropQueueLocked(LineLoss loss);
    // Monitor thread: reports a failed system call on the port.
    void ShowApiError(const std::string& operation, int error);
    // Monitor thread: reports a port that can no longer be waited on.
    void ShowWaitError();
    void PostError(const std::string& text, const std::string& caption);

    std::atomic<bool> m_bMonitorAlive{false};
    WaitCall m_fnWait; // set while no monitor runs; none: poll()
    int m_hPort = -1;
    // Made by the first OpenPort: a port never opened holds no descriptor.
    WakeEvent m_oWriteEvent{WakeEvent::Deferred{}};
    CWorkerThread m_oMonitor;
    std::mutex m_oControlLock; // start, halt and open against each other

    mutable std::mutex m_oOwnerLock;
    ITransportOwner* m_pOwner = nullptr;
    std::string m_sName = "SerialPort";

    // A text waiting to be written, with whether a refusal counted its first
    // line (it goes on with a refused line) or its last one (a refused text
    // went on with it).
    struct QueuedText {
        std::string text;
        bool firstLineCounted = false;
        bool lastLineCounted = false;
    };

    mutable std::mutex m_oPortLock; // the port descriptor and the write queue
    std::deque<QueuedText> m_aWriteQueue;
    std::size_t m_nQueuedBytes = 0;
    std::size_t m_nWriteOffset = 0; // bytes of the front text already written
    std::atomic<std::size_t> m_nDroppedWrites{0};
    LineLosses m_oDroppedLines;
    CLineTally m_oTally; // the texts queued and refused, in order
    // The monitor ended because the line failed, and none has started
    // since: what is offered is lost for that.
    bool m_bLinkFailed = false;
    bool m_bWritePending = false; // monitor thread: the port took only part

    int m_nPort = 0;
    std::string m_sOpenFailure; // owning thread: see GetOpenFailure
    unsigned m_nEventMask = 0;
    int m_nWriteBufferSize = 0;
};
