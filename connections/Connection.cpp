/*
 * Builds connection records, stores their serial settings, appends to their three logs and makes
 * their captions. A new record numbers each server socket by its array slot and selects RMC. Each
 * log append takes one lock shared by all three logs, opens the file, writes and closes it again.
 * A caption is built per kind from a record or from loose parts, then made safe as a file name.
 */
#include "Connection.h"

#include <sys/socket.h>

#include "CaptionText.h"
#include "HttpForwardWorker.h"
#include "TextFormat.h"
#include "UrlText.h"

CConnection::CConnection()
{
    for (int slot = 0; slot < kServerSockets; ++slot)
        m_aServerSockets[slot].SetSlot(slot);
    // Only RMC is on in a new record; the other five sentences start off.
    m_oSentences.m_bRmc = true;
}

CConnection::CConnection(const std::string& name) : CConnection()
{
    m_sName = name;
}

CConnection::~CConnection()
{
    // No client may be handed to a server socket that is going away.
    m_oServerListener.Stop();
    // Ends the forwarding thread before the members it reads are destroyed.
    StopHttpForwarding();
}

void CConnection::SetComSettings(unsigned comPort, unsigned baudRate, unsigned dataBits, double stopBits, char parity)
{
    m_nComPort = comPort;
    m_nBaudRate = baudRate;
    m_nDataBits = dataBits;
    m_dStopBits = stopBits;
    m_cParity = parity;
    // Storing COM settings also turns the record into a serial connection.
    m_nType = CONN_SERIAL;
}

namespace {

// Opens the log, appends the text and closes the log again.
bool AppendToLog(CLogFile& log, const std::string& path, const std::string& text)
{
    // An empty path returns false before the log object is touched.
    if (path.empty())
        return false;
    log.SetReadOnly(false);
    if (log.Open(path) != LOGFILE_OK)
        return false;
    log.Write(text);
    log.Close();
    return true;
}

} // namespace

bool CConnection::LogRaw(const std::string& text)
{
    // The three logs share one lock, so two appends on one connection never overlap, even to
    // different logs.
    std::lock_guard<std::mutex> lock(m_oLogLock);
    return AppendToLog(m_oRawLog, m_sRawLogPath, text);
}

bool CConnection::LogParsed(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_oLogLock);
    return AppendToLog(m_oParsedLog, m_sParsedLogPath, text);
}

bool CConnection::LogCombined(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_oLogLock);
    return AppendToLog(m_oCombinedLog, m_sCombinedLogPath, text);
}

void CConnection::SetLogPaths(const std::string& raw, const std::string& parsed, const std::string& combined)
{
    // Taking the append lock means no append sees a half-replaced set of paths.
    std::lock_guard<std::mutex> lock(m_oLogLock);
    m_sRawLogPath = raw;
    m_sParsedLogPath = parsed;
    m_sCombinedLogPath = combined;
}

namespace {

std::string RawCaption(const CaptionParts& parts)
{
    const std::string name(parts.name);
    const auto at = [&name](std::string_view after) { return name + "@" + std::string(after); };
    switch (parts.kind) {
    case CONN_SERIAL:
        return StringFormat("%s@COM%u", name.c_str(), parts.comPort);
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
        return at(std::string(parts.serverIp) + ":" + std::string(parts.port));
    case CONN_TCP_SERVER:
        return "TCPIPServer@" + name + ":" + std::string(parts.port);
    case CONN_ANDROID:
        if (parts.marvosk)
            return at("Marvosk");
        // substr gives the whole text when the identifier is shorter than four characters.
        return at(parts.bluetoothUuid.substr(0, 4));
    case CONN_HTTP:
        // The caption is shown everywhere; a password typed into the server
        // text must not be.
        return at(RemoveUrlUserInfo(parts.httpServer));
    case CONN_UDP_SERVER:
    default:
        return "UDPServer@" + name + ":" + std::string(parts.port);
    }
}

} // namespace

std::string MakeConnectionCaption(const CaptionParts& parts)
{
    // Captions become log file names: no "/" (an HTTP server given with its
    // scheme) and no control characters.
    return MakeSafeCaption(RawCaption(parts));
}

std::string MakeConnectionCaption(const CConnection& connection)
{
    // The parts hold string_views, so the server text is copied here to stay alive until the
    // caption has been built.
    const std::string httpServer = connection.GetHttpServer();
    CaptionParts parts;
    parts.name = connection.m_sName;
    parts.kind = connection.m_nType.load();
    parts.comPort = connection.m_nComPort;
    parts.serverIp = connection.m_sServerIp;
    parts.port = connection.m_sPort;
    parts.marvosk = connection.m_bMarvosk;
    parts.bluetoothUuid = connection.m_sBluetoothUuid;
    parts.httpServer = httpServer;
    return MakeConnectionCaption(parts);
}
