#pragma once
// The rules of the four small tool dialogs, without any window:
//   - the connection information texts (CConnInfoDlg);
//   - the NMEA checksum of a typed sentence (CCrcCalculatorDlg);
//   - turning a connection's three logs on and off, the names its file
//     dialogs propose and the messages (CLoggerSettingsDlg);
//   - the six selectable sentence flags (CSelectNmeaSentencesDlg).
// The dialogs read their controls, call these functions and show what they
// return.
//
// Threads: plain functions on values. The log and selection functions write
// connection records, which belong to the GUI thread; their flags are atomic
// so that sending threads see each change at once.

#include <array>
#include <atomic>
#include <string>
#include <string_view>

#include "Connection.h"

// Connection information ------------------------------------------------------

// The value texts of the connection information dialog. The blanks widen
// the texts, which size themselves to their text.
struct ConnectionInfoTexts {
    std::string name;
    std::string type = "Serial Port";
    std::string status;
    std::string comPort = std::string(65, ' ');
    std::string dataBits;
    std::string baudRate;
    std::string stopBits;
    std::string flowControl;
    std::string parity;
    std::string connectionTo = std::string(65, ' ');
};

// The texts that show the connection, by its kind:
//   name    the connection's name
//   type    "Serial Port", "TCP/IP Client", "UDP Client", "TCP/IP Server",
//           "UDP Server", "Android Marvosk App Server" (Marvosk mode) or
//           "Andorid Bluetooth UUID Server", "Http"
//   status  "Connected" or "Disconnected"
//   the COM group: a serial connection's port, data bits and baud rate
//           ("%u"), stop bits ("%1.1f"), "None" and the parity name padded
//           with blanks to 81 characters ('N', 'O', 'E', 'M', 'S'; empty for
//           any other character); the initial texts for the other kinds
//   connectionTo  with 60 blanks after it: "%s@%s" of the server address
//           and port (clients), "TCP/IP Server@%s" and "UDP Server@%s" of the
//           port, "Bluetooth Server@Marvosk", "UUID Server@%s" of the service
//           identifier, the server and page of an Http connection without
//           the user name and password of the server text; the initial 65
//           blanks for a serial connection.
ConnectionInfoTexts DescribeConnection(const CConnection& connection);

// Checksum ---------------------------------------------------------------------

// "*" and the NMEA checksum of the text as two upper-case hexadecimal digits:
// the exclusive OR of the bytes after the last "$" that stands before the
// first "*" (from the first byte when there is none), up to that "*" or the
// end. Any text, the empty one included, gives a result; the length is not
// limited.
std::string ComputeNmeaChecksum(std::string_view sentence);

// Logs -------------------------------------------------------------------------

enum class LogKind { Raw, Parsed, Combined };
inline constexpr std::array<LogKind, 3> kLogKinds{LogKind::Raw, LogKind::Parsed, LogKind::Combined};

// What the file dialog of a log's "Browse" shows.
struct LogBrowseChoice {
    std::string message;     // the file dialog's message
    std::string defaultName; // the proposed file name, with the caption
    std::string wildcard;    // the file filter
};
LogBrowseChoice LogBrowseChoiceOf(LogKind kind, const std::string& caption);

// The error of checking a log's box while its path field is empty.
const char* NoLogPathMessage(LogKind kind);

// The error of "Apply" with every log off.
inline constexpr char kNoLoggingOptionMessage[] =
    "There is no logging option selected. Please select any one option to apply Logger settings.";

// The connection's flag and path of one log.
std::atomic<bool>& LogFlag(CConnection& connection, LogKind kind);
const std::string& LogPath(const CConnection& connection, LogKind kind);

// The path the dialog shows for a log: its path while the log is on, else
// empty (even when the connection keeps one).
std::string ShownLogPath(const CConnection& connection, LogKind kind);

// The log's box was clicked. Checked with a path shown: the path becomes the
// log's and the log is on. Checked with no path: the log is off and the
// message to show comes back (the box must be unchecked again). Unchecked:
// the log is off and keeps its path. Returns empty when nothing is to show.
std::string ApplyLogCheck(CConnection& connection, LogKind kind, bool checked, const std::string& shownPath);

// A path chosen with "Browse": probed for appending (a missing file is
// created; a FIFO, device or folder is refused). Taken, the path becomes the
// log's and the log is on; returns true. Refused, the connection is left as
// it was and false comes back.
bool TakeChosenLogPath(CConnection& connection, LogKind kind, const std::string& path);

// The error shown when a chosen path is refused.
std::string RefusedLogPathMessage(const std::string& path);

// Whether any of the three logs is on.
bool AnyLogOn(const CConnection& connection);

// Sentence selection -------------------------------------------------------------

// The labels of the six selectable sentences, in the selection's order RMC,
// HDT, GLL, GGA, VTG, ZDA.
inline constexpr std::array<const char*, 6> kSelectableSentenceLabels{"$GPRMC", "$GPHDT", "$GPGLL",
                                                                      "$GPGGA", "$GPVTG", "$GPZDA"};

// The six flags in the selection's order.
std::array<bool, 6> ReadSelection(const SentenceSelection& selection);
// Writes the six flags, one by one in the selection's order.
void WriteSelection(SentenceSelection& selection, const std::array<bool, 6>& flags);
