#include "SendThreads.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<unsigned> g_nextSerial{1};

} // namespace

std::string GetModeText(const SendTextInputs& inputs)
{
    switch (inputs.mode) {
    case SEND_MODE_TEXT_CR:
        return inputs.textCr;
    case SEND_MODE_TEXT:
        return inputs.text;
    default:
        return std::string();
    }
}

std::string TextUpToZero(const char* data, std::size_t length)
{
    const void* zero = std::memchr(data, '\0', length);
    return std::string(data, zero ? static_cast<const char*>(zero) - data : length);
}

CPostedText::CPostedText(std::string text, std::shared_ptr<SendThreadSignal> signal)
    : m_sText(std::move(text)), m_pSignal(std::move(signal))
{
}

CPostedText::~CPostedText()
{
    Handled();
}

bool CPostedText::IsWanted() const
{
    std::lock_guard<std::mutex> lock(m_pSignal->lock);
    return !m_pSignal->stop;
}

void CPostedText::Handled()
{
    if (m_bHandled.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> lock(m_pSignal->lock);
        if (m_pSignal->outstanding > 0)
            --m_pSignal->outstanding;
    }
    m_pSignal->wake.notify_all();
}

CSendThreadBase::CSendThreadBase(ISendTextTarget& target, std::shared_ptr<const CSendInputs> inputs, int interval)
    : m_rTarget(target), m_pInputs(std::move(inputs)), m_nInterval(interval),
      m_pSignal(std::make_shared<SendThreadSignal>()), m_nSerial(g_nextSerial.fetch_add(1))
{
}

CSendThreadBase::~CSendThreadBase()
{
    // The subclasses stop the thread in their own destructors, while their
    // body still exists; this only covers a thread that never ran.
    Stop();
}

bool CSendThreadBase::Run()
{
    if (m_bRan)
        return false;
    m_bRan = true;
    return m_oWorker.Start([this](CWorkerThread&) { Entry(); });
}

void CSendThreadBase::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_pSignal->lock);
        m_pSignal->stop = true;
    }
    m_pSignal->wake.notify_all();
    m_oWorker.RequestStop();
}

void CSendThreadBase::Stop()
{
    RequestStop();
    m_oWorker.Join();
}

bool CSendThreadBase::StopRequested() const
{
    return m_oWorker.StopRequested();
}

bool CSendThreadBase::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        return m_oWorker.WaitFor(std::chrono::milliseconds(milliseconds));
    return !StopRequested();
}

bool CSendThreadBase::PostAndWait(const std::string& text)
{
    auto posted = std::make_shared<CPostedText>(text, m_pSignal);
    {
        std::lock_guard<std::mutex> lock(m_pSignal->lock);
        if (m_pSignal->stop)
            return false;
        ++m_pSignal->outstanding;
    }
    m_rTarget.PostSendText(std::move(posted));
    std::unique_lock<std::mutex> lock(m_pSignal->lock);
    m_pSignal->wake.wait(lock, [this] { return m_pSignal->stop || m_pSignal->outstanding == 0; });
    return !m_pSignal->stop;
}

CSendTextThread::CSendTextThread(ISendTextTarget& target, std::shared_ptr<const CSendInputs> inputs, int interval,
                                 SendTextMode mode)
    : CSendThreadBase(target, std::move(inputs), interval), m_nMode(mode)
{
}

CSendTextThread::~CSendTextThread()
{
    Stop();
}

std::string CSendTextThread::TextToPost() const
{
    if (m_nMode == SEND_MODE_FILE)
        return m_sText;
    std::string text = GetModeText(m_pInputs->Get());
    if (m_nMode == SEND_MODE_TEXT_CR)
        text += '\r';
    return text;
}

bool CSendTextThread::PostSendText()
{
    return PostAndWait(TextToPost());
}

void CSendTextThread::Entry()
{
    while (!StopRequested()) {
        if (!PostSendText())
            return;
        const SendTextInputs now = m_pInputs->Get();
        if (now.loop)
            m_nInterval = now.interval;
        if (!Sleep(m_nInterval))
            return;
    }
}

CFileSendThread::CFileSendThread(ISendTextTarget& target, std::shared_ptr<const CSendInputs> inputs, int interval)
    : CSendThreadBase(target, std::move(inputs), interval)
{
}

CFileSendThread::~CFileSendThread()
{
    Stop();
}

bool CFileSendThread::SendFileOnce(const std::string& path)
{
    const FilePtr file = OpenRegularFile(path);
    if (!file) {
        m_rTarget.PostSendError("Unable to open selected file.");
        return false;
    }
    char piece[kFilePieceSize];
    while (!StopRequested()) {
        const std::size_t count = std::fread(piece, 1, sizeof piece, file.get());
        if (count == 0)
            break;
        if (!PostAndWait(TextUpToZero(piece, count)))
            break;
        if (!Sleep(kFilePiecePauseMs))
            break;
        if (std::feof(file.get()))
            break;
    }
    return true;
}

void CFileSendThread::Entry()
{
    while (!StopRequested()) {
        if (!SendFileOnce(m_pInputs->Get().filePath))
            return;
        if (StopRequested())
            return;
        const SendTextInputs now = m_pInputs->Get();
        if (!now.loop) {
            m_rTarget.PostFileSendFinished(Serial());
            return;
        }
        m_nInterval = now.interval;
        if (!Sleep(m_nInterval))
            return;
    }
}
