// Feeds arbitrary bytes to the sentence parser: each input is parsed as it
// stands and once more behind the address field of one of the 84 kinds (the
// first byte chooses it), so every class meets every input. A parsed
// sentence is described and composed again, and the composed text parsed.
// One parser serves every input, so what a parse leaves behind meets the
// next one too. Any crash or sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "NmeaParser.h"
#include "NmeaSentenceTable.h"

namespace {

const std::vector<std::string>& Addresses()
{
    static const std::vector<std::string> addresses = [] {
        std::vector<std::string> all;
        for (const NmeaMessageFactory make : NmeaSentenceKinds()) {
            const std::string mnemonic = make()->GetMnemonic();
            all.push_back(mnemonic == "P" ? "$PGRM" : "$GP" + mnemonic);
        }
        return all;
    }();
    return addresses;
}

void Run(CNmeaParser& parser, CNmeaParser& again, std::string_view text)
{
    parser.SetSentence(text);
    if (parser.Parse() != 1) {
        volatile size_t length = parser.GetError().size();
        (void)length;
        return;
    }
    volatile size_t described = parser.GetPlainText().size();
    (void)described;
    const CNmeaMessage* message = parser.FindMessage(parser.GetLastMnemonic());
    if (message == nullptr)
        __builtin_trap(); // a parsed sentence always has its object
    CNmeaSentence composed;
    if (message->Compose(composed) != 1)
        __builtin_trap();
    again.SetSentence(composed.Text());
    if (again.Parse() == 1) {
        volatile size_t redescribed = again.GetPlainText().size();
        (void)redescribed;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CNmeaParser parser;
    static CNmeaParser again;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Run(parser, again, bytes);
    if (size > 0) {
        const std::vector<std::string>& addresses = Addresses();
        std::string line = addresses[data[0] % addresses.size()];
        line += bytes.substr(1);
        Run(parser, again, line);
    }
    return 0;
}
