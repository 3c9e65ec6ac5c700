#include "NmeaSentence.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "NmeaPosition.h"
#include "TextFormat.h"

std::string NmeaHexText(unsigned long value)
{
    return StringFormat("%04lX", value);
}

unsigned long NmeaHexValue(std::string_view text)
{
    return TextToHex(text);
}

namespace {

bool IsSeparator(char c)
{
    return c == ',' || c == '*';
}

// Yields the code for a field that is exactly one of the letters in `letters`,
// where the code is the letter's position + 1; 0 otherwise.
int LetterCode(std::string_view field, std::string_view letters)
{
    if (field.size() != 1)
        return 0;
    const size_t pos = letters.find(field[0]);
    return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

// Yields the letter's own character code when the field is exactly one of `letters`.
int CharacterCode(std::string_view field, std::string_view letters)
{
    if (field.size() != 1 || letters.find(field[0]) == std::string_view::npos)
        return 0;
    return static_cast<unsigned char>(field[0]);
}

const char kModeLetters[] = "demoqswx{|";
const char kTransducerLetters[] = "ACDFHNPRTV";

} // namespace

void CNmeaSentence::Changed()
{
    m_separators.clear();
    m_scanned = 1;
    m_fieldCount = -1;
}

void CNmeaSentence::IndexSeparators(size_t count) const
{
    const size_t length = m_sText.size();
    const char* text = m_sText.data();
    while (m_separators.size() < count && m_scanned < length) {
        if (IsSeparator(text[m_scanned]))
            m_separators.push_back(static_cast<uint32_t>(m_scanned));
        ++m_scanned;
    }
}

std::string_view CNmeaSentence::FieldView(int field) const
{
    if (field < 0 || m_sText.size() > UINT32_MAX)
        return std::string_view();
    size_t start = 1;
    if (field > 0) {
        IndexSeparators(static_cast<size_t>(field));
        if (m_separators.size() < static_cast<size_t>(field))
            return std::string_view();
        start = m_separators[static_cast<size_t>(field) - 1] + 1;
    }
    if (start >= m_sText.size())
        return std::string_view();
    size_t end = start;
    const char* text = m_sText.data();
    while (end < m_sText.size() && !IsSeparator(text[end]) && text[end] != '\0')
        ++end;
    return std::string_view(text + start, end - start);
}

std::string CNmeaSentence::FieldText(int field) const
{
    return std::string(FieldView(field));
}

int CNmeaSentence::CountFields() const
{
    if (m_fieldCount < 0) {
        int count = 0;
        for (size_t i = 1; i < m_sText.size() && m_sText[i] != '*'; ++i)
            if (m_sText[i] == ',' && count < INT_MAX - 1)
                ++count;
        m_fieldCount = count;
    }
    return m_fieldCount;
}

uint8_t CNmeaSentence::ComputeChecksum() const
{
    uint8_t sum = 0;
    for (size_t i = 1; i < m_sText.size(); ++i) {
        const char c = m_sText[i];
        if (c == '*' || c == '\r' || c == '\n')
            break;
        sum ^= static_cast<uint8_t>(c);
    }
    return sum;
}

NmeaChecksumState CNmeaSentence::ChecksumState(int field) const
{
    const std::string_view text = FieldView(field);
    if (text.empty())
        return CHECKSUM_MISSING;
    return NmeaHexValue(text) == ComputeChecksum() ? CHECKSUM_GOOD : CHECKSUM_BAD;
}

int CNmeaSentence::ReadStatus(int field) const
{
    return LetterCode(FieldView(field), "AV");
}

int CNmeaSentence::ReadMode(int field) const
{
    return CharacterCode(FieldView(field), kModeLetters);
}

double CNmeaSentence::ReadDouble(int field) const
{
    const std::string_view text = FieldView(field);
    if (text.empty())
        return 0.0;
    // The field lies inside the NUL-terminated text and every character that
    // ends a field (",", "*", NUL) also ends a number, so the conversion can
    // run on the text in place.
    return TextToDouble(text.data());
}

int CNmeaSentence::ReadEastWest(int field) const
{
    return LetterCode(FieldView(field), "EW");
}

int CNmeaSentence::ReadInt(int field) const
{
    return TextToInt(FieldView(field));
}

int CNmeaSentence::ReadLeftRight(int field) const
{
    return LetterCode(FieldView(field), "LR");
}

int CNmeaSentence::ReadNorthSouth(int field) const
{
    return LetterCode(FieldView(field), "NS");
}

int CNmeaSentence::ReadReference(int field) const
{
    return LetterCode(FieldView(field), "BMWRP");
}

int CNmeaSentence::ReadTransducerType(int field) const
{
    return CharacterCode(FieldView(field), kTransducerLetters);
}

namespace {

// Today's local date, kept per thread so that reading a time field does not
// convert calendar times on every call. It is rebuilt once per second of the
// clock and whenever TZ changes, so it follows a new date or time zone as
// closely as a fresh conversion would.
struct LocalToday {
    std::time_t builtAt = -1;
    std::string tz;
    bool hasTz = false;
    int year = 0;
    int month = 0;
    int day = 0;
    // Midnight of today; `uniform` when the UTC offset stays the same all
    // day, so a clock time of today is simply midnight + its seconds.
    std::time_t midnight = 0;
    bool uniform = false;
};

bool SameOffset(std::time_t a, std::time_t b)
{
    std::tm ta{};
    std::tm tb{};
    if (localtime_r(&a, &ta) == nullptr || localtime_r(&b, &tb) == nullptr)
        return false;
    return ta.tm_gmtoff == tb.tm_gmtoff && ta.tm_isdst == tb.tm_isdst;
}

const LocalToday& Today(std::time_t now)
{
    thread_local LocalToday today;
    const char* tz = std::getenv("TZ");
    const bool tzChanged = (tz != nullptr) != today.hasTz || (tz != nullptr && today.tz != tz);
    if (now == today.builtAt && !tzChanged)
        return today;

    today.builtAt = now;
    today.hasTz = tz != nullptr;
    today.tz = tz != nullptr ? tz : "";
    const CalendarTime current(now);
    today.year = current.GetYear();
    today.month = current.GetMonth();
    today.day = current.GetDay();
    const CalendarTime start = CalendarTime::FromLocal(today.year, today.month, today.day, 0, 0, 0);
    const CalendarTime next = CalendarTime::FromLocal(today.year, today.month, today.day + 1, 0, 0, 0);
    today.midnight = start.GetTime();
    today.uniform = start.IsValid() && next.IsValid() && next.GetTime() - start.GetTime() == 86400 &&
                    SameOffset(start.GetTime(), next.GetTime() - 1);
    return today;
}

} // namespace

CalendarTime CNmeaSentence::ReadTime(int field) const
{
    const std::time_t now = std::time(nullptr);
    const std::string_view text = FieldView(field);
    if (text.size() < 6)
        return CalendarTime(now);
    const int hour = TextToInt(text.substr(0, 2));
    const int minute = TextToInt(text.substr(2, 2));
    const int second = TextToInt(text.substr(4, 2));
    const LocalToday& today = Today(now);
    if (today.uniform && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60)
        return CalendarTime(today.midnight + hour * 3600 + minute * 60 + second);
    // Out-of-range parts carry over, and days with a change of offset are
    // left to the calendar conversion.
    return CalendarTime::FromLocal(today.year, today.month, today.day, hour, minute, second);
}

CNmeaSentence& CNmeaSentence::AssignText(std::string_view text)
{
    m_sText.assign(text.data(), text.size());
    Changed();
    return *this;
}

CNmeaSentence& CNmeaSentence::AssignSentence(const CNmeaSentence& other)
{
    if (this != &other)
        AssignText(other.m_sText);
    return *this;
}

void CNmeaSentence::AppendChecksum()
{
    const uint8_t sum = ComputeChecksum();
    static const char kDigits[] = "0123456789ABCDEF";
    const char tail[] = {'*', kDigits[sum >> 4], kDigits[sum & 0x0F], '\r', '\n'};
    m_sText.append(tail, sizeof tail);
    Changed();
}

CNmeaSentence& CNmeaSentence::AppendText(std::string_view text)
{
    m_sText.push_back(',');
    m_sText.append(text.data(), text.size());
    Changed();
    return *this;
}

CNmeaSentence& CNmeaSentence::AppendTransducerType(int code)
{
    const bool known = code > 0 && code < 256 && std::strchr(kTransducerLetters, code) != nullptr;
    const char letter = static_cast<char>(code);
    return AppendText(known ? std::string_view(&letter, 1) : std::string_view());
}

CNmeaSentence& CNmeaSentence::AppendTime(const CalendarTime& time)
{
    return AppendText(time.Format("%H%M%S"));
}

CNmeaSentence& CNmeaSentence::AppendNorthSouth(int code)
{
    return AppendText(code == 1 ? "N" : code == 2 ? "S" : "");
}

CNmeaSentence& CNmeaSentence::AppendStatus(int code)
{
    return AppendText(code == 1 ? "A" : code == 2 ? "V" : "");
}

CNmeaSentence& CNmeaSentence::AppendLatLong(const CNmeaPosition& position)
{
    position.Compose(*this);
    return *this;
}

CNmeaSentence& CNmeaSentence::AppendEastWest(int code)
{
    return AppendText(code == 1 ? "E" : code == 2 ? "W" : "");
}

CNmeaSentence& CNmeaSentence::AppendMode(int code)
{
    const bool known = code > 0 && code < 256 && std::strchr(kModeLetters, code) != nullptr;
    const char letter = static_cast<char>(code);
    return AppendText(known ? std::string_view(&letter, 1) : std::string_view());
}

CNmeaSentence& CNmeaSentence::AppendInt(int value)
{
    return AppendText(StringFormat("%d", value));
}

CNmeaSentence& CNmeaSentence::AppendDouble(double value)
{
    return AppendText(StringFormat("%.3f", value));
}
