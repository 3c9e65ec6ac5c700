#include "ConfigAdmission.h"

#include <algorithm>

#include "CaptionText.h"
#include "ConfigText.h"
#include "TextFormat.h"

namespace {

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

    // 1. No more than kMaxLoadedConnections from one file.
    if (admitted.m_nCount >= kMaxLoadedConnections)
        return refuse(StringFormat("the file holds more than %zu connections", kMaxLoadedConnections));

    // 2. A name that can be written back, and a known kind.
    if (std::string fault = ConnectionNameFault(entry.m_sName); !fault.empty())
        return refuse(std::move(fault));
    StoredConnection stored;
    stored.m_sName = entry.m_sName;
    if (!texts[CHILD_CONNECTION_TYPE])
        return refuse("its connection_type has no text");
    const std::optional<ConnectionType> named = ConnectionKindOf(*texts[CHILD_CONNECTION_TYPE]);
    if (!named)
        return refuse(StringFormat("its connection_type \"%s\" is unknown",
                                   ShownConfigText(*texts[CHILD_CONNECTION_TYPE]).c_str()));
    stored.m_nType = *named;
    const ConnectionType kind = stored.m_nType;
    const bool server = kind == CONN_TCP_SERVER || kind == CONN_UDP_SERVER;
    stored.m_bServerMode = server;

    // 3. The values, each kept at its default where the file holds no text;
    // a value the connection may not hold refuses it.
    if (texts[CHILD_CAPTION]) {
        if (!IsValidUtf8(*texts[CHILD_CAPTION]))
            return refuse("its caption is not valid UTF-8");
        stored.m_sCaption = *texts[CHILD_CAPTION];
    }
    if (texts[CHILD_MARVOSK])
        stored.m_bMarvosk = *texts[CHILD_MARVOSK] == "YES";
    if (texts[CHILD_BLUETOOTH_UUID])
        stored.m_sBluetoothUuid = *texts[CHILD_BLUETOOTH_UUID];
    if (texts[CHILD_ANDROID_DATA_FORMAT])
        stored.m_bAndroidNmea = *texts[CHILD_ANDROID_DATA_FORMAT] == "NMEA";
    if (texts[CHILD_SERVER_IP])
        stored.m_sServerIp = *texts[CHILD_SERVER_IP];
    if (texts[CHILD_PORT])
        stored.m_sPort = *texts[CHILD_PORT];

    ConnectionValues values;
    values.kind = kind;
    values.baudRate = texts[CHILD_BAUD_RATE] ? ConnectionNumber(*texts[CHILD_BAUD_RATE]) : stored.m_nBaudRate;
    values.dataBits = texts[CHILD_DATA_BITS] ? ConnectionNumber(*texts[CHILD_DATA_BITS]) : stored.m_nDataBits;
    if (texts[CHILD_STOP_BITS]) // "1.5" or a whole number
        values.stopBits = *texts[CHILD_STOP_BITS] == "1.5"
                              ? 1.5
                              : static_cast<double>(ConnectionNumber(*texts[CHILD_STOP_BITS]));
    if (!text(CHILD_PARITY).empty())
        values.parity = text(CHILD_PARITY)[0];
    // The port text holds the COM number of a serial connection and the
    // port of a client or server (read as the sockets read it); a Bluetooth
    // connection stores "NA", an HTTP one nothing of use.
    values.comPort = ConnectionNumber(stored.m_sPort);
    values.port = stored.m_sPort;
    const ConnectionValue fault = FirstFaultyValue(values);
    if (fault != ConnectionValue::None) {
        const ConfigChild child = fault == ConnectionValue::BaudRate   ? CHILD_BAUD_RATE
                                  : fault == ConnectionValue::DataBits ? CHILD_DATA_BITS
                                  : fault == ConnectionValue::StopBits ? CHILD_STOP_BITS
                                  : fault == ConnectionValue::Parity   ? CHILD_PARITY
                                                                       : CHILD_PORT;
        return refuse(StringFormat("its %s \"%s\" is not %s",
                                   fault == ConnectionValue::ComPort ? "COM port" : kConfigChildren[child].name,
                                   ShownConfigText(text(child)).c_str(), AllowedValuesText(fault).c_str()));
    }
    stored.m_nBaudRate = static_cast<unsigned>(values.baudRate);
    stored.m_nDataBits = static_cast<unsigned>(values.dataBits);
    stored.m_dStopBits = values.stopBits;
    stored.m_cParity = values.parity;
    // A serial connection's COM number; the port of a client or server is
    // its text alone.
    if (kind == CONN_SERIAL)
        stored.m_nComPort = static_cast<unsigned>(values.comPort);
    if (texts[CHILD_HTTP_SERVER_ADDRESS])
        stored.m_sHttpServer = *texts[CHILD_HTTP_SERVER_ADDRESS];
    if (texts[CHILD_HTTP_SERVER_PAGE])
        stored.m_sHttpPage = *texts[CHILD_HTTP_SERVER_PAGE];
    if (texts[CHILD_HTTP_METHOD])
        stored.m_bHttpPost = *texts[CHILD_HTTP_METHOD] == "GET" ? 0 : 1;
    if (texts[CHILD_HTTP_NMEA_OR_URL])
        stored.m_bHttpNmea = *texts[CHILD_HTTP_NMEA_OR_URL] == "NMEA";
    // connection_state is not restored: a loaded connection starts
    // disconnected.

    // 4. A caption that cannot name a log file is made anew.
    if (!IsUsableCaption(stored.m_sCaption))
        stored.m_sCaption = MakeConnectionCaption(PartsOf(stored));

    // 5. No clash with a connection admitted before it; a caption taken
    // already is made anew once.
    if (admitted.m_names.contains(stored.m_sName))
        return refuse("an earlier connection has the same name");
    if (kind == CONN_SERIAL && admitted.m_comPorts.contains(stored.m_nComPort))
        return refuse(StringFormat("COM%u is used by an earlier connection", stored.m_nComPort));
    const std::pair<int, unsigned> serverPort{kind, server ? *NetworkPortOf(stored.m_sPort) : 0u};
    if (server && admitted.m_serverPorts.contains(serverPort))
        return refuse(StringFormat("port %u is used by an earlier %s", serverPort.second,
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
