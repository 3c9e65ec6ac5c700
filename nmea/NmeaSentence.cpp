#include "NmeaSentence.h"

#include <array>
#include <climits>
#include <cstring>
#include <ctime>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "NmeaLocalTime.h"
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
    m_bAnalysed = false;
}

void CNmeaSentence::AnalyseText() const
{
    // Characters that need a look: separators, the ends of the checksum and NUL.
    static const auto kSpecial = [] {
        std::array<bool, 256> special{};
        for (unsigned char c : {',', '*', '\r', '\n', '\0'})
            special[c] = true;
        return special;
    }();

    m_separators.clear();
    m_bHasNul = false;
    const char* text = m_sText.data();
    const size_t length = m_sText.size();
    // Field positions are kept in 32 bits; a longer text has no fields.
    const bool indexed = length <= UINT32_MAX;
    int count = 0;
    uint8_t sum = 0;
    size_t i = 1;
    // Up to the first "*", CR or LF: the checksum covers the characters, and
    // every "," ends a data field.
#if defined(__SSE2__)
    // Sixteen characters at a time while none of them ends the checksum.
    if (indexed) {
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i star = _mm_set1_epi8('*');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i nul = _mm_setzero_si128();
        __m128i sums = _mm_setzero_si128();
        for (; i + 16 <= length; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(chunk, star),
                                              _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
            if (_mm_movemask_epi8(ends) != 0)
                break;
            sums = _mm_xor_si128(sums, chunk);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, nul)) != 0)
                m_bHasNul = true;
            for (unsigned commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, comma)));
                 commas != 0; commas &= commas - 1) {
                if (count < INT_MAX - 1)
                    ++count;
                m_separators.push_back(static_cast<uint32_t>(i + static_cast<size_t>(__builtin_ctz(commas))));
            }
        }
        alignas(16) uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), sums);
        for (uint8_t b : bytes)
            sum ^= b;
    }
#endif
    for (; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!kSpecial[c]) {
            sum ^= c;
            continue;
        }
        if (c == ',') {
            sum ^= c;
            if (count < INT_MAX - 1)
                ++count;
            if (indexed)
                m_separators.push_back(static_cast<uint32_t>(i));
        } else if (c == '\0') {
            m_bHasNul = true;
        } else {
            break;
        }
    }
    // After a CR or LF the checksum is complete; data fields still end at "," up to the "*".
    for (; i < length && text[i] != '*'; ++i) {
        if (text[i] == ',') {
            if (count < INT_MAX - 1)
                ++count;
            if (indexed)
                m_separators.push_back(static_cast<uint32_t>(i));
        } else if (text[i] == '\0') {
            m_bHasNul = true;
        }
    }
    // The rest: separators only.
    for (; i < length; ++i) {
        if (IsSeparator(text[i])) {
            if (indexed)
                m_separators.push_back(static_cast<uint32_t>(i));
        } else if (text[i] == '\0') {
            m_bHasNul = true;
        }
    }
    m_fieldCount = count;
    m_checksum = sum;
    m_bAnalysed = true;
}

std::string_view CNmeaSentence::FieldViewIndexed(int field) const
{
    const size_t length = m_sText.size();
    if (field < 0 || length > UINT32_MAX)
        return std::string_view();
    const char* text = m_sText.data();
    size_t start = 1;
    size_t end = length;
    if (field == 0) {
        // The address field needs no index.
        end = start;
        while (end < length && !IsSeparator(text[end]) && text[end] != '\0')
            ++end;
        return start < end ? std::string_view(text + start, end - start) : std::string_view();
    }
    Analyse();
    const size_t n = static_cast<size_t>(field);
    if (m_separators.size() < n)
        return std::string_view();
    start = m_separators[n - 1] + 1;
    if (n < m_separators.size())
        end = m_separators[n];
    if (start >= end)
        return std::string_view();
    if (m_bHasNul) {
        // A field also ends at a NUL character.
        const void* nul = std::memchr(text + start, '\0', end - start);
        if (nul != nullptr)
            end = static_cast<size_t>(static_cast<const char*>(nul) - text);
    }
    return std::string_view(text + start, end - start);
}

std::string CNmeaSentence::FieldText(int field) const
{
    return std::string(FieldView(field));
}

int CNmeaSentence::CountFields() const
{
    Analyse();
    return m_fieldCount;
}

uint8_t CNmeaSentence::ComputeChecksum() const
{
    if (m_bAnalysed)
        return m_checksum;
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

namespace {

// Reads the plain decimal numbers of NMEA fields ("4807.038", "-25.1") without
// the C library: a value of at most 2^53 in its digits, with at most 22
// decimals, is one exact division of two exact doubles, so the result is the
// correctly rounded value strtod gives too. Anything else (blanks, exponents,
// long mantissas, "inf", hexadecimal) is left to strtod; then false.
bool ReadPlainDecimal(std::string_view text, double& value)
{
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr uint64_t kExact = uint64_t(1) << 53;
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    uint64_t mantissa = 0;
    size_t digits = 0;
    size_t decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            if (mantissa > kExact)
                return false;
            ++digits;
            if (point)
                ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || decimals >= std::size(kPowers))
        return false;
    // What follows must be something that cannot continue a number.
    if (i < text.size()) {
        const char c = text[i];
        if (c == '.' || c == 'e' || c == 'E' || c == 'x' || c == 'X' || c == 'p' || c == 'P')
            return false;
    }
    const double magnitude = static_cast<double>(mantissa) / kPowers[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

double CNmeaSentence::ReadDouble(int field) const
{
    const std::string_view text = FieldView(field);
    if (text.empty())
        return 0.0;
    double value;
    if (ReadPlainDecimal(text, value))
        return value;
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
    const std::string_view text = FieldView(field);
    // A short run of digits, the usual field, needs no general conversion.
    if (text.size() <= 9) {
        int value = 0;
        size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + (text[i] - '0');
        if (i == text.size())
            return value;
    }
    return TextToInt(text);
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

CalendarTime CNmeaSentence::ReadTime(int field) const
{
    const std::time_t now = std::time(nullptr);
    const std::string_view text = FieldView(field);
    if (text.size() < 6)
        return CalendarTime(now);
    const int hour = TextToInt(text.substr(0, 2));
    const int minute = TextToInt(text.substr(2, 2));
    const int second = TextToInt(text.substr(4, 2));
    return NmeaTodayAt(now, hour, minute, second);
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
