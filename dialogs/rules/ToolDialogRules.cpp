#include "ToolDialogRules.h"

#include <cstdint>

#include "ConnectionDialogRules.h"
#include "LogFile.h"
#include "TextFormat.h"
#include "UrlText.h"

namespace {

constexpr std::size_t kParityTextLength = 81;
const std::string kDetailPadding(60, ' ');

// The parity's name padded with blanks; empty for an unknown parity.
std::string PaddedParityName(char parity)
{
    const char* name = ParityLabel(parity);
    if (!name)
        return "";
    std::string text = name;
    text.resize(kParityTextLength, ' ');
    return text;
}

// The server and page of an Http connection as one address, without the
// user name and password that the server text may carry.
std::string HttpTarget(const CConnection& connection)
{
    const std::string server = RemoveUrlUserInfo(connection.GetHttpServer());
    const std::string page = connection.GetHttpPage();
    if (page.empty() || page.front() == '/' || (!server.empty() && server.back() == '/'))
        return server + page;
    return server + "/" + page;
}

} // namespace

ConnectionInfoTexts DescribeConnection(const CConnection& connection)
{
    ConnectionInfoTexts texts;
    texts.name = connection.m_sName;
    texts.status = connection.m_bConnected.load() ? "Connected" : "Disconnected";
    switch (connection.m_nType.load()) {
    case CONN_SERIAL:
        texts.type = "Serial Port";
        texts.comPort = StringFormat("%u", connection.m_nComPort);
        texts.dataBits = StringFormat("%u", connection.m_nDataBits);
        texts.baudRate = StringFormat("%u", connection.m_nBaudRate);
        texts.stopBits = StopBitsText(connection.m_dStopBits);
        texts.flowControl = "None";
        texts.parity = PaddedParityName(connection.m_cParity);
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
        texts.type = connection.m_nType == CONN_TCP_CLIENT ? "TCP/IP Client" : "UDP Client";
        texts.connectionTo = connection.m_sServerIp + "@" + connection.m_sPort + kDetailPadding;
        break;
    case CONN_TCP_SERVER:
        texts.type = "TCP/IP Server";
        texts.connectionTo = "TCP/IP Server@" + connection.m_sPort + kDetailPadding;
        break;
    case CONN_UDP_SERVER:
        texts.type = "UDP Server";
        texts.connectionTo = "UDP Server@" + connection.m_sPort + kDetailPadding;
        break;
    case CONN_ANDROID:
        if (connection.m_bMarvosk) {
            texts.type = "Android Marvosk App Server";
            texts.connectionTo = "Bluetooth Server@Marvosk" + kDetailPadding;
        } else {
            texts.type = "Andorid Bluetooth UUID Server";
            texts.connectionTo = "UUID Server@" + connection.GetBluetoothUuid() + kDetailPadding;
        }
        break;
    case CONN_HTTP:
        texts.type = "Http";
        texts.connectionTo = HttpTarget(connection) + kDetailPadding;
        break;
    }
    return texts;
}

std::string ComputeNmeaChecksum(std::string_view sentence)
{
    std::uint8_t sum = 0;
    for (char c : sentence) {
        if (c == '$')
            sum = 0;
        else if (c == '*')
            break;
        else
            sum ^= static_cast<std::uint8_t>(c);
    }
    return StringFormat("*%02X", static_cast<unsigned>(sum));
}

LogBrowseChoice LogBrowseChoiceOf(LogKind kind, const std::string& caption)
{
    switch (kind) {
    case LogKind::Raw:
        return {"Log file path for Raw NMEA sentences", caption + "_RawNMEALog.txt",
                "NMEA and TXT files (*.NMEA;*.txt)|*.NMEA;*.txt"};
    case LogKind::Parsed:
        return {"Log file path for parsed NMEA sentences", caption + "_ParsedNMEALog.txt", "*.txt"};
    case LogKind::Combined:
        break;
    }
    return {"Log file path for both raw and parsed NMEA sentences in same file", caption + "_GPSLog.txt", "*.txt"};
}

const char* NoLogPathMessage(LogKind kind)
{
    switch (kind) {
    case LogKind::Raw: return "There is no log file path set. Please set file path to log RAW NMEA.";
    case LogKind::Parsed: return "There is no log file path set. Please set file path to log Parsed NMEA.";
    case LogKind::Combined: break;
    }
    return "There is no log file path set. Please set file path to log sent/generated NMEA sentences.";
}

std::atomic<bool>& LogFlag(CConnection& connection, LogKind kind)
{
    switch (kind) {
    case LogKind::Raw: return connection.m_bLogRaw;
    case LogKind::Parsed: return connection.m_bLogParsed;
    case LogKind::Combined: break;
    }
    return connection.m_bLogCombined;
}

const std::string& LogPath(const CConnection& connection, LogKind kind)
{
    switch (kind) {
    case LogKind::Raw: return connection.m_sRawLogPath;
    case LogKind::Parsed: return connection.m_sParsedLogPath;
    case LogKind::Combined: break;
    }
    return connection.m_sCombinedLogPath;
}

namespace {

// Gives one log a new path. The GUI thread alone changes the paths, so it
// may read the other two as they stand; the log writers read them under the
// connection's lock, which SetLogPaths takes.
void SetLogPath(CConnection& connection, LogKind kind, const std::string& path)
{
    std::string raw = connection.m_sRawLogPath;
    std::string parsed = connection.m_sParsedLogPath;
    std::string combined = connection.m_sCombinedLogPath;
    (kind == LogKind::Raw ? raw : kind == LogKind::Parsed ? parsed : combined) = path;
    connection.SetLogPaths(raw, parsed, combined);
}

} // namespace

std::string ShownLogPath(const CConnection& connection, LogKind kind)
{
    const bool on = kind == LogKind::Raw      ? connection.m_bLogRaw.load()
                    : kind == LogKind::Parsed ? connection.m_bLogParsed.load()
                                              : connection.m_bLogCombined.load();
    return on ? LogPath(connection, kind) : std::string();
}

std::string ApplyLogCheck(CConnection& connection, LogKind kind, bool checked, const std::string& shownPath)
{
    std::atomic<bool>& flag = LogFlag(connection, kind);
    if (!checked) {
        flag = false;
        return "";
    }
    if (shownPath.empty()) {
        flag = false;
        return NoLogPathMessage(kind);
    }
    // The path first, so that a writer that sees the flag finds it.
    SetLogPath(connection, kind, shownPath);
    flag = true;
    return "";
}

bool TakeChosenLogPath(CConnection& connection, LogKind kind, const std::string& path)
{
    if (path.empty())
        return false;
    CLogFile probe;
    if (probe.Probe(path) != LOGFILE_OK)
        return false;
    SetLogPath(connection, kind, path);
    LogFlag(connection, kind) = true;
    return true;
}

std::string RefusedLogPathMessage(const std::string& path)
{
    return StringFormat("The log file \"%s\" cannot be used. Please choose a regular file, or a new file in an "
                        "existing folder.",
                        path.c_str());
}

bool AnyLogOn(const CConnection& connection)
{
    return connection.m_bLogRaw || connection.m_bLogParsed || connection.m_bLogCombined;
}

std::array<bool, 6> ReadSelection(const SentenceSelection& selection)
{
    return {selection.m_bRmc.load(), selection.m_bHdt.load(), selection.m_bGll.load(),
            selection.m_bGga.load(), selection.m_bVtg.load(), selection.m_bZda.load()};
}

void WriteSelection(SentenceSelection& selection, const std::array<bool, 6>& flags)
{
    selection.m_bRmc = flags[0];
    selection.m_bHdt = flags[1];
    selection.m_bGll = flags[2];
    selection.m_bGga = flags[3];
    selection.m_bVtg = flags[4];
    selection.m_bZda = flags[5];
}
