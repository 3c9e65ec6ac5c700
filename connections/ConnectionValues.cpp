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

bool IsClientOrServer(ConnectionType kind)
{
    return kind == CONN_TCP_CLIENT || kind == CONN_UDP_CLIENT || kind == CONN_TCP_SERVER || kind == CONN_UDP_SERVER;
}

ConnectionValue FirstFaultyValue(const ConnectionValues& values)
{
    if (values.baudRate < 0 || values.baudRate > kMaxBaudRate)
        return ConnectionValue::BaudRate;
    if (values.dataBits < 0 || values.dataBits > kMaxDataBits)
        return ConnectionValue::DataBits;
    const double stop = values.stopBits;
    if (stop != 0.0 && stop != 1.0 && stop != 1.5 && stop != 2.0)
        return ConnectionValue::StopBits;
    if (values.parity == '\0' || std::string_view(kParityLetters).find(values.parity) == std::string_view::npos)
        return ConnectionValue::Parity;
    if (values.kind == CONN_SERIAL && (values.comPort < kMinComPort || values.comPort > kMaxComPort))
        return ConnectionValue::ComPort;
    if (IsClientOrServer(values.kind) && !NetworkPortOf(values.port))
        return ConnectionValue::Port;
    return ConnectionValue::None;
}

std::string AllowedValuesText(ConnectionValue value)
{
    switch (value) {
    case ConnectionValue::None:
        return {};
    case ConnectionValue::BaudRate:
        return StringFormat("a number from 0 to %u", kMaxBaudRate);
    case ConnectionValue::DataBits:
        return StringFormat("a number from 0 to %u", kMaxDataBits);
    case ConnectionValue::StopBits:
        return "0, 1, 1.5 or 2";
    case ConnectionValue::Parity:
        return StringFormat("one of %s", kParityLetters);
    case ConnectionValue::ComPort:
        return StringFormat("a number from %u to %u", kMinComPort, kMaxComPort);
    case ConnectionValue::Port:
        return "a number from 1 to 65535 or the name of a known service";
    }
    return {};
}
