#include "NmeaMessage.h"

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
    if (!time.IsValid())
        return std::string(received);
    return time.Format("%I:%M.%S %p");
}
