#include "ConfigAdmission.h"

#include <algorithm>
#include <climits>

#include "CaptionText.h"
#include "ConfigText.h"
#include "TextFormat.h"

namespace {

// The kind of a connection_type text; false for an unknown one.
bool KindOfTypeName(std::string_view text, ConnectionType& kind)
{
    for (std::size_t k = 0; k < kConnectionTypeNames.size(); ++k) {
        if (text == kConnectionTypeNames[k]) {
            kind = static_cast<ConnectionType>(k);
            return true;
        }
    }
    return false;
}

unsigned ReadUnsigned(std::string_view text)
{
    const long long number = ReadConfigNumber(text);
    return number < 0 ? 0u : static_cast<unsigned>(std::min<long long>(number, UINT_MAX));
}

CaptionParts PartsOf(const StoredConnection& stored)
{
    CaptionParts parts;
    parts.name = stored.m_sName;
    parts.kind = stored.m_nType;
    parts.comPort = stored.m_nComPort;
    parts.serverIp = stored.m_sServerIp;
    parts.port = stored.m_sPort;
    parts.marvosk = stored.m_bMarvosk;
    parts.bluetoothUuid = stored.m_sBluetoothUuid;
    parts.httpServer = stored.m_sHttpServer;
    return parts;
}

// A server's port: its number, or the text when it holds none.
std::string ServerPortKey(const StoredConnection& stored)
{
    return stored.m_nComPort != 0 ? StringFormat("%u", stored.m_nComPort) : stored.m_sPort;
}

} // namespace

std::optional<StoredConnection> AdmitConnection(const ConnectionEntry& entry, AdmittedConnections& admitted,
                                                std::string& reason)
{
    const auto refuse = [&reason](std::string why) {
        reason = std::move(why);
        return std::nullopt;
    };
    const auto& texts = entry.m_aTexts;
    const auto text = [&texts](ConfigChild child) { return texts[child].value_or(std::string_view()); };

    if (admitted.m_nCount >= kMaxLoadedConnections)
        return refuse(StringFormat("the file holds more than %zu connections", kMaxLoadedConnections));
    if (entry.m_sName.empty())
        return refuse("it has no name");
    if (!IsValidElementName(entry.m_sName))
        return refuse("its name is not a valid XML element name");

    StoredConnection stored;
    stored.m_sName = entry.m_sName;
    if (!texts[CHILD_CONNECTION_TYPE])
        return refuse("its connection_type has no text");
    if (!KindOfTypeName(*texts[CHILD_CONNECTION_TYPE], stored.m_nType))
        return refuse(StringFormat("its connection_type \"%s\" is unknown",
                                   ShownConfigText(*texts[CHILD_CONNECTION_TYPE]).c_str()));
    const ConnectionType kind = stored.m_nType;
    const bool server = kind == CONN_TCP_SERVER || kind == CONN_UDP_SERVER;
    stored.m_bServerMode = server;

    // The values, each kept at its default where the file holds no text.
    if (texts[CHILD_CAPTION])
        stored.m_sCaption = *texts[CHILD_CAPTION];
    if (texts[CHILD_MARVOSK])
        stored.m_bMarvosk = *texts[CHILD_MARVOSK] == "YES";
    if (texts[CHILD_BLUETOOTH_UUID])
        stored.m_sBluetoothUuid = *texts[CHILD_BLUETOOTH_UUID];
    if (texts[CHILD_ANDROID_DATA_FORMAT])
        stored.m_bAndroidNmea = *texts[CHILD_ANDROID_DATA_FORMAT] == "NMEA";
    if (texts[CHILD_BAUD_RATE])
        stored.m_nBaudRate = ReadUnsigned(text(CHILD_BAUD_RATE));
    if (texts[CHILD_DATA_BITS])
        stored.m_nDataBits = ReadUnsigned(text(CHILD_DATA_BITS));
    if (texts[CHILD_STOP_BITS])
        stored.m_dStopBits = text(CHILD_STOP_BITS) == "1.5" ? 1.5 : ReadUnsigned(text(CHILD_STOP_BITS));
    if (!text(CHILD_PARITY).empty())
        stored.m_cParity = text(CHILD_PARITY)[0];
    if (texts[CHILD_SERVER_IP])
        stored.m_sServerIp = *texts[CHILD_SERVER_IP];
    if (texts[CHILD_PORT]) {
        stored.m_sPort = *texts[CHILD_PORT];
        stored.m_nComPort = ReadUnsigned(stored.m_sPort);
    }
    if (texts[CHILD_HTTP_SERVER_ADDRESS])
        stored.m_sHttpServer = *texts[CHILD_HTTP_SERVER_ADDRESS];
    if (texts[CHILD_HTTP_SERVER_PAGE])
        stored.m_sHttpPage = *texts[CHILD_HTTP_SERVER_PAGE];
    if (texts[CHILD_HTTP_METHOD])
        stored.m_bHttpPost = *texts[CHILD_HTTP_METHOD] == "GET" ? 0 : 1;
    if (texts[CHILD_HTTP_NMEA_OR_URL])
        stored.m_bHttpNmea = *texts[CHILD_HTTP_NMEA_OR_URL] == "NMEA";
    // connection_state is not restored: a loaded connection starts disconnected.

    if (kind == CONN_SERIAL && (stored.m_nComPort < kMinComPort || stored.m_nComPort > kMaxComPort))
        return refuse(StringFormat("its COM port \"%s\" is not a number from %u to %u",
                                   ShownConfigText(stored.m_sPort).c_str(), kMinComPort, kMaxComPort));
    if (!IsUsableCaption(stored.m_sCaption))
        stored.m_sCaption = MakeConnectionCaption(PartsOf(stored));

    // Clashes with the connections admitted before it.
    if (admitted.m_names.contains(stored.m_sName))
        return refuse("an earlier connection has the same name");
    if (kind == CONN_SERIAL && admitted.m_comPorts.contains(stored.m_nComPort))
        return refuse(StringFormat("COM%u is used by an earlier connection", stored.m_nComPort));
    const std::pair<int, std::string> serverPort{kind, ServerPortKey(stored)};
    if (server && admitted.m_serverPorts.contains(serverPort))
        return refuse(StringFormat("port %s is used by an earlier %s", ShownConfigText(stored.m_sPort).c_str(),
                                   kind == CONN_TCP_SERVER ? "TCP/IP server" : "UDP server"));
    if (admitted.m_captions.contains(stored.m_sCaption)) {
        std::string made = MakeConnectionCaption(PartsOf(stored));
        if (admitted.m_captions.contains(made))
            return refuse("an earlier connection has the same caption");
        stored.m_sCaption = std::move(made);
    }

    ++admitted.m_nCount;
    admitted.m_names.insert(stored.m_sName);
    admitted.m_captions.insert(stored.m_sCaption);
    if (kind == CONN_SERIAL)
        admitted.m_comPorts.insert(stored.m_nComPort);
    if (server)
        admitted.m_serverPorts.insert(serverPort);
    return stored;
}
