#pragma once
// Parses one line of NMEA 0183 text with the sentence class its mnemonic
// names and keeps the outcome as texts: the error text, the sentence id, the
// plain-English description, the talker id and the talker's description.
//
// Use: SetSentence, Parse, then read the texts. A parser may be reused; a
// failed Parse sets only the error text and the sentence id, the other texts
// keep the values of the last successful one. The sentence objects keep the
// fields of their last parse and can be read (log playback copies the RMC).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "NmeaMessage.h"
#include "NmeaSentence.h"

class CNmeaParser {
public:
    CNmeaParser();
    virtual ~CNmeaParser();
    CNmeaParser(const CNmeaParser&) = delete;
    CNmeaParser& operator=(const CNmeaParser&) = delete;

    void SetSentence(std::string_view text);

    // 1 when the text begins with "$" and ends with CR LF (so it has at
    // least three characters); else 0.
    virtual int IsFramed() const;

    // 1 when the sentence was parsed. 0 when it is not framed (nothing
    // changes), when its mnemonic is unknown ("XYZ is an unknown type of
    // sentence") or when its class rejects it (the class's error, such as
    // "GGA, Invalid Checksum").
    virtual int Parse();

    const std::string& GetError() const { return m_sError; }
    // The key of the last Parse: "P" for a proprietary sentence, else the last
    // three characters of the address field.
    const std::string& GetSentenceId() const { return m_sSentenceId; }
    // Mnemonic of the class that last parsed successfully.
    const std::string& GetLastMnemonic() const;
    // Description of the last successfully parsed sentence; it is built when
    // first asked for, so parsing alone costs no description. This relies on
    // the common shape of a sentence class: a Parse that fails changes no field.
    const std::string& GetPlainText() const;
    const std::string& GetTalkerId() const { return m_sTalkerId; }
    const std::string& GetTalkerDescription() const { return m_sTalkerDescription; }
    const CNmeaSentence& GetSentence() const { return m_oSentence; }

    // The parser's object of a sentence kind, or null for an unknown mnemonic.
    const CNmeaMessage* FindMessage(std::string_view mnemonic) const;
    template <typename T>
    const T* Find(std::string_view mnemonic) const
    {
        return dynamic_cast<const T*>(FindMessage(mnemonic));
    }
    size_t MessageCount() const { return m_apMessages.size(); }

private:
    CNmeaMessage* Lookup(std::string_view mnemonic) const;

    CNmeaSentence m_oSentence;
    // One object of every sentence class, owned here.
    std::vector<std::unique_ptr<CNmeaMessage>> m_apMessages;
    // The lookup: the objects sorted by their mnemonic, each with its
    // mnemonic packed into one number that orders as the text does.
    struct IndexEntry {
        uint64_t key;
        CNmeaMessage* message;
    };
    std::vector<IndexEntry> m_aIndex;
    std::string m_sError;
    const CNmeaMessage* m_pLastParsed = nullptr;
    std::string m_sSentenceId;
    mutable std::string m_sPlainText;
    mutable const CNmeaMessage* m_pToDescribe = nullptr;
    std::string m_sTalkerId;
    std::string m_sTalkerDescription;
    bool m_bTalkerDescribed = false;
};
