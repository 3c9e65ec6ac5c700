#pragma once
// The common base of the sentence classes whose sentence is a fixed list of
// fields, and of the groups of fields that repeat inside a sentence.
//
// Such a class declares its members with their field numbers and names them
// once more, in order, in a field layout in its group's source file
// (NmeaFieldLayout.h): which field each member comes from, how it is read and
// written, the unit letter written after it, and whether Clear leaves it
// alone. Clear, Parse, Compose and Assign follow from that list, so a class
// writes code only for what is its own (a description, an unusual Parse).
//
// Parse tests the checksum as every sentence class does (CheckChecksum: a
// bad one fails with "Invalid Checksum", a missing one is accepted unless the
// layout requires it) and then reads the fields through CNmeaDataFields, so a
// field at or beyond the checksum reads empty. A failed Parse changes nothing.
//
// Threads: none of its own; an object is used by one thread at a time.

#include "NmeaMessage.h"
#include "NmeaSentence.h"

template <class Derived>
class CNmeaFieldMessage : public CNmeaMessage {
public:
    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    int Compose(CNmeaSentence& sentence) const override;
    // Copies the members of the layout; never the talker, mnemonic, error text or owner.
    Derived& Assign(const Derived& other);

protected:
    // The mnemonic is the layout's.
    CNmeaFieldMessage();
    // For a class shared by several kinds that differ only in their mnemonic.
    explicit CNmeaFieldMessage(const char* mnemonic);
};

// A group of fields inside a sentence, read from consecutive fields starting
// at a first field number that the sentence gives.
template <class Derived>
class CNmeaFieldGroup {
public:
    CNmeaFieldGroup() = default;
    CNmeaFieldGroup(const CNmeaFieldGroup&) = default;
    CNmeaFieldGroup& operator=(const CNmeaFieldGroup&) = default;
    virtual ~CNmeaFieldGroup() = default;

    virtual void Clear();
    virtual void Parse(int first, const CNmeaDataFields& fields);
    virtual void Compose(CNmeaSentence& sentence) const;
    virtual Derived& Assign(const Derived& other);

    void Parse(int first, const CNmeaSentence& sentence) { Parse(first, CNmeaDataFields(sentence)); }
};
