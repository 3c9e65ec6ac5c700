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
    StopHttpForwarding();
}

void CConnection::SetComSettings(unsigned comPort, unsigned baudRate, unsigned dataBits, double stopBits, char parity)
{
    m_nComPort = comPort;
    m_nBaudRate = baudRate;
    m_nDataBits = dataBits;
    m_dStopBits = stopBits;
    m_cParity = parity;
    m_nType = CONN_SERIAL;
}

namespace {

// Opens the log, appends the text and closes the log again.
bool AppendToLog(CLogFile& log, const std::string& path, const std::string& text)
{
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
    std::lock_guard<std::mutex> lock(m_oLogLock);
    m_sRawLogPath = raw;
    m_sParsedLogPath = parsed;
    m_sCombinedLogPath = combined;
}

namespace {

std::string RawCaption(const CConnection& connection)
{
    const std::string& name = connection.m_sName;
    switch (connection.m_nType.load()) {
    case CONN_SERIAL:
        return StringFormat("%s@COM%u", name.c_str(), connection.m_nComPort);
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
        return StringFormat("%s@%s:%s", name.c_str(), connection.m_sServerIp.c_str(), connection.m_sPort.c_str());
    case CONN_TCP_SERVER:
        return StringFormat("TCPIPServer@%s:%s", name.c_str(), connection.m_sPort.c_str());
    case CONN_ANDROID:
        if (connection.m_bMarvosk)
            return StringFormat("%s@%s", name.c_str(), "Marvosk");
        return StringFormat("%s@%s", name.c_str(), connection.m_sBluetoothUuid.substr(0, 4).c_str());
    case CONN_HTTP:
        // The caption is shown everywhere; a password typed into the server
        // text must not be.
        return StringFormat("%s@%s", name.c_str(), RemoveUrlUserInfo(connection.GetHttpServer()).c_str());
    case CONN_UDP_SERVER:
    default:
        return StringFormat("UDPServer@%s:%s", name.c_str(), connection.m_sPort.c_str());
    }
}

} // namespace

std::string MakeConnectionCaption(const CConnection& connection)
{
    // Captions become log file names: no "/" (an HTTP server given with its
    // scheme) and no control characters.
    return MakeSafeCaption(RawCaption(connection));
}
