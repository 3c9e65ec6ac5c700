// The simulation panel's life and its run: the engine made with the panel
// and ended before it, the button that starts and stops a run, and the
// engine's output shown on the GUI thread. (Its other jobs: see
// GPSSimulationPanel.h.)
//
// Threads: PostSimulationOutput runs on the engine's thread and only posts
// the outbox to the GUI thread (CallAfter); everything else runs there.

#include "GPSSimulationPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "Connection.h"
#include "ConnectionManager.h"
#include "GPSSimContext.h"
#include "SimulationEngine.h"
#include "SourcePanelHost.h"
#include "WorldMapCtrl.h"
#include "ui/DisplayText.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CGPSSimulationPanel, wxPanel)
    EVT_RADIOBUTTON(ID_SIM_SATELLITE_MAP_RADIO, CGPSSimulationPanel::OnSatelliteMap)
    EVT_RADIOBUTTON(ID_SIM_RAW_MAP_RADIO, CGPSSimulationPanel::OnRawMap)
    EVT_MENU(ID_MAP_PICK, CGPSSimulationPanel::OnMapPick)
    EVT_BUTTON(ID_SIM_SET_POSITIONS_BUTTON, CGPSSimulationPanel::OnSetPositions)
    EVT_COMMAND_SCROLL(ID_SIM_SPEED_SLIDER, CGPSSimulationPanel::OnSpeedSlider)
    EVT_RADIOBUTTON(ID_SIM_MPH_RADIO, CGPSSimulationPanel::OnSpeedUnit)
    EVT_RADIOBUTTON(ID_SIM_KPH_RADIO, CGPSSimulationPanel::OnSpeedUnit)
    EVT_RADIOBUTTON(ID_SIM_KNOTS_RADIO, CGPSSimulationPanel::OnSpeedUnit)
    EVT_CHECKBOX(ID_SIM_HIGH_SPEED_CHECK, CGPSSimulationPanel::OnHighSpeed)
    EVT_CHECKBOX(ID_SIM_MANUAL_SPEED_CHECK, CGPSSimulationPanel::OnManualSpeed)
    EVT_TEXT(ID_SIM_MANUAL_SPEED_TEXT, CGPSSimulationPanel::OnManualSpeedText)
    EVT_BUTTON(ID_SIM_SET_SATELLITES_BUTTON, CGPSSimulationPanel::OnSetSatellites)
    EVT_CHECKBOX(ID_SIM_GSV_CHECK, CGPSSimulationPanel::OnGsvBox)
    EVT_CHECKBOX(ID_SIM_GSA_CHECK, CGPSSimulationPanel::OnGsaBox)
    EVT_COMMAND_SCROLL(ID_SIM_PERIOD_SLIDER, CGPSSimulationPanel::OnPeriodSlider)
    EVT_BUTTON(ID_SIM_START_STOP_BUTTON, CGPSSimulationPanel::OnStartStopSimulation)
    EVT_CHECKBOX(ID_SIM_TRACKING_CHECK, CGPSSimulationPanel::OnTrackingMode)
wxEND_EVENT_TABLE()
// clang-format on

CGPSSimulationPanel::CGPSSimulationPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size,
                                         CConnection& connection, ISourcePanelHost* host,
                                         CConnectionManager* manager)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"), m_rConnection(connection),
      m_pHost(host), m_pManager(manager), m_pInputs(std::make_shared<CSimulationInputs>())
{
    SetBackgroundColour(*wxWHITE);
    BuildControls();
    SetSpeedRange(true);
    UpdateSpeedUnits(m_oSpeedSlider->GetValue());
    ISimulationSink& sink = *this;
    // The engine reads the satellite settings and the routing state, never
    // the context itself.
    const CGPSSimContext& context = TheContext();
    m_pEngine =
        std::make_unique<CSimulationEngine>(m_rConnection, m_pInputs, context.SatelliteDop(), context.Routing(), sink);
    if (m_pManager)
        m_pManager->AttachSender(m_rConnection, *m_pEngine);
}

CGPSSimulationPanel::~CGPSSimulationPanel()
{
    // The engine's thread reports to this panel: it ends before the panel.
    m_pEngine->Stop();
    if (m_pManager)
        m_pManager->DetachSender(m_rConnection, *m_pEngine);
}

// The engine's output --------------------------------------------------------

void CGPSSimulationPanel::PostSimulationOutput(std::shared_ptr<CSimulationOutbox> outbox)
{
    CallAfter([this, outbox] { TakeOutput(outbox); });
}

void CGPSSimulationPanel::TakeOutput(const std::shared_ptr<CSimulationOutbox>& outbox)
{
    SimulationOutput output = outbox->Take();
    PassOnSourceOutput(m_pHost, m_rConnection.m_sCaption, output.lines, output.multiplexed, output.status);
    if (output.step)
        ShowStep(*output.step);
    // A run stopped and started again may still report the end of the
    // earlier one: only the current run's end counts.
    if (output.finished && outbox == m_pEngine->Outbox())
        OnSimulationEnded();
}

void CGPSSimulationPanel::ShowStep(const SimulationStep& step)
{
    m_oLatitudeValue->SetLabel(ToDisplayText(step.position.latitude));
    m_oLongitudeValue->SetLabel(ToDisplayText(step.position.longitude));
    if (m_oWorldMap)
        m_oWorldMap->SetCurrentPoint(step.state.latitude, step.state.longitude, false);
    if (m_oManualSpeedCheck->GetValue())
        ShowManualSpeed();
}

void CGPSSimulationPanel::OnSimulationEnded()
{
    m_oStartStopButton->SetLabel(kStartSimulationLabel);
    m_bRunning = false;
}

// Start and stop -------------------------------------------------------------

void CGPSSimulationPanel::OnStartStopSimulation(wxCommandEvent&)
{
    if (m_bRunning || m_pEngine->IsRunning()) {
        StopSimulation();
        return;
    }
    const CGPSSimContext& context = TheContext();
    const std::string error = SimulationStartError(m_rConnection, m_pInputs->Get(), context.Routing().ForwardRunning(),
                                                   context.Routing().MuxRunning());
    if (!error.empty()) {
        context.ShowError(this, ToDisplayText(error));
        return;
    }
    if (!m_pEngine->Start()) {
        context.ShowError(this, "Error: GPS Simulation thread creation failed. Please retry");
        return;
    }
    m_oStartStopButton->SetLabel(kStopSimulationLabel);
    m_bRunning = true;
}

void CGPSSimulationPanel::StopSimulation()
{
    m_pEngine->Stop();
    OnSimulationEnded();
}
