#include "SimulationOutbox.h"

bool CSimulationOutbox::AddLine(std::string line)
{
    return m_oBox.Put([&](SimulationOutput& out) { out.lines.push_back(std::move(line)); });
}

bool CSimulationOutbox::AddMultiplexed(std::string line)
{
    return m_oBox.Put([&](SimulationOutput& out) { out.multiplexed.push_back(std::move(line)); });
}

bool CSimulationOutbox::SetStep(const SimulationStep& step, std::string status)
{
    return m_oBox.Put([&](SimulationOutput& out) {
        out.step = step;
        out.status = std::move(status);
    });
}

bool CSimulationOutbox::Finish()
{
    return m_oBox.Put([](SimulationOutput& out) { out.finished = true; });
}

bool CSimulationOutbox::WaitForRoom()
{
    return m_oBox.WaitForRoom();
}

void CSimulationOutbox::Interrupt()
{
    m_oBox.Interrupt();
}

SimulationOutput CSimulationOutbox::Take()
{
    return m_oBox.Take();
}

std::size_t CSimulationOutbox::WaitingLines() const
{
    return m_oBox.WaitingLines();
}
