#include "SimulationEngine.h"

#include "Connection.h"
#include "ConnectionSend.h"
#include "GreatCircle.h"
#include "SimulationRecords.h"
#include "WorkspaceLog.h"

namespace {

using TimePoint = ISimulationClock::TimePoint;

std::chrono::milliseconds Ms(int period)
{
    return std::chrono::milliseconds(period);
}

} // namespace

CSimulationEngine::CSimulationEngine(CConnection& connection, std::shared_ptr<const CSimulationInputs> inputs,
                                     const CSharedSatelliteDop& satellites, const CRoutingState& routing,
                                     ISimulationSink& sink, ISimulationClock& clock)
    : m_rConnection(connection), m_pInputs(std::move(inputs)), m_rSatellites(satellites), m_rRouting(routing),
      m_rSink(sink), m_rClock(clock)
{
}

CSimulationEngine::~CSimulationEngine()
{
    Stop();
}

bool CSimulationEngine::Start()
{
    if (m_oWorker.IsRunning())
        return false;
    m_oWorker.Join(); // a run that ended by itself
    auto outbox = m_oOutbox.Renew();
    m_nGsvCycle = 0;
    return m_oWorker.Start([this, outbox](CWorkerThread& worker) { Run(worker, outbox); }, "simulation");
}

void CSimulationEngine::RequestStop()
{
    m_oWorker.RequestStop();
    m_oOutbox.Interrupt();
}

void CSimulationEngine::Stop()
{
    RequestStop();
    m_oWorker.Join();
}

std::shared_ptr<CSimulationOutbox> CSimulationEngine::Outbox() const
{
    return m_oOutbox.Get();
}

void CSimulationEngine::Hand(const std::shared_ptr<CSimulationOutbox>& outbox, bool mustTell)
{
    if (mustTell)
        m_rSink.PostSimulationOutput(outbox);
}

void CSimulationEngine::Run(CWorkerThread& worker, const std::shared_ptr<CSimulationOutbox>& outbox)
{
    const SimulationInputs inputs = m_pInputs->Get();
    Route route;
    SimulationState& s = route.start;
    s.startLatitude = inputs.startLatitude;
    s.startLongitude = inputs.startLongitude;
    s.endLatitude = inputs.endLatitude;
    s.endLongitude = inputs.endLongitude;
    const GeoPoint midpoint = GreatCircleMidpoint(s.startLongitude, s.startLatitude, s.endLongitude, s.endLatitude);
    s.midLatitude = midpoint.latitude;
    s.midLongitude = midpoint.longitude;
    s.bearing = InitialBearing(s.startLongitude, s.startLatitude, s.endLongitude, s.endLatitude);
    s.totalMiles = HaversineMiles(s.startLongitude, s.startLatitude, s.endLongitude, s.endLatitude);
    route.speedMph = inputs.speedMph;
    route.tracking = inputs.tracking;

    TimePoint cycleStart = m_rClock.Now();
    if (route.tracking) {
        const double seconds = TravelSeconds(route.speedMph, s.totalMiles);
        for (double k = 1.0; k < seconds && !worker.StopRequested(); k += 1.0) {
            const double travelled = TravelledMiles(route.speedMph, k);
            const GeoPoint at = DestinationPoint(s.startLongitude, s.startLatitude, s.bearing, travelled);
            if (!RunStep(worker, outbox, route, at.latitude, at.longitude, travelled, cycleStart))
                break;
        }
    } else {
        while (!worker.StopRequested()) {
            if (!RunStep(worker, outbox, route, s.startLatitude, NormalizeLongitude(s.startLongitude), 0.0,
                         cycleStart))
                break;
        }
    }
    Hand(outbox, outbox->Finish());
}

bool CSimulationEngine::RunStep(CWorkerThread& worker, const std::shared_ptr<CSimulationOutbox>& outbox,
                                const Route& route, double latitude, double longitude, double travelled,
                                TimePoint& cycleStart)
{
    const SimulationInputs inputs = m_pInputs->Get();
    const int period = std::max(0, inputs.periodMs);
    // A cycle begins when its period's schedule says, unless the run has
    // fallen more than a period behind it (a machine that slept, sentences
    // that take longer than the period): then it starts afresh from now. At
    // a period of 0 the schedule never moves, so every cycle begins when it
    // actually starts.
    const TimePoint now = m_rClock.Now();
    if (period == 0 || now - cycleStart > Ms(period))
        cycleStart = now;

    SimulationState state = route.start;
    state.latitude = latitude;
    state.longitude = longitude;
    state.travelledMiles = travelled;
    // The receiver moves along the great circle to the end, so its course
    // over ground is the bearing from where it is to the end (for a fixed
    // receiver, from the start); it heads that way too.
    state.course = InitialBearing(longitude, latitude, state.endLongitude, state.endLatitude);
    state.heading = state.course;

    // One receiver epoch: the status text and every sentence of the cycle
    // carry the UTC time of the cycle's start, however long it takes to send.
    const std::time_t epoch = m_rClock.UtcAt(cycleStart);
    SimulationStep step{state, FormatDmsPosition(latitude, longitude)};
    Hand(outbox, outbox->SetStep(step, BuildStatusText(state, inputs, epoch)));

    const bool goOn = RunSendCycle(worker, outbox, inputs, state, epoch, cycleStart, period);
    // The next cycle is due one period after this one began.
    cycleStart += Ms(period);
    return goOn;
}

bool CSimulationEngine::Pause(CWorkerThread& worker, TimePoint deadline, int period)
{
    if (period == 0)
        return !worker.StopRequested();
    return m_rClock.SleepUntil(deadline, worker);
}

bool CSimulationEngine::RunSendCycle(CWorkerThread& worker, const std::shared_ptr<CSimulationOutbox>& outbox,
                                     const SimulationInputs& inputs, const SimulationState& state,
                                     std::time_t epoch, TimePoint cycleStart, int period)
{
    const SentenceSelection selection = m_rConnection.m_oSentences;
    const int count = CountSelectedSentences(selection, inputs);
    const TimePoint cycleEnd = cycleStart + Ms(period);
    if (count == 0)
        return Pause(worker, cycleEnd, period);

    const int slice = period / count;
    const struct {
        int kind;
        bool selected;
    } kinds[] = {
        {NMEA_OUTPUT_RMC, selection.m_bRmc}, {NMEA_OUTPUT_VTG, selection.m_bVtg}, {NMEA_OUTPUT_ZDA, selection.m_bZda},
        {NMEA_OUTPUT_GGA, selection.m_bGga}, {NMEA_OUTPUT_GSV, inputs.gsv},       {NMEA_OUTPUT_GLL, selection.m_bGll},
        {NMEA_OUTPUT_GSA, inputs.gsa},       {NMEA_OUTPUT_HDT, selection.m_bHdt},
    };
    // One reading of the satellites for the whole cycle: GGA counts the
    // satellites that GSV lists and GSA reports in use, so a satellites
    // dialog closed in another panel while the cycle goes on shows from the
    // next cycle in all three at once.
    SatelliteDopSettings satellites;
    if (selection.m_bGga || inputs.gsv || inputs.gsa)
        satellites = m_rSatellites.Get();
    TimePoint deadline = cycleStart;
    for (const auto& entry : kinds) {
        if (entry.selected) {
            bool send = true;
            if (entry.kind == NMEA_OUTPUT_GSV && ++m_nGsvCycle == 4) {
                // Every fourth cycle sends no GSV; its slice stays in the
                // cycle's remainder.
                m_nGsvCycle = 0;
                send = false;
            }
            if (send) {
                BuildAndSend(entry.kind, outbox, inputs, satellites, state, epoch);
                deadline += Ms(slice);
                if (slice > 0 && !Pause(worker, deadline, period))
                    return false;
            }
        }
        if (worker.StopRequested())
            return false;
    }
    return Pause(worker, cycleEnd, period);
}

void CSimulationEngine::BuildAndSend(int kind, const std::shared_ptr<CSimulationOutbox>& outbox,
                                     const SimulationInputs& inputs, const SatelliteDopSettings& satellites,
                                     const SimulationState& state, std::time_t epoch)
{
    const std::string text = m_oSentences.BuildSentenceByType(kind, {state, inputs, satellites, epoch});
    if (text.empty())
        return;
    // A GSV group goes out whole, one sentence after another. A phone that
    // takes positions gets one position line for the kind, and an HTTP
    // connection that forwards records one record: what stands for the kind
    // is sent once, however many sentences it has.
    std::vector<std::string> lines;
    if (m_rConnection.m_nType == CONN_ANDROID && !m_rConnection.m_bAndroidNmea)
        lines.push_back(BluetoothPositionLine(state.latitude, state.longitude, inputs.altitude));
    else
        lines = SplitSentences(text);
    const bool onePerKind = m_rConnection.m_nType == CONN_HTTP && !m_rConnection.m_bHttpNmea;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        LogAndDescribe(m_rConnection, line);
        Hand(outbox, outbox->AddLine(line));
        outbox->WaitForRoom();

        if (!inputs.sendToConnection || (onePerKind && i > 0))
            continue;
        const bool sent =
            SendSimulatedLine(m_rConnection, line, [&] { return BuildHttpRecord(state, inputs, epoch); });
        if (sent && IsMultiplexed(m_rConnection, m_rRouting.MuxRunning())) {
            Hand(outbox, outbox->AddMultiplexed(line));
            outbox->WaitForRoom();
        }
    }
}
