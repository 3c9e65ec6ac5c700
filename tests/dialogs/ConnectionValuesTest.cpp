// One table of port texts through the three places that read a connection's
// port: the connection dialog, the configuration file's loader and the
// sockets. What the dialog accepts loads again, what loads starts, and every
// place reads the same port from the same text. One table of serial
// settings the same way, through the dialogs, the loader and the COM port
// on a pseudo-terminal.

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
                EXPECT_EQ(loaded->m_nComPort, static_cast<unsigned>(row.port));
                EXPECT_EQ(SocketPort(loaded->m_sPort), row.port);

                // Its edit shows that port and saves it as a number that
                // loads again as the same port.
                ConnectionForm form = FormFromConnection(*loaded, ConnectionForm());
                EXPECT_EQ(form.port, row.port);
                const std::vector<const CConnection*> list{loaded.get()};
                EXPECT_EQ(CheckBeforeAction(ConnectionAction::Save, form, list, loaded.get()), "");
                ApplyConnectionEdits(form, *loaded);
                EXPECT_EQ(loaded->m_sPort, std::to_string(row.port));
                const std::unique_ptr<CConnection> again = SavedAndLoaded(dir, *loaded);
                ASSERT_TRUE(again);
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

// The serial settings the dialog can hand over load again; those the file
// refuses, the dialog refuses with its COM port error text.
TEST(ConnectionValues, TheDialogRefusesTheSerialSettingsTheFileRefuses)
{
    const struct {
        const char* comPort;
        const char* baudRate;
        const char* dataBits;
        const char* stopBits;
        int error; // the COM port error code of the dialog's text; 0: accepted
    } cases[] = {
        {"COM1", "9600", "8", "1", 0},
        {"COM256", "999999", "8", "1.5", 0},
        {"COM1", "1", "5", "2.0", 0},
        {"COM", "9600", "8", "1", -1000},
        {"COM257", "9600", "8", "1", -1000},
        {"COM4294967297", "9600", "8", "1", -1000},
        {"COM2", "1000000", "8", "1", -1004},
        {"COM2", "9600", "10", "1", -1004},
        {"COM2", "9600", "8", "3", -1004},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.comPort) + " " + c.baudRate + " " + c.dataBits + " " + c.stopBits);
        ConnectionForm form = OnPage(ConnectionPage::Serial, "Gps");
        form.comPort = c.comPort;
        form.baudRate = c.baudRate;
        form.dataBits = c.dataBits;
        form.stopBits = c.stopBits;
        const std::string message = CheckBeforeAction(ConnectionAction::Add, form, {});
        if (c.error != 0) {
            EXPECT_EQ(message, "Gps Connection Error: " + std::to_string(c.error) +
                                   ". Please check COM Port parameters.");
            continue;
        }
        EXPECT_EQ(message, "");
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
// configuration file's loader and the COM port opened on a pseudo-terminal:
// accepted by the dialog, loaded and opened alike, refused alike (the
// dialog with its COM port error text, the loader with a history line that
// names the value), and the line runs at the rate asked, with two stop bits
// for 1.5 and 2.
TEST(ConnectionValues, SerialSettingsTheDialogAcceptsLoadAndOpen)
{
    const struct {
        unsigned baud;
        unsigned dataBits;
        double stopBits;
        char parity;
        const char* refusedChild; // the child the loader names; null: accepted everywhere
    } rows[] = {
        {0, 8, 1, 'N', "baud_rate"},
        {1, 8, 1, 'N', nullptr},
        {50, 8, 1, 'N', nullptr},
        {14400, 8, 1, 'N', nullptr}, // no standard code, in the dialog's list
        {256000, 8, 1, 'N', nullptr},
        {999999, 8, 1, 'N', nullptr},
        {1000000, 8, 1, 'N', "baud_rate"},
        {9600, 4, 1, 'N', "data_bits"},
        {9600, 5, 1, 'N', nullptr},
        {9600, 8, 1, 'N', nullptr},
        {9600, 9, 1, 'N', "data_bits"},
        {4800, 5, 0, 'N', "stop_bits"},
        {4800, 5, 1, 'N', nullptr},
        {4800, 5, 1.5, 'N', nullptr},
        {4800, 5, 2, 'N', nullptr},
        {4800, 8, 0, 'N', "stop_bits"},
        {4800, 8, 1, 'N', nullptr},
        {4800, 8, 1.5, 'N', nullptr},
        {4800, 8, 2, 'N', nullptr},
        {4800, 8, 1, 'O', nullptr},
        {4800, 8, 1, 'E', nullptr},
        {4800, 8, 1, 'M', nullptr},
        {4800, 8, 1, 'S', nullptr},
        {4800, 8, 1, 'X', "parity"}, // no dialog gives it: a file may hold it
    };
    WorkingDirectory folder;
    PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    line.CloseNear();
    ASSERT_TRUE(line.LinkAs("COM5"));

    for (const auto& row : rows) {
        const bool accepted = row.refusedChild == nullptr;
        const std::string stopText = StringFormat("%g", row.stopBits);
        SCOPED_TRACE(StringFormat("%u %u %s %c", row.baud, row.dataBits, stopText.c_str(), row.parity));

        // The connection dialog, on Connect and Add.
        if (const char* parity = ParityLabel(row.parity)) {
            ConnectionForm form = OnPage(ConnectionPage::Serial, "Gps");
            form.comPort = "COM5";
            form.baudRate = std::to_string(row.baud);
            form.dataBits = std::to_string(row.dataBits);
            form.stopBits = stopText;
            form.parity = parity;
            for (const ConnectionAction action : {ConnectionAction::Connect, ConnectionAction::Add}) {
                EXPECT_EQ(CheckBeforeAction(action, form, {}),
                          accepted ? "" : "Gps Connection Error: -1004. Please check COM Port parameters.");
            }
        }
        // The customisation dialog, which gives a rate and data bits.
        if (row.stopBits == 1 && row.parity == 'N') {
            const ComPortCustomization customized = ReadCustomization(
                "/dev/ttyUSB0", std::to_string(row.baud), std::to_string(row.dataBits), "1000");
            EXPECT_EQ(IsUsableCustomization(customized), accepted) << "customisation";
        }

        // The loader: a file that holds the settings, as a save writes them.
        TempDir dir;
        CConnection stored;
        stored.m_sName = "Gps";
        stored.SetComSettings(5, row.baud, row.dataBits, row.stopBits, row.parity);
        const ConnectionLoad load = SavedAndLoadedWithHistory(dir, stored);
        ASSERT_EQ(load.m_lConnections.size(), accepted ? 1u : 0u) << "the loader";
        unsigned baud = row.baud;
        unsigned dataBits = row.dataBits;
        double stopBits = row.stopBits;
        char parity = row.parity;
        if (accepted) {
            // What loads opens: the loaded record's own settings.
            const CConnection& loaded = *load.m_lConnections.front();
            baud = loaded.m_nBaudRate;
            dataBits = loaded.m_nDataBits;
            stopBits = loaded.m_dStopBits;
            parity = loaded.m_cParity;
            EXPECT_EQ(baud, row.baud);
            EXPECT_EQ(dataBits, row.dataBits);
            EXPECT_EQ(stopBits, row.stopBits);
            EXPECT_EQ(parity, row.parity);
        } else {
            const std::string named = StringFormat("was not loaded: its %s \"", row.refusedChild);
            ASSERT_FALSE(load.m_lHistory.empty());
            EXPECT_NE(load.m_lHistory.front().find(named), std::string::npos) << load.m_lHistory.front();
        }

        // The COM port on the pseudo-terminal.
        CComPort port;
        const ComPortResult opened = port.OpenPort(5, baud, parity, dataBits, stopBits, EV_CTS | EV_RXCHAR, 2240);
        EXPECT_EQ(opened, accepted ? COMPORT_OK : COMPORT_ERR_BUILD_DCB) << "the COM port";
        EXPECT_EQ(port.IsOpen(), accepted);
        if (opened == COMPORT_OK) {
            EXPECT_EQ(ReadLineSpeed(line.Far()).value_or(LineSpeed{}).output, row.baud);
            termios io{};
            ASSERT_EQ(tcgetattr(line.Far(), &io), 0);
            EXPECT_EQ((io.c_cflag & CSTOPB) != 0, row.stopBits != 1) << "two stop bits for 1.5 and 2";
        }
        port.ClosePort();
    }
}
