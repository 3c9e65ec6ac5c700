/*
 * Builds and runs the legacy simulation frame with wxWidgets. A static event table routes each
 * control id, mouse event and posted command to a handler; many handlers are thin forwards to
 * shared helpers or do nothing. The constructor sets the context's send-mode mirror to text mode,
 * sets up the links and hooks the connect busy state to the view. Create then makes the frame, and
 * CreateControls lays out the link groups, the mode radios, the stacked mode panels (only one
 * shows), the output views and the button row. Closing and destruction stop the connect work and
 * the send threads before any link or member goes.
 */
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
#include "GPSSimViewReporter.h"
#include "LegacyWindows.h"

// The dynamic-class macro lets the frame be created from its class information, which needs the
// default constructor below.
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

// The mode mirror starts at text mode, which matches the text panel that CreateControls shows and
// the text radio that opens its group.
CGPSSimView::CGPSSimView()
{
    // The socket library needs no start-up reference here: the platform's
    // sockets are always available.
    TheContext().m_nLegacyDisplayMode = VIEW_MODE_TEXT;
    InitLinks();
    // The lambda captures this, so the busy handler must not fire after the view is gone; both
    // OnClose and the destructor stop m_oConnects first.
    m_oConnects.SetBusyHandler([this](bool connecting) { ShowConnecting(connecting); });
}

// The connect work stops first, then the send threads, and only then are the links released, since
// the threads use them.
CGPSSimView::~CGPSSimView()
{
    // The threads use the view: they end before any member goes.
    m_oConnects.Stop();
    StopSendThreads();
    m_pLinks.reset();
}

// Walks the table that the event-table macros built until it reaches the terminating entry, whose
// function is null. With the table above this is 5 + 19 + 12 + 10 + 9 + 31 = 86 entries.
int CGPSSimView::EventTableEntryCount()
{
    int count = 0;
    while (sm_eventTableEntries[count].m_fn != nullptr)
        ++count;
    return count;
}

// The controls are children of the frame, so they can be built only after wxFrame::Create
// succeeds; on failure no control exists and false is returned.
bool CGPSSimView::Create(wxWindow* parent, wxWindowID id, const wxString& title)
{
    if (!wxFrame::Create(parent, id, title, wxDefaultPosition, wxDefaultSize))
        return false;
    CreateControls();
    return true;
}

bool CGPSSimView::IsConnected() const
{
    // True while any of the three links is open: the COM port, a started server or a connected
    // client.
    return m_bComConnected || m_bServerStarted || m_bClientConnected;
}

bool CGPSSimView::OnManualPosition()
{
    return true;
}

// Handles the close without skipping the event: each open link is shut, and Destroy removes the
// frame itself.
void CGPSSimView::OnClose(wxCloseEvent&)
{
    // A connect under way is called off; the send threads use the links:
    // they end first.
    m_oConnects.Stop();
    // Stopping the threads before the links close keeps them from writing to a port or socket as
    // it goes away.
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

// Handling a command without calling Skip marks it as processed, so it does not travel on to the
// parent window.
void CGPSSimView::OnNoAction(wxCommandEvent&) {}

void CGPSSimView::OnLeftUpReleaseCapture(wxMouseEvent& event)
{
    ReleaseCaptureOnLeftUp(*this, event);
}

namespace {

// Copies each text, in order, into the array that the wxChoice constructor takes.
wxArrayString Choices(std::initializer_list<const char*> texts)
{
    wxArrayString items;
    for (const char* text : texts)
        items.Add(text);
    return items;
}

// A choice holding the texts with the first one selected.
wxChoice* NewChoice(wxWindow* parent, std::initializer_list<const char*> texts, int selection = 0)
{
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, Choices(texts));
    choice->SetSelection(selection);
    return choice;
}

// The views are read-only multiline rich texts. A width of -1 leaves the width to the sizer, and
// the default height is 90 pixels.
wxTextCtrl* NewOutputView(wxWindow* parent, const wxSize& size = wxSize(-1, 90))
{
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, size,
                          wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
}

// The id ties the text to its EVT_TEXT entry, so typing in it reaches the filter or time handler
// for that id.
wxTextCtrl* NewNumberText(wxWindow* parent, int id, const char* text, int width = 60)
{
    return new wxTextCtrl(parent, id, text, wxDefaultPosition, wxSize(width, -1));
}

// A label and a control in a horizontal row.
void AddLabelled(wxSizer* row, wxWindow* parent, const char* label, wxWindow* control)
{
    // The label and the control share one row, both centred vertically, with 5 pixels before the
    // label and 3 around the control.
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
}

// Shared by the server repeat, COM repeat and log pause choices; each of them selects index 3,
// "1000".
constexpr std::initializer_list<const char*> kIntervals = {"100", "250", "500", "1000", "2000", "5000"};

} // namespace

void CGPSSimView::CreateControls()
{
    auto* root = new wxPanel(this);
    auto* top = new wxBoxSizer(wxVERTICAL);

    // The links: TCP/IP on the left, the COM port on the right.
    auto* links = new wxBoxSizer(wxHORIZONTAL);
    // Controls inside a static-box sizer are parented to its box, so each is created with tcpBox
    // or comBox as parent.
    auto* tcp = new wxStaticBoxSizer(wxVERTICAL, root, "TCP/IP");
    wxWindow* tcpBox = tcp->GetStaticBox();
    m_oTcpIpCheck = new wxCheckBox(tcpBox, ID_VIEW_TCPIP_CHECK, "Enable TCP/IP");
    tcp->Add(m_oTcpIpCheck, 0, wxALL, 3);
    auto* tcpMode = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a new radio group, so Client and Server exclude each other but not the
    // send-mode radios.
    m_oClientRadio = new wxRadioButton(tcpBox, ID_VIEW_CLIENT_RADIO, "Client", wxDefaultPosition, wxDefaultSize,
                                       wxRB_GROUP);
    m_oServerRadio = new wxRadioButton(tcpBox, ID_VIEW_SERVER_RADIO, "Server");
    tcpMode->Add(m_oClientRadio, 0, wxALL, 3);
    tcpMode->Add(m_oServerRadio, 0, wxALL, 3);
    tcp->Add(tcpMode);
    auto* address = new wxBoxSizer(wxHORIZONTAL);
    m_oServerIpText = NewNumberText(tcpBox, ID_VIEW_SERVER_IP_TEXT, "127.0.0.1", 110);
    m_oPortText = NewNumberText(tcpBox, ID_VIEW_PORT_TEXT, "10110", 60);
    AddLabelled(address, tcpBox, "Server IP:", m_oServerIpText);
    AddLabelled(address, tcpBox, "Port:", m_oPortText);
    tcp->Add(address);
    auto* tcpButtons = new wxBoxSizer(wxHORIZONTAL);
    m_oLinkButton = new wxButton(tcpBox, ID_VIEW_LINK_BUTTON, "Connect");
    tcpButtons->Add(m_oLinkButton, 0, wxALL, 3);
    m_oServerRepeatCheck = new wxCheckBox(tcpBox, ID_VIEW_SERVER_REPEAT, "Repeat every (ms)");
    m_oServerRepeatInterval = NewChoice(tcpBox, kIntervals, 3);
    tcpButtons->Add(m_oServerRepeatCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    tcpButtons->Add(m_oServerRepeatInterval, 0, wxALL, 3);
    tcp->Add(tcpButtons);
    links->Add(tcp, 1, wxEXPAND | wxALL, 4);

    auto* com = new wxStaticBoxSizer(wxVERTICAL, root, "COM Port");
    wxWindow* comBox = com->GetStaticBox();
    m_oComCheck = new wxCheckBox(comBox, ID_VIEW_COM_CHECK, "Enable COM Port");
    com->Add(m_oComCheck, 0, wxALL, 3);
    auto* comSettings = new wxBoxSizer(wxHORIZONTAL);
    m_oComPortChoice = NewChoice(comBox, {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"});
    m_oBaudChoice = NewChoice(comBox, {"4800", "9600", "19200", "38400", "57600", "115200"});
    // Index 3 of the data bits selects "8"; the other COM choices start at their first item.
    m_oDataBitsChoice = NewChoice(comBox, {"5", "6", "7", "8"}, 3);
    m_oParityChoice = NewChoice(comBox, {"None", "Odd", "Even", "Mark", "Space"});
    m_oStopBitsChoice = NewChoice(comBox, {"1", "1.5", "2"});
    AddLabelled(comSettings, comBox, "Port:", m_oComPortChoice);
    AddLabelled(comSettings, comBox, "Baud:", m_oBaudChoice);
    AddLabelled(comSettings, comBox, "Data:", m_oDataBitsChoice);
    AddLabelled(comSettings, comBox, "Parity:", m_oParityChoice);
    AddLabelled(comSettings, comBox, "Stop:", m_oStopBitsChoice);
    com->Add(comSettings);
    auto* comButtons = new wxBoxSizer(wxHORIZONTAL);
    m_oComConnectButton = new wxButton(comBox, ID_VIEW_COM_CONNECT, "Connect");
    m_oComCustomizeButton = new wxButton(comBox, ID_VIEW_COM_CUSTOMIZE, "Customize...");
    m_oComRepeatCheck = new wxCheckBox(comBox, ID_VIEW_COM_REPEAT, "Repeat every (ms)");
    m_oComRepeatInterval = NewChoice(comBox, kIntervals, 3);
    comButtons->Add(m_oComConnectButton, 0, wxALL, 3);
    comButtons->Add(m_oComCustomizeButton, 0, wxALL, 3);
    comButtons->Add(m_oComRepeatCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    comButtons->Add(m_oComRepeatInterval, 0, wxALL, 3);
    com->Add(comButtons);
    auto* bridges = new wxBoxSizer(wxHORIZONTAL);
    m_oComToTcpCheck = new wxCheckBox(comBox, ID_VIEW_COM_TO_TCP, "COM Port to TCP IP");
    m_oTcpToComCheck = new wxCheckBox(comBox, ID_VIEW_TCP_TO_COM, "TCP IP to COM Port");
    bridges->Add(m_oComToTcpCheck, 0, wxALL, 3);
    bridges->Add(m_oTcpToComCheck, 0, wxALL, 3);
    com->Add(bridges);
    links->Add(com, 1, wxEXPAND | wxALL, 4);
    top->Add(links, 0, wxEXPAND);

    // The send modes.
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    modes->Add(new wxStaticText(root, wxID_ANY, "Send:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Listed in display order, not enum order, so the values in the ModeRadio table, not this
    // order, decide which mode each radio selects.
    const std::pair<int, const char*> modeRadios[] = {
        {ID_VIEW_MODE_TEXT_RADIO, "Text / File"},
        {ID_VIEW_MODE_SENTENCES_RADIO, "Sentence Set"},
        {ID_VIEW_MODE_BUILDER_RADIO, "Sentence Builder"},
        {ID_VIEW_MODE_LOG_RADIO, "NMEA Log"},
        {ID_VIEW_MODE_RECEIVE_RADIO, "Receive Only"},
    };
    bool first = true;
    for (const auto& [id, label] : modeRadios) {
        // Only the first radio, Text / File, carries wxRB_GROUP, so the five form one group that
        // ends before the next group flag.
        modes->Add(new wxRadioButton(root, id, label, wxDefaultPosition, wxDefaultSize, first ? wxRB_GROUP : 0), 0,
                   wxALL, 5);
        first = false;
    }
    top->Add(modes);

    auto* panels = new wxBoxSizer(wxVERTICAL);
    // Every panel is added with proportion 1 to one vertical sizer; showing only one of them lets
    // it fill the space.
    for (wxPanel*& panel : m_oModePanels) {
        panel = new wxPanel(root);
        panels->Add(panel, 1, wxEXPAND);
    }

    // VIEW_MODE_TEXT: typed text or a file.
    {
        // Each block fetches its panel through PanelOfSendMode, so the panel order follows the
        // mode values; text mode is panel 0.
        wxPanel* panel = m_oModePanels[PanelOfSendMode(VIEW_MODE_TEXT)];
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_oTextToSend = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 60),
                                       wxTE_MULTILINE | wxTE_RICH2);
        sizer->Add(new wxStaticText(panel, wxID_ANY, "Text to send:"), 0, wxLEFT | wxTOP, 4);
        sizer->Add(m_oTextToSend, 0, wxEXPAND | wxALL, 4);
        auto* options = new wxBoxSizer(wxHORIZONTAL);
        m_oAppendCrCheck = new wxCheckBox(panel, wxID_ANY, "Append CR");
        options->Add(m_oAppendCrCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        // These boxes keep no pointer; their ids route them to OnIgnoreCommand.
        options->Add(new wxCheckBox(panel, ID_VIEW_IGNORED_CHECK_1, "Echo"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        options->Add(new wxCheckBox(panel, ID_VIEW_IGNORED_CHECK_2, "Hex"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        options->Add(new wxCheckBox(panel, ID_VIEW_IGNORED_CHECK_3, "Time Stamp"), 0,
                     wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_oSendFileCheck = new wxCheckBox(panel, wxID_ANY, "Send File:");
        m_oSendFilePath = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(220, -1));
        options->Add(m_oSendFileCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        options->Add(m_oSendFilePath, 1, wxALL, 3);
        options->Add(new wxButton(panel, ID_VIEW_CHOOSE_SEND_FILE, "..."), 0, wxALL, 3);
        sizer->Add(options, 0, wxEXPAND);
        m_oTextSentView = NewOutputView(panel);
        sizer->Add(new wxStaticText(panel, wxID_ANY, "Sent:"), 0, wxLEFT, 4);
        sizer->Add(m_oTextSentView, 1, wxEXPAND | wxALL, 4);
        panel->SetSizer(sizer);
    }

    // VIEW_MODE_SENTENCES: the six-sentence set.
    {
        wxPanel* panel = m_oModePanels[PanelOfSendMode(VIEW_MODE_SENTENCES)];
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* checks = new wxBoxSizer(wxHORIZONTAL);
        const char* names[] = {"$GPGGA", "$GPGLL", "$GPRMC", "$GPGSA", "$GPGSV", "$GPVTG"};
        // The loop reads names[i], so m_oSetChecks must hold no more than the six names.
        for (std::size_t i = 0; i < m_oSetChecks.size(); ++i) {
            m_oSetChecks[i] = new wxCheckBox(panel, wxID_ANY, names[i]);
            checks->Add(m_oSetChecks[i], 0, wxALL, 4);
        }
        sizer->Add(checks);
        auto* satellites = new wxBoxSizer(wxHORIZONTAL);
        satellites->Add(new wxButton(panel, ID_VIEW_GSV_SATELLITES, "GSV Satellites..."), 0, wxALL, 3);
        satellites->Add(new wxButton(panel, ID_VIEW_GSA_SATELLITES, "GSA Satellites..."), 0, wxALL, 3);
        satellites->Add(new wxButton(panel, ID_VIEW_WAYPOINT_NAMES, "Waypoint Names..."), 0, wxALL, 3);
        sizer->Add(satellites);
        m_oSentencesView = NewOutputView(panel);
        sizer->Add(m_oSentencesView, 1, wxEXPAND | wxALL, 4);
        panel->SetSizer(sizer);
    }

    // VIEW_MODE_BUILDER: the four built sentences and their fields.
    {
        wxPanel* panel = m_oModePanels[PanelOfSendMode(VIEW_MODE_BUILDER)];
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* gga = new wxBoxSizer(wxHORIZONTAL);
        // Quality starts at "1" and the satellite count at index 5, "08".
        m_oGgaQualityChoice = NewChoice(panel, {"0", "1", "2"}, 1);
        m_oGgaSatellitesChoice = NewChoice(panel, {"03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}, 5);
        m_oGgaStationText = NewNumberText(panel, ID_VIEW_GGA_STATION, "0000", 64);
        m_oGgaHdopText = NewNumberText(panel, ID_VIEW_GGA_HDOP, "0.9", 64);
        m_oGgaAltitudeText = NewNumberText(panel, ID_VIEW_GGA_ALTITUDE, "545.4", 60);
        m_oGgaGeoidText = NewNumberText(panel, ID_VIEW_GGA_GEOID, "46.9", 64);
        // The age text starts empty; like the others, it is still filtered as Decimal.
        m_oGgaAgeText = NewNumberText(panel, ID_VIEW_GGA_AGE, "", 64);
        AddLabelled(gga, panel, "GGA Quality:", m_oGgaQualityChoice);
        AddLabelled(gga, panel, "Sats:", m_oGgaSatellitesChoice);
        AddLabelled(gga, panel, "HDOP:", m_oGgaHdopText);
        AddLabelled(gga, panel, "Alt:", m_oGgaAltitudeText);
        AddLabelled(gga, panel, "Geoid:", m_oGgaGeoidText);
        AddLabelled(gga, panel, "Age:", m_oGgaAgeText);
        AddLabelled(gga, panel, "Station:", m_oGgaStationText);
        sizer->Add(gga);
        auto* rmc = new wxBoxSizer(wxHORIZONTAL);
        m_oRmcSpeedText = NewNumberText(panel, ID_VIEW_RMC_SPEED, "022.4", 64);
        m_oRmcCourseText = NewNumberText(panel, ID_VIEW_RMC_COURSE, "084.4", 64);
        m_oRmcVariationText = NewNumberText(panel, ID_VIEW_RMC_VARIATION, "003.1", 64);
        m_oWplNameText = new wxTextCtrl(panel, wxID_ANY, "WPTNME", wxDefaultPosition, wxSize(80, -1));
        m_oStatusValidCheck = new wxCheckBox(panel, wxID_ANY, "Status Valid");
        // The status box and all four builder boxes start checked.
        m_oStatusValidCheck->SetValue(true);
        AddLabelled(rmc, panel, "RMC Speed:", m_oRmcSpeedText);
        AddLabelled(rmc, panel, "Course:", m_oRmcCourseText);
        AddLabelled(rmc, panel, "Variation:", m_oRmcVariationText);
        AddLabelled(rmc, panel, "WPL Name:", m_oWplNameText);
        rmc->Add(m_oStatusValidCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        sizer->Add(rmc);
        // The two time groups.
        struct TimeGroup {
            int checkId, hourId, minuteId, secondId;
            wxCheckBox** check;
            wxChoice** choice;
            wxTextCtrl** hour;
            wxTextCtrl** minute;
            wxTextCtrl** second;
            const char* label;
        };
        const TimeGroup groups[] = {
            {ID_VIEW_TIME1_CHECK, ID_VIEW_TIME1_HOUR, ID_VIEW_TIME1_MINUTE, ID_VIEW_TIME1_SECOND, &m_oTime1Check,
             &m_oTime1Choice, &m_oTime1HourText, &m_oTime1MinuteText, &m_oTime1SecondText, "System Time (1)"},
            {ID_VIEW_TIME2_CHECK, ID_VIEW_TIME2_HOUR, ID_VIEW_TIME2_MINUTE, ID_VIEW_TIME2_SECOND, &m_oTime2Check,
             &m_oTime2Choice, &m_oTime2HourText, &m_oTime2MinuteText, &m_oTime2SecondText, "System Time (2)"},
        };
        auto* times = new wxBoxSizer(wxHORIZONTAL);
        // The starting texts "12", "00" and "00" equal the reset texts of kHourRule, kMinuteRule
        // and kSecondRule.
        for (const TimeGroup& group : groups) {
            *group.check = new wxCheckBox(panel, group.checkId, group.label);
            *group.hour = NewNumberText(panel, group.hourId, "12", 42);
            *group.minute = NewNumberText(panel, group.minuteId, "00", 42);
            *group.second = NewNumberText(panel, group.secondId, "00", 42);
            *group.choice = NewChoice(panel, {"AM", "PM"});
            times->Add(*group.check, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
            times->Add(*group.hour, 0, wxALL, 2);
            times->Add(*group.minute, 0, wxALL, 2);
            times->Add(*group.second, 0, wxALL, 2);
            times->Add(*group.choice, 0, wxALL, 2);
            times->AddSpacer(10);
        }
        // This text's EVT_TEXT entry goes to OnIgnoreCommand, and no member keeps it.
        times->Add(new wxTextCtrl(panel, ID_VIEW_IGNORED_TEXT, "", wxDefaultPosition, wxSize(60, -1)), 0, wxALL, 2);
        sizer->Add(times);
        // The built sentences, each with its send box.
        const char* kinds[] = {"GGA", "GLL", "RMC", "WPL"};
        // The grid has three columns with gaps of 4 and 2 pixels; making column 1 growable lets
        // each sentence text stretch.
        auto* built = new wxFlexGridSizer(3, wxSize(4, 2));
        built->AddGrowableCol(1);
        for (std::size_t i = 0; i < m_oBuilderTexts.size(); ++i) {
            m_oBuilderChecks[i] = new wxCheckBox(panel, wxID_ANY, kinds[i]);
            m_oBuilderChecks[i]->SetValue(true);
            m_oBuilderTexts[i] = new wxTextCtrl(panel, wxID_ANY, wxEmptyString);
            m_oBuiltDisplays[i] = new wxStaticText(panel, wxID_ANY, wxEmptyString);
            built->Add(m_oBuilderChecks[i], 0, wxALIGN_CENTER_VERTICAL);
            built->Add(m_oBuilderTexts[i], 1, wxEXPAND);
            built->Add(m_oBuiltDisplays[i], 0, wxALIGN_CENTER_VERTICAL);
        }
        sizer->Add(built, 0, wxEXPAND | wxALL, 3);
        // The option panels and their numbers (filtered, never read).
        auto* option = new wxBoxSizer(wxHORIZONTAL);
        // Offsets starts its own group and is its first radio; Offsets (alt) and Limits join that
        // group.
        option->Add(new wxRadioButton(panel, ID_VIEW_PANEL_A_RADIO, "Offsets", wxDefaultPosition, wxDefaultSize,
                                      wxRB_GROUP),
                    0, wxALL, 3);
        option->Add(new wxRadioButton(panel, ID_VIEW_PANEL_A_RADIO_2, "Offsets (alt)"), 0, wxALL, 3);
        option->Add(new wxRadioButton(panel, ID_VIEW_PANEL_B_RADIO, "Limits"), 0, wxALL, 3);
        m_oOptionCheck = new wxCheckBox(panel, ID_VIEW_OPTION_CHECK, "Option:");
        m_oOptionCtrl = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
        // The option text starts disabled; ID_VIEW_OPTION_CHECK routes the box beside it to
        // OnOptionCheck.
        m_oOptionCtrl->Disable();
        option->Add(m_oOptionCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        option->Add(m_oOptionCtrl, 0, wxALL, 3);
        option->Add(new wxButton(panel, ID_VIEW_NO_ACTION_BUTTON, "Apply"), 0, wxALL, 3);
        sizer->Add(option);
        m_oOptionPanelA = new wxPanel(panel);
        m_oOptionPanelB = new wxPanel(panel);
        auto* numbersA = new wxBoxSizer(wxHORIZONTAL);
        auto* numbersB = new wxBoxSizer(wxHORIZONTAL);
        // The loop reads kUnreadNumberIds[i], so the array of texts must hold no more than its 14
        // ids.
        for (std::size_t i = 0; i < m_oUnreadNumberTexts.size(); ++i) {
            // Ids below 6078 go to panel A (6070 and 6072 to 6077, seven texts); 6078 to 6080 and
            // 6082 to 6085 go to panel B (also seven).
            const bool onA = kUnreadNumberIds[i] < 6078;
            wxPanel* owner = onA ? m_oOptionPanelA : m_oOptionPanelB;
            m_oUnreadNumberTexts[i] = NewNumberText(owner, kUnreadNumberIds[i], "0", 45);
            (onA ? numbersA : numbersB)->Add(m_oUnreadNumberTexts[i], 0, wxALL, 2);
        }
        m_oOptionPanelA->SetSizer(numbersA);
        m_oOptionPanelB->SetSizer(numbersB);
        // B starts hidden, so the numbers shown at first are panel A's, matching the Offsets radio
        // that opens the group.
        m_oOptionPanelB->Hide();
        sizer->Add(m_oOptionPanelA);
        sizer->Add(m_oOptionPanelB);
        m_oBuilderView = NewOutputView(panel, wxSize(-1, 60));
        sizer->Add(m_oBuilderView, 1, wxEXPAND | wxALL, 4);
        panel->SetSizer(sizer);
    }

    // VIEW_MODE_LOG: the lines of a loaded NMEA log.
    {
        wxPanel* panel = m_oModePanels[PanelOfSendMode(VIEW_MODE_LOG)];
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* file = new wxBoxSizer(wxHORIZONTAL);
        m_oLogFilePath = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
        AddLabelled(file, panel, "NMEA Log File:", m_oLogFilePath);
        file->Add(new wxButton(panel, ID_VIEW_CHOOSE_LOG_FILE, "..."), 0, wxALL, 3);
        m_oLoadFileButton = new wxButton(panel, ID_VIEW_LOAD_FILE, "Load File");
        file->Add(m_oLoadFileButton, 0, wxALL, 3);
        sizer->Add(file);
        auto* pace = new wxBoxSizer(wxHORIZONTAL);
        // The pause between log lines starts at index 3, "1000".
        m_oLogInterval = NewChoice(panel, kIntervals, 3);
        AddLabelled(pace, panel, "Pause between lines (ms):", m_oLogInterval);
        m_oUseAltLinesCheck = new wxCheckBox(panel, wxID_ANY, "Second line list");
        pace->Add(m_oUseAltLinesCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        sizer->Add(pace);
        m_oLogView = NewOutputView(panel);
        sizer->Add(m_oLogView, 1, wxEXPAND | wxALL, 4);
        panel->SetSizer(sizer);
    }

    // VIEW_MODE_RECEIVE: received positions and their sentence.
    {
        wxPanel* panel = m_oModePanels[PanelOfSendMode(VIEW_MODE_RECEIVE)];
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* kinds = new wxBoxSizer(wxHORIZONTAL);
        kinds->Add(new wxStaticText(panel, wxID_ANY, "Positions to the map from:"), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_oMapGgaCheck = new wxCheckBox(panel, wxID_ANY, "GGA");
        m_oMapGllCheck = new wxCheckBox(panel, wxID_ANY, "GLL");
        m_oMapRmcCheck = new wxCheckBox(panel, wxID_ANY, "RMC");
        m_oMapWplCheck = new wxCheckBox(panel, wxID_ANY, "WPL");
        for (wxCheckBox* box : {m_oMapGgaCheck, m_oMapGllCheck, m_oMapRmcCheck, m_oMapWplCheck})
            kinds->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        sizer->Add(kinds);
        m_oReceivedSentenceLabel = new wxStaticText(panel, wxID_ANY, wxEmptyString);
        m_oReceivedDescriptionLabel = new wxStaticText(panel, wxID_ANY, wxEmptyString);
        sizer->Add(m_oReceivedSentenceLabel, 0, wxALL, 3);
        sizer->Add(m_oReceivedDescriptionLabel, 0, wxALL, 3);
        // The sunken panel is 60 pixels high at first and takes the remaining height of the
        // receive panel.
        m_oPlotWindow = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 60), wxBORDER_SUNKEN);
        sizer->Add(m_oPlotWindow, 1, wxEXPAND | wxALL, 4);
        panel->SetSizer(sizer);
    }
    top->Add(panels, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);

    top->Add(new wxStaticText(root, wxID_ANY, "Received:"), 0, wxLEFT, 8);
    // The receive and output views sit outside the mode panels, so they stay visible in every
    // mode.
    m_oReceiveView = NewOutputView(root, wxSize(-1, 70));
    top->Add(m_oReceiveView, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(new wxStaticText(root, wxID_ANY, "Output:"), 0, wxLEFT, 8);
    m_oTextMainView = NewOutputView(root, wxSize(-1, 70));
    top->Add(m_oTextMainView, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    // The send options and the view's own buttons.
    m_oSendOptionsCtrl = new wxPanel(root);
    auto* sendRow = new wxBoxSizer(wxHORIZONTAL);
    // Send and its two neighbours are children of m_oSendOptionsCtrl, so disabling that panel
    // disables all three.
    m_oSendButton = new wxButton(m_oSendOptionsCtrl, ID_VIEW_SEND, "Send");
    sendRow->Add(m_oSendButton, 0, wxALL, 3);
    sendRow->Add(new wxButton(m_oSendOptionsCtrl, ID_VIEW_IGNORED_BUTTON_1, "Pause"), 0, wxALL, 3);
    sendRow->Add(new wxButton(m_oSendOptionsCtrl, ID_VIEW_IGNORED_BUTTON_2, "Step"), 0, wxALL, 3);
    m_oSendOptionsCtrl->SetSizer(sendRow);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_oSendOptionsCtrl);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(root, ID_VIEW_CLEAR_OUTPUT, "Clear"), 0, wxALL, 3);
    buttons->Add(new wxButton(root, ID_VIEW_RAW_NMEA, "Raw NMEA View"), 0, wxALL, 3);
    buttons->Add(new wxButton(root, ID_VIEW_MINIMIZE, "Minimize"), 0, wxALL, 3);
    buttons->Add(new wxButton(root, ID_VIEW_CLOSE, "Close"), 0, wxALL, 3);
    top->Add(buttons, 0, wxEXPAND | wxALL, 4);

    root->SetSizer(top);

    // Every mode panel takes the room of the largest, so that switching
    // modes never squeezes one; only the mode's panel shows. With neither
    // link enabled, no link
    // control, no Send and no bridge is usable.
    wxSize largest;
    for (wxPanel* panel : m_oModePanels)
        largest.IncTo(panel->GetBestSize());
    for (std::size_t i = 0; i < m_oModePanels.size(); ++i) {
        m_oModePanels[i]->SetMinSize(largest);
        // Only panel 0 shows, matching the text mode set in the constructor.
        m_oModePanels[i]->Show(static_cast<int>(i) == PanelOfSendMode(VIEW_MODE_TEXT));
    }
    // The two enable boxes, the port text and the COM settings outside this list stay usable.
    // Checking an enable box is what turns its group back on.
    for (wxWindow* control : std::initializer_list<wxWindow*>{
             m_oLinkButton, m_oClientRadio, m_oServerRadio, m_oServerIpText, m_oServerRepeatCheck,
             m_oServerRepeatInterval, m_oComPortChoice, m_oComRepeatCheck, m_oComRepeatInterval, m_oBaudChoice,
             m_oStopBitsChoice, m_oDataBitsChoice, m_oComCustomizeButton, m_oParityChoice, m_oComConnectButton,
             m_oSendButton, m_oComToTcpCheck, m_oTcpToComCheck})
        control->Disable();

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(root, 1, wxEXPAND);
    // The root panel fills the frame, and SetSizerAndFit sizes the frame to the layout's best
    // size.
    SetSizerAndFit(frameSizer);
    // The fitted size becomes the minimum, so the frame can grow but never shrinks below its
    // laid-out controls.
    SetMinSize(GetSize());
}
