#include "Restamp.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "NmeaFixSentences.h"
#include "NmeaSentence.h"
#include "SimulatedSentences.h"
#include "TextFormat.h"

namespace {

using FieldSpans = std::vector<std::pair<std::size_t, std::size_t>>;

// Where the given data fields (numbered from 1, in ascending order) begin
// and end in the body; false when the body lacks one of them.
bool FindFields(std::string_view body, std::span<const int> numbers, FieldSpans& spans)
{
    std::size_t start = 0;
    int field = 0;
    for (const int number : numbers) {
        while (field < number) {
            const std::size_t comma = body.find(',', start);
            if (comma == std::string_view::npos)
                return false;
            start = comma + 1;
            ++field;
        }
        spans.emplace_back(start, std::min(body.find(',', start), body.size()));
    }
    return true;
}

// The body with the fields at the spans replaced by the values and CR LF
// appended, after a fresh checksum when withChecksum.
std::string SpliceFields(std::string_view body, const FieldSpans& spans, const std::vector<std::string>& values,
                         bool withChecksum)
{
    std::string spliced;
    spliced.reserve(body.size() + 16);
    std::size_t from = 0; // the start of the part of body not yet copied
    for (std::size_t i = 0; i < spans.size(); ++i) {
        spliced.append(body.substr(from, spans[i].first - from));
        spliced.append(values[i]);
        from = spans[i].second;
    }
    spliced.append(body.substr(from));
    if (!withChecksum)
        return spliced + "\r\n";
    CNmeaSentence sentence(std::move(spliced));
    sentence.AppendChecksum();
    return sentence.Text();
}

// Whether the text parses as the kind's sentence: its checksum is right
// (for RMC also present).
template <typename Sentence>
bool Parses(const CNmeaSentence& text)
{
    Sentence sentence;
    return sentence.Parse(text) != 0;
}

bool ParsesAs(const CNmeaSentence& text, RestampKind kind)
{
    switch (kind) {
    case RESTAMP_GGA:
        return Parses<CNmeaGGA>(text);
    case RESTAMP_GLL:
        return Parses<CNmeaGLL>(text);
    case RESTAMP_RMC:
        return Parses<CNmeaRMC>(text);
    case RESTAMP_ZDA:
        return Parses<CNmeaZDA>(text);
    }
    return false;
}

// The kind's replaced fields; the time comes first.
std::span<const int> StampedFields(RestampKind kind)
{
    static constexpr int kGga[] = {1};
    static constexpr int kGll[] = {5};
    static constexpr int kRmc[] = {1, 9};
    static constexpr int kZda[] = {1, 2, 3, 4};
    switch (kind) {
    case RESTAMP_GGA:
        return kGga;
    case RESTAMP_GLL:
        return kGll;
    case RESTAMP_RMC:
        return kRmc;
    case RESTAMP_ZDA:
        return kZda;
    }
    return {};
}

using StampTime = CRecordedFixStamper::Stamp;

// hhmmss of the UTC parts, and a "." with the milliseconds to the given
// digits (beyond the millisecond, zeros) when there are any.
std::string TimeFieldText(const UtcParts& parts, std::chrono::milliseconds fraction, int digits)
{
    std::string text = UtcTimeText(parts);
    if (digits <= 0)
        return text;
    std::string decimals = StringFormat("%03d", static_cast<int>(fraction.count()));
    decimals.resize(static_cast<std::size_t>(digits), '0');
    return text + "." + decimals;
}

// RestampNmeaSentence with the stamp that timeFor (kind, recorded time field)
// gives; timeFor is called only for a sentence that parses and has every
// field to replace, its time field not empty.
template <typename TimeFor>
bool Restamp(std::string_view text, std::string& out, RestampKind kind, TimeFor&& timeFor)
{
    if (text.size() > kMaxRestampBytes)
        return false;
    const CNmeaSentence recorded{std::string(text)};
    if (!ParsesAs(recorded, kind))
        return false;
    const std::string_view body = text.substr(0, text.find_first_of("*\r\n"));
    FieldSpans spans;
    if (!FindFields(body, StampedFields(kind), spans) || spans[0].first == spans[0].second) {
        // No time to replace: the sentence goes out as recorded.
        out = std::string(text);
        return true;
    }
    const std::string_view recordedTime = body.substr(spans[0].first, spans[0].second - spans[0].first);
    const StampTime stamp = timeFor(kind, recordedTime);
    const auto second = std::chrono::floor<std::chrono::seconds>(stamp.at);
    const UtcParts now = ToUtcParts(std::chrono::system_clock::to_time_t(second));
    std::vector<std::string> values = {TimeFieldText(now, stamp.at - second, stamp.digits)};
    if (kind == RESTAMP_RMC)
        values.push_back(UtcDateTextDdMmYy(now));
    if (kind == RESTAMP_ZDA) {
        values.push_back(std::to_string(now.day));
        values.push_back(std::to_string(now.month));
        values.push_back(std::to_string(now.year));
    }
    // A sentence recorded without a checksum goes out without one.
    const bool withChecksum = recorded.ChecksumState(recorded.CountFields() + 1) != CHECKSUM_MISSING;
    std::string restamped = SpliceFields(body, spans, values, withChecksum);
    if (restamped.size() > kMaxRestampBytes)
        return false;
    out = std::move(restamped);
    return true;
}

// The kind of a played line by its first six characters.
bool KindOfHead(std::string_view line, RestampKind& kind)
{
    static const struct {
        std::string_view head;
        RestampKind kind;
    } kHeads[] = {
        {"$GPGGA", RESTAMP_GGA},
        {"$GPGLL", RESTAMP_GLL},
        {"$GPRMC", RESTAMP_RMC},
        {"$GPZDA", RESTAMP_ZDA},
    };
    for (const auto& entry : kHeads)
        if (line.substr(0, 6) == entry.head) {
            kind = entry.kind;
            return true;
        }
    return false;
}

// A recorded time as fixes are told apart by: without the trailing zeros of
// its fraction and without a bare ".".
std::string_view TrimmedTime(std::string_view time)
{
    const std::size_t dot = time.find('.');
    if (dot == std::string_view::npos)
        return time;
    while (time.size() > dot + 1 && time.back() == '0')
        time.remove_suffix(1);
    if (time.size() == dot + 1)
        time.remove_suffix(1);
    return time;
}

// The number of fraction digits a recorded time field has.
int FractionDigits(std::string_view time)
{
    const std::size_t dot = time.find('.');
    return dot == std::string_view::npos ? 0 : static_cast<int>(time.size() - dot - 1);
}

} // namespace

bool RestampNmeaSentence(std::string_view text, std::string& out, RestampKind kind, std::time_t utc)
{
    return Restamp(text, out, kind, [utc](RestampKind, std::string_view) {
        return StampTime{std::chrono::time_point_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::from_time_t(utc)),
                         0};
    });
}

void RestampByHead(std::string_view line, std::string& out, std::time_t utc)
{
    RestampKind kind;
    if (KindOfHead(line, kind))
        RestampNmeaSentence(line, out, kind, utc);
}

void CRecordedFixStamper::RestampByHead(std::string_view line, std::string& out)
{
    RestampKind kind;
    if (KindOfHead(line, kind))
        Restamp(line, out, kind,
                [this](RestampKind stamped, std::string_view recorded) { return StampOfFix(stamped, recorded); });
}

CRecordedFixStamper::Stamp CRecordedFixStamper::StampOfFix(RestampKind kind, std::string_view recordedTime)
{
    using std::chrono::milliseconds;
    // Fractions of more than three digits are read to the millisecond.
    constexpr int kClockDigits = 3;
    constexpr int kDigitsWithoutRecordedOnes = 2;

    const int recordedDigits = FractionDigits(recordedTime);
    if (recordedDigits > 0) {
        m_bFractions = true; // from the next fix on, if this one has begun
        const int digits = std::min(recordedDigits, kClockDigits);
        m_nRecordedDigits = m_nRecordedDigits == 0 ? digits : std::min(m_nRecordedDigits, digits);
    }
    const int fractionDigits = m_nRecordedDigits > 0 ? m_nRecordedDigits : kDigitsWithoutRecordedOnes;

    const std::string_view time = TrimmedTime(recordedTime);
    const unsigned bit = 1u << (kind - RESTAMP_GGA);
    if (!m_bInFix || time != m_sRecordedTime || (m_nKinds & bit) != 0) {
        const UtcTime now = m_fReadClock();
        const bool first = !m_bInFix;
        if (!m_bFractions) {
            const UtcTime second = std::chrono::floor<std::chrono::seconds>(now);
            if (first || second > m_tTime)
                m_tTime = second;
            else
                m_bFractions = true; // a fix within the second of the one before
        }
        if (m_bFractions) {
            // One step of the last digit written.
            int step = 1;
            for (int digit = fractionDigits; digit < kClockDigits; ++digit)
                step *= 10;
            const auto floored = [step](UtcTime at) { return at - at.time_since_epoch() % step; };
            const UtcTime reading = floored(now);
            m_tTime = first ? reading : std::max(reading, floored(m_tTime) + milliseconds(step));
        }
        m_bInFix = true;
        m_bFixWithFraction = m_bFractions;
        m_sRecordedTime = std::string(time);
        m_nKinds = 0;
    }
    m_nKinds |= bit;
    return Stamp{m_tTime, recordedDigits > 0 ? recordedDigits : (m_bFixWithFraction ? fractionDigits : 0)};
}
