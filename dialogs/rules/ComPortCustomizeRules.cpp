#include "ComPortCustomizeRules.h"

#include <algorithm>

#include "ConnectionValues.h"
#include "SystemError.h"
#include "TextFormat.h"

namespace {

// The digits as a number, saturating at the largest unsigned long.
unsigned long DigitsValue(std::string_view digits)
{
    unsigned long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            break;
        const unsigned long digit = static_cast<unsigned long>(c - '0');
        if (value > (~0ul - digit) / 10)
            return ~0ul;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::string CustomizeFieldReset(CustomizeField field, std::string_view digits)
{
    const unsigned long value = DigitsValue(digits);
    switch (field) {
    case CustomizeField::BaudRate:
        return value > kMaxBaudRate ? "256000" : "";
    case CustomizeField::DataBits:
        return !digits.empty() && (value < kMinDataBits || value > kMaxDataBits) ? "8" : "";
    case CustomizeField::LoopInterval:
        return value >= 1000000 ? "1000" : "";
    }
    return std::string();
}

ComPortCustomization ReadCustomization(std::string_view portName, std::string_view baudRate,
                                       std::string_view dataBits, std::string_view loopInterval)
{
    ComPortCustomization result;
    result.portName = std::string(portName);
    result.baudRate = static_cast<unsigned>(std::min<unsigned long>(DigitsValue(baudRate), ~0u));
    result.dataBits = TextToInt(dataBits);
    result.loopInterval = static_cast<unsigned>(std::min<unsigned long>(DigitsValue(loopInterval), ~0u));
    return result;
}

bool IsUsableCustomization(const ComPortCustomization& values)
{
    // The customisation gives no stop bits or parity: those of the Serial
    // Port page, which a line always opens with, stand in.
    return SerialLineFault(values.baudRate, values.dataBits, 1.0, 'N') == ConnectionValue::None;
}

std::string ComLinkMessage(ComLinkResult result, const std::string& devicePath, int error)
{
    switch (result) {
    case ComLinkResult::Linked:
        return std::string();
    case ComLinkResult::NotSerialDevice:
        if (devicePath.empty())
            return "Please enter the device path of the COM Port, such as /dev/ttyUSB0.";
        return StringFormat("'%s' is not a serial device. Please enter the path of a serial device, such as "
                            "/dev/ttyUSB0.",
                            devicePath.c_str());
    case ComLinkResult::NoFreeNumber:
        return StringFormat("Every COM Port number up to COM%d is in use. Please remove a COM link that is no "
                            "longer needed from the working folder.",
                            kMaxLinkedComPort);
    case ComLinkResult::LinkFailed:
        return StringFormat("Could not map '%s' to a COM Port: %s.", devicePath.c_str(),
                            SystemErrorText(error).c_str());
    }
    return std::string();
}
