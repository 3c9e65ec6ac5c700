#include "Restamp.h"

#include "NmeaFixSentences.h"
#include "NmeaSentence.h"
#include "SimulatedSentences.h"

namespace {

// Parses the text with the class, lets stamp change the parsed fields and
// composes the sentence again with talker "GP".
template <typename Sentence, typename Stamp>
bool Recompose(const CNmeaSentence& text, CNmeaSentence& composed, Stamp stamp)
{
    Sentence sentence;
    if (!sentence.Parse(text))
        return false;
    stamp(sentence);
    sentence.SetTalker("GP");
    return sentence.Compose(composed) != 0;
}

} // namespace

bool RestampNmeaSentence(std::string_view text, std::string& out, RestampKind kind, std::time_t utc)
{
    if (text.size() > kMaxRestampBytes)
        return false;
    const UtcParts now = ToUtcParts(utc);
    const std::string time = UtcTimeText(now);
    const CNmeaSentence recorded{std::string(text)};
    CNmeaSentence composed;
    bool done = false;
    switch (kind) {
    case RESTAMP_GGA:
        done = Recompose<CNmeaGGA>(recorded, composed, [&](CNmeaGGA& s) { s.m_sTime = time; });
        break;
    case RESTAMP_GLL:
        done = Recompose<CNmeaGLL>(recorded, composed, [&](CNmeaGLL& s) { s.m_sTime = time; });
        break;
    case RESTAMP_RMC:
        done = Recompose<CNmeaRMC>(recorded, composed, [&](CNmeaRMC& s) {
            s.m_sTime = time;
            s.m_sDate = UtcDateTextDdMmYy(now);
        });
        break;
    case RESTAMP_ZDA:
        done = Recompose<CNmeaZDA>(recorded, composed, [&](CNmeaZDA& s) {
            s.m_sTime = time;
            s.m_nDay = now.day;
            s.m_nMonth = now.month;
            s.m_nYear = now.year;
        });
        break;
    }
    if (!done || composed.Text().size() > kMaxRestampBytes)
        return false;
    out = composed.Text();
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
