#pragma once
// Whether data forwarding [IMUX] and data multiplexing [MUX] run: the one
// owner of the two running states. The main window's routing commands set
// them; everything else reads them here: the routing snapshot
// (CConnectionManager::SetRoutingSettings), the routing menus, the refusals
// of the routing settings dialogs, the workspaces' send path, the source
// panels' start checks, and the simulation and playback threads, which pass
// what they send on to the multiplexer while it runs.
//
// Threads: Set belongs to the GUI thread; the running states may be read
// from any thread.
//
// This code needs no window toolkit.

#include <atomic>

// The two routing directions.
enum class RoutingDirection { Forward, Multiplex };

class CRoutingState {
public:
    bool Running(RoutingDirection direction) const
    {
        return direction == RoutingDirection::Forward ? ForwardRunning() : MuxRunning();
    }
    bool ForwardRunning() const { return m_bForwardRunning.load(); }
    bool MuxRunning() const { return m_bMuxRunning.load(); }

    void Set(RoutingDirection direction, bool running)
    {
        (direction == RoutingDirection::Forward ? m_bForwardRunning : m_bMuxRunning).store(running);
    }

private:
    std::atomic<bool> m_bForwardRunning{false};
    std::atomic<bool> m_bMuxRunning{false};
};
