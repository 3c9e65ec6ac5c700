#include "Restamp.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "NmeaFixSentences.h"
#include "NmeaSentence.h"
#include "SimulatedSentences.h"

namespace {

using FieldValues = std::vector<std::pair<int, std::string>>;

// The recorded sentence up to its checksum or line end, with the given data
// fields (numbered from 1, in ascending order) replaced and CR LF appended,
// after a fresh checksum when withChecksum. False when the sentence lacks one
// of the fields.
bool SpliceFields(std::string_view text, const FieldValues& values, bool withChecksum, std::string& out)
{
    const std::string_view body = text.substr(0, text.find_first_of("*\r\n"));
    std::string spliced;
    spliced.reserve(body.size() + 16);
    std::size_t from = 0; // the start of the part of body not yet copied
    std::size_t start = 0;
    int field = 0;
    for (const auto& [number, value] : values) {
        while (field < number) {
            const std::size_t comma = body.find(',', start);
            if (comma == std::string_view::npos)
                return false;
            start = comma + 1;
            ++field;
        }
        const std::size_t end = std::min(body.find(',', start), body.size());
        spliced.append(body.substr(from, start - from));
        spliced.append(value);
        from = end;
    }
    spliced.append(body.substr(from));
    if (!withChecksum) {
        out = std::move(spliced) + "\r\n";
        return true;
    }
    CNmeaSentence sentence(std::move(spliced));
    sentence.AppendChecksum();
    out = sentence.Text();
    return true;
}

// Whether the text parses as the kind's sentence: its checksum is right
// (for RMC also present).
template <typename Sentence>
bool Parses(const CNmeaSentence& text)
{
    Sentence sentence;
    return sentence.Parse(text) != 0;
}

} // namespace

bool RestampNmeaSentence(std::string_view text, std::string& out, RestampKind kind, std::time_t utc)
{
    if (text.size() > kMaxRestampBytes)
        return false;
    const CNmeaSentence recorded{std::string(text)};
    const UtcParts now = ToUtcParts(utc);
    const std::string time = UtcTimeText(now);
    bool parsed = false;
    FieldValues values;
    switch (kind) {
    case RESTAMP_GGA:
        parsed = Parses<CNmeaGGA>(recorded);
        values = {{1, time}};
        break;
    case RESTAMP_GLL:
        parsed = Parses<CNmeaGLL>(recorded);
        values = {{5, time}};
        break;
    case RESTAMP_RMC:
        parsed = Parses<CNmeaRMC>(recorded);
        values = {{1, time}, {9, UtcDateTextDdMmYy(now)}};
        break;
    case RESTAMP_ZDA:
        parsed = Parses<CNmeaZDA>(recorded);
        values = {{1, time},
                  {2, std::to_string(now.day)},
                  {3, std::to_string(now.month)},
                  {4, std::to_string(now.year)}};
        break;
    }
    if (!parsed)
        return false;
    // A sentence recorded without a checksum goes out without one.
    const bool withChecksum = recorded.ChecksumState(recorded.CountFields() + 1) != CHECKSUM_MISSING;
    std::string restamped;
    if (!SpliceFields(text, values, withChecksum, restamped)) {
        // No time field to replace: the sentence goes out as recorded.
        out = std::string(text);
        return true;
    }
    if (restamped.size() > kMaxRestampBytes)
        return false;
    out = std::move(restamped);
    return true;
}

void RestampByHead(std::string_view line, std::string& out, std::time_t utc)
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
            RestampNmeaSentence(line, out, entry.kind, utc);
            return;
        }
}
