#pragma once
// The rules of the COM port customisation dialog, without any window: the
// bounds of its three numeric fields, the reading of its four texts at OK,
// the rate and data bits it hands on (those a serial line opens with, by
// the rule of ConnectionValues.h), and the messages of mapping a device to
// a COM number.
//
// Threads: plain functions on values.

#include <string>
#include <string_view>

#include "serial/SerialDevice.h"

// The notice of every numeric field whose number reaches its bound.
inline constexpr char kInvalidBaudRateNotice[] = "Please enter the valid Baudrate.";

enum class CustomizeField { BaudRate, DataBits, LoopInterval };

// The text a numeric field is set back to when its digits (digits only)
// reach the field's bound (baud rate and loop interval 1000000), or, for the
// data bits (one digit), give no serial line's data bits (5 to 8); empty
// while they pass, and for an empty field. Each reset text passes its own
// check.
std::string CustomizeFieldReset(CustomizeField field, std::string_view digits);

// The four texts of the dialog as numbers; an empty or non-numeric field
// gives 0.
struct ComPortCustomization {
    std::string portName;
    unsigned baudRate = 0;
    int dataBits = 0;
    unsigned loopInterval = 0;
};
ComPortCustomization ReadCustomization(std::string_view portName, std::string_view baudRate,
                                       std::string_view dataBits, std::string_view loopInterval);

// Whether OK may hand the values on: a rate and data bits a serial line
// opens with. A field left empty reads as 0 and fails; OK then shows the
// fields' notice (kInvalidBaudRateNotice) and the dialog stays open.
bool IsUsableCustomization(const ComPortCustomization& values);

// The error text of a device that could not be mapped to a COM number;
// empty for ComLinkResult::Linked.
std::string ComLinkMessage(ComLinkResult result, const std::string& devicePath, int error);
