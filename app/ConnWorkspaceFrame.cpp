/*
 * Implements a per-connection MDI child window with two toolbars, a Result notebook holding the
 * "NMEA Output" page, and a centre area showing one of three sender panels at a time. The first
 * toolbar holds the connection, file, logger and sentence tools and the input-mode radios; the
 * second holds the two send boxes. Text reaches the output page through ShowOutput, which also
 * trims it. Depending on the send boxes, that text is written to this connection or posted to the
 * main window for all connections. The frame and its connection refer to each other: StopAll, run
 * on close, and the destructor both clear the connection's m_pWorkspace and m_bWorkspaceOpen, and
 * StopAll posts ID_WORKSPACE_CLOSED once.
 */
#include "ConnWorkspaceFrame.h"

#include <wx/checkbox.h>
#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/thread.h>

#include "CommandIds.h"
#include "ConnectionSend.h"
#include "Connection.h"
#include "GPSSimContext.h"
#include "LoggerSettingsDlg.h"
#include "MessageLayer.h"
#include "SelectNmeaSentencesDlg.h"
#include "SendTextPanel.h"
#include "SenderOpArea.h"
#include "TextCommandEvent.h"
#include "WorkspaceLayout.h"
#include "WorkspaceLog.h"
#include "ui/DisplayText.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CConnWorkspaceFrame, wxAuiMDIChildFrame)
    EVT_CLOSE(CConnWorkspaceFrame::OnClose)
    EVT_RADIOBUTTON(ID_WORKSPACE_MODE_MAP_RADIO, CConnWorkspaceFrame::OnInputModeMap)
    EVT_RADIOBUTTON(ID_WORKSPACE_MODE_PLAYBACK_RADIO, CConnWorkspaceFrame::OnInputModePlayback)
    EVT_RADIOBUTTON(ID_WORKSPACE_MODE_NONE_RADIO, CConnWorkspaceFrame::OnInputModeNone)
    EVT_CHECKBOX(ID_WORKSPACE_SEND_TO_THIS_CHECK, CConnWorkspaceFrame::OnSendToThisToggled)
    EVT_CHECKBOX(ID_WORKSPACE_SEND_TO_ALL_CHECK, CConnWorkspaceFrame::OnSendToAllToggled)
    EVT_MENU(ID_NMEA_OUTPUT_LINE, CConnWorkspaceFrame::OnNmeaOutputLine)
    EVT_MENU(ID_SEND_TEXT, CConnWorkspaceFrame::OnSendText)
    EVT_MENU(ID_SEND_CLEARED, CConnWorkspaceFrame::OnSendCleared)
    EVT_MENU(ID_MAP_START_POINT, CConnWorkspaceFrame::OnMapStartPoint)
    EVT_MENU(ID_MAP_END_POINT, CConnWorkspaceFrame::OnMapEndPoint)
    EVT_TOOL(ID_WORKSPACE_SELECT_SENTENCES_TOOL, CConnWorkspaceFrame::OnSelectNmeaSentences)
    EVT_TOOL(ID_WORKSPACE_TOGGLE_CONNECTION_TOOL, CConnWorkspaceFrame::OnToggleConnectionTool)
    EVT_TOOL(ID_WORKSPACE_OPEN_NMEA_FILE_TOOL, CConnWorkspaceFrame::OnOpenNmeaFile)
    EVT_TOOL(ID_WORKSPACE_LOGGER_TOOL, CConnWorkspaceFrame::OnLoggerSettings)
wxEND_EVENT_TABLE()
// clang-format on

CConnWorkspaceFrame::CConnWorkspaceFrame(wxAuiMDIParentFrame* parent, CConnection* connection,
                                         CConnectionManager* manager)
    : m_pConnection(connection), m_pManager(manager)
{
    // Created here rather than by the base class's constructor: a main
    // window already on screen realises the new window while it is created,
    // and only from here on does that reach this class's GTKHandleRealized.
    Create(parent, ID_WORKSPACE_WINDOW, ToDisplayText(connection->m_sCaption), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_FRAME_STYLE, "frame");
    // The manager must manage the frame before any pane is added to it.
    m_oAuiManager.SetManagedWindow(this);

    const wxSize client = GetClientSize();
    // The sender and result pane sizes follow from the client size the new frame has at this
    // point.
    const WorkspacePaneSizes sizes = ComputeWorkspacePaneSizes(client.GetWidth(), client.GetHeight());
    m_oSenderAreaSize = wxSize(sizes.sender.width, sizes.sender.height);
    m_oResultSize = wxSize(sizes.result.width, sizes.result.height);

    // Order matters here. BuildSenderArea reads m_oSendToThisCheck, which BuildToolBar creates,
    // and sets the notebook's page text, which BuildResultNotebook creates.
    UpdateIcon();
    BuildToolBar();
    BuildResultNotebook();
    BuildSenderArea();
    m_oAuiManager.Update();
    // The open-file tool is enabled only while the playback panel can choose a file.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(CanOpenNmeaFile()); },
        ID_WORKSPACE_OPEN_NMEA_FILE_TOOL);
}

CConnWorkspaceFrame::~CConnWorkspaceFrame()
{
    // However the window goes, its connection must not keep referring to it.
    if (m_pConnection && m_pConnection->m_pWorkspace == this) {
        m_pConnection->m_pWorkspace = nullptr;
        m_pConnection->m_bWorkspaceOpen = false;
    }
    // Detaches the manager from the frame before the frame goes.
    m_oAuiManager.UnInit();
}

void CConnWorkspaceFrame::BuildToolBar()
{
    m_oBBWndAuiToolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    m_oBBWndAuiToolBar->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    const CGPSSimContext& context = TheContext();
    // Each tool's text serves both as its label and as its short help.
    auto tool = [this, &context](int id, const char* image, const wxString& text) {
        m_oBBWndAuiToolBar->AddTool(id, text, context.GetBitmap(image), text);
    };
    tool(ID_WORKSPACE_TOGGLE_CONNECTION_TOOL, "connect_16x161", "Connect or Disconnect this connection");
    m_oBBWndAuiToolBar->AddSeparator();
    tool(ID_WORKSPACE_OPEN_NMEA_FILE_TOOL, "open_nmeafile_16x16", "Open NMEA File");
    m_oBBWndAuiToolBar->AddSeparator();
    tool(ID_WORKSPACE_LOGGER_TOOL, "logger_16x16",
         "Log files setting for generated NMEA sentences in Raw and Parsed formats.");
    tool(ID_WORKSPACE_SELECT_SENTENCES_TOOL, "select_nmea", "Select NMEA Sentences for generation");
    m_oBBWndAuiToolBar->AddSeparator();
    m_oBBWndAuiToolBar->AddLabel(ID_WORKSPACE_INPUT_MODES_LABEL, _("Input Modes "));

    // The radio buttons and check boxes keep the theme's background: on
    // GTK 3 a background colour of their own hides their dots and ticks.
    const wxFont font(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    auto dress = [&](wxControl* control) {
        control->SetFont(font);
        m_oBBWndAuiToolBar->AddControl(control);
    };
    m_oMapModeRadio = new wxRadioButton(m_oBBWndAuiToolBar, ID_WORKSPACE_MODE_MAP_RADIO, "Map", wxDefaultPosition,
                                        wxDefaultSize, wxRB_GROUP);
    // Map starts selected, matching the simulation mode BuildSenderArea sets.
    m_oMapModeRadio->SetValue(true);
    dress(m_oMapModeRadio);
    m_oPlaybackModeRadio = new wxRadioButton(m_oBBWndAuiToolBar, ID_WORKSPACE_MODE_PLAYBACK_RADIO, "Logfiles Playback");
    dress(m_oPlaybackModeRadio);
    m_oNoneModeRadio = new wxRadioButton(m_oBBWndAuiToolBar, ID_WORKSPACE_MODE_NONE_RADIO, "None");
    dress(m_oNoneModeRadio);
    m_oBBWndAuiToolBar->SetToolShortHelp(ID_WORKSPACE_MODE_NONE_RADIO, "None input Mode");
    m_oBBWndAuiToolBar->Realize();

    // The two send boxes have a toolbar of their own, which stands beside
    // the first while the window is wide enough for both and on a row of
    // its own below it when the window is narrower (PlaceSendToolBar): a
    // toolbar squeezed below its size would cut its last boxes off.
    m_oSendAuiToolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    m_oSendToThisCheck = new wxCheckBox(m_oSendAuiToolBar, ID_WORKSPACE_SEND_TO_THIS_CHECK, "Send to this connection");
    // Sending to this connection starts on, and sending to all starts off.
    m_oSendToThisCheck->SetValue(true);
    m_oSendToThisCheck->SetFont(font);
    m_oSendAuiToolBar->AddControl(m_oSendToThisCheck);
    m_oSendToAllCheck = new wxCheckBox(m_oSendAuiToolBar, ID_WORKSPACE_SEND_TO_ALL_CHECK, "Send to all connections");
    m_oSendToAllCheck->SetFont(font);
    m_oSendAuiToolBar->AddControl(m_oSendToAllCheck);
    m_oSendAuiToolBar->Realize();

    // Both toolbars go into row 1 of the top dock, at positions 0 and 1, fixed in place.
    auto pane = [](const char* name, int position) {
        return wxAuiPaneInfo()
            .Name(name)
            .Caption(name)
            .ToolbarPane()
            .Top()
            .Row(1)
            .Position(position)
            .Layer(10)
            .Gripper(true)
            .CaptionVisible(false)
            .Resizable(false)
            .Floatable(false)
            .Dockable(false);
    };
    m_oAuiManager.AddPane(m_oBBWndAuiToolBar, pane("m_oBBWndAuiToolBar", 0));
    m_oAuiManager.AddPane(m_oSendAuiToolBar, pane("m_oSendAuiToolBar", 1));
    // Places the send toolbar before the first Update, so the first layout already uses the right
    // row.
    PlaceSendToolBar();
    // The event is skipped first so the default size handling still runs. The layout is redone
    // only when the send toolbar actually changed rows.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (PlaceSendToolBar())
            m_oAuiManager.Update();
    });
}

bool CConnWorkspaceFrame::PlaceSendToolBar()
{
    wxAuiPaneInfo& send = m_oAuiManager.GetPane(m_oSendAuiToolBar);
    // SendToolBarRow picks the row from the client width and the two toolbars' best widths.
    const int row = SendToolBarRow(GetClientSize().GetWidth(), m_oBBWndAuiToolBar->GetBestSize().GetWidth(),
                                   m_oSendAuiToolBar->GetBestSize().GetWidth());
    // True means the pane moved and the layout needs an Update; an unknown pane or an unchanged
    // row gives false.
    if (!send.IsOk() || send.dock_row == row)
        return false;
    // In row 1 it sits at position 1, beside the first toolbar; on a row of its own it takes
    // position 0.
    send.Row(row).Position(row == 1 ? 1 : 0);
    return true;
}

void CConnWorkspaceFrame::BuildResultNotebook()
{
    m_oResultNotebook = new wxAuiNotebook(this, ID_WORKSPACE_RESULT_NOTEBOOK, wxDefaultPosition, m_oResultSize,
                                          wxAUI_NB_TOP | wxAUI_NB_BOTTOM | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE |
                                              wxAUI_NB_TAB_EXTERNAL_MOVE | wxAUI_NB_SCROLL_BUTTONS | wxNO_BORDER);
    m_oResultNotebook->SetArtProvider(new wxAuiSimpleTabArt);
    // The notebook's page events are command events and would rise to the
    // main window's document area, which would take them for its own and
    // activate another workspace. They end here.
    for (const auto type : {wxEVT_AUINOTEBOOK_PAGE_CHANGING, wxEVT_AUINOTEBOOK_PAGE_CHANGED})
        m_oResultNotebook->Bind(type, [](wxAuiNotebookEvent& event) { event.StopPropagation(); });
    m_oOutputTextCtrl = new wxTextCtrl(m_oResultNotebook, ID_WORKSPACE_OUTPUT_TEXT, "", wxDefaultPosition,
                                       m_oResultSize, wxTE_MULTILINE | wxHSCROLL | wxNO_BORDER,
                                       wxDefaultValidator, "text");
    m_oOutputTextCtrl->SetInsertionPoint(0);
    m_oOutputTextCtrl->SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    // A picture of the program's own set: the desktop theme need not have a
    // file picture.
    m_oResultNotebook->AddPage(m_oOutputTextCtrl, "NMEA Output", false,
                               TheContext().GetBitmap(kOutputPageImage));

    // With the same best and minimum size, the Result pane cannot be docked smaller than its
    // starting size.
    m_oAuiManager.AddPane(m_oResultNotebook, wxAuiPaneInfo()
                                                 .Name("Result")
                                                 .Caption("Result")
                                                 .Bottom()
                                                 .Layer(2)
                                                 .Position(1)
                                                 .BestSize(m_oResultSize)
                                                 .MinSize(m_oResultSize)
                                                 .CaptionVisible(true)
                                                 .MaximizeButton(true)
                                                 .CloseButton(false));
}

void CConnWorkspaceFrame::BuildSenderArea()
{
    m_oSenderOpAreaScrolledWnd =
        new CSenderOpAreaScrolledWnd(this, ID_WORKSPACE_SENDER_AREA, wxDefaultPosition, m_oSenderAreaSize);
    // The panels are children of the scrolled window's panel parent, not of the frame.
    wxWindow* const panelParent = m_oSenderOpAreaScrolledWnd->PanelParent();
    m_oSimulationPanel = new CGPSSimulationPanel(panelParent, wxDefaultPosition, m_oSenderAreaSize,
                                                 *m_pConnection, this, m_pManager);
    // Both sending panels start with the value of the send-to-this box, which is checked.
    m_oSimulationPanel->SetSendToConnection(m_oSendToThisCheck->GetValue());
    // The toolbar's quality from the first cycle on, whenever it was chosen.
    m_oSimulationPanel->SetFixQuality(TheContext().m_nGpsFixQuality);
    m_oPlaybackPanel = new CLogPlaybackPanel(panelParent, wxDefaultPosition, m_oSenderAreaSize,
                                             *m_pConnection, this, m_pManager);
    m_oPlaybackPanel->SetSendToConnection(m_oSendToThisCheck->GetValue());
    m_oSendTextPanel = new CSendTextPanel(panelParent, wxDefaultPosition, m_oSenderAreaSize);
    // The scrolled window is given all three panels; SetInputMode later tells it which one is
    // shown.
    m_oSenderOpAreaScrolledWnd->HoldPanels({m_oSimulationPanel, m_oPlaybackPanel, m_oSendTextPanel});

    m_oAuiManager.AddPane(m_oSenderOpAreaScrolledWnd, wxAuiPaneInfo()
                                                          .Name("m_oSenderOpAreaScrolledWnd")
                                                          .Caption("m_oSenderOpAreaScrolledWnd")
                                                          .CenterPane()
                                                          .PaneBorder(false));
    // Starts in simulation mode, matching the Map radio.
    SetInputMode(INPUT_MODE_SIMULATION);
    m_oAuiManager.Update();
}

void CConnWorkspaceFrame::SetInputMode(WorkspaceInputMode mode)
{
    wxWindow* const panels[] = {m_oSimulationPanel, m_oPlaybackPanel, m_oSendTextPanel};
    wxWindow* shown = nullptr;
    switch (mode) {
    case INPUT_MODE_SIMULATION:
        shown = m_oSimulationPanel;
        break;
    case INPUT_MODE_PLAYBACK:
        shown = m_oPlaybackPanel;
        break;
    case INPUT_MODE_NONE:
        shown = m_oSendTextPanel;
        break;
    }
    // A mode outside the three cases leaves the panels as they are, but is still recorded below.
    if (shown) {
        // The other panels are hidden before the chosen one is shown, so at most one of them is
        // visible.
        for (wxWindow* panel : panels)
            if (panel != shown)
                panel->Hide();
        shown->Show();
        m_oSenderOpAreaScrolledWnd->PanelShown(*shown);
        shown->SetFocus();
    }
    // Page 0 is always the output page, added first by BuildResultNotebook.
    m_oResultNotebook->SetPageText(0, "NMEA Output");
    m_nInputMode = mode;
}

void CConnWorkspaceFrame::UpdateIcon()
{
    // The picture depends on the connection's type, connected state and the m_bMarvosk flag. When
    // it is missing, the icon is left unchanged.
    const wxBitmap& bitmap = TheContext().GetBitmap(
        WorkspaceIconName(m_pConnection->m_nType, m_pConnection->m_bConnected, m_pConnection->m_bMarvosk));
    if (!bitmap.IsOk())
        return;
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    SetIcon(icon);
    // The tab shows the picture: the child frame picks a larger system size
    // from its icons, which a 16 by 16 picture never matches.
    if (wxAuiMDIParentFrame* parent = GetMDIParentFrame())
        if (wxAuiMDIClientWindow* tabs = parent->GetClientWindow()) {
            // The tab is found by this frame; a frame without a tab is skipped.
            const int page = tabs->GetPageIndex(this);
            if (page != wxNOT_FOUND)
                tabs->SetPageBitmap(static_cast<size_t>(page), bitmap);
        }
}

void CConnWorkspaceFrame::ShowOutput(const std::string& text, bool replace)
{
    // The old content goes by Remove: setting a new value would first read
    // the whole page back to compare it, which takes far longer.
    if (replace)
        m_oOutputTextCtrl->Remove(0, m_oOutputTextCtrl->GetLastPosition());
    // Empty text only clears when replace is set, and then trims.
    if (!text.empty())
        m_oOutputTextCtrl->AppendText(ToDisplayText(text));
    TrimOutput();
}

void CConnWorkspaceFrame::TrimOutput()
{
    const int lines = m_oOutputTextCtrl->GetNumberOfLines();
    if (lines <= kOutputPageLines)
        return;
    // Trimming works in blocks. With L = kOutputPageLines and B = kOutputTrimBlock, a page of L +
    // 1 lines loses everything before line B + 1, leaving L − B lines, so the next trim comes only
    // after B more lines.
    const long end = m_oOutputTextCtrl->XYToPosition(0, lines - (kOutputPageLines - kOutputTrimBlock));
    // A position of 0, or -1 when the line is not found, removes nothing.
    if (end > 0)
        m_oOutputTextCtrl->Remove(0, end);
}

void CConnWorkspaceFrame::OnNmeaOutputLine(wxCommandEvent& event)
{
    // The bytes the event carries.
    const std::string line = CommandEventBytes(event);
    ShowOutput(line, false);
    LogAndDescribe(line);
    // With "Send to all" on, every output line is also handed to the main window for the other
    // connections.
    if (m_oSendToAllCheck->GetValue())
        PostSendToAll(line);
}

// The lines are joined for a single append, but each one is posted to all on its own.
void CConnWorkspaceFrame::ShowSimulatedLines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line;
    ShowOutput(all, false);
    if (m_oSendToAllCheck->GetValue())
        for (const std::string& line : lines)
            PostSendToAll(line);
}

void CConnWorkspaceFrame::OnMapStartPoint(wxCommandEvent&)
{
    m_oSimulationPanel->TakeMapStartPoint();
}

void CConnWorkspaceFrame::OnMapEndPoint(wxCommandEvent&)
{
    m_oSimulationPanel->TakeMapEndPoint();
}

void CConnWorkspaceFrame::OnSendText(wxCommandEvent& event)
{
    const std::string text = CommandEventBytes(event);
    // The text is logged and shown before it is sent. "Send to this connection" takes precedence
    // over "Send to all"; the toggle handlers below keep the two boxes from both being on.
    LogAndDescribe(text);
    ShowOutput(text, false);
    if (m_oSendToThisCheck->GetValue())
        SendToConnection(text);
    else if (m_oSendToAllCheck->GetValue())
        PostSendToAll(text);
}

void CConnWorkspaceFrame::PostSendToAll(const std::string& text)
{
    // The caption tells the main window which page shows the text already.
    TheContext().PostConnectionEvent(ID_SEND_TO_ALL_CONNECTIONS, m_pConnection->GetCaption(), text,
                                     ID_WORKSPACE_WINDOW);
}

void CConnWorkspaceFrame::OnSendCleared(wxCommandEvent&)
{
    // Clears the output page through the same path, with the replace flag.
    ShowOutput(std::string(), true);
}

void CConnWorkspaceFrame::SendToConnection(const std::string& text)
{
    const CGPSSimContext& context = TheContext();
    // The mux state is read once and used both for the send and for the multiplex test below, so
    // the two agree.
    const bool muxRunning = context.Routing().MuxRunning();
    const ConnectionSendResult result =
        SendTextToConnection(*m_pConnection, text, context.Routing().ForwardRunning(), muxRunning);
    if (result == SEND_REFUSED_FORWARD || result == SEND_REFUSED_MUX) {
        // One box at a time: refusals that come while it is open (another
        // sender's texts) are refused without a box of their own.
        if (!m_bRefusalShown) {
            // The flag is cleared once the box has closed, so a later refusal shows a box again.
            m_bRefusalShown = true;
            context.ShowError(this, RefusalText(result));
            m_bRefusalShown = false;
        }
        return;
    }
    // Only text actually written goes to the multiplexer, and only while this connection is
    // multiplexed.
    if (result == SEND_WRITTEN && IsMultiplexed(*m_pConnection, muxRunning))
        PostMultiplexData(text);
}

void CConnWorkspaceFrame::PostMultiplexData(const std::string& text)
{
    // The bytes go to the main window under ID_MULTIPLEX_DATA with the integer -1.
    PostBytesToMainFrame(ID_MULTIPLEX_DATA, text, -1);
}

void CConnWorkspaceFrame::LogAndDescribe(const std::string& line)
{
    ::LogAndDescribe(*m_pConnection, line);
}

bool CConnWorkspaceFrame::ParseAndDescribe(const std::string& line, std::string& description, std::string& error)
{
    // Forwards to the free function of the same name.
    return ::ParseAndDescribe(line, description, error);
}

void CConnWorkspaceFrame::EchoSentLine(const std::string& text)
{
    ShowOutput(text, false);
}

void CConnWorkspaceFrame::ShowForwardedData(const std::string& text)
{
    // Calls from other threads are deferred to the main thread. The lambda holds its own copy of
    // the text, which the caller's string need not outlive.
    if (!wxIsMainThread()) {
        CallAfter([this, text] { ShowForwardedData(text); });
        return;
    }
    ShowOutput("Forwarded data: " + text, false);
}

void CConnWorkspaceFrame::ShowSocketEvent(wxCommandEvent& event)
{
    // ApplySocketEvent gives the text to show for the event's integer.
    ShowOutput(ApplySocketEvent(*m_pConnection, event.GetInt()), false);
}

void CConnWorkspaceFrame::OnSerialChar(char)
{
}

void CConnWorkspaceFrame::ShowReceivedText(const std::string&)
{
}

void CConnWorkspaceFrame::ShowSocketData(const std::string&)
{
}

void CConnWorkspaceFrame::OnToggleConnectionTool(wxCommandEvent&)
{
    // The caption goes out both as the connection's key and as the text.
    TheContext().PostConnectionEvent(ID_TOGGLE_CONNECTION, m_pConnection->m_sCaption, m_pConnection->m_sCaption,
                                     ID_WORKSPACE_WINDOW);
}

bool CConnWorkspaceFrame::CanOpenNmeaFile() const
{
    // Same test as the update-UI handler for the open tool.
    return m_oPlaybackPanel->CanChooseFile();
}

void CConnWorkspaceFrame::OnOpenNmeaFile(wxCommandEvent&)
{
    // Checked again here, so a tool event that arrives while the panel cannot choose a file does
    // nothing.
    if (!CanOpenNmeaFile())
        return;
    if (m_nInputMode != INPUT_MODE_PLAYBACK)
        SetInputMode(INPUT_MODE_PLAYBACK);
    // The radio is set from code to match the mode the panel switch above just made.
    m_oPlaybackModeRadio->SetValue(true);
    m_oPlaybackPanel->ChooseFile();
}

void CConnWorkspaceFrame::OnLoggerSettings(wxCommandEvent&)
{
    // Shown modally and destroyed when this handler returns.
    CLoggerSettingsDlg dialog(this, *m_pConnection);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void CConnWorkspaceFrame::OnSelectNmeaSentences(wxCommandEvent&)
{
    // The dialog works on the connection's own sentence selection.
    CSelectNmeaSentencesDlg dialog(this, m_pConnection->m_oSentences, m_pConnection->GetCaption());
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void CConnWorkspaceFrame::OnInputModeMap(wxCommandEvent&)
{
    SetInputMode(INPUT_MODE_SIMULATION);
}

void CConnWorkspaceFrame::OnInputModePlayback(wxCommandEvent&)
{
    SetInputMode(INPUT_MODE_PLAYBACK);
}

void CConnWorkspaceFrame::OnInputModeNone(wxCommandEvent&)
{
    SetInputMode(INPUT_MODE_NONE);
}

void CConnWorkspaceFrame::OnSendToThisToggled(wxCommandEvent&)
{
    // Changing "Send to this connection" either way clears "Send to all"; both sending panels
    // follow the send-to-this box.
    m_oSendToAllCheck->SetValue(false);
    m_oSimulationPanel->SetSendToConnection(m_oSendToThisCheck->GetValue());
    m_oPlaybackPanel->SetSendToConnection(m_oSendToThisCheck->GetValue());
}

void CConnWorkspaceFrame::OnSendToAllToggled(wxCommandEvent&)
{
    // The warning appears only when the box is switched on. Either way, sending to this connection
    // is switched off, in the box and in both panels.
    if (m_oSendToAllCheck->GetValue())
        ShowMessageBox(nullptr,
                       "Please make sure you don't start simulation from any other connection while 'Send to all "
                       "connections' is ON. This could create data sending conflict.",
                       "Important Warning", wxOK | wxICON_INFORMATION);
    m_oSendToThisCheck->SetValue(false);
    m_oSimulationPanel->SetSendToConnection(false);
    m_oPlaybackPanel->SetSendToConnection(false);
}

void CConnWorkspaceFrame::StopAll()
{
    // Simulation and playback are stopped unconditionally; loading and the two kinds of text
    // sending only when they are busy.
    m_oSimulationPanel->StopSimulation();
    m_oPlaybackPanel->StopPlayback();
    if (m_oPlaybackPanel->IsLoading())
        m_oPlaybackPanel->StopLoading();
    if (!m_oSendTextPanel->IsTextIdle())
        m_oSendTextPanel->StopSending();
    if (!m_oSendTextPanel->IsFileIdle())
        m_oSendTextPanel->StopFileSending();

    m_pConnection->m_bWorkspaceOpen = false;
    // Cleared only while the connection still points at this frame.
    if (m_pConnection->m_pWorkspace == this)
        m_pConnection->m_pWorkspace = nullptr;
    // m_bClosedPosted keeps the closed notice to a single post even if StopAll runs more than
    // once.
    if (!m_bClosedPosted) {
        m_bClosedPosted = true;
        TheContext().PostConnectionEvent(ID_WORKSPACE_CLOSED, m_pConnection->m_sCaption, m_pConnection->m_sCaption,
                                         ID_WORKSPACE_WINDOW);
    }
}

void CConnWorkspaceFrame::OnClose(wxCloseEvent& event)
{
    StopAll();
    // Skipped after StopAll, so the default close handling runs once every sender has stopped.
    event.Skip();
}
