#include "ComPort.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "ConnectionValues.h"
#include "SystemError.h"
#include "TextFormat.h"
#include "serial/SerialDevice.h"
#include "serial/SerialSpeed.h"

namespace {

// Bytes read from the port in one go, and how many such reads the monitor
// makes before it looks at its wake-ups again.
constexpr std::size_t kReadChunk = 512;
constexpr int kReadsPerWake = 16;

// Why COM<portNumber> would not open at `path` (SerialDevicePath): the
// device, with the target of a link in the working folder, and the system's
// reason.
std::string DeviceOpenFailure(int portNumber, const std::string& path, int error)
{
    if (path.empty())
        return StringFormat("There is no device COM%d: COM ports are numbered from 1.", portNumber);
    std::string device = path;
    std::error_code failed;
    const std::filesystem::path target = std::filesystem::read_symlink(path, failed);
    if (!failed)
        device += " -> " + target.string();
    return StringFormat("The device %s could not be opened: %s.", device.c_str(), SystemErrorText(error).c_str());
}

} // namespace

std::string ComPortOpenErrorText(const std::string& name, int result, const std::string& reason)
{
    std::string text = StringFormat("%s Connection Error: %d. Please check COM Port parameters.", name.c_str(), result);
    if (!reason.empty())
        text += " " + reason;
    return text;
}

CComPort::CComPort() = default;

CComPort::~CComPort()
{
    ClosePort();
}

void CComPort::SetOwner(ITransportOwner* owner)
{
    std::lock_guard<std::mutex> lock(m_oOwnerLock);
    m_pOwner = owner;
}

void CComPort::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_oOwnerLock);
    m_sName = name;
}

std::string CComPort::GetName() const
{
    std::lock_guard<std::mutex> lock(m_oOwnerLock);
    return m_sName;
}

void CComPort::SetWaitCall(WaitCall call)
{
    m_fnWait = std::move(call);
}

bool CComPort::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_oPortLock);
    return m_hPort >= 0;
}

std::string CComPort::GetOpenFailure() const
{
    std::lock_guard<std::mutex> lock(m_oPortLock);
    return m_sOpenFailure;
}

ComPortResult CComPort::OpenPort(int nPort, unsigned nBaudRate, char cParity, unsigned nDataBits, double dStopBits,
                                 unsigned nEventMask, int nWriteBufferSize)
{
    std::lock_guard<std::mutex> control(m_oControlLock);
    StopMonitorThread();
    m_oWriteEvent.Reset();

    std::lock_guard<std::mutex> lock(m_oPortLock);
    // Texts still queued for the port as it was are not written to the one
    // opened now.
    DropQueueLocked(m_bLinkFailed ? LineLoss::PeerLeft : LineLoss::ConnectionClosed);
    m_bLinkFailed = false;
    m_nPort = nPort;
    m_nWriteBufferSize = nWriteBufferSize;
    m_nEventMask = nEventMask;
    m_sOpenFailure.clear();

    CloseSerialDevice(m_hPort);
    m_hPort = -1;
    // Made with the first port opened, before any text can be queued for it.
    if (!m_oWriteEvent.Open())
        return COMPORT_ERR_OPEN;

    int error = 0;
    const std::string path = SerialDevicePath(nPort);
    const int fd = OpenSerialDevice(path, error);
    if (fd < 0) {
        m_sOpenFailure = DeviceOpenFailure(nPort, path, error);
        return COMPORT_ERR_OPEN;
    }

    // Linux has no port time-outs or event mask to set: reads and writes
    // never block and poll() reports what the port has, so -1001 and -1002
    // cannot occur here.
    termios io{};
    if (tcgetattr(fd, &io) != 0) {
        CloseSerialDevice(fd);
        return COMPORT_ERR_GET_STATE;
    }
    // Only what a line opens with; a connection may hold more.
    if (SerialLineFault(nBaudRate, nDataBits, dStopBits, cParity) != ConnectionValue::None ||
        !BuildSerialTermios(SerialFraming{cParity, nDataBits, dStopBits}, io)) {
        CloseSerialDevice(fd);
        m_sOpenFailure = SerialLineFaultText(nBaudRate, nDataBits, dStopBits, cParity);
        return COMPORT_ERR_BUILD_DCB;
    }
    // A driver that cannot make the rate runs at another one and says so.
    if (tcsetattr(fd, TCSANOW, &io) != 0 || !SetSerialSpeed(fd, nBaudRate, error) ||
        !SerialSpeedMatches(nBaudRate, SerialSpeed(fd).value_or(0))) {
        CloseSerialDevice(fd);
        return COMPORT_ERR_SET_STATE;
    }
    RaiseRts(fd);
    PurgeSerialDevice(fd);
    m_hPort = fd;
    return COMPORT_OK;
}

bool CComPort::StartMonitoring()
{
    std::lock_guard<std::mutex> control(m_oControlLock);
    if (m_bMonitorAlive.load() && !m_oMonitor.StopRequested())
        return true;
    if (m_oMonitor.IsCurrentThread())
        return false; // asked from the monitor's own byte entry
    StopMonitorThread();
    {
        // Input that arrived while nobody listened is stale. The line is
        // tried again: texts that wait now go out if it works.
        std::lock_guard<std::mutex> lock(m_oPortLock);
        PurgeSerialDevice(m_hPort);
        m_bLinkFailed = false;
    }
    m_bMonitorAlive.store(true);
    if (!m_oMonitor.Start([this](CWorkerThread&) { MonitorThread(); }, kMonitorThreadName)) {
        m_bMonitorAlive.store(false);
        return false;
    }
    return true;
}

bool CComPort::SuspendMonitoring()
{
    std::lock_guard<std::mutex> control(m_oControlLock);
    StopMonitorThread();
    return true;
}

bool CComPort::ClosePort()
{
    std::lock_guard<std::mutex> control(m_oControlLock);
    StopMonitorThread();
    std::lock_guard<std::mutex> lock(m_oPortLock);
    DropQueueLocked(m_bLinkFailed ? LineLoss::PeerLeft : LineLoss::ConnectionClosed);
    m_bLinkFailed = false;
    CloseSerialDevice(m_hPort);
    m_hPort = -1;
    return true;
}

void CComPort::DropQueueLocked(LineLoss loss)
{
    // From the first byte not written: the line it is in is lost whole,
    // unless a refusal counted it already.
    CLineRun run;
    for (std::size_t i = 0; i < m_aWriteQueue.size(); ++i) {
        const QueuedText& queued = m_aWriteQueue[i];
        const std::size_t from = i == 0 ? m_nWriteOffset : 0;
        // A first line that the reader got a part of is still the text's
        // first line, unless a line feed went out before the cut.
        const bool first =
            queued.firstLineCounted && std::memchr(queued.text.data(), '\n', from) == nullptr;
        run.Piece(std::string_view(queued.text).substr(from), first, queued.lastLineCounted);
    }
    m_oDroppedLines[loss] += run.Lines();
    m_nDroppedWrites.fetch_add(m_aWriteQueue.size());
    // Senders may go on with the line the dropped texts end in: it is not
    // counted again when its rest is lost too.
    if (!m_aWriteQueue.empty())
        m_oTally.DroppedHeld();
    m_aWriteQueue.clear();
    m_nQueuedBytes = 0;
    m_nWriteOffset = 0;
    m_bWritePending = false;
}

void CComPort::StopMonitorThread()
{
    m_oMonitor.RequestStop();
    // From inside the owner's byte entry the monitor cannot wait for
    // itself; it ends when the entry returns and is joined later.
    if (m_oMonitor.IsCurrentThread())
        return;
    m_oMonitor.Join();
    m_bMonitorAlive.store(false);
}

bool CComPort::QueueWrite(const std::string& text)
{
    if (text.empty())
        return true;
    {
        std::lock_guard<std::mutex> lock(m_oPortLock);
        if (m_bLinkFailed) {
            // A line that failed takes nothing until monitoring starts
            // again: what waited was dropped with it, and a text offered
            // now is lost for the same reason, at once, rather than kept for
            // a line that may never come back.
            m_nDroppedWrites.fetch_add(1);
            m_oDroppedLines[LineLoss::PeerLeft] += m_oTally.Refused(text);
            return false;
        }
        if (!m_aWriteQueue.empty() && m_nQueuedBytes + text.size() > kWriteQueueLimit) {
            m_nDroppedWrites.fetch_add(1);
            // The line the last text taken ends in is lost with this one:
            // counted here, not again when that text is dropped.
            if (m_oTally.EndsInTakenPiece())
                m_aWriteQueue.back().lastLineCounted = true;
            m_oDroppedLines[LineLoss::QueueFull] += m_oTally.Refused(text);
            return false;
        }
        const bool firstLineCounted = m_oTally.Took(text);
        m_aWriteQueue.push_back({text, firstLineCounted, false});
        m_nQueuedBytes += text.size();
    }
    m_oWriteEvent.Signal();
    return true;
}

LineLosses CComPort::GetDroppedLines() const
{
    std::lock_guard<std::mutex> lock(m_oPortLock);
    return m_oDroppedLines;
}

void CComPort::MonitorThread()
{
    enum { kShutdown, kPort, kWrite };
    // The monitor ends because the line failed (hung up, gone, a read or
    // write failed, or the port can no longer be waited on), not because it
    // was asked to.
    bool linkFailed = false;
    for (;;) {
        int fd;
        {
            std::lock_guard<std::mutex> lock(m_oPortLock);
            fd = m_hPort;
        }
        pollfd waits[3] = {
            {m_oMonitor.WakeFd(), POLLIN, 0},
            {fd, static_cast<short>(POLLIN | (m_bWritePending ? POLLOUT : 0)), 0},
            {m_oWriteEvent.Fd(), POLLIN, 0},
        };
        if ((m_fnWait ? m_fnWait(waits, 3, -1) : poll(waits, 3, -1)) < 0) {
            if (errno == EINTR)
                continue;
            ShowWaitError();
            linkFailed = true;
            break;
        }
        if (waits[kShutdown].revents != 0)
            break;

        const short port = waits[kPort].revents;
        if (port != 0) {
            if (port & POLLNVAL) {
                ShowWaitError();
                linkFailed = true;
                break;
            }
            linkFailed = ((port & (POLLIN | POLLHUP | POLLERR)) && !ReceiveChars()) ||
                         ((port & POLLOUT) && !FlushWrite());
            if (linkFailed)
                break;
            if (port & (POLLHUP | POLLERR)) {
                // Nothing left to read, yet the line is down.
                ShowWaitError();
                linkFailed = true;
                break;
            }
        }
        if (waits[kWrite].revents != 0 && !FlushWrite()) {
            linkFailed = true;
            break;
        }
    }
    if (linkFailed) {
        // What waits for the line is lost with it.
        std::lock_guard<std::mutex> lock(m_oPortLock);
        DropQueueLocked(LineLoss::PeerLeft);
        m_bLinkFailed = true;
    }
    m_bMonitorAlive.store(false);
}

bool CComPort::ReceiveChars()
{
    char buffer[kReadChunk];
    for (int reads = 0; reads < kReadsPerWake; ++reads) {
        ssize_t count;
        int error;
        {
            std::lock_guard<std::mutex> lock(m_oPortLock);
            count = read(m_hPort, buffer, sizeof buffer);
            error = errno;
        }
        if (count > 0) {
            ITransportOwner* owner;
            std::string name;
            {
                std::lock_guard<std::mutex> lock(m_oOwnerLock);
                owner = m_pOwner;
                name = m_sName;
            }
            // Outside every lock: the owner may queue a write from here.
            if (owner != nullptr)
                owner->OnSerialData(std::string_view(buffer, static_cast<std::size_t>(count)), name);
            continue;
        }
        if (count == 0) {
            // End of file on a terminal: the line was hung up.
            ShowWaitError();
            return false;
        }
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return true;
        ShowApiError("ReadFile()", error);
        return false;
    }
    return true;
}

bool CComPort::FlushWrite()
{
    m_oWriteEvent.Reset();
    int error = 0;
    {
        std::lock_guard<std::mutex> lock(m_oPortLock);
        if (m_hPort < 0)
            return true; // texts wait until the port is open again
        while (!m_aWriteQueue.empty()) {
            const std::string& text = m_aWriteQueue.front().text;
            const ssize_t written = write(m_hPort, text.data() + m_nWriteOffset, text.size() - m_nWriteOffset);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    m_bWritePending = true;
                    return true;
                }
                error = errno;
                break;
            }
            m_nWriteOffset += static_cast<std::size_t>(written);
            m_nQueuedBytes -= static_cast<std::size_t>(written);
            if (m_nWriteOffset == text.size()) {
                m_aWriteQueue.pop_front();
                m_nWriteOffset = 0;
            }
        }
        m_bWritePending = false;
        if (error == 0)
            return true;
    }
    ShowApiError("WriteFile()", error);
    return false;
}

void CComPort::ShowApiError(const std::string& operation, int error)
{
    PostError(StringFormat("WARNING:  %s Failed with the following error: \n%s\nPort: %d\n", operation.c_str(),
                           SystemErrorText(error).c_str(), m_nPort),
              "Application Error");
}

void CComPort::ShowWaitError()
{
    PostError(StringFormat("%s Connection Error: %d. Please restart Quarn GPS Simulator and retry.",
                           GetName().c_str(), COMPORT_ERR_WAIT_EVENT),
              "Error");
}

void CComPort::PostError(const std::string& text, const std::string& caption)
{
    ITransportOwner* owner;
    {
        std::lock_guard<std::mutex> lock(m_oOwnerLock);
        owner = m_pOwner;
    }
    if (owner != nullptr)
        owner->PostErrorText(text, caption);
}
