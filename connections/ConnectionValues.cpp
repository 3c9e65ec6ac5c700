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

namespace {

// The values in the order of ConnectionValue.
constexpr ConnectionValue kValueOrder[] = {ConnectionValue::BaudRate, ConnectionValue::DataBits,
                                           ConnectionValue::StopBits, ConnectionValue::Parity,
                                           ConnectionValue::ComPort,  ConnectionValue::Port};

// Whether the value is outside the range a connection of its kind may
// store.
bool IsFaultyStoredValue(ConnectionValue value, const ConnectionValues& values)
{
    switch (value) {
    case ConnectionValue::None:
        return false;
    case ConnectionValue::BaudRate:
        return values.baudRate < 0 || values.baudRate > kMaxBaudRate;
    case ConnectionValue::DataBits:
        return values.dataBits < 0 || values.dataBits > kMaxStoredDataBits;
    case ConnectionValue::StopBits: {
        const double stop = values.stopBits;
        return stop != 0.0 && stop != 1.0 && stop != 1.5 && stop != 2.0;
    }
    case ConnectionValue::Parity:
        return !IsParityLetter(values.parity);
    case ConnectionValue::ComPort:
        return values.kind == CONN_SERIAL && (values.comPort < kMinComPort || values.comPort > kMaxComPort);
    case ConnectionValue::Port:
        return IsClientOrServer(values.kind) && !NetworkPortOf(values.port);
    }
    return false;
}

// Whether a serial line's setting is one no line opens with.
bool IsFaultyLineValue(ConnectionValue value, long long baudRate, long long dataBits, double stopBits, char parity)
{
    switch (value) {
    case ConnectionValue::BaudRate:
        return baudRate < kMinBaudRate || baudRate > kMaxBaudRate;
    case ConnectionValue::DataBits:
        return dataBits < kMinDataBits || dataBits > kMaxDataBits;
    case ConnectionValue::StopBits:
        return stopBits != 1.0 && stopBits != 1.5 && stopBits != 2.0;
    case ConnectionValue::Parity:
        return !IsParityLetter(parity);
    default:
        return false;
    }
}

} // namespace

ConnectionValue SerialLineFault(long long baudRate, long long dataBits, double stopBits, char parity)
{
    for (const ConnectionValue value : kValueOrder) {
        if (IsFaultyLineValue(value, baudRate, dataBits, stopBits, parity))
            return value;
    }
    return ConnectionValue::None;
}

std::string SerialLineFaultText(long long baudRate, long long dataBits, double stopBits, char parity)
{
    return SerialValueFaultText(SerialLineFault(baudRate, dataBits, stopBits, parity), baudRate, dataBits, stopBits,
                                parity);
}

std::string SerialValueFaultText(ConnectionValue value, long long baudRate, long long dataBits, double stopBits,
                                 char parity)
{
    if (!IsFaultyLineValue(value, baudRate, dataBits, stopBits, parity))
        return {};
    switch (value) {
    case ConnectionValue::BaudRate:
        return StringFormat("The baud rate %lld is not a number from %u to %u: no serial line has it.", baudRate,
                            kMinBaudRate, kMaxBaudRate);
    case ConnectionValue::DataBits:
        return StringFormat("The data bits %lld are not a number from %u to %u: no serial line has them.", dataBits,
                            kMinDataBits, kMaxDataBits);
    case ConnectionValue::StopBits:
        return StringFormat("The stop bits %g are not 1, 1.5 or 2: no serial line has them.", stopBits);
    case ConnectionValue::Parity:
        return StringFormat("The parity \"%s\" is not one of %s: no serial line has it.",
                            ShownConfigText(std::string_view(&parity, 1)).c_str(), kParityLetters);
    default:
        return {};
    }
}

ConnectionValue FirstFaultyValue(const ConnectionValues& values)
{
    for (const ConnectionValue value : kValueOrder) {
        if (IsFaultyStoredValue(value, values))
            return value;
    }
    return ConnectionValue::None;
}

ConnectionValue FirstFaultyNewValue(const ConnectionValues& values, const std::function<bool(ConnectionValue)>& kept)
{
    for (const ConnectionValue value : kValueOrder) {
        if (IsFaultyStoredValue(value, values))
            return value;
        if (kept && kept(value))
            continue;
        if (values.kind == CONN_SERIAL &&
            IsFaultyLineValue(value, values.baudRate, values.dataBits, values.stopBits, values.parity))
            return value;
    }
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
        return StringFormat("a number from 0 to %u", kMaxStoredDataBits);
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
