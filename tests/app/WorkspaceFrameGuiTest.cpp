// The workspace window of a connection on a real display: its layout, its
// input modes, the send check boxes, generated lines, socket events, the
// commands it posts to the main window and its closing.

#include <algorithm>
#include <future>

#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/font.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>

#include <wx/checkbox.h>

#include "LoggerSettingsDlg.h"
#include "SelectNmeaSentencesDlg.h"
#include "ThreadCount.h"
#include "WaitUntil.h"
#include "WorkspaceGuiFixture.h"

using namespace workspace_test;

namespace {

// Navika-100 receiver, gpsd regression logs (BSD-2-Clause).
const std::string kRmc = "$GPRMC,223251.00,A,3757.92653,N,12231.94543,W,0.068,338.51,210416,0.00,E,A,V*5B\r\n";

void PostLine(CConnWorkspaceFrame& workspace, const std::string& line)
{
    // wxQueueEvent takes the event and delivers it only from the event loop, so after PostLine a
    // test must pump until the page changes before it checks anything.
    wxQueueEvent(workspace.m_oSenderOpAreaScrolledWnd, new CTextCommandEvent(ID_NMEA_OUTPUT_LINE, line, -1));
}

} // namespace

TEST_F(WorkspaceGui, LaysOutToolbarOutputPageAndSenderArea)
{
    CConnection& connection = TcpClient();
    CConnWorkspaceFrame& workspace = Open();

    // The window's id, its title made from the connection's UTF-8 caption, and its name are
    // checked together, because the posted commands checked further down carry ID_WORKSPACE_WINDOW
    // and the caption.
    EXPECT_EQ(workspace.GetId(), ID_WORKSPACE_WINDOW);
    EXPECT_EQ(workspace.GetTitle(), wxString::FromUTF8(connection.m_sCaption.c_str()));
    EXPECT_EQ(workspace.GetName(), "frame");

    wxAuiToolBar& toolbar = *workspace.m_oBBWndAuiToolBar;
    struct Tool {
        int id;
        const char* text;
    };
    // For each tool the label and the short help are the same text, and each tool must have a
    // usable bitmap.
    const Tool tools[] = {
        {7003, "Connect or Disconnect this connection"},
        {7029, "Open NMEA File"},
        {7032, "Log files setting for generated NMEA sentences in Raw and Parsed formats."},
        {7024, "Select NMEA Sentences for generation"},
    };
    for (const Tool& tool : tools) {
        wxAuiToolBarItem* item = toolbar.FindTool(tool.id);
        ASSERT_NE(item, nullptr) << tool.id;
        EXPECT_EQ(item->GetLabel(), tool.text);
        EXPECT_EQ(item->GetShortHelp(), tool.text);
        EXPECT_TRUE(item->GetBitmapBundle().IsOk()) << tool.id;
    }
    ASSERT_NE(toolbar.FindTool(7008), nullptr);
    // The comparison is exact, so the trailing blank in "Input Modes " is part of the expected
    // label.
    EXPECT_EQ(toolbar.FindTool(7008)->GetLabel(), "Input Modes ");
    EXPECT_EQ(toolbar.GetToolShortHelp(7004), "None input Mode");
    EXPECT_EQ(workspace.m_oMapModeRadio->GetLabel(), "Map");
    EXPECT_EQ(workspace.m_oPlaybackModeRadio->GetLabel(), "Logfiles Playback");
    EXPECT_EQ(workspace.m_oNoneModeRadio->GetLabel(), "None");
    // The Map radio starts selected, which matches INPUT_MODE_SIMULATION as the first mode checked
    // below.
    EXPECT_TRUE(workspace.m_oMapModeRadio->GetValue());
    EXPECT_EQ(workspace.m_oSendToThisCheck->GetLabel(), "Send to this connection");
    EXPECT_EQ(workspace.m_oSendToAllCheck->GetLabel(), "Send to all connections");
    EXPECT_TRUE(workspace.m_oSendToThisCheck->GetValue());
    EXPECT_FALSE(workspace.m_oSendToAllCheck->GetValue());

    // A pane looked up by a name the manager does not know gives a pane info that is not IsOk, so
    // this loop proves all three panes were added under these names.
    for (const char* pane : {"m_oBBWndAuiToolBar", "Result", "m_oSenderOpAreaScrolledWnd"})
        EXPECT_TRUE(workspace.m_oAuiManager.GetPane(pane).IsOk()) << pane;
    EXPECT_TRUE(workspace.m_oAuiManager.GetPane("m_oBBWndAuiToolBar").IsToolbar());
    EXPECT_TRUE(workspace.m_oAuiManager.GetPane("m_oSenderOpAreaScrolledWnd").IsShown());

    ASSERT_EQ(workspace.m_oResultNotebook->GetPageCount(), 1u);
    EXPECT_EQ(workspace.m_oResultNotebook->GetPageText(0), "NMEA Output");
    EXPECT_EQ(workspace.m_oResultNotebook->GetPage(0), workspace.m_oOutputTextCtrl);
    // The output page uses a fixed-width font at 10 points and stays editable.
    const wxFont font = workspace.m_oOutputTextCtrl->GetFont();
    EXPECT_EQ(font.GetPointSize(), 10);
    EXPECT_TRUE(font.IsFixedWidth());
    EXPECT_TRUE(workspace.m_oOutputTextCtrl->IsEditable());

    // The simulation panel shows first; the modes switch the panels.
    EXPECT_EQ(workspace.GetInputMode(), INPUT_MODE_SIMULATION);
    struct Mode {
        wxRadioButton* radio;
        WorkspaceInputMode mode;
        wxWindow* shown;
    };
    // Playback comes twice, so clicking a radio that is already chosen must leave the same panel
    // shown. After that, each of the three radios shows exactly one of the three panels.
    const Mode modes[] = {
        {workspace.m_oPlaybackModeRadio, INPUT_MODE_PLAYBACK, workspace.m_oPlaybackPanel},
        {workspace.m_oPlaybackModeRadio, INPUT_MODE_PLAYBACK, workspace.m_oPlaybackPanel},
        {workspace.m_oMapModeRadio, INPUT_MODE_SIMULATION, workspace.m_oSimulationPanel},
        {workspace.m_oNoneModeRadio, INPUT_MODE_NONE, workspace.m_oSendTextPanel},
    };
    for (const Mode& m : modes) {
        Click(m.radio);
        EXPECT_EQ(workspace.GetInputMode(), m.mode);
        // The cast makes the initializer list a single type, so the loop can test every panel
        // against the one that should be shown.
        for (wxWindow* panel : {static_cast<wxWindow*>(workspace.m_oSimulationPanel),
                                static_cast<wxWindow*>(workspace.m_oPlaybackPanel),
                                static_cast<wxWindow*>(workspace.m_oSendTextPanel)})
            EXPECT_EQ(panel->IsShown(), panel == m.shown) << m.mode;
        // Switching modes never replaces or renames the single output page.
        EXPECT_EQ(workspace.m_oResultNotebook->GetPageText(0), "NMEA Output");
    }

    // The send panel's starting state.
    CSendTextPanel& panel = Panel();
    EXPECT_EQ(panel.GetMode(), SEND_MODE_TEXT_CR);
    EXPECT_TRUE(panel.m_oTextCrRadio->GetValue());
    EXPECT_EQ(panel.m_oTextCrRadio->GetLabel(), "Send Text with CR");
    EXPECT_EQ(panel.m_oTextRadio->GetLabel(), "Send Text without CR");
    EXPECT_EQ(panel.m_oFileRadio->GetLabel(), "Send File");
    EXPECT_EQ(panel.m_oLoopCheck->GetLabel(), "Loop");
    EXPECT_FALSE(panel.m_oLoopCheck->GetValue());
    // The interval choice holds five entries with "500" selected, and GetLoopInterval turns that
    // selection into the number 500.
    ASSERT_EQ(panel.m_oIntervalChoice->GetCount(), 5u);
    EXPECT_EQ(panel.m_oIntervalChoice->GetStringSelection(), "500");
    EXPECT_EQ(panel.GetLoopInterval(), 500);
    EXPECT_EQ(panel.m_oSendButton->GetLabel(), "Send");
    EXPECT_EQ(panel.m_oClearButton->GetLabel(), "Clear");
    // In the "with CR" mode only the text field is on screen and the file path field is hidden.
    EXPECT_TRUE(panel.m_oTextCrCtrl->IsShownOnScreen());
    EXPECT_FALSE(panel.m_oFilePathCtrl->IsShownOnScreen());

    // The text and output are filled in only so that the screenshot shows a working panel.
    panel.m_oTextCrCtrl->SetValue("$GPHDT,274.07,T*03");
    workspace.ShowOutput("$GPRMC,223251.00,A,3757.92653,N,12231.94543,W,0.068,338.51,210416,0.00,E,A,V*5B\n"
                         "$GPHDT,274.07,T*03\n",
                         false);
    EXPECT_TRUE(SaveScreenshot(m_parent, ScreenshotPath("workspace_send_panel")));
}

TEST_F(WorkspaceGui, TheSendBoxesStandWholeBesideOrBelowTheToolsAsTheWidthAllows)
{
    TcpClient();
    CConnWorkspaceFrame& workspace = Open();
    EXPECT_TRUE(workspace.m_oAuiManager.GetPane("m_oSendAuiToolBar").IsToolbar());
    // The workspace as wide as a large screen leaves it, as a small one,
    // and narrower still; then wide again.
    const struct {
        int width;
        bool besideTheTools;
    } cases[] = {{1400, true}, {1000, true}, {760, false}, {560, false}, {1400, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        m_parent->SetSize(c.width, 700);
        // Resizing only queues the layout, so the test pumps for a while before it reads any
        // positions.
        PumpFor(200ms);
        const wxRect inside = workspace.GetScreenRect();
        const wxRect tools = workspace.m_oBBWndAuiToolBar->GetScreenRect();
        for (wxCheckBox* box : {workspace.m_oSendToThisCheck, workspace.m_oSendToAllCheck}) {
            SCOPED_TRACE(Utf8(box->GetLabel()));
            // Its whole label and tick, inside the window.
            EXPECT_GE(box->GetSize().GetWidth(), box->GetBestSize().GetWidth());
            EXPECT_TRUE(inside.Contains(box->GetScreenRect()));
            // A box whose top lies above the toolbar's bottom shares its row, so it stands beside
            // the tools; otherwise it has moved below them.
            EXPECT_EQ(box->GetScreenRect().GetTop() < tools.GetBottom(), c.besideTheTools);
        }
        EXPECT_TRUE(inside.Contains(tools));
    }
    EXPECT_TRUE(SaveScreenshot(m_parent, ScreenshotPath("workspace-toolbar-wide")));
    m_parent->SetSize(760, 700);
    PumpFor(200ms);
    EXPECT_TRUE(SaveScreenshot(m_parent, ScreenshotPath("workspace-toolbar-narrow")));
}

TEST_F(WorkspaceGui, IconFollowsTheConnectionsState)
{
    CConnection& connection = TcpClient();
    CConnWorkspaceFrame& workspace = Open();
    wxAuiMDIClientWindow* tabs = m_parent->GetClientWindow();
    const int page = tabs->GetPageIndex(&workspace);
    ASSERT_NE(page, wxNOT_FOUND);
    // The tab's bitmap is compared with the context's named bitmap, not with any file.
    auto shows = [&](const char* name) {
        return SamePicture(tabs->GetPageBitmap(static_cast<size_t>(page)), TheContext().GetBitmap(name));
    };
    EXPECT_TRUE(shows("tcpip_16x16"));
    // The flag is changed directly with no socket event, so UpdateIcon has to be called for the
    // tab to pick up the shaded picture.
    connection.m_bConnected = false;
    workspace.UpdateIcon();
    EXPECT_TRUE(shows("tcpip_shaded_16x16"));
}

TEST_F(WorkspaceGui, SendCheckBoxesNeverBothOnAndTheWarningComesEachTime)
{
    TcpClient();
    CConnWorkspaceFrame& workspace = Open();
    const std::string warning = "Please make sure you don't start simulation from any other connection while 'Send "
                                "to all connections' is ON. This could create data sending conflict.";

    // Over two rounds, each check of "all" clears "this" and shows the warning, and each check of
    // "this" clears "all" with no dialog, giving exactly two warnings.
    for (int round = 0; round < 2; ++round) {
        Click(workspace.m_oSendToAllCheck, true);
        EXPECT_FALSE(workspace.m_oSendToThisCheck->GetValue());
        Click(workspace.m_oSendToThisCheck, true);
        EXPECT_FALSE(workspace.m_oSendToAllCheck->GetValue());
    }
    ASSERT_EQ(Dialogs().Records().size(), 2u) << "the warning comes each time the box becomes checked";
    for (const DialogRecord& record : Dialogs().Records()) {
        EXPECT_EQ(record.caption, "Important Warning");
        EXPECT_EQ(record.text, warning);
    }

    // Unchecking "Send to all connections" shows nothing and leaves both off.
    Click(workspace.m_oSendToAllCheck, true);
    // Unchecking "all" shows no dialog, so the third record is the warning from checking it again,
    // and both boxes end up off.
    Click(workspace.m_oSendToAllCheck, false);
    ASSERT_EQ(Dialogs().Records().size(), 3u);
    EXPECT_EQ(Dialogs().Records().back().text, warning) << "the one of checking it again";
    EXPECT_FALSE(workspace.m_oSendToThisCheck->GetValue());
    EXPECT_FALSE(workspace.m_oSendToAllCheck->GetValue());
}

TEST_F(WorkspaceGui, GeneratedLinesAreShownLoggedAndHandedOnOnlyForAll)
{
    const CConnection& connection = TcpClient();
    // The logs are turned on before Open, so the new window writes to them from its first line.
    LogsOn();
    CConnWorkspaceFrame& workspace = Open();

    PostLine(workspace, kRmc);
    ASSERT_TRUE(PumpUntil([&] { return !Page().empty(); }));
    EXPECT_NE(Page().find("$GPRMC,223251.00"), std::string::npos);
    // With only "Send to this connection" checked, a generated line is shown but nothing is posted
    // for the other connections.
    EXPECT_TRUE(Posted(ID_SEND_TO_ALL_CONNECTIONS).empty());
    EXPECT_EQ(m_server->Receive(200), "") << "the panels send their own lines, the window does not";

    std::string description;
    std::string error;
    // ParseAndDescribe gives the expected parsed text. The combined log holds the raw line
    // followed by its description.
    ASSERT_TRUE(CConnWorkspaceFrame::ParseAndDescribe(kRmc, description, error));
    EXPECT_EQ(ReadFile("raw.txt"), kRmc);
    EXPECT_EQ(ReadFile("parsed.txt"), description);
    EXPECT_EQ(ReadFile("combined.txt"), kRmc + description);

    Click(workspace.m_oSendToAllCheck, true);
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].caption, "Important Warning");
    const std::string vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n";
    PostLine(workspace, vtg);
    // Once "all" is checked, the line is posted to the main window, so it arrives only after
    // pumping.
    ASSERT_TRUE(PumpUntil([&] { return !Posted(ID_SEND_TO_ALL_CONNECTIONS).empty(); }));
    const PostedCommand all = Posted(ID_SEND_TO_ALL_CONNECTIONS).front();
    EXPECT_EQ(all.bytes, vtg);
    // The posted command carries the line as its bytes, ID_WORKSPACE_WINDOW as its value and the
    // connection's caption, so the receiver can tell which window sent it.
    EXPECT_EQ(all.value, ID_WORKSPACE_WINDOW);
    EXPECT_EQ(all.caption, connection.GetCaption()) << "the window knows who sent it";
}

TEST_F(WorkspaceGui, ShowsSocketEventsEchoesAndForwardedDataButNoReceivedData)
{
    CConnection& connection = TcpClient();
    CConnWorkspaceFrame& workspace = Open();

    struct Case {
        int event;
        const char* text;
        bool connected;
    };
    // Only the established event sets the connection's flag to true. An unknown code such as 9
    // ends its text with "\n" alone, while the known events end with "\r\n".
    const Case cases[] = {
        {SOCKET_EVENT_ABANDONED, "Connection Abandonned.\r\n", false},
        {SOCKET_EVENT_ESTABLISHED, "Connection Established.\r\n", true},
        {SOCKET_EVENT_FAILED, "Connection Failed.\r\n", false},
        {SOCKET_EVENT_ZERO_LENGTH, "Zero Length Message.\r\n", false},
        {9, "Unknown Socket event.\n", false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty page, because each comparison must match that event's
        // text exactly.
        workspace.ShowOutput("", true);
        wxCommandEvent event(wxEVT_MENU, ID_SOCKET_EVENT);
        event.SetInt(c.event);
        workspace.ShowSocketEvent(event);
        EXPECT_EQ(Page(), c.text) << c.event;
        EXPECT_EQ(connection.m_bConnected.load(), c.connected) << c.event;
    }

    workspace.ShowOutput("", true);
    // None of these four calls writes to the page: serial characters, received text and socket
    // data are not shown.
    workspace.OnSerialChar('$');
    workspace.ShowReceivedText("received");
    workspace.ShowSocketData("$GPHDT,274.07,T*03\r\n");
    EXPECT_EQ(Page(), "");

    // An echoed sent line appears on the page unchanged.
    workspace.EchoSentLine("$GPHDT,274.07,T*03\r\n");
    EXPECT_EQ(Page(), "$GPHDT,274.07,T*03\r\n");
    workspace.ShowOutput("", true);
    // ShowForwardedData runs on another thread while the GUI thread is not pumping. If it blocked
    // waiting for the GUI thread, EndsWithin would fail.
    auto transport = std::async(std::launch::async,
                                [&workspace] { workspace.ShowForwardedData("$GPZDA,201530.00,04,07,2002,00,00*60\r\n"); });
    // The GUI thread handles no event meanwhile.
    ASSERT_TRUE(EndsWithin(transport, 10s, [](const auto& ended) { PumpUntil(ended); }))
        << "the forwarded data waited for the GUI thread";
    // The forwarded text reaches the page only when the GUI thread pumps, and it appears with a
    // "Forwarded data: " prefix.
    ASSERT_TRUE(PumpUntil([&] { return !Page().empty(); }));
    EXPECT_EQ(Page(), "Forwarded data: $GPZDA,201530.00,04,07,2002,00,00*60\r\n");
}

TEST_F(WorkspaceGui, ToolsPostTheirCommandsByCaptionOrSwitchTheMode)
{
    CConnection& connection = TcpClient();
    CConnWorkspaceFrame& workspace = Open();

    wxCommandEvent toggle(wxEVT_TOOL, 7003);
    // ProcessEvent runs the tool handler at once, but the toggle command it posts to the main
    // window needs pumping.
    workspace.m_oBBWndAuiToolBar->GetEventHandler()->ProcessEvent(toggle);
    ASSERT_TRUE(PumpUntil([&] { return !Posted(ID_TOGGLE_CONNECTION).empty(); }));
    // The toggle command carries the caption both as its bytes and as its caption.
    EXPECT_EQ(Posted(ID_TOGGLE_CONNECTION).front().bytes, connection.m_sCaption);
    EXPECT_EQ(Posted(ID_TOGGLE_CONNECTION).front().value, ID_WORKSPACE_WINDOW);
    EXPECT_EQ(Posted(ID_TOGGLE_CONNECTION).front().caption, connection.m_sCaption);

    wxCommandEvent open(wxEVT_TOOL, 7029);
    // The open-file tool switches the window to playback mode and then opens a file dialog, which
    // Dialogs records by class name.
    workspace.m_oBBWndAuiToolBar->GetEventHandler()->ProcessEvent(open);
    EXPECT_EQ(workspace.GetInputMode(), INPUT_MODE_PLAYBACK);
    EXPECT_TRUE(workspace.m_oPlaybackModeRadio->GetValue());
    EXPECT_TRUE(workspace.m_oPlaybackPanel->IsShown());
    // ... and asks the playback panel's question for the log file.
    const DialogRecords asked = Dialogs().Records();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].className, "wxFileDialog");
}

TEST_F(WorkspaceGui, LoggerAndSelectionToolsEditTheWorkspacesOwnConnection)
{
    CConnection& connection = TcpClient();
    CConnWorkspaceFrame& workspace = Open();
    const auto useTool = [&](int id) {
        wxCommandEvent tool(wxEVT_TOOL, id);
        workspace.m_oBBWndAuiToolBar->GetEventHandler()->ProcessEvent(tool);
    };

    // Select NMEA Sentences: the dialog starts from the connection's
    // selection and its Ok writes it.
    {
        // The handler runs when the dialog opens. The connection starts with RMC selected;
        // clearing box 0 and ticking box 3 then gives m_bRmc false and m_bGga true.
        OnNextDialog select([](wxDialog& opened) {
            auto& dialog = dynamic_cast<CSelectNmeaSentencesDlg&>(opened);
            EXPECT_TRUE(dialog.m_aSentenceBoxes[0]->IsChecked());
            dialog.m_aSentenceBoxes[0]->SetValue(false);
            dialog.m_aSentenceBoxes[3]->SetValue(true);
            ClickButton(dialog, wxID_OK);
        });
        useTool(7024);
    }
    EXPECT_FALSE(connection.m_oSentences.m_bRmc);
    EXPECT_TRUE(connection.m_oSentences.m_bGga);

    // Logger: a file chosen with Browse is the connection's raw log at once.
    {
        OnNextDialog logger([&](wxDialog& opened) {
            auto& dialog = dynamic_cast<CLoggerSettingsDlg&>(opened);
            // The path chooser is replaced so that Browse returns the default name without opening
            // a file dialog. That name is the caption followed by "_RawNMEALog.txt".
            dialog.SetPathChooser([](wxWindow*, const LogBrowseChoice& choice) { return choice.defaultName; });
            ClickButton(dialog, ID_LOGGER_BROWSE_RAW);
            ClickButton(dialog, wxID_OK);
        });
        useTool(7032);
    }
    EXPECT_TRUE(connection.m_bLogRaw);
    EXPECT_EQ(connection.m_sRawLogPath, connection.m_sCaption + "_RawNMEALog.txt");

    const DialogRecords records = Dialogs().Records();
    // Both tool dialogs are recorded in the order they were opened, with their captions.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].caption, "Select NMEA Sentences");
    EXPECT_EQ(records[1].caption, "Logger");
}

TEST_F(WorkspaceGui, ClosingDuringLoopsStopsEveryThreadAndReportsTheClose)
{
    CConnection& connection = TcpClient();
    CSendTextPanel& panel = OpenSendPanel();
    // The file holds 5000 digits, so one pass of the file loop lasts long enough to still be
    // running when the window closes.
    WriteFile("large.txt", Digits(5000));
    // The thread count before sending is the baseline that the close must return to.
    const int before = CountThreads();

    // A large file in a loop and a text loop without pause at once.
    Click(panel.m_oLoopCheck, true);
    // An interval of "0" makes the loop repeat with no pause, which keeps both loops busy.
    Choose(panel.m_oIntervalChoice, "0");
    Click(panel.m_oFileRadio);
    panel.m_oFilePathCtrl->SetValue("large.txt");
    ASSERT_TRUE(Send());
    Click(panel.m_oTextCrRadio);
    panel.m_oTextCrCtrl->SetValue("tick");
    ASSERT_TRUE(Send());
    EXPECT_FALSE(panel.IsTextIdle());
    EXPECT_FALSE(panel.IsFileIdle());
    // The file loop and the text loop each add one thread, two in all.
    EXPECT_EQ(ThreadCountSettledAt(before + 2), before + 2);
    ServerBytes(3000);

    // The window is closed while both loops are still sending.
    m_workspace->Close();
    // The fixture clears m_workspace once the window is destroyed, which makes the pointer the
    // signal that the close has finished.
    ASSERT_TRUE(PumpUntil([this] { return !m_workspace; }));
    // Closing the window must end both loop threads.
    EXPECT_EQ(ThreadCountSettledAt(before), before);
    EXPECT_FALSE(connection.m_bWorkspaceOpen);
    EXPECT_EQ(connection.m_pWorkspace, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !Posted(ID_WORKSPACE_CLOSED).empty(); }));
    // The extra pump makes sure a second close notice would have arrived, so the test can prove
    // there is only one.
    PumpFor(50ms);
    ASSERT_EQ(Posted(ID_WORKSPACE_CLOSED).size(), 1u);
    EXPECT_EQ(Posted(ID_WORKSPACE_CLOSED).front().bytes, connection.m_sCaption);
    EXPECT_EQ(Posted(ID_WORKSPACE_CLOSED).front().value, ID_WORKSPACE_WINDOW);
    EXPECT_EQ(Posted(ID_WORKSPACE_CLOSED).front().caption, connection.m_sCaption);

    // Nothing more goes out once the window is gone: what was sent before
    // is all there already.
    while (!m_server->Receive(0).empty()) {
    }
    // Once the data already sent has been drained, further pumping must bring the server no new
    // bytes.
    PumpFor(100ms);
    EXPECT_EQ(m_server->Receive(0), "");
}
