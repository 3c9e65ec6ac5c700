#pragma once
// The legacy simulation view: one frame with its own TCP/IP link (a client
// socket, or a server with ten client sockets), its own COM port, five send
// modes (typed text or a file, the six-sentence set, four built sentences,
// the lines of a loaded NMEA log, receive only), its output views, two
// bridges between the COM port and the TCP/IP link, and the buttons that
// open its dialogs. Only the class registry creates it
// (wxCreateDynamicObject("CGPSSimView")); Create() then builds the window
// and its controls. Nothing in the program's menus opens it.
//
// The view's files: GPSSimView.cpp (construction, controls, event table,
// closing), GPSSimViewHandlers.cpp (the control handlers),
// GPSSimViewLinks.cpp (the links) and GPSSimViewSentences.cpp (the sending
// and received side); GPSSimViewControls.h reads and sets the controls,
// GPSSimViewReporter.h hands the send side's reports to the view.
//
// Threads: every handler runs on the GUI thread. The link and send threads
// never touch a control: the links' threads put what they report into the
// view's bounded link inbox (LegacyLinkInbox.h), the send threads post to
// the view. The client link connects on a worker of the view's connect
// queue, which hands the socket back.

#include <array>
#include <memory>
#include <string>

#include <wx/arrstr.h>
#include <wx/frame.h>

#include "ConnectQueue.h"
#include "LegacyLinkInbox.h"
#include "LegacyLinks.h"
#include "LegacySender.h"
#include "LegacySentences.h"
#include "LegacyViewRules.h"
#include "NmeaOutputSet.h"
#include "ui/BusyDisplay.h"
#include "ui/WindowDispatcher.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxPanel;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class CTrackMapPanel;
class CGPSSimViewReporter;

class CGPSSimView : public wxFrame {
public:
    CGPSSimView();
    ~CGPSSimView() override;

    // Builds the frame window and every control of the view.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "GPS Simulator View");

    // True while the COM port, the server or the client link is open.
    bool IsConnected() const;

    void SelectSendMode(ViewSendMode mode);
    ViewSendMode GetSendMode() const { return static_cast<ViewSendMode>(m_nSendMode); }
    void StartLogLoader();
    // The manual position entry's hook: takes no values, returns true.
    bool OnManualPosition();

    // The number of entries in the view's event table.
    static int EventTableEntryCount();

    // Controls and state (the window owns the controls; the view keeps
    // pointers to them). Public for the view's tests.
    wxTextCtrl* m_oTextToSend = nullptr;
    wxCheckBox* m_oComRepeatCheck = nullptr;    // 6027
    wxChoice* m_oComRepeatInterval = nullptr;
    wxCheckBox* m_oServerRepeatCheck = nullptr; // 6026
    wxChoice* m_oServerRepeatInterval = nullptr;
    wxArrayString m_aLogLines;
    wxArrayString m_aLogLinesAlt;
    wxTextCtrl* m_oLogFilePath = nullptr;
    wxButton* m_oLoadFileButton = nullptr; // 6055 "Load File" / "Stop Loading"
    bool m_bLogSending = false;
    int m_nSendMode = VIEW_MODE_TEXT;
    wxButton* m_oSendButton = nullptr; // 6011 "Send" / "Sending" / "Stop"
    wxChoice* m_oLogInterval = nullptr;
    wxCheckBox* m_oUseAltLinesCheck = nullptr;
    wxCheckBox* m_oSendFileCheck = nullptr;
    std::string m_sSendFilePath;
    bool m_bFileSending = false;
    wxChoice* m_oComPortChoice = nullptr;
    wxChoice* m_oBaudChoice = nullptr;
    wxChoice* m_oDataBitsChoice = nullptr;
    wxChoice* m_oParityChoice = nullptr;
    wxChoice* m_oStopBitsChoice = nullptr;
    wxButton* m_oComCustomizeButton = nullptr; // 6136
    wxTextCtrl* m_oOptionCtrl = nullptr;
    wxCheckBox* m_oOptionCheck = nullptr;      // 5034
    wxButton* m_oComConnectButton = nullptr;   // 6009
    wxTextCtrl* m_oSendFilePath = nullptr;     // chosen with 5027
    wxCheckBox* m_oComToTcpCheck = nullptr;    // 6021
    wxCheckBox* m_oTcpToComCheck = nullptr;    // 6022
    bool m_bServerStarted = false;
    bool m_bClientConnected = false;
    std::string m_sServerPort;
    wxRadioButton* m_oClientRadio = nullptr; // 6019
    wxRadioButton* m_oServerRadio = nullptr; // 6020
    wxCheckBox* m_oTcpIpCheck = nullptr;     // 6024
    wxCheckBox* m_oComCheck = nullptr;       // 6025
    wxTextCtrl* m_oServerIpText = nullptr;   // 6134
    wxTextCtrl* m_oPortText = nullptr;       // 6133
    wxButton* m_oLinkButton = nullptr; // 6018
    wxPanel* m_oOptionPanelA = nullptr;
    wxPanel* m_oOptionPanelB = nullptr;
    std::array<wxPanel*, 5> m_oModePanels{}; // by PanelOfSendMode
    wxTextCtrl* m_oTextMainView = nullptr;
    wxTextCtrl* m_oTextSentView = nullptr;
    wxTextCtrl* m_oBuilderView = nullptr;
    wxTextCtrl* m_oSentencesView = nullptr;
    wxTextCtrl* m_oLogView = nullptr;
    wxTextCtrl* m_oReceiveView = nullptr;
    bool m_bComConnected = false;
    // The sentence builder of VIEW_MODE_BUILDER.
    wxCheckBox* m_oAppendCrCheck = nullptr;
    wxChoice* m_oGgaQualityChoice = nullptr;
    wxChoice* m_oGgaSatellitesChoice = nullptr;
    wxTextCtrl* m_oGgaStationText = nullptr;  // 6029
    wxTextCtrl* m_oGgaHdopText = nullptr;     // 6030
    wxTextCtrl* m_oRmcSpeedText = nullptr;    // 6032
    wxTextCtrl* m_oRmcCourseText = nullptr;   // 6033
    wxTextCtrl* m_oGgaAltitudeText = nullptr; // 6034
    wxTextCtrl* m_oGgaGeoidText = nullptr;    // 6035
    wxTextCtrl* m_oRmcVariationText = nullptr; // 6036
    wxTextCtrl* m_oGgaAgeText = nullptr;      // 6037
    wxTextCtrl* m_oWplNameText = nullptr;
    wxCheckBox* m_oStatusValidCheck = nullptr;
    std::array<wxStaticText*, 4> m_oBuiltDisplays{}; // GGA, GLL, RMC, WPL
    std::array<wxTextCtrl*, 4> m_oBuilderTexts{};
    std::array<wxCheckBox*, 4> m_oBuilderChecks{};
    // The first time group: override box, AM/PM choice, hour, minute, second.
    wxCheckBox* m_oTime1Check = nullptr; // 6038
    wxChoice* m_oTime1Choice = nullptr;
    wxTextCtrl* m_oTime1HourText = nullptr;   // 6040
    wxTextCtrl* m_oTime1MinuteText = nullptr; // 6041
    wxTextCtrl* m_oTime1SecondText = nullptr; // 6042
    wxPanel* m_oSendOptionsCtrl = nullptr;
    CNmeaOutputSet m_oOutputSet;
    // Received COM text assembled into a sentence.
    CComSentenceAssembler m_oComAssembler;
    // The six-sentence set of VIEW_MODE_SENTENCES.
    std::array<wxCheckBox*, 6> m_oSetChecks{};
    std::array<bool, 6> m_abSetReady{};
    std::array<std::string, 6> m_aszSetSentences;
    // Numeric texts that are filtered but never read (kUnreadNumberIds).
    std::array<wxTextCtrl*, std::size(kUnreadNumberIds)> m_oUnreadNumberTexts{};
    // The second time group.
    wxCheckBox* m_oTime2Check = nullptr; // 6058
    wxChoice* m_oTime2Choice = nullptr;
    wxTextCtrl* m_oTime2HourText = nullptr;   // 6086
    wxTextCtrl* m_oTime2MinuteText = nullptr; // 6087
    wxTextCtrl* m_oTime2SecondText = nullptr; // 6088
    // The received side.
    wxWindow* m_oPlotWindow = nullptr;
    CTrackMapPanel* m_oMapPanel = nullptr;
    wxStaticText* m_oReceivedSentenceLabel = nullptr;
    wxStaticText* m_oReceivedDescriptionLabel = nullptr;
    wxCheckBox* m_oMapGgaCheck = nullptr;
    wxCheckBox* m_oMapGllCheck = nullptr;
    wxCheckBox* m_oMapRmcCheck = nullptr;
    wxCheckBox* m_oMapWplCheck = nullptr;

    // The view's links (the client socket, the server's ten sockets and the
    // COM port) and its send side with its threads. What the links' threads
    // report waits in the link inbox until the GUI thread takes it; the
    // reporter hands what the send side reports to the GUI thread
    // (GPSSimViewReporter.h).
    std::unique_ptr<CGPSSimViewReporter> m_pReporter;
    std::unique_ptr<CLegacyLinkInbox> m_pLinkInbox;
    std::unique_ptr<CLegacyLinks> m_pLinks;
    std::unique_ptr<CLegacySender> m_pSender;
    // The client link's connect, on a worker; called off when the view
    // closes. Meanwhile the wait cursor shows and the link button and the
    // server radio are disabled: what the view enables of them goes through
    // m_oBusy.
    CWindowDispatcher m_oDispatcher{*this};
    CBusyDisplay m_oBusy;
    CConnectQueue m_oConnects{m_oDispatcher};

    // The send routine: a non-empty text is the TCP/IP-to-COM bridge's.
    void SendNow(const std::string& text);
    // Appends to the output views: target -1 text, 0 sentences, 1 builder,
    // 2 log; kind 0 sent text, 1 received sentence or description, 2 error
    // line, -1 plain line.
    bool AppendToNmeaViews(int target, int kind, const wxString& text, bool highlight = false);
    // A sentence received on the TCP/IP link or assembled from the COM port.
    bool OnNmeaReceived(const std::string& sentence);
    // Ends the send threads and waits for them (closing).
    void StopSendThreads();

private:
    void CreateControls();

    // Closing and the shared handlers (GPSSimView.cpp).
    void OnClose(wxCloseEvent& event);
    void OnCloseForceButton(wxCommandEvent& event);
    void OnIgnoreMouse(wxMouseEvent& event);
    void OnIgnoreCommand(wxCommandEvent& event);
    void OnLeftUpReleaseCapture(wxMouseEvent& event);
    void OnNoAction(wxCommandEvent& event);

    // Control handlers (GPSSimViewHandlers.cpp).
    void OnMinimizeButton(wxCommandEvent& event);
    void OnSend(wxCommandEvent& event);
    void OnComCustomize(wxCommandEvent& event);
    void OnChooseSendFile(wxCommandEvent& event);
    void OnChooseLogFile(wxCommandEvent& event);
    void OnLoadFile(wxCommandEvent& event);
    void OnClearOutput(wxCommandEvent& event);
    void OnRawNmeaView(wxCommandEvent& event);
    void OnGsvSatellites(wxCommandEvent& event);
    void OnGsaSatellites(wxCommandEvent& event);
    void OnWaypointNames(wxCommandEvent& event);
    void OnOptionCheck(wxCommandEvent& event);
    void OnTcpIpCheck(wxCommandEvent& event);
    void OnComCheck(wxCommandEvent& event);
    void OnServerRepeatCheck(wxCommandEvent& event);
    void OnComRepeatCheck(wxCommandEvent& event);
    void OnComToTcpBridgeCheck(wxCommandEvent& event);
    void OnTcpToComBridgeCheck(wxCommandEvent& event);
    void OnTimeOverride1Check(wxCommandEvent& event);
    void OnTimeOverride2Check(wxCommandEvent& event);
    void OnSendModeRadio(wxCommandEvent& event);
    void OnShowPanelA(wxCommandEvent& event);
    void OnShowPanelB(wxCommandEvent& event);
    void ShowManualLatLonDlg(wxCommandEvent& event);
    void OnFilteredText(wxCommandEvent& event);
    void OnHourText(wxCommandEvent& event);
    void OnMinuteText(wxCommandEvent& event);
    void OnSecondText(wxCommandEvent& event);
    void ShowViewMessage(const wxString& text);
    // A repeat box unchecked turns the send button's "Stop" back to "Send".
    void ShowSendAfterRepeatOff(const wxCheckBox* repeat);
    // Hides one option panel and shows the other.
    void ShowOptionPanel(wxPanel* shown, wxPanel* hidden);
    // While the COM port is closed, a bridge's box checked shows the
    // message and is unchecked again.
    void RefuseBridgeWithoutCom(wxCheckBox* bridge, const char* message);

    // The links (GPSSimViewLinks.cpp).
    //
    // Builds the links and the send side (the constructor).
    void InitLinks();
    // Takes what waits in the link inbox and handles it as the commands
    // ID_VIEW_SOCKET_EVENT, ID_VIEW_TCP_DATA and ID_VIEW_COM_DATA, in the
    // order the links reported it.
    void TakeLinkReports();
    bool OpenComPort();
    // Starts connecting the client link on a worker (CNetSocket::ConnectTo
    // on a socket of the worker's own); the link button waits meanwhile, and
    // its end shows the outcome (FinishConnectToServer), a failure with its
    // detail.
    void ConnectToServer();
    void FinishConnectToServer(const std::string& ip, const std::string& port, CNetSocket& connected,
                               const std::string& failureDetail);
    bool StartServer();
    void OnComConnect(wxCommandEvent& event);
    void OnLinkButton(wxCommandEvent& event);
    void OnClientRadio(wxCommandEvent& event);
    void OnServerRadio(wxCommandEvent& event);
    void OnSocketEvent(wxCommandEvent& event);
    void OnSocketText(wxCommandEvent& event);
    void StopServer();
    void DisconnectClient();
    // The client link has ended: says so, and the link button connects again.
    void ShowClientDisconnected();
    void CloseComPort();

    // The sending and received side (GPSSimViewSentences.cpp).
    //
    // Copies what the send threads read of the controls into their inputs.
    void UpdateSendInputs();
    // Received text that is no sentence, shown in green.
    void ShowReceivedText(const std::string& text);
    // What the COM-to-TCP/IP bridge passes on: to the server's clients and
    // to the server the client link is connected to.
    void SendToTcpIpLink(const std::string& text);
    void OnRefreshPlot(wxCommandEvent& event);
    void OnRefreshMap(wxCommandEvent& event);
    void OnComDataReceived(wxCommandEvent& event);
    void BuildNmeaSentences(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CGPSSimView);
    wxDECLARE_EVENT_TABLE();
};

// Keeps the view's class registration in a program that links the view
// from a static library: call it once (it does nothing) from code that the
// program uses, so that the linker keeps the view's object file.
void LinkGPSSimView();
