#pragma once
// The rules of the connection dialog, without any window: the name rules,
// the search for a clash with the configured connections, the checks that
// come before each action and their messages, the settings and captions an
// action gives a connection, the parity map and the reading of the dialog's
// texts.
//
// The dialog (ConnectionDlg.h) reads its controls into a ConnectionForm,
// calls these functions and shows what they return; it keeps no rule of its
// own.
//
// Threads: plain functions on values. The conflict search and the edit read
// and write connection records, which belong to the GUI thread.

#include <span>
#include <string>
#include <string_view>

#include "Connection.h"

// The six kind radios of the dialog, each with its page.
enum class ConnectionPage { Serial, Network, Http, Android, Bluetooth, VirtualPort };

// What the user asked for: "Connect" (or "Start Server"), "Add", or, in
// edit mode, "Save".
enum class ConnectionAction { Connect, Add, Save };

// The result of FindConnectionConflict.
enum ConnectionConflict : int {
    CONFLICT_NONE = 0,
    CONFLICT_NAME = -1000,           // a configured connection has the name
    CONFLICT_COM_PORT = -1001,       // a serial connection uses the COM port
    CONFLICT_SERVER_PORT = -1002,    // a TCP/IP or UDP server uses the port
    CONFLICT_MARVOSK = -1003,        // a Marvosk connection exists already
    CONFLICT_BLUETOOTH_UUID = -1004, // an Android connection uses the UUID
    CONFLICT_HTTP_ADDRESS = -1005,   // an Http connection uses the server
};

// What the dialog's controls hold, read as texts and flags.
struct ConnectionForm {
    std::string name = "MyConnection"; // the name field as typed
    ConnectionPage page = ConnectionPage::Serial;

    // Serial Port page: the selected text of each choice.
    std::string comPort = "COM1";
    std::string baudRate = "9600";
    std::string dataBits = "8";
    std::string stopBits = "1";
    std::string parity = "None";

    // Network page.
    bool server = false; // "Server" selected, else "Client"
    bool udp = false;    // "UDP" selected, else "TCP/IP"
    std::string serverIp = "127.0.0.1";
    int port = 9090;

    // Http page.
    std::string httpServer = kExampleHttpServer;
    std::string httpPage = "/mypage.php";
    bool httpPost = false; // "POST" selected, else "GET"
    bool httpNmea = false; // "NMEA Sentences" selected, else "URL"

    // Android page.
    bool marvosk = true; // "Using Marvosk" selected, else the UUID mode
    std::string uuid = kDefaultBluetoothUuid;
    bool androidNmea = false; // "NMEA Sentences", else latitude, longitude and altitude

    static constexpr const char* kExampleHttpServer = "www.example.com";
    static constexpr const char* kDefaultBluetoothUuid = "{C62C4E8D-62CC-404b-BBBF-BF3E3BBB1384}";
};

// What the dialog hands to its caller besides the transport objects: the
// settings of the connection it configured (see ConnectionDlg.h for which
// members the caller takes for which kind).
struct ConnectionDialogResult {
    std::string m_sName;                   // the trimmed name
    ConnectionType m_nType = CONN_SERIAL;
    unsigned m_nComPort = 0;
    unsigned m_nBaudRate = 0;
    unsigned m_nDataBits = 0;
    double m_dStopBits = 0.0;              // 1, 1.5 or 2
    char m_cParity = '\0';                 // 'N', 'O', 'E', 'M' or 'S'
    std::string m_sServerIp;               // client: the IP text
    std::string m_sPort = "9090";          // client or server: the port as decimal text
    bool m_bMarvosk = false;
    bool m_bAndroidNmea = false;
    std::string m_sBluetoothUuid;
    std::string m_sBluetoothStatus;        // Android, Connect only: the start message
    std::string m_sHttpServer;
    std::string m_sHttpPage;
    bool m_bHttpNmea = false;
    bool m_bHttpPost = false;
    bool m_bHttpReady = false;             // the probe of Connect succeeded
};

// Messages, used exactly as they stand.
namespace ConnectionMessages {
inline constexpr char kEnterName[] = "Please enter connection name.";
inline constexpr char kSpecialCharacter[] = "Special character is not allowed in connection name.";
inline constexpr char kNameExists[] = "This connection name exists. Please choose other name.";
inline constexpr char kNameFree[] = "This connection name doesn't exist. Please go ahead.";
inline constexpr char kHttpPage[] = "Please enter file path like '/mypage.php'.";
inline constexpr char kNoInternet[] =
    "Internet connection is not available. Please check your Etherner cable or WiFi connection.";
inline constexpr char kHttpProbeFailed[] =
    "Could not establish the connection. Please check server address and file path.";
inline constexpr char kServerPortZero[] = "Please enter Port Number to start TCP/IP Server.";
inline constexpr char kClientFailed[] =
    "Error: Could not connect to server. Please check the ip, port and server status.";
inline constexpr char kChangesSaved[] = "Changes in connection saved successfully.";
} // namespace ConnectionMessages

// "Please enter Server Address like 'www.example.com'."
std::string HttpServerMessage();

// The name field's text without white space at its end and its start.
std::string TrimConnectionName(std::string_view name);

// True when every character is an ASCII letter, digit or underscore and the
// first is no digit (a name is an element name of the configuration file).
// The empty text counts as valid; emptiness is checked on its own.
bool IsValidConnectionName(std::string_view name);

// Looks for a clash between the connection the form describes and the
// configured connections, in list order, rule by rule for each connection:
// the same name (exact); with the Serial Port page, a serial connection on
// the same COM port; with the Android page, a second Marvosk connection or,
// neither being in Marvosk mode, the same UUID text; with the Http page, an
// Http connection to the same server; with the Network page and "Server",
// a TCP/IP or UDP server on the same port. Serial, Http and server
// connections are compared by their captions ("...@COM<n>", "...@<server>",
// "...:<port>"); the Http server as a caption shows it (without user and
// password, see MakeConnectionCaption). A serial connection and a server
// also clash by the COM number or port they hold (NetworkPortOf of the port
// text), as the configuration file refuses a second one of those. Null
// entries and `excluded` (the connection being edited) are skipped.
ConnectionConflict FindConnectionConflict(const ConnectionForm& form, std::span<const CConnection* const> connections,
                                          const CConnection* excluded = nullptr);

// The message of a conflict for an action; Connect and Save share their
// texts, Add words the server-port and Http clashes its own way (port: the
// port compared).
std::string ConflictMessage(ConnectionConflict conflict, ConnectionAction action, int port);

// The checks that come before an action, in order: the trimmed name is not
// empty and valid, no conflict, and the fields that need no network: an
// Http server and page (Http page), then the values the connection would
// hold, by the rule the configuration file admits them with, and for a
// serial connection settings a line opens with (FirstFaultyNewValue in
// ConnectionValues.h), so that what the dialog accepts loads again and
// opens: a port from 1 to 65535 on the Network page (else "Please enter
// Port Number to start TCP/IP Server." for a server and the client's
// "Error: Could not connect to server. ..." for a client), and the serial
// settings on the Serial Port page (else the COM port error text with
// COMPORT_ERR_OPEN for the COM number, COMPORT_ERR_BUILD_DCB and the
// reason for the others). In an edit, shown is the form as the dialog
// showed the connection: a value whose field the user left as it was is
// the connection's own (a file of an earlier version may hold data bits 9)
// and is not refused. The message of the first that fails, or empty.
// Nothing is checked for the help-only pages beyond the name and the
// conflicts.
std::string CheckBeforeAction(ConnectionAction action, const ConnectionForm& form,
                              std::span<const CConnection* const> connections, const CConnection* excluded = nullptr,
                              const ConnectionForm* shown = nullptr);

// "Check Name", on the name as typed: looks at names only.
struct NameCheckAnswer {
    bool error = false; // an error box, else a notice
    std::string text;
};
NameCheckAnswer CheckConnectionName(std::string_view typedName, std::span<const CConnection* const> connections,
                                    const CConnection* excluded = nullptr);

// Reading the dialog's texts. A whole number is the decimal number at the
// start of the text (0 without a digit there); a decimal number likewise
// with a fraction; the COM port number is the whole number after the first
// three characters ("COM12" gives 12).
unsigned WholeNumber(std::string_view text);
double DecimalNumber(std::string_view text);
unsigned ComPortNumber(std::string_view text);

// "None" 'N', "Odd" 'O', "Even" 'E', "Mark" 'M', "Space" 'S'; 'N' for any
// other text.
char ParityChar(std::string_view label);
// The label of a parity character; null for any other character.
const char* ParityLabel(char parity);

// The stop bits as the connection information shows them: "1.0", "1.5",
// "2.0".
std::string StopBitsText(double stopBits);
// The stop bits as the Stop Bits choice lists them, so that an edit shows
// what a new connection shows: "1", "1.5", "2" (any other value as the
// shortest decimal text of its number).
std::string StopBitsChoiceText(double stopBits);

// The type a Network page selection configures: 1 TCP/IP client, 2 UDP
// client, 3 TCP/IP server, 4 UDP server.
ConnectionType NetworkConnectionType(const ConnectionForm& form);

// The settings one page gives the result.
void ReadSerialSettings(const ConnectionForm& form, ConnectionDialogResult& result);
void ReadClientSettings(const ConnectionForm& form, ConnectionDialogResult& result);
void ReadHttpSettings(const ConnectionForm& form, ConnectionDialogResult& result);
void ReadAndroidSettings(const ConnectionForm& form, ConnectionDialogResult& result);

// Fills a new connection record with the settings of a dialog result (the
// kind's members, as the caller takes them over) and gives it its caption.
// The transports and the connected flag are the caller's.
void ApplyDialogResult(const ConnectionDialogResult& result, CConnection& connection);

// The caption a new connection with these settings gets.
std::string NewConnectionCaption(const ConnectionDialogResult& result);

// The controls of an edit, set from the connection: the name; for a serial
// connection its settings as the choices show them (stop bits as
// StopBitsChoiceText; an unknown parity leaves the form's); the Network
// page's fields ("TCP/IP" for a TCP/IP client, "UDP" for the others; the
// port as NetworkPortOf reads its text, 0 for none); the Http page's
// fields; the Android page's mode, format and, outside Marvosk mode, UUID.
// Everything else keeps the form's value.
ConnectionForm FormFromConnection(const CConnection& connection, ConnectionForm form);

// Writes an edit into the connection, by its type: the settings of its
// page, its name (trimmed) and its caption ("%s@COM%u"; "%s@%s:%s" with the
// IP and port text for every client and server; "%s@%s" with the server,
// shown without user and password, for Http; "%s@Marvosk" or the name and
// the first four characters of the UUID for Android; made safe as
// MakeConnectionCaption makes it). shown is the form as the dialog showed
// the connection (FormFromConnection, read back from the controls): a
// serial setting, the IP text or the port whose field the user left as
// shown keeps the connection's own value, so a port stored as " 8081" or
// "http" is written back as it is. The transports the record points to
// take the new caption as their name: the COM port, the client socket, the
// ten server sockets. No transport is created, replaced or opened. Returns
// the new caption.
std::string ApplyConnectionEdits(const ConnectionForm& form, const ConnectionForm& shown, CConnection& connection);
