#include "NmeaParser.h"

#include <algorithm>

#include "NmeaSentenceTable.h"
#include "NmeaTalker.h"

namespace {

bool MnemonicLess(const std::unique_ptr<CNmeaMessage>& m, std::string_view key)
{
    return std::string_view(m->GetMnemonic()) < key;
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
    std::sort(m_apMessages.begin(), m_apMessages.end(),
              [](const auto& a, const auto& b) { return a->GetMnemonic() < b->GetMnemonic(); });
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
    const auto it = std::lower_bound(m_apMessages.begin(), m_apMessages.end(), mnemonic, MnemonicLess);
    if (it == m_apMessages.end() || (*it)->GetMnemonic() != mnemonic)
        return nullptr;
    return it->get();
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

    m_sError.assign(key).append(" is an unknown type of sentence");
    m_sSentenceId.assign(key);

    CNmeaMessage* message = Lookup(key);
    if (message == nullptr)
        return 0;
    const int result = message->Parse(m_oSentence);
    if (result != 1) {
        m_sError = message->GetError();
        return result;
    }

    m_sError = "No Error";
    m_sLastMnemonic = message->GetMnemonic();
    const std::string talker = NmeaTalkerId(m_oSentence.Text());
    if (!m_bTalkerDescribed || talker != m_sTalkerId) {
        m_sTalkerId = talker;
        m_sTalkerDescription = NmeaTalkerDescription(talker);
        m_bTalkerDescribed = true;
    }
    m_pToDescribe = message;
    return result;
}

const std::string& CNmeaParser::GetPlainText() const
{
    if (m_pToDescribe != nullptr) {
        m_sPlainText = m_pToDescribe->Describe();
        m_pToDescribe = nullptr;
    }
    return m_sPlainText;
}
