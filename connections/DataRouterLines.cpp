#include "DataRouter.h"

#include <algorithm>

// The COM sentence assembler ----------------------------------------------------

std::optional<std::string> CSerialSentenceAssembler::Feed(char byte)
{
    if (byte == '\0')
        return std::nullopt;
    if (byte == '$') {
        m_bSerialInSentence = true;
        m_sSerialSentence.assign(1, '$');
        // Any count above the limit ends the sentence alike: the count stops
        // there, so no number of "$" bytes can make it wrap.
        if (m_nSerialCount <= kCountLimit)
            ++m_nSerialCount;
        return std::nullopt;
    }
    if (!m_bSerialInSentence)
        return std::string(1, byte);
    if (m_nSerialCount > kCountLimit) {
        m_bSerialInSentence = false;
        m_nSerialCount = 0;
        ++m_nDropped;
        return std::nullopt;
    }
    m_sSerialSentence += byte;
    if (byte == '\n') {
        std::string sentence = std::move(m_sSerialSentence);
        Reset();
        return sentence;
    }
    ++m_nSerialCount;
    return std::nullopt;
}

void CSerialSentenceAssembler::Reset()
{
    m_sSerialSentence.clear();
    m_bSerialInSentence = false;
    m_nSerialCount = 0;
}

// The line splitter -----------------------------------------------------------------

void CLineSplitter::Feed(std::string_view text, std::vector<std::string>& lines)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            if (!m_bDiscarding)
                m_sPending.append(text);
            if (m_sPending.size() > kMaxLine) {
                // Too long to be a sentence: gone, with the rest of it.
                m_sPending.clear();
                m_sPending.shrink_to_fit();
                m_bDiscarding = true;
                ++m_nDropped;
            }
            return;
        }
        const std::string_view line = text.substr(0, end + 1);
        text.remove_prefix(end + 1);
        if (m_bDiscarding) {
            m_bDiscarding = false;
            continue;
        }
        if (m_sPending.size() + line.size() > kMaxLine + 1) {
            m_sPending.clear();
            ++m_nDropped;
            continue;
        }
        m_sPending.append(line);
        lines.push_back(std::move(m_sPending));
        m_sPending.clear();
    }
}

void CLineSplitter::Reset()
{
    m_sPending.clear();
    m_bDiscarding = false;
}

// The line gatherer ----------------------------------------------------------------

CLineGatherer::CLineGatherer(std::size_t limit, std::chrono::steady_clock::duration wait,
                             std::chrono::steady_clock::duration longestWait)
    : m_nLimit(std::max<std::size_t>(limit, 1)), m_oWait(wait), m_oLongestWait(std::max(longestWait, wait))
{
}

void CLineGatherer::Feed(std::string_view data, TimePoint now, std::vector<std::string>& texts)
{
    if (data.empty())
        return;
    if (m_sPending.empty())
        m_oFirstCame = now;
    // What waited holds no line feed: only the new bytes are looked into.
    const std::size_t fresh = m_sPending.size();
    m_sPending.append(data);
    m_oLastCame = now;
    std::size_t start = 0;
    for (;;) {
        const std::size_t rest = m_sPending.size() - start;
        // The last line feed within one datagram from here.
        const std::size_t from = std::max(start, fresh);
        const std::size_t to = start + std::min(rest, m_nLimit);
        std::size_t end = std::string::npos;
        if (to > from) {
            const std::size_t feed = std::string_view(m_sPending).substr(from, to - from).rfind('\n');
            if (feed != std::string_view::npos)
                end = from + feed + 1;
        }
        if (end == std::string::npos && rest >= m_nLimit)
            end = start + m_nLimit; // a piece of a line longer than a datagram
        if (end == std::string::npos)
            break;
        texts.push_back(m_sPending.substr(start, end - start));
        start = end;
    }
    m_sPending.erase(0, start);
    // What went held every byte that waited before (less than a datagram):
    // what is left came now.
    if (start > 0)
        m_oFirstCame = now;
    // Bytes that came longest ago may wait no more: they go, and what came
    // with them now, without their line feed.
    if (!m_sPending.empty() && now >= m_oFirstCame + m_oLongestWait)
        texts.push_back(Take());
}

CLineGatherer::TimePoint CLineGatherer::Deadline() const
{
    return std::min(m_oLastCame + m_oWait, m_oFirstCame + m_oLongestWait);
}

std::string CLineGatherer::Take()
{
    return std::exchange(m_sPending, std::string());
}
