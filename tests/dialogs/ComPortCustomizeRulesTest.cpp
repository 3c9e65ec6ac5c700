// The COM port customisation dialog's rules without a window: the bounds of
// its numeric fields, the reading of its texts and the messages of a device
// that cannot be mapped.

#include <cerrno>

#include <gtest/gtest.h>

#include "ComPortCustomizeRules.h"

TEST(ComPortCustomizeRules, ANumberAtItsFieldsBoundResetsTheField)
{
    const struct {
        CustomizeField field;
        const char* digits;
        const char* reset;
    } cases[] = {
        {CustomizeField::BaudRate, "999999", ""},
        {CustomizeField::BaudRate, "1000000", "256000"},
        {CustomizeField::BaudRate, "99999999999999999999999", "256000"},
        {CustomizeField::BaudRate, "", ""},
        // Data bits: those of a serial line, 5 to 8.
        {CustomizeField::DataBits, "", ""},
        {CustomizeField::DataBits, "0", "8"},
        {CustomizeField::DataBits, "4", "8"},
        {CustomizeField::DataBits, "5", ""},
        {CustomizeField::DataBits, "8", ""},
        {CustomizeField::DataBits, "9", "8"},
        {CustomizeField::DataBits, "10", "8"},
        {CustomizeField::LoopInterval, "999999", ""},
        {CustomizeField::LoopInterval, "1000000", "1000"},
    };
    for (const auto& c : cases) {
        const std::string reset = CustomizeFieldReset(c.field, c.digits);
        EXPECT_EQ(reset, c.reset) << c.digits;
        if (!reset.empty()) {
            EXPECT_EQ(CustomizeFieldReset(c.field, reset), "") << "the reset text passes its own check";
        }
    }
}

TEST(ComPortCustomizeRules, TextsReadAsNumbersAndEmptyAsZero)
{
    ComPortCustomization read = ReadCustomization("/dev/ttyUSB0", "9600", "8", "1000");
    EXPECT_EQ(read.portName, "/dev/ttyUSB0");
    EXPECT_EQ(read.baudRate, 9600u);
    EXPECT_EQ(read.dataBits, 8);
    EXPECT_EQ(read.loopInterval, 1000u);

    read = ReadCustomization("", "", "", "");
    EXPECT_EQ(read.portName, "");
    EXPECT_EQ(read.baudRate, 0u);
    EXPECT_EQ(read.dataBits, 0);
    EXPECT_EQ(read.loopInterval, 0u);
}

// OK hands on only a rate and data bits that a line opens with; an empty
// field reads as 0 and is refused.
TEST(ComPortCustomizeRules, OkTakesOnlyARateAndDataBitsOfALine)
{
    const struct {
        const char* baudRate;
        const char* dataBits;
        bool usable;
    } cases[] = {
        {"9600", "8", true},  {"1", "5", true},    {"999999", "8", true}, {"14400", "7", true},
        {"", "8", false},     {"0", "8", false},   {"9600", "", false},   {"9600", "4", false},
        {"9600", "9", false}, {"1000000", "8", false},
    };
    for (const auto& c : cases) {
        const ComPortCustomization read = ReadCustomization("/dev/ttyUSB0", c.baudRate, c.dataBits, "1000");
        EXPECT_EQ(IsUsableCustomization(read), c.usable) << c.baudRate << " " << c.dataBits;
    }
}

TEST(ComPortCustomizeRules, EveryFailedMappingSaysWhy)
{
    EXPECT_EQ(ComLinkMessage(ComLinkResult::Linked, "/dev/ttyUSB0", 0), "");
    EXPECT_EQ(ComLinkMessage(ComLinkResult::NotSerialDevice, "", 0),
              "Please enter the device path of the COM Port, such as /dev/ttyUSB0.");
    EXPECT_EQ(ComLinkMessage(ComLinkResult::NotSerialDevice, "/etc/passwd", 0),
              "'/etc/passwd' is not a serial device. Please enter the path of a serial device, such as /dev/ttyUSB0.");
    EXPECT_EQ(ComLinkMessage(ComLinkResult::NoFreeNumber, "/dev/ttyUSB0", 0),
              "Every COM Port number up to COM256 is in use. Please remove a COM link that is no longer needed from "
              "the working folder.");
    EXPECT_EQ(ComLinkMessage(ComLinkResult::LinkFailed, "/dev/ttyUSB0", EACCES),
              "Could not map '/dev/ttyUSB0' to a COM Port: Permission denied.");
}
