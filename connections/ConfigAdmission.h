#pragma once
// Admission of the connections of the configuration file: whether what one
// connection element holds becomes a connection, and with which settings.
// AdmitConnection is the whole rule, in the order it is applied; the reader
// (ConfigReader.h) has only matched the element's children to their
// positions. Nothing is built for a connection before it is admitted: the
// result is plain values, from which the caller makes the record.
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

// Connections beyond this many in one file are left out: each one holds
// ten server sockets and opens a workspace window.
inline constexpr std::size_t kMaxLoadedConnections = 256;

// COM numbers a serial connection may use.
inline constexpr unsigned kMinComPort = 1;
inline constexpr unsigned kMaxComPort = 256;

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
    std::string m_sPort;
    unsigned m_nComPort = 0;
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
    std::set<std::pair<int, std::string>> m_serverPorts;
};

// Admits one connection of the file, or refuses it with reason set (a text
// for the activity history, after "was not loaded: "). admitted grows by
// each connection admitted.
std::optional<StoredConnection> AdmitConnection(const ConnectionEntry& entry, AdmittedConnections& admitted,
                                                std::string& reason);
