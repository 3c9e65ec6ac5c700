// The connection dialog and the COM port customisation dialog on a real
// display, driven through their controls: the pages, the input checks, and
// opening real transports: a TCP client to a listening socket on
// 127.0.0.1, a COM port on a socat pseudo-terminal pair, an HTTP connection
// to a local web server, and a pseudo-terminal mapped to a COM number.

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/msgdlg.h>
#include <wx/simplebook.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "ActivityHistory.h"
#include "ChildProcess.h"
#include "ComPortCustomizeDlg.h"
#include "CommandIds.h"
#include "ConnectionDlg.h"
#include "ConnectionValidationTable.h"
#include "DialogImages.h"
#include "FileContents.h"
#include "ControlInput.h"
#include "GPSSimContext.h"
#include "GuiTestHarness.h"
#include "LocalHttpServer.h"
#include "LoopbackSockets.h"
#include "ProgramLookups.h"
#include "PseudoTerminal.h"
#include "RealPeers.h"
#include "RecordingOwner.h"
#include "ScopedEnvironment.h"
#include "ThreadCount.h"
#include "ui/HelpViewer.h"

using namespace std::chrono_literals;
using namespace dialog_test;

namespace {

int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// An owner that also keeps the bytes a COM port receives.
class DialogOwner : public RecordingOwner {
public:
    void OnSerialByte(char byte, const std::string& portName) override
    {
        std::lock_guard<std::mutex> lock(m_serialLock);
        m_serialBytes += byte;
        m_serialName = portName;
    }
    std::string SerialBytes() const
    {
        std::lock_guard<std::mutex> lock(m_serialLock);
        return m_serialBytes;
    }
    std::string SerialName() const
    {
        std::lock_guard<std::mutex> lock(m_serialLock);
        return m_serialName;
    }

private:
    mutable std::mutex m_serialLock;
    std::string m_serialBytes;
    std::string m_serialName;
};

class ConnectionDlgGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadDialogImages(); }
    void SetUp() override { TheContext().m_bNetworkAvailable = true; }
    void TearDown() override
    {
        TheContext().m_bNetworkAvailable = false;
        TheContext().SetHelpController(nullptr);
    }

    static wxRadioButton* KindRadio(CConnectionDlg& dialog, ConnectionPage page)
    {
        switch (page) {
        case ConnectionPage::Serial: return dialog.m_oSerialRadio;
        case ConnectionPage::Network: return dialog.m_oNetworkRadio;
        case ConnectionPage::Http: return dialog.m_oHttpRadio;
        case ConnectionPage::Android: return dialog.m_oAndroidRadio;
        case ConnectionPage::Bluetooth: return dialog.m_oBluetoothRadio;
        case ConnectionPage::VirtualPort: return dialog.m_oVirtualPortRadio;
        }
        return nullptr;
    }
    static wxPanel* PagePanel(CConnectionDlg& dialog, ConnectionPage page)
    {
        switch (page) {
        case ConnectionPage::Serial: return dialog.m_oSerialPage;
        case ConnectionPage::Network: return dialog.m_oNetworkPage;
        case ConnectionPage::Http: return dialog.m_oHttpPage;
        case ConnectionPage::Android: return dialog.m_oAndroidPage;
        case ConnectionPage::Bluetooth: return dialog.m_oBluetoothPage;
        case ConnectionPage::VirtualPort: return dialog.m_oVirtualPortPage;
        }
        return nullptr;
    }
    // Only this page of the six is shown.
    static void ExpectOnlyPage(CConnectionDlg& dialog, ConnectionPage page)
    {
        for (const ConnectionPage other : {ConnectionPage::Serial, ConnectionPage::Network, ConnectionPage::Http,
                                           ConnectionPage::Android, ConnectionPage::Bluetooth,
                                           ConnectionPage::VirtualPort})
            EXPECT_EQ(PagePanel(dialog, other)->IsShown(), other == page) << static_cast<int>(other);
    }

    // Clicks the button and expects an error box with the text (after a
    // connect's end), the dialog still open and its controls as they were.
    static void ExpectRefused(CConnectionDlg& dialog, int button, const std::string& text)
    {
        const ConnectionForm before = dialog.ReadForm();
        const std::size_t boxes = MessageBoxesShown().size();
        ASSERT_TRUE(ClickButton(dialog, button));
        ASSERT_TRUE(PumpUntil([&] { return !dialog.IsConnecting(); }, 15000ms)) << text;
        const DialogRecords shown = MessageBoxesShown();
        ASSERT_EQ(shown.size(), boxes + 1) << text;
        EXPECT_EQ(shown.back().caption, "Error");
        EXPECT_EQ(shown.back().text, text);
        EXPECT_TRUE(dialog.IsModal()) << text;
        const ConnectionForm after = dialog.ReadForm();
        EXPECT_EQ(after.name, before.name);
        EXPECT_EQ(after.page, before.page);
        EXPECT_EQ(after.comPort, before.comPort);
        EXPECT_EQ(after.port, before.port);
        EXPECT_EQ(after.httpServer, before.httpServer);
        EXPECT_EQ(after.uuid, before.uuid);
    }

    // Runs the dialog and connects it as a TCP client named Chart to the
    // port on 127.0.0.1; what the dialog ended with.
    static int ConnectChart(CConnectionDlg& dialog, std::uint16_t port)
    {
        return ShowModalAndDo(dialog, [&](wxDialog&) {
            dialog.m_oNameText->ChangeValue("Chart");
            Click(dialog.m_oNetworkRadio);
            dialog.m_oPortSpin->SetValue(port);
            ClickButton(dialog, ID_CONN_CONNECT);
        });
    }

    // The help book that the build copies beside this program.
    static std::string HelpBook()
    {
        return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "help" / "QuarnGPSSimulatorHelp.hhp")
            .string();
    }

    DialogOwner m_owner;
};

} // namespace

TEST_F(ConnectionDlgGui, ANewDialogShowsTheDefaultsOnTheSerialPage)
{
    CConnectionDlg dialog(nullptr, &m_owner, {});
    EXPECT_EQ(dialog.GetTitle(), "Connect to Serial Port or TCP/IP");
    EXPECT_FALSE(dialog.IsEditMode());
    EXPECT_EQ(dialog.m_sPort, "9090");
    EXPECT_EQ(dialog.m_sName, "");
    EXPECT_FALSE(dialog.m_pComPort || dialog.m_pSocket || dialog.m_pBluetoothServer || dialog.m_pHttpClient);

    ASSERT_EQ(dialog.m_oComPortChoice->GetCount(), 256u);
    EXPECT_EQ(dialog.m_oComPortChoice->GetString(0), "COM1");
    EXPECT_EQ(dialog.m_oComPortChoice->GetString(255), "COM256");
    EXPECT_EQ(dialog.m_oStopBitsChoice->GetCount(), 3u);
    EXPECT_EQ(dialog.m_oBaudRateChoice->GetCount(), 16u);
    EXPECT_EQ(dialog.m_oFlowControlChoice->GetStringSelection(), "None");

    const ConnectionForm form = dialog.ReadForm();
    const ConnectionForm defaults;
    EXPECT_EQ(form.name, "MyConnection");
    EXPECT_EQ(form.page, ConnectionPage::Serial);
    EXPECT_EQ(form.comPort, "COM1");
    EXPECT_EQ(form.dataBits, "8");
    EXPECT_EQ(form.baudRate, "9600");
    EXPECT_EQ(form.stopBits, "1");
    EXPECT_EQ(form.parity, "None");
    EXPECT_FALSE(form.server) << "Client";
    EXPECT_FALSE(form.udp) << "TCP/IP";
    EXPECT_EQ(form.serverIp, "127.0.0.1");
    EXPECT_EQ(form.port, 9090);
    EXPECT_EQ(form.httpServer, defaults.httpServer);
    EXPECT_EQ(form.httpPage, "/mypage.php");
    EXPECT_FALSE(form.httpPost) << "GET";
    EXPECT_FALSE(form.httpNmea) << "URL";
    EXPECT_TRUE(form.marvosk);
    EXPECT_EQ(form.uuid, "{C62C4E8D-62CC-404b-BBBF-BF3E3BBB1384}");
    EXPECT_FALSE(form.androidNmea) << "latitude, longitude and altitude";
    EXPECT_TRUE(dialog.m_oUuidText->IsEnabled());

    EXPECT_EQ(dialog.m_oActionButton->GetLabel(), "Connect");
    EXPECT_TRUE(dialog.m_oActionButton->IsEnabled());
    EXPECT_TRUE(dialog.m_oAddButton->IsEnabled());
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.m_oAddButton);
    ExpectOnlyPage(dialog, ConnectionPage::Serial);
    EXPECT_TRUE(SamePicture(dialog.m_oSideBitmap->GetBitmap(), TheContext().GetBitmap("serialport_conn_115x145")));
    EXPECT_EQ(dialog.m_oSideBitmap->GetSize(), wxSize(115, 145));

    dialog.Show();
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == dialog.m_oAddButton; }))
        << "Add has the keyboard focus";
}

TEST_F(ConnectionDlgGui, TheNameAndIpFieldsTakeWhatAUserTypesWithinTheirLimits)
{
    CConnectionDlg dialog(nullptr, &m_owner, {});
    Click(dialog.m_oNetworkRadio);
    dialog.Show();
    dialog.Raise();
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }));
    wxUIActionSimulator input;

    // Types the keys into the emptied field and waits for what it shows to
    // become the expected text.
    const auto typeInto = [&](wxTextCtrl* field, const char* keys, const char* expected) {
        field->SetFocus();
        field->ChangeValue("");
        PumpUntil([&] { return wxWindow::FindFocus() == field; });
        input.Text(keys);
        PumpUntil([&] { return field->GetValue() == expected; });
        return Utf8(field->GetValue());
    };
    const struct {
        wxTextCtrl* field;
        const char* keys;
        const char* shown;
    } cases[] = {
        {dialog.m_oNameText, "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
        {dialog.m_oIpText, "12a.b3e,E+x-", "12.3e,E+-"},
        {dialog.m_oIpText, "1234567890123456789", "123456789012345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeInto(c.field, c.keys, c.shown), c.shown) << c.keys;
}

TEST_F(ConnectionDlgGui, KindRadiosSwitchPagesPicturesAndButtons)
{
    CConnectionDlg dialog(nullptr, &m_owner, {});
    dialog.Show();
    const struct {
        ConnectionPage page;
        const char* picture;
        const char* label;
        bool opens;
        const char* screenshot;
    } kinds[] = {
        {ConnectionPage::Network, "tcpip_udp_conn_115x145", "Connect", true, "network"},
        {ConnectionPage::Http, "http_conn_115x145", "Connect", true, "http"},
        {ConnectionPage::Android, "android_device_conn_115x145", "Start Server", true, "android"},
        {ConnectionPage::Bluetooth, "bluetooth_conn_115x145", "Connect", false, "bluetooth"},
        {ConnectionPage::VirtualPort, "virtual_comport_conn_115x145", "Connect", false, "virtual-port"},
        {ConnectionPage::Serial, "serialport_conn_115x145", "Connect", true, "serial"},
    };
    const wxSize size = dialog.GetSize();
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.screenshot);
        Click(KindRadio(dialog, k.page));
        EXPECT_EQ(dialog.GetPage(), k.page);
        ExpectOnlyPage(dialog, k.page);
        EXPECT_TRUE(SamePicture(dialog.m_oSideBitmap->GetBitmap(), TheContext().GetBitmap(k.picture)));
        EXPECT_EQ(dialog.m_oActionButton->GetLabel(), k.label);
        EXPECT_EQ(dialog.m_oActionButton->IsEnabled(), k.opens);
        EXPECT_EQ(dialog.m_oAddButton->IsEnabled(), k.opens);
        EXPECT_EQ(dialog.GetSize(), size) << "every page fits the same dialog";
        EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath(std::string("connection-dialog-") + k.screenshot)));
    }

    // Server relabels the action button; after another page the Network
    // page says "Connect" again with "Server" still selected.
    Click(dialog.m_oNetworkRadio);
    Click(dialog.m_oServerRadio);
    EXPECT_EQ(dialog.m_oActionButton->GetLabel(), "Start Server");
    EXPECT_FALSE(dialog.m_oIpText->IsEnabled());
    EXPECT_TRUE(dialog.m_oPortSpin->IsEnabled());
    Click(dialog.m_oHttpRadio);
    Click(dialog.m_oNetworkRadio);
    EXPECT_EQ(dialog.m_oActionButton->GetLabel(), "Connect");
    EXPECT_TRUE(dialog.m_oServerRadio->GetValue());
    EXPECT_TRUE(dialog.m_oIpText->IsEnabled());
    Click(dialog.m_oClientRadio);
    EXPECT_EQ(dialog.m_oActionButton->GetLabel(), "Connect");

    // POST and GET relabel the first output format of the Http page.
    Click(dialog.m_oPostRadio);
    EXPECT_EQ(dialog.m_oHttpUrlRadio->GetLabel(), "Values");
    Click(dialog.m_oGetRadio);
    EXPECT_EQ(dialog.m_oHttpUrlRadio->GetLabel(), "URL   ");

    // The UUID field follows the Android mode.
    Click(dialog.m_oAndroidRadio);
    Click(dialog.m_oMarvoskRadio);
    EXPECT_FALSE(dialog.m_oUuidText->IsEnabled());
    Click(dialog.m_oUuidRadio);
    EXPECT_TRUE(dialog.m_oUuidText->IsEnabled());
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == dialog.m_oUuidText; }));
}

TEST_F(ConnectionDlgGui, TheGreyedServerIpShowsTheAddressTheServerStatusNames)
{
    // The address a server's status names (here fixed to one that differs
    // from anything typed).
    struct NamedAddress {
        NamedAddress() { SetServerAddressOverride(0xC0000207u); }
        ~NamedAddress() { SetServerAddressOverride(loopback::kLoopback); }
    } named;
    CConnectionDlg dialog(nullptr, &m_owner, {});
    dialog.Show();
    Click(dialog.m_oNetworkRadio);
    dialog.m_oIpText->ChangeValue("10.1.2.3");

    Click(dialog.m_oServerRadio);
    EXPECT_FALSE(dialog.m_oIpText->IsEnabled());
    EXPECT_EQ(dialog.m_oIpText->GetValue(), "192.0.2.7");
    EXPECT_EQ(dialog.ReadForm().serverIp, "10.1.2.3") << "the typed text is kept, not replaced";
    EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath("connection-dialog-server-address")));

    // Whatever enables the field again brings the typed text back.
    Click(dialog.m_oClientRadio);
    EXPECT_TRUE(dialog.m_oIpText->IsEnabled());
    EXPECT_EQ(dialog.m_oIpText->GetValue(), "10.1.2.3");
    Click(dialog.m_oServerRadio);
    Click(dialog.m_oHttpRadio);
    Click(dialog.m_oNetworkRadio);
    EXPECT_TRUE(dialog.m_oIpText->IsEnabled());
    EXPECT_EQ(dialog.m_oIpText->GetValue(), "10.1.2.3");
}

TEST_F(ConnectionDlgGui, EveryRefusedInputGivesItsTextAndKeepsTheDialogOpen)
{
    Workspace workspace;
    CConnectionDlg dialog(nullptr, &m_owner, workspace.List());
    const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
        for (const ValidationCase& c : ValidationCases()) {
            SCOPED_TRACE(c.what);
            const ConnectionForm form = ValidationForm(c);
            Click(KindRadio(dialog, form.page));
            dialog.WriteForm(form);
            if (form.page == ConnectionPage::Bluetooth || form.page == ConnectionPage::VirtualPort) {
                EXPECT_FALSE(dialog.m_oActionButton->IsEnabled());
                EXPECT_FALSE(dialog.m_oAddButton->IsEnabled());
                continue;
            }
            // Input that passes would open or add the connection.
            if (!c.connect.empty())
                ExpectRefused(dialog, ID_CONN_CONNECT, c.connect);
            if (!c.add.empty())
                ExpectRefused(dialog, ID_CONN_ADD, c.add);
        }
        EXPECT_FALSE(dialog.m_pComPort || dialog.m_pSocket || dialog.m_pBluetoothServer || dialog.m_pHttpClient);
        ClickButton(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST_F(ConnectionDlgGui, CheckNameLooksAtTheNameAsTyped)
{
    Workspace workspace;
    CConnectionDlg dialog(nullptr, &m_owner, workspace.List());
    const std::string notice = Utf8(TheContext().GetTitle());
    const struct {
        const char* typed;
        std::string caption;
        const char* text;
    } cases[] = {
        {"", "Error", ConnectionMessages::kEnterName},
        {" Boat_1", "Error", ConnectionMessages::kSpecialCharacter},
        {"Boat_1", "Error", ConnectionMessages::kNameExists},
        {"Boat_2", notice, ConnectionMessages::kNameFree},
    };
    for (const auto& c : cases) {
        dialog.m_oNameText->ChangeValue(c.typed);
        // A clash of the COM port does not count.
        Choose(dialog.m_oComPortChoice, "COM3");
        const std::size_t before = MessageBoxesShown().size();
        ASSERT_TRUE(ClickButton(dialog, ID_CONN_CHECK_NAME));
        ASSERT_EQ(MessageBoxesShown().size(), before + 1);
        EXPECT_EQ(MessageBoxesShown().back().text, c.text);
        EXPECT_EQ(MessageBoxesShown().back().caption, c.caption);
    }
}

TEST_F(ConnectionDlgGui, ConnectToAListeningLoopbackPortHandsOverTheRunningClient)
{
    loopback::Peer listener = loopback::Peer::Listen();
    CConnectionDlg dialog(nullptr, &m_owner, {});
    const int result = ConnectChart(dialog, listener.LocalPort());
    ASSERT_EQ(result, ID_CONN_CONNECT);
    EXPECT_TRUE(MessageBoxesShown().empty());
    const std::string port = std::to_string(listener.LocalPort());
    EXPECT_EQ(dialog.m_nType, CONN_TCP_CLIENT);
    EXPECT_EQ(dialog.m_sName, "Chart");
    EXPECT_EQ(dialog.m_sServerIp, "127.0.0.1");
    EXPECT_EQ(dialog.m_sPort, port);

    ConnectionTransports transports = dialog.TakeTransports();
    EXPECT_FALSE(dialog.m_pSocket);
    EXPECT_FALSE(transports.comPort || transports.bluetoothServer || transports.httpClient);
    std::unique_ptr<CConnSocket> socket = std::move(transports.socket);
    ASSERT_TRUE(socket);
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_TRUE(socket->IsStarted());
    EXPECT_FALSE(socket->IsServer());
    EXPECT_EQ(socket->GetOwner(), &m_owner);
    EXPECT_EQ(socket->GetName(), "Chart@127.0.0.1:" + port);

    // Data from the server reaches the owner under the connection's caption.
    loopback::Peer server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());
    ASSERT_TRUE(server.Send("$GPRMC,1*00\r\n"));
    ASSERT_TRUE(m_owner.WaitUntil([&] { return m_owner.JoinedText() == "$GPRMC,1*00\r\n"; }));
    EXPECT_EQ(m_owner.Texts().front().name, "Chart@127.0.0.1:" + port);
    const char line[] = "to the server\r\n";
    EXPECT_EQ(socket->SendData(line, sizeof line - 1, 1000), static_cast<ssize_t>(sizeof line - 1));
    EXPECT_EQ(server.ReceiveBytes(sizeof line - 1), line);
}

namespace {

// The toolkit's main loop runs what the connection manager hands to the GUI
// thread.
class AppDispatcher : public IGuiDispatcher {
public:
    void Post(std::function<void()> task) override { wxTheApp->CallAfter(std::move(task)); }
};

// The texts the manager delivers, by caption.
class SocketTexts : public IConnectionEvents {
public:
    void OnSerialReceived(CConnection&, const std::string&) override {}
    void OnSocketReceived(CConnection& connection, const std::string& text, bool) override
    {
        texts[connection.GetCaption()] += text;
    }
    void OnSocketEvent(CConnection&, const std::string&, int, int, std::uint64_t) override {}
    void OnStatusText(const std::string&) override {}
    void OnErrorText(const std::string&, const std::string&) override {}
    void OnHistoryText(const std::string&) override {}

    std::map<std::string, std::string> texts;
};

} // namespace

TEST_F(ConnectionDlgGui, TheResultOfConnectBecomesAConnectionOfTheManager)
{
    AppDispatcher dispatcher;
    SocketTexts events;
    CConnectionManager manager(dispatcher, &events);
    loopback::Peer listener = loopback::Peer::Listen();
    CConnectionDlg dialog(nullptr, &manager, {});
    const int result = ConnectChart(dialog, listener.LocalPort());
    ASSERT_EQ(result, ID_CONN_CONNECT);

    auto record = std::make_unique<CConnection>();
    ApplyDialogResult(dialog, *record);
    record->m_bConnected = true;
    CConnection* added = manager.Add(std::move(record), dialog.TakeTransports());
    ASSERT_TRUE(added);
    ASSERT_TRUE(added->m_pSocket);
    EXPECT_EQ(added->m_pSocket->GetName(), added->GetCaption());
    EXPECT_EQ(added->GetCaption(), "Chart@127.0.0.1:" + std::to_string(listener.LocalPort()));

    loopback::Peer server = listener.Accept();
    ASSERT_TRUE(server.Send("$GPGGA,2*00\r\n"));
    EXPECT_TRUE(PumpUntil([&] { return events.texts[added->GetCaption()] == "$GPGGA,2*00\r\n"; }));

    // The next dialog finds the connection in its conflict search.
    const std::vector<CConnection*> configured = manager.Connections();
    CConnectionDlg next(nullptr, &manager, {configured.begin(), configured.end()});
    const int again = ShowModalAndDo(next, [&](wxDialog&) {
        next.m_oNameText->ChangeValue("Chart");
        ExpectRefused(next, ID_CONN_ADD, "This connection name already exists. Please enter other name.");
        ClickButton(next, wxID_CANCEL);
    });
    EXPECT_EQ(again, wxID_CANCEL);
}

TEST_F(ConnectionDlgGui, ConnectToAClosedPortShowsTheErrorLeaksNothingAndStaysUsable)
{
    loopback::Peer listener = loopback::Peer::Listen();
    CConnectionDlg dialog(nullptr, &m_owner, {});
    const int result = ShowModalAndDo(
        dialog,
        [&](wxDialog&) {
            Click(dialog.m_oNetworkRadio);
            dialog.m_oPortSpin->SetValue(ClosedPort());
            const int descriptors = OpenDescriptors();
            const int threads = CountThreads();
            ExpectRefused(dialog, ID_CONN_CONNECT, ConnectionMessages::kClientFailed);
            EXPECT_FALSE(dialog.m_pSocket);
            EXPECT_EQ(OpenDescriptors(), descriptors);
            EXPECT_EQ(ThreadCountSettledAt(threads), threads);

            dialog.m_oPortSpin->SetValue(listener.LocalPort());
            ClickButton(dialog, ID_CONN_CONNECT);
        },
        10000ms);
    EXPECT_EQ(result, ID_CONN_CONNECT);
    EXPECT_TRUE(dialog.m_pSocket && dialog.m_pSocket->IsOpen());
    EXPECT_TRUE(listener.Accept().IsOpen());
}

// Connect to a server whose name is not found, as a TCP or UDP client and
// as an Http connection: the error box says so after the connect's own
// text, and nothing is connected (before, a UDP client met the broadcast
// address that a failed lookup gave with "Permission denied", a TCP one with
// "Network is unreachable", both shown as the bare text, and the Http probe
// handed the name to libcurl). The Http failure also goes to the activity
// history, as a connection's own failed connect does (before, the dialog's
// wrote nothing there). The program's lookups answer as the test says: no
// name reaches a name server.
TEST_F(ConnectionDlgGui, ConnectToAServerWhoseNameIsNotFoundSaysSo)
{
    const ScopedNoProxy direct;
    const ScopedProgramLookUp unknown(UnknownNames());
    const std::string notFound = " The host name \"gps.none.test\" was not found.";
    CConnectionDlg dialog(nullptr, &m_owner, {});
    const int result = ShowModalAndDo(
        dialog,
        [&](wxDialog&) {
            dialog.m_oNameText->ChangeValue("Chart");
            for (const bool udp : {false, true}) {
                SCOPED_TRACE(udp ? "UDP" : "TCP");
                Click(dialog.m_oNetworkRadio);
                Click(udp ? dialog.m_oUdpRadio : dialog.m_oTcpRadio);
                // The field holds at most 15 characters.
                dialog.m_oIpText->ChangeValue("gps.none.test");
                dialog.m_oPortSpin->SetValue(2947);
                ExpectRefused(dialog, ID_CONN_CONNECT, ConnectionMessages::kClientFailed + notFound);
                EXPECT_FALSE(dialog.m_pSocket);
            }
            Click(KindRadio(dialog, ConnectionPage::Http));
            dialog.m_oHttpServerText->ChangeValue("http://gps.none.test:2947");
            dialog.m_oHttpPageText->ChangeValue("/mypage.php");
            ExpectRefused(dialog, ID_CONN_CONNECT, ConnectionMessages::kHttpProbeFailed + notFound);
            EXPECT_FALSE(dialog.m_pHttpClient);
            const std::string history = ReadFile(kActivityHistoryFile);
            EXPECT_TRUE(history.ends_with("] " + (ConnectionMessages::kHttpProbeFailed + notFound) + "\n"))
                << history;
            ClickButton(dialog, wxID_CANCEL);
        },
        20000ms);
    EXPECT_EQ(result, wxID_CANCEL);
}

// Connect to a server that never answers, as a client and as an Http
// connection: the dialog keeps answering while the connect waits, with
// Connect and Add disabled under the wait cursor, then shows the error and
// is usable again. Cancel while a connect waits ends the dialog at once,
// calls the connect off and leaves nothing behind.
TEST_F(ConnectionDlgGui, AConnectToASilentServerKeepsTheDialogAnsweringAndCancelCallsItOff)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    const loopback::SilentPort silent;
    ASSERT_TRUE(silent.IsOpen());
    for (const ConnectionPage page : {ConnectionPage::Network, ConnectionPage::Http}) {
        const bool network = page == ConnectionPage::Network;
        SCOPED_TRACE(network ? "client" : "Http");
        std::chrono::milliseconds deaf{};
        std::chrono::steady_clock::time_point cancelled;
        const std::size_t boxesBefore = MessageBoxesShown().size();
        {
            CConnectionDlg dialog(nullptr, &m_owner, {});
            const int result = ShowModalAndDo(
                dialog,
                [&](wxDialog&) {
                    dialog.m_oNameText->ChangeValue("Chart");
                    Click(KindRadio(dialog, page));
                    dialog.m_oPortSpin->SetValue(silent.Port());
                    dialog.m_oHttpServerText->ChangeValue("http://127.0.0.1:" + std::to_string(silent.Port()));
                    const auto clicked = std::chrono::steady_clock::now();
                    ASSERT_TRUE(ClickButton(dialog, ID_CONN_CONNECT));
                    // A connect or probe on the GUI thread would hold it for
                    // its 5 s.
                    EXPECT_LT(std::chrono::steady_clock::now() - clicked, 2500ms) << "the click returns at once";
                    EXPECT_TRUE(dialog.IsConnecting());
                    EXPECT_TRUE(wxIsBusy());
                    EXPECT_FALSE(dialog.m_oActionButton->IsEnabled());
                    EXPECT_FALSE(dialog.m_oAddButton->IsEnabled());
                    EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath(network ? "connection-dialog-connecting"
                                                                                : "connection-dialog-probing")));
                    // Another page meanwhile opens nothing either.
                    for (const ConnectionPage shown : {ConnectionPage::Serial, page}) {
                        Click(KindRadio(dialog, shown));
                        EXPECT_FALSE(dialog.m_oActionButton->IsEnabled());
                        EXPECT_FALSE(dialog.m_oAddButton->IsEnabled());
                    }
                    // From here until the outcome, the dialog keeps answering.
                    AnswerWatch watch;
                    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsConnecting(); }, 15000ms));
                    deaf = watch.LongestGap();
                    const DialogRecords boxes = MessageBoxesShown();
                    ASSERT_EQ(boxes.size(), boxesBefore + 1);
                    EXPECT_EQ(boxes.back().text,
                              network ? ConnectionMessages::kClientFailed : ConnectionMessages::kHttpProbeFailed);
                    EXPECT_TRUE(dialog.IsModal());
                    EXPECT_FALSE(wxIsBusy());
                    EXPECT_TRUE(dialog.m_oActionButton->IsEnabled());
                    EXPECT_TRUE(dialog.m_oAddButton->IsEnabled());

                    ASSERT_TRUE(ClickButton(dialog, ID_CONN_CONNECT));
                    EXPECT_TRUE(dialog.IsConnecting());
                    cancelled = std::chrono::steady_clock::now();
                    ClickButton(dialog, wxID_CANCEL);
                },
                20000ms);
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_FALSE(dialog.IsConnecting());
            EXPECT_FALSE(dialog.m_pSocket || dialog.m_pHttpClient);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 2500ms) << "closing waits for no time-out";
        EXPECT_LT(deaf, 2500ms) << "the dialog kept answering";
        EXPECT_FALSE(wxIsBusy());
        PumpFor(200ms);
        EXPECT_EQ(MessageBoxesShown().size(), boxesBefore + 1) << "nothing of the connect called off";
    }
}

TEST_F(ConnectionDlgGui, ConnectOnTheSerialPageOpensASocatPairLinkedAsCom5)
{
    REQUIRE_PEER(ProgramInstalled("socat"), "socat");
    ChildProcess socat;
    ASSERT_TRUE(socat.Start({ChildProcess::Find("socat"), "-d", "-d", "pty,raw,echo=0,link=COM5",
                             "pty,raw,echo=0,link=COM5peer"}));
    ASSERT_TRUE(PumpUntil([] { return std::filesystem::exists("COM5") && std::filesystem::exists("COM5peer"); }));
    const int peer = open("COM5peer", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(peer, 0);

    CConnectionDlg dialog(nullptr, &m_owner, {});
    const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
        dialog.m_oNameText->ChangeValue("Gps");
        // No device behind the port: the one tried, and why.
        Choose(dialog.m_oComPortChoice, "COM200");
        ExpectRefused(dialog, ID_CONN_CONNECT,
                      "Gps Connection Error: -1000. Please check COM Port parameters. The device /dev/ttyS199 "
                      "could not be opened: No such file or directory.");
        EXPECT_FALSE(dialog.m_pComPort);
        Choose(dialog.m_oComPortChoice, "COM5");
        Choose(dialog.m_oParityChoice, "Even");
        Choose(dialog.m_oStopBitsChoice, "1.5");
        // A rate no line runs at, as a choice may be given one.
        dialog.m_oBaudRateChoice->SetSelection(dialog.m_oBaudRateChoice->Append("0"));
        ExpectRefused(dialog, ID_CONN_CONNECT,
                      "Gps Connection Error: -1004. Please check COM Port parameters. The baud rate 0 is not a "
                      "number from 1 to 999999: no serial line has it.");
        EXPECT_FALSE(dialog.m_pComPort);
        // A rate of the list without a standard code, and 1.5 stop bits
        // with 8 data bits: the line opens.
        Choose(dialog.m_oBaudRateChoice, "14400");
        ClickButton(dialog, ID_CONN_CONNECT);
    });
    ASSERT_EQ(result, ID_CONN_CONNECT);
    EXPECT_EQ(dialog.m_nType, CONN_SERIAL);
    EXPECT_EQ(dialog.m_nComPort, 5u);
    EXPECT_EQ(dialog.m_nBaudRate, 14400u);
    EXPECT_EQ(dialog.m_nDataBits, 8u);
    EXPECT_DOUBLE_EQ(dialog.m_dStopBits, 1.5);
    EXPECT_EQ(dialog.m_cParity, 'E');

    std::unique_ptr<CComPort> port = std::move(dialog.m_pComPort);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->IsOpen());
    EXPECT_TRUE(port->IsMonitoring());
    EXPECT_TRUE(port->m_bOpened);
    EXPECT_EQ(port->GetName(), "Gps@COM5");

    // Both ways through the pair; received bytes carry the caption.
    ASSERT_EQ(write(peer, "$GP\r\n", 5), 5);
    EXPECT_TRUE(m_owner.WaitUntil([&] { return m_owner.SerialBytes() == "$GP\r\n"; }));
    EXPECT_EQ(m_owner.SerialName(), "Gps@COM5");
    ASSERT_TRUE(port->QueueWrite("hello"));
    std::string received;
    EXPECT_TRUE(PumpUntil([&] {
        char buffer[16];
        const ssize_t n = read(peer, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        return received == "hello";
    }));
    port.reset();
    close(peer);
}

TEST_F(ConnectionDlgGui, AddOnTheHttpPageWorksOfflineAndConnectProbesThePage)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning());

    // Add: nothing goes out, not even with the network unusable.
    TheContext().m_bNetworkAvailable = false;
    {
        CConnectionDlg dialog(nullptr, &m_owner, {});
        const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
            dialog.m_oNameText->ChangeValue("Web");
            Click(dialog.m_oHttpRadio);
            dialog.m_oHttpServerText->ChangeValue(server.Url());
            dialog.m_oHttpPageText->ChangeValue("");
            ExpectRefused(dialog, ID_CONN_ADD, ConnectionMessages::kHttpPage);
            dialog.m_oHttpPageText->ChangeValue("/in.php");
            Click(dialog.m_oPostRadio);
            Click(dialog.m_oHttpNmeaRadio);
            ClickButton(dialog, ID_CONN_ADD);
        });
        ASSERT_EQ(result, ID_CONN_ADD);
        EXPECT_EQ(dialog.m_nType, CONN_HTTP);
        ASSERT_TRUE(dialog.m_pHttpClient);
        EXPECT_FALSE(dialog.m_pHttpClient->IsConnected());
        EXPECT_FALSE(dialog.m_bHttpReady);
        EXPECT_EQ(dialog.m_sHttpServer, server.Url());
        EXPECT_EQ(dialog.m_sHttpPage, "/in.php");
        EXPECT_TRUE(dialog.m_bHttpPost);
        EXPECT_TRUE(dialog.m_bHttpNmea);
        EXPECT_EQ(NewConnectionCaption(dialog), "Web@http:__127.0.0.1:" + std::to_string(server.Port()));
    }
    PumpFor(100ms);
    EXPECT_TRUE(server.Requests().empty());

    // Connect: the page must answer, and with no error status.
    CConnectionDlg dialog(nullptr, &m_owner, {});
    const int result = ShowModalAndDo(
        dialog,
        [&](wxDialog&) {
            dialog.m_oNameText->ChangeValue("Web");
            Click(dialog.m_oHttpRadio);
            dialog.m_oHttpServerText->ChangeValue(server.Url());
            dialog.m_oHttpPageText->ChangeValue("/status/404");
            ExpectRefused(dialog, ID_CONN_CONNECT, ConnectionMessages::kNoInternet);
            TheContext().m_bNetworkAvailable = true;
            ExpectRefused(dialog, ID_CONN_CONNECT, ConnectionMessages::kHttpProbeFailed);
            dialog.m_oHttpServerText->ChangeValue("http://127.0.0.1:" + std::to_string(ClosedPort()));
            dialog.m_oHttpPageText->ChangeValue("/mypage.php");
            ExpectRefused(dialog, ID_CONN_CONNECT, ConnectionMessages::kHttpProbeFailed);
            EXPECT_FALSE(dialog.m_pHttpClient);
            dialog.m_oHttpServerText->ChangeValue(server.Url());
            ClickButton(dialog, ID_CONN_CONNECT);
        },
        20000ms);
    ASSERT_EQ(result, ID_CONN_CONNECT);
    EXPECT_TRUE(dialog.m_bHttpReady);
    EXPECT_FALSE(dialog.m_bHttpPost);
    EXPECT_TRUE(dialog.m_pHttpClient);
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "GET /status/404 HTTP/1.0");
    EXPECT_EQ(requests[1].requestLine, "GET /mypage.php HTTP/1.0");
    EXPECT_EQ(requests[1].Header("User-Agent"), "Mozilla/4.0 (compatible; )");
}

TEST_F(ConnectionDlgGui, StartServerOnTheAndroidPageReportsWhatTheBluetoothStackSays)
{
    // What this machine's Bluetooth gives a Marvosk server.
    CBluetoothServer probe(&m_owner, true, "");
    probe.Reset();
    const int started = probe.Start();
    const std::string expected = probe.GetErrorText(started);
    probe.Stop();

    CConnectionDlg dialog(nullptr, &m_owner, {});
    const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
        dialog.m_oNameText->ChangeValue("Phone");
        Click(dialog.m_oAndroidRadio);
        Click(dialog.m_oAndroidNmeaRadio);
        if (started != 0) {
            ExpectRefused(dialog, ID_CONN_CONNECT, expected);
            EXPECT_FALSE(dialog.m_pBluetoothServer);
            // Add builds the server without starting it.
            ClickButton(dialog, ID_CONN_ADD);
        } else {
            ClickButton(dialog, ID_CONN_CONNECT);
        }
    });
    ASSERT_TRUE(dialog.m_pBluetoothServer);
    EXPECT_TRUE(dialog.m_pBluetoothServer->IsFixedServiceClass());
    EXPECT_TRUE(dialog.m_bMarvosk);
    EXPECT_TRUE(dialog.m_bAndroidNmea);
    EXPECT_EQ(dialog.m_nType, CONN_ANDROID);
    if (started != 0) {
        EXPECT_EQ(result, ID_CONN_ADD);
        EXPECT_FALSE(dialog.m_pBluetoothServer->IsStarted());
    } else {
        EXPECT_EQ(result, ID_CONN_CONNECT);
        EXPECT_EQ(dialog.m_sBluetoothStatus, "Android Marvosk Bluetooth Server is started successfully.");
        dialog.m_pBluetoothServer->Stop();
    }
}

TEST_F(ConnectionDlgGui, AddBuildsEachTransportUnopenedWithItsOwnerAndCaption)
{
    const struct {
        ConnectionPage page;
        bool server;
        bool udp;
        ConnectionType type;
    } kinds[] = {
        {ConnectionPage::Serial, false, false, CONN_SERIAL},
        {ConnectionPage::Network, false, false, CONN_TCP_CLIENT},
        {ConnectionPage::Network, false, true, CONN_UDP_CLIENT},
        {ConnectionPage::Network, true, false, CONN_TCP_SERVER},
        {ConnectionPage::Network, true, true, CONN_UDP_SERVER},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(static_cast<int>(k.type));
        CConnectionDlg dialog(nullptr, &m_owner, {});
        const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
            dialog.m_oNameText->ChangeValue("Unit");
            Click(KindRadio(dialog, k.page));
            Click(k.server ? dialog.m_oServerRadio : dialog.m_oClientRadio);
            Click(k.udp ? dialog.m_oUdpRadio : dialog.m_oTcpRadio);
            dialog.m_oPortSpin->SetValue(4100);
            ClickButton(dialog, ID_CONN_ADD);
        });
        ASSERT_EQ(result, ID_CONN_ADD);
        EXPECT_EQ(dialog.m_nType, k.type);
        EXPECT_EQ(dialog.m_sPort, k.type == CONN_SERIAL ? "9090" : "4100");
        if (k.type == CONN_SERIAL) {
            ASSERT_TRUE(dialog.m_pComPort);
            EXPECT_FALSE(dialog.m_pComPort->IsOpen());
            EXPECT_EQ(dialog.m_pComPort->GetName(), "Unit@COM1");
        }
        if (k.type == CONN_TCP_CLIENT || k.type == CONN_UDP_CLIENT) {
            ASSERT_TRUE(dialog.m_pSocket);
            EXPECT_FALSE(dialog.m_pSocket->IsOpen());
            EXPECT_EQ(dialog.m_pSocket->GetOwner(), &m_owner);
            EXPECT_EQ(dialog.m_pSocket->GetName(), "Unit@127.0.0.1:4100");
            EXPECT_EQ(dialog.m_sServerIp, "127.0.0.1");
        } else {
            EXPECT_FALSE(dialog.m_pSocket) << "a server gets no socket from the dialog";
        }
    }
}

namespace {

// A configured connection of each kind, as an edit finds it.
struct EditCase {
    ConnectionDialogResult before;
    ConnectionPage page;
    std::function<void(CConnectionDlg&)> check; // the edit-mode set-up
    std::function<void(CConnectionDlg&)> change;
    const char* caption;
};

} // namespace

TEST_F(ConnectionDlgGui, EditSaveWritesEveryKindAndGivesItsCaption)
{
    const auto serial = [] {
        ConnectionDialogResult r = Workspace::Serial("Old", 3);
        r.m_dStopBits = 2.0;
        r.m_cParity = 'S';
        return r;
    }();
    const EditCase cases[] = {
        {serial, ConnectionPage::Serial,
         [](CConnectionDlg& d) {
             // As the new-connection dialog lists it (before: "2.0", appended).
             EXPECT_EQ(d.m_oStopBitsChoice->GetStringSelection(), "2");
             EXPECT_EQ(d.m_oStopBitsChoice->GetCount(), 3u) << "nothing appended";
             EXPECT_EQ(d.m_oParityChoice->GetStringSelection(), "Space");
             EXPECT_EQ(d.m_oComPortChoice->GetStringSelection(), "COM3");
             EXPECT_FALSE(d.m_oTcpRadio->IsEnabled());
         },
         [](CConnectionDlg& d) { Choose(d.m_oComPortChoice, "COM8"); }, "Renamed@COM8"},
        {Workspace::Network("Old", CONN_TCP_CLIENT, "10.0.0.1", "7000"), ConnectionPage::Network,
         [](CConnectionDlg& d) {
             EXPECT_TRUE(d.m_oTcpRadio->GetValue());
             EXPECT_FALSE(d.m_oUdpRadio->IsEnabled());
             EXPECT_FALSE(d.m_oServerRadio->IsEnabled());
             EXPECT_EQ(d.m_oIpText->GetValue(), "10.0.0.1");
             EXPECT_EQ(d.m_oPortSpin->GetValue(), 7000);
         },
         [](CConnectionDlg& d) { d.m_oPortSpin->SetValue(7001); }, "Renamed@10.0.0.1:7001"},
        {Workspace::Network("Old", CONN_UDP_CLIENT, "10.0.0.1", "7000"), ConnectionPage::Network,
         [](CConnectionDlg& d) {
             EXPECT_TRUE(d.m_oUdpRadio->GetValue());
             EXPECT_FALSE(d.m_oTcpRadio->IsEnabled());
             EXPECT_FALSE(d.m_oServerRadio->IsEnabled());
         },
         [](CConnectionDlg& d) { d.m_oIpText->ChangeValue("10.0.0.9"); }, "Renamed@10.0.0.9:7000"},
        {Workspace::Network("Old", CONN_TCP_SERVER, "", "5000"), ConnectionPage::Network,
         [](CConnectionDlg& d) {
             EXPECT_TRUE(d.m_oServerRadio->GetValue());
             EXPECT_TRUE(d.m_oTcpRadio->GetValue());
             EXPECT_FALSE(d.m_oIpText->IsEnabled());
             EXPECT_EQ(d.m_oIpText->GetValue(), "127.0.0.1") << "the address the status names";
             EXPECT_FALSE(d.m_oClientRadio->IsEnabled());
             EXPECT_FALSE(d.m_oUdpRadio->IsEnabled());
         },
         [](CConnectionDlg& d) { d.m_oPortSpin->SetValue(5001); }, "Renamed@:5001"},
        {Workspace::Network("Old", CONN_UDP_SERVER, "", "6000"), ConnectionPage::Network,
         [](CConnectionDlg& d) {
             EXPECT_TRUE(d.m_oServerRadio->GetValue());
             EXPECT_TRUE(d.m_oUdpRadio->GetValue());
             EXPECT_FALSE(d.m_oClientRadio->IsEnabled());
             EXPECT_FALSE(d.m_oTcpRadio->IsEnabled());
         },
         [](CConnectionDlg&) {}, "Renamed@:6000"},
        {Workspace::Android("Old", true, ""), ConnectionPage::Android,
         [](CConnectionDlg& d) {
             EXPECT_TRUE(d.m_oMarvoskRadio->GetValue());
             EXPECT_FALSE(d.m_oUuidText->IsEnabled());
             EXPECT_EQ(d.m_oActionButton->GetLabel(), "Save");
         },
         [](CConnectionDlg& d) {
             Click(d.m_oUuidRadio);
             d.m_oUuidText->ChangeValue("{B1B2B3B4-0000-1111-2222-333344445555}");
         },
         "Renamed@{B1B"},
        {Workspace::Android("Old", false, "{AAAAAAAA-1111-2222-3333-444455556666}"), ConnectionPage::Android,
         [](CConnectionDlg& d) {
             EXPECT_TRUE(d.m_oUuidRadio->GetValue());
             EXPECT_TRUE(d.m_oUuidText->IsEnabled());
             EXPECT_EQ(d.m_oUuidText->GetValue(), "{AAAAAAAA-1111-2222-3333-444455556666}");
         },
         [](CConnectionDlg& d) { Click(d.m_oMarvoskRadio); }, "Renamed@Marvosk"},
        {Workspace::Http("Old", "www.example.com", "/a.php"), ConnectionPage::Http,
         [](CConnectionDlg& d) {
             EXPECT_EQ(d.m_oHttpServerText->GetValue(), "www.example.com");
             EXPECT_EQ(d.m_oHttpPageText->GetValue(), "/a.php");
             EXPECT_TRUE(d.m_oGetRadio->GetValue());
         },
         [](CConnectionDlg& d) { d.m_oHttpServerText->ChangeValue("www.example.org"); }, "Renamed@www.example.org"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.caption);
        Dialogs().Reset();
        EditedConnection edited(c.before);
        CConnection& connection = edited.connection;
        CConnectionDlg dialog(nullptr, &m_owner, {&connection}, true, &connection);
        EXPECT_TRUE(dialog.IsEditMode());
        EXPECT_EQ(dialog.GetTitle(), "Edit 'Old' connection");
        EXPECT_FALSE(dialog.m_oAddButton->IsEnabled());
        EXPECT_EQ(dialog.m_oActionButton->GetLabel(), "Save");
        EXPECT_EQ(dialog.GetPage(), c.page);
        ExpectOnlyPage(dialog, c.page);
        for (const ConnectionPage other : {ConnectionPage::Serial, ConnectionPage::Network, ConnectionPage::Http,
                                           ConnectionPage::Android, ConnectionPage::Bluetooth,
                                           ConnectionPage::VirtualPort})
            EXPECT_EQ(KindRadio(dialog, other)->IsEnabled(), other == c.page);
        c.check(dialog);
        if (c.before.m_nType == CONN_TCP_SERVER || c.before.m_nType == CONN_SERIAL) {
            dialog.Show();
            EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath(c.before.m_nType == CONN_SERIAL
                                                                   ? "connection-dialog-edit-serial"
                                                                   : "connection-dialog-edit-server")));
            dialog.Hide();
        }

        const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
            // Clicking the own kind again changes neither button.
            Click(KindRadio(dialog, c.page));
            EXPECT_FALSE(dialog.m_oAddButton->IsEnabled());
            EXPECT_EQ(dialog.m_oActionButton->GetLabel(), "Save");
            dialog.m_oNameText->ChangeValue(" Renamed");
            c.change(dialog);
            ClickButton(dialog, ID_CONN_CONNECT);
        });
        ASSERT_EQ(result, ID_CONN_SAVE);
        ASSERT_EQ(MessageBoxesShown().size(), 1u);
        EXPECT_EQ(MessageBoxesShown()[0].text, "Changes in connection saved successfully.");
        EXPECT_EQ(MessageBoxesShown()[0].caption, Utf8(TheContext().GetTitle()));
        EXPECT_EQ(connection.m_sName, "Renamed");
        EXPECT_EQ(connection.m_sCaption, c.caption);
        EXPECT_EQ(connection.m_nType.load(), c.before.m_nType);
        EXPECT_EQ(dialog.m_nType, c.before.m_nType);
        EXPECT_EQ(edited.port.GetName(), c.before.m_nType == CONN_SERIAL ? c.caption : "SerialPort");
        const bool client = c.before.m_nType == CONN_TCP_CLIENT || c.before.m_nType == CONN_UDP_CLIENT;
        EXPECT_EQ(edited.client.GetName(), client ? c.caption : "Server");
        // An Android edit hands over a new server with the new settings; the
        // record's own stays for the caller to replace.
        if (c.before.m_nType == CONN_ANDROID) {
            ASSERT_TRUE(dialog.m_pBluetoothServer);
            EXPECT_EQ(dialog.m_pBluetoothServer->IsFixedServiceClass(), connection.m_bMarvosk.load());
            EXPECT_EQ(dialog.m_pBluetoothServer->GetServiceClassId(), connection.GetBluetoothUuid());
            EXPECT_FALSE(dialog.m_pBluetoothServer->IsStarted());
            EXPECT_EQ(connection.m_pBluetoothServer, nullptr);
        } else {
            EXPECT_FALSE(dialog.m_pBluetoothServer);
        }
        if (c.before.m_nType == CONN_SERIAL) {
            EXPECT_DOUBLE_EQ(connection.m_dStopBits, 2.0) << "saving keeps 2 stop bits";
            EXPECT_EQ(connection.m_cParity, 'S');
        }
    }
}

// Saving an edit without touching a field keeps what the connection
// stores, also what the controls show in another form or cannot hold: serial
// settings that no line opens with (a file of an earlier version holds
// them), a port stored as " 8081" or "http", an address longer than the IP
// field takes.
TEST_F(ConnectionDlgGui, AnEditSavedUntouchedKeepsWhatTheConnectionStores)
{
    const auto serial = [] {
        ConnectionDialogResult r = Workspace::Serial("Old", 3);
        r.m_nBaudRate = 0;
        r.m_nDataBits = 9;
        r.m_dStopBits = 0;
        return r;
    }();
    const struct {
        ConnectionDialogResult before;
        std::function<void(CConnectionDlg&)> shows;
        std::function<void(const CConnection&)> kept;
    } cases[] = {
        {serial,
         [](CConnectionDlg& d) {
             EXPECT_EQ(d.m_oBaudRateChoice->GetStringSelection(), "0");
             EXPECT_EQ(d.m_oDataBitsChoice->GetStringSelection(), "9");
             EXPECT_EQ(d.m_oStopBitsChoice->GetStringSelection(), "0");
         },
         [](const CConnection& c) {
             EXPECT_EQ(c.m_nBaudRate, 0u);
             EXPECT_EQ(c.m_nDataBits, 9u);
             EXPECT_EQ(c.m_dStopBits, 0.0);
             EXPECT_EQ(c.m_nComPort, 3u);
             EXPECT_EQ(c.m_sCaption, "Old@COM3");
         }},
        {Workspace::Network("Old", CONN_TCP_CLIENT, "receiver.harbour.example", " 8081"),
         [](CConnectionDlg& d) {
             EXPECT_EQ(d.m_oPortSpin->GetValue(), 8081);
             EXPECT_LE(d.m_oIpText->GetValue().size(), 15u) << "the field holds 15 characters";
         },
         [](const CConnection& c) {
             EXPECT_EQ(c.m_sPort, " 8081");
             EXPECT_EQ(c.m_sServerIp, "receiver.harbour.example");
         }},
        {Workspace::Network("Old", CONN_UDP_SERVER, "", "http"),
         [](CConnectionDlg& d) { EXPECT_EQ(d.m_oPortSpin->GetValue(), 80); },
         [](const CConnection& c) { EXPECT_EQ(c.m_sPort, "http"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.m_sPort);
        Dialogs().Reset();
        EditedConnection edited(c.before);
        CConnection& connection = edited.connection;
        CConnectionDlg dialog(nullptr, &m_owner, {&connection}, true, &connection);
        c.shows(dialog);
        const int result =
            ShowModalAndDo(dialog, [&](wxDialog&) { ClickButton(dialog, ID_CONN_CONNECT); });
        ASSERT_EQ(result, ID_CONN_SAVE);
        ASSERT_EQ(MessageBoxesShown().size(), 1u);
        EXPECT_EQ(MessageBoxesShown()[0].text, "Changes in connection saved successfully.");
        c.kept(connection);
    }
}

TEST_F(ConnectionDlgGui, AnEditThatWouldDuplicateANameOrAPortIsRefused)
{
    Workspace workspace;
    CConnection& chart = workspace.Named("Chart");
    const std::string caption = chart.m_sCaption;
    CConnectionDlg dialog(nullptr, &m_owner, workspace.List(), true, &chart);
    const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
        dialog.m_oNameText->ChangeValue("Plotter");
        ExpectRefused(dialog, ID_CONN_CONNECT, "This connection name already exists. Please enter other name.");
        dialog.m_oNameText->ChangeValue("Chart");
        dialog.m_oPortSpin->SetValue(6000);
        ExpectRefused(dialog, ID_CONN_CONNECT,
                      "The configured Server exists in workspace. Please try other IP or Port.");
        dialog.m_oPortSpin->SetValue(0);
        ExpectRefused(dialog, ID_CONN_CONNECT, ConnectionMessages::kServerPortZero);
        ClickButton(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(chart.m_sCaption, caption) << "a refused edit changes nothing";
    EXPECT_EQ(chart.m_sPort, "5000");
}

TEST_F(ConnectionDlgGui, CustomizeMapsAPseudoTerminalToAComNumberThatOpens)
{
    PseudoTerminal terminal(PseudoTerminal::Mode::AsCreated);
    ASSERT_FALSE(terminal.NearPath().empty());
    wxWeakRef<CComPortCustomizeDlg> customize(new CComPortCustomizeDlg(nullptr));
    EXPECT_EQ(customize->GetTitle(), "Customize COM Port Configuration ");
    EXPECT_FALSE(customize->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(customize->HasFlag(wxSYSTEM_MENU));
    EXPECT_EQ(customize->m_oPortText->GetValue(), "/dev/ttyUSB0");
    EXPECT_EQ(customize->m_oBaudRateText->GetValue(), "9600");
    EXPECT_EQ(customize->m_oDataBitsText->GetValue(), "8");
    EXPECT_EQ(customize->m_oLoopIntervalText->GetValue(), "1000");
    EXPECT_EQ(customize->m_sPortName, "");
    EXPECT_EQ(customize->m_nBaudRate, 0u);
    customize->Show();
    EXPECT_TRUE(SaveScreenshot(customize.get(), ScreenshotPath("comport-customize-dialog")));
    customize->Hide();

    const int result = ShowModalAndDo(*customize, [&](wxDialog&) {
        customize->m_oPortText->ChangeValue("/etc/passwd");
        ClickButton(*customize, ID_COMPORT_OK);
        ASSERT_EQ(MessageBoxesShown().size(), 1u);
        EXPECT_EQ(MessageBoxesShown()[0].caption, "Error");
        EXPECT_EQ(MessageBoxesShown()[0].text, "'/etc/passwd' is not a serial device. Please enter the path of a serial device, "
                                   "such as /dev/ttyUSB0.");
        EXPECT_TRUE(customize->IsModal());
        EXPECT_EQ(customize->m_sPortName, "");

        // A rate no line runs at (the field left empty): the fields' notice,
        // and no device mapped.
        customize->m_oPortText->ChangeValue(terminal.NearPath());
        customize->m_oBaudRateText->ChangeValue("");
        ClickButton(*customize, ID_COMPORT_OK);
        ASSERT_EQ(MessageBoxesShown().size(), 2u);
        EXPECT_EQ(MessageBoxesShown()[1].caption, "Message");
        EXPECT_EQ(MessageBoxesShown()[1].text, "Please enter the valid Baudrate.");
        EXPECT_TRUE(customize->IsModal());
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_NE(entry.path().filename().string().rfind("COM", 0), 0u) << "mapped: " << entry.path();
        customize->m_oBaudRateText->ChangeValue("9600");
        ClickButton(*customize, ID_COMPORT_OK);
    });
    ASSERT_EQ(result, ID_COMPORT_OK);
    const std::string name = customize->m_sPortName;
    ASSERT_EQ(name.rfind("COM", 0), 0u) << name;
    EXPECT_EQ(customize->m_sDevicePath, terminal.NearPath());
    EXPECT_EQ(customize->m_nBaudRate, 9600u);
    EXPECT_EQ(customize->m_nDataBits, 8);
    EXPECT_EQ(customize->m_nLoopInterval, 1000u);
    customize->Destroy();
    EXPECT_EQ(std::filesystem::read_symlink(name), terminal.NearPath());

    CComPort port;
    EXPECT_EQ(port.OpenPort(std::stoi(name.substr(3)), 9600, 'N', 8, 1, EV_CTS | EV_RXCHAR, 2240), COMPORT_OK);
}

TEST_F(ConnectionDlgGui, CustomizeFiltersItsNumbersAndCancelDestroysIt)
{
    wxWeakRef<CComPortCustomizeDlg> customize(new CComPortCustomizeDlg(nullptr));
    const int result = ShowModalAndDo(*customize, [&](wxDialog&) {
        // A letter typed into a number field goes again, with no notice.
        int changes = 0;
        customize->m_oBaudRateText->Bind(wxEVT_TEXT, [&changes](wxCommandEvent& event) {
            ++changes;
            event.Skip();
        });
        customize->m_oBaudRateText->SetFocus();
        customize->m_oBaudRateText->SetInsertionPointEnd();
        PumpUntil([&] { return wxWindow::FindFocus() == customize->m_oBaudRateText; });
        wxUIActionSimulator().Text("a");
        EXPECT_TRUE(PumpUntil([&] { return changes >= 2; })) << "typed, then filtered";
        EXPECT_EQ(customize->m_oBaudRateText->GetValue(), "9600");
        EXPECT_TRUE(MessageBoxesShown().empty());

        // A number at its bound, as any text the field is given beyond
        // what can be typed: the notice, and the field reset.
        const struct {
            wxTextCtrl* field;
            const char* text;
            const char* reset;
        } bounds[] = {
            {customize->m_oBaudRateText, "1000000", "256000"},
            {customize->m_oDataBitsText, "10", "8"},
            {customize->m_oDataBitsText, "9", "8"}, // no line has 9 data bits
            {customize->m_oDataBitsText, "4", "8"},
            {customize->m_oLoopIntervalText, "1000000", "1000"},
        };
        for (const auto& b : bounds) {
            const std::size_t before = MessageBoxesShown().size();
            b.field->SetMaxLength(0);
            b.field->SetValue(b.text);
            ASSERT_EQ(MessageBoxesShown().size(), before + 1) << b.text;
            EXPECT_EQ(MessageBoxesShown().back().text, "Please enter the valid Baudrate.");
            EXPECT_EQ(MessageBoxesShown().back().caption, "Message");
            EXPECT_EQ(b.field->GetValue(), b.reset);
        }
        customize->m_oBaudRateText->ChangeValue("");
        ClickButton(*customize, ID_COMPORT_CANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(PumpUntil([&] { return !customize; }));
}

TEST_F(ConnectionDlgGui, AddComPortPutsTheMappedPortIntoTheSerialPageAndConnectOpensIt)
{
    PseudoTerminal terminal(PseudoTerminal::Mode::AsCreated);
    ASSERT_FALSE(terminal.NearPath().empty());
    CConnectionDlg dialog(nullptr, &m_owner, {});
    std::string mapped;
    const int result = ShowModalAndDo(
        dialog,
        [&](wxDialog&) {
            dialog.m_oNameText->ChangeValue("Gps");
            OnNextDialog fill([&](wxDialog& opened) {
                auto& customize = dynamic_cast<CComPortCustomizeDlg&>(opened);
                customize.m_oPortText->ChangeValue(terminal.NearPath());
                customize.m_oBaudRateText->ChangeValue("4800");
                customize.m_oDataBitsText->ChangeValue("7");
                ClickButton(customize, ID_COMPORT_OK);
            });
            ASSERT_TRUE(ClickButton(dialog, ID_CONN_ADD_COM_PORT));
            mapped = Utf8(dialog.m_oComPortChoice->GetStringSelection());
            // The COM numbers up to 256 are listed: the mapped one is selected.
            EXPECT_EQ(dialog.m_oComPortChoice->GetCount(), 256u) << mapped;
            EXPECT_EQ(dialog.m_oBaudRateChoice->GetStringSelection(), "4800");
            EXPECT_EQ(dialog.m_oBaudRateChoice->GetCount(), 16u) << "a listed value is selected, not added";
            EXPECT_EQ(dialog.m_oDataBitsChoice->GetStringSelection(), "7");
            EXPECT_EQ(dialog.m_oDataBitsChoice->GetCount(), 4u);

            // Cancelled, the customisation changes nothing.
            OnNextDialog cancel([](wxDialog& opened) { ClickButton(opened, ID_COMPORT_CANCEL); });
            ASSERT_TRUE(ClickButton(dialog, ID_CONN_ADD_COM_PORT));
            EXPECT_EQ(Utf8(dialog.m_oComPortChoice->GetStringSelection()), mapped);

            ClickButton(dialog, ID_CONN_CONNECT);
        },
        10000ms);
    ASSERT_EQ(result, ID_CONN_CONNECT);
    EXPECT_TRUE(MessageBoxesShown().empty());
    EXPECT_EQ(mapped, "COM" + std::to_string(dialog.m_nComPort));
    EXPECT_EQ(dialog.m_nBaudRate, 4800u);
    EXPECT_EQ(dialog.m_nDataBits, 7u);
    ASSERT_TRUE(dialog.m_pComPort);
    EXPECT_TRUE(dialog.m_pComPort->IsOpen());
    EXPECT_EQ(dialog.m_pComPort->GetName(), "Gps@" + mapped);
}

TEST_F(ConnectionDlgGui, HelpButtonsOpenTheHelpBook)
{
    CHelpViewer viewer;
    ASSERT_TRUE(viewer.AddBook(HelpBook()));
    TheContext().SetHelpController(&viewer);
    CConnectionDlg dialog(nullptr, &m_owner, {});
    dialog.Show();
    const struct {
        int button;
        const char* page;
        const char* anchor;
    } cases[] = {
        {ID_CONN_VIRTUAL_PORT_HELP, "virtualports.html", ""},
        {ID_CONN_VIRTUAL_PORT_GET, "virtualports.html", "socat"},
        {ID_CONN_BLUETOOTH_HELP, "virtualports.html", "bluetooth"},
        {ID_CONN_HTTP_HELP, "index.html", ""},
        {ID_CONN_UUID_HELP, "index.html", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(ClickButton(dialog, c.button));
        wxHtmlHelpFrame* frame = viewer.GetController()->GetFrame();
        ASSERT_TRUE(frame);
        wxHtmlWindow* html = frame->GetHelpWindow()->GetHtmlWindow();
        EXPECT_TRUE(PumpUntil([&] { return html->GetOpenedPage().EndsWith(c.page); }))
            << html->GetOpenedPage();
        EXPECT_EQ(html->GetOpenedAnchor(), c.anchor);
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}
