#include "GPSSimView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "DialogHandlers.h"
#include "GPSSimContext.h"

wxIMPLEMENT_DYNAMIC_CLASS(CGPSSimView, wxFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(CGPSSimView, wxFrame)
    // Mouse and close: 5 entries.
    EVT_LEFT_DCLICK(CGPSSimView::OnIgnoreMouse)
    EVT_LEFT_DOWN(CGPSSimView::OnIgnoreMouse)
    EVT_MOTION(CGPSSimView::OnIgnoreMouse)
    EVT_LEFT_UP(CGPSSimView::OnLeftUpReleaseCapture)
    EVT_CLOSE(CGPSSimView::OnClose)
    // Buttons: 19 entries.
    EVT_BUTTON(ID_VIEW_CLOSE, CGPSSimView::OnCloseForceButton)
    EVT_BUTTON(ID_VIEW_CLOSE_2, CGPSSimView::OnCloseForceButton)
    EVT_BUTTON(ID_VIEW_CLOSE_3, CGPSSimView::OnCloseForceButton)
    EVT_BUTTON(ID_VIEW_MINIMIZE, CGPSSimView::OnMinimizeButton)
    EVT_BUTTON(ID_VIEW_SEND, CGPSSimView::OnSend)
    EVT_BUTTON(ID_VIEW_COM_CONNECT, CGPSSimView::OnComConnect)
    EVT_BUTTON(ID_VIEW_COM_CUSTOMIZE, CGPSSimView::OnComCustomize)
    EVT_BUTTON(ID_VIEW_CHOOSE_SEND_FILE, CGPSSimView::OnChooseSendFile)
    EVT_BUTTON(ID_VIEW_CHOOSE_LOG_FILE, CGPSSimView::OnChooseLogFile)
    EVT_BUTTON(ID_VIEW_LOAD_FILE, CGPSSimView::OnLoadFile)
    EVT_BUTTON(ID_VIEW_LINK_BUTTON, CGPSSimView::OnLinkButton)
    EVT_BUTTON(ID_VIEW_CLEAR_OUTPUT, CGPSSimView::OnClearOutput)
    EVT_BUTTON(ID_VIEW_RAW_NMEA, CGPSSimView::OnRawNmeaView)
    EVT_BUTTON(ID_VIEW_GSV_SATELLITES, CGPSSimView::OnGsvSatellites)
    EVT_BUTTON(ID_VIEW_GSA_SATELLITES, CGPSSimView::OnGsaSatellites)
    EVT_BUTTON(ID_VIEW_WAYPOINT_NAMES, CGPSSimView::OnWaypointNames)
    EVT_BUTTON(ID_VIEW_IGNORED_BUTTON_1, CGPSSimView::OnIgnoreCommand)
    EVT_BUTTON(ID_VIEW_IGNORED_BUTTON_2, CGPSSimView::OnIgnoreCommand)
    EVT_BUTTON(ID_VIEW_NO_ACTION_BUTTON, CGPSSimView::OnNoAction)
    // Checkboxes: 12 entries.
    EVT_CHECKBOX(ID_VIEW_OPTION_CHECK, CGPSSimView::OnOptionCheck)
    EVT_CHECKBOX(ID_VIEW_IGNORED_CHECK_1, CGPSSimView::OnIgnoreCommand)
    EVT_CHECKBOX(ID_VIEW_IGNORED_CHECK_2, CGPSSimView::OnIgnoreCommand)
    EVT_CHECKBOX(ID_VIEW_IGNORED_CHECK_3, CGPSSimView::OnIgnoreCommand)
    EVT_CHECKBOX(ID_VIEW_TCPIP_CHECK, CGPSSimView::OnTcpIpCheck)
    EVT_CHECKBOX(ID_VIEW_COM_CHECK, CGPSSimView::OnComCheck)
    EVT_CHECKBOX(ID_VIEW_SERVER_REPEAT, CGPSSimView::OnServerRepeatCheck)
    EVT_CHECKBOX(ID_VIEW_COM_REPEAT, CGPSSimView::OnComRepeatCheck)
    EVT_CHECKBOX(ID_VIEW_COM_TO_TCP, CGPSSimView::OnComToTcpBridgeCheck)
    EVT_CHECKBOX(ID_VIEW_TCP_TO_COM, CGPSSimView::OnTcpToComBridgeCheck)
    EVT_CHECKBOX(ID_VIEW_TIME1_CHECK, CGPSSimView::OnTimeOverride1Check)
    EVT_CHECKBOX(ID_VIEW_TIME2_CHECK, CGPSSimView::OnTimeOverride2Check)
    // Radio buttons: 10 entries.
    EVT_RADIOBUTTON(ID_VIEW_MODE_BUILDER_RADIO, CGPSSimView::OnSendModeRadio)
    EVT_RADIOBUTTON(ID_VIEW_MODE_TEXT_RADIO, CGPSSimView::OnSendModeRadio)
    EVT_RADIOBUTTON(ID_VIEW_MODE_SENTENCES_RADIO, CGPSSimView::OnSendModeRadio)
    EVT_RADIOBUTTON(ID_VIEW_MODE_RECEIVE_RADIO, CGPSSimView::OnSendModeRadio)
    EVT_RADIOBUTTON(ID_VIEW_MODE_LOG_RADIO, CGPSSimView::OnSendModeRadio)
    EVT_RADIOBUTTON(ID_VIEW_PANEL_A_RADIO, CGPSSimView::OnShowPanelA)
    EVT_RADIOBUTTON(ID_VIEW_PANEL_A_RADIO_2, CGPSSimView::OnShowPanelA)
    EVT_RADIOBUTTON(ID_VIEW_PANEL_B_RADIO, CGPSSimView::OnShowPanelB)
    EVT_RADIOBUTTON(ID_VIEW_CLIENT_RADIO, CGPSSimView::OnClientRadio)
    EVT_RADIOBUTTON(ID_VIEW_SERVER_RADIO, CGPSSimView::OnServerRadio)
    // Commands: 9 entries.
    EVT_MENU(ID_MAP_POINT_ADDED, CGPSSimView::OnNoAction)
    EVT_MENU(ID_VIEW_IGNORED, CGPSSimView::OnNoAction)
    EVT_MENU(ID_REFRESH_VIEW_PLOT, CGPSSimView::OnRefreshPlot)
    EVT_MENU(ID_REFRESH_VIEW_MAP, CGPSSimView::OnRefreshMap)
    EVT_MENU(ID_VIEW_MANUAL_POSITION, CGPSSimView::ShowManualLatLonDlg)
    EVT_MENU(ID_VIEW_COM_DATA, CGPSSimView::OnComDataReceived)
    EVT_MENU(ID_VIEW_BUILD_SENTENCES, CGPSSimView::BuildNmeaSentences)
    EVT_MENU(ID_VIEW_SOCKET_EVENT, CGPSSimView::OnSocketEvent)
    EVT_MENU(ID_VIEW_TCP_DATA, CGPSSimView::OnSocketText)
    // Text changed: 31 entries.
    EVT_TEXT(ID_VIEW_GGA_STATION, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_GGA_HDOP, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_RMC_SPEED, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_RMC_COURSE, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_GGA_ALTITUDE, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_GGA_GEOID, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_RMC_VARIATION, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_GGA_AGE, CGPSSimView::OnFilteredText)
    EVT_TEXT(6070, CGPSSimView::OnFilteredText)
    EVT_TEXT(6072, CGPSSimView::OnFilteredText)
    EVT_TEXT(6073, CGPSSimView::OnFilteredText)
    EVT_TEXT(6074, CGPSSimView::OnFilteredText)
    EVT_TEXT(6075, CGPSSimView::OnFilteredText)
    EVT_TEXT(6076, CGPSSimView::OnFilteredText)
    EVT_TEXT(6077, CGPSSimView::OnFilteredText)
    EVT_TEXT(6078, CGPSSimView::OnFilteredText)
    EVT_TEXT(6079, CGPSSimView::OnFilteredText)
    EVT_TEXT(6080, CGPSSimView::OnFilteredText)
    EVT_TEXT(6082, CGPSSimView::OnFilteredText)
    EVT_TEXT(6083, CGPSSimView::OnFilteredText)
    EVT_TEXT(6084, CGPSSimView::OnFilteredText)
    EVT_TEXT(6085, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_PORT_TEXT, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_SERVER_IP_TEXT, CGPSSimView::OnFilteredText)
    EVT_TEXT(ID_VIEW_TIME1_HOUR, CGPSSimView::OnHourText)
    EVT_TEXT(ID_VIEW_TIME2_HOUR, CGPSSimView::OnHourText)
    EVT_TEXT(ID_VIEW_TIME1_MINUTE, CGPSSimView::OnMinuteText)
    EVT_TEXT(ID_VIEW_TIME2_MINUTE, CGPSSimView::OnMinuteText)
    EVT_TEXT(ID_VIEW_TIME1_SECOND, CGPSSimView::OnSecondText)
    EVT_TEXT(ID_VIEW_TIME2_SECOND, CGPSSimView::OnSecondText)
    EVT_TEXT(ID_VIEW_IGNORED_TEXT, CGPSSimView::OnIgnoreCommand)
wxEND_EVENT_TABLE()
// clang-format on

void LinkGPSSimView() {}

CGPSSimView::CGPSSimView()
{
    // The socket library needs no start-up reference here: the platform's
    // sockets are always available.
    TheContext().m_nLegacyDisplayMode = VIEW_MODE_TEXT;
    InitLinks();
}

CGPSSimView::~CGPSSimView()
{
    // The threads use the view: they end before any member goes.
    StopSendThreads();
    m_pLinks.reset();
}

int CGPSSimView::EventTableEntryCount()
{
    int count = 0;
    while (sm_eventTableEntries[count].m_fn != nullptr)
        ++count;
    return count;
}

bool CGPSSimView::Create(wxWindow* parent, wxWindowID id, const wxString& title)
{
    if (!wxFrame::Create(parent, id, title, wxDefaultPosition, wxDefaultSize))
        return false;
    CreateControls();
    return true;
}

bool CGPSSimView::IsConnected() const
{
    return m_bComConnected || m_bServerStarted || m_bClientConnected;
}

bool CGPSSimView::OnManualPosition()
{
    return true;
}

void CGPSSimView::OnClose(wxCloseEvent&)
{
    // The send threads use the links: they end first.
    StopSendThreads();
    if (m_bServerStarted)
        StopServer();
    if (m_bClientConnected)
        DisconnectClient();
    if (m_bComConnected)
        CloseComPort();
    Destroy();
}

void CGPSSimView::OnCloseForceButton(wxCommandEvent& event)
{
    OnCloseForce(*this, event);
}

void CGPSSimView::OnIgnoreMouse(wxMouseEvent& event)
{
    OnIgnoreEvent(event);
}

void CGPSSimView::OnIgnoreCommand(wxCommandEvent& event)
{
    OnIgnoreEvent(event);
}

void CGPSSimView::OnNoAction(wxCommandEvent&) {}

void CGPSSimView::OnLeftUpReleaseCapture(wxMouseEvent&)
{
    if (HasCapture())
        ReleaseMouse();
}

void CGPSSimView::CreateControls()
{
}
