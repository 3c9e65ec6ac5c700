#pragma once
// Admission of the connections of the configuration file: whether what one
// connection element holds becomes a connection, and with which settings.
// AdmitConnection is the whole rule, in the order it is applied, with the
// values of a connection decided by the rule the connection dialog and the
// transports share (ConnectionValues.h); the reader (ConfigReader.h) has
// only matched the element's children to their positions. Nothing is built
// for a connection before it is admitted: the result is plain values, from
// which the caller makes the record.
//
// Threads: plain functions and values; the caller runs one admission at a
// time.

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "ConfigLayout.h"
#include "Connection.h"
#include "ConnectionValues.h"

// Connections beyond this many in one file are left out: each one holds
// ten server sockets and opens a workspace window.
inline constexpr std::size_t kMaxLoadedConnections = 256;

// One connection element as the reader found it: its name and, by position,
// the text of each child. A position holds no text when the child there was
// passed over (a misnamed optional child) or does not hold exactly one node,
// a text. The views point into the document, which outlives the admission.
struct ConnectionEntry {
    std::string_view m_sName;
    std::array<std::optional<std::string_view>, CHILD_COUNT> m_aTexts;
};

// What the file stores of one admitted connection, with its kind; every
// member not read from the file keeps the value of a new record.
struct StoredConnection {
    std::string m_sName;
    std::string m_sCaption;
    ConnectionType m_nType = CONN_SERIAL;
    bool m_bServerMode = false;
    bool m_bMarvosk = false;
    std::string m_sBluetoothUuid;
    bool m_bAndroidNmea = false;
    unsigned m_nBaudRate = 0;
    unsigned m_nDataBits = 0;
    double m_dStopBits = 0.0;
    char m_cParity = 'N';
    std::string m_sServerIp;
    std::string m_sPort;    // every kind's port text
    unsigned m_nComPort = 0; // a serial connection's COM number; 0 for the other kinds
    std::string m_sHttpServer = kDefaultHttpServer;
    std::string m_sHttpPage = kDefaultHttpPage;
    int m_bHttpPost = 0;
    bool m_bHttpNmea = false;
};

// What one file has admitted so far: a name, a caption, a COM port, and a
// port among the servers of one kind belong to one connection each.
class AdmittedConnections {
public:
    std::size_t Count() const { return m_nCount; }

private:
    friend std::optional<StoredConnection> AdmitConnection(const ConnectionEntry&, AdmittedConnections&,
                                                           std::string&);
    std::size_t m_nCount = 0;
    std::unordered_set<std::string> m_names;
    std::unordered_set<std::string> m_captions;
    std::set<unsigned> m_comPorts;
    std::set<std::pair<int, unsigned>> m_serverPorts;
};

// Admits one connection of the file, or refuses it with reason set (a text
// for the activity history, after "was not loaded: "). admitted grows by
// each connection admitted. The rule, in order:
//   1. no more than kMaxLoadedConnections connections from one file;
//   2. the name passes ConnectionNameFault; connection_type is one of the
//      seven kinds (ConnectionKindOf);
//   3. each child's text is read into its member (a child without a text
//      leaves the member at its default): caption (valid UTF-8), marvosk
//      "YES", bluetooth_uuid, android_data_format "NMEA", baud_rate,
//      data_bits, stop_bits ("1.5" or a whole number), parity (its first
//      letter), server_ip, port (its text; a serial connection's COM
//      number also in m_nComPort; a client's or server's port is read from
//      the text alone), http_server_address, http_server_page, http_method
//      (POST unless "GET"), http_nmea_or_url "NMEA"; connection_state is
//      not restored. Numbers are read by ConnectionNumber, a port by
//      NetworkPortOf. A value that the connection may not hold
//      (FirstFaultyValue in ConnectionValues.h: for every kind the serial
//      settings that this and earlier versions stored, also those no line
//      opens with) refuses the connection;
//   4. a caption that is empty, longer than kMaxCaptionLength bytes or
//      holds "/" or a control character is made anew
//      (MakeConnectionCaption);
//   5. no earlier connection of the file has the same name, a serial one
//      the same COM port, a server of the same kind the same port; a caption
//      an earlier connection has is made anew, and refuses the connection
//      when the made one is taken as well.
std::optional<StoredConnection> AdmitConnection(const ConnectionEntry& entry, AdmittedConnections& admitted,
                                                std::string& reason);
