#pragma once
// The text of one NMEA 0183 sentence with field access, checksum and typed
// readers and appenders.
//
// Field 0 is the address field starting at index 1; fields are separated by
// "," and "*", so the checksum digits form the field after the last data
// field. A field ends at ",", "*", a NUL character or the end of the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CalendarTime.h"

class CNmeaPosition;

enum NmeaChecksumState {
    CHECKSUM_MISSING = 0,
    CHECKSUM_BAD = 1,
    CHECKSUM_GOOD = 2,
};

// Hexadecimal text of at least four upper-case digits ("%04lX").
std::string NmeaHexText(unsigned long value);
// Reads hexadecimal text as sscanf("%lx") does; 0 when no digit can be read.
unsigned long NmeaHexValue(std::string_view text);

class CNmeaSentence {
public:
    CNmeaSentence() = default;
    explicit CNmeaSentence(std::string text) : m_sText(std::move(text)) {}
    CNmeaSentence(const CNmeaSentence& other) : m_sText(other.m_sText) {}
    CNmeaSentence& operator=(const CNmeaSentence& other)
    {
        if (this != &other)
            AssignSentence(other);
        return *this;
    }
    virtual ~CNmeaSentence() = default;

    virtual int ReadStatus(int field) const;
    virtual uint8_t ComputeChecksum() const;
    virtual int ReadMode(int field) const;
    virtual double ReadDouble(int field) const;
    virtual int ReadEastWest(int field) const;
    virtual std::string FieldText(int field) const;
    virtual void AppendChecksum();
    virtual int CountFields() const;
    virtual int ReadInt(int field) const;
    virtual NmeaChecksumState ChecksumState(int field) const;
    virtual int ReadLeftRight(int field) const;
    virtual int ReadNorthSouth(int field) const;
    virtual int ReadReference(int field) const;
    virtual CalendarTime ReadTime(int field) const;
    virtual int ReadTransducerType(int field) const;
    virtual CNmeaSentence& AssignText(std::string_view text);
    virtual CNmeaSentence& AssignSentence(const CNmeaSentence& other);
    virtual CNmeaSentence& AppendTransducerType(int code);
    virtual CNmeaSentence& AppendTime(const CalendarTime& time);
    virtual CNmeaSentence& AppendNorthSouth(int code);
    virtual CNmeaSentence& AppendStatus(int code);
    virtual CNmeaSentence& AppendLatLong(const CNmeaPosition& position);
    virtual CNmeaSentence& AppendEastWest(int code);
    virtual CNmeaSentence& AppendMode(int code);
    virtual CNmeaSentence& AppendInt(int value);
    virtual CNmeaSentence& AppendDouble(double value);
    virtual CNmeaSentence& AppendText(std::string_view text);

    std::string GetText() const { return m_sText; }
    const std::string& Text() const { return m_sText; }

    // The field's text without a copy; valid until the text changes.
    std::string_view FieldView(int field) const
    {
        // The usual case, a data field of an indexed text, stays inline.
        const size_t n = static_cast<size_t>(field);
        if (field > 0 && m_bAnalysed && !m_bHasNul && n <= m_separators.size()) {
            const size_t start = m_separators[n - 1] + 1;
            const size_t end = n < m_separators.size() ? m_separators[n] : m_sText.size();
            return start < end ? std::string_view(m_sText.data() + start, end - start) : std::string_view();
        }
        return FieldViewIndexed(field);
    }

private:
    void Changed();
    // One pass over the text: the separator positions, the number of data
    // fields and the checksum, kept until the text changes.
    void Analyse() const
    {
        if (!m_bAnalysed)
            AnalyseText();
    }
    void AnalyseText() const;
    // FieldView for every case: the address field, a text not yet
    // analysed, fields cut short by a NUL, absent fields.
    std::string_view FieldViewIndexed(int field) const;

    std::string m_sText;

    // Positions of the separators after index 0, so that reading field n
    // never rescans the fields before it.
    mutable std::vector<uint32_t> m_separators;
    mutable bool m_bAnalysed = false;
    mutable bool m_bHasNul = false;
    mutable int m_fieldCount = 0;
    mutable uint8_t m_checksum = 0;
};

// Read access to the data fields of a received sentence: a field at or beyond
// the checksum field (CountFields() + 1) reads as empty, so the checksum
// digits are never taken for data and extra fields of longer sentences are
// simply never asked for.
class CNmeaDataFields {
public:
    explicit CNmeaDataFields(const CNmeaSentence& sentence)
        : m_sentence(sentence), m_count(sentence.CountFields())
    {
    }

    const CNmeaSentence& Sentence() const { return m_sentence; }
    int Count() const { return m_count; }
    bool Has(int field) const { return field >= 0 && field <= m_count; }

    std::string FieldText(int field) const { return Has(field) ? m_sentence.FieldText(field) : std::string(); }
    std::string_view FieldView(int field) const { return Has(field) ? m_sentence.FieldView(field) : std::string_view(); }
    int ReadStatus(int field) const { return Has(field) ? m_sentence.ReadStatus(field) : 0; }
    int ReadMode(int field) const { return Has(field) ? m_sentence.ReadMode(field) : 0; }
    double ReadDouble(int field) const { return Has(field) ? m_sentence.ReadDouble(field) : 0.0; }
    int ReadEastWest(int field) const { return Has(field) ? m_sentence.ReadEastWest(field) : 0; }
    int ReadInt(int field) const { return Has(field) ? m_sentence.ReadInt(field) : 0; }
    int ReadLeftRight(int field) const { return Has(field) ? m_sentence.ReadLeftRight(field) : 0; }
    int ReadNorthSouth(int field) const { return Has(field) ? m_sentence.ReadNorthSouth(field) : 0; }
    int ReadReference(int field) const { return Has(field) ? m_sentence.ReadReference(field) : 0; }
    int ReadTransducerType(int field) const { return Has(field) ? m_sentence.ReadTransducerType(field) : 0; }
    // An absent field reads like an empty one: the current time.
    CalendarTime ReadTime(int field) const { return Has(field) ? m_sentence.ReadTime(field) : CalendarTime::Now(); }

private:
    const CNmeaSentence& m_sentence;
    int m_count;
};
