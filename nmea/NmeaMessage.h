#pragma once
// Base of every sentence class. A sentence class (CNmea + mnemonic) holds the
// fields of its sentence and follows one shape:
//   - the constructor sets the mnemonic and calls Clear; the talker stays "--";
//   - Parse first tests the checksum with CheckChecksum, then reads every
//     field through CNmeaDataFields by its number, and returns 1;
//   - Compose calls the base Compose ("$" + talker + mnemonic), appends one
//     field per member in sentence order, then AppendChecksum, and returns 1;
//   - Assign copies every field.
// Failures are reported by result 0 and the error text, never by exceptions.

#include <string>
#include <string_view>

#include "CalendarTime.h"
#include "NmeaSentence.h"

class CNmeaParser;

class CNmeaMessage {
public:
    explicit CNmeaMessage(std::string mnemonic) : m_sMnemonic(std::move(mnemonic)) {}
    CNmeaMessage(const CNmeaMessage&) = default;
    CNmeaMessage& operator=(const CNmeaMessage&) = default;
    virtual ~CNmeaMessage() = default;

    virtual void Clear() = 0;
    virtual int Parse(const CNmeaSentence& sentence) = 0;
    // The plain-English description: what AppendDescription writes.
    virtual std::string Describe() const
    {
        std::string text;
        AppendDescription(text);
        return text;
    }
    // Appends the description to `out`; the kinds that describe themselves
    // override it, the others append nothing.
    virtual void AppendDescription(std::string& out) const { (void)out; }
    virtual void SetError(const std::string& reason) { m_sError = m_sMnemonic + ", " + reason; }
    virtual void SetOwner(CNmeaParser* owner) { m_pOwner = owner; }
    virtual int Compose(CNmeaSentence& sentence) const;

    const std::string& GetTalker() const { return m_sTalker; }
    void SetTalker(const std::string& talker) { m_sTalker = talker; }
    const std::string& GetMnemonic() const { return m_sMnemonic; }
    const std::string& GetError() const { return m_sError; }
    CNmeaParser* GetOwner() const { return m_pOwner; }

protected:
    // The checksum test every Parse starts with. The checksum is the field
    // after the "*" (CountFields() + 1), so sentences with extra or missing
    // data fields are judged by their real checksum. A bad checksum sets
    // "Invalid Checksum"; a missing one is accepted unless `required`, when it
    // sets "Missing Checksum". Returns 1 when parsing may go on.
    int CheckChecksum(const CNmeaSentence& sentence, bool required = false);

private:
    CNmeaParser* m_pOwner = nullptr;
    std::string m_sTalker = "--";
    std::string m_sError;
    std::string m_sMnemonic;
};

// A sentence time as the descriptions show it, "%I:%M.%S %p" (12:35.19 PM);
// a time that could not be built (such as a date out of the calendar's
// range) shows the time text as it was received.
std::string NmeaTimeDescription(const CalendarTime& time, std::string_view received);
void AppendTimeDescription(std::string& out, const CalendarTime& time, std::string_view received);
