// The main window's connection operations, with the window started for real
// in the test's working folder on a configuration file written by hand:
// loading at start-up, connecting and disconnecting a TCP client to a
// loopback server, a COM port on a socat pseudo-terminal pair and a TCP
// server that gpsd reads, what the sockets report, connect and disconnect
// all, deleting one or all (also while data flows), the connection dialog's
// new and edited connections, and the save question at exit.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <utility>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/tabmdi.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/utils.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "TextSearch.h"
#include "ActivityHistory.h"
#include "ChildProcess.h"
#include "CommandIds.h"
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionConfig.h"
#include "ConnectionDisplay.h"
#include "ConnectionDlg.h"
#include "ConnectionSend.h"
#include "DataForwardDlg.h"
#include "ControlInput.h"
#include "FileContents.h"
#include "GPSSimContext.h"
#include "GPSSimMainFrame.h"
#include "GpsdWatch.h"
#include "GuiTestHarness.h"
#include "HeldSocketCalls.h"
#include "LocalHttpServer.h"
#include "LoopbackSockets.h"
#include "MenuIds.h"
#include "RealPeers.h"
#include "NmeaSentence.h"
#include "SendTextPanel.h"
#include "TextCommandEvent.h"
#include "ThreadCount.h"
#include "WorkerThread.h"
#include "WorkspaceLayout.h"

using namespace std::chrono_literals;
using loopback::Peer;

namespace {

int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The activity history written so far.
std::string History()
{
    return ReadFile(kActivityHistoryFile);
}

// A fix that gpsd takes: 51 deg 30.1234 min N, 0 deg 7.5678 min W.
constexpr double kLatitude = 51.0 + 30.1234 / 60.0;
constexpr double kLongitude = -(7.5678 / 60.0);

std::string Fix()
{
    std::string text;
    for (const char* body : {"$GPRMC,101530.00,A,5130.1234,N,00007.5678,W,005.0,090.0,140325,000.0,E",
                             "$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,"}) {
        CNmeaSentence sentence(body);
        sentence.AppendChecksum();
        text += sentence.Text();
    }
    return text;
}

// One connection element of the configuration file, as a user writes it.
struct ConfigEntry {
    std::string name;
    std::string caption;
    std::string type; // the text of connection_type
    std::string port; // a COM number, a port, or "NA"
    std::string serverIp = "127.0.0.1";
    std::string marvosk = "NA";
    std::string uuid;
    std::string androidFormat = "LatLonAlt";
    std::string baudRate = "0";
    std::string dataBits = "0";
    std::string stopBits = "0";
    std::string httpServer = "127.0.0.1:9";
    std::string httpPage = "/mypage.php";
};

ConfigEntry Entry(const std::string& name, const std::string& caption, const std::string& type,
                  const std::string& port)
{
    ConfigEntry e;
    e.name = name;
    e.caption = caption;
    e.type = type;
    e.port = port;
    return e;
}

ConfigEntry Serial(const std::string& name, unsigned com)
{
    ConfigEntry e = Entry(name, name + "@COM" + std::to_string(com), "Serial", std::to_string(com));
    e.baudRate = "4800";
    e.dataBits = "8";
    e.stopBits = "1";
    return e;
}

ConfigEntry Client(const std::string& name, const char* type, std::uint16_t port)
{
    return Entry(name, name + "@127.0.0.1:" + std::to_string(port), type, std::to_string(port));
}

ConfigEntry Server(const std::string& name, const char* type, std::uint16_t port)
{
    const std::string kind = type == std::string("TCPIPServer") ? "TCPIPServer@" : "UDPServer@";
    ConfigEntry e = Entry(name, kind + name + ":" + std::to_string(port), type, std::to_string(port));
    e.serverIp.clear();
    return e;
}

ConfigEntry Phone(const std::string& name, const std::string& uuid)
{
    ConfigEntry e = Entry(name, name + "@" + (uuid.empty() ? "Marvosk" : uuid.substr(0, 4)), "Android", "NA");
    e.marvosk = uuid.empty() ? "YES" : "NO";
    e.uuid = uuid;
    e.androidFormat = "NMEA";
    return e;
}

ConfigEntry Web(const std::string& name, const std::string& server)
{
    ConfigEntry e = Entry(name, name + "@" + server, "Http", "");
    e.serverIp.clear();
    e.httpServer = server;
    return e;
}

std::string ConfigText(const std::vector<ConfigEntry>& entries)
{
    std::string text = "<?xml version=\"1.0\" ?>\n<connections>\n";
    for (const ConfigEntry& e : entries) {
        const std::pair<const char*, std::string> children[] = {
            {"caption", e.caption},
            {"marvosk", e.marvosk},
            {"bluetooth_uuid", e.uuid},
            {"android_data_format", e.androidFormat},
            {"connection_type", e.type},
            {"baud_rate", e.baudRate},
            {"data_bits", e.dataBits},
            {"stop_bits", e.stopBits},
            {"parity", "N"},
            {"server_ip", e.serverIp},
            {"port", e.port},
            {"http_server_address", e.httpServer},
            {"http_server_page", e.httpPage},
            {"http_method", "GET"},
            {"http_nmea_or_url", "URL"},
            {"connection_state", "Connected"},
        };
        text += "    <" + e.name + ">\n";
        for (const auto& [element, value] : children)
            text += std::string("        <") + element + ">" + value + "</" + element + ">\n";
        text += "    </" + e.name + ">\n";
    }
    return text + "</connections>\n";
}

// What the file keeps of a connection, for comparing two loads.
auto Stored(const CConnection& c)
{
    return std::make_tuple(c.m_sName, c.m_sCaption, static_cast<int>(c.m_nType.load()), c.m_bMarvosk.load(),
                           c.GetBluetoothUuid(), c.m_bAndroidNmea.load(), c.m_nBaudRate, c.m_nDataBits,
                           c.m_dStopBits, c.m_cParity, c.m_sServerIp, c.m_sPort,
                           c.m_nType == CONN_SERIAL ? c.m_nComPort : 0u, c.GetHttpServer(),
                           c.GetHttpPage(), c.m_bHttpPost.load(), c.m_bHttpNmea.load());
}

using StoredFields = decltype(Stored(std::declval<const CConnection&>()));

class MainFrameConnectionsGui : public testing::Test {
protected:
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        EXPECT_TRUE(PumpUntil([this] { return !m_frame; }));
    }

    void WriteConfig(const std::vector<ConfigEntry>& entries) { WriteFile(kConnectionConfigFile, ConfigText(entries)); }

    // Starts socat with a pseudo-terminal pair in the working folder, COM7
    // and COM7peer, and opens COM7peer, held as a device holds its line.
    // Its descriptor, -1 when the pair did not come.
    static int OpenCom7Pair(ChildProcess& socat)
    {
        if (!socat.Start({ChildProcess::Find("socat"), "-d", "-d", "pty,raw,echo=0,link=COM7",
                          "pty,raw,echo=0,link=COM7peer"}) ||
            !PumpUntil([] { return std::filesystem::exists("COM7") && std::filesystem::exists("COM7peer"); }))
            return -1;
        return open("COM7peer", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }

    // Starts the main window in the working folder, as the program does but
    // without the splash's waits.
    CGPSSimMainFrame& Start()
    {
        MainFrameSettings settings;
        settings.splashTime = 0ms;
        settings.startupPause = 0ms;
        settings.updateCheck.versionPageUrl =
            "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gpssim_latest_rel.php";
        m_frame = new CGPSSimMainFrame(nullptr, wxID_ANY, TheContext().GetTitle(), wxDefaultPosition,
                                       wxDefaultSize, settings);
        m_frame->Show();
        // Counts each connection command as it reaches the window; bound
        // after the window's own handlers, it is asked first.
        m_frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            ++m_arrived[event.GetId()];
            event.Skip();
        }, ID_WORKSPACE_CLOSED, ID_CONNECT_ALL);
        EXPECT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
        return *m_frame;
    }

    // Closes the window as the user's Exit does and waits until it is gone.
    void Exit()
    {
        ASSERT_TRUE(m_frame);
        wxCommandEvent exit(wxEVT_MENU, ID_MENU_EXIT);
        m_frame->ProcessWindowEvent(exit);
        ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    }

    CGPSSimMainFrame& Frame() { return *m_frame; }
    CConnTreeCtrl& Tree() { return *m_frame->GetConnectionTree(); }
    CConnection* Find(const std::string& name) { return Frame().GetConnectionManager().FindByName(name); }
    static wxTreeItemId Item(const CConnection& connection) { return CConnTreeCtrl::ItemOf(connection); }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const CConnection* connection : Frame().GetConnections())
            names.push_back(connection->GetName());
        return names;
    }

    // Chooses an entry of a tree item's context menu, as a user does, and
    // waits until the main window has handled the command the tree posts.
    void TreeMenu(const wxTreeItemId& item, int menuId, int command)
    {
        Tree().SelectConnectionItem(item);
        const int before = m_arrived[command];
        wxCommandEvent choice(wxEVT_MENU, menuId);
        choice.SetEventObject(&Tree());
        Tree().GetEventHandler()->ProcessEvent(choice);
        ASSERT_TRUE(PumpUntil([&] { return m_arrived[command] > before; })) << menuId;
    }
    // Toggles the connection and waits until the outcome of its connect,
    // which runs on a worker, is shown.
    void Toggle(const CConnection& connection)
    {
        TreeMenu(Item(connection), ID_TREE_MENU_TOGGLE_CONNECTION, ID_TOGGLE_CONNECTION);
        ASSERT_TRUE(PumpUntil([&] { return !Frame().IsConnecting(connection); }, 15000ms));
    }
    void ToggleWorkspace(const CConnection& connection)
    {
        TreeMenu(Item(connection), ID_TREE_MENU_TOGGLE_WORKSPACE, ID_TOGGLE_WORKSPACE);
    }
    void Delete(const CConnection& connection)
    {
        TreeMenu(Item(connection), ID_TREE_MENU_DELETE_CONNECTION, ID_DELETE_CONNECTION);
    }
    void DeleteAll(int answer)
    {
        const std::size_t before = MessageBoxesShown().size();
        Dialogs().QueueAnswer(answer);
        TreeMenu(Tree().GetRootItem(), ID_TREE_MENU_DELETE_ALL, ID_DELETE_ALL_CONNECTIONS);
        const DialogRecords boxes = MessageBoxesShown();
        ASSERT_EQ(boxes.size(), before + 1) << "the question";
        EXPECT_EQ(boxes.back().text, "Are you sure to delete all connections? You will loose all connection "
                                     "configurations data.");
    }
    // A command of the window's menus or toolbar, handled at once; the
    // outcomes of the connects it starts are awaited.
    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        Frame().ProcessWindowEvent(command);
        ASSERT_TRUE(PumpUntil([&] { return !Frame().HasPendingConnects(); }, 15000ms));
    }

    std::string MenuConnectLabel() { return Utf8(Frame().GetMenuBar()->FindItem(ID_MENU_CONNECT)->GetItemLabelText()); }
    std::string ToolConnectLabel() { return Utf8(Frame().GetMainToolBar()->FindTool(ID_TOOL_CONNECT)->GetLabel()); }
    std::string ToolConnectTip() { return Utf8(Frame().GetMainToolBar()->FindTool(ID_TOOL_CONNECT)->GetShortHelp()); }

    // The tree item shows the connection's state: label colour and picture.
    void ExpectShown(const CConnection& connection, bool connected)
    {
        SCOPED_TRACE(connection.GetName());
        EXPECT_EQ(connection.m_bConnected.load(), connected);
        const wxTreeItemId item = Item(connection);
        ASSERT_TRUE(item.IsOk());
        EXPECT_EQ(Utf8(Tree().GetItemText(item)), connection.GetCaption());
        EXPECT_EQ(Tree().GetItemTextColour(item), connected ? *wxBLACK : *wxRED);
        EXPECT_EQ(Tree().GetItemImage(item),
                  ConnectionTreeImage(connection.m_nType, connected, connection.m_bMarvosk));
    }
    // ... and so do the File "Connect" item and the Connect tool, for the
    // selected connection.
    void ExpectCommandLabels(const CConnection& connection)
    {
        const std::string label = ToggleCommandFor(connection.m_nType, connection.m_bConnected, connection.m_bMarvosk).label;
        EXPECT_EQ(Tree().GetCurrentItem(), Item(connection));
        EXPECT_EQ(MenuConnectLabel(), label);
        EXPECT_EQ(ToolConnectLabel(), label);
    }
    // The workspace's tab shows the picture of the connection's state.
    void ExpectWorkspaceIcon(const CConnection& connection)
    {
        ASSERT_TRUE(connection.m_bWorkspaceOpen && connection.m_pWorkspace) << connection.GetName();
        wxAuiMDIClientWindow* tabs = Frame().GetClientWindow();
        const int page = tabs->GetPageIndex(connection.m_pWorkspace);
        ASSERT_NE(page, wxNOT_FOUND);
        EXPECT_TRUE(SamePicture(tabs->GetPageBitmap(static_cast<size_t>(page)),
                                TheContext().GetBitmap(WorkspaceIconName(connection.m_nType, connection.m_bConnected,
                                                                         connection.m_bMarvosk))))
            << connection.GetName();
    }

    // Sends a text from the connection's workspace as the user does: the
    // "None" input mode, the text typed into the send-text panel, Send.
    void SendFromWorkspace(const CConnection& connection, const std::string& text, int loopMs = -1)
    {
        ASSERT_TRUE(connection.m_pWorkspace);
        CConnWorkspaceFrame& workspace = *connection.m_pWorkspace;
        Click(workspace.m_oNoneModeRadio);
        CSendTextPanel& panel = *workspace.m_oSendTextPanel;
        Click(panel.m_oTextRadio);
        panel.m_oTextCtrl->SetValue(wxString::FromUTF8(text));
        if (loopMs >= 0) {
            Click(panel.m_oLoopCheck, true);
            Choose(panel.m_oIntervalChoice, std::to_string(loopMs));
        }
        ASSERT_TRUE(ClickButton(panel, ID_SENDTEXT_SEND_BUTTON));
    }

    // Gps and Chart, connected, with their workspaces: Chart the
    // destination of forwarding from Gps and of the multiplexer whose
    // source Gps is, both configured to pass any data and stopped. Chart's
    // simulation sends RMC and GGA from a fixed position; its playback has
    // a file of one GGA line.
    struct RoutedPair {
        CConnection* gps = nullptr;
        CConnection* chart = nullptr;
        CGPSSimulationPanel* simulation = nullptr;
        CLogPlaybackPanel* playback = nullptr;
    };
    void StartRoutedPair(const ConfigEntry& gps, const ConfigEntry& chart, RoutedPair& pair)
    {
        WriteConfig({gps, chart});
        WriteFile("short.nmea", "$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,*44\r\n");
        Start();
        pair.gps = Find(gps.name);
        pair.chart = Find(chart.name);
        ASSERT_TRUE(pair.gps && pair.chart);
        Toggle(*pair.gps);
        Toggle(*pair.chart);
        ASSERT_TRUE(pair.gps->m_pWorkspace && pair.chart->m_pWorkspace);
        pair.chart->m_oSentences.m_bGga = true;
        pair.simulation = pair.chart->m_pWorkspace->m_oSimulationPanel;
        Click(pair.simulation->m_oTrackingCheck, false);
        pair.playback = pair.chart->m_pWorkspace->m_oPlaybackPanel;
        ASSERT_TRUE(pair.playback->UseFile("short.nmea"));
        DataMuxSettings& forward = Frame().GetForwardSettings();
        DataMuxSettings& mux = Frame().GetMuxSettings();
        ASSERT_TRUE(SetPrimaryName(forward, pair.gps->GetCaption()) && AddName(forward, pair.chart->GetCaption()));
        ASSERT_TRUE(SetPrimaryName(mux, pair.chart->GetCaption()) && AddName(mux, pair.gps->GetCaption()));
        forward.m_bConfigured = mux.m_bConfigured = true;
        ASSERT_TRUE(forward.m_bAnyData && mux.m_bAnyData);
    }

    // Bytes at a peer, gathered while the window runs, until there are at
    // least expected bytes.
    static std::string Gather(Peer& peer, std::size_t expected, std::string& got)
    {
        PumpUntil(
            [&] {
                got += peer.Receive(0);
                return got.size() >= expected;
            },
            10000ms);
        return got;
    }

    // Whether the peer's connection ends (the other side closed it).
    static bool ClosedByOtherSide(Peer& peer)
    {
        bool closed = false;
        return PumpUntil([&] {
            peer.Receive(0, &closed);
            return closed;
        });
    }

    wxWeakRef<CGPSSimMainFrame> m_frame;
    std::map<int, int> m_arrived;
};

} // namespace

// ---------------------------------------------------------------- loading

TEST_F(MainFrameConnectionsGui, HandWrittenFileWithAllSevenKindsLoadsRedWithAWorkspaceEachTheFirstActive)
{
    ConfigEntry broken = Serial("Broken", 0);
    WriteConfig({Serial("Harbour", 3), Client("Plotter", "TCPIPClient", 10110), Client("Logger", "UDPClient", 2000),
                 Server("Chart", "TCPIPServer", 10110), broken, Server("Broadcast", "UDPServer", 10110),
                 Phone("Deck", "{B62C4E8D-62CC-404b-BBBF-BF3E3BBB1374}"), Phone("Marvosk", ""),
                 Web("Web", "127.0.0.1:8080")});
    Start();
    EXPECT_TRUE(MessageBoxesShown().empty());

    const std::vector<std::string> names = {"Harbour", "Plotter", "Logger", "Chart", "Broadcast", "Deck", "Marvosk", "Web"};
    ASSERT_EQ(Names(), names) << "the bad entry alone is left out, the others in file order";
    EXPECT_NE(History().find("Connection \"Broken\" in quarn_gps_simulator.xml was not loaded: its COM port \"0\" is "
                             "not a number from 1 to 256."),
              std::string::npos)
        << History();
    EXPECT_EQ(CountOccurrences(History(), "was not loaded"), 1u);

    const struct {
        const char* name;
        ConnectionType type;
        const char* caption;
    } expected[] = {
        {"Harbour", CONN_SERIAL, "Harbour@COM3"},
        {"Plotter", CONN_TCP_CLIENT, "Plotter@127.0.0.1:10110"},
        {"Logger", CONN_UDP_CLIENT, "Logger@127.0.0.1:2000"},
        {"Chart", CONN_TCP_SERVER, "TCPIPServer@Chart:10110"},
        {"Broadcast", CONN_UDP_SERVER, "UDPServer@Broadcast:10110"},
        {"Deck", CONN_ANDROID, "Deck@{B62"},
        {"Marvosk", CONN_ANDROID, "Marvosk@Marvosk"},
        {"Web", CONN_HTTP, "Web@127.0.0.1:8080"},
    };
    wxTreeItemIdValue cookie;
    wxTreeItemId item = Tree().GetFirstChild(Tree().GetRootItem(), cookie);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        CConnection* connection = Find(e.name);
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->m_nType.load(), e.type);
        EXPECT_EQ(connection->GetCaption(), e.caption);
        EXPECT_EQ(item, Item(*connection)) << "the tree lists them in order";
        item = Tree().GetNextChild(Tree().GetRootItem(), cookie);
        ExpectShown(*connection, false);
        // Its workspace, titled with the caption; nothing opened.
        ASSERT_TRUE(connection->m_bWorkspaceOpen);
        ASSERT_TRUE(connection->m_pWorkspace);
        EXPECT_EQ(Utf8(connection->m_pWorkspace->GetTitle()), e.caption);
        ExpectWorkspaceIcon(*connection);
        switch (e.type) {
        case CONN_SERIAL:
            ASSERT_TRUE(connection->m_pComPort);
            EXPECT_FALSE(connection->m_pComPort->IsOpen());
            break;
        case CONN_TCP_CLIENT:
        case CONN_UDP_CLIENT:
            ASSERT_TRUE(connection->m_pSocket);
            EXPECT_FALSE(connection->m_pSocket->IsOpen());
            break;
        case CONN_TCP_SERVER:
        case CONN_UDP_SERVER:
            EXPECT_TRUE(connection->m_pListenSocket);
            EXPECT_FALSE(connection->m_bServerStarted);
            break;
        case CONN_ANDROID:
            ASSERT_TRUE(connection->m_pBluetoothServer);
            EXPECT_EQ(connection->m_pBluetoothServer->IsFixedServiceClass(), connection->GetBluetoothUuid().empty());
            EXPECT_FALSE(connection->m_pBluetoothServer->IsStarted());
            break;
        case CONN_HTTP:
            EXPECT_TRUE(connection->m_pHttpClient);
            break;
        }
    }
    EXPECT_FALSE(item.IsOk()) << "no other item";
    EXPECT_EQ(Utf8(Tree().GetItemText(Tree().GetRootItem())), "Available Connections");
    EXPECT_EQ(Frame().GetClientWindow()->GetPageCount(), names.size());
    ASSERT_TRUE(Frame().GetActiveWorkspace());
    EXPECT_EQ(Frame().GetActiveWorkspace()->GetConnection(), Find("Harbour")) << "the first one is active";
    for (const int tool : {ID_TOOL_CONNECT_ALL, ID_TOOL_DISCONNECT_ALL})
        EXPECT_TRUE(Frame().GetMainToolBar()->GetToolEnabled(tool)) << tool;
    EXPECT_TRUE(Frame().GetMenuBar()->FindItem(ID_MENU_DELETE_ALL_CONNECTIONS)->IsEnabled());
    Tree().SelectConnectionItem(Tree().GetRootItem());
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-loaded-connections")));

    // Nothing changed: Exit asks nothing and leaves the file as it was.
    const std::string file = ReadFile(kConnectionConfigFile);
    Exit();
    EXPECT_TRUE(MessageBoxesShown().empty());
    EXPECT_EQ(ReadFile(kConnectionConfigFile), file);
}

// The copies of the configuration file that saves kept beside it.
std::vector<std::string> KeptCopies()
{
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::string(kConnectionConfigFile) + ".bak-", 0) == 0)
            copies.push_back(name);
    }
    return copies;
}

TEST_F(MainFrameConnectionsGui, CorruptFileGivesTheCorruptedBoxAndIsKeptUnderANameOfItsOwnWhenSaved)
{
    const std::string good = ConfigText({Client("Plotter", "TCPIPClient", 10110)});
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> loaded;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 15), {"Plotter"}},
        {"another root", "<?xml version=\"1.0\" ?>\n<settings>\n</settings>\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs().Reset();
        for (const std::string& copy : KeptCopies())
            std::filesystem::remove(copy);
        WriteFile(kConnectionConfigFile, c.text);
        Start();
        DialogRecords boxes = MessageBoxesShown();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].text, kConfigCorruptedText);
        EXPECT_EQ(Names(), c.loaded) << "what could be told apart is loaded";

        // A new connection, saved at exit: the old file is kept first.
        auto added = std::make_unique<CConnection>("Added");
        added->m_nType = CONN_TCP_SERVER;
        added->m_bServerMode = true;
        added->SetPortText("10111");
        added->m_sCaption = MakeConnectionCaption(*added);
        Tree().AddConnection(Frame().AddConnectionToList(std::move(added)));
        Dialogs().QueueAnswer(wxID_YES);
        Exit();
        boxes = MessageBoxesShown();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, "Do you want to save changes in configured connections?");
        const std::vector<std::string> copies = KeptCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadFile(copies[0]), c.text);
        EXPECT_NE(History().find("was kept as " + copies[0] + "."), std::string::npos)
            << "the history names the copy\n" << History();

        Dialogs().Reset();
        Start();
        EXPECT_TRUE(MessageBoxesShown().empty()) << "the saved file reads as a whole";
        std::vector<std::string> now = c.loaded;
        now.push_back("Added");
        EXPECT_EQ(Names(), now);
        m_frame->Destroy();
        ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    }
}

// ---------------------------------------------------------------- connecting

TEST_F(MainFrameConnectionsGui, ToggleConnectsATcpClientToALoopbackServerAndDisconnectsIt)
{
    Peer listener = Peer::Listen();
    const Peer refusing = Peer::RefusingPort();
    const std::uint16_t closed = refusing.LocalPort();
    WriteConfig({Client("Chart", "TCPIPClient", listener.LocalPort()), Client("Closed", "TCPIPClient", closed)});
    Start();
    CConnection* chart = Find("Chart");
    CConnection* refused = Find("Closed");
    ASSERT_TRUE(chart && refused);

    Toggle(*chart);
    EXPECT_TRUE(MessageBoxesShown().empty());
    ExpectShown(*chart, true);
    ExpectCommandLabels(*chart);
    EXPECT_EQ(MenuConnectLabel(), "Disconnect");
    ExpectWorkspaceIcon(*chart);
    EXPECT_EQ(Frame().GetActiveWorkspace(), chart->m_pWorkspace) << "its workspace comes to the front";
    Peer server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());
    SendFromWorkspace(*chart, "$GPHDT,274.07,T*03\r\n");
    std::string got;
    EXPECT_EQ(Gather(server, 20, got), "$GPHDT,274.07,T*03\r\n");
    // With the root selected the labels show their colours.
    Tree().SelectConnectionItem(Tree().GetRootItem());
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-connected-client")));

    Toggle(*chart);
    ExpectShown(*chart, false);
    ExpectCommandLabels(*chart);
    EXPECT_EQ(ToolConnectLabel(), "Connect");
    ExpectWorkspaceIcon(*chart);
    EXPECT_TRUE(ClosedByOtherSide(server));

    // A server that is not there: the error box, and the client stays red.
    Toggle(*refused);
    const DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Closed Connection Error: Could not connect to server. Please check the ip, port and "
                             "server status.");
    ExpectShown(*refused, false);
    ExpectCommandLabels(*refused);
    EXPECT_FALSE(refused->m_pSocket->IsOpen());
}

// Lines that a peer's queue had no room for are counted and told in the
// activity history: which connection, how many, and why. The peer reads
// once the texts are sent, so that it stays and what was queued reaches it.
TEST_F(MainFrameConnectionsGui, TextsDroppedForAPeerAreToldInTheHistory)
{
    Peer listener = Peer::Listen();
    WriteConfig({Client("Chart", "TCPIPClient", listener.LocalPort())});
    Start();
    CConnection* chart = Find("Chart");
    ASSERT_TRUE(chart);
    Toggle(*chart);
    Peer server = listener.Accept(); // reads only once the texts are sent
    ASSERT_TRUE(server.IsOpen());

    // Texts of two lines each.
    const std::string text = std::string(8 * 1024, 'x') + "\r\n" + std::string(8 * 1024, 'y') + "\r\n";
    std::uint64_t refused = 0;
    for (int i = 0; i < 1000; ++i)
        refused += chart->m_pSocket->SendData(text.data(), text.size(), 0) == 0 ? 1 : 0;
    ASSERT_GT(refused, 0u) << "the peer's queue refused texts";
    const std::string told = "Lines dropped for " + chart->GetCaption() + ": " + std::to_string(2 * refused) +
                             " (a queue on their way was full)";
    EXPECT_TRUE(PumpUntil(
        [&] {
            server.Receive(0);
            return History().find(told) != std::string::npos;
        },
        10000ms))
        << "waited 10 s for \"" << told << "\" in\n" << History();
    EXPECT_EQ(CountOccurrences(History(), "Lines dropped for"), 1u);
}

TEST_F(MainFrameConnectionsGui, ToggleOpensAComPortOnASocatPairAndHaltsIt)
{
    REQUIRE_PEER(ProgramInstalled("socat"), "socat");
    ChildProcess socat;
    const int peer = OpenCom7Pair(socat);
    ASSERT_GE(peer, 0);
    const auto readPeer = [peer](std::size_t expected) {
        std::string got;
        PumpUntil([&] {
            char buffer[256];
            const ssize_t n = read(peer, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            return got.size() >= expected;
        });
        return got;
    };

    WriteConfig({Serial("Gps", 7), Serial("Missing", 200)});
    Start();
    CConnection* gps = Find("Gps");
    ASSERT_TRUE(gps && gps->m_pComPort);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        Toggle(*gps);
        EXPECT_TRUE(MessageBoxesShown().empty());
        ExpectShown(*gps, true);
        ExpectCommandLabels(*gps);
        ExpectWorkspaceIcon(*gps);
        EXPECT_TRUE(gps->m_pComPort->IsMonitoring());
        SendFromWorkspace(*gps, "hello " + std::to_string(round));
        EXPECT_EQ(readPeer(7), "hello " + std::to_string(round));

        // Disconnecting halts the monitor; the port stays open for the next
        // connect.
        Toggle(*gps);
        ExpectShown(*gps, false);
        ExpectCommandLabels(*gps);
        EXPECT_FALSE(gps->m_pComPort->IsMonitoring());
        EXPECT_TRUE(gps->m_pComPort->IsOpen());
    }

    // A COM port with nothing behind it: the error box with the port's
    // code, the device tried and why.
    Toggle(*Find("Missing"));
    const DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Missing Connection Error: -1000. Please check COM Port parameters. The device "
                             "/dev/ttyS199 could not be opened: No such file or directory.");
    ExpectShown(*Find("Missing"), false);
    close(peer);
}

TEST_F(MainFrameConnectionsGui, GpsdReadsWhatTheWorkspaceSendsOnATcpServer)
{
    REQUIRE_PEER(ProgramInstalled("gpsd"), "gpsd");
    REQUIRE_PEER(ProgramInstalled("ncat"), "ncat");
    const Peer held = Peer::Reserve();
    const std::uint16_t port = held.LocalPort();
    WriteConfig({Server("Feed", "TCPIPServer", port)});
    Start();
    CConnection* feed = Find("Feed");
    ASSERT_TRUE(feed);
    Toggle(*feed);
    ExpectShown(*feed, true);
    ExpectCommandLabels(*feed);
    EXPECT_EQ(MenuConnectLabel(), "Stop Server");
    EXPECT_NE(History().find(feed->GetStatusText()), std::string::npos) << "the server's status goes to the history";

    GpsdWatch gpsd;
    ASSERT_TRUE(gpsd.Start("tcp://127.0.0.1:" + std::to_string(port)));
    const std::string established = "Connection Established for " + feed->GetCaption();
    ASSERT_TRUE(PumpUntil([&] { return History().find(established) != std::string::npos; }, 10000ms))
        << "gpsd connects";
    EXPECT_EQ(feed->m_pListenSocket, &feed->m_aServerSockets[1]) << "the next slot takes the next client";
    ASSERT_TRUE(gpsd.Watch());

    SendFromWorkspace(*feed, Fix());
    std::optional<std::pair<double, double>> position;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!position && std::chrono::steady_clock::now() < end) {
        PumpFor(50ms);
        position = gpsd.NextPosition(200);
        if (!position) {
            ASSERT_TRUE(ClickButton(*feed->m_pWorkspace->m_oSendTextPanel, ID_SENDTEXT_SEND_BUTTON));
        }
    }
    ASSERT_TRUE(position.has_value()) << "gpsd reported no position";
    EXPECT_NEAR(position->first, kLatitude, 1e-6);
    EXPECT_NEAR(position->second, kLongitude, 1e-6);
    EXPECT_TRUE(MessageBoxesShown().empty());
}

// ---------------------------------------------------------------- socket events

TEST_F(MainFrameConnectionsGui, ClientWhoseServerGoesAwayTurnsRedWhetherItsWorkspaceIsOpenOrNot)
{
    Peer listener = Peer::Listen();
    WriteConfig({Client("Chart", "TCPIPClient", listener.LocalPort())});
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "workspace open" : "workspace closed");
        Start();
        CConnection* chart = Find("Chart");
        ASSERT_TRUE(chart);
        if (!open)
            ToggleWorkspace(*chart);
        EXPECT_EQ(chart->m_bWorkspaceOpen.load(), open);
        Toggle(*chart);
        ExpectShown(*chart, true);
        // Connecting opens a closed workspace; closed again, the event finds
        // none.
        if (!open) {
            ASSERT_TRUE(chart->m_bWorkspaceOpen);
            ToggleWorkspace(*chart);
            ASSERT_FALSE(chart->m_bWorkspaceOpen);
        }

        Peer server = listener.Accept();
        ASSERT_TRUE(server.IsOpen());
        server.Close();
        ASSERT_TRUE(PumpUntil([&] { return !chart->m_bConnected; })) << "the socket reports the loss";
        ExpectShown(*chart, false);
        ExpectCommandLabels(*chart);
        EXPECT_FALSE(chart->m_pSocket->IsOpen());
        if (open) {
            ExpectWorkspaceIcon(*chart);
            EXPECT_NE(Utf8(chart->m_pWorkspace->m_oOutputTextCtrl->GetValue()).find("Connection Abandonned."),
                      std::string::npos);
        }

        // It connects again once the user toggles it.
        Toggle(*chart);
        ExpectShown(*chart, true);
        EXPECT_TRUE(listener.Accept().IsOpen());
        EXPECT_TRUE(MessageBoxesShown().empty());
        m_frame->Destroy();
        ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    }
}

TEST_F(MainFrameConnectionsGui, ConnectingOpensAClosedWorkspaceOfEveryKindQuietly)
{
    // A workspace that opens on a main window already on screen is realised
    // while it is created; the harness fails the test for any complaint of
    // the toolkit about it.
    REQUIRE_PEER(ProgramInstalled("socat"), "socat");
    ChildProcess socat;
    const int peer = OpenCom7Pair(socat);
    ASSERT_GE(peer, 0);
    Peer listener = Peer::Listen();
    Peer reader = Peer::Udp();
    const Peer held = Peer::Reserve();
    WriteConfig({Serial("Gps", 7), Client("Chart", "TCPIPClient", listener.LocalPort()),
                 Client("Logger", "UDPClient", reader.LocalPort()), Server("Feed", "TCPIPServer", held.LocalPort())});
    Start();
    for (const char* name : {"Gps", "Chart", "Logger", "Feed"}) {
        SCOPED_TRACE(name);
        CConnection* connection = Find(name);
        ASSERT_TRUE(connection);
        ToggleWorkspace(*connection);
        ASSERT_FALSE(connection->m_bWorkspaceOpen);
        Toggle(*connection);
        ExpectShown(*connection, true);
        EXPECT_TRUE(connection->m_bWorkspaceOpen && connection->m_pWorkspace) << "connecting opened it";
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
    // The port closes with the window, before its line goes down.
    m_frame->Destroy();
    ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    close(peer);
}

TEST_F(MainFrameConnectionsGui, TheTenthClientOfAServerBringsTheLimitBoxAndAFreedSlotServesTheNext)
{
    const Peer held = Peer::Reserve();
    const std::uint16_t port = held.LocalPort();
    WriteConfig({Server("Feed", "TCPIPServer", port)});
    Start();
    CConnection* feed = Find("Feed");
    ASSERT_TRUE(feed);
    Toggle(*feed);
    ASSERT_TRUE(feed->m_bConnected);
    const std::string established = "Connection Established for " + feed->GetCaption();
    const std::string limit = "Client connections exceeded the maximum number of 10. Please disconnect any one to "
                              "connect another one.";

    // Ten clients come together: all ten are served before the window
    // handles the first of their events.
    std::vector<Peer> clients;
    for (int n = 0; n < 10; ++n) {
        clients.push_back(Peer::Tcp(port));
        ASSERT_TRUE(clients.back().IsOpen());
    }
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!std::all_of(feed->m_aServerSockets.begin(), feed->m_aServerSockets.end(),
                        [](const CConnSocket& socket) { return socket.IsOpen(); }) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(PumpUntil([&] { return CountOccurrences(History(), established) == 10; }));
    const DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, limit);

    // The eleventh is turned away at once.
    Peer eleventh = Peer::Tcp(port);
    EXPECT_TRUE(ClosedByOtherSide(eleventh));

    // One leaves: its slot serves the next client.
    clients[3].Close();
    const std::string abandoned = "Connection abandoned for " + feed->GetCaption();
    ASSERT_TRUE(PumpUntil([&] { return History().find(abandoned) != std::string::npos; }));
    Peer next = Peer::Tcp(port);
    ASSERT_TRUE(PumpUntil([&] { return CountOccurrences(History(), established) == 11; }));
    const DialogRecords again = MessageBoxesShown();
    ASSERT_EQ(again.size(), 2u) << "the tenth slot is taken again";
    EXPECT_EQ(again[1].text, limit);
    feed->SendToClients("$GPHDT,1*00\r\n");
    std::string got;
    EXPECT_EQ(Gather(next, 13, got), "$GPHDT,1*00\r\n");
    EXPECT_TRUE(feed->m_bConnected);
}

TEST_F(MainFrameConnectionsGui, AServerWhoseListenerFailsListensAgain)
{
    const Peer held = Peer::Reserve();
    const std::uint16_t port = held.LocalPort();
    WriteConfig({Server("Feed", "TCPIPServer", port)});
    Start();
    CConnection* feed = Find("Feed");
    ASSERT_TRUE(feed);
    Toggle(*feed);
    const std::string established = "Connection Established for " + feed->GetCaption();
    std::vector<Peer> clients;
    for (std::size_t n = 1; n <= 3; ++n) {
        clients.push_back(Peer::Tcp(port));
        ASSERT_TRUE(PumpUntil([&] { return CountOccurrences(History(), established) == n; })) << n;
    }
    // The first client leaves, so the first free slot is not the one named
    // for the next client when the listener fails.
    clients[0].Close();
    ASSERT_TRUE(PumpUntil([&] { return History().find("Connection abandoned for") != std::string::npos; }));

    // The listener ends as after a failed accept, and reports it as the
    // failure of the first free slot.
    feed->m_oServerListener.Stop();
    Frame().PostSocketEvent("Connection Failed\r\n", SOCKET_EVENT_FAILED, feed->GetCaption(), 0,
                            feed->m_aServerSockets[0].Generation());
    ASSERT_TRUE(PumpUntil([&] { return History().find("Connection failed for") != std::string::npos; }));

    Peer next = Peer::Tcp(port);
    ASSERT_TRUE(next.IsOpen()) << "the server listens again";
    EXPECT_TRUE(PumpUntil([&] { return CountOccurrences(History(), established) == 4; }));
    EXPECT_TRUE(MessageBoxesShown().empty());
}

// Events name a socket's slot: an event of the slot's earlier client, handled
// only after the connection was stopped and started again, must not end the
// client that the slot serves now. The late events are posted by hand, as
// a socket of the earlier life posted them.
TEST_F(MainFrameConnectionsGui, AnEventOfASlotsEarlierClientLeavesItsNewClientServed)
{
    const Peer held = Peer::Reserve();
    const std::uint16_t port = held.LocalPort();
    Peer listener = Peer::Listen();
    WriteConfig({Server("Feed", "TCPIPServer", port), Client("Chart", "TCPIPClient", listener.LocalPort())});
    Start();
    CConnection* feed = Find("Feed");
    CConnection* chart = Find("Chart");
    ASSERT_TRUE(feed && chart);
    const std::string established = "Connection Established for " + feed->GetCaption();

    Toggle(*feed);
    Peer first = Peer::Tcp(port);
    ASSERT_TRUE(PumpUntil([&] { return CountOccurrences(History(), established) == 1; }));
    ASSERT_TRUE(feed->m_aServerSockets[0].IsOpen()) << "the first client is served in the first slot";
    const std::uint64_t earlierServer = feed->m_aServerSockets[0].Generation();
    Toggle(*chart);
    Peer chartServer = listener.Accept();
    ASSERT_TRUE(chartServer.IsOpen());
    const std::uint64_t earlierClient = chart->m_pSocket->Generation();

    // Both are stopped and started again; new peers take the same slots.
    Toggle(*feed);
    Toggle(*chart);
    Toggle(*feed);
    Toggle(*chart);
    Peer next = Peer::Tcp(port);
    ASSERT_TRUE(PumpUntil([&] { return CountOccurrences(History(), established) == 2; }));
    ASSERT_NE(feed->m_aServerSockets[0].Generation(), earlierServer);
    Peer nextChartServer = listener.Accept();
    ASSERT_TRUE(nextChartServer.IsOpen());
    ASSERT_TRUE(chart->m_bConnected);

    const struct {
        CConnection* connection;
        int event;
        int slot;
        std::uint64_t generation;
    } late[] = {
        {feed, SOCKET_EVENT_ABANDONED, 0, earlierServer},
        {feed, SOCKET_EVENT_FAILED, 0, earlierServer},
        {feed, SOCKET_EVENT_ESTABLISHED, 0, earlierServer},
        {chart, SOCKET_EVENT_ABANDONED, -1, earlierClient},
        {chart, SOCKET_EVENT_FAILED, -1, earlierClient},
    };
    // Counted as they reach the window, before its handler (bound later,
    // this is asked first).
    std::size_t handled = 0;
    Frame().Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        if (event.GetString() == "late\r\n")
            ++handled;
        event.Skip();
    }, ID_SOCKET_EVENT);
    for (const auto& event : late)
        Frame().PostSocketEvent("late\r\n", event.event, event.connection->GetCaption(), event.slot, event.generation);
    ASSERT_TRUE(PumpUntil([&] { return handled == std::size(late); }));

    EXPECT_TRUE(feed->m_aServerSockets[0].IsOpen()) << "the new client keeps its slot";
    EXPECT_TRUE(chart->m_bConnected);
    EXPECT_TRUE(chart->m_pSocket->IsOpen());
    ExpectShown(*chart, true);
    feed->SendToClients("$GPHDT,1*00\r\n");
    std::string got;
    EXPECT_EQ(Gather(next, 13, got), "$GPHDT,1*00\r\n");
    SendFromWorkspace(*chart, "still here");
    got.clear();
    EXPECT_EQ(Gather(nextChartServer, 10, got), "still here");
    EXPECT_TRUE(MessageBoxesShown().empty());
    // The earlier clients' ends are still recorded.
    EXPECT_NE(History().find("Connection abandoned for " + feed->GetCaption()), std::string::npos);

    // An event of the current life still ends its client.
    Frame().PostSocketEvent("now\r\n", SOCKET_EVENT_ABANDONED, chart->GetCaption(), -1,
                            chart->m_pSocket->Generation());
    EXPECT_TRUE(PumpUntil([&] { return !chart->m_bConnected; }));
}

// ---------------------------------------------------------------- several at once

TEST_F(MainFrameConnectionsGui, WorkspaceToolSelectsItsConnectionAndConnectAllLeavesConnectedOnesAlone)
{
    Peer listener = Peer::Listen();
    const Peer held = Peer::Reserve();
    const std::uint16_t serverPort = held.LocalPort();
    const Peer refusing = Peer::RefusingPort();
    WriteConfig({Client("Chart", "TCPIPClient", listener.LocalPort()), Client("Closed", "TCPIPClient", refusing.LocalPort()),
                 Server("Feed", "TCPIPServer", serverPort)});
    Start();
    CConnection* chart = Find("Chart");
    CConnection* refused = Find("Closed");
    CConnection* feed = Find("Feed");
    ASSERT_TRUE(chart && refused && feed);

    // The tool of Feed's workspace, with Chart selected in the tree.
    Tree().SelectConnectionItem(Item(*chart));
    const int before = m_arrived[ID_TOGGLE_CONNECTION];
    wxCommandEvent tool(wxEVT_TOOL, ID_WORKSPACE_TOGGLE_CONNECTION_TOOL);
    feed->m_pWorkspace->ProcessWindowEvent(tool);
    ASSERT_TRUE(PumpUntil([&] { return m_arrived[ID_TOGGLE_CONNECTION] > before; }));
    EXPECT_EQ(Tree().GetCurrentItem(), Item(*feed)) << "its tree item is selected first";
    ExpectShown(*feed, true);
    ExpectCommandLabels(*feed);
    ExpectShown(*chart, false);

    Toggle(*chart);
    Peer server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());
    CConnSocket* socket = chart->m_pSocket;

    Command(ID_TOOL_CONNECT_ALL);
    const DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Closed Connection Error: Could not connect to server. Please check the ip, port and "
                             "server status. If everything is fine then try connecting individually.");
    ExpectShown(*refused, false);
    ExpectShown(*chart, true);
    ExpectShown(*feed, true);
    EXPECT_EQ(chart->m_pSocket, socket);
    EXPECT_FALSE(listener.Accept(200).IsOpen()) << "the connected client was left as it was";
    SendFromWorkspace(*chart, "still here");
    std::string got;
    EXPECT_EQ(Gather(server, 10, got), "still here");

    Command(ID_TOOL_DISCONNECT_ALL);
    for (const CConnection* connection : {chart, refused, feed}) {
        ExpectShown(*connection, false);
        ExpectWorkspaceIcon(*connection);
    }
    ExpectCommandLabels(*chart);
    EXPECT_TRUE(ClosedByOtherSide(server));
    EXPECT_FALSE(Peer::Tcp(serverPort).IsOpen()) << "the server stopped";
    EXPECT_EQ(MessageBoxesShown().size(), 1u);
}

// File > Connect and the Connect tool act on the connection of the
// workspace in front, and select it, whichever connection the tree had
// selected: after another workspace was brought to the front by its tab,
// and while the selected connection's workspace is closed.
TEST_F(MainFrameConnectionsGui, FileConnectActsOnTheConnectionOfTheWorkspaceInFront)
{
    Peer chartServer = Peer::Listen();
    Peer plotterServer = Peer::Listen();
    WriteConfig({Client("Chart", "TCPIPClient", chartServer.LocalPort()),
                 Client("Plotter", "TCPIPClient", plotterServer.LocalPort())});
    Start();
    CConnection* chart = Find("Chart");
    CConnection* plotter = Find("Plotter");
    ASSERT_TRUE(chart && plotter && plotter->m_pWorkspace);
    const struct {
        const char* what;
        bool closeSelectedWorkspace;
        int command;
    } cases[] = {
        {"another workspace brought to the front", false, ID_MENU_CONNECT},
        {"the selected connection's workspace closed", true, ID_TOOL_CONNECT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.closeSelectedWorkspace)
            ToggleWorkspace(*chart);
        Tree().SelectConnectionItem(Item(*chart));
        if (!c.closeSelectedWorkspace)
            plotter->m_pWorkspace->Activate(); // as a click on its tab does
        ASSERT_TRUE(PumpUntil([&] { return Frame().GetActiveWorkspace() == plotter->m_pWorkspace; }));
        ASSERT_EQ(Tree().GetCurrentItem(), Item(*chart));

        // Command returns once the outcome of every connect the command
        // started has been applied, and no connect runs any more once each
        // has ended, answered or not: a connect of Chart would have reached
        // its server, and have been shown, by then.
        Command(c.command);
        ASSERT_TRUE(PumpUntil([] { return CountThreadsNamed(CWorkerThread::SystemName("connect")) == 0; }, 10000ms))
            << "waited 10 s for the connects to end: " << ProgramThreadNames();
        ExpectShown(*plotter, true);
        ExpectCommandLabels(*plotter);
        EXPECT_TRUE(plotterServer.Accept().IsOpen());
        ExpectShown(*chart, false);
        EXPECT_FALSE(chart->m_pSocket && chart->m_pSocket->IsOpen()) << "Chart's socket was connected";
        EXPECT_FALSE(chartServer.Accept(0).IsOpen()) << "Chart's server was connected to";
        Command(c.command);
        ExpectShown(*plotter, false);
    }
}

// File > Connect and the Connect tool name what they will do to the
// connection they act on, that of the workspace in front, whichever
// connection the pane has selected: a client selected (connected, its
// workspace closed) beside a server's workspace in front gives "Start
// Server" and "Stop Server", not the client's "Disconnect".
TEST_F(MainFrameConnectionsGui, TheConnectCommandNamesWhatItDoesToTheConnectionInFront)
{
    Peer chartServer = Peer::Listen();
    const Peer held = Peer::Reserve();
    const std::uint16_t feedPort = held.LocalPort();
    WriteConfig({Client("Chart", "TCPIPClient", chartServer.LocalPort()), Server("Feed", "TCPIPServer", feedPort)});
    Start();
    CConnection* chart = Find("Chart");
    CConnection* feed = Find("Feed");
    ASSERT_TRUE(chart && feed && feed->m_pWorkspace);
    Toggle(*chart);
    ASSERT_TRUE(chart->m_bConnected);
    ToggleWorkspace(*chart);
    ASSERT_FALSE(chart->m_bWorkspaceOpen);
    // The File item and the tool name what the command will do; the tool
    // shows no label, so its tip says it.
    const auto expectLabels = [&](const char* label) {
        EXPECT_EQ(MenuConnectLabel(), label);
        EXPECT_EQ(ToolConnectLabel(), label);
        EXPECT_EQ(ToolConnectTip(), label);
    };

    // The client selected, the server's workspace in front.
    const auto selectChart = [&] {
        Tree().SelectConnectionItem(Item(*chart));
        ASSERT_TRUE(PumpUntil([&] { return Frame().GetActiveWorkspace() == feed->m_pWorkspace; }));
        ASSERT_EQ(Tree().GetCurrentItem(), Item(*chart));
    };
    selectChart();
    expectLabels("Start Server");
    Command(ID_MENU_CONNECT);
    EXPECT_TRUE(feed->m_bConnected);
    EXPECT_TRUE(chart->m_bConnected);
    expectLabels("Stop Server");
    selectChart();
    expectLabels("Stop Server");
    Command(ID_TOOL_CONNECT);
    EXPECT_FALSE(feed->m_bConnected);
    EXPECT_TRUE(chart->m_bConnected) << "the server stopped, not the client";
    expectLabels("Start Server");

    // Another workspace brought to the front by its tab: the labels follow
    // it at once, and they follow the connection's state when it changes.
    ToggleWorkspace(*chart);
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetActiveWorkspace() == chart->m_pWorkspace; }));
    expectLabels("Disconnect");
    feed->m_pWorkspace->Activate(); // as a click on its tab does
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetActiveWorkspace() == feed->m_pWorkspace; }));
    EXPECT_TRUE(PumpUntil([&] { return MenuConnectLabel() == "Start Server"; }));
    expectLabels("Start Server");
    chart->m_pWorkspace->Activate();
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetActiveWorkspace() == chart->m_pWorkspace; }));
    EXPECT_TRUE(PumpUntil([&] { return MenuConnectLabel() == "Disconnect"; }));
    expectLabels("Disconnect");

    // No workspace open: the selected connection's.
    ToggleWorkspace(*chart);
    ToggleWorkspace(*feed);
    Tree().SelectConnectionItem(Item(*chart));
    EXPECT_TRUE(PumpUntil([&] { return MenuConnectLabel() == "Disconnect"; }, 5000ms));
    expectLabels("Disconnect");
    Tree().SelectConnectionItem(Item(*feed));
    EXPECT_TRUE(PumpUntil([&] { return MenuConnectLabel() == "Start Server"; }, 5000ms));
    expectLabels("Start Server");
}

namespace {

// Acts on every modal box while it lives, before the test's recorder
// answers it.
class OnEveryBox : public wxModalDialogHook {
public:
    explicit OnEveryBox(std::function<void()> action) : m_action(std::move(action)) { Register(); }
    ~OnEveryBox() override { Unregister(); }
    OnEveryBox(const OnEveryBox&) = delete;
    OnEveryBox& operator=(const OnEveryBox&) = delete;

protected:
    int Enter(wxDialog*) override
    {
        m_action();
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void()> m_action;
};

} // namespace

// Four clients whose servers never answer, an Android server and an HTTP
// connection to the same silent port: the window keeps answering while
// their connects wait out their time-outs, and shows each outcome in the
// order of the list.
TEST_F(MainFrameConnectionsGui, ConnectAllToSilentServersKeepsTheWindowAnsweringAndShowsEachOutcomeInTurn)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    const loopback::SilentPort silent;
    ASSERT_TRUE(silent.IsOpen());
    const std::uint16_t port = silent.Port();
    WriteConfig({Client("A", "TCPIPClient", port), Phone("Phone", ""), Client("B", "TCPIPClient", port),
                 Client("C", "TCPIPClient", port), Web("Web", "127.0.0.1:" + std::to_string(port)),
                 Client("D", "TCPIPClient", port)});
    Start();
    CConnection* a = Find("A");
    ASSERT_TRUE(a);
    Tree().SelectConnectionItem(Item(*a));
    const std::string webFailed = "Could not establish the connection. Please check server address and file path.";
    // Whether the Android server's start and the HTTP outcome have been
    // shown as each box shows: they come in their turn.
    CConnection* phone = Find("Phone");
    CConnection* web = Find("Web");
    ASSERT_TRUE(phone && web && phone->GetBluetoothStatusText().empty());
    std::vector<std::pair<bool, bool>> shownAtBox;
    const OnEveryBox recordShown([&] {
        shownAtBox.emplace_back(!phone->GetBluetoothStatusText().empty(), web->GetHttpStatusText() == webFailed);
    });

    const auto start = std::chrono::steady_clock::now();
    wxCommandEvent connectAll(wxEVT_MENU, ID_TOOL_CONNECT_ALL);
    Frame().ProcessWindowEvent(connectAll);
    // A connect on the GUI thread would hold it for the connect's 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "the command returns at once";
    for (const char* name : {"A", "Phone", "B", "C", "Web", "D"})
        EXPECT_TRUE(Frame().IsConnecting(*Find(name))) << name;
    EXPECT_TRUE(wxIsBusy());
    EXPECT_FALSE(Frame().GetMenuBar()->FindItem(ID_MENU_CONNECT)->IsEnabled());
    EXPECT_FALSE(Frame().GetMainToolBar()->GetToolEnabled(ID_TOOL_CONNECT));
    const std::unique_ptr<wxMenu> menu = Tree().BuildItemMenu(Item(*a));
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->IsEnabled(ID_TREE_MENU_TOGGLE_CONNECTION));
    // A second connect of A is refused while the first is under way.
    TreeMenu(Item(*a), ID_TREE_MENU_TOGGLE_CONNECTION, ID_TOGGLE_CONNECTION);
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-connecting-all")));

    // From here until the last outcome, the window keeps answering.
    AnswerWatch watch;
    ASSERT_TRUE(PumpUntil([&] { return !Frame().HasPendingConnects(); }, 20000ms));
    EXPECT_LT(watch.LongestGap(), 2500ms) << "the window kept answering";
    const DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 4u);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i].text, std::string(1, static_cast<char>('A' + i)) +
                                     " Connection Error: Could not connect to server. Please check the ip, port and "
                                     "server status. If everything is fine then try connecting individually.");
    EXPECT_EQ(shownAtBox, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {true, false},
                                                                {true, true}}));
    const std::string history = History();
    const std::size_t phoneLine = history.find(phone->GetBluetoothStatusText());
    ASSERT_NE(phoneLine, std::string::npos);
    EXPECT_NE(history.find(webFailed, phoneLine), std::string::npos);
    for (const char* name : {"A", "B", "C", "D", "Web"})
        ExpectShown(*Find(name), false);
    EXPECT_FALSE(wxIsBusy());
    ExpectCommandLabels(*a);
    EXPECT_TRUE(Frame().GetMenuBar()->FindItem(ID_MENU_CONNECT)->IsEnabled());
    EXPECT_TRUE(Frame().GetMainToolBar()->GetToolEnabled(ID_TOOL_CONNECT));
}

// A connect under way is called off by Disconnect All, by deleting its
// connection and by closing the window, none of which waits for it; editing
// the connection meanwhile is refused as for a connected one. Each command
// is given while the connect of its connection is held: it gets no answer
// and does not run out of time until the test lets it go, though it gives
// up at once when it is called off. A command that waited for the connect
// could not return before the test let it go: the test lets it go at a
// deadline of its own, 20 s, and fails.
TEST_F(MainFrameConnectionsGui, AConnectUnderWayIsCalledOffWithoutWaiting)
{
    const loopback::SilentPort silent;
    ASSERT_TRUE(silent.IsOpen());
    WriteConfig({Client("A", "TCPIPClient", silent.Port()), Client("B", "TCPIPClient", silent.Port()),
                 Client("C", "TCPIPClient", silent.Port())});
    Start();
    // A connect held when the test ends is let go.
    struct LetGo {
        ~LetGo() { held_socket_calls::ReleaseConnect(); }
    } const letGo;
    // Starts the connection's connect; true once it waits, held, for its
    // answer.
    const auto startConnect = [&](const char* name) {
        held_socket_calls::HoldNextConnect(silent.Port());
        TreeMenu(Item(*Find(name)), ID_TREE_MENU_TOGGLE_CONNECTION, ID_TOGGLE_CONNECTION);
        EXPECT_TRUE(Frame().IsConnecting(*Find(name))) << name;
        const bool held = held_socket_calls::WaitUntilConnectHeld(10s);
        EXPECT_EQ(CountThreadsNamed(CWorkerThread::SystemName("connect")), 1) << ProgramThreadNames();
        return held;
    };
    // Has the window handle a command for the connection whose connect is
    // held: true when the command returned before the test let the connect
    // go.
    const auto returnsWhileHeld = [&](const char* name, int command) {
        Tree().SelectConnectionItem(Item(*Find(name)));
        std::promise<void> returned;
        auto deadline = std::async(std::launch::async, [done = returned.get_future()] {
            if (done.wait_for(20s) == std::future_status::ready)
                return false;
            held_socket_calls::ReleaseConnect();
            return true;
        });
        wxCommandEvent event(wxEVT_MENU, command);
        Frame().ProcessWindowEvent(event);
        returned.set_value();
        return !deadline.get();
    };
    // True once the held connect has given up by itself, as one called off
    // does, and the window has handled its end.
    const auto calledOff = [&] {
        if (!PumpUntil([] { return CountThreadsNamed(CWorkerThread::SystemName("connect")) == 0; }, 10000ms))
            return false;
        bool handled = false;
        Frame().CallAfter([&handled] { handled = true; });
        return PumpUntil([&handled] { return handled; });
    };
    const char* const waited = " waited for the connect: it returned only once the test let the connect go (20 s)";

    ASSERT_TRUE(startConnect("A")) << "waited 10 s for A's connect to begin";
    EXPECT_TRUE(returnsWhileHeld("A", ID_EDIT_CONNECTION)) << "the edit" << waited;
    DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please disconnect the connection and close the workspace tab to edit connection.");
    EXPECT_TRUE(held_socket_calls::IsConnectWaiting()) << "the connect went on";
    EXPECT_TRUE(returnsWhileHeld("A", ID_TOOL_DISCONNECT_ALL)) << "Disconnect All" << waited;
    EXPECT_FALSE(Frame().HasPendingConnects());
    EXPECT_FALSE(wxIsBusy());
    ASSERT_TRUE(calledOff()) << "the connect was not called off (waited 10 s for it to give up)";
    ExpectShown(*Find("A"), false);
    boxes = MessageBoxesShown();
    EXPECT_EQ(boxes.size(), 1u) << "no outcome of a connect called off";

    ASSERT_TRUE(startConnect("B")) << "waited 10 s for B's connect to begin";
    EXPECT_TRUE(returnsWhileHeld("B", ID_DELETE_CONNECTION)) << "the delete" << waited;
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    ASSERT_TRUE(calledOff()) << "the connect was not called off (waited 10 s for it to give up)";

    ASSERT_TRUE(startConnect("C")) << "waited 10 s for C's connect to begin";
    EXPECT_TRUE(returnsWhileHeld("C", ID_MENU_EXIT)) << "the close" << waited;
    ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    EXPECT_FALSE(held_socket_calls::IsConnectWaiting()) << "the connect was not called off";
    EXPECT_FALSE(wxIsBusy());
    boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 2u) << "only the question whether to save the deletion";
    EXPECT_EQ(boxes[1].text, "Do you want to save changes in configured connections?");
}

TEST_F(MainFrameConnectionsGui, WorkspaceClosedAndOpenedFromTheFileMenu)
{
    WriteConfig({Client("Chart", "TCPIPClient", 10110), Client("Plotter", "TCPIPClient", 10111)});
    Start();
    CConnection* plotter = Find("Plotter");
    ASSERT_TRUE(plotter);
    Tree().SelectConnectionItem(Item(*plotter));
    const auto enabled = [this](int id) { return Frame().GetMenuBar()->FindItem(id)->IsEnabled(); };

    Command(ID_MENU_CLOSE_WORKSPACE);
    EXPECT_FALSE(plotter->m_bWorkspaceOpen);
    EXPECT_FALSE(plotter->m_pWorkspace);
    EXPECT_EQ(Frame().GetClientWindow()->GetPageCount(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return m_arrived[ID_WORKSPACE_CLOSED] == 1; }));
    EXPECT_TRUE(enabled(ID_MENU_OPEN_WORKSPACE));
    EXPECT_FALSE(enabled(ID_MENU_CLOSE_WORKSPACE));

    Command(ID_MENU_OPEN_WORKSPACE);
    EXPECT_TRUE(plotter->m_bWorkspaceOpen);
    ASSERT_TRUE(plotter->m_pWorkspace);
    EXPECT_EQ(Frame().GetClientWindow()->GetPageCount(), 2u);
    EXPECT_FALSE(enabled(ID_MENU_OPEN_WORKSPACE));
    EXPECT_TRUE(enabled(ID_MENU_CLOSE_WORKSPACE));

    // Closed by the user from its own window: the File items follow.
    plotter->m_pWorkspace->Close();
    ASSERT_TRUE(PumpUntil([&] { return m_arrived[ID_WORKSPACE_CLOSED] == 2; }));
    EXPECT_FALSE(plotter->m_bWorkspaceOpen);
    EXPECT_TRUE(enabled(ID_MENU_OPEN_WORKSPACE));
    EXPECT_FALSE(enabled(ID_MENU_CLOSE_WORKSPACE));
}

// ---------------------------------------------------------------- deleting

TEST_F(MainFrameConnectionsGui, DeleteOneAndDeleteAllAfterTheQuestion)
{
    WriteConfig({Client("Chart", "TCPIPClient", 10110), Server("Feed", "TCPIPServer", 10111),
                 Web("Web", "127.0.0.1:8080")});
    Start();
    const std::string question = "Are you sure to delete all connections? You will loose all connection "
                                 "configurations data.";

    Delete(*Find("Feed"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Chart", "Web"}));
    EXPECT_EQ(Frame().GetClientWindow()->GetPageCount(), 2u) << "its workspace went with it";
    EXPECT_EQ(Tree().GetChildrenCount(Tree().GetRootItem(), false), 2u);
    EXPECT_TRUE(MessageBoxesShown().empty()) << "deleting one asks nothing";

    DeleteAll(wxID_NO);
    DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, question);
    EXPECT_EQ(boxes[0].caption, Utf8(TheContext().GetTitle()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Chart", "Web"})) << "No keeps them";

    DeleteAll(wxID_YES);
    ASSERT_EQ(MessageBoxesShown().size(), 2u);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Frame().GetClientWindow()->GetPageCount(), 0u);
    EXPECT_EQ(Tree().GetChildrenCount(Tree().GetRootItem(), false), 0u);
    EXPECT_EQ(Utf8(Tree().GetItemText(Tree().GetRootItem())), "No Connections");
    EXPECT_FALSE(Frame().GetMainToolBar()->GetToolEnabled(ID_TOOL_CONNECT_ALL));
    EXPECT_FALSE(Frame().GetMenuBar()->FindItem(ID_MENU_DELETE_ALL_CONNECTIONS)->IsEnabled());

    // The last one deleted on its own names the root the same.
    WriteConfig({Client("Chart", "TCPIPClient", 10110)});
    m_frame->Destroy();
    ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    Start();
    Delete(*Find("Chart"));
    EXPECT_EQ(Utf8(Tree().GetItemText(Tree().GetRootItem())), "No Connections");
}

TEST_F(MainFrameConnectionsGui, DeletingARunningServerLeavesTheStatusBarSayingItStopped)
{
    WriteConfig({Server("Feed", "TCPIPServer", 10111), Client("Chart", "TCPIPClient", 10110),
                 Server("Buoy", "UDPServer", 10111)});
    Start();
    auto statusText = [this] { return Utf8(Frame().GetStatusBar()->GetStatusText(1)); };
    // Deleted alone, then with the others: the status bar and the history
    // end on the server's stop, not on its start.
    struct Case {
        const char* server;
        bool all;
    };
    for (const Case& c : {Case{"Feed", false}, Case{"Buoy", true}}) {
        SCOPED_TRACE(c.server);
        CConnection* server = Find(c.server);
        ASSERT_NE(server, nullptr);
        ASSERT_NE(loopback::OnFreePort([&](std::uint16_t port) {
                      server->SetPortText(loopback::PortText(port));
                      Toggle(*server);
                      return server->m_bConnected.load();
                  }),
                  0);
        const std::string started = server->GetStatusText();
        ASSERT_NE(started.find(" is started on port "), std::string::npos);
        ASSERT_TRUE(PumpUntil([&] { return statusText().find(started) != std::string::npos; })) << statusText();
        const std::string stopped = started.substr(0, started.find(" is started on port ")) + " is stopped.";

        if (c.all)
            DeleteAll(wxID_YES);
        else
            Delete(*server);
        EXPECT_EQ(Find(c.server), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return statusText().find(stopped) != std::string::npos; })) << statusText();
        EXPECT_EQ(statusText().find("is started"), std::string::npos) << statusText();
        const std::string history = History();
        EXPECT_EQ(history.rfind(stopped), history.size() - stopped.size() - 1) << history;
    }
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(MessageBoxesShown().size(), 1u) << "the question only";
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-all-deleted")));
}

TEST_F(MainFrameConnectionsGui, DeletingWhileDataFlowsLeavesNoThreadAndNoDescriptor)
{
    Peer listener = Peer::Listen();
    const Peer held = Peer::Reserve();
    const std::uint16_t serverPort = held.LocalPort();
    WriteConfig({Client("Chart", "TCPIPClient", listener.LocalPort()), Server("Feed", "TCPIPServer", serverPort)});
    Start();
    CConnection* chart = Find("Chart");
    CConnection* feed = Find("Feed");
    ASSERT_TRUE(chart && feed);
    PumpFor(200ms);
    const int threads = CountThreads();
    // The two records hold descriptors of their own while they exist, idle
    // or not (their sockets' wake-ups): deleted, they give them back.
    int descriptors = OpenDescriptors();
    {
        const int before = OpenDescriptors();
        const auto client = std::make_unique<CConnection>("Probe");
        const auto socket = std::make_unique<CConnSocket>();
        const auto server = std::make_unique<CConnection>("Probe");
        descriptors -= OpenDescriptors() - before;
    }

    Toggle(*chart);
    Toggle(*feed);
    ASSERT_TRUE(chart->m_bConnected && feed->m_bConnected);
    // Something that writes to Chart from a thread of its own is stopped
    // while Chart's transport still stands.
    class Sender : public IConnectionSender {
    public:
        explicit Sender(const CConnection& connection) : m_connection(connection) {}
        void StopSending() override
        {
            if (!stopped) {
                stopped = true;
                transportOpenAtStop = m_connection.m_pSocket && m_connection.m_pSocket->IsOpen();
            }
        }
        bool stopped = false;
        bool transportOpenAtStop = false;

    private:
        const CConnection& m_connection;
    } sender(*chart);
    Frame().GetConnectionManager().AttachSender(*chart, sender);
    Peer atChart = listener.Accept();
    Peer atFeed = Peer::Tcp(serverPort);
    ASSERT_TRUE(atChart.IsOpen() && atFeed.IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return History().find("Connection Established for") != std::string::npos; }));
    // Both workspaces send without pause; both peers read.
    SendFromWorkspace(*chart, "$GPTXT,chart*00\r\n", 0);
    SendFromWorkspace(*feed, "$GPTXT,feed*00\r\n", 0);
    std::string chartBytes;
    std::string feedBytes;
    Gather(atChart, 10000, chartBytes);
    Gather(atFeed, 10000, feedBytes);
    ASSERT_GE(chartBytes.size(), 10000u);
    ASSERT_GE(feedBytes.size(), 10000u);
    EXPECT_GT(CountThreads(), threads);

    Delete(*chart);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Feed"}));
    EXPECT_TRUE(sender.stopped);
    EXPECT_TRUE(sender.transportOpenAtStop) << "the sender stops before the transport";
    EXPECT_TRUE(ClosedByOtherSide(atChart));
    feedBytes.clear();
    Gather(atFeed, 1000, feedBytes);
    EXPECT_GE(feedBytes.size(), 1000u) << "the other connection goes on";

    DeleteAll(wxID_YES);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(ClosedByOtherSide(atFeed));
    atChart.Close();
    atFeed.Close();
    EXPECT_TRUE(PumpUntil([&] { return CountThreads() == threads; })) << CountThreads() << " threads, " << threads
                                                                      << " before";
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_FALSE(Peer::Tcp(serverPort).IsOpen());
    EXPECT_EQ(MessageBoxesShown().size(), 1u) << "the question only";
}

// ---------------------------------------------------------------- the connection dialog

TEST_F(MainFrameConnectionsGui, NewConnectionsFromTheDialogJoinTheTreeWithTheirWorkspaces)
{
    Peer listener = Peer::Listen();
    const Peer held = Peer::Reserve();
    const std::uint16_t serverPort = held.LocalPort();
    const Peer refusing = Peer::RefusingPort();
    const std::uint16_t closed = refusing.LocalPort();
    Start();
    const struct {
        const char* name;
        std::function<void(CConnectionDlg&)> fill; // then the button
        int button;
        ConnectionType type;
        bool connected;
    } cases[] = {
        {"Chart",
         [&](CConnectionDlg& d) {
             Click(d.m_oNetworkRadio);
             Click(d.m_oClientRadio);
             d.m_oPortSpin->SetValue(listener.LocalPort());
         },
         ID_CONN_CONNECT, CONN_TCP_CLIENT, true},
        {"Web",
         [&](CConnectionDlg& d) {
             Click(d.m_oHttpRadio);
             d.m_oHttpServerText->ChangeValue("127.0.0.1:" + std::to_string(closed));
             d.m_oHttpPageText->ChangeValue("/in.php");
         },
         ID_CONN_ADD, CONN_HTTP, false},
        {"Feed",
         [&](CConnectionDlg& d) {
             Click(d.m_oNetworkRadio);
             Click(d.m_oServerRadio);
             d.m_oPortSpin->SetValue(serverPort);
         },
         ID_CONN_CONNECT, CONN_TCP_SERVER, true},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnNextDialog fill([&](wxDialog& opened) {
            auto& dialog = dynamic_cast<CConnectionDlg&>(opened);
            dialog.m_oNameText->ChangeValue(c.name);
            c.fill(dialog);
            ClickButton(dialog, c.button);
        });
        Command(ID_MENU_NEW_CONNECTION);
        ASSERT_TRUE(fill.Acted());
        names.push_back(c.name);
        ASSERT_EQ(Names(), names);
        CConnection* connection = Find(c.name);
        EXPECT_EQ(connection->m_nType.load(), c.type);
        ExpectShown(*connection, c.connected);
        EXPECT_EQ(Tree().GetCurrentItem(), Item(*connection)) << "the new one is selected";
        ASSERT_TRUE(connection->m_bWorkspaceOpen && connection->m_pWorkspace);
        EXPECT_EQ(Utf8(connection->m_pWorkspace->GetTitle()), connection->GetCaption());
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
    EXPECT_TRUE(Frame().GetMainToolBar()->GetToolEnabled(ID_TOOL_CONNECT_ALL));
    EXPECT_TRUE(Frame().GetMenuBar()->FindItem(ID_MENU_DELETE_ALL_CONNECTIONS)->IsEnabled());
    EXPECT_TRUE(listener.Accept().IsOpen()) << "Connect connected the client";
    // The web page's status names the URL the dialog's test asked for.
    EXPECT_EQ(Find("Web")->GetHttpStatusText(),
              "Http Connection has been set up @127.0.0.1:" + std::to_string(closed) + "/in.php.");
    CConnection* feed = Find("Feed");
    EXPECT_NE(History().find(feed->GetStatusText()), std::string::npos);
    Peer atFeed = Peer::Tcp(serverPort);
    EXPECT_TRUE(PumpUntil([&] { return History().find("Connection Established for " + feed->GetCaption()) != std::string::npos; }));

    // Cancelled, the dialog adds nothing.
    OnNextDialog cancel([](wxDialog& opened) { ClickButton(opened, wxID_CANCEL); });
    Command(ID_TOOL_NEW_CONNECTION);
    EXPECT_TRUE(cancel.Acted());
    EXPECT_EQ(Names(), names);
}

TEST_F(MainFrameConnectionsGui, EditIsRefusedWhileConnectedOrOpenAndARenamedServerReportsUnderItsNewCaption)
{
    const Peer held = Peer::Reserve();
    const Peer heldNew = Peer::Reserve();
    const std::uint16_t port = held.LocalPort();
    const std::uint16_t newPort = heldNew.LocalPort();
    WriteConfig({Server("Feed", "TCPIPServer", port)});
    Start();
    CConnection* feed = Find("Feed");
    ASSERT_TRUE(feed);
    const auto edit = [&] { TreeMenu(Item(*feed), ID_TREE_MENU_EDIT_CONNECTION, ID_EDIT_CONNECTION); };

    // Each refusal, by what stands in the way.
    const struct {
        bool open;
        bool connected;
        const char* text;
    } refusals[] = {
        {true, true, "Please disconnect the connection and close the workspace tab to edit connection."},
        {true, false, "Please close the workspace tab to edit connection."},
        {false, true, "Please disconnect the connection to edit connection."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        if (feed->m_bWorkspaceOpen != r.open)
            ToggleWorkspace(*feed);
        if (feed->m_bConnected != r.connected)
            Toggle(*feed);
        // Connecting opens the workspace again.
        if (feed->m_bWorkspaceOpen != r.open)
            ToggleWorkspace(*feed);
        ASSERT_EQ(feed->m_bWorkspaceOpen.load(), r.open);
        ASSERT_EQ(feed->m_bConnected.load(), r.connected);
        Dialogs().Reset();
        edit();
        const DialogRecords records = Dialogs().Records();
        ASSERT_EQ(records.size(), 1u) << "the box alone, no dialog";
        EXPECT_EQ(records[0].caption, "Error");
        EXPECT_EQ(records[0].text, r.text);
    }

    // Stopped, with its workspace closed: the dialog renames it.
    Toggle(*feed);
    ASSERT_FALSE(feed->m_bConnected);
    if (feed->m_bWorkspaceOpen)
        ToggleWorkspace(*feed);
    Dialogs().Reset();
    OnNextDialog rename([&](wxDialog& opened) {
        auto& dialog = dynamic_cast<CConnectionDlg&>(opened);
        dialog.m_oNameText->ChangeValue("Harbour");
        dialog.m_oPortSpin->SetValue(newPort);
        ClickButton(dialog, ID_CONN_CONNECT);
    });
    edit();
    ASSERT_TRUE(rename.Acted());
    ASSERT_EQ(MessageBoxesShown().size(), 1u);
    EXPECT_EQ(MessageBoxesShown()[0].text, "Changes in connection saved successfully.");
    // An edited network connection is captioned name@address:port, a
    // server's with an empty address.
    const std::string caption = "Harbour@:" + std::to_string(newPort);
    EXPECT_EQ(feed->GetCaption(), caption);
    EXPECT_EQ(Utf8(Tree().GetItemText(Item(*feed))), caption);

    // Started again, it serves on the new port and its clients are reported
    // under the new caption.
    Toggle(*feed);
    ASSERT_TRUE(feed->m_bConnected);
    Peer client = Peer::Tcp(newPort);
    ASSERT_TRUE(client.IsOpen());
    EXPECT_TRUE(PumpUntil([&] { return History().find("Connection Established for " + caption) != std::string::npos; }))
        << History();
    EXPECT_FALSE(Peer::Tcp(port).IsOpen());

    // Exit asks to save; Yes writes the new name and port.
    Dialogs().QueueAnswer(wxID_YES);
    Exit();
    EXPECT_EQ(MessageBoxesShown().back().text, "Do you want to save changes in configured connections?");
    Start();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Harbour"}));
    EXPECT_EQ(Find("Harbour")->GetCaption(), caption);
}

// ---------------------------------------------------------------- saving at exit

TEST_F(MainFrameConnectionsGui, ExitAfterAChangeAsksToSaveAndYesWritesAFileThatLoadsBackEqual)
{
    const std::vector<ConfigEntry> entries = {
        Serial("Harbour", 3), Client("Plotter", "TCPIPClient", 10110), Server("Chart", "TCPIPServer", 10111),
        Server("Broadcast", "UDPServer", 10112), Phone("Deck", "{B62C4E8D-62CC-404b-BBBF-BF3E3BBB1374}"),
        Web("Web", "127.0.0.1:8080")};
    const struct {
        const char* what;
        std::function<void()> change;
        int answer; // wxID_NONE: no question
        bool written;
    } cases[] = {
        {"nothing changed", [] {}, wxID_NONE, false},
        {"one deleted, Yes", [this] { Delete(*Find("Chart")); }, wxID_YES, true},
        {"one deleted, No", [this] { Delete(*Find("Chart")); }, wxID_NO, false},
        {"an edit that keeps the name, Yes",
         [this] {
             CConnection& plotter = *Find("Plotter");
             ToggleWorkspace(plotter);
             OnNextDialog edit([](wxDialog& opened) {
                 auto& dialog = dynamic_cast<CConnectionDlg&>(opened);
                 dialog.m_oPortSpin->SetValue(10120);
                 ClickButton(dialog, ID_CONN_CONNECT);
             });
             TreeMenu(Item(plotter), ID_TREE_MENU_EDIT_CONNECTION, ID_EDIT_CONNECTION);
             EXPECT_TRUE(edit.Acted());
             const DialogRecords boxes = MessageBoxesShown();
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].text, "Changes in connection saved successfully.");
         },
         wxID_YES, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(entries);
        const std::string file = ReadFile(kConnectionConfigFile);
        Dialogs().Reset();
        Start();
        c.change();
        std::vector<StoredFields> atExit;
        for (const CConnection* connection : Frame().GetConnections())
            atExit.push_back(Stored(*connection));
        const std::size_t before = MessageBoxesShown().size();
        if (c.answer != wxID_NONE)
            Dialogs().QueueAnswer(c.answer);
        Exit();
        const DialogRecords boxes = MessageBoxesShown();
        if (c.answer == wxID_NONE) {
            EXPECT_EQ(boxes.size(), before);
        } else {
            ASSERT_EQ(boxes.size(), before + 1);
            EXPECT_EQ(boxes.back().text, "Do you want to save changes in configured connections?");
            EXPECT_EQ(boxes.back().caption, "Please confirm");
        }
        if (!c.written) {
            EXPECT_EQ(ReadFile(kConnectionConfigFile), file);
            continue;
        }
        struct stat info {};
        ASSERT_EQ(stat(kConnectionConfigFile, &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // A second main window loads what the first had.
        Dialogs().Reset();
        Start();
        EXPECT_TRUE(MessageBoxesShown().empty());
        std::vector<StoredFields> loaded;
        for (const CConnection* connection : Frame().GetConnections())
            loaded.push_back(Stored(*connection));
        EXPECT_EQ(loaded, atExit);
        m_frame->Destroy();
        ASSERT_TRUE(PumpUntil([this] { return !m_frame; }));
    }
}

TEST_F(MainFrameConnectionsGui, AFailedSaveShowsAnErrorBoxNamingTheFileAndTheWindowStillCloses)
{
    // Where the file belongs stands a folder.
    std::filesystem::create_directory(kConnectionConfigFile);
    Start();
    EXPECT_TRUE(MessageBoxesShown().empty());
    EXPECT_TRUE(Names().empty());
    auto added = std::make_unique<CConnection>("Added");
    added->m_nType = CONN_TCP_SERVER;
    added->m_bServerMode = true;
    added->SetPortText("10111");
    added->m_sCaption = MakeConnectionCaption(*added);
    Tree().AddConnection(Frame().AddConnectionToList(std::move(added)));

    Dialogs().QueueAnswer(wxID_YES);
    Exit();
    const DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Do you want to save changes in configured connections?");
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_EQ(boxes[1].text.rfind("The connections could not be saved to quarn_gps_simulator.xml: ", 0), 0u)
        << boxes[1].text;
    EXPECT_TRUE(std::filesystem::is_directory(kConnectionConfigFile));
}

// ---------------------------------------------------------------- routing

namespace {

// Configures a routing in its settings dialog as a user does: the primary
// connection in the choice, the others checked in the list, the sentence
// boxes (none: "Any data"), Ok.
void ConfigureRoutingDialog(wxDialog& dialog, const std::string& primary, const std::vector<std::string>& others,
                            const std::vector<int>& sentenceBoxes)
{
    auto* routing = dynamic_cast<CRoutingSettingsDlg*>(&dialog);
    ASSERT_TRUE(routing) << "a routing settings dialog";
    Choose(routing->m_oConnectionChoice, wxString::FromUTF8(primary));
    wxCheckListBox& list = *routing->m_oConnectionList;
    for (const std::string& caption : others) {
        const int index = list.FindString(wxString::FromUTF8(caption), true);
        ASSERT_NE(index, wxNOT_FOUND) << caption;
        list.Check(static_cast<unsigned>(index), true);
        wxCommandEvent event(wxEVT_CHECKLISTBOX, list.GetId());
        event.SetInt(index);
        event.SetEventObject(&list);
        list.GetEventHandler()->ProcessEvent(event);
    }
    for (int box : sentenceBoxes)
        Click(routing->m_aSentenceBoxes[static_cast<std::size_t>(box)], true);
    ClickButton(dialog, wxID_OK);
}

} // namespace

TEST_F(MainFrameConnectionsGui, RoutingCommandsRefuseWithTheirTextsAndToggleTheirLabels)
{
    Peer reader = Peer::Udp();
    WriteConfig({Client("One", "UDPClient", reader.LocalPort())});
    Start();
    const auto lastBox = [] {
        const DialogRecords boxes = MessageBoxesShown();
        return boxes.empty() ? std::string("(none)") : boxes.back().caption + ": " + boxes.back().text;
    };
    // With one connection: neither settings dialog, nor a start.
    const std::pair<int, const char*> alone[] = {
        {ID_MENU_DATA_FORWARD_SETTINGS, "Error: Minimum two connections are required for Data Forwarding."},
        {ID_ROUTING_MUX_SETTINGS, "Error: Minimum two connections are required for Data Multiplexing."},
        {ID_MENU_DATA_FORWARD_START, "Error: Please configure Data Forward settings."},
        {ID_ROUTING_MUX_TOGGLE, "Error: Please configure Data Multiplexer settings."},
    };
    for (const auto& [command, text] : alone) {
        Command(command);
        EXPECT_EQ(lastBox(), text) << command;
    }

    // Settings that cannot start: no name, then no sentence kind.
    DataMuxSettings& forward = Frame().GetForwardSettings();
    DataMuxSettings& mux = Frame().GetMuxSettings();
    forward.m_bConfigured = mux.m_bConfigured = true;
    const std::pair<int, const char*> noName[] = {
        {ID_ROUTING_FORWARD_TOGGLE, "Error: There is no destination connection selected for forwarding the data."},
        {ID_MENU_MULTIPLEXER_START, "Error: There is no source connection selected."},
    };
    for (const auto& [command, text] : noName) {
        Command(command);
        EXPECT_EQ(lastBox(), text) << command;
    }
    ASSERT_TRUE(AddName(forward, "Somebody"));
    ASSERT_TRUE(AddName(mux, "Somebody"));
    forward.m_bAnyData = mux.m_bAnyData = false;
    const std::pair<int, const char*> noKind[] = {
        {ID_MENU_DATA_FORWARD_START, "Error: There is no data format selected for forwarding the data."},
        {ID_MENU_MULTIPLEXER_START, "Error: There is no data format selected for multiplexing the data."},
    };
    for (const auto& [command, text] : noKind) {
        Command(command);
        EXPECT_EQ(lastBox(), text) << command;
    }
    EXPECT_FALSE(TheContext().Routing().ForwardRunning() || TheContext().Routing().MuxRunning());

    // Startable: the toggles flip the labels, the settings items and the
    // running states; settings are refused while a routing runs.
    forward.m_oFilter.m_bGga = true;
    mux.m_bAnyData = true;
    wxMenuBar* bar = Frame().GetMenuBar();
    const CRoutingState& routing = TheContext().Routing();
    struct Routing {
        int toggle;
        int settings;
        RoutingDirection direction;
        const char* refusal;
    } routings[] = {
        {ID_MENU_DATA_FORWARD_START, ID_MENU_DATA_FORWARD_SETTINGS, RoutingDirection::Forward,
         "Error: Data Forwarding should be stopped to configure settings."},
        {ID_MENU_MULTIPLEXER_START, ID_MENU_MULTIPLEXER_SETTINGS, RoutingDirection::Multiplex,
         "Error: Data Multiplexing should be stopped to configure settings."},
    };
    Peer another = Peer::Udp();
    Frame().AddConnectionToList(std::make_unique<CConnection>("Two"));
    for (const Routing& r : routings) {
        const std::size_t boxes = MessageBoxesShown().size();
        Command(r.toggle);
        EXPECT_EQ(MessageBoxesShown().size(), boxes) << "started without a box";
        EXPECT_EQ(Utf8(bar->FindItem(r.toggle)->GetItemLabelText()), "Stop");
        EXPECT_FALSE(bar->FindItem(r.settings)->IsEnabled());
        EXPECT_TRUE(routing.Running(r.direction));
        Command(r.settings);
        EXPECT_EQ(lastBox(), r.refusal);
        Command(r.toggle);
        EXPECT_EQ(Utf8(bar->FindItem(r.toggle)->GetItemLabelText()), "Start");
        EXPECT_TRUE(bar->FindItem(r.settings)->IsEnabled());
        EXPECT_FALSE(routing.Running(r.direction));
    }
}

TEST_F(MainFrameConnectionsGui, ForwardingConfiguredInItsDialogShowsAndSendsOnlyTheChosenKind)
{
    Peer listener = Peer::Listen();
    Peer reader = Peer::Udp();
    WriteConfig({Client("Gps", "TCPIPClient", listener.LocalPort()), Client("Chart", "UDPClient", reader.LocalPort())});
    Start();
    CConnection* gps = Find("Gps");
    CConnection* chart = Find("Chart");
    ASSERT_TRUE(gps && chart);
    Toggle(*gps);
    Toggle(*chart);
    Peer feeder = listener.Accept();
    ASSERT_TRUE(feeder.IsOpen());

    {
        OnNextDialog configure([&](wxDialog& dialog) {
            ConfigureRoutingDialog(dialog, gps->GetCaption(), {chart->GetCaption()}, {0});
        });
        Command(ID_MENU_DATA_FORWARD_SETTINGS);
    }
    EXPECT_TRUE(Frame().GetForwardSettings().m_bConfigured);
    Command(ID_MENU_DATA_FORWARD_START);
    EXPECT_TRUE(chart->m_bForwardDestination);
    EXPECT_FALSE(gps->m_bForwardDestination);

    const std::string fix = Fix();
    const std::string rmc = fix.substr(0, fix.find('\n') + 1);
    ASSERT_TRUE(feeder.Send(fix.substr(0, 30)));
    ASSERT_TRUE(PumpUntil([&] { return Frame().GetConnectionManager().PendingBytes() == 0; }));
    ASSERT_TRUE(feeder.Send(fix.substr(30)));
    std::string got;
    EXPECT_EQ(Gather(reader, rmc.size(), got), rmc) << "the RMC half of the fix, whole";
    ASSERT_TRUE(chart->m_pWorkspace);
    wxTextCtrl* output = chart->m_pWorkspace->m_oOutputTextCtrl;
    EXPECT_TRUE(PumpUntil([&] { return Utf8(output->GetValue()).find("Forwarded data: " + rmc) != std::string::npos; }));
    EXPECT_EQ(Frame().GetForwardHistory().Entries(), std::vector<std::string>{rmc});
    Frame().Raise();
    chart->m_pWorkspace->Activate();
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-forwarded-data")));

    // Sending from the destination's own workspace is refused while it runs.
    SendFromWorkspace(*chart, "typed\r\n");
    DialogRecords boxes;
    ASSERT_TRUE(PumpUntil([&] {
        boxes = MessageBoxesShown();
        return !boxes.empty();
    }));
    EXPECT_EQ(boxes.back().text, kForwardRefusalText);
    Command(ID_MENU_DATA_FORWARD_START);
    EXPECT_FALSE(TheContext().Routing().ForwardRunning());
}

TEST_F(MainFrameConnectionsGui, TheStopOnlyCommandsStopTheRoutingAndLeaveItsDestinationFreeToSimulateAndPlay)
{
    Peer gpsReader = Peer::Udp();
    Peer chartReader = Peer::Udp();
    RoutedPair pair;
    ASSERT_NO_FATAL_FAILURE(StartRoutedPair(Client("Gps", "UDPClient", gpsReader.LocalPort()),
                                            Client("Chart", "UDPClient", chartReader.LocalPort()), pair));
    CGPSSimulationPanel& simulation = *pair.simulation;
    CLogPlaybackPanel& playback = *pair.playback;

    const CRoutingState& routing = TheContext().Routing();
    wxMenuBar* bar = Frame().GetMenuBar();
    const struct Case {
        int stop;
        RoutingDirection direction;
        int start;
        int settings;
        int tool;
        const char* refusal;
    } cases[] = {
        {ID_MENU_DATA_FORWARD_STOP, RoutingDirection::Forward, ID_MENU_DATA_FORWARD_START,
         ID_MENU_DATA_FORWARD_SETTINGS, ID_TOOL_DATA_FORWARD, kForwardRefusalText},
        {ID_ROUTING_FORWARD_STOP, RoutingDirection::Forward, ID_MENU_DATA_FORWARD_START,
         ID_MENU_DATA_FORWARD_SETTINGS, ID_TOOL_DATA_FORWARD, kForwardRefusalText},
        {ID_MENU_MULTIPLEXER_STOP, RoutingDirection::Multiplex, ID_MENU_MULTIPLEXER_START,
         ID_MENU_MULTIPLEXER_SETTINGS, ID_TOOL_MULTIPLEXER, kMuxRefusalText},
        {ID_ROUTING_MUX_STOP, RoutingDirection::Multiplex, ID_MENU_MULTIPLEXER_START, ID_MENU_MULTIPLEXER_SETTINGS,
         ID_TOOL_MULTIPLEXER, kMuxRefusalText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        Command(c.start);
        ASSERT_TRUE(routing.Running(c.direction));
        Dialogs().Reset();
        ASSERT_TRUE(ClickButton(simulation, ID_SIM_START_STOP_BUTTON));
        ASSERT_TRUE(ClickButton(playback, ID_PLAYBACK_PLAY_BUTTON));
        ASSERT_EQ(Dialogs().Records().size(), 2u);
        for (const DialogRecord& box : Dialogs().Records())
            EXPECT_EQ(box.text, c.refusal) << "refused while the routing runs";

        Command(c.stop);
        EXPECT_FALSE(routing.Running(c.direction));
        const bool forwarding = c.direction == RoutingDirection::Forward;
        const std::shared_ptr<const RoutingSnapshot> snapshot = Frame().GetConnectionManager().Router().Current();
        EXPECT_FALSE(forwarding ? snapshot->forwardRunning : snapshot->muxRunning);
        EXPECT_EQ(Utf8(bar->FindItem(c.start)->GetItemLabelText()), "Start");
        EXPECT_TRUE(bar->FindItem(c.settings)->IsEnabled());
        const std::unique_ptr<wxMenu> dropDown = Frame().BuildRoutingToolMenu(c.tool);
        EXPECT_EQ(Utf8(dropDown->FindItemByPosition(0)->GetItemLabelText()), "Start");

        // A simulation and a playback on the destination start.
        Dialogs().Reset();
        ASSERT_TRUE(ClickButton(simulation, ID_SIM_START_STOP_BUTTON));
        EXPECT_TRUE(simulation.IsSimulationRunning());
        ASSERT_TRUE(ClickButton(simulation, ID_SIM_START_STOP_BUTTON));
        ASSERT_TRUE(ClickButton(playback, ID_PLAYBACK_PLAY_BUTTON));
        EXPECT_EQ(playback.m_oPlayButton->GetLabel(), kStopPlaybackLabel);
        playback.StopPlayback();
        EXPECT_TRUE(Dialogs().Records().empty()) << Dialogs().Records()[0].text;
    }
}

TEST_F(MainFrameConnectionsGui, ARoutingDoesNotStartWhileItsDestinationSimulatesOrPlaysBack)
{
    Peer listener = Peer::Listen();
    Peer chartReader = Peer::Udp();
    RoutedPair pair;
    ASSERT_NO_FATAL_FAILURE(StartRoutedPair(Client("Gps", "TCPIPClient", listener.LocalPort()),
                                            Client("Chart", "UDPClient", chartReader.LocalPort()), pair));
    Peer feeder = listener.Accept();
    ASSERT_TRUE(feeder.IsOpen());
    CConnection* gps = pair.gps;
    CConnection* chart = pair.chart;
    CGPSSimulationPanel& simulation = *pair.simulation;
    CLogPlaybackPanel& playback = *pair.playback;
    Click(playback.m_oLoopCheck, true);

    // A line Gps receives (forwarding) or sends (the multiplexer). Gps's
    // receive thread forwards what it received before it hands it to the
    // window: once nothing waits for the window, the next hand-over is the
    // routed line's, and the forwarding is done when it comes.
    const std::string routed = "$GPTXT,routed*00\r\n";
    const auto offer = [&](RoutingDirection direction) {
        if (direction == RoutingDirection::Multiplex) {
            SendFromWorkspace(*gps, routed);
            return;
        }
        const CConnectionManager& manager = Frame().GetConnectionManager();
        ASSERT_TRUE(PumpUntil([&] { return manager.PendingReports() == 0; }, 10000ms))
            << "waited 10 s for the window to take what the transports reported";
        const std::uint64_t handOvers = manager.HandOvers();
        ASSERT_TRUE(feeder.Send(routed));
        ASSERT_TRUE(PumpUntil([&] { return manager.HandOvers() > handOvers; }, 10000ms))
            << "waited 10 s for the window to be handed what Gps received";
    };
    // What Chart's peer gets until it holds the number of lines.
    const auto receive = [&](std::size_t lines) {
        std::string got;
        EXPECT_TRUE(PumpUntil(
            [&] {
                got += chartReader.Receive(0);
                return CountOccurrences(got, "\r\n") >= lines;
            },
            10000ms))
            << "waited 10 s for " << lines << " lines at Chart's peer; got: " << got;
        return got;
    };

    const CRoutingState& routing = TheContext().Routing();
    wxMenuBar* bar = Frame().GetMenuBar();
    const struct Case {
        const char* what;
        int start; // also stops
        RoutingDirection direction;
        bool simulate; // else play back
        const char* refusal;
    } cases[] = {
        {"forwarding, Chart simulates", ID_MENU_DATA_FORWARD_START, RoutingDirection::Forward, true,
         "Error: GPS Simulation is ON for %s. Please Stop GPS Simulation on this connection or deselect this "
         "connection in Data Forward Settings and Retry."},
        {"forwarding, Chart plays back", ID_ROUTING_FORWARD_TOGGLE, RoutingDirection::Forward, false,
         "Error: Playback is ON for %s. Please Stop Playback on this connection or deselect this connection in Data "
         "Forward Settings and Retry."},
        {"multiplexing, Chart simulates", ID_MENU_MULTIPLEXER_START, RoutingDirection::Multiplex, true,
         "Error: GPS Simulation is ON for %s. Please Stop GPS Simulation on this connection or deselect this "
         "connection in Data Multiplexer Settings and Retry."},
        {"multiplexing, Chart plays back", ID_ROUTING_MUX_TOGGLE, RoutingDirection::Multiplex, false,
         "Error: Playback is ON for %s. Please Stop Playback on this connection or deselect this connection in Data "
         "Multiplexer Settings and Retry."},
    };
    bool pictured = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxWindow& panel = c.simulate ? static_cast<wxWindow&>(simulation) : static_cast<wxWindow&>(playback);
        const int button = c.simulate ? int(ID_SIM_START_STOP_BUTTON) : int(ID_PLAYBACK_PLAY_BUTTON);
        ASSERT_TRUE(ClickButton(panel, button));
        ASSERT_TRUE(c.simulate ? simulation.IsSimulationRunning() : playback.IsPlaying());

        // The start is refused with a box that names Chart and what to stop.
        Dialogs().Reset();
        Command(c.start);
        std::string refusal = c.refusal;
        refusal.replace(refusal.find("%s"), 2, chart->GetCaption());
        const DialogRecords boxes = Dialogs().Records();
        EXPECT_EQ(boxes.size(), 1u);
        for (const DialogRecord& box : boxes)
            EXPECT_EQ(box.caption + ": " + box.text, "Error: " + refusal);
        EXPECT_FALSE(routing.Running(c.direction));
        const int menuItem =
            c.direction == RoutingDirection::Forward ? ID_MENU_DATA_FORWARD_START : ID_MENU_MULTIPLEXER_START;
        EXPECT_EQ(Utf8(bar->FindItem(menuItem)->GetItemLabelText()), "Start");
        if (!pictured) {
            Frame().Raise();
            chart->m_pWorkspace->Activate();
            EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-routing-refused")));
            pictured = true;
        }
        // Chart's peer gets its own lines and not the routed one: two of
        // its own after the routed line was offered.
        while (!chartReader.Receive(0).empty()) {
        }
        offer(c.direction);
        std::string got = receive(2);
        EXPECT_EQ(got.find(routed), std::string::npos) << got;
        EXPECT_NE(got.find(c.simulate ? "$GPRMC," : "$GPGGA,"), std::string::npos) << got;

        // With the run stopped the routing starts, and the routed line comes.
        ASSERT_TRUE(ClickButton(panel, button));
        ASSERT_FALSE(c.simulate ? simulation.IsSimulationRunning() : playback.IsPlaying());
        Command(c.start);
        EXPECT_TRUE(routing.Running(c.direction));
        offer(c.direction);
        EXPECT_TRUE(PumpUntil(
            [&] {
                got += chartReader.Receive(0);
                return got.find(routed) != std::string::npos;
            },
            10000ms))
            << "waited 10 s for the routed line at Chart's peer; got: " << got;
        Command(c.start);
        EXPECT_FALSE(routing.Running(c.direction));
    }
}

TEST_F(MainFrameConnectionsGui, TheMultiplexerGathersItsSourcesAndSendToAllReachesEveryConnectedOne)
{
    Peer aReader = Peer::Udp();
    Peer bReader = Peer::Udp();
    Peer hubReader = Peer::Udp();
    WriteConfig({Client("A", "UDPClient", aReader.LocalPort()), Client("B", "UDPClient", bReader.LocalPort()),
                 Client("Hub", "UDPClient", hubReader.LocalPort())});
    Start();
    CConnection* a = Find("A");
    CConnection* b = Find("B");
    CConnection* hub = Find("Hub");
    ASSERT_TRUE(a && b && hub);
    for (CConnection* c : {a, b, hub})
        Toggle(*c);
    {
        OnNextDialog configure([&](wxDialog& dialog) {
            ConfigureRoutingDialog(dialog, hub->GetCaption(), {a->GetCaption(), b->GetCaption()}, {});
        });
        Command(ID_ROUTING_MUX_SETTINGS);
    }
    Command(ID_ROUTING_MUX_TOGGLE);
    ASSERT_TRUE(TheContext().Routing().MuxRunning());
    EXPECT_TRUE(a->m_bMuxSource && b->m_bMuxSource && hub->m_bMuxDestination);

    SendFromWorkspace(*a, "$GPTXT,from A*00\r\n");
    SendFromWorkspace(*b, "$GPTXT,from B*00\r\n");
    std::string hubGot;
    EXPECT_EQ(Gather(hubReader, 36, hubGot), "$GPTXT,from A*00\r\n$GPTXT,from B*00\r\n");
    std::string aGot;
    EXPECT_EQ(Gather(aReader, 18, aGot), "$GPTXT,from A*00\r\n");
    std::string bGot;
    EXPECT_EQ(Gather(bReader, 18, bGot), "$GPTXT,from B*00\r\n");
    Command(ID_ROUTING_MUX_TOGGLE);
    EXPECT_FALSE(TheContext().Routing().MuxRunning());
    EXPECT_TRUE(hub->m_bMuxDestination) << "stopping leaves the flags";

    // Send to all from A's workspace: every connected connection, A's own
    // included, gets the line once, and each of their pages shows it once
    // (A's as it sends it, the others as the window echoes it); a
    // disconnected one is left.
    Toggle(*b);
    Click(a->m_pWorkspace->m_oSendToAllCheck, true);
    const DialogRecords warning = MessageBoxesShown();
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning.front().caption, "Important Warning");
    SendFromWorkspace(*a, "$GPTXT,all*00\r\n");
    for (Peer* reader : {&aReader, &hubReader}) {
        std::string got;
        EXPECT_EQ(Gather(*reader, 15, got), "$GPTXT,all*00\r\n");
        EXPECT_TRUE(reader->Receive(200).empty());
    }
    EXPECT_TRUE(bReader.Receive(200).empty());
    for (CConnection* c : {a, hub})
        EXPECT_EQ(CountOccurrences(Utf8(c->m_pWorkspace->m_oOutputTextCtrl->GetValue()), "$GPTXT,all*00"), 1u)
            << c->GetName();
    EXPECT_EQ(CountOccurrences(Utf8(b->m_pWorkspace->m_oOutputTextCtrl->GetValue()), "$GPTXT,all*00"), 0u);
    a->m_pWorkspace->Activate();
    PumpFor(200ms);
    EXPECT_TRUE(SaveScreenshot(&Frame(), ScreenshotPath("main-window-sent-to-all")));
}
