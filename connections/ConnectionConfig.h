#pragma once
// The connection configuration file, "quarn_gps_simulator.xml" in the
// working directory: the configured connections are the only settings that
// outlive a run. The connection manager reads it once at start-up
// (LoadConnections) and writes it when the user confirms saving at close
// (SaveConnections); the change test (ConnectionsChanged) tells the close
// handler whether the list differs from what was loaded.
//
// The document, read and written with tinyxml2:
//
//   <?xml version="1.0" ?>
//   <connections>
//       <Harbour>                       one element per connection, in list
//           <caption>Harbour@COM3</caption>     order, named by m_sName,
//           <marvosk>NA</marvosk>               holding exactly these 16
//           <bluetooth_uuid></bluetooth_uuid>   children in this order
//           <android_data_format>LatLonAlt</android_data_format>
//           <connection_type>Serial</connection_type>
//           <baud_rate>4800</baud_rate>
//           <data_bits>8</data_bits>
//           <stop_bits>1</stop_bits>
//           <parity>N</parity>
//           <server_ip>127.0.0.1</server_ip>
//           <port>3</port>
//           <http_server_address>www.example.com</http_server_address>
//           <http_server_page>/mypage.php</http_server_page>
//           <http_method>GET</http_method>
//           <http_nmea_or_url>URL</http_nmea_or_url>
//           <connection_state>Disconnected</connection_state>
//       </Harbour>
//   </connections>
//
// Four spaces indent each level; an empty value is written as an element
// with no content, "<bluetooth_uuid></bluetooth_uuid>", and reads back as an
// element without a text. The file holds HTTP user names and passwords as
// the user typed them, so it is written with mode 0600.
//
// The file is outside input. Nothing in it may crash the program: a damaged
// file still gives the connections that can be told apart, and each
// connection that is refused is left out on its own, with a text for the
// activity history that says why; the next save keeps the file as it was
// under a name of its own, <path>.bak-<date>-<time>, so that what was left
// out is not lost (a copy never replaces another). Loading yields records
// with their settings and kind only (m_nType, m_bServerMode and the stored
// members); the connection manager gives them their transports, per kind:
//
//   CONN_SERIAL      a CComPort, named by the caption, with the record's
//                    serial settings (m_nComPort is 1 to 256).
//   CONN_TCP_CLIENT, a CConnSocket in m_pSocket with the address-header mode
//   CONN_UDP_CLIENT  off, named by the caption.
//   CONN_TCP_SERVER, no object of its own: the listening socket is chosen
//   CONN_UDP_SERVER  among the ten embedded server sockets
//                    (SelectFreeServerSocket), gets its server flag
//                    (SetServer) and becomes m_pSocket; the ten server
//                    sockets are named by the caption (SetServerSocketNames)
//                    and get their owner (SetServerSocketOwner).
//   CONN_ANDROID     a CBluetoothServer given m_sBluetoothUuid, in the fixed
//                    (Marvosk) identifier mode exactly when m_sBluetoothUuid
//                    is empty (m_bMarvosk does not decide it).
//   CONN_HTTP        a CHttpClient with no open handles.
//
// A loaded connection is never connected, started or opened, whatever its
// connection_state says.
//
// The work is split into units with one job each: reading the file and
// replacing it on the disk (ConfigFileStore.h), reading the document
// (ConfigReader.h, where ParseConnectionElement parses one connection
// element) with the recovery of a damaged one (ConfigRecovery.h), the
// admission of each connection (ConfigAdmission.h) by the rule for a
// connection's values that the connection dialog and the transports share
// (ConnectionValues.h), and composing the document (ConfigCompose.h). This
// unit joins them and makes the records.
//
// Threads: plain functions over their arguments, with no state of their own;
// the caller runs them on one thread (the GUI thread). Saving waits for the
// disk (fsync).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConfigReader.h"
#include "ConfigText.h"
#include "Connection.h"

inline constexpr char kConnectionConfigFile[] = "quarn_gps_simulator.xml";

// The error box of a file whose root element is missing or not
// "connections".
inline constexpr char kConfigCorruptedText[] =
    "Connection configuration file is corrupted. You will need to reconfigure all connections.";

// A longer file is not read; saving keeps a copy of it first.
inline constexpr std::uintmax_t kMaxConfigFileSize = 64u * 1024u * 1024u;

// What loading the file gave.
struct ConnectionLoad {
    ConfigFileState m_nState = ConfigFileState::Missing;
    // The records in file order, without transports; no two share a name, a
    // caption, a COM port, or a port among servers of one kind.
    std::vector<std::unique_ptr<CConnection>> m_lConnections;
    // Texts to append to the activity history: one for a file that is
    // damaged or cannot be read, one for each connection left out (at most
    // kMaxReadConnectionElements), one for the elements left unread, and,
    // when anything was left out of a file that reads as a whole, one that
    // names the backup the next save keeps.
    std::vector<std::string> m_lHistory;
    // The connection elements left out.
    std::size_t m_nLeftOut = 0;

    // The error box kConfigCorruptedText is due (a missing, unreadable or
    // damaged file shows no box).
    bool ShowCorruptedBox() const { return m_nState == ConfigFileState::WrongRoot; }
};

// Reads the file at path (the caller passes kConnectionConfigFile).
ConnectionLoad LoadConnections(const std::string& path);

struct SaveConnectionsResult {
    bool m_bSaved = false;
    // The old file did not load whole and was copied first, to m_sBackup
    // (<path>.bak-<date>-<time>, KeepCopyUnderNewName in ConfigFileStore.h),
    // which m_sHistory, a text for the activity history, names.
    bool m_bBackedUp = false;
    std::string m_sBackup;
    std::string m_sHistory;
    // When not saved: a text for the error box naming the file and the
    // reason.
    std::string m_sError;
};

// Writes the connections, in order, to path, replacing the old file: the
// document goes to a temporary file in the same folder, which is flushed to
// the disk and then renamed over the old one, so a crash at any moment
// leaves the old file or the new one whole. An existing file that does not
// load whole (damaged, wrong root, too large, or a connection element in it
// left out) is first copied to a new file beside path (KeepCopyUnderNewName
// in ConfigFileStore.h), which appears under its name only once it is
// whole (where the file system can neither rename without replacing nor
// link, it is written in place under a name that nothing had, and a kill
// during that write may leave a partial copy beside the unchanged file), so
// that nothing in it is lost; when it cannot be read at all, or the copy
// cannot be made, nothing is written. A
// connection whose name is not a valid XML element name, or whose kind is
// unknown, fails the save before anything is written. The file gets mode
// 0600; a symbolic link at path stays and its target is replaced (the copy
// of a damaged file is made beside the link). The temporary files that
// killed saves left beside the target (and, when a copy is kept, beside
// path) are removed, and nothing else (ConfigFileStore.h).
// beforeReplace, when given, runs after the temporary file is flushed and
// before the rename.
SaveConnectionsResult SaveConnections(const std::string& path, const std::vector<const CConnection*>& connections,
                                      const std::function<void()>& beforeReplace = {});

// The names of the connections as loaded, for the change test at close. A
// name that is already there is not added again; deleting a connection
// does not touch the snapshot.
class ConnectionSnapshot {
public:
    // False (nothing added) when the name is already there.
    bool Add(const std::string& name);
    const std::vector<std::string>& Names() const { return m_lNames; }

private:
    std::vector<std::string> m_lNames;
};

// True when the current connections, given by their names, differ from the
// snapshot: another count, or a name the snapshot lacks. Other edits are
// the caller's own edit flag.
bool ConnectionsChanged(const std::vector<std::string>& currentNames, const ConnectionSnapshot& snapshot);
