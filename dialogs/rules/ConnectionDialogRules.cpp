#include "ConnectionDialogRules.h"

#include <cctype>

#include "CaptionText.h"
#include "ComPort.h"
#include "ConnectionValues.h"
#include "TextFormat.h"

namespace {

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text after the first `mark`; empty when there is none.
std::string_view AfterFirst(std::string_view text, char mark)
{
    const std::size_t at = text.find(mark);
    return at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
}

bool IsServerType(ConnectionType type)
{
    return type == CONN_TCP_SERVER || type == CONN_UDP_SERVER;
}

// The form's values that have a range, as the connection it configures
// would hold them (the port as the "%d" text the dialog stores).
ConnectionValues FormValues(const ConnectionForm& form, const std::string& portText)
{
    ConnectionValues values;
    if (form.page == ConnectionPage::Serial) {
        ConnectionDialogResult serial;
        ReadSerialSettings(form, serial);
        values.kind = CONN_SERIAL;
        values.comPort = serial.m_nComPort;
        values.baudRate = serial.m_nBaudRate;
        values.dataBits = serial.m_nDataBits;
        values.stopBits = serial.m_dStopBits;
        values.parity = serial.m_cParity;
    } else if (form.page == ConnectionPage::Network) {
        values.kind = NetworkConnectionType(form);
        values.port = portText;
    } else {
        values.kind = form.page == ConnectionPage::Http ? CONN_HTTP : CONN_ANDROID;
    }
    return values;
}

// Whether the user left the field of a value as the dialog showed it.
bool IsUnchanged(ConnectionValue value, const ConnectionForm& form, const ConnectionForm& shown)
{
    switch (value) {
    case ConnectionValue::None:
        return true;
    case ConnectionValue::BaudRate:
        return form.baudRate == shown.baudRate;
    case ConnectionValue::DataBits:
        return form.dataBits == shown.dataBits;
    case ConnectionValue::StopBits:
        return form.stopBits == shown.stopBits;
    case ConnectionValue::Parity:
        return form.parity == shown.parity;
    case ConnectionValue::ComPort:
        return form.comPort == shown.comPort;
    case ConnectionValue::Port:
        return form.port == shown.port;
    }
    return false;
}

// The stored value where the user left its field as the dialog showed it,
// else the one the field gives now.
template <typename Field, typename Value>
Value Kept(const Field& now, const Field& before, const Value& stored, const Value& given)
{
    return now == before ? stored : given;
}

} // namespace

std::string HttpServerMessage()
{
    return StringFormat("Please enter Server Address like '%s'.", ConnectionForm::kExampleHttpServer);
}

std::string TrimConnectionName(std::string_view name)
{
    while (!name.empty() && IsBlank(name.back()))
        name.remove_suffix(1);
    while (!name.empty() && IsBlank(name.front()))
        name.remove_prefix(1);
    return std::string(name);
}

bool IsValidConnectionName(std::string_view name)
{
    if (!name.empty() && IsDigit(name.front()))
        return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !IsDigit(c) && c != '_')
            return false;
    }
    return true;
}

ConnectionConflict FindConnectionConflict(const ConnectionForm& form, std::span<const CConnection* const> connections,
                                          const CConnection* excluded)
{
    const std::string name = TrimConnectionName(form.name);
    const std::string port = StringFormat("%d", form.port);
    // The server as an Http connection's caption shows it.
    ConnectionDialogResult http;
    http.m_nType = CONN_HTTP;
    http.m_sHttpServer = form.httpServer;
    const std::string httpCaption = NewConnectionCaption(http);
    const std::string_view httpServer = AfterFirst(httpCaption, '@');
    for (const CConnection* connection : connections) {
        if (connection == nullptr || connection == excluded)
            continue;
        const ConnectionType type = connection->m_nType.load();
        const std::string& caption = connection->m_sCaption;
        if (connection->m_sName == name)
            return CONFLICT_NAME;
        // A serial connection and a server are also compared by the number
        // they hold, which their caption may not show (a caption kept from
        // the file, a port stored as " 5005" or a service name): the file
        // keeps only one connection per COM port and one server per port.
        if (type == CONN_SERIAL && form.page == ConnectionPage::Serial &&
            (AfterFirst(caption, '@') == form.comPort || connection->m_nComPort == ComPortNumber(form.comPort)))
            return CONFLICT_COM_PORT;
        if (type == CONN_ANDROID && form.page == ConnectionPage::Android) {
            const bool marvosk = connection->m_bMarvosk.load();
            if (marvosk && form.marvosk)
                return CONFLICT_MARVOSK;
            if (!marvosk && !form.marvosk && connection->m_sBluetoothUuid == form.uuid)
                return CONFLICT_BLUETOOTH_UUID;
        }
        if (type == CONN_HTTP && form.page == ConnectionPage::Http && AfterFirst(caption, '@') == httpServer)
            return CONFLICT_HTTP_ADDRESS;
        if (IsServerType(type) && form.page == ConnectionPage::Network && form.server &&
            (AfterFirst(caption, ':') == port || NetworkPortOf(connection->m_sPort) == form.port))
            return CONFLICT_SERVER_PORT;
    }
    return CONFLICT_NONE;
}

std::string ConflictMessage(ConnectionConflict conflict, ConnectionAction action, int port)
{
    const bool add = action == ConnectionAction::Add;
    switch (conflict) {
    case CONFLICT_NONE:
        return std::string();
    case CONFLICT_NAME:
        return "This connection name already exists. Please enter other name.";
    case CONFLICT_COM_PORT:
        return "The same COM Port connection exists in workspace. Please try other COM Port.";
    case CONFLICT_SERVER_PORT:
        if (add)
            return StringFormat("The configured Server @ Port %d exists in workspace. Please try other Port.", port);
        return "The configured Server exists in workspace. Please try other IP or Port.";
    case CONFLICT_MARVOSK:
        return "Only one Andorid Marvosk connection can exist in workspace. It is already configured.";
    case CONFLICT_BLUETOOTH_UUID:
        return "The same Bluetooth UUID connection exists in workspace. Please try other UUID.";
    case CONFLICT_HTTP_ADDRESS:
        if (add)
            return "The same Http connection exists in workspace. Please try other Http Address.";
        return "The same Http Address exists in workspace. Please try other Http Address.";
    }
    return std::string();
}

std::string CheckBeforeAction(ConnectionAction action, const ConnectionForm& form,
                              std::span<const CConnection* const> connections, const CConnection* excluded,
                              const ConnectionForm* shown)
{
    const std::string name = TrimConnectionName(form.name);
    if (name.empty())
        return ConnectionMessages::kEnterName;
    if (!IsValidConnectionName(name))
        return ConnectionMessages::kSpecialCharacter;
    const ConnectionConflict conflict = FindConnectionConflict(form, connections, excluded);
    if (conflict != CONFLICT_NONE)
        return ConflictMessage(conflict, action, form.port);
    if (form.page == ConnectionPage::Http) {
        if (form.httpServer.empty())
            return HttpServerMessage();
        if (form.httpPage.empty())
            return ConnectionMessages::kHttpPage;
    }
    // What a connection may hold, as the configuration file admits it, so
    // that what the dialog accepts loads again, and, for a serial
    // connection, settings a line opens with. An edit keeps a value the
    // user left as the dialog showed it.
    const std::string portText = StringFormat("%d", form.port);
    const ConnectionValues values = FormValues(form, portText); // views portText
    const auto kept = [&form, shown](ConnectionValue value) {
        return shown != nullptr && IsUnchanged(value, form, *shown);
    };
    const ConnectionValue fault = FirstFaultyNewValue(values, kept);
    switch (fault) {
    case ConnectionValue::None:
        return std::string();
    case ConnectionValue::Port:
        return form.server ? ConnectionMessages::kServerPortZero : ConnectionMessages::kClientFailed;
    case ConnectionValue::ComPort:
        return ComPortOpenErrorText(form.name, COMPORT_ERR_OPEN);
    case ConnectionValue::BaudRate:
    case ConnectionValue::DataBits:
    case ConnectionValue::StopBits:
    case ConnectionValue::Parity:
        return ComPortOpenErrorText(
            form.name, COMPORT_ERR_BUILD_DCB,
            SerialValueFaultText(fault, values.baudRate, values.dataBits, values.stopBits, values.parity));
    }
    return std::string();
}

NameCheckAnswer CheckConnectionName(std::string_view typedName, std::span<const CConnection* const> connections,
                                    const CConnection* excluded)
{
    if (typedName.empty())
        return {true, ConnectionMessages::kEnterName};
    if (!IsValidConnectionName(typedName))
        return {true, ConnectionMessages::kSpecialCharacter};
    for (const CConnection* connection : connections) {
        if (connection != nullptr && connection != excluded && connection->m_sName == typedName)
            return {true, ConnectionMessages::kNameExists};
    }
    return {false, ConnectionMessages::kNameFree};
}

unsigned WholeNumber(std::string_view text)
{
    unsigned long value = 0;
    for (const char c : text) {
        if (!IsDigit(c))
            break;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 0xFFFFFFFFul)
            return 0xFFFFFFFFu;
    }
    return static_cast<unsigned>(value);
}

double DecimalNumber(std::string_view text)
{
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '.'))
        return 0.0;
    return TextToDouble(std::string(text).c_str());
}

unsigned ComPortNumber(std::string_view text)
{
    return text.size() > 3 ? WholeNumber(text.substr(3)) : 0;
}

char ParityChar(std::string_view label)
{
    if (label == "Odd")
        return 'O';
    if (label == "Even")
        return 'E';
    if (label == "Mark")
        return 'M';
    if (label == "Space")
        return 'S';
    return 'N';
}

const char* ParityLabel(char parity)
{
    switch (parity) {
    case 'E': return "Even";
    case 'M': return "Mark";
    case 'N': return "None";
    case 'O': return "Odd";
    case 'S': return "Space";
    default: return nullptr;
    }
}

std::string StopBitsText(double stopBits)
{
    return StringFormat("%1.1f", stopBits);
}

std::string StopBitsChoiceText(double stopBits)
{
    return StringFormat("%g", stopBits);
}

ConnectionType NetworkConnectionType(const ConnectionForm& form)
{
    if (form.server)
        return form.udp ? CONN_UDP_SERVER : CONN_TCP_SERVER;
    return form.udp ? CONN_UDP_CLIENT : CONN_TCP_CLIENT;
}

void ReadSerialSettings(const ConnectionForm& form, ConnectionDialogResult& result)
{
    result.m_nComPort = ComPortNumber(form.comPort);
    result.m_nBaudRate = WholeNumber(form.baudRate);
    result.m_nDataBits = WholeNumber(form.dataBits);
    result.m_dStopBits = DecimalNumber(form.stopBits);
    result.m_cParity = ParityChar(form.parity);
}

void ReadClientSettings(const ConnectionForm& form, ConnectionDialogResult& result)
{
    result.m_sServerIp = form.serverIp;
    result.m_sPort = StringFormat("%d", form.port);
}

void ReadHttpSettings(const ConnectionForm& form, ConnectionDialogResult& result)
{
    result.m_sHttpServer = form.httpServer;
    result.m_sHttpPage = form.httpPage;
    result.m_bHttpPost = form.httpPost;
    result.m_bHttpNmea = form.httpNmea;
}

void ReadAndroidSettings(const ConnectionForm& form, ConnectionDialogResult& result)
{
    result.m_bMarvosk = form.marvosk;
    result.m_bAndroidNmea = form.androidNmea;
    result.m_sBluetoothUuid = form.uuid;
}

void ApplyDialogResult(const ConnectionDialogResult& result, CConnection& connection)
{
    connection.m_sName = result.m_sName;
    connection.m_nType = result.m_nType;
    switch (result.m_nType) {
    case CONN_SERIAL:
        connection.SetComSettings(result.m_nComPort, result.m_nBaudRate, result.m_nDataBits, result.m_dStopBits,
                                  result.m_cParity);
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        connection.SetServerIp(result.m_sServerIp);
        connection.SetPortText(result.m_sPort);
        connection.m_bServerMode = IsServerType(result.m_nType);
        break;
    case CONN_ANDROID:
        connection.m_bMarvosk = result.m_bMarvosk;
        connection.m_bAndroidNmea = result.m_bAndroidNmea;
        connection.SetBluetoothUuid(result.m_sBluetoothUuid);
        break;
    case CONN_HTTP:
        connection.SetHttpServer(result.m_sHttpServer);
        connection.SetHttpPage(result.m_sHttpPage);
        connection.m_bHttpPost = result.m_bHttpPost ? 1 : 0;
        connection.m_bHttpNmea = result.m_bHttpNmea;
        break;
    }
    connection.m_sCaption = MakeConnectionCaption(connection);
}

std::string NewConnectionCaption(const ConnectionDialogResult& result)
{
    CConnection connection;
    ApplyDialogResult(result, connection);
    return connection.m_sCaption;
}

ConnectionForm FormFromConnection(const CConnection& connection, ConnectionForm form)
{
    form.name = connection.m_sName;
    switch (connection.m_nType.load()) {
    case CONN_SERIAL:
        form.page = ConnectionPage::Serial;
        form.comPort = StringFormat("COM%u", connection.m_nComPort);
        form.dataBits = StringFormat("%u", connection.m_nDataBits);
        form.baudRate = StringFormat("%u", connection.m_nBaudRate);
        form.stopBits = StopBitsChoiceText(connection.m_dStopBits);
        if (const char* label = ParityLabel(connection.m_cParity))
            form.parity = label;
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        form.page = ConnectionPage::Network;
        form.server = IsServerType(connection.m_nType.load());
        form.udp = connection.m_nType.load() != CONN_TCP_CLIENT && connection.m_nType.load() != CONN_TCP_SERVER;
        form.serverIp = connection.m_sServerIp;
        form.port = NetworkPortOf(connection.m_sPort).value_or(0);
        break;
    case CONN_ANDROID:
        form.page = ConnectionPage::Android;
        form.marvosk = connection.m_bMarvosk.load();
        if (!form.marvosk)
            form.uuid = connection.m_sBluetoothUuid;
        form.androidNmea = connection.m_bAndroidNmea.load();
        break;
    case CONN_HTTP:
        form.page = ConnectionPage::Http;
        form.httpNmea = connection.m_bHttpNmea.load();
        form.httpPost = connection.m_bHttpPost.load() != 0;
        form.httpServer = connection.GetHttpServer();
        form.httpPage = connection.GetHttpPage();
        break;
    }
    return form;
}

std::string ApplyConnectionEdits(const ConnectionForm& form, const ConnectionForm& shown, CConnection& connection)
{
    const std::string name = TrimConnectionName(form.name);
    const ConnectionType type = connection.m_nType.load();
    ConnectionDialogResult settings;
    switch (type) {
    case CONN_SERIAL:
        ReadSerialSettings(form, settings);
        connection.SetComSettings(
            Kept(form.comPort, shown.comPort, connection.m_nComPort, settings.m_nComPort),
            Kept(form.baudRate, shown.baudRate, connection.m_nBaudRate, settings.m_nBaudRate),
            Kept(form.dataBits, shown.dataBits, connection.m_nDataBits, settings.m_nDataBits),
            Kept(form.stopBits, shown.stopBits, connection.m_dStopBits, settings.m_dStopBits),
            Kept(form.parity, shown.parity, connection.m_cParity, settings.m_cParity));
        connection.m_bServerMode = false;
        connection.m_sName = name;
        connection.m_sCaption = MakeSafeCaption(StringFormat("%s@COM%u", name.c_str(), connection.m_nComPort));
        if (connection.m_pComPort != nullptr)
            connection.m_pComPort->SetName(connection.m_sCaption);
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        ReadClientSettings(form, settings);
        // The fields show what a record may hold in other forms (a port
        // stored as " 8081" or "http", an address longer than the field):
        // what the user did not change is written back as it is.
        connection.SetServerIp(Kept(form.serverIp, shown.serverIp, connection.m_sServerIp, settings.m_sServerIp));
        connection.SetPortText(Kept(form.port, shown.port, connection.m_sPort, settings.m_sPort));
        connection.m_bServerMode = IsServerType(type);
        connection.m_sName = name;
        connection.m_sCaption = MakeSafeCaption(
            StringFormat("%s@%s:%s", name.c_str(), connection.m_sServerIp.c_str(), connection.m_sPort.c_str()));
        if (IsServerType(type))
            connection.SetServerSocketNames(connection.m_sCaption);
        else if (connection.m_pSocket != nullptr)
            connection.m_pSocket->SetName(connection.m_sCaption);
        break;
    case CONN_HTTP:
        ReadHttpSettings(form, settings);
        connection.SetHttpServer(settings.m_sHttpServer);
        connection.SetHttpPage(settings.m_sHttpPage);
        connection.m_bHttpPost = settings.m_bHttpPost ? 1 : 0;
        connection.m_bHttpNmea = settings.m_bHttpNmea;
        connection.m_sName = name;
        connection.m_sCaption = MakeConnectionCaption(connection);
        break;
    case CONN_ANDROID:
        ReadAndroidSettings(form, settings);
        connection.m_bMarvosk = settings.m_bMarvosk;
        connection.m_bAndroidNmea = settings.m_bAndroidNmea;
        connection.SetBluetoothUuid(settings.m_sBluetoothUuid);
        connection.m_sName = name;
        connection.m_sCaption = MakeConnectionCaption(connection);
        break;
    }
    return connection.m_sCaption;
}
