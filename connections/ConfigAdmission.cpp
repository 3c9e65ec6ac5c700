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

// A number child: its number in value when it has a text (a child without
// one keeps the value). False with reason set when the number is outside
// lowest to highest.
template <typename Number>
bool ReadNumberChild(const ConnectionEntry& entry, ConfigChild child, long long lowest, long long highest,
                     Number& value, std::string& reason)
{
    const std::optional<std::string_view>& text = entry.m_aTexts[child];
    if (!text)
        return true;
    const long long number = ReadConfigNumber(*text);
    if (number < lowest || number > highest) {
        reason = StringFormat("its %s \"%s\" is not a number from %lld to %lld", kConfigChildren[child].name,
                              ShownConfigText(*text).c_str(), lowest, highest);
        return false;
    }
    value = static_cast<Number>(number);
    return true;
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

} // namespace

std::string ConnectionNameFault(std::string_view name)
{
    if (name.empty())
        return "it has no name";
    if (!IsValidUtf8(name))
        return "its name is not valid UTF-8";
    if (!IsValidElementName(name))
        return "its name is not a valid XML element name";
    return {};
}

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
    if (!KindOfTypeName(*texts[CHILD_CONNECTION_TYPE], stored.m_nType))
        return refuse(StringFormat("its connection_type \"%s\" is unknown",
                                   ShownConfigText(*texts[CHILD_CONNECTION_TYPE]).c_str()));
    const ConnectionType kind = stored.m_nType;
    const bool server = kind == CONN_TCP_SERVER || kind == CONN_UDP_SERVER;
    stored.m_bServerMode = server;

    // 3. The values, each kept at its default where the file holds no text;
    // a number outside its field's range refuses the connection.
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
    if (!ReadNumberChild(entry, CHILD_BAUD_RATE, 0, kMaxBaudRate, stored.m_nBaudRate, reason) ||
        !ReadNumberChild(entry, CHILD_DATA_BITS, 0, kMaxDataBits, stored.m_nDataBits, reason))
        return std::nullopt;
    if (text(CHILD_STOP_BITS) == "1.5") {
        stored.m_dStopBits = 1.5;
    } else if (!ReadNumberChild(entry, CHILD_STOP_BITS, 0, 2, stored.m_dStopBits, reason)) {
        reason = StringFormat("its stop_bits \"%s\" is not 0, 1, 1.5 or 2",
                              ShownConfigText(text(CHILD_STOP_BITS)).c_str());
        return std::nullopt;
    }
    if (!text(CHILD_PARITY).empty()) {
        stored.m_cParity = text(CHILD_PARITY)[0];
        if (std::string_view(kParityLetters).find(stored.m_cParity) == std::string_view::npos)
            return refuse(StringFormat("its parity \"%s\" is not one of %s",
                                       ShownConfigText(text(CHILD_PARITY)).c_str(), kParityLetters));
    }
    if (texts[CHILD_SERVER_IP])
        stored.m_sServerIp = *texts[CHILD_SERVER_IP];
    if (texts[CHILD_PORT])
        stored.m_sPort = *texts[CHILD_PORT];
    // The port's number: the COM number of a serial connection, the port of a
    // client or server; a Bluetooth connection stores "NA", an HTTP one
    // nothing of use.
    const long long port = ReadConfigNumber(stored.m_sPort);
    const auto portOutside = [&](long long lowest, long long highest) {
        return StringFormat("its %s \"%s\" is not a number from %lld to %lld",
                            kind == CONN_SERIAL ? "COM port" : "port", ShownConfigText(stored.m_sPort).c_str(),
                            lowest, highest);
    };
    if (kind == CONN_SERIAL && (port < kMinComPort || port > kMaxComPort))
        return refuse(portOutside(kMinComPort, kMaxComPort));
    if (kind >= CONN_TCP_CLIENT && kind <= CONN_UDP_SERVER && (port < kMinNetworkPort || port > kMaxNetworkPort))
        return refuse(portOutside(kMinNetworkPort, kMaxNetworkPort));
    stored.m_nComPort = port >= 0 && port <= UINT_MAX ? static_cast<unsigned>(port) : 0;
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
    const std::pair<int, unsigned> serverPort{kind, stored.m_nComPort};
    if (server && admitted.m_serverPorts.contains(serverPort))
        return refuse(StringFormat("port %u is used by an earlier %s", stored.m_nComPort,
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
