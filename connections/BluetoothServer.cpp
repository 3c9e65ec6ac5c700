#include "BluetoothServer.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include "bluetooth/BluetoothGuid.h"

namespace {

constexpr std::size_t kReadBufferSize = 256;

// Waits until `fd` is ready for `events` or the wake-up is signalled.
// Returns the ready events of fd, 0 when woken, or -1 with errno on failure.
int WaitFor(int fd, short events, int wakeFd)
{
    for (;;) {
        pollfd waits[2] = {{wakeFd, POLLIN, 0}, {fd, events, 0}};
        const int ready = poll(waits, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (waits[0].revents != 0)
            return 0;
        if (waits[1].revents != 0)
            return waits[1].revents;
    }
}

bool IsTransient(int error)
{
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

// ---------------------------------------------------------------------------
// CBluetoothServerThread

CBluetoothServerThread::CBluetoothServerThread(ITransportOwner* owner, int listenSocket, int clientSocket,
                                               std::atomic<int>& sendError)
    : m_pOwner(owner), m_hListenSocket(listenSocket), m_hClientSocket(clientSocket), m_rSendError(sendError)
{
}

CBluetoothServerThread::~CBluetoothServerThread()
{
    m_bRunning.store(false);
    Wake();
    Join();
    ClosePhone();
}

bool CBluetoothServerThread::Run()
{
    // Without its queue's wake-up the loop would not see new texts.
    if (!m_oQueue.OpenWake())
        return false;
    m_bAlive.store(true);
    if (!m_oWorker.Start([this](CWorkerThread&) { Entry(); }, "bt-accept")) {
        m_bAlive.store(false);
        return false;
    }
    return true;
}

void CBluetoothServerThread::Wake()
{
    m_oWorker.RequestStop();
}

void CBluetoothServerThread::Join()
{
    m_oWorker.Join();
}

bool CBluetoothServerThread::ShouldStop() const
{
    return m_nResult.load() != BLUETOOTH_OK || !m_bRunning.load() || (m_pOwner != nullptr && m_pOwner->IsClosing());
}

void CBluetoothServerThread::Entry()
{
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (ShouldStop())
            break;
        const int phone = AcceptPhone();
        if (phone < 0)
            break;
        m_hClientSocket = phone;
        // What waits for the phone waits in its queue, where it is
        // counted; the system's own buffer for it holds little. What that
        // buffer still holds when the phone goes is not known (RFCOMM
        // tells only the room left in it): it is not counted.
        CBoundedSendQueue::BoundKernelBuffer(phone);
        m_oQueue.Open();
        m_nClients.fetch_add(1);
        ServePhone(phone);
        // Closed before it is counted out, so that a sender who sees no
        // phone counted also finds no phone to write to.
        ClosePhone();
        m_nClients.fetch_sub(1);
    }
    m_bAlive.store(false);
}

int CBluetoothServerThread::AcceptPhone()
{
    for (;;) {
        const int ready = WaitFor(m_hListenSocket, POLLIN, m_oWorker.WakeFd());
        int error = ready < 0 ? errno : EBADF;
        if (ready == 0 || ShouldStop())
            return -1;
        if (ready > 0 && (ready & POLLNVAL) == 0) {
            const int phone = accept4(m_hListenSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (phone >= 0)
                return phone;
            error = errno;
            // A phone that gave up between the wake-up and the accept is no
            // failure of the server.
            const bool lineDown = (ready & (POLLERR | POLLHUP)) != 0;
            if (!lineDown && (IsTransient(error) || error == ECONNABORTED))
                continue;
        }
        m_nLastError.store(error);
        m_nResult.store(BLUETOOTH_ERR_ACCEPT);
        return -1;
    }
}

void CBluetoothServerThread::ServePhone(int phone)
{
    // What the phone sends is read and discarded; the buffer is used again
    // for every read, so a phone may send as much as it likes. What senders
    // queued is written whenever the phone can take it.
    char buffer[kReadBufferSize];
    const CBoundedSendQueue::Writer write = CBoundedSendQueue::StreamWriter(phone);
    for (;;) {
        if (ShouldStop())
            return;
        const CBoundedSendQueue::WriterWait wait = m_oQueue.NextWait(ETIMEDOUT, write);
        if (wait.dropPeer) {
            // The phone took nothing while its texts were refused, or its
            // link failed: it is dropped, and the read below sees its end.
            m_rSendError.store(wait.reason);
            shutdown(phone, SHUT_RDWR);
        }
        pollfd waits[3] = {{m_oWorker.WakeFd(), POLLIN, 0},
                           {phone, static_cast<short>(POLLIN | (wait.unsent ? POLLOUT : 0)), 0},
                           {m_oQueue.WakeFd(), POLLIN, 0}};
        const int ready = poll(waits, 3, wait.timeoutMs);
        if (ready < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            m_nLastError.store(error);
            m_nResult.store(BLUETOOTH_ERR_RECEIVE);
            return;
        }
        if (waits[0].revents != 0)
            return;
        // A new text is written at once too: a phone that has no room for
        // it is watched from then on.
        const bool queued = waits[2].revents != 0;
        if (queued)
            m_oQueue.ClearWake();
        if (((waits[1].revents & POLLOUT) != 0 || queued) && !m_oQueue.WriteOut(write)) {
            // The link is broken: the read below sees the end.
            m_rSendError.store(errno);
            shutdown(phone, SHUT_RDWR);
        }
        if ((waits[1].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) == 0)
            continue;
        const ssize_t count = recv(phone, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0)
            continue;
        if (count == 0) {
            // The phone has disconnected: what waited for it is lost as its
            // leaving (unless it was dropped before).
            m_oQueue.Close(EPIPE, LineLoss::PeerLeft);
            return;
        }
        const int error = errno;
        if (IsTransient(error))
            continue;
        m_oQueue.Close(error, LineLoss::PeerLeft);
        m_nLastError.store(error);
        m_nResult.store(BLUETOOTH_ERR_RECEIVE);
        return;
    }
}

void CBluetoothServerThread::ClosePhone()
{
    // What was queued for the phone goes with it.
    m_oQueue.Reset();
    if (m_hClientSocket < 0)
        return;
    if (close(m_hClientSocket) != 0 && m_nResult.load() == BLUETOOTH_OK) {
        m_nLastError.store(errno);
        m_nResult.store(BLUETOOTH_ERR_CLOSE_CLIENT);
    }
    m_hClientSocket = -1;
}

int CBluetoothServerThread::SendToPhone(const std::string& text, const std::atomic<bool>& started, int& error)
{
    if (!m_oQueue.HasPeer())
        return BLUETOOTH_ERR_NO_CLIENT;
    if (!started.load())
        return BLUETOOTH_ERR_NOT_STARTED;
    const CBoundedSendQueue::Pushed pushed = m_oQueue.Push(text);
    switch (pushed.result) {
    case CBoundedSendQueue::PushResult::Queued:
        return BLUETOOTH_OK;
    case CBoundedSendQueue::PushResult::Full:
        error = ENOBUFS;
        return BLUETOOTH_ERR_SEND;
    case CBoundedSendQueue::PushResult::Closed:
        // The phone is being dropped: the sender is told why.
        error = pushed.closedBy;
        return BLUETOOTH_ERR_SEND;
    case CBoundedSendQueue::PushResult::NoPeer:
        break;
    }
    return BLUETOOTH_ERR_NO_CLIENT;
}

std::uint64_t CBluetoothServerThread::GetDroppedSends() const
{
    return m_oQueue.Dropped();
}

LineLosses CBluetoothServerThread::GetDroppedLines() const
{
    return m_oQueue.DroppedLines();
}

// ---------------------------------------------------------------------------
// CBluetoothServer

CBluetoothServer::CBluetoothServer(ITransportOwner* owner, bool bFixedServiceClass, const std::string& sServiceClassId,
                                   std::unique_ptr<IBluetoothSocketBackend> backend)
    : m_pOwner(owner), m_sServiceClassId(sServiceClassId), m_bFixedServiceClass(bFixedServiceClass),
      m_pBackend(backend ? std::move(backend) : CreateBluezSocketBackend())
{
}

CBluetoothServer::~CBluetoothServer()
{
    Stop();
}

void CBluetoothServer::Reset()
{
    Stop();
    m_szMessage.clear();
    m_nLastError.store(0);
    m_nChannel = 0;
}

int CBluetoothServer::Fail(int nCode, int error)
{
    m_nLastError.store(error);
    Stop();
    return nCode;
}

std::unique_ptr<CBluetoothServer> CBluetoothServer::MakeStarter() const
{
    return std::make_unique<CBluetoothServer>(m_pOwner, m_bFixedServiceClass, m_sServiceClassId,
                                              m_pBackend->MakeAnother());
}

void CBluetoothServer::TakeStart(CBluetoothServer& starter)
{
    Stop();
    m_hListenSocket = std::exchange(starter.m_hListenSocket, -1);
    m_nChannel = starter.m_nChannel;
    m_sComputerName = std::move(starter.m_sComputerName);
    m_bRegistered = std::exchange(starter.m_bRegistered, false);
    // The starter's backend holds the published service.
    m_pBackend.swap(starter.m_pBackend);
    m_nLastError.store(starter.m_nLastError.load());
}

int CBluetoothServer::Start(int cancelFd)
{
    if (m_hListenSocket >= 0 || CurrentThread())
        Stop(); // started twice without a stop in between
    // The identifier is checked before anything touches the stack.
    std::string uuid;
    if (!ParseBracedGuid(m_bFixedServiceClass ? kMarvoskServiceClassId : m_sServiceClassId, uuid))
        return Fail(BLUETOOTH_ERR_GUID, 0);

    if (!ReadComputerName(m_sComputerName))
        return Fail(BLUETOOTH_ERR_COMPUTER_NAME, errno);

    int fd = -1;
    int error = m_pBackend->CreateSocket(fd);
    if (error != 0)
        return Fail(error == EAFNOSUPPORT ? BLUETOOTH_ERR_NETWORK_DOWN : BLUETOOTH_ERR_SOCKET, error);
    m_hListenSocket = fd;

    error = m_pBackend->Bind(fd);
    if (error != 0)
        return Fail(error == ENETDOWN ? BLUETOOTH_ERR_NETWORK_DOWN : BLUETOOTH_ERR_BIND, error);

    // The system gives the socket its channel when it starts listening, so
    // the channel is read back and published after listen.
    error = m_pBackend->Listen(fd, SOMAXCONN);
    if (error != 0)
        return Fail(BLUETOOTH_ERR_LISTEN, error);
    // The accept loop waits in poll(); a phone that leaves before it is
    // accepted must not block it.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return Fail(BLUETOOTH_ERR_LISTEN, errno);

    int channel = 0;
    error = m_pBackend->ReadBoundChannel(fd, channel);
    if (error != 0)
        return Fail(BLUETOOTH_ERR_SOCKNAME, error);
    m_nChannel = channel;

    const BluetoothServiceRecord record{uuid, m_sComputerName, kBluetoothServiceComment, channel};
    error = m_pBackend->RegisterService(record, cancelFd);
    if (error != 0)
        return Fail(BLUETOOTH_ERR_REGISTER, error);
    m_bRegistered = true;
    return BLUETOOTH_OK;
}

int CBluetoothServer::StartThread()
{
    auto thread = std::make_shared<CBluetoothServerThread>(m_pOwner, m_hListenSocket, -1, m_nLastError);
    m_bStarted.store(true);
    thread->m_bRunning.store(true);
    if (!thread->Run()) {
        m_bStarted.store(false);
        if (m_pOwner != nullptr)
            m_pOwner->PostErrorText("Error: Could not create the Bluetooth server thread.", "Error");
        return BLUETOOTH_ERR_THREAD;
    }
    std::lock_guard<std::mutex> lock(m_oThreadLock);
    m_pThread = std::move(thread);
    return BLUETOOTH_OK;
}

std::shared_ptr<CBluetoothServerThread> CBluetoothServer::CurrentThread() const
{
    std::lock_guard<std::mutex> lock(m_oThreadLock);
    return m_pThread;
}

int CBluetoothServer::Send(const std::string& text)
{
    const auto thread = CurrentThread();
    if (!thread)
        return BLUETOOTH_ERR_NO_CLIENT;
    int error = 0;
    const int result = thread->SendToPhone(text, m_bStarted, error);
    if (result == BLUETOOTH_ERR_SEND)
        m_nLastError.store(error);
    return result;
}

std::uint64_t CBluetoothServer::GetDroppedSends() const
{
    std::lock_guard<std::mutex> lock(m_oThreadLock);
    return m_nDroppedBefore + (m_pThread ? m_pThread->GetDroppedSends() : 0);
}

LineLosses CBluetoothServer::GetDroppedLines() const
{
    std::lock_guard<std::mutex> lock(m_oThreadLock);
    return m_oDroppedLinesBefore + (m_pThread ? m_pThread->GetDroppedLines() : LineLosses());
}

void CBluetoothServer::Stop()
{
    const auto thread = CurrentThread();
    if (thread)
        thread->m_bRunning.store(false);
    m_bStarted.store(false);

    // No phone should find the service any more.
    if (m_bRegistered) {
        m_pBackend->UnregisterService();
        m_bRegistered = false;
    }

    // Wake the accept thread out of its accept or its wait for the phone,
    // wait for it, and only then close the listening socket: a descriptor
    // closed under a waiting thread could be reused meanwhile. The loop
    // closes the phone's socket itself when it ends; what was still queued
    // for the phone is dropped.
    if (thread) {
        thread->Wake();
        thread->Join();
        std::lock_guard<std::mutex> lock(m_oThreadLock);
        m_nDroppedBefore += thread->GetDroppedSends();
        m_oDroppedLinesBefore += thread->GetDroppedLines();
        m_pThread.reset();
    }

    if (m_hListenSocket >= 0)
        close(m_hListenSocket);
    m_hListenSocket = -1;
    m_sComputerName.clear();
}

int CBluetoothServer::GetClientCount() const
{
    const auto thread = CurrentThread();
    return thread ? thread->GetClients() : 0;
}

bool CBluetoothServer::IsAccepting() const
{
    const auto thread = CurrentThread();
    return thread && thread->IsAlive();
}

std::string CBluetoothServer::GetErrorText(int nCode)
{
    switch (nCode) {
    case BLUETOOTH_ERR_ADDRINFO_ALLOC:
    case BLUETOOTH_ERR_NAME_ALLOC:
    case BLUETOOTH_ERR_COMPUTER_NAME:
        m_szMessage = "Heap allocation failed.";
        break;
    case BLUETOOTH_ERR_SOCKET:
    case BLUETOOTH_ERR_BIND:
    case BLUETOOTH_ERR_SOCKNAME:
    case BLUETOOTH_ERR_REGISTER:
    case BLUETOOTH_ERR_LISTEN:
    case BLUETOOTH_ERR_ACCEPT:
    case BLUETOOTH_ERR_CLOSE_CLIENT:
        m_szMessage = "Bluetooth socket error occurred.";
        break;
    case BLUETOOTH_ERR_RECEIVE:
        m_szMessage = "Connection terminated accidently.";
        break;
    case BLUETOOTH_ERR_NETWORK_DOWN:
        m_szMessage = "Dead Bluetooth Network found. Please check Bluetooth Dongle and its driver.";
        break;
    case BLUETOOTH_ERR_THREAD:
        m_szMessage = "Could not create Android Bluetooth Server Thread.";
        break;
    case BLUETOOTH_ERR_GUID:
        m_szMessage = "Invalid GUID. Please correct and retry.";
        break;
    default:
        m_szMessage = "Unknown Bluetooth Error.";
        break;
    }
    return m_szMessage;
}
