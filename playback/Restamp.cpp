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

// The longest line a receiver sends, CR LF included.
constexpr std::size_t kMaxNmeaLineBytes = 82;

// Where the kind's replaced fields are in the body, the time first (a ZDA's
// zone fields where it has them); false when one is missing.
bool FindStampedFields(std::string_view body, RestampKind kind, FieldSpans& spans)
{
    static constexpr int kGga[] = {1};
    static constexpr int kGll[] = {5};
    static constexpr int kRmc[] = {1, 9};
    static constexpr int kZda[] = {1, 2, 3, 4};
    static constexpr int kZdaWithZone[] = {1, 2, 3, 4, 5, 6};
    switch (kind) {
    case RESTAMP_GGA:
        return FindFields(body, kGga, spans);
    case RESTAMP_GLL:
        return FindFields(body, kGll, spans);
    case RESTAMP_RMC:
        return FindFields(body, kRmc, spans);
    case RESTAMP_ZDA:
        if (FindFields(body, kZdaWithZone, spans))
            return true;
        spans.clear();
        return FindFields(body, kZda, spans);
    }
    return false;
}

// A recorded ZDA zone field of one digit, with or without its sign, with a
// zero before the digit; any other text as it stands.
std::string ZoneText(std::string_view field)
{
    const std::size_t sign = !field.empty() && (field[0] == '-' || field[0] == '+') ? 1 : 0;
    if (field.size() != sign + 1 || field[sign] < '0' || field[sign] > '9')
        return std::string(field);
    std::string text(field.substr(0, sign));
    text += '0';
    text += field[sign];
    return text;
}

// The texts of the replaced fields at the spans: the time text, then the
// kind's date of the UTC parts and a ZDA's zone.
std::vector<std::string> StampedValues(RestampKind kind, std::string_view body, const FieldSpans& spans,
                                       const UtcParts& utc, std::string timeText)
{
    std::vector<std::string> values = {std::move(timeText)};
    if (kind == RESTAMP_RMC)
        values.push_back(UtcDateTextDdMmYy(utc));
    if (kind == RESTAMP_ZDA) {
        values.push_back(ZdaTwoDigitText(utc.day));
        values.push_back(ZdaTwoDigitText(utc.month));
        values.push_back(std::to_string(utc.year));
        for (std::size_t zone = 4; zone < spans.size(); ++zone)
            values.push_back(ZoneText(body.substr(spans[zone].first, spans[zone].second - spans[zone].first)));
    }
    return values;
}

// The size of SpliceFields' line, without making it.
std::size_t SplicedSize(std::string_view body, const FieldSpans& spans, const std::vector<std::string>& values,
                        bool withChecksum)
{
    std::size_t size = body.size() + (withChecksum ? 3 : 0) + 2;
    for (std::size_t i = 0; i < spans.size(); ++i)
        size = size - (spans[i].second - spans[i].first) + values[i].size();
    return size;
}

using StampTime = CRecordedFixStamper::Stamp;

// hhmmss of the UTC parts, and a "." with the milliseconds cut to the given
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

// What re-stamping finds in a sentence with a time to replace: its body
// (the text before "*" or the line end), where its replaced fields are,
// whether it has a checksum, the fraction digits its line has room for, and
// its recorded time field.
struct TimedSentence {
    std::string_view body;
    FieldSpans spans;
    bool withChecksum = false;
    int room = 0;
    std::string_view recordedTime;
};

enum class Found {
    REFUSED, // not re-stamped: it does not parse, or is too long
    NO_TIME, // it goes out as recorded
    TIMED,   // it gets a new time
};

// What text as a sentence of the kind is to re-stamping; for TIMED, timed
// tells where and how.
Found FindTime(std::string_view text, RestampKind kind, TimedSentence& timed)
{
    if (text.size() > kMaxRestampBytes)
        return Found::REFUSED;
    const CNmeaSentence recorded{std::string(text)};
    if (!ParsesAs(recorded, kind))
        return Found::REFUSED;
    timed.body = text.substr(0, text.find_first_of("*\r\n"));
    const std::string_view body = timed.body;
    FieldSpans& spans = timed.spans;
    if (!FindStampedFields(body, kind, spans) || spans[0].first == spans[0].second)
        return Found::NO_TIME;
    // A sentence recorded without a checksum goes out without one.
    timed.withChecksum = recorded.ChecksumState(recorded.CountFields() + 1) != CHECKSUM_MISSING;
    // The line may be as long as a receiver's, or as the recorded one; one
    // that is longer even with a time of whole seconds (an RMC recorded
    // with an empty date gains the date) goes out with whole seconds.
    const UtcParts anyDay{2000, 1, 1, 0, 0, 0}; // every date of four-digit years is as long
    const std::size_t wholeSeconds = SplicedSize(
        body, spans, StampedValues(kind, body, spans, anyDay, UtcTimeText(anyDay)), timed.withChecksum);
    const std::size_t bound = std::max({kMaxNmeaLineBytes, text.size(), wholeSeconds});
    // Each fraction digit adds one character, and the first the "." too.
    timed.room = bound - wholeSeconds >= 2 ? static_cast<int>(bound - wholeSeconds - 1) : 0;
    timed.recordedTime = body.substr(spans[0].first, spans[0].second - spans[0].first);
    return Found::TIMED;
}

// RestampNmeaSentence with the stamp that timeFor (kind, recorded time field,
// the fraction digits the line has room for) gives; timeFor is called only
// for a sentence that parses, has every field to replace and its time field
// not empty.
template <typename TimeFor>
bool Restamp(std::string_view text, std::string& out, RestampKind kind, TimeFor&& timeFor)
{
    TimedSentence timed;
    switch (FindTime(text, kind, timed)) {
    case Found::REFUSED:
        return false;
    case Found::NO_TIME:
        out = std::string(text);
        return true;
    case Found::TIMED:
        break;
    }
    const StampTime stamp = timeFor(kind, timed.recordedTime, timed.room);
    const auto second = std::chrono::floor<std::chrono::seconds>(stamp.at);
    const UtcParts now = ToUtcParts(std::chrono::system_clock::to_time_t(second));
    const std::string timeText = TimeFieldText(now, stamp.at - second, std::min(stamp.digits, timed.room));
    out = SpliceFields(timed.body, timed.spans, StampedValues(kind, timed.body, timed.spans, now, timeText),
                       timed.withChecksum);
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
    return Restamp(text, out, kind, [utc](RestampKind, std::string_view, int) {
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

bool RecordedFixKey::BegunAnewBy(RestampKind kind, std::string_view trimmedTime) const
{
    return !begun || trimmedTime != time || (kinds & (1u << (kind - RESTAMP_GGA))) != 0;
}

void RecordedFixKey::Take(RestampKind kind, std::string_view trimmedTime)
{
    if (BegunAnewBy(kind, trimmedTime)) {
        begun = true;
        time = std::string(trimmedTime);
        kinds = 0;
    }
    kinds |= 1u << (kind - RESTAMP_GGA);
}

bool CRecordedFixRoom::Add(std::string_view line)
{
    RestampKind kind;
    TimedSentence timed;
    if (!KindOfHead(line, kind) || FindTime(line, kind, timed) != Found::TIMED)
        return true;
    const std::string_view time = TrimmedTime(timed.recordedTime);
    if (m_oFix.begun && m_oFix.BegunAnewBy(kind, time))
        return false;
    m_oFix.Take(kind, time);
    m_nDigits = std::min({m_nDigits, timed.room, kClockFractionDigits});
    return true;
}

std::optional<CRecordedFixStamper::UtcTime> CRecordedFixStamper::RestampByHead(std::string_view line,
                                                                               std::string& out,
                                                                               const std::function<int()>& fixRoom)
{
    RestampKind kind;
    std::optional<UtcTime> at;
    if (KindOfHead(line, kind))
        Restamp(line, out, kind, [&](RestampKind stamped, std::string_view recorded, int room) {
            const Stamp stamp = StampOfFix(stamped, recorded, room, fixRoom);
            at = stamp.at;
            return stamp;
        });
    return at;
}

bool CRecordedFixStamper::InCurrentFix(std::string_view line) const
{
    RestampKind kind;
    TimedSentence timed;
    return m_oFix.begun && KindOfHead(line, kind) && FindTime(line, kind, timed) == Found::TIMED &&
           !m_oFix.BegunAnewBy(kind, TrimmedTime(timed.recordedTime));
}

void CRecordedFixStamper::BeginRecording(bool anotherRecording)
{
    if (anotherRecording)
        m_nRoomDigits = kClockFractionDigits;
    m_oFix.begun = false;
}

namespace {

// One step of the last of the given fraction digits.
std::chrono::milliseconds StepOf(int digits)
{
    int step = 1;
    for (int digit = digits; digit < kClockFractionDigits; ++digit)
        step *= 10;
    return std::chrono::milliseconds(step);
}

// The time on the digits' step at or before it.
CRecordedFixStamper::UtcTime StepFloor(CRecordedFixStamper::UtcTime at, int digits)
{
    return at - at.time_since_epoch() % StepOf(digits);
}

// The time on the digits' step at or after it.
CRecordedFixStamper::UtcTime StepCeiling(CRecordedFixStamper::UtcTime at, int digits)
{
    return StepFloor(at + StepOf(digits) - std::chrono::milliseconds(1), digits);
}

} // namespace

int CRecordedFixStamper::DigitsOfFixes() const
{
    return std::min(std::max(m_nRecordedDigits, m_nFasterDigits), m_nRoomDigits);
}

CRecordedFixStamper::Stamp CRecordedFixStamper::StampOfFix(RestampKind kind, std::string_view recordedTime,
                                                           int roomDigits, const std::function<int()>& fixRoom)
{
    // The digits fixes faster than one a second take when none is recorded.
    constexpr int kDigitsWithoutRecordedOnes = 2;

    const int recordedDigits = FractionDigits(recordedTime);
    if (recordedDigits > 0) {
        const int digits = std::min(recordedDigits, kClockFractionDigits);
        m_nRecordedDigits = m_nRecordedDigits == 0 ? digits : std::min(m_nRecordedDigits, digits);
    }
    m_nRoomDigits = std::min(m_nRoomDigits, roomDigits);

    const std::string_view time = TrimmedTime(recordedTime);
    if (m_oFix.BegunAnewBy(kind, time)) {
        m_nRoomDigits = std::clamp(fixRoom(), 0, m_nRoomDigits);
        const UtcTime now = m_fReadClock();
        if (m_bStamped) {
            // A fix faster than the digits tell apart, the clock not behind
            // the time before: one more digit, while it fits.
            while (m_tTime <= now && StepFloor(now, DigitsOfFixes()) <= m_tTime &&
                   DigitsOfFixes() < std::min(kClockFractionDigits, m_nRoomDigits)) {
                const int digits = std::max(m_nRecordedDigits, m_nFasterDigits);
                m_nFasterDigits = digits == 0 ? kDigitsWithoutRecordedOnes : digits + 1;
            }
        }
        const int digits = DigitsOfFixes();
        const UtcTime reading = StepFloor(now, digits);
        // Never back, and never ahead of the clock: a reading that is not
        // later than the time before (the digits fell, or the clock is
        // behind that time) leaves the fix that time, with its digits, where
        // every line has room for them; where some line has not, the next
        // time on the step of the digits that fit, which the clock reaches
        // within that step.
        if (!m_bStamped || reading > m_tTime) {
            m_tTime = reading;
            m_nFixDigits = digits;
        } else if (m_nFixDigits > m_nRoomDigits) {
            m_tTime = StepCeiling(m_tTime, m_nRoomDigits);
            m_nFixDigits = m_nRoomDigits;
        }
        m_bStamped = true;
    }
    m_oFix.Take(kind, time);
    return Stamp{m_tTime, std::max(recordedDigits, m_nFixDigits)};
}
