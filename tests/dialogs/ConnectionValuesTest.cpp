// One table of port texts through the three places that read a connection's
// port: the connection dialog, the configuration file's loader and the
// sockets. What the dialog accepts loads again, what loads starts, every
// place reads the same port from the same text, and an edit that leaves the
// port keeps its text. One table of serial settings the same way, through
// the dialogs, the loader and the connection's open on a pseudo-terminal.

#include <memory>
#include <netdb.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <vector>

#include <gtest/gtest.h>

#include "ComPortCustomizeRules.h"
#include "ConnectionConfig.h"
#include "ConnectionOperations.h"
#include "ConnectionValidationTable.h"
#include "LineSpeed.h"
#include "PseudoTerminal.h"
#include "TempDir.h"
#include "TextFormat.h"
#include "WorkingDirectory.h"
#include "net/NetSocket.h"

using namespace dialog_test;

namespace {

struct PortRow {
    const char* text;
    int port;                 // what every place reads; 0: no port, refused
    std::optional<int> field; // the number the dialog's port field holds, where it can hold this
};

// "http" is port 80 where the system's services database lists it.
int HttpPort()
{
    return getservbyname("http", nullptr) != nullptr ? 80 : 0;
}

std::vector<PortRow> PortRows()
{
    return {
        {"0", 0, 0},
        {"1", 1, 1},
        {"65535", 65535, 65535},
        {"65536", 0, 65536},
        {"-1", 0, -1},
        {" 8081", 8081, std::nullopt},  // leading digits after blanks count
        {"+8082", 8082, std::nullopt},  // and after a sign
        {"8083abc", 8083, std::nullopt},
        {"http", HttpPort(), std::nullopt},
        {"no-such-service-name", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"18446744073709551617", 0, std::nullopt}, // 2^64 + 1
        {"18446744073709555616", 0, std::nullopt}, // 2^64 + 4000
    };
}

// The connection saved to a file and loaded back: none when the loader
// refuses it.
std::unique_ptr<CConnection> SavedAndLoaded(const TempDir& dir, const CConnection& connection)
{
    const std::string path = dir.File(kConnectionConfigFile);
    EXPECT_TRUE(SaveConnections(path, {&connection}).m_bSaved);
    ConnectionLoad load = LoadConnections(path);
    if (load.m_lConnections.empty())
        return nullptr;
    return std::move(load.m_lConnections.front());
}

// The connection saved to a file and loaded back, with what the loader
// wrote to the activity history.
ConnectionLoad SavedAndLoadedWithHistory(const TempDir& dir, const CConnection& connection)
{
    const std::string path = dir.File(kConnectionConfigFile);
    EXPECT_TRUE(SaveConnections(path, {&connection}).m_bSaved);
    return LoadConnections(path);
}

// What the sockets read from a port text: the port a server is started on
// and a client connects to.
int SocketPort(const std::string& text)
{
    CSockAddr address;
    address.Assign(0x7F000001u, text, AF_INET);
    EXPECT_EQ(address.Port(), ResolvePort(text)) << text;
    return address.Port();
}

} // namespace

TEST(ConnectionValues, WhatTheDialogAcceptsLoadsAndWhatLoadsStartsOnTheSamePort)
{
    for (const PortRow& row : PortRows()) {
        for (const ConnectionType kind : {CONN_TCP_CLIENT, CONN_UDP_SERVER}) {
            const bool server = kind == CONN_UDP_SERVER;
            SCOPED_TRACE(std::string("\"") + row.text + "\", " + (server ? "UDP server" : "TCP/IP client"));
            TempDir dir;
            EXPECT_EQ(SocketPort(row.text), row.port) << "the sockets";

            // A file that holds the text: it loads when the sockets start it,
            // on the port they start it on.
            CConnection stored;
            ApplyDialogResult(Workspace::Network("Net", kind, "127.0.0.1", row.text), stored);
            std::unique_ptr<CConnection> loaded = SavedAndLoaded(dir, stored);
            ASSERT_EQ(loaded != nullptr, row.port != 0) << "the loader";
            if (loaded) {
                EXPECT_EQ(loaded->m_sPort, row.text) << "the file's text is kept";
                EXPECT_EQ(loaded->m_nComPort, 0u) << "the port of a client or server is its text alone";
                EXPECT_EQ(SocketPort(loaded->m_sPort), row.port);

                // Its edit shows that port; saved without a change it keeps
                // the text, which loads again as the same port.
                const ConnectionForm shown = FormFromConnection(*loaded, ConnectionForm());
                EXPECT_EQ(shown.port, row.port);
                const std::vector<const CConnection*> list{loaded.get()};
                EXPECT_EQ(CheckBeforeAction(ConnectionAction::Save, shown, list, loaded.get(), &shown), "");
                ApplyConnectionEdits(shown, shown, *loaded);
                EXPECT_EQ(loaded->m_sPort, row.text);
                const std::unique_ptr<CConnection> again = SavedAndLoaded(dir, *loaded);
                ASSERT_TRUE(again);
                EXPECT_EQ(again->m_sPort, row.text);
                EXPECT_EQ(SocketPort(again->m_sPort), row.port);
            }

            // A new connection with the number in the port field: accepted
            // when it loads, refused with the dialog's text otherwise.
            if (!row.field)
                continue;
            ConnectionForm form = OnPage(ConnectionPage::Network, "Net");
            form.server = server;
            form.udp = server;
            form.port = *row.field;
            for (const ConnectionAction action : {ConnectionAction::Connect, ConnectionAction::Add}) {
                const std::string message = CheckBeforeAction(action, form, {});
                if (row.port == 0) {
                    EXPECT_EQ(message,
                              server ? ConnectionMessages::kServerPortZero : ConnectionMessages::kClientFailed);
                    continue;
                }
                EXPECT_EQ(message, "");
                ConnectionDialogResult result;
                result.m_sName = "Net";
                result.m_nType = NetworkConnectionType(form);
                ReadClientSettings(form, result);
                CConnection made;
                ApplyDialogResult(result, made);
                const std::unique_ptr<CConnection> back = SavedAndLoaded(dir, made);
                ASSERT_TRUE(back) << "what the dialog accepts loads";
                EXPECT_EQ(SocketPort(back->m_sPort), row.port);
            }
        }
    }
}

// The serial settings the dialog can hand over load again; those no line
// opens with, the dialog refuses for a new connection with its COM port
// error text and the reason.
TEST(ConnectionValues, TheDialogRefusesNewSerialSettingsNoLineOpensWith)
{
    const std::string error = "Gps Connection Error: ";
    const std::string check = ". Please check COM Port parameters.";
    const struct {
        const char* comPort;
        const char* baudRate;
        const char* dataBits;
        const char* stopBits;
        std::string message; // empty: accepted
    } cases[] = {
        {"COM1", "9600", "8", "1", ""},
        {"COM256", "999999", "8", "1.5", ""},
        {"COM1", "1", "5", "2.0", ""},
        {"COM", "9600", "8", "1", error + "-1000" + check},
        {"COM257", "9600", "8", "1", error + "-1000" + check},
        {"COM4294967297", "9600", "8", "1", error + "-1000" + check},
        {"COM2", "1000000", "8", "1",
         error + "-1004" + check + " The baud rate 1000000 is not a number from 1 to 999999: no serial line has it."},
        {"COM2", "0", "8", "1",
         error + "-1004" + check + " The baud rate 0 is not a number from 1 to 999999: no serial line has it."},
        {"COM2", "9600", "10", "1",
         error + "-1004" + check + " The data bits 10 are not a number from 5 to 8: no serial line has them."},
        {"COM2", "9600", "9", "1",
         error + "-1004" + check + " The data bits 9 are not a number from 5 to 8: no serial line has them."},
        {"COM2", "9600", "8", "3",
         error + "-1004" + check + " The stop bits 3 are not 1, 1.5 or 2: no serial line has them."},
        {"COM2", "9600", "8", "0",
         error + "-1004" + check + " The stop bits 0 are not 1, 1.5 or 2: no serial line has them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.comPort) + " " + c.baudRate + " " + c.dataBits + " " + c.stopBits);
        ConnectionForm form = OnPage(ConnectionPage::Serial, "Gps");
        form.comPort = c.comPort;
        form.baudRate = c.baudRate;
        form.dataBits = c.dataBits;
        form.stopBits = c.stopBits;
        const std::string message = CheckBeforeAction(ConnectionAction::Add, form, {});
        EXPECT_EQ(message, c.message);
        if (!c.message.empty())
            continue;
        ConnectionDialogResult result;
        result.m_sName = "Gps";
        ReadSerialSettings(form, result);
        CConnection made;
        ApplyDialogResult(result, made);
        TempDir dir;
        const std::unique_ptr<CConnection> back = SavedAndLoaded(dir, made);
        ASSERT_TRUE(back) << "what the dialog accepts loads";
        EXPECT_EQ(back->m_nComPort, result.m_nComPort);
        EXPECT_EQ(back->m_nBaudRate, result.m_nBaudRate);
        EXPECT_EQ(back->m_nDataBits, result.m_nDataBits);
    }
}

// Serial settings at every edge, through the two dialogs' rules, the
// configuration file's loader and the connection's open on a
// pseudo-terminal. The dialogs accept for a new connection what a line
// opens with; the loader admits what this and earlier versions stored (the
// customisation dialog took data bits 0 to 9, an empty field gave rate 0),
// also what no line opens with, and refuses the rest with a history line
// that names the value; the open refuses what no line opens with, with the
// COM port error and the reason, and the connection stays as it was. A line
// that opens runs at the rate asked, with two stop bits for 1.5 and 2.
TEST(ConnectionValues, SerialSettingsLoadAsStoredAndOpenOnlyWhenALineHasThem)
{
    const struct {
        unsigned baud;
        unsigned dataBits;
        double stopBits;
        char parity;
        const char* refusedChild; // the child the loader names; null: loaded
        const char* reason;       // why no line opens with them; empty: it opens
    } rows[] = {
        {0, 8, 1, 'N', nullptr, "The baud rate 0 is not a number from 1 to 999999: no serial line has it."},
        {1, 8, 1, 'N', nullptr, ""},
        {50, 8, 1, 'N', nullptr, ""},
        {14400, 8, 1, 'N', nullptr, ""}, // no standard code, in the dialog's list
        {256000, 8, 1, 'N', nullptr, ""},
        {999999, 8, 1, 'N', nullptr, ""},
        {1000000, 8, 1, 'N', "baud_rate",
         "The baud rate 1000000 is not a number from 1 to 999999: no serial line has it."},
        {9600, 0, 1, 'N', nullptr, "The data bits 0 are not a number from 5 to 8: no serial line has them."},
        {9600, 4, 1, 'N', nullptr, "The data bits 4 are not a number from 5 to 8: no serial line has them."},
        {9600, 5, 1, 'N', nullptr, ""},
        {9600, 8, 1, 'N', nullptr, ""},
        {9600, 9, 1, 'N', nullptr, "The data bits 9 are not a number from 5 to 8: no serial line has them."},
        {4800, 5, 0, 'N', nullptr, "The stop bits 0 are not 1, 1.5 or 2: no serial line has them."},
        {4800, 5, 1, 'N', nullptr, ""},
        {4800, 5, 1.5, 'N', nullptr, ""},
        {4800, 5, 2, 'N', nullptr, ""},
        {4800, 8, 0, 'N', nullptr, "The stop bits 0 are not 1, 1.5 or 2: no serial line has them."},
        {4800, 8, 1, 'N', nullptr, ""},
        {4800, 8, 1.5, 'N', nullptr, ""},
        {4800, 8, 2, 'N', nullptr, ""},
        {4800, 8, 1, 'O', nullptr, ""},
        {4800, 8, 1, 'E', nullptr, ""},
        {4800, 8, 1, 'M', nullptr, ""},
        {4800, 8, 1, 'S', nullptr, ""},
        // No dialog gives it: a file may hold it.
        {4800, 8, 1, 'X', "parity", "The parity \"X\" is not one of NOEMS: no serial line has it."},
    };
    WorkingDirectory folder;
    PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    line.CloseNear();
    ASSERT_TRUE(line.LinkAs("COM5"));

    for (const auto& row : rows) {
        const bool opens = std::string(row.reason).empty();
        const std::string refused =
            opens ? "" : std::string("Gps Connection Error: -1004. Please check COM Port parameters. ") + row.reason;
        const std::string stopText = StringFormat("%g", row.stopBits);
        SCOPED_TRACE(StringFormat("%u %u %s %c", row.baud, row.dataBits, stopText.c_str(), row.parity));

        // The connection dialog, on Connect and Add, for a new connection.
        if (const char* parity = ParityLabel(row.parity)) {
            ConnectionForm form = OnPage(ConnectionPage::Serial, "Gps");
            form.comPort = "COM5";
            form.baudRate = std::to_string(row.baud);
            form.dataBits = std::to_string(row.dataBits);
            form.stopBits = stopText;
            form.parity = parity;
            for (const ConnectionAction action : {ConnectionAction::Connect, ConnectionAction::Add})
                EXPECT_EQ(CheckBeforeAction(action, form, {}), refused);
        }
        // The customisation dialog, which gives a rate and data bits.
        if (row.stopBits == 1 && row.parity == 'N') {
            const ComPortCustomization customized = ReadCustomization(
                "/dev/ttyUSB0", std::to_string(row.baud), std::to_string(row.dataBits), "1000");
            EXPECT_EQ(IsUsableCustomization(customized), opens) << "customisation";
        }

        // The loader: a file that holds the settings, as a save writes them.
        TempDir dir;
        CConnection stored;
        stored.m_sName = "Gps";
        stored.SetComSettings(5, row.baud, row.dataBits, row.stopBits, row.parity);
        const ConnectionLoad load = SavedAndLoadedWithHistory(dir, stored);
        if (row.refusedChild != nullptr) {
            EXPECT_TRUE(load.m_lConnections.empty()) << "the loader";
            const std::string named = StringFormat("was not loaded: its %s \"", row.refusedChild);
            ASSERT_FALSE(load.m_lHistory.empty());
            EXPECT_NE(load.m_lHistory.front().find(named), std::string::npos) << load.m_lHistory.front();
            CComPort port;
            EXPECT_EQ(port.OpenPort(5, row.baud, row.parity, row.dataBits, row.stopBits, EV_CTS | EV_RXCHAR, 2240),
                      COMPORT_ERR_BUILD_DCB)
                << "the COM port";
            EXPECT_FALSE(port.IsOpen());
            continue;
        }
        ASSERT_EQ(load.m_lConnections.size(), 1u) << "the loader";
        EXPECT_TRUE(load.m_lHistory.empty()) << load.m_lHistory.front();
        CConnection& loaded = *load.m_lConnections.front();
        EXPECT_EQ(loaded.m_nBaudRate, row.baud);
        EXPECT_EQ(loaded.m_nDataBits, row.dataBits);
        EXPECT_EQ(loaded.m_dStopBits, row.stopBits);
        EXPECT_EQ(loaded.m_cParity, row.parity);

        // The connection's open on the pseudo-terminal, with the loaded
        // record's own settings.
        CComPort port;
        loaded.m_pComPort = &port;
        const ConnectionOutcome outcome = OpenSerial(loaded);
        EXPECT_EQ(outcome.connected, opens) << "the open";
        EXPECT_EQ(outcome.error, refused);
        EXPECT_EQ(port.IsOpen(), opens);
        EXPECT_EQ(port.m_bOpened, opens);
        if (opens) {
            EXPECT_EQ(ReadLineSpeed(line.Far()).value_or(LineSpeed{}).output, row.baud);
            termios io{};
            ASSERT_EQ(tcgetattr(line.Far(), &io), 0);
            EXPECT_EQ((io.c_cflag & CSTOPB) != 0, row.stopBits != 1) << "two stop bits for 1.5 and 2";
        } else {
            // Refused, the connection stays as it was stored.
            EXPECT_EQ(loaded.m_nDataBits, row.dataBits);
            EXPECT_EQ(loaded.m_nBaudRate, row.baud);
            EXPECT_EQ(loaded.m_dStopBits, row.stopBits);
        }
        port.ClosePort();
        loaded.m_pComPort = nullptr;
    }
}
