#include "SimulationOutbox.h"

bool CSimulationOutbox::Notify()
{
    if (m_bNotified)
        return false;
    m_bNotified = true;
    return true;
}

bool CSimulationOutbox::AddLine(std::string line)
{
    std::lock_guard<std::mutex> lock(m_oLock);
    m_oWaiting.lines.push_back(std::move(line));
    return Notify();
}

bool CSimulationOutbox::AddMultiplexed(std::string line)
{
    std::lock_guard<std::mutex> lock(m_oLock);
    m_oWaiting.multiplexed.push_back(std::move(line));
    return Notify();
}

bool CSimulationOutbox::SetStep(const SimulationStep& step, std::string status)
{
    std::lock_guard<std::mutex> lock(m_oLock);
    m_oWaiting.step = step;
    m_oWaiting.status = std::move(status);
    return Notify();
}

bool CSimulationOutbox::Finish()
{
    std::lock_guard<std::mutex> lock(m_oLock);
    m_oWaiting.finished = true;
    return Notify();
}

bool CSimulationOutbox::WaitForRoom()
{
    std::unique_lock<std::mutex> lock(m_oLock);
    m_oTaken.wait(lock, [this] {
        return m_bInterrupted || m_oWaiting.lines.size() + m_oWaiting.multiplexed.size() < m_nLineLimit;
    });
    return !m_bInterrupted;
}

std::size_t CSimulationOutbox::WaitingLines() const
{
    std::lock_guard<std::mutex> lock(m_oLock);
    return m_oWaiting.lines.size() + m_oWaiting.multiplexed.size();
}

void CSimulationOutbox::Interrupt()
{
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        m_bInterrupted = true;
    }
    m_oTaken.notify_all();
}

SimulationOutput CSimulationOutbox::Take()
{
    SimulationOutput taken;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        taken = std::move(m_oWaiting);
        m_oWaiting = SimulationOutput();
        m_bNotified = false;
    }
    m_oTaken.notify_all();
    return taken;
}
