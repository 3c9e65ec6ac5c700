#pragma once
// The one rule for the values of a connection: its name, its kind, its COM
// port or network port, its baud rate and serial settings. The connection
// dialog refuses what this rule refuses (each with the dialog's own text),
// the configuration file's loader admits exactly what it admits, and the
// transports read a port text as it does (PortNumberOf in net/PortText.h,
// which ResolvePort uses). So a connection the dialog makes loads again at
// the next start, and one that loads starts on the port it loaded with.
//
// The ranges are those the dialogs let a user enter (the kind radios, the
// Serial Port page's choices and the COM port customisation dialog, the
// Network page's port), and a serial connection's settings are those a line
// opens with (the COM port applies this rule too): any rate from 1 to
// 999999 bits per second, 5 to 8 data bits, 1, 1.5 or 2 stop bits. A kind
// other than serial stores serial settings it never uses: a new record's
// (0, 0, 0 and 'N'), or what earlier files hold, in wider ranges. The port
// of a client or server may be any text the sockets read as a port, as a
// file edited by hand may hold (" 8081", "http").
//
// Threads: plain functions on values (a port text that names a service is
// looked up in the system's services database).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Connection.h"

inline constexpr unsigned kMinComPort = 1; // the COM number of a serial connection
inline constexpr unsigned kMaxComPort = 256;
// A serial line: its rate (the customisation dialog's field holds six
// digits), its data bits; stop bits are 1, 1.5 or 2.
inline constexpr unsigned kMinBaudRate = 1;
inline constexpr unsigned kMaxBaudRate = 999999;
inline constexpr unsigned kMinDataBits = 5;
inline constexpr unsigned kMaxDataBits = 8;
// Every kind: parity is one of these letters.
inline constexpr char kParityLetters[] = "NOEMS";
// The serial settings a connection of another kind may store: a rate from 0
// to kMaxBaudRate, data bits from 0 to this, stop bits 0, 1, 1.5 or 2.
inline constexpr unsigned kMaxStoredDataBits = 9;

// Why a connection may not have the name (a text for the activity history),
// or empty when it may: it must be valid UTF-8 and a valid XML element
// name, so that a save writes it back. The dialog's own rule
// (IsValidConnectionName) allows fewer names than this.
std::string ConnectionNameFault(std::string_view name);

// The kind a connection_type text names ("Serial", "TCPIPClient",
// "UDPClient", "TCPIPServer", "UDPServer", "Android", "Http", exactly), or
// none.
std::optional<ConnectionType> ConnectionKindOf(std::string_view text);

// A number of a connection's texts: its leading digits after blanks and a
// sign, the rest of the text ignored; 0 when no digit follows. A number
// beyond the 64-bit range stays at the largest (or smallest) value, so it
// is out of every range below.
long long ConnectionNumber(std::string_view text);

// The port of a client or server read from its text (PortNumberOf): none
// when the text gives no port from 1 to 65535.
std::optional<std::uint16_t> NetworkPortOf(std::string_view text);

bool IsClientOrServer(ConnectionType kind);

// The values of one connection that have a range.
struct ConnectionValues {
    ConnectionType kind = CONN_SERIAL;
    long long comPort = 0;  // serial: the COM number
    std::string_view port;  // client or server: the port text
    long long baudRate = 0;
    long long dataBits = 0;
    double stopBits = 0.0;
    char parity = 'N';
};

enum class ConnectionValue { None, BaudRate, DataBits, StopBits, Parity, ComPort, Port };

// The first of a serial line's settings, in the order of ConnectionValue,
// that no line opens with; None when it opens with them all.
ConnectionValue SerialLineFault(long long baudRate, long long dataBits, double stopBits, char parity);

// The first value, in the order of ConnectionValue, that a connection of
// its kind may not hold; None when it may hold them all. A serial
// connection's settings are those of its line (SerialLineFault), another
// kind's are held to the wider stored ranges; the COM number is checked
// only for a serial connection (1 to kMaxComPort), the port only for a
// client or server.
ConnectionValue FirstFaultyValue(const ConnectionValues& values);

// What a value of a connection of the kind may be, for a text that says why
// one was refused: "a number from 1 to 999999", "1, 1.5 or 2", "one of
// NOEMS", ...
std::string AllowedValuesText(ConnectionValue value, ConnectionType kind);
