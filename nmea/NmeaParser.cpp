#include "NmeaParser.h"

#include <algorithm>

#include "NmeaSentenceTable.h"
#include "NmeaTalker.h"

namespace {

// Up to seven characters packed first to last, then the length: two texts
// compare as their packed numbers do. Longer texts are never looked up
// (keys have at most three characters), so they get a number no key has.
constexpr uint64_t kNoKey = ~uint64_t(0);

uint64_t PackedKey(std::string_view text)
{
    if (text.size() > 7)
        return kNoKey;
    uint64_t key = 0;
    for (size_t i = 0; i < 7; ++i)
        key = (key << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return (key << 8) | text.size();
}

} // namespace

CNmeaParser::CNmeaParser()
{
    const auto kinds = NmeaSentenceKinds();
    m_apMessages.reserve(kinds.size());
    for (const NmeaMessageFactory make : kinds) {
        m_apMessages.push_back(make());
        m_apMessages.back()->SetOwner(this);
    }
    for (const auto& message : m_apMessages)
        m_aIndex.push_back({PackedKey(message->GetMnemonic()), message.get()});
    std::sort(m_aIndex.begin(), m_aIndex.end(),
              [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
}

CNmeaParser::~CNmeaParser() = default;

void CNmeaParser::SetSentence(std::string_view text)
{
    m_oSentence.AssignText(text);
}

int CNmeaParser::IsFramed() const
{
    const std::string& text = m_oSentence.Text();
    const size_t n = text.size();
    return n >= 3 && text[0] == '$' && text[n - 2] == '\r' && text[n - 1] == '\n' ? 1 : 0;
}

CNmeaMessage* CNmeaParser::Lookup(std::string_view mnemonic) const
{
    const uint64_t key = PackedKey(mnemonic);
    if (key == kNoKey)
        return nullptr;
    const auto it = std::lower_bound(m_aIndex.begin(), m_aIndex.end(), key,
                                     [](const IndexEntry& e, uint64_t k) { return e.key < k; });
    if (it == m_aIndex.end() || it->key != key)
        return nullptr;
    return it->message;
}

const CNmeaMessage* CNmeaParser::FindMessage(std::string_view mnemonic) const
{
    return Lookup(mnemonic);
}

int CNmeaParser::Parse()
{
    if (!IsFramed())
        return 0;

    const std::string_view address = m_oSentence.FieldView(0);
    std::string_view key = address;
    if (!address.empty() && address[0] == 'P')
        key = address.substr(0, 1);
    else if (address.size() > 3)
        key = address.substr(address.size() - 3);

    m_sSentenceId.assign(key);
    CNmeaMessage* message = Lookup(key);
    if (message == nullptr) {
        m_sError.assign(key).append(" is an unknown type of sentence");
        return 0;
    }
    const int result = message->Parse(m_oSentence);
    if (result != 1) {
        m_sError = message->GetError();
        return result;
    }

    m_sError = "No Error";
    m_pLastParsed = message;
    const std::string& text = m_oSentence.Text(); // framed, so at least "$" and two more
    if (!m_bTalkerDescribed || text.compare(1, 2, m_sTalkerId) != 0) {
        m_sTalkerId = NmeaTalkerId(text);
        m_sTalkerDescription = NmeaTalkerDescription(m_sTalkerId);
        m_bTalkerDescribed = true;
    }
    m_pToDescribe = message;
    return result;
}

const std::string& CNmeaParser::GetLastMnemonic() const
{
    static const std::string kNone;
    return m_pLastParsed != nullptr ? m_pLastParsed->GetMnemonic() : kNone;
}

const std::string& CNmeaParser::GetPlainText() const
{
    if (m_pToDescribe != nullptr) {
        // Appended into the kept text, whose capacity stays from line to line.
        m_sPlainText.clear();
        m_pToDescribe->AppendDescription(m_sPlainText);
        m_pToDescribe = nullptr;
    }
    return m_sPlainText;
}
