#pragma once
// What a running simulation hands to its window, and the interface through
// which it reports.
//
// The simulation thread never touches a window. It puts what the window
// must show or pass on into its outbox and tells the window once
// (ISimulationSink::PostSimulationOutput) when the outbox was empty; the
// window takes everything that waits in one piece on the GUI thread
// (CSimulationOutbox::Take), and the next addition tells it again. So the
// window's event queue holds at most one notice per simulation whatever the
// period, and a period of 0 shows its lines coalesced. Lines for the page
// and for the multiplexer are kept in order and never dropped: when the
// window falls so far behind that kLineLimit of them wait, the simulation
// waits for the window (or for its stop) before it goes on. Of the status
// text and the current position only the latest counts. The hand-over
// itself is the shared CWindowOutbox (WindowOutbox.h).
//
// Threads: the Add/Set/Finish calls and WaitForRoom belong to the
// simulation thread, Take to the window's thread, Interrupt to any thread.
// The outbox is shared (std::shared_ptr) so that a notice still in the
// window's queue stays valid after the simulation is gone.
//
// This code needs no window toolkit.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GreatCircle.h"
#include "SimulatedSentences.h"
#include "WindowOutbox.h"

// The state of the latest step and its position texts (SetCurrentPosition).
struct SimulationStep {
    SimulationState state;
    DmsPosition position;
};

// Everything taken out of an outbox at once.
struct SimulationOutput {
    // Lines generated for the window's "NMEA Output" page, in order
    // (ID_NMEA_OUTPUT_LINE). They are already logged and, when the window
    // asked for it, sent on the connection.
    std::vector<std::string> lines;
    // Lines sent on a multiplexer source while multiplexing ran, for the
    // multiplexer's destination, in order (ID_MULTIPLEX_DATA).
    std::vector<std::string> multiplexed;
    // The latest status text (ID_SIMULATION_INFO); empty when none came
    // since the last take.
    std::string status;
    // The latest step; none when none came since the last take.
    std::optional<SimulationStep> step;
    // The run has ended (OnSimulationEnded); nothing follows.
    bool finished = false;
};

class CSimulationOutbox {
public:
    // Lines (page and multiplexer together) that may wait before the
    // simulation waits for the window.
    static constexpr std::size_t kLineLimit = 10000;

    explicit CSimulationOutbox(std::size_t lineLimit = kLineLimit) : m_oBox(lineLimit) {}

    // Simulation thread. Each returns true when the window must be told:
    // nothing was waiting for it before.
    bool AddLine(std::string line);
    bool AddMultiplexed(std::string line);
    bool SetStep(const SimulationStep& step, std::string status);
    bool Finish();

    // Simulation thread: while kLineLimit lines wait, waits until the window
    // takes them; false when interrupted first.
    bool WaitForRoom();
    // Ends every wait for room, now and later. Any thread.
    void Interrupt();

    // The window's thread: takes everything that waits.
    SimulationOutput Take();
    // The lines (page and multiplexer) waiting now. Any thread.
    std::size_t WaitingLines() const;

private:
    CWindowOutbox<SimulationOutput> m_oBox;
};

// Where a simulation reports; implemented by the window that runs the
// simulation (and by tests). The call comes from the simulation thread and
// must return at once.
class ISimulationSink {
public:
    virtual ~ISimulationSink() = default;

    // The outbox holds something new: take it (CSimulationOutbox::Take) on
    // the GUI thread. Called once until the next take.
    virtual void PostSimulationOutput(std::shared_ptr<CSimulationOutbox> outbox) = 0;
};
