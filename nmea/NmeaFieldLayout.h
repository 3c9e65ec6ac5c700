#pragma once
// Field layouts: the members of a sentence class or field group listed once,
// in field order, with how each is read and written. The generic Clear,
// Parse, Compose and Assign of CNmeaFieldMessage and CNmeaFieldGroup walk
// the list. Only the sources of the sentence groups include this header;
// each gives a class its layout by specialising NmeaLayout and then
// instantiates the class's base:
//
//   template <>
//   constexpr auto NmeaLayout<CNmeaBOD>()
//   {
//       return Fields("BOD", Real(1, &CNmeaBOD::m_dBearingTrue, "T"), ...);
//   }
//   template class CNmeaFieldMessage<CNmeaBOD>;
//
// The group's header declares the same instantiation extern, so that no
// other source builds the operations (without the layout) again:
//
//   extern template class CNmeaFieldMessage<CNmeaBOD>;
//
// A field number of a sentence layout counts from the address field (0); a
// field number of a group layout counts from the group's first field.
//
// Readers go through CNmeaDataFields, so a field absent from the sentence or
// standing at or beyond its checksum reads as empty: 0, 0.0, code 0 or "".

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

#include "CalendarTime.h"
#include "NmeaFieldMessage.h"
#include "NmeaPosition.h"
#include "NmeaSentence.h"

// The layout of a class; specialised for every class that derives from
// CNmeaFieldMessage or CNmeaFieldGroup.
template <class T>
constexpr auto NmeaLayout();

namespace nmea_layout {

enum class ChecksumRule {
    Optional,  // a missing checksum is accepted
    Required,  // a missing checksum fails with "Missing Checksum"
    NotTested, // any checksum, or none, is accepted
};

template <class... F>
struct MessageLayout {
    const char* mnemonic;
    ChecksumRule rule;
    std::tuple<F...> fields;
};

template <class... F>
struct GroupLayout {
    std::tuple<F...> fields;
};

// A sentence of the mnemonic whose checksum may be missing.
template <class... F>
constexpr MessageLayout<F...> Fields(const char* mnemonic, F... fields)
{
    return {mnemonic, ChecksumRule::Optional, std::tuple<F...>(fields...)};
}

template <class... F>
constexpr MessageLayout<F...> Fields(const char* mnemonic, ChecksumRule rule, F... fields)
{
    return {mnemonic, rule, std::tuple<F...>(fields...)};
}

template <class... F>
constexpr GroupLayout<F...> Group(F... fields)
{
    return {std::tuple<F...>(fields...)};
}

// The fixed text written after a value (a unit letter such as "T"); never read.
inline void AppendUnit(CNmeaSentence& sentence, const char* unit)
{
    if (unit != nullptr)
        sentence.AppendText(unit);
}

// Field kinds. Each reads its member from field `first + field`, writes it,
// clears it and copies it.

template <class C>
struct RealField {
    int field;
    double C::*member;
    const char* unit;
    void Clear(C& c) const { c.*member = 0.0; }
    void Read(C& c, const CNmeaDataFields& f, int first) const { c.*member = f.ReadDouble(first + field); }
    void Write(const C& c, CNmeaSentence& s) const
    {
        s.AppendDouble(c.*member);
        AppendUnit(s, unit);
    }
    void Copy(C& c, const C& o) const { c.*member = o.*member; }
};

// A whole number read with ReadInt and kept in M (int, or a 16-bit type
// that keeps the low 16 bits); written as a plain decimal number.
template <class C, class M>
struct IntField {
    int field;
    M C::*member;
    const char* unit;
    void Clear(C& c) const { c.*member = 0; }
    void Read(C& c, const CNmeaDataFields& f, int first) const
    {
        c.*member = static_cast<M>(f.ReadInt(first + field));
    }
    void Write(const C& c, CNmeaSentence& s) const
    {
        s.AppendInt(static_cast<int>(c.*member));
        AppendUnit(s, unit);
    }
    void Copy(C& c, const C& o) const { c.*member = o.*member; }
};

// A whole number read with ReadInt, kept and written as a double.
template <class C>
struct IntAsRealField {
    int field;
    double C::*member;
    void Clear(C& c) const { c.*member = 0.0; }
    void Read(C& c, const CNmeaDataFields& f, int first) const { c.*member = f.ReadInt(first + field); }
    void Write(const C& c, CNmeaSentence& s) const { s.AppendDouble(c.*member); }
    void Copy(C& c, const C& o) const { c.*member = o.*member; }
};

// A whole number of which only low to high count: anything else reads 0,
// and 0 is written as an empty field.
template <class C>
struct RangeField {
    int field;
    int C::*member;
    int low;
    int high;
    bool InRange(int v) const { return v >= low && v <= high; }
    void Clear(C& c) const { c.*member = 0; }
    void Read(C& c, const CNmeaDataFields& f, int first) const
    {
        const int v = f.ReadInt(first + field);
        c.*member = InRange(v) ? v : 0;
    }
    void Write(const C& c, CNmeaSentence& s) const
    {
        if (InRange(c.*member))
            s.AppendInt(c.*member);
        else
            s.AppendText("");
    }
    void Copy(C& c, const C& o) const { c.*member = o.*member; }
};

using FieldReader = int (CNmeaDataFields::*)(int) const;
using CodeAppender = CNmeaSentence& (CNmeaSentence::*)(int);

// The code of the letter of a field, compared whole and case-sensitive: the
// letter's place in `letters` + 1, 0 for any other text.
inline int LetterPlace(std::string_view text, const char* letters)
{
    if (text.size() != 1 || text[0] == '\0')
        return 0;
    const char* at = std::strchr(letters, text[0]);
    return at == nullptr ? 0 : static_cast<int>(at - letters) + 1;
}

// A letter held as a code. It is read by the sentence's typed reader when
// there is one, else by its place in `letters`; it is written by the
// sentence's typed appender when there is one, else as the letter of the
// code from `letters`, an empty field for any other code.
template <class C>
struct CodeField {
    int field;
    int C::*member;
    FieldReader reader;
    CodeAppender appender;
    const char* letters;
    const char* unit;
    void Clear(C& c) const { c.*member = 0; }
    void Read(C& c, const CNmeaDataFields& f, int first) const
    {
        c.*member = reader != nullptr ? (f.*reader)(first + field) : LetterPlace(f.FieldView(first + field), letters);
    }
    void Write(const C& c, CNmeaSentence& s) const
    {
        if (appender != nullptr) {
            (s.*appender)(c.*member);
        } else {
            const int code = c.*member;
            const bool known = code >= 1 && static_cast<size_t>(code) <= std::strlen(letters);
            s.AppendText(known ? std::string_view(letters + code - 1, 1) : std::string_view());
        }
        AppendUnit(s, unit);
    }
    void Copy(C& c, const C& o) const { c.*member = o.*member; }
};

template <class C>
struct TextField {
    int field;
    std::string C::*member;
    void Clear(C& c) const { (c.*member).clear(); }
    void Read(C& c, const CNmeaDataFields& f, int first) const { (c.*member).assign(f.FieldView(first + field)); }
    void Write(const C& c, CNmeaSentence& s) const { s.AppendText(c.*member); }
    void Copy(C& c, const C& o) const { c.*member = o.*member; }
};

// A time of day kept twice: the text as received, which is what is written
// back, and the calendar time of today's date that ReadTime gives for it.
// Only Parse sets the calendar time; Clear leaves it.
template <class C>
struct TimeField {
    int field;
    std::string C::*text;
    CalendarTime C::*time;
    void Clear(C& c) const { (c.*text).clear(); }
    void Read(C& c, const CNmeaDataFields& f, int first) const
    {
        (c.*text).assign(f.FieldView(first + field));
        c.*time = f.ReadTime(first + field);
    }
    void Write(const C& c, CNmeaSentence& s) const { s.AppendText(c.*text); }
    void Copy(C& c, const C& o) const
    {
        c.*text = o.*text;
        c.*time = o.*time;
    }
};

// Latitude, N/S, longitude and E/W from four fields. The position's own
// result is not looked at: malformed position fields still let the sentence parse.
template <class C>
struct PositionField {
    int field;
    CNmeaPosition C::*member;
    void Clear(C& c) const { (c.*member).Clear(); }
    void Read(C& c, const CNmeaDataFields& f, int first) const
    {
        const int n = first + field;
        (c.*member).Parse(n, n + 1, n + 2, n + 3, f);
    }
    void Write(const C& c, CNmeaSentence& s) const { s.AppendLatLong(c.*member); }
    void Copy(C& c, const C& o) const { (c.*member).Assign(o.*member); }
};

// A hexadecimal field kept in M (16 or 32 bits, the low bits of the value),
// written as at least four upper-case digits.
template <class C, class M>
struct HexField {
    int field;
    M C::*member;
    void Clear(C& c) const { c.*member = 0; }
    void Read(C& c, const CNmeaDataFields& f, int first) const
    {
        c.*member = static_cast<M>(NmeaHexValue(f.FieldView(first + field)));
    }
    void Write(const C& c, CNmeaSentence& s) const { s.AppendText(NmeaHexText(c.*member)); }
    void Copy(C& c, const C& o) const { c.*member = o.*member; }
};

// An embedded field group whose first field is `field`.
template <class C, class G>
struct GroupField {
    int field;
    G C::*member;
    void Clear(C& c) const { (c.*member).Clear(); }
    void Read(C& c, const CNmeaDataFields& f, int first) const { (c.*member).Parse(first + field, f); }
    void Write(const C& c, CNmeaSentence& s) const { (c.*member).Compose(s); }
    void Copy(C& c, const C& o) const { (c.*member).Assign(o.*member); }
};

// N groups of `width` fields each, the first beginning at `field`.
template <class C, class G, size_t N>
struct GroupArrayField {
    int field;
    std::array<G, N> C::*member;
    int width;
    void Clear(C& c) const
    {
        for (G& g : c.*member)
            g.Clear();
    }
    void Read(C& c, const CNmeaDataFields& f, int first) const
    {
        for (size_t i = 0; i < N; ++i)
            (c.*member)[i].Parse(first + field + static_cast<int>(i) * width, f);
    }
    void Write(const C& c, CNmeaSentence& s) const
    {
        for (const G& g : c.*member)
            g.Compose(s);
    }
    void Copy(C& c, const C& o) const
    {
        for (size_t i = 0; i < N; ++i)
            (c.*member)[i].Assign((o.*member)[i]);
    }
};

// A member that Clear leaves as it is.
template <class F>
struct KeptField : F {
    template <class C>
    void Clear(C&) const
    {
    }
};

// The constructors of the layouts.

template <class C>
constexpr RealField<C> Real(int field, double C::*member, const char* unit = nullptr)
{
    return {field, member, unit};
}

template <class C, class M>
constexpr IntField<C, M> Int(int field, M C::*member, const char* unit = nullptr)
{
    return {field, member, unit};
}

template <class C>
constexpr IntAsRealField<C> IntAsReal(int field, double C::*member)
{
    return {field, member};
}

template <class C>
constexpr RangeField<C> Range(int field, int C::*member, int low, int high)
{
    return {field, member, low, high};
}

template <class C>
constexpr CodeField<C> Status(int field, int C::*member, const char* unit = nullptr)
{
    return {field, member, &CNmeaDataFields::ReadStatus, &CNmeaSentence::AppendStatus, "AV", unit};
}

template <class C>
constexpr CodeField<C> EastWest(int field, int C::*member)
{
    return {field, member, &CNmeaDataFields::ReadEastWest, &CNmeaSentence::AppendEastWest, "EW", nullptr};
}

// The direction to steer, read with ReadLeftRight and written "L" or "R".
template <class C>
constexpr CodeField<C> LeftRight(int field, int C::*member, const char* unit = nullptr)
{
    return {field, member, &CNmeaDataFields::ReadLeftRight, nullptr, "LR", unit};
}

// A reference letter ("B", "M", "W", "R", "P") read with ReadReference.
template <class C>
constexpr CodeField<C> Reference(int field, int C::*member)
{
    return {field, member, &CNmeaDataFields::ReadReference, nullptr, "BMWRP", nullptr};
}

// A communications-mode letter kept as its character code.
template <class C>
constexpr CodeField<C> Mode(int field, int C::*member)
{
    return {field, member, &CNmeaDataFields::ReadMode, &CNmeaSentence::AppendMode, "", nullptr};
}

// A transducer-type letter kept as its character code.
template <class C>
constexpr CodeField<C> Transducer(int field, int C::*member)
{
    return {field, member, &CNmeaDataFields::ReadTransducerType, &CNmeaSentence::AppendTransducerType, "",
            nullptr};
}

// A letter of `letters`, kept as its place + 1.
template <class C>
constexpr CodeField<C> Letters(int field, int C::*member, const char* letters)
{
    return {field, member, nullptr, nullptr, letters, nullptr};
}

template <class C>
constexpr TextField<C> Text(int field, std::string C::*member)
{
    return {field, member};
}

template <class C>
constexpr TimeField<C> Time(int field, std::string C::*text, CalendarTime C::*time)
{
    return {field, text, time};
}

template <class C>
constexpr PositionField<C> Position(int field, CNmeaPosition C::*member)
{
    return {field, member};
}

template <class C, class M>
constexpr HexField<C, M> Hex(int field, M C::*member)
{
    return {field, member};
}

template <class C, class G>
constexpr GroupField<C, G> Embedded(int field, G C::*member)
{
    return {field, member};
}

template <class C, class G, size_t N>
constexpr GroupArrayField<C, G, N> Embedded(int field, std::array<G, N> C::*member, int width)
{
    return {field, member, width};
}

template <class F>
constexpr KeptField<F> Kept(F field)
{
    return {field};
}

// Walks the fields of a layout in order.
template <class L, class Visit>
void ForEachField(const L& layout, Visit&& visit)
{
    std::apply([&visit](const auto&... field) { (visit(field), ...); }, layout.fields);
}

} // namespace nmea_layout

// The generic operations, instantiated in each group's source file.

template <class Derived>
CNmeaFieldMessage<Derived>::CNmeaFieldMessage() : CNmeaMessage(NmeaLayout<Derived>().mnemonic)
{
}

template <class Derived>
CNmeaFieldMessage<Derived>::CNmeaFieldMessage(const char* mnemonic) : CNmeaMessage(mnemonic)
{
}

template <class Derived>
void CNmeaFieldMessage<Derived>::Clear()
{
    Derived& self = static_cast<Derived&>(*this);
    nmea_layout::ForEachField(NmeaLayout<Derived>(), [&self](const auto& field) { field.Clear(self); });
}

template <class Derived>
int CNmeaFieldMessage<Derived>::Parse(const CNmeaSentence& sentence)
{
    constexpr auto layout = NmeaLayout<Derived>();
    if (layout.rule != nmea_layout::ChecksumRule::NotTested &&
        !CheckChecksum(sentence, layout.rule == nmea_layout::ChecksumRule::Required))
        return 0;
    const CNmeaDataFields fields(sentence);
    Derived& self = static_cast<Derived&>(*this);
    nmea_layout::ForEachField(layout, [&self, &fields](const auto& field) { field.Read(self, fields, 0); });
    return 1;
}

template <class Derived>
int CNmeaFieldMessage<Derived>::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    const Derived& self = static_cast<const Derived&>(*this);
    nmea_layout::ForEachField(NmeaLayout<Derived>(), [&self, &sentence](const auto& field) { field.Write(self, sentence); });
    sentence.AppendChecksum();
    return 1;
}

template <class Derived>
Derived& CNmeaFieldMessage<Derived>::Assign(const Derived& other)
{
    Derived& self = static_cast<Derived&>(*this);
    nmea_layout::ForEachField(NmeaLayout<Derived>(), [&self, &other](const auto& field) { field.Copy(self, other); });
    return self;
}

template <class Derived>
void CNmeaFieldGroup<Derived>::Clear()
{
    Derived& self = static_cast<Derived&>(*this);
    nmea_layout::ForEachField(NmeaLayout<Derived>(), [&self](const auto& field) { field.Clear(self); });
}

template <class Derived>
void CNmeaFieldGroup<Derived>::Parse(int first, const CNmeaDataFields& fields)
{
    Derived& self = static_cast<Derived&>(*this);
    nmea_layout::ForEachField(NmeaLayout<Derived>(),
                              [&self, &fields, first](const auto& field) { field.Read(self, fields, first); });
}

template <class Derived>
void CNmeaFieldGroup<Derived>::Compose(CNmeaSentence& sentence) const
{
    const Derived& self = static_cast<const Derived&>(*this);
    nmea_layout::ForEachField(NmeaLayout<Derived>(), [&self, &sentence](const auto& field) { field.Write(self, sentence); });
}

template <class Derived>
Derived& CNmeaFieldGroup<Derived>::Assign(const Derived& other)
{
    Derived& self = static_cast<Derived&>(*this);
    nmea_layout::ForEachField(NmeaLayout<Derived>(), [&self, &other](const auto& field) { field.Copy(self, other); });
    return self;
}
