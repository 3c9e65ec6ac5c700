#include "ConnectionValues.h"

#include "ConfigLayout.h"
#include "ConfigText.h"
#include "TextFormat.h"
#include "net/PortText.h"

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

std::optional<ConnectionType> ConnectionKindOf(std::string_view text)
{
    for (std::size_t k = 0; k < kConnectionTypeNames.size(); ++k) {
        if (text == kConnectionTypeNames[k])
            return static_cast<ConnectionType>(k);
    }
    return std::nullopt;
}

long long ConnectionNumber(std::string_view text)
{
    long long number = 0;
    ReadLeadingInteger(text, number);
    return number;
}

std::optional<std::uint16_t> NetworkPortOf(std::string_view text)
{
    return PortNumberOf(text);
}

namespace {

bool IsParityLetter(char parity)
{
    return parity != '\0' && std::string_view(kParityLetters).find(parity) != std::string_view::npos;
}

} // namespace

bool IsClientOrServer(ConnectionType kind)
{
    return kind == CONN_TCP_CLIENT || kind == CONN_UDP_CLIENT || kind == CONN_TCP_SERVER || kind == CONN_UDP_SERVER;
}

ConnectionValue SerialLineFault(long long baudRate, long long dataBits, double stopBits, char parity)
{
    if (baudRate < kMinBaudRate || baudRate > kMaxBaudRate)
        return ConnectionValue::BaudRate;
    if (dataBits < kMinDataBits || dataBits > kMaxDataBits)
        return ConnectionValue::DataBits;
    if (stopBits != 1.0 && stopBits != 1.5 && stopBits != 2.0)
        return ConnectionValue::StopBits;
    if (!IsParityLetter(parity))
        return ConnectionValue::Parity;
    return ConnectionValue::None;
}

ConnectionValue FirstFaultyValue(const ConnectionValues& values)
{
    if (values.kind == CONN_SERIAL) {
        const ConnectionValue line =
            SerialLineFault(values.baudRate, values.dataBits, values.stopBits, values.parity);
        if (line != ConnectionValue::None)
            return line;
        if (values.comPort < kMinComPort || values.comPort > kMaxComPort)
            return ConnectionValue::ComPort;
        return ConnectionValue::None;
    }
    if (values.baudRate < 0 || values.baudRate > kMaxBaudRate)
        return ConnectionValue::BaudRate;
    if (values.dataBits < 0 || values.dataBits > kMaxStoredDataBits)
        return ConnectionValue::DataBits;
    const double stop = values.stopBits;
    if (stop != 0.0 && stop != 1.0 && stop != 1.5 && stop != 2.0)
        return ConnectionValue::StopBits;
    if (!IsParityLetter(values.parity))
        return ConnectionValue::Parity;
    if (IsClientOrServer(values.kind) && !NetworkPortOf(values.port))
        return ConnectionValue::Port;
    return ConnectionValue::None;
}

std::string AllowedValuesText(ConnectionValue value, ConnectionType kind)
{
    const bool serial = kind == CONN_SERIAL;
    switch (value) {
    case ConnectionValue::None:
        return {};
    case ConnectionValue::BaudRate:
        return StringFormat("a number from %u to %u", serial ? kMinBaudRate : 0u, kMaxBaudRate);
    case ConnectionValue::DataBits:
        return StringFormat("a number from %u to %u", serial ? kMinDataBits : 0u,
                            serial ? kMaxDataBits : kMaxStoredDataBits);
    case ConnectionValue::StopBits:
        return serial ? "1, 1.5 or 2" : "0, 1, 1.5 or 2";
    case ConnectionValue::Parity:
        return StringFormat("one of %s", kParityLetters);
    case ConnectionValue::ComPort:
        return StringFormat("a number from %u to %u", kMinComPort, kMaxComPort);
    case ConnectionValue::Port:
        return "a number from 1 to 65535 or the name of a known service";
    }
    return {};
}
