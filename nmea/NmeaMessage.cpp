#include "NmeaMessage.h"

#include <ctime>

int CNmeaMessage::Compose(CNmeaSentence& sentence) const
{
    sentence.AssignText("$" + m_sTalker + m_sMnemonic);
    return 1;
}

int CNmeaMessage::CheckChecksum(const CNmeaSentence& sentence, bool required)
{
    switch (sentence.ChecksumState(sentence.CountFields() + 1)) {
    case CHECKSUM_BAD:
        SetError("Invalid Checksum");
        return 0;
    case CHECKSUM_MISSING:
        if (required) {
            SetError("Missing Checksum");
            return 0;
        }
        return 1;
    case CHECKSUM_GOOD:
        break;
    }
    return 1;
}


std::string NmeaTimeDescription(const CalendarTime& time, std::string_view received)
{
    std::string text;
    AppendTimeDescription(text, time, received);
    return text;
}

void AppendTimeDescription(std::string& out, const CalendarTime& time, std::string_view received)
{
    std::tm t{};
    if (!time.Local(t)) {
        out += received;
        return;
    }
    // "%I:%M.%S %p" in the "C" locale.
    const auto twoDigits = [&out](int value) {
        out += static_cast<char>('0' + value / 10 % 10);
        out += static_cast<char>('0' + value % 10);
    };
    twoDigits(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12);
    out += ':';
    twoDigits(t.tm_min);
    out += '.';
    twoDigits(t.tm_sec);
    out += t.tm_hour < 12 ? " AM" : " PM";
}
