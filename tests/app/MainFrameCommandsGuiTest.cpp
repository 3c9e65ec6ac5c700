// The main window's own commands, with the window started for real on a
// configuration file written by hand: every command of its menus and
// toolbar once, the close box with and without saving, the fix quality of
// the toolbar, the reaction to a new tree selection, the rebuilt toolbar,
// and the update check against a local HTTP server with its notice, its
// dialog and its end when the window closes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/splash.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "ActivityHistory.h"
#include "CheckUpdateDlg.h"
#include "CommandIds.h"
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionConfig.h"
#include "FileContents.h"
#include "GPSSimContext.h"
#include "GPSSimMainFrame.h"
#include "GuiTestHarness.h"
#include "LinkLabel.h"
#include "LocalHttpServer.h"
#include "LoopbackSockets.h"
#include "MenuIds.h"
#include "ProgramLookups.h"
#include "ScopedEnvironment.h"
#include "UpdateCheck.h"
#include "LogLoadThread.h"
#include "http/UrlEncoding.h"
#include "ui/GPSSimulationPanel.h"
#include "ui/LogPlaybackPanel.h"

using namespace std::chrono_literals;

namespace {

// The text expected in status field 1 and in the update dialog when the page answers 4.0.0.101.
constexpr char kNewVersionNotice[] = "A new version of Quarn GPS Simulator (4.0.0.101) is available with new features.";
constexpr char kNoUpdateText[] = "There is no update available for Quarn GPS Simulator.";
// The error box text given when Check For Updates runs while a check is still under way.
constexpr char kInProcessText[] =
    "Quarn GPS Simulator is in process to get the information. Please try after some time.";

// One TCP server connection of the configuration file, as a user writes it.
std::string ServerEntry(const std::string& name, std::uint16_t port)
{
    // The element is named after the connection and holds every field as text. Only the name,
    // caption and port vary; the serial fields are zero and the state is written as Connected.
    const std::string caption = "TCPIPServer@" + name + ":" + std::to_string(port);
    return "    <" + name + ">\n        <caption>" + caption +
           "</caption>\n        <marvosk>NA</marvosk>\n        <bluetooth_uuid></bluetooth_uuid>\n"
           "        <android_data_format>LatLonAlt</android_data_format>\n"
           "        <connection_type>TCPIPServer</connection_type>\n        <baud_rate>0</baud_rate>\n"
           "        <data_bits>0</data_bits>\n        <stop_bits>0</stop_bits>\n        <parity>N</parity>\n"
           "        <server_ip></server_ip>\n        <port>" +
           std::to_string(port) +
           "</port>\n        <http_server_address>127.0.0.1:9</http_server_address>\n"
           "        <http_server_page>/mypage.php</http_server_page>\n        <http_method>GET</http_method>\n"
           "        <http_nmea_or_url>URL</http_nmea_or_url>\n        <connection_state>Connected</connection_state>\n"
           "    </" +
           name + ">\n";
}

// Three TCP servers on ports that held keeps for them: "Harbour", "Pier"
// and "Quay".
std::string ThreeServersFile(std::vector<loopback::Peer>& held)
{
    // Each Reserve adds a held port to the caller's vector, so the ports stay taken while the file
    // names them. m_heldPorts, a fixture member, keeps them until the test ends and grows by three
    // per call.
    std::string text = "<?xml version=\"1.0\" ?>\n<connections>\n";
    for (const char* name : {"Harbour", "Pier", "Quay"}) {
        held.push_back(loopback::Peer::Reserve());
        text += ServerEntry(name, held.back().LocalPort());
    }
    return text + "</connections>\n";
}

std::string ClosedVersionPage()
{
    return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gpssim_latest_rel.php";
}

std::string AnswerPage(const LocalHttpServer& server, const std::string& body, int status = 200)
{
    // Status and body travel in the query, the body encoded by EncodeQueryValue so '<', spaces and
    // a line end survive. The tests rely on the server answering with exactly that status and
    // body.
    return server.Url("/answer?status=" + std::to_string(status) + "&body=" + EncodeQueryValue(body));
}

// Starts a real main frame. m_frame is a weak reference cleared when the frame is deleted, so
// TearDown and CloseBox can wait on it, and a test that closes the frame itself leaves TearDown
// nothing to destroy.
class MainFrameCommandsGui : public testing::Test {
protected:
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        // The 30 s bound leaves room for a close that waits on an update request still running.
        EXPECT_TRUE(PumpUntil([this] { return !m_frame; }, 30s));
    }

    // Starts the main window in the working folder, its update check asking
    // the given page.
    CGPSSimMainFrame& Start(const std::string& versionPage = ClosedVersionPage())
    {
        MainFrameSettings settings;
        // Zero splash and start-up times and a 1 ms update-check pause keep each start and check
        // short under test.
        settings.splashTime = 0ms;
        settings.startupPause = 0ms;
        settings.updateCheck.versionPageUrl = versionPage;
        settings.updateCheck.pause = 1ms;
        // As the application finds it at start-up.
        TheContext().m_bNetworkAvailable = true;
        m_frame = new CGPSSimMainFrame(nullptr, wxID_ANY, TheContext().GetTitle(), wxDefaultPosition,
                                       wxDefaultSize, settings);
        m_frame->Show();
        // Show returns before the window is mapped. Waiting until it is on screen means later
        // screenshots and dialogs have a real window.
        EXPECT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
        return *m_frame;
    }

    CGPSSimMainFrame& Frame() { return *m_frame; }
    CConnTreeCtrl& Tree() { return *m_frame->GetConnectionTree(); }
    // Returns null when no connection has that name. Callers dereference the result, so names must
    // come from ThreeServersFile.
    CConnection* Find(const std::string& name) { return Frame().GetConnectionManager().FindByName(name); }

    void Select(const CConnection& connection)
    {
        Tree().SelectConnectionItem(CConnTreeCtrl::ItemOf(connection));
        // Selection reaches the frame through queued events. Pumping until none are pending lets
        // the frame update its menus and active workspace before the test checks them.
        PumpUntil([] { return !wxTheApp->HasPendingEvents(); });
    }

    // A command as the user gives it: a menu item (a check item switches),
    // or a tool, which no menu item carries.
    void Run(int id)
    {
        // Menu ids go through ProcessCommand, which reports whether the command was handled. A
        // tool id has no menu item, so a wxEVT_MENU with the toolbar as event object goes to the
        // frame's handlers, as a toolbar click would.
        if (Frame().GetMenuBar()->FindItem(id)) {
            EXPECT_TRUE(Frame().ProcessCommand(id)) << id;
            return;
        }
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(Frame().GetMainToolBar());
        Frame().ProcessWindowEvent(command);
    }

    // FindItem's result is used unchecked, so id must be an item of the menu bar.
    bool MenuEnabled(int id) { return Frame().GetMenuBar()->FindItem(id)->IsEnabled(); }
    // Field 1 takes status texts until an update notice arrives; later status texts go to field 2.
    std::string StatusText(int field) { return Utf8(Frame().GetStatusBar()->GetStatusText(field)); }

    // Closes the window through its close box and waits until it is gone.
    void CloseBox(std::chrono::milliseconds bound = 5000ms)
    {
        ASSERT_TRUE(m_frame);
        // Close(false) lets the frame veto, as the close box does. A queued dialog answer decides
        // any save question it asks.
        m_frame->Close(false);
        ASSERT_TRUE(PumpUntil([this] { return !m_frame; }, bound));
    }

    // Runs "Check For Updates" and returns the message of the update
    // dialog it shows for real (after a screenshot of it when a name is
    // given).
    std::string UpdateDialogMessage(const std::string& screenshot = std::string())
    {
        std::string message;
        // The callback acts on the next dialog: it checks that it is a CCheckUpdateDlg, reads its
        // message, optionally saves a screenshot, and clicks OK. Acted reports whether the
        // callback ran.
        OnNextDialog look([&](wxDialog& dialog) {
            auto* update = dynamic_cast<CCheckUpdateDlg*>(&dialog);
            ASSERT_TRUE(update);
            message = Utf8(update->GetMessageText()->GetLabel());
            if (!screenshot.empty()) {
                EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath(screenshot)));
            }
            EXPECT_TRUE(ClickButton(dialog, wxID_OK));
        });
        Dialogs().QueueAnswer(wxID_NONE);
        Frame().ProcessCommand(ID_MENU_CHECK_FOR_UPDATES);
        EXPECT_TRUE(look.Acted());
        return message;
    }

    // Runs "Check For Updates" where it answers with an error box; its text.
    std::string UpdateErrorText()
    {
        // Comparing counts before and after picks out the one box this command adds. "(no box)"
        // makes a failed comparison show that none appeared.
        const std::size_t before = MessageBoxesShown().size();
        Frame().ProcessCommand(ID_MENU_CHECK_FOR_UPDATES);
        const DialogRecords boxes = MessageBoxesShown();
        if (boxes.size() != before + 1)
            return "(no box)";
        EXPECT_EQ(boxes.back().caption, "Error");
        return boxes.back().text;
    }

    wxWeakRef<CGPSSimMainFrame> m_frame;
    // The ports of the servers that the configuration file names.
    std::vector<loopback::Peer> m_heldPorts;
};

} // namespace

// ------------------------------------------------------------ update check

TEST_F(MainFrameCommandsGui, ANewerVersionIsAnnouncedInTheStatusBarAndTheUpdateDialog)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    Start(AnswerPage(server, "4.0.0.101"));
    // Up to 20 s for the check to finish and the notice to reach field 1.
    ASSERT_TRUE(PumpUntil([this] { return StatusText(1) == kNewVersionNotice; }, 20s)) << StatusText(1);
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 51u) << "asked 51 times while a newer version is reported";
    // Every request is a POST to the answer path with the same form body, whatever the answer was.
    for (const ReceivedRequest& request : requests) {
        EXPECT_TRUE(request.requestLine.starts_with("POST /answer?")) << request.requestLine;
        EXPECT_EQ(request.body, "QUARN_GPSSIM_VERSION=-1000");
    }

    // Status texts now go to the second field; the notice stays.
    ASSERT_TRUE(TheContext().PostToMainFrame(ID_STATUS_TEXT, "Connection Established for X", -1));
    ASSERT_TRUE(PumpUntil([this] { return StatusText(2) == "Connection Established for X"; }));
    EXPECT_EQ(StatusText(1), kNewVersionNotice);

    EXPECT_EQ(UpdateDialogMessage("update-dialog-new-version"), kNewVersionNotice);
}

TEST_F(MainFrameCommandsGui, AnswersWithoutANewerVersionGiveNoNoticeAndTheWindowStillClosesAtOnce)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    // None of these counts as newer: the own version with or without a line end, a newer number
    // inside an HTML page, and a newer number in a 404 answer.
    const std::pair<const char*, std::string> cases[] = {
        {"own version", AnswerPage(server, "4.0.0.100")},
        {"own version and a line end", AnswerPage(server, "4.0.0.100\n")},
        {"HTML page", AnswerPage(server, "<html><head><title>Oops</title></head><body>4.0.0.101</body></html>")},
        {"404", AnswerPage(server, "4.0.0.101", 404)},
    };
    for (const auto& [what, page] : cases) {
        SCOPED_TRACE(what);
        // Each case starts a fresh frame. Counting requests first lets the case check that exactly
        // one request was made.
        const std::size_t before = server.Requests().size();
        Start(page);
        ASSERT_TRUE(PumpUntil([&] { return !Frame().IsUpdateCheckInProcess(); }, 20s));
        EXPECT_EQ(server.Requests().size(), before + 1);
        EXPECT_EQ(StatusText(1).find("A new version"), std::string::npos);
        // Only the first case saves a screenshot; comparing the page with cases[0] picks it.
        EXPECT_EQ(UpdateDialogMessage(cases[0].second == page ? "update-dialog-no-update" : ""), kNoUpdateText);
        // Closes this case's frame before the next Start replaces m_frame. The 5 s default bound
        // is what "closes at once" rests on.
        CloseBox();
    }
}

// A check whose version page's host name is not found tells so in the
// update dialog, after its "no update" text (before: the bare text, the
// request having handed the name to libcurl). The program's lookups answer
// as the test says: no name reaches a name server.
TEST_F(MainFrameCommandsGui, ACheckWhoseServerNameIsNotFoundSaysSoInTheUpdateDialog)
{
    const ScopedNoProxy direct;
    const ScopedProgramLookUp unknown(UnknownNames());
    // The default page's host is UpdateCheck::kWebHost, the name the dialog message is expected to
    // quote.
    Start(DefaultVersionPageUrl());
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsUpdateCheckInProcess(); }, 20s));
    EXPECT_EQ(UpdateDialogMessage(), std::string(kNoUpdateText) + " The host name \"" + UpdateCheck::kWebHost +
                                         "\" was not found.");
}

TEST_F(MainFrameCommandsGui, WhileASilentServerIsAskedTheCheckIsInProcessAndClosingWaitsOnlyTheRequestLimit)
{
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    Start("http://127.0.0.1:" + std::to_string(silent.Port()) + "/gpssim_latest_rel.php");
    // The server gives no answer, so right after Start the check is still running, and Check For
    // Updates answers with the in-process error box.
    EXPECT_TRUE(Frame().IsUpdateCheckInProcess());
    EXPECT_EQ(UpdateErrorText(), kInProcessText);
    // A request is given up after 5 s; a loaded machine adds a little.
    const auto start = std::chrono::steady_clock::now();
    CloseBox(8s);
    EXPECT_LE(std::chrono::steady_clock::now() - start, 8s) << "closing waited longer than the request's 5 s";
    // Every top-level window is gone, so nothing was left behind waiting on the request.
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
}

TEST_F(MainFrameCommandsGui, StatusTextsGoToTheFirstFieldUntilANoticeArrives)
{
    // The default page on a loopback port brings no notice, so field 1 still takes status texts.
    Start();
    ASSERT_TRUE(TheContext().PostToMainFrame(ID_STATUS_TEXT, "Connection failed for Y", -1));
    ASSERT_TRUE(PumpUntil([this] { return StatusText(1) == "Connection failed for Y"; }));
    EXPECT_EQ(StatusText(2), "");
    // ID_NEW_VERSION carries only the version text. The frame builds the notice around it, and
    // from then on status texts move to field 2.
    ASSERT_TRUE(TheContext().PostToMainFrame(ID_NEW_VERSION, "4.2", -1));
    ASSERT_TRUE(PumpUntil([this] { return StatusText(1).find("(4.2)") != std::string::npos; }));
    ASSERT_TRUE(TheContext().PostToMainFrame(ID_STATUS_TEXT, "Connection failed for Z", -1));
    ASSERT_TRUE(PumpUntil([this] { return StatusText(2) == "Connection failed for Z"; }));
    EXPECT_EQ(StatusText(1), "A new version of Quarn GPS Simulator (4.2) is available with new features.");
}

// ------------------------------------------------------------ closing

TEST_F(MainFrameCommandsGui, CloseBoxAfterADeleteAsksAndSavesOnlyOnYes)
{
    // Each answer gets its own written file and fresh frame; CloseBox ends that frame within the
    // loop.
    for (const int answer : {wxID_YES, wxID_NO}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        const std::string file = ThreeServersFile(m_heldPorts);
        WriteFile(kConnectionConfigFile, file);
        Start();
        ASSERT_EQ(Frame().GetConnections().size(), 3u);
        // Unchanged so far; a delete changes the list.
        Select(*Find("Pier"));
        Frame().ProcessCommand(ID_MENU_DELETE_CONNECTION);
        ASSERT_EQ(Frame().GetConnections().size(), 2u);
        const std::size_t before = MessageBoxesShown().size();
        // Queued before closing, so the confirmation box takes Yes or No.
        Dialogs().QueueAnswer(answer);
        CloseBox();
        const DialogRecords boxes = MessageBoxesShown();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, "Do you want to save changes in configured connections?");
        EXPECT_EQ(boxes.back().caption, "Please confirm");
        const std::string saved = ReadFile(kConnectionConfigFile);
        // Yes writes the list without Pier; No leaves the file byte for byte as written.
        if (answer == wxID_YES) {
            EXPECT_NE(saved.find("<Harbour>"), std::string::npos);
            EXPECT_EQ(saved.find("<Pier>"), std::string::npos);
        } else {
            EXPECT_EQ(saved, file);
        }
    }
}

TEST_F(MainFrameCommandsGui, ExitWithOpenWorkspacesAndRunningConnectionsClosesWithoutABox)
{
    WriteFile(kConnectionConfigFile, ThreeServersFile(m_heldPorts));
    Start();
    // Connect All starts every server and opens its workspace, as the loop checks.
    Frame().ProcessCommand(ID_MENU_CONNECT_ALL);
    for (const CConnection* connection : Frame().GetConnections()) {
        EXPECT_TRUE(connection->m_bConnected) << connection->GetName();
        EXPECT_TRUE(connection->m_bWorkspaceOpen) << connection->GetName();
    }
    // A client on one server.
    const std::uint16_t port = static_cast<std::uint16_t>(std::stoi(Find("Harbour")->m_sPort));
    loopback::Peer client = loopback::Peer::Tcp(port);
    ASSERT_TRUE(client.IsOpen());
    Frame().ProcessCommand(ID_MENU_EXIT);
    ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
    // No box at all: the list of connections was never changed.
    EXPECT_TRUE(MessageBoxesShown().empty());
}

// The activity history lists the servers started and stopped: leaving the
// program, by File > Exit, by the close box or by a close that cannot be
// refused (the desktop session ending), stops each running server and
// writes its stop line (before, the last wrote none).
TEST_F(MainFrameCommandsGui, LeavingWritesTheStopLineOfEachRunningServer)
{
    // The lines of the history that end with the text.
    const auto linesEndingWith = [](const std::string& text, const std::string& end) {
        // Counts occurrences of end followed by a line end, moving past each match. A line without
        // a final line end would not count.
        int count = 0;
        std::size_t at = 0;
        while ((at = text.find(end + "\n", at)) != std::string::npos) {
            ++count;
            at += end.size();
        }
        return count;
    };
    enum class Leave { ExitCommand, CloseBox, Forced };
    const std::pair<Leave, const char*> ways[] = {
        {Leave::ExitCommand, "File > Exit"},
        {Leave::CloseBox, "the close box"},
        {Leave::Forced, "a close that cannot be refused"},
    };
    for (const auto& [leave, what] : ways) {
        SCOPED_TRACE(what);
        // Removing the file makes each way start from an empty history.
        std::filesystem::remove(kActivityHistoryFile);
        WriteFile(kConnectionConfigFile, ThreeServersFile(m_heldPorts));
        Start();
        Frame().ProcessCommand(ID_MENU_CONNECT_ALL);
        for (const CConnection* connection : Frame().GetConnections())
            ASSERT_TRUE(connection->m_bConnected) << connection->GetName();
        // Snapshot after Connect All: start lines only, no stop lines yet.
        const std::string started = ReadFile(kActivityHistoryFile);
        EXPECT_EQ(linesEndingWith(started, " is stopped."), 0);
        switch (leave) {
        case Leave::ExitCommand:
            Frame().ProcessCommand(ID_MENU_EXIT);
            ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
            break;
        case Leave::CloseBox:
            CloseBox();
            break;
        case Leave::Forced:
            // Close(true) cannot be vetoed, like a close at the end of a desktop session.
            m_frame->Close(true);
            ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
            break;
        }
        const std::string history = ReadFile(kActivityHistoryFile);
        // rfind(started, 0) is 0 only when the history still begins with the snapshot.
        ASSERT_EQ(history.rfind(started, 0), 0u) << "the history is only appended to";
        const std::string written = history.substr(started.size());
        EXPECT_EQ(linesEndingWith(written, " is stopped."), 3) << written;
        // Exactly three new lines, and all three are stop lines.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3) << "one line per server: " << written;
    }
}

// ------------------------------------------------------------ commands

TEST_F(MainFrameCommandsGui, EveryMenuAndToolCommandActs)
{
    WriteFile(kConnectionConfigFile, ThreeServersFile(m_heldPorts));
    Start();
    // Waiting for the start-up check to finish makes Check For Updates open its dialog instead of
    // the in-process box.
    ASSERT_TRUE(PumpUntil([this] { return !Frame().IsUpdateCheckInProcess(); }, 20s));
    CConnection& harbour = *Find("Harbour");
    Select(harbour);

    // The commands that open a modal dialog, answered with OK.
    const std::pair<int, const char*> dialogs[] = {
        {ID_MENU_NEW_CONNECTION, "CConnectionDlg"},
        {ID_MENU_CONFIGURE_NEW_CONNECTION, "CConnectionDlg"},
        {ID_TOOL_NEW_CONNECTION, "CConnectionDlg"},
        {ID_MENU_CONNECTION_INFO, "CConnInfoDlg"},
        {ID_MENU_CRC_CALCULATOR, "CCrcCalculatorDlg"},
        {ID_TOOL_CRC_CALCULATOR, "CCrcCalculatorDlg"},
        {ID_MENU_LOGGER, "CLoggerSettingsDlg"},
        {ID_TOOL_LOGGER, "CLoggerSettingsDlg"},
        {ID_MENU_SELECT_NMEA_SENTENCES, "CSelectNmeaSentencesDlg"},
        {ID_TOOL_SELECT_NMEA_SENTENCES, "CSelectNmeaSentencesDlg"},
        {ID_MENU_ACTIVITY_HISTORY, "CActivityHistoryDlg"},
        {ID_TOOL_ACTIVITY_HISTORY, "CActivityHistoryDlg"},
        {ID_MENU_CHECK_FOR_UPDATES, "CCheckUpdateDlg"},
    };
    // The last recorded dialog must be the expected class. A count still at 3 shows that none of
    // these dialogs changed the list.
    for (const auto& [id, dialogClass] : dialogs) {
        SCOPED_TRACE(id);
        Run(id);
        const DialogRecords records = Dialogs().Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().className, dialogClass);
        EXPECT_EQ(Frame().GetConnections().size(), 3u);
    }
    // Taken here so the Edit refusal can be found as exactly one new box.
    const std::size_t boxCount = MessageBoxesShown().size();

    // Edit is refused while the workspace is open.
    Frame().ProcessCommand(ID_MENU_EDIT_CONNECTION);
    ASSERT_EQ(MessageBoxesShown().size(), boxCount + 1);
    EXPECT_EQ(MessageBoxesShown().back().text, "Please close the workspace tab to edit connection.");

    // Connect and disconnect, one and all.
    for (const int id : {int(ID_MENU_CONNECT), int(ID_TOOL_CONNECT)}) {
        // Each connect command toggles the selected connection; before is read again on every run.
        const bool before = harbour.m_bConnected;
        Run(id);
        EXPECT_NE(harbour.m_bConnected.load(), before) << id;
    }
    // The first element's std::pair fixes the element type of the braced list.
    for (const auto& [id, connected] : {std::pair{int(ID_MENU_CONNECT_ALL), true}, {int(ID_MENU_DISCONNECT_ALL), false},
                                        {int(ID_TOOL_CONNECT_ALL), true}, {int(ID_TOOL_DISCONNECT_ALL), false}}) {
        Run(id);
        for (const CConnection* connection : Frame().GetConnections())
            EXPECT_EQ(connection->m_bConnected.load(), connected) << id << " " << connection->GetName();
    }

    // The workspace closes and opens again; the File items follow.
    Frame().ProcessCommand(ID_MENU_CLOSE_WORKSPACE);
    EXPECT_FALSE(harbour.m_bWorkspaceOpen);
    EXPECT_TRUE(MenuEnabled(ID_MENU_OPEN_WORKSPACE));
    EXPECT_FALSE(MenuEnabled(ID_MENU_CLOSE_WORKSPACE));
    Frame().ProcessCommand(ID_MENU_OPEN_WORKSPACE);
    EXPECT_TRUE(harbour.m_bWorkspaceOpen);
    EXPECT_FALSE(MenuEnabled(ID_MENU_OPEN_WORKSPACE));
    EXPECT_TRUE(MenuEnabled(ID_MENU_CLOSE_WORKSPACE));

    // "Open NMEA File" opens a closed workspace first, in playback mode.
    Frame().ProcessCommand(ID_MENU_CLOSE_WORKSPACE);
    // On a closed workspace, the command first opens it in playback mode and then asks for the
    // file with a wxFileDialog.
    Frame().ProcessCommand(ID_MENU_OPEN_NMEA_FILE);
    ASSERT_TRUE(harbour.m_bWorkspaceOpen && harbour.m_pWorkspace);
    EXPECT_EQ(harbour.m_pWorkspace->GetInputMode(), INPUT_MODE_PLAYBACK);
    EXPECT_EQ(Dialogs().Records().back().className, "wxFileDialog") << "then asks for the file";
    EXPECT_FALSE(MenuEnabled(ID_MENU_OPEN_WORKSPACE));
    EXPECT_TRUE(MenuEnabled(ID_MENU_CLOSE_WORKSPACE));

    // The Window items switch their panes off and on again.
    const std::pair<int, const char*> panes[] = {{ID_MENU_VIEW_CONNECTIONS_PANE, kConnectionsPaneName},
                                                 {ID_MENU_VIEW_INFO_PANE, kInfoPaneName},
                                                 {ID_MENU_VIEW_MAIN_TOOLBAR, kToolBarPaneName}};
    for (const auto& [id, pane] : panes) {
        SCOPED_TRACE(pane);
        Frame().ProcessCommand(id);
        // Switching a pane off removes it from the manager, so GetPane gives an invalid pane, not
        // a hidden one; the menu check follows.
        EXPECT_FALSE(Frame().GetAuiManager().GetPane(pane).IsOk());
        EXPECT_FALSE(Frame().GetWindowMenu()->IsChecked(id));
        Frame().ProcessCommand(id);
        EXPECT_TRUE(Frame().GetAuiManager().GetPane(pane).IsOk());
        EXPECT_TRUE(Frame().GetWindowMenu()->IsChecked(id));
    }

    // Help opens the help window; About shows its picture until clicked.
    const std::size_t windows = wxTopLevelWindows.size();
    // The help window adds exactly one top-level window.
    Frame().ProcessCommand(ID_MENU_HELP);
    EXPECT_TRUE(PumpUntil([&] { return wxTopLevelWindows.size() == windows + 1; }));
    Frame().ProcessCommand(ID_MENU_ABOUT);
    wxSplashScreen* about = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* splash = dynamic_cast<wxSplashScreen*>(window))
            about = splash;
    ASSERT_TRUE(about);
    // The 200 ms pump lets the picture paint before the screenshot.
    EXPECT_TRUE(PumpUntil([&] { return about->IsShownOnScreen(); }));
    PumpFor(200ms);
    EXPECT_TRUE(SaveScreenshot(about, ScreenshotPath("about-box")));

    // Delete one, refuse to delete all, then leave through Exit.
    Frame().ProcessCommand(ID_MENU_DELETE_CONNECTION);
    // Delete acts on the selected Harbour.
    EXPECT_FALSE(Find("Harbour"));
    // No to Delete All keeps the other two connections.
    Dialogs().QueueAnswer(wxID_NO);
    Frame().ProcessCommand(ID_MENU_DELETE_ALL_CONNECTIONS);
    EXPECT_EQ(Frame().GetConnections().size(), 2u);
    EXPECT_EQ(MessageBoxesShown().back().text,
              "Are you sure to delete all connections? You will loose all connection configurations data.");
    // No to the save question on Exit, whose text is checked after the frame is gone.
    Dialogs().QueueAnswer(wxID_NO);
    Frame().ProcessCommand(ID_MENU_EXIT);
    ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    EXPECT_EQ(MessageBoxesShown().back().text, "Do you want to save changes in configured connections?");
    // The About picture and the help window go with the program's windows.
    EXPECT_TRUE(PumpUntil([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxSplashScreen*>(window))
                return false;
        return true;
    }));
}

TEST_F(MainFrameCommandsGui, FloatRtkReachesEveryOpenWorkspaceAndOneOpenedLater)
{
    WriteFile(kConnectionConfigFile, ThreeServersFile(m_heldPorts));
    Start();
    CConnection& quay = *Find("Quay");
    Select(quay);
    Frame().ProcessCommand(ID_MENU_CLOSE_WORKSPACE);
    ASSERT_FALSE(quay.m_bWorkspaceOpen);

    // SetSelection sends no event, so a wxEVT_CHOICE carrying 5 is built by hand. Index 5 is
    // asserted to be "Float RTK".
    wxChoice* choice = Frame().GetGpsQualityChoice();
    ASSERT_TRUE(choice);
    choice->SetSelection(5);
    ASSERT_EQ(Utf8(choice->GetStringSelection()), "Float RTK");
    wxCommandEvent chosen(wxEVT_CHOICE, ID_TOOL_GPS_QUALITY_CHOICE);
    chosen.SetEventObject(choice);
    chosen.SetInt(5);
    choice->GetEventHandler()->ProcessEvent(chosen);

    // Harbour and Pier have open workspaces and receive 5; Quay, closed beforehand, receives it
    // when opened.
    for (const char* name : {"Harbour", "Pier"}) {
        const CConnection& connection = *Find(name);
        ASSERT_TRUE(connection.m_pWorkspace && connection.m_pWorkspace->m_oSimulationPanel) << name;
        EXPECT_EQ(connection.m_pWorkspace->m_oSimulationPanel->GetInputs().fixQuality, 5) << name;
    }
    // A workspace opened later carries it from its first cycle.
    Frame().ProcessCommand(ID_MENU_OPEN_WORKSPACE);
    ASSERT_TRUE(quay.m_pWorkspace);
    EXPECT_EQ(quay.m_pWorkspace->m_oSimulationPanel->GetInputs().fixQuality, 5);
}

TEST_F(MainFrameCommandsGui, SelectingAConnectionSetsTheWorkspaceItemsAndActivatesItsWorkspace)
{
    WriteFile(kConnectionConfigFile, ThreeServersFile(m_heldPorts));
    Start();
    CConnection& pier = *Find("Pier");
    CConnection& quay = *Find("Quay");
    Select(quay);
    Frame().ProcessCommand(ID_MENU_CLOSE_WORKSPACE);

    Select(pier);
    // Selecting Pier makes its workspace the active one.
    EXPECT_EQ(Frame().GetActiveWorkspace(), pier.m_pWorkspace);
    // Its "NMEA Output" tab shows the picture of the program's own set.
    EXPECT_TRUE(SamePicture(pier.m_pWorkspace->m_oResultNotebook->GetPageBitmap(0),
                            TheContext().GetBitmap(kOutputPageImage)));
    EXPECT_FALSE(MenuEnabled(ID_MENU_OPEN_WORKSPACE));
    EXPECT_TRUE(MenuEnabled(ID_MENU_CLOSE_WORKSPACE));
    // The item reads "Start Server" for a server connection that is not running.
    EXPECT_EQ(Utf8(Frame().GetMenuBar()->FindItem(ID_MENU_CONNECT)->GetItemLabelText()), "Start Server");

    Select(quay);
    // Quay's workspace is closed, so Open is enabled and Close is not.
    EXPECT_TRUE(MenuEnabled(ID_MENU_OPEN_WORKSPACE));
    EXPECT_FALSE(MenuEnabled(ID_MENU_CLOSE_WORKSPACE));
    // Started from the tree's menu: File "Connect" would act on the active
    // workspace's connection.
    wxCommandEvent start(wxEVT_MENU, ID_TOGGLE_CONNECTION);
    // Sent with no event object, this acts on the selected Quay.
    Frame().ProcessWindowEvent(start);
    ASSERT_TRUE(quay.m_bConnected);
    // Selecting away and back makes the frame relabel the item from Quay's now-running state.
    Select(pier);
    Select(quay);
    EXPECT_EQ(Utf8(Frame().GetMenuBar()->FindItem(ID_MENU_CONNECT)->GetItemLabelText()), "Stop Server");

    // The Logger works on the active workspace's connection.
    pier.m_pWorkspace->Activate();
    PumpUntil([&] { return Frame().GetActiveWorkspace() == pier.m_pWorkspace; });
    Frame().ProcessCommand(ID_MENU_LOGGER);
    EXPECT_EQ(Tree().GetCurrentItem(), CConnTreeCtrl::ItemOf(pier));
    EXPECT_EQ(Dialogs().Records().back().className, "CLoggerSettingsDlg");
}

TEST_F(MainFrameCommandsGui, ARebuiltToolbarTakesTheCommandStateOfTheMoment)
{
    WriteFile(kConnectionConfigFile, ThreeServersFile(m_heldPorts));
    Start();
    // Parallel arrays: tools[n] must be enabled exactly when items[n] is.
    const int tools[] = {ID_TOOL_CONNECT, ID_TOOL_CONNECT_ALL, ID_TOOL_DISCONNECT_ALL, ID_TOOL_SELECT_NMEA_SENTENCES,
                         ID_TOOL_LOGGER, ID_TOOL_DATA_FORWARD, ID_TOOL_MULTIPLEXER};
    const int items[] = {ID_MENU_CONNECT, ID_MENU_CONNECT_ALL, ID_MENU_DISCONNECT_ALL, ID_MENU_SELECT_NMEA_SENTENCES,
                         ID_MENU_LOGGER, ID_MENU_DATA_FORWARD_START, ID_MENU_MULTIPLEXER_START};
    auto expectToolsAsMenus = [&](const char* when) {
        SCOPED_TRACE(when);
        wxAuiToolBar* bar = Frame().GetMainToolBar();
        ASSERT_TRUE(bar);
        for (std::size_t n = 0; n < std::size(tools); ++n)
            EXPECT_EQ(bar->GetToolEnabled(tools[n]), MenuEnabled(items[n])) << tools[n];
        EXPECT_EQ(Utf8(bar->FindTool(ID_TOOL_CONNECT)->GetLabel()),
                  Utf8(Frame().GetMenuBar()->FindItem(ID_MENU_CONNECT)->GetItemLabelText()));
    };
    // Switching the toolbar off destroys it, so GetMainToolBar gives null; switching it on builds
    // a new one, which must take the states of the moment.
    auto reopenToolbar = [&] {
        Frame().ProcessCommand(ID_MENU_VIEW_MAIN_TOOLBAR);
        ASSERT_FALSE(Frame().GetMainToolBar());
        Frame().ProcessCommand(ID_MENU_VIEW_MAIN_TOOLBAR);
    };

    // With the root selected no connection is chosen, so Connect is disabled.
    Tree().SelectConnectionItem(Tree().GetRootItem());
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); });
    ASSERT_FALSE(MenuEnabled(ID_MENU_CONNECT));
    reopenToolbar();
    expectToolsAsMenus("root");
    EXPECT_FALSE(Frame().GetMainToolBar()->GetToolEnabled(ID_TOOL_CONNECT));

    Select(*Find("Pier"));
    // Starting Pier before the rebuild checks that the new tool takes the "Stop Server" label and
    // short help.
    Frame().ProcessCommand(ID_MENU_CONNECT);
    reopenToolbar();
    expectToolsAsMenus("started server");
    EXPECT_EQ(Utf8(Frame().GetMainToolBar()->FindTool(ID_TOOL_CONNECT)->GetLabel()), "Stop Server");
    EXPECT_EQ(Utf8(Frame().GetMainToolBar()->FindTool(ID_TOOL_CONNECT)->GetShortHelp()), "Stop Server");
    // The 100 ms pump lets the rebuilt window paint before the screenshot.
    PumpFor(100ms);
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-rebuilt-toolbar")));
}

TEST_F(MainFrameCommandsGui, OpenNmeaFileWaitsWhileTheWorkspaceLoadsOrPlaysAFile)
{
    WriteFile(kConnectionConfigFile, ThreeServersFile(m_heldPorts));
    Start();
    CConnection& harbour = *Find("Harbour");
    ASSERT_TRUE(harbour.m_pWorkspace);
    Select(harbour);
    CLogPlaybackPanel& panel = *harbour.m_pWorkspace->m_oPlaybackPanel;
    const std::string path = std::string(QUARN_TESTDATA_DIR) + "/nmea-logs/bu353s4.log";
    // UseFile sets the path the load button will read. QUARN_TESTDATA_DIR gives the test data
    // folder.
    ASSERT_TRUE(panel.UseFile(path));
    // The item as the menu shows it when it opens.
    auto enabled = [&] {
        // UpdateWindowUI runs the update-UI handlers, giving the state the menu has when it opens.
        Frame().UpdateWindowUI();
        return MenuEnabled(ID_MENU_OPEN_NMEA_FILE);
    };
    EXPECT_TRUE(enabled());

    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
    // While loading, the load button reads kStopLoadingLabel.
    ASSERT_EQ(Utf8(panel.m_oLoadButton->GetLabel()), kStopLoadingLabel);
    EXPECT_FALSE(enabled()) << "while the file loads";
    // The command itself, however it comes, opens no file dialog.
    wxCommandEvent open(wxEVT_MENU, ID_MENU_OPEN_NMEA_FILE);
    // Sending the command directly gets past the disabled menu item. The handler itself refuses:
    // no dialog opens and the path is unchanged.
    Frame().ProcessWindowEvent(open);
    EXPECT_TRUE(Dialogs().Records().empty());
    EXPECT_EQ(panel.FilePath(), path);

    // Loading has ended once the button reads kUnloadFileLabel.
    ASSERT_TRUE(PumpUntil([&] { return Utf8(panel.m_oLoadButton->GetLabel()) == kUnloadFileLabel; }));
    EXPECT_TRUE(enabled());
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_PLAY_BUTTON));
    ASSERT_TRUE(panel.IsPlaying());
    EXPECT_FALSE(enabled()) << "while the file plays";
    // Only the selected connection's workspace counts.
    Select(*Find("Quay"));
    // Quay's workspace is neither loading nor playing, so the item is enabled.
    EXPECT_TRUE(enabled());
    Tree().SelectConnectionItem(Tree().GetRootItem());
    PumpUntil([] { return !wxTheApp->HasPendingEvents(); });
    EXPECT_FALSE(enabled()) << "no connection selected";
    Select(harbour);
    // A second press of play stops playback, which enables the item again.
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_PLAY_BUTTON));
    EXPECT_TRUE(enabled()) << "stopped";
}
