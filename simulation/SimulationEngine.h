#pragma once
// One simulation of one connection: the receiver moves from the start to the
// end position along the great circle, one simulated second per cycle, or
// stays at the start position until it is stopped; every cycle sends the
// selected sentence kinds on the connection at the chosen period.
//
// A cycle sends the kinds in the order RMC, VTG, ZDA, GGA, GSV, GLL, GSA,
// HDT. Each sent kind is followed by a pause of period / n milliseconds
// (n the number of selected kinds, integer division), and the cycle ends
// period milliseconds after it began: the pauses are deadlines measured
// from the cycle's start, so the time the sentences take does not add up
// and the cycles keep their period without drift. A run that falls more
// than a whole period behind (a machine that slept) starts its schedule
// afresh instead of catching up. GSV is sent on three of every four cycles,
// each time as its whole group of messages (one kind, one pause); the count
// of those cycles belongs to the simulation. A cycle that finds no kind selected waits its period and goes
// on. A period of 0 sends without any pause, each cycle beginning when the
// one before it ends. The end position itself is never reported: a route of
// T seconds runs the cycles 1, 2, ... up to the last whole number below T,
// one simulated second per cycle whatever the period. A cycle is one
// receiver epoch: the UTC time of its start (the scheduled one, or at a
// period of 0 and after a fall behind the schedule the actual one) is read
// once as it begins, and its status text, every sentence and every
// HttpRecord carry that time and date, however the period spreads the
// sentences.
//
// For each sentence the engine logs it on the connection's logs, hands it to
// the window through the outbox and, when the window's "Send to this
// connection" is on, sends it through the connection's own thread-safe sends
// (an HTTP connection with the HttpRecord of the cycle). A phone that takes
// positions gets one position line in place of each kind's sentences, and
// an HTTP connection that forwards records one record per kind; a line sent on a
// multiplexer source while multiplexing runs (the routing state, read for
// every line sent) also goes to the outbox for the multiplexer. GGA, GSV and
// GSA carry the satellite settings of the whole run as they are when the
// cycle begins: the engine reads them once per cycle, so the three agree on
// the satellites in every cycle, and a change made while the simulation runs
// (a satellites dialog closed in any panel) shows in the next cycle. Before
// each cycle the engine hands over the step and the status text.
//
// Threads: the engine runs on its own worker thread and never touches a
// window or the program's context: it reads a copy of the panel's inputs
// (CSimulationInputs) once per cycle, a copy of the satellite settings
// (CSharedSatelliteDop) once per cycle that sends GGA, GSV or GSA, the
// routing state's atomic flags and the connection's atomic flags and
// transports, and reports through ISimulationSink. Start, Stop and the
// destructor belong to the owner's thread; RequestStop and IsRunning to any
// thread. Stop is a flag, a
// wake-up of any wait and a join: it always works and returns as soon as the
// sentence being sent is out. The connection, the inputs, the satellite
// settings, the routing state, the sink and the clock must outlive the
// engine, and the connection's transports must stay until Stop has returned;
// the engine keeps nothing of them after it. The engine is an
// IConnectionSender: attached to the connection manager, it is stopped
// (StopSending) before the connection's transports are.

#include <memory>

#include "ConnectionManager.h"
#include "RoutingState.h"
#include "SatelliteDopSettings.h"
#include "SimulatedSentences.h"
#include "SimulationClock.h"
#include "SimulationInputs.h"
#include "SimulationOutbox.h"
#include "WorkerThread.h"

class CSimulationEngine final : public IConnectionSender {
public:
    CSimulationEngine(CConnection& connection, std::shared_ptr<const CSimulationInputs> inputs,
                      const CSharedSatelliteDop& satellites, const CRoutingState& routing, ISimulationSink& sink,
                      ISimulationClock& clock = SystemSimulationClock());
    ~CSimulationEngine() override;
    CSimulationEngine(const CSimulationEngine&) = delete;
    CSimulationEngine& operator=(const CSimulationEngine&) = delete;

    // Starts a run on a new thread; the route, the speed and the tracking
    // mode are read once, when the run begins, the other inputs every
    // cycle. The
    // checks that may refuse a start are the caller's
    // (SimulationStartError). False while a run goes on or when no thread
    // can be made.
    bool Start();
    // Asks the run to end and wakes it from any wait; returns at once.
    void RequestStop();
    // RequestStop, then waits for the thread's end. Safe at any time, also
    // when nothing runs, and again.
    void Stop();
    // A run goes on (its thread has not ended).
    bool IsRunning() const { return m_oWorker.IsRunning(); }
    // Stop, for the connection manager.
    void StopSending() override { Stop(); }

    // The run's outbox; a new one for every run.
    std::shared_ptr<CSimulationOutbox> Outbox() const;

private:
    // The run's route, read once at its start: the state every step begins
    // from, the speed and the mode.
    struct Route {
        SimulationState start;
        double speedMph = 0.0;
        bool tracking = true;
    };

    void Run(CWorkerThread& worker, const std::shared_ptr<CSimulationOutbox>& outbox);
    // One step: the state handed over, then the send cycle; false when the
    // run was asked to stop.
    bool RunStep(CWorkerThread& worker, const std::shared_ptr<CSimulationOutbox>& outbox, const Route& route,
                 double latitude, double longitude, double travelled, ISimulationClock::TimePoint& cycleStart);
    // epoch is the UTC time that every sentence of the cycle carries.
    bool RunSendCycle(CWorkerThread& worker, const std::shared_ptr<CSimulationOutbox>& outbox,
                      const SimulationInputs& inputs, const SimulationState& state, std::time_t epoch,
                      ISimulationClock::TimePoint cycleStart, int period);
    // satellites is the cycle's one reading of the satellite settings.
    void BuildAndSend(int kind, const std::shared_ptr<CSimulationOutbox>& outbox, const SimulationInputs& inputs,
                      const SatelliteDopSettings& satellites, const SimulationState& state, std::time_t epoch);
    // Waits until the deadline; with a period of 0 only looks for a stop.
    bool Pause(CWorkerThread& worker, ISimulationClock::TimePoint deadline, int period);
    void Hand(const std::shared_ptr<CSimulationOutbox>& outbox, bool mustTell);

    CConnection& m_rConnection;
    std::shared_ptr<const CSimulationInputs> m_pInputs;
    const CSharedSatelliteDop& m_rSatellites;
    const CRoutingState& m_rRouting;
    ISimulationSink& m_rSink;
    ISimulationClock& m_rClock;
    // The thread's own: the sentence objects and the count of the cycles
    // that select GSV (1, 2 and 3 send it, 4 does not and starts again).
    CSimulatedSentences m_oSentences;
    int m_nGsvCycle = 0;
    CCurrentOutbox<CSimulationOutbox> m_oOutbox;
    CWorkerThread m_oWorker;
};
