#pragma once
// The workspace window of one connection: a child of the main window's
// multiple-document area. It holds a toolbar for the connection (its two
// send boxes on a toolbar of their own, beside the first or below it as the
// window's width allows), the sender area with the three source panels
// (simulation, log playback, typed text and files) and the "Result"
// notebook whose "NMEA Output" page shows every line the connection sends.
// It shows, logs and sends the typed texts and file pieces of its send-text
// panel, logs and shows the lines generated or played for it, and stops
// everything it runs when it closes.
//
// It reaches the main window only through the global context, by posting
// commands by value: the connection's caption and the window id
// ID_WORKSPACE_WINDOW, never a pointer.
//
// Threads: everything here runs on the GUI thread, except the three receive
// entries (which do nothing) and ShowForwardedData (which hands its text to
// the GUI thread).

#include <string>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/aui/tabmdi.h>

#include "SourcePanelHost.h"
#include "ui/GPSSimulationPanel.h"
#include "ui/LogPlaybackPanel.h"

class CConnection;
class CConnectionManager;
class CSenderOpAreaScrolledWnd;
class CSendTextPanel;
class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

// The "NMEA Output" page keeps the last lines only: when it holds more than
// kOutputPageLines lines, the oldest are dropped from the top in one block,
// down to kOutputPageLines - kOutputTrimBlock, so a run left going keeps
// its memory flat and clearing the page stays quick.
inline constexpr int kOutputPageLines = 100000;
inline constexpr int kOutputTrimBlock = 10000;

enum WorkspaceInputMode : int {
    INPUT_MODE_SIMULATION = 1, // the simulation panel is shown ("Map")
    INPUT_MODE_PLAYBACK = 4,   // the playback panel ("Logfiles Playback")
    INPUT_MODE_NONE = -1,      // the send-text panel ("None")
};

// Control ids of the workspace window.
enum WorkspaceControlId : int {
    ID_WORKSPACE_RESULT_NOTEBOOK = 6142,
    ID_WORKSPACE_SENDER_AREA = 6215,
    ID_WORKSPACE_OUTPUT_TEXT = 6217,
    ID_WORKSPACE_SEND_TO_THIS_CHECK = 6219,
    ID_WORKSPACE_SEND_TO_ALL_CHECK = 6220,
    ID_WORKSPACE_TOGGLE_CONNECTION_TOOL = 7003,
    ID_WORKSPACE_MODE_NONE_RADIO = 7004,
    ID_WORKSPACE_MODE_MAP_RADIO = 7005,
    ID_WORKSPACE_MODE_PLAYBACK_RADIO = 7007,
    ID_WORKSPACE_INPUT_MODES_LABEL = 7008,
    ID_WORKSPACE_SELECT_SENTENCES_TOOL = 7024,
    ID_WORKSPACE_OPEN_NMEA_FILE_TOOL = 7029,
    ID_WORKSPACE_LOGGER_TOOL = 7032,
};

// The picture of the "NMEA Output" tab, from the embedded image set.
inline constexpr char kOutputPageImage[] = "nmea_text_form16x16";

class CConnWorkspaceFrame : public wxAuiMDIChildFrame, private ISourcePanelHost {
public:
    // A workspace for the connection, titled with its caption, with the id
    // ID_WORKSPACE_WINDOW. The connection is not owned and must outlive the
    // window; the caller marks it as having an open workspace. The manager
    // (the one that holds the connection, or null) has the window's
    // simulation attached as a sender of the connection while it lives; it
    // must outlive the window.
    CConnWorkspaceFrame(wxAuiMDIParentFrame* parent, CConnection* connection, CConnectionManager* manager = nullptr);
    ~CConnWorkspaceFrame() override;

    // Shows the mode's source panel and hides the other two.
    void SetInputMode(WorkspaceInputMode mode);
    WorkspaceInputMode GetInputMode() const { return m_nInputMode; }
    // Sets the window icon from the connection's kind and state.
    void UpdateIcon();
    CConnection* GetConnection() const { return m_pConnection; }

    // replace: the page's whole content becomes the text; else the text is
    // appended at the end. Any byte is shown. The page keeps at most
    // kOutputPageLines lines (see above).
    void ShowOutput(const std::string& text, bool replace);
    // Writes a text to this window's connection, unless the connection is a
    // destination of a running routing (an error box; while one such box is
    // open, further refusals add none) or is not connected.
    void SendToConnection(const std::string& text);
    // Posts ID_MULTIPLEX_DATA (the text, int -1) to the main window.
    void PostMultiplexData(const std::string& text);
    // Posts ID_SEND_TO_ALL_CONNECTIONS (the text, ID_WORKSPACE_WINDOW, this
    // window's connection) to the main window; the text is on this window's
    // page already.
    void PostSendToAll(const std::string& text);
    // Writes one line to the connection's logs (see WorkspaceLog.h).
    void LogAndDescribe(const std::string& line);
    static bool ParseAndDescribe(const std::string& line, std::string& description, std::string& error);

    // A line the main window wrote to this connection for "Send to all
    // connections" from another workspace: appended to the page.
    void EchoSentLine(const std::string& text);
    // Appends "Forwarded data: " and the text. Any thread: from a worker the
    // text goes to the GUI thread by value.
    void ShowForwardedData(const std::string& text);
    // ID_SOCKET_EVENT for this connection (int = SocketEvent): shows the
    // event's text and, for a TCP or UDP client, sets the connected flag.
    void ShowSocketEvent(wxCommandEvent& event);
    // Received data is not shown, parsed or logged: these do nothing. Any
    // thread.
    void OnSerialChar(char character);
    void ShowReceivedText(const std::string& text);
    void ShowSocketData(const std::string& text);

    // The fields (joined by "|") that the main window last showed or held
    // for this window's simulation or playback (ID_SIMULATION_INFO); it
    // shows them again when this window becomes the active one.
    const wxString& GetSimulationInfo() const { return m_sSimulationInfo; }
    void SetSimulationInfo(const wxString& fields) { m_sSimulationInfo = fields; }

    // Stops every sender of the window and waits for its threads, marks the
    // connection's workspace closed and posts ID_WORKSPACE_CLOSED (the
    // caption, ID_WORKSPACE_WINDOW) to the main window, once.
    void StopAll();
    // Tool "Open NMEA File": switches to the playback mode and asks for the
    // log file there; nothing while the playback panel cannot choose a file
    // (a load or a playback runs: CLogPlaybackPanel::CanChooseFile), when the
    // tool is disabled too.
    void OnOpenNmeaFile(wxCommandEvent& event);
    bool CanOpenNmeaFile() const;

#ifdef __WXGTK__
    // A workspace is a child window in the document area, not a window of
    // the desktop: its realisation skips the top-level window's steps,
    // which would treat it as one and make GTK complain each time a
    // workspace opens (the constructor creates the window for this).
    void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }
#endif

    // Windows of the workspace, for its panels and for tests.
    wxAuiManager m_oAuiManager;
    wxAuiToolBar* m_oBBWndAuiToolBar = nullptr;
    // "Send to this connection" and "Send to all connections".
    wxAuiToolBar* m_oSendAuiToolBar = nullptr;
    wxAuiNotebook* m_oResultNotebook = nullptr;
    wxTextCtrl* m_oOutputTextCtrl = nullptr;
    wxRadioButton* m_oNoneModeRadio = nullptr;
    wxRadioButton* m_oMapModeRadio = nullptr;
    wxRadioButton* m_oPlaybackModeRadio = nullptr;
    wxCheckBox* m_oSendToThisCheck = nullptr;
    wxCheckBox* m_oSendToAllCheck = nullptr;
    CSenderOpAreaScrolledWnd* m_oSenderOpAreaScrolledWnd = nullptr;
    CLogPlaybackPanel* m_oPlaybackPanel = nullptr;
    CGPSSimulationPanel* m_oSimulationPanel = nullptr;
    CSendTextPanel* m_oSendTextPanel = nullptr;

private:
    void BuildToolBar();
    // Puts the send boxes' toolbar on the row that the window's width
    // allows (SendToolBarRow); true when it moved.
    bool PlaceSendToolBar();
    void BuildResultNotebook();
    void BuildSenderArea();
    // Drops the oldest lines of the output page when it holds too many.
    void TrimOutput();

    void OnNmeaOutputLine(wxCommandEvent& event);
    void OnSendText(wxCommandEvent& event);
    void OnSendCleared(wxCommandEvent& event);
    void OnToggleConnectionTool(wxCommandEvent& event);
    void OnLoggerSettings(wxCommandEvent& event);
    void OnSelectNmeaSentences(wxCommandEvent& event);
    void OnInputModeMap(wxCommandEvent& event);
    void OnInputModePlayback(wxCommandEvent& event);
    void OnInputModeNone(wxCommandEvent& event);
    void OnSendToThisToggled(wxCommandEvent& event);
    void OnSendToAllToggled(wxCommandEvent& event);
    void OnMapStartPoint(wxCommandEvent& event);
    void OnMapEndPoint(wxCommandEvent& event);
    // ISourcePanelHost: one append to the page, and "Send to all
    // connections" line by line.
    void ShowSimulatedLines(const std::vector<std::string>& lines) override;
    void OnClose(wxCloseEvent& event);

    wxSize m_oSenderAreaSize;
    wxSize m_oResultSize;
    WorkspaceInputMode m_nInputMode = INPUT_MODE_SIMULATION;
    CConnection* m_pConnection;
    CConnectionManager* m_pManager;
    bool m_bRefusalShown = false;
    bool m_bClosedPosted = false;
    wxString m_sSimulationInfo;

    wxDECLARE_EVENT_TABLE();
};
