#pragma once
// The one rule for the values of a connection: its name, its kind, its COM
// port or network port, its baud rate and serial settings. The connection
// dialog refuses what this rule refuses (each with the dialog's own text),
// the configuration file's loader admits exactly what it admits, and the
// transports read a port text as it does (PortNumberOf in net/PortText.h,
// which ResolvePort uses). So a connection the dialog makes loads again at
// the next start, and one that loads starts on the port it loaded with.
//
// A connection may hold what the dialogs of this and earlier versions let a
// user store (the kind radios, the Serial Port page's choices and the COM
// port customisation dialog, which took data bits 0 to 9 and an empty rate,
// the Network page's port), and the configuration file's loader admits all
// of it, whatever the kind: serial settings from 0 to 999999 bits per
// second, 0 to 9 data bits, stop bits 0, 1, 1.5 or 2. A serial line opens
// only with some of them (SerialLineFault: any rate from 1 to 999999, 5 to
// 8 data bits, 1, 1.5 or 2 stop bits): the COM port refuses the others when
// it opens, saying which, and the dialogs refuse them for new input; a
// stored value that an edit leaves as it was stays. The port of a client or
// server is its text, read as the sockets read it: any text they read as a
// port, as a file edited by hand may hold (" 8081", "http").
//
// Threads: plain functions on values (a port text that names a service is
// looked up in the system's services database).

#include <cstdint>
#include <functional>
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
// The serial settings a connection may store, whatever its kind: a rate
// from 0 to kMaxBaudRate, data bits from 0 to this, stop bits 0, 1, 1.5 or
// 2.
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

// Why no line opens with the settings, for the COM port's error: "The data
// bits 9 are not a number from 5 to 8: no serial line has them." and the
// like; empty when a line opens with them.
std::string SerialLineFaultText(long long baudRate, long long dataBits, double stopBits, char parity);
// The same for one of the four settings: why no line opens with it; empty
// when a line opens with it (or value is no line setting).
std::string SerialValueFaultText(ConnectionValue value, long long baudRate, long long dataBits, double stopBits,
                                 char parity);

// The first value, in the order of ConnectionValue, that a connection of
// its kind may not hold; None when it may hold them all. Every kind's
// serial settings are held to the stored ranges; the COM number is checked
// only for a serial connection (1 to kMaxComPort), the port only for a
// client or server. The configuration file's loader admits what this
// admits.
ConnectionValue FirstFaultyValue(const ConnectionValues& values);

// The first value, in the same order, that a connection may not be given
// anew: what FirstFaultyValue refuses and, for a serial connection, line
// settings that no line opens with (SerialLineFault). The values for which
// kept(value) is true are the connection's own, left as they were by an
// edit: they are held only to FirstFaultyValue's rule.
ConnectionValue FirstFaultyNewValue(const ConnectionValues& values,
                                    const std::function<bool(ConnectionValue)>& kept = {});

// What a value a connection stores may be, for a text that says why one was
// refused: "a number from 0 to 999999", "0, 1, 1.5 or 2", "one of NOEMS",
// ...
std::string AllowedValuesText(ConnectionValue value);
