// The main window's routing commands: data forwarding [IMUX] and the data
// multiplexer [MUX] (their settings dialogs, start and stop, the menu labels
// and the connections' routing flags), the multiplexed lines of the senders
// and the lines sent to all connections. The routing decisions are the
// connection manager's router (DataRouter.h); here the window gives it the
// settings and shows what it forwards. A start is refused while a
// destination runs a simulation or a playback, as its workspace's panels
// tell.
#include <optional>

#include <wx/menu.h>

#include "CommandIds.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionEvent.h"
#include "DataForwardDlg.h"
#include "DataMuxSettingsDlg.h"
#include "DataRouter.h"
#include "GPSSimContext.h"
#include "GPSSimMainFrame.h"
#include "MenuIds.h"
#include "TextCommandEvent.h"
#include "ui/DisplayText.h"

namespace {

void SetMenuLabel(wxMenuBar* bar, int id, const char* label)
{
    if (bar)
        if (wxMenuItem* item = bar->FindItem(id))
            item->SetItemLabel(label);
}

// The Tools menu's items of a routing: its Start/Stop item and its
// Settings item.
struct RoutingMenuItems {
    int start;
    int settings;
};

RoutingMenuItems MenuItemsOf(RoutingDirection direction)
{
    if (direction == RoutingDirection::Forward)
        return {ID_MENU_DATA_FORWARD_START, ID_MENU_DATA_FORWARD_SETTINGS};
    return {ID_MENU_MULTIPLEXER_START, ID_MENU_MULTIPLEXER_SETTINGS};
}

// Makes a routing run or stop: its state in the one place that keeps it,
// the label of its Start/Stop item and its Settings item, which is enabled
// only while it is stopped.
void SetRoutingRunning(wxMenuBar* bar, RoutingDirection direction, bool running)
{
    TheContext().Routing().Set(direction, running);
    const RoutingMenuItems items = MenuItemsOf(direction);
    SetMenuLabel(bar, items.start, running ? "Stop" : "Start");
    if (bar)
        if (wxMenuItem* item = bar->FindItem(items.settings))
            item->Enable(!running);
}

// Whether each connection runs a simulation or a playback, as the panels of
// its open workspace show it (a closed workspace runs neither). Read at
// once: the panels keep the states on this thread.
std::vector<ConnectionActivity> ActivitiesOf(const std::vector<CConnection*>& connections)
{
    std::vector<ConnectionActivity> activities;
    activities.reserve(connections.size());
    for (const CConnection* connection : connections) {
        ConnectionActivity activity{connection->GetCaption()};
        if (const CConnWorkspaceFrame* workspace = connection->m_bWorkspaceOpen ? connection->m_pWorkspace : nullptr) {
            activity.simulating = workspace->m_oSimulationPanel && workspace->m_oSimulationPanel->IsSimulationRunning();
            activity.playing = workspace->m_oPlaybackPanel && workspace->m_oPlaybackPanel->IsPlaying();
        }
        activities.push_back(std::move(activity));
    }
    return activities;
}

// Starts or stops a routing, unless refused with a box. A start is also
// refused while one of its destinations sends a simulation or a playback of
// its own. Whether it runs now; none when refused.
std::optional<bool> ToggleRouting(wxWindow* parent, wxMenuBar* bar, RoutingDirection direction,
                                  const DataMuxSettings& settings, const std::vector<CConnection*>& connections)
{
    const bool start = !TheContext().Routing().Running(direction);
    std::string refusal = ToggleRefusalText(direction, settings);
    if (refusal.empty() && start)
        refusal = BusyDestinationRefusalText(direction, settings, ActivitiesOf(connections));
    if (!refusal.empty()) {
        TheContext().ShowError(parent, ToDisplayText(refusal));
        return std::nullopt;
    }
    SetRoutingRunning(bar, direction, start);
    return start;
}

// Runs a routing's settings dialog, unless refused with a box. The dialog
// edits the record and is given the history.
template <typename RoutingDialog>
void RunRoutingDialog(wxWindow* parent, RoutingDirection direction, const std::vector<std::string>& captions,
                      DataMuxSettings& settings, CForwardHistory& history)
{
    const std::string refusal =
        SettingsRefusalText(direction, captions.size(), TheContext().Routing().Running(direction));
    if (!refusal.empty()) {
        TheContext().ShowError(parent, refusal);
        return;
    }
    RoutingDialog dialog(parent, captions, settings, history);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

std::vector<std::string> CaptionsOf(const std::vector<CConnection*>& connections)
{
    std::vector<std::string> captions;
    captions.reserve(connections.size());
    for (const CConnection* connection : connections)
        captions.push_back(connection->GetCaption());
    return captions;
}

} // namespace

void CGPSSimMainFrame::BindRoutingEvents()
{
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuDataForwardStart, this, ID_MENU_DATA_FORWARD_START);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnToggleDataForward, this, ID_ROUTING_FORWARD_TOGGLE);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnDataForwardSettings, this, ID_MENU_DATA_FORWARD_SETTINGS);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnToolDataForwardSettings, this, ID_ROUTING_FORWARD_SETTINGS);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuMultiplexerStart, this, ID_MENU_MULTIPLEXER_START);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnToggleMultiplexer, this, ID_ROUTING_MUX_TOGGLE);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMultiplexerSettings, this, ID_MENU_MULTIPLEXER_SETTINGS);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnToolMultiplexerSettings, this, ID_ROUTING_MUX_SETTINGS);
    for (int id : {int(ID_MENU_DATA_FORWARD_STOP), int(ID_ROUTING_FORWARD_STOP)})
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnClearForwardRunning, this, id);
    for (int id : {int(ID_MENU_MULTIPLEXER_STOP), int(ID_ROUTING_MUX_STOP)})
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnClearMuxRunning, this, id);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMultiplexedData, this, ID_MULTIPLEX_DATA);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnSendToAllConnections, this, ID_SEND_TO_ALL_CONNECTIONS);

    CDataRouter& router = m_oConnections.Router();
    router.SetHistory(&m_aForwardHistory);
    router.SetDisplay([this](const std::string& caption, const std::string& text) { ShowForwardedText(caption, text); });
}

void CGPSSimMainFrame::ShowForwardedText(const std::string& caption, const std::string& text)
{
    CConnection* connection = FindConnection(caption);
    if (connection && connection->m_bWorkspaceOpen && connection->m_pWorkspace)
        connection->m_pWorkspace->ShowForwardedData(text);
}

void CGPSSimMainFrame::UpdateForwardFlags()
{
    ::UpdateForwardFlags(m_oForwardSettings, m_oConnections.Connections());
}

void CGPSSimMainFrame::UpdateMultiplexFlags()
{
    ::UpdateMultiplexFlags(m_oMuxSettings, m_oConnections.Connections());
}

void CGPSSimMainFrame::UpdateRouting()
{
    m_oConnections.SetRoutingSettings(m_oForwardSettings, m_oMuxSettings, TheContext().Routing());
}

void CGPSSimMainFrame::OnToggleDataForward(wxCommandEvent&)
{
    if (!ToggleRouting(this, m_pMenuBar, RoutingDirection::Forward, m_oForwardSettings, m_oConnections.Connections()))
        return;
    UpdateForwardFlags();
    UpdateRouting();
}

void CGPSSimMainFrame::OnMenuDataForwardStart(wxCommandEvent& event)
{
    OnToggleDataForward(event);
}

void CGPSSimMainFrame::OnToggleMultiplexer(wxCommandEvent&)
{
    const std::optional<bool> running =
        ToggleRouting(this, m_pMenuBar, RoutingDirection::Multiplex, m_oMuxSettings, m_oConnections.Connections());
    if (!running)
        return;
    // Stopping leaves the sources' and the destination's flags as they are.
    if (*running)
        UpdateMultiplexFlags();
    UpdateRouting();
}

void CGPSSimMainFrame::OnMenuMultiplexerStart(wxCommandEvent& event)
{
    OnToggleMultiplexer(event);
}

void CGPSSimMainFrame::OnDataForwardSettings(wxCommandEvent&)
{
    RunRoutingDialog<CDataForwardDlg>(this, RoutingDirection::Forward, CaptionsOf(m_oConnections.Connections()),
                                      m_oForwardSettings, m_aForwardHistory);
    UpdateRouting();
}

void CGPSSimMainFrame::OnToolDataForwardSettings(wxCommandEvent& event)
{
    OnDataForwardSettings(event);
}

void CGPSSimMainFrame::OnMultiplexerSettings(wxCommandEvent&)
{
    RunRoutingDialog<CDataMuxSettingsDlg>(this, RoutingDirection::Multiplex, CaptionsOf(m_oConnections.Connections()),
                                          m_oMuxSettings, m_aMuxHistory);
    UpdateRouting();
}

void CGPSSimMainFrame::OnToolMultiplexerSettings(wxCommandEvent& event)
{
    OnMultiplexerSettings(event);
}

void CGPSSimMainFrame::OnClearForwardRunning(wxCommandEvent&)
{
    SetRoutingRunning(m_pMenuBar, RoutingDirection::Forward, false);
    UpdateRouting();
}

void CGPSSimMainFrame::OnClearMuxRunning(wxCommandEvent&)
{
    SetRoutingRunning(m_pMenuBar, RoutingDirection::Multiplex, false);
    UpdateRouting();
}

void CGPSSimMainFrame::OnMultiplexedData(wxCommandEvent& event)
{
    m_oConnections.Router().DeliverMultiplexed(CommandEventBytes(event));
}

void CGPSSimMainFrame::OnSendToAllConnections(wxCommandEvent& event)
{
    const std::string line = CommandEventBytes(event);
    // The sending workspace showed the line as it sent it: only the others
    // echo it.
    const std::string sender = EventConnectionCaption(event);
    for (CConnection* connection : SendToAllConnections(m_oConnections.Connections(), line)) {
        if (connection->m_bWorkspaceOpen && connection->m_pWorkspace && connection->GetCaption() != sender)
            connection->m_pWorkspace->EchoSentLine(line);
    }
}
