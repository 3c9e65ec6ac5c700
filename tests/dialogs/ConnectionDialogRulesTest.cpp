// The connection dialog's rules without a window: the checks before each
// action against a workspace of configured connections (one row per rule),
// "Check Name", the settings and captions that Add, Connect and an edit give
// a connection, and the reading of the dialog's texts.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ComPort.h"
#include "ConnectionValidationTable.h"

using namespace dialog_test;

TEST(ConnectionDialogRules, TheChecksBeforeEachActionGiveTheirMessagesInOrder)
{
    Workspace workspace;
    for (const ValidationCase& c : ValidationCases()) {
        const ConnectionForm form = ValidationForm(c);
        EXPECT_EQ(CheckBeforeAction(ConnectionAction::Connect, form, workspace.List()), c.connect) << c.what;
        EXPECT_EQ(CheckBeforeAction(ConnectionAction::Add, form, workspace.List()), c.add) << c.what;
    }
}

TEST(ConnectionDialogRules, ConflictCodesAndTheConnectionThatAnEditLeavesOut)
{
    Workspace workspace;
    ConnectionForm server = OnPage(ConnectionPage::Network, "Chart");
    server.server = true;
    server.port = 5000;
    EXPECT_EQ(FindConnectionConflict(server, workspace.List()), CONFLICT_NAME);
    server.name = "Other";
    EXPECT_EQ(FindConnectionConflict(server, workspace.List()), CONFLICT_SERVER_PORT);

    // Editing Chart: its own name and port are no clash, another's are.
    const CConnection& chart = workspace.Named("Chart");
    server.name = "Chart";
    EXPECT_EQ(FindConnectionConflict(server, workspace.List(), &chart), CONFLICT_NONE);
    EXPECT_EQ(CheckBeforeAction(ConnectionAction::Save, server, workspace.List(), &chart), "");
    server.port = 6000;
    EXPECT_EQ(FindConnectionConflict(server, workspace.List(), &chart), CONFLICT_SERVER_PORT);
    EXPECT_EQ(CheckBeforeAction(ConnectionAction::Save, server, workspace.List(), &chart),
              "The configured Server exists in workspace. Please try other IP or Port.");
    server.name = "Boat_1";
    EXPECT_EQ(CheckBeforeAction(ConnectionAction::Save, server, workspace.List(), &chart),
              "This connection name already exists. Please enter other name.");

    const struct {
        ConnectionPage page;
        ConnectionConflict expected;
    } codes[] = {
        {ConnectionPage::Serial, CONFLICT_COM_PORT},      {ConnectionPage::Android, CONFLICT_MARVOSK},
        {ConnectionPage::Http, CONFLICT_HTTP_ADDRESS},    {ConnectionPage::Network, CONFLICT_NONE},
        {ConnectionPage::Bluetooth, CONFLICT_NONE},
    };
    for (const auto& c : codes) {
        ConnectionForm form = OnPage(c.page, "Other");
        form.comPort = "COM3";
        EXPECT_EQ(FindConnectionConflict(form, workspace.List()), c.expected) << static_cast<int>(c.page);
    }

    // A caption kept from the file need not show the COM port or the port;
    // the number the connection holds clashes all the same, as the file
    // keeps only one of each.
    CConnection& boat = workspace.Add(Workspace::Serial("Boat", 9));
    boat.m_sCaption = "My boat";
    CConnection& web = workspace.Add(Workspace::Network("Web", CONN_TCP_SERVER, "", " 5006abc"));
    web.m_sCaption = "Harbour";
    CConnection& padded = workspace.Add(Workspace::Network("Padded", CONN_UDP_SERVER, "", "+5005"));
    padded.m_sCaption = "Harbour 2";
    ConnectionForm serial = OnPage(ConnectionPage::Serial, "Other");
    serial.comPort = "COM9";
    EXPECT_EQ(FindConnectionConflict(serial, workspace.List()), CONFLICT_COM_PORT);
    server.name = "Other";
    for (const int port : {5005, 5006}) {
        server.port = port;
        EXPECT_EQ(FindConnectionConflict(server, workspace.List()), CONFLICT_SERVER_PORT) << port;
    }
    EXPECT_EQ(CONFLICT_NAME, -1000);
    EXPECT_EQ(CONFLICT_HTTP_ADDRESS, -1005);
}

TEST(ConnectionDialogRules, CheckNameLooksAtNamesOnly)
{
    Workspace workspace;
    const CConnection& chart = workspace.Named("Chart");
    const struct {
        const char* typed;
        const CConnection* edited;
        bool error;
        const char* text;
    } cases[] = {
        {"", nullptr, true, ConnectionMessages::kEnterName},
        {" Boat_1", nullptr, true, ConnectionMessages::kSpecialCharacter},
        {"Boat_1 ", nullptr, true, ConnectionMessages::kSpecialCharacter},
        {"9lives", nullptr, true, ConnectionMessages::kSpecialCharacter},
        {"Boat_1", nullptr, true, ConnectionMessages::kNameExists},
        {"boat_1", nullptr, false, ConnectionMessages::kNameFree},
        {"NewOne", nullptr, false, ConnectionMessages::kNameFree},
        {"Chart", &chart, false, ConnectionMessages::kNameFree},
        {"Plotter", &chart, true, ConnectionMessages::kNameExists},
    };
    for (const auto& c : cases) {
        const NameCheckAnswer answer = CheckConnectionName(c.typed, workspace.List(), c.edited);
        EXPECT_EQ(answer.error, c.error) << '"' << c.typed << '"';
        EXPECT_EQ(answer.text, c.text) << '"' << c.typed << '"';
    }
}

TEST(ConnectionDialogRules, ActionsGiveTheResultSettingsAndTheCaptionsOfEveryKind)
{
    ConnectionForm form = OnPage(ConnectionPage::Serial, " Gps ");
    form.comPort = "COM12";
    form.baudRate = "4800";
    form.dataBits = "5";
    form.stopBits = "1.5";
    form.parity = "Mark";
    form.serverIp = "10.1.2.3";
    form.port = 4001;
    form.httpServer = "http://me:secret@web.example:8080";
    form.httpPage = "/in.php";
    form.httpPost = true;
    form.httpNmea = true;
    form.marvosk = false;
    form.uuid = "{C62C4E8D-62CC-404b-BBBF-BF3E3BBB1384}";
    form.androidNmea = true;

    ConnectionDialogResult result;
    result.m_sName = TrimConnectionName(form.name);
    ReadSerialSettings(form, result);
    ReadClientSettings(form, result);
    ReadHttpSettings(form, result);
    ReadAndroidSettings(form, result);
    EXPECT_EQ(result.m_sName, "Gps");
    EXPECT_EQ(result.m_nComPort, 12u);
    EXPECT_EQ(result.m_nBaudRate, 4800u);
    EXPECT_EQ(result.m_nDataBits, 5u);
    EXPECT_DOUBLE_EQ(result.m_dStopBits, 1.5);
    EXPECT_EQ(result.m_cParity, 'M');
    EXPECT_EQ(result.m_sServerIp, "10.1.2.3");
    EXPECT_EQ(result.m_sPort, "4001");
    EXPECT_TRUE(result.m_bHttpPost);
    EXPECT_TRUE(result.m_bHttpNmea);
    EXPECT_FALSE(result.m_bMarvosk);
    EXPECT_TRUE(result.m_bAndroidNmea);

    const struct {
        ConnectionType type;
        const char* caption;
    } kinds[] = {
        {CONN_SERIAL, "Gps@COM12"},
        {CONN_TCP_CLIENT, "Gps@10.1.2.3:4001"},
        {CONN_UDP_CLIENT, "Gps@10.1.2.3:4001"},
        {CONN_TCP_SERVER, "TCPIPServer@Gps:4001"},
        {CONN_UDP_SERVER, "UDPServer@Gps:4001"},
        {CONN_ANDROID, "Gps@{C62"},
        {CONN_HTTP, "Gps@http:__web.example:8080"},
    };
    for (const auto& k : kinds) {
        result.m_nType = k.type;
        CConnection connection;
        ApplyDialogResult(result, connection);
        EXPECT_EQ(connection.m_sCaption, k.caption);
        EXPECT_EQ(NewConnectionCaption(result), k.caption);
        EXPECT_EQ(connection.m_nType.load(), k.type);
        EXPECT_EQ(connection.m_bServerMode.load(), k.type == CONN_TCP_SERVER || k.type == CONN_UDP_SERVER);
    }
    CConnection serial;
    result.m_nType = CONN_SERIAL;
    ApplyDialogResult(result, serial);
    EXPECT_DOUBLE_EQ(serial.m_dStopBits, 1.5) << "the record keeps 1.5";
    EXPECT_EQ(serial.m_cParity, 'M');

    result.m_nType = CONN_ANDROID;
    result.m_bMarvosk = true;
    EXPECT_EQ(NewConnectionCaption(result), "Gps@Marvosk");
    EXPECT_EQ(BluetoothStartedText(true, "x"), "Android Marvosk Bluetooth Server is started successfully.");
    EXPECT_EQ(BluetoothStartedText(false, "{C62C}"), "Android Bluetooth Server is started successfully @ UUID: {C62C}.");
    EXPECT_EQ(ComPortOpenErrorText(" Gps ", -1000), " Gps  Connection Error: -1000. Please check COM Port parameters.");
    EXPECT_EQ(NetworkConnectionType(form), CONN_TCP_CLIENT);
}

TEST(ConnectionDialogRules, AnEditWritesTheSettingsNameAndCaptionAndRenamesTheTransports)
{
    struct Case {
        ConnectionDialogResult before;
        std::function<void(ConnectionForm&)> edit;
        const char* caption;
    };
    const Case cases[] = {
        {Workspace::Serial("Old", 3),
         [](ConnectionForm& f) {
             f.comPort = "COM7"; f.baudRate = "19200"; f.dataBits = "7"; f.stopBits = "2"; f.parity = "Even";
         },
         "Logger@COM7"},
        {Workspace::Network("Old", CONN_TCP_CLIENT, "127.0.0.1", "7000"),
         [](ConnectionForm& f) { f.serverIp = "10.0.0.2"; f.port = 9000; }, "Logger@10.0.0.2:9000"},
        {Workspace::Network("Old", CONN_UDP_CLIENT, "127.0.0.1", "7000"),
         [](ConnectionForm& f) { f.serverIp = "10.0.0.3"; f.port = 9001; }, "Logger@10.0.0.3:9001"},
        {Workspace::Network("Old", CONN_TCP_SERVER, "", "5000"), [](ConnectionForm& f) { f.port = 5002; },
         "Logger@:5002"},
        {Workspace::Network("Old", CONN_UDP_SERVER, "", "6000"),
         [](ConnectionForm& f) { f.serverIp = "127.0.0.1"; f.port = 6002; }, "Logger@127.0.0.1:6002"},
        {Workspace::Http("Old", "www.example.com", "/a.php"),
         [](ConnectionForm& f) { f.httpServer = "me:secret@web.example"; f.httpPage = "/b.php"; f.httpPost = true; },
         "Logger@web.example"},
        {Workspace::Android("Old", true, ""), [](ConnectionForm& f) { f.marvosk = true; }, "Logger@Marvosk"},
        {Workspace::Android("Old", true, ""),
         [](ConnectionForm& f) { f.marvosk = false; f.uuid = "{C62C4E8D-62CC-404b-BBBF-BF3E3BBB1384}"; },
         "Logger@{C62"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EditedConnection edited(c.before);
        CConnection& connection = edited.connection;
        const ConnectionForm shown = FormFromConnection(connection, ConnectionForm());
        ConnectionForm form = shown;
        form.name = " Logger";
        c.edit(form);

        EXPECT_EQ(ApplyConnectionEdits(form, shown, connection), c.caption);
        EXPECT_EQ(connection.m_sCaption, c.caption);
        EXPECT_EQ(connection.m_sName, "Logger");
        EXPECT_EQ(connection.m_nType.load(), c.before.m_nType) << "an edit keeps the kind";

        const ConnectionType type = c.before.m_nType;
        const bool server = type == CONN_TCP_SERVER || type == CONN_UDP_SERVER;
        EXPECT_EQ(edited.port.GetName(), type == CONN_SERIAL ? c.caption : "SerialPort");
        EXPECT_EQ(edited.client.GetName(), type == CONN_TCP_CLIENT || type == CONN_UDP_CLIENT ? c.caption : "Server");
        for (const CConnSocket& socket : connection.m_aServerSockets)
            EXPECT_EQ(socket.GetName(), server ? c.caption : "Server");
        EXPECT_EQ(connection.m_bServerMode.load(), server);

        // What an edit dialog then shows is what was saved.
        const ConnectionForm again = FormFromConnection(connection, ConnectionForm());
        EXPECT_EQ(again.name, "Logger");
        if (type == CONN_SERIAL) {
            EXPECT_EQ(connection.m_nComPort, 7u);
            EXPECT_EQ(connection.m_nBaudRate, 19200u);
            EXPECT_EQ(connection.m_nDataBits, 7u);
            EXPECT_DOUBLE_EQ(connection.m_dStopBits, 2.0);
            EXPECT_EQ(connection.m_cParity, 'E');
            EXPECT_EQ(again.stopBits, "2");
            EXPECT_EQ(again.parity, "Even");
        }
        if (type == CONN_HTTP) {
            EXPECT_EQ(connection.GetHttpServer(), "me:secret@web.example") << "the password is used, not shown";
            EXPECT_EQ(connection.GetHttpPage(), "/b.php");
            EXPECT_EQ(connection.m_bHttpPost.load(), 1);
            EXPECT_TRUE(again.httpPost);
        }
        EXPECT_EQ(again.server, server);
    }
}

// An edit writes back what the connection stores wherever the user left
// the field as the dialog showed it, also what a field shows in another
// form (a port stored as " 8081" or "http") and serial settings that no
// line opens with, which files of earlier versions hold; the check before
// Save refuses only what the user changed. What the user changed is
// written as the dialog writes it.
TEST(ConnectionDialogRules, AnEditKeepsWhatTheUserDidNotChange)
{
    const auto serial = [](unsigned baud, unsigned dataBits, double stopBits) {
        ConnectionDialogResult r = Workspace::Serial("Gps", 3);
        r.m_nBaudRate = baud;
        r.m_nDataBits = dataBits;
        r.m_dStopBits = stopBits;
        return r;
    };
    const std::string refusedDataBits = "Gps Connection Error: -1004. Please check COM Port parameters. The data "
                                        "bits 4 are not a number from 5 to 8: no serial line has them.";
    struct Case {
        const char* what;
        ConnectionDialogResult before;
        std::function<void(ConnectionForm&)> edit; // what the user changes
        const char* message;                       // of the check before Save
        std::function<void(const CConnection&)> check;
    };
    const Case cases[] = {
        {"a port stored with a blank", Workspace::Network("Gps", CONN_TCP_CLIENT, "10.0.0.1", " 8081"),
         [](ConnectionForm&) {}, "",
         [](const CConnection& c) {
             EXPECT_EQ(c.m_sPort, " 8081");
             EXPECT_EQ(c.m_sServerIp, "10.0.0.1");
         }},
        {"a port stored as a service name", Workspace::Network("Gps", CONN_UDP_SERVER, "", "http"),
         [](ConnectionForm& f) { f.name = "Renamed"; }, "",
         [](const CConnection& c) {
             EXPECT_EQ(c.m_sPort, "http");
             EXPECT_EQ(c.m_sCaption, "Renamed@:http");
         }},
        {"the address changed, the port not", Workspace::Network("Gps", CONN_TCP_CLIENT, "10.0.0.1", " 8081"),
         [](ConnectionForm& f) { f.serverIp = "10.0.0.2"; }, "",
         [](const CConnection& c) {
             EXPECT_EQ(c.m_sServerIp, "10.0.0.2");
             EXPECT_EQ(c.m_sPort, " 8081");
         }},
        {"the port changed", Workspace::Network("Gps", CONN_TCP_CLIENT, "10.0.0.1", " 8081"),
         [](ConnectionForm& f) { f.port = 8082; }, "", [](const CConnection& c) { EXPECT_EQ(c.m_sPort, "8082"); }},
        {"data bits 9, baud 0 and stop bits 0 left as stored", serial(0, 9, 0), [](ConnectionForm&) {}, "",
         [](const CConnection& c) {
             EXPECT_EQ(c.m_nBaudRate, 0u);
             EXPECT_EQ(c.m_nDataBits, 9u);
             EXPECT_EQ(c.m_dStopBits, 0.0);
         }},
        {"data bits 0 kept while the rate changes", serial(4800, 0, 1),
         [](ConnectionForm& f) { f.baudRate = "9600"; }, "",
         [](const CConnection& c) {
             EXPECT_EQ(c.m_nBaudRate, 9600u);
             EXPECT_EQ(c.m_nDataBits, 0u);
         }},
        {"data bits changed to ones no line has, beside a rate kept", serial(0, 9, 1),
         [](ConnectionForm& f) { f.dataBits = "4"; }, refusedDataBits.c_str(), nullptr},
        {"data bits changed to ones a line has", serial(0, 9, 0), [](ConnectionForm& f) { f.dataBits = "7"; },
         "",
         [](const CConnection& c) {
             EXPECT_EQ(c.m_nDataBits, 7u);
             EXPECT_EQ(c.m_nBaudRate, 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditedConnection edited(c.before);
        CConnection& connection = edited.connection;
        const ConnectionForm shown = FormFromConnection(connection, ConnectionForm());
        ConnectionForm form = shown;
        c.edit(form);
        const std::vector<const CConnection*> list{&connection};
        EXPECT_EQ(CheckBeforeAction(ConnectionAction::Save, form, list, &connection, &shown), c.message);
        if (!c.check)
            continue;
        ApplyConnectionEdits(form, shown, connection);
        c.check(connection);
    }
}

TEST(ConnectionDialogRules, AnEditFormShowsTheConnection)
{
    ConnectionForm defaults;
    defaults.uuid = "{typed}";
    defaults.parity = "Odd";

    CConnection serial;
    ApplyDialogResult(Workspace::Serial("Gps", 12), serial);
    serial.m_dStopBits = 1.0;
    serial.m_cParity = 'X';
    ConnectionForm form = FormFromConnection(serial, defaults);
    EXPECT_EQ(form.page, ConnectionPage::Serial);
    EXPECT_EQ(form.comPort, "COM12");
    EXPECT_EQ(form.baudRate, "4800");
    EXPECT_EQ(form.dataBits, "8");
    EXPECT_EQ(form.stopBits, "1") << "as the new-connection dialog lists it";
    EXPECT_EQ(form.parity, "Odd") << "an unknown parity leaves the choice as it was";

    const struct {
        ConnectionType type;
        bool server;
        bool udp;
    } network[] = {
        {CONN_TCP_CLIENT, false, false},
        {CONN_UDP_CLIENT, false, true},
        {CONN_TCP_SERVER, true, false},
        {CONN_UDP_SERVER, true, true},
    };
    for (const auto& n : network) {
        CConnection connection;
        ApplyDialogResult(Workspace::Network("Net", n.type, "10.9.8.7", "4321"), connection);
        form = FormFromConnection(connection, defaults);
        EXPECT_EQ(form.page, ConnectionPage::Network);
        EXPECT_EQ(form.server, n.server);
        EXPECT_EQ(form.udp, n.udp);
        EXPECT_EQ(form.serverIp, "10.9.8.7");
        EXPECT_EQ(form.port, 4321);
    }

    CConnection marvosk;
    ApplyDialogResult(Workspace::Android("Phone", true, "{stored}"), marvosk);
    marvosk.m_bAndroidNmea = true;
    form = FormFromConnection(marvosk, defaults);
    EXPECT_TRUE(form.marvosk);
    EXPECT_EQ(form.uuid, "{typed}") << "Marvosk mode leaves the UUID field as it was";
    EXPECT_TRUE(form.androidNmea);
    CConnection uuid;
    ApplyDialogResult(Workspace::Android("Tab", false, "{stored}"), uuid);
    form = FormFromConnection(uuid, defaults);
    EXPECT_FALSE(form.marvosk);
    EXPECT_EQ(form.uuid, "{stored}");
    EXPECT_FALSE(form.androidNmea);
}

TEST(ConnectionDialogRules, TextsReadAsNumbersAndParities)
{
    const struct {
        const char* text;
        unsigned whole;
        double decimal;
        unsigned comPort;
    } numbers[] = {
        {"COM12", 0, 0.0, 12},  {"COM", 0, 0.0, 0},      {"COMx5", 0, 0.0, 0},   {"/dev/ttyUSB0", 0, 0.0, 0},
        {"9600", 9600, 9600.0, 0}, {"1.5", 1, 1.5, 0},   {"2.0", 2, 2.0, 0},     {"", 0, 0.0, 0},
        {"99999999999", 0xFFFFFFFFu, 99999999999.0, 99999999u},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(WholeNumber(n.text), n.whole) << n.text;
        EXPECT_DOUBLE_EQ(DecimalNumber(n.text), n.decimal) << n.text;
        EXPECT_EQ(ComPortNumber(n.text), n.comPort) << n.text;
    }

    const struct {
        const char* label;
        char parity;
    } parities[] = {{"None", 'N'}, {"Odd", 'O'}, {"Even", 'E'}, {"Mark", 'M'}, {"Space", 'S'}};
    for (const auto& p : parities) {
        EXPECT_EQ(ParityChar(p.label), p.parity);
        EXPECT_STREQ(ParityLabel(p.parity), p.label);
    }
    EXPECT_EQ(ParityChar("odd"), 'N');
    EXPECT_EQ(ParityChar(""), 'N');
    EXPECT_EQ(ParityLabel('n'), nullptr);
    EXPECT_EQ(ParityLabel('X'), nullptr);

    // An edit's Stop Bits choice shows what a new connection's lists (before:
    // "1.0" and "2.0", appended to the list), and a value no line has (a
    // file of an earlier version) as its number; each reads back as stored.
    // The connection information keeps one decimal.
    const struct {
        double stored;
        const char* choice;
        const char* information;
    } stopBits[] = {{1.0, "1", "1.0"}, {1.5, "1.5", "1.5"}, {2.0, "2", "2.0"}, {0.0, "0", "0.0"}};
    for (const auto& b : stopBits) {
        EXPECT_EQ(StopBitsChoiceText(b.stored), b.choice);
        EXPECT_DOUBLE_EQ(DecimalNumber(StopBitsChoiceText(b.stored)), b.stored);
        EXPECT_EQ(StopBitsText(b.stored), b.information);
    }
    EXPECT_EQ(TrimConnectionName(" \t Boat 1 \n"), "Boat 1");
}
