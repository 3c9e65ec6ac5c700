/*
 * Turns the configuration text into a ConfigReading. If the text is within the attribute and tag
 * limits and tinyxml2 parses it, each element below the root is read. Otherwise the reading is
 * marked Damaged, and ForEachRecoveredElement hands over pieces cut from the text, which are
 * screened and parsed one by one. Every element passes through one DocumentReader, which counts it
 * against kMaxReadConnectionElements. The reader then checks its shape (ReadConnectionShape) and
 * admits it (AdmitConnection) against one AdmittedConnections shared by the whole document. Each
 * element left out adds to m_nLeftOut; each one refused also adds a history line, and Finish adds
 * one line for those past the bound.
 */
#include "ConfigReader.h"

#include <algorithm>

#include <tinyxml2.h>

#include "ConfigFileStore.h"
#include "ConfigRecovery.h"
#include "ConfigText.h"
#include "TextFormat.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

// tinyxml2's error and the line it was found on, counting the document's
// first line as firstLine.
std::string ErrorPlace(const XMLDocument& document, int firstLine)
{
    // A line number of zero or less means tinyxml2 gave no line, so only the error name is
    // returned.
    if (document.ErrorLineNum() <= 0)
        return document.ErrorName();
    return StringFormat("%s at line %d", document.ErrorName(), firstLine + document.ErrorLineNum() - 1);
}

// The text of a child that holds exactly one node, a text; none otherwise.
std::optional<std::string_view> SingleText(const XMLElement& child)
{
    const XMLNode* only = child.FirstChild();
    // An empty child, a child with several nodes, or a child whose only node is an element gives
    // no text, so that slot of the entry stays unset.
    if (only == nullptr || only != child.LastChild() || only->ToText() == nullptr)
        return std::nullopt;
    return std::string_view(only->Value());
}

// The shape check of ParseConnectionElement: the element's children matched
// by position against the 16 of the layout. False with reason set when the
// element is out of shape.
bool ReadConnectionShape(const XMLElement& element, ConnectionEntry& entry, std::string& reason)
{
    entry.m_sName = element.Name() ? element.Name() : "";
    const XMLElement* child = element.FirstChildElement();
    // The increment also advances past a misnamed optional child. That child is used up together
    // with its slot, and the next slot is compared with the next child.
    for (int index = 0; index < CHILD_COUNT; ++index, child = child->NextSiblingElement()) {
        const ConfigChildRule& rule = kConfigChildren[index];
        if (child == nullptr) {
            reason = StringFormat("it ends where <%s> belongs", rule.name);
            return false;
        }
        // A slot passed over this way keeps no text.
        if (std::string_view(child->Name()) != rule.name) {
            if (rule.optional)
                continue;
            reason = StringFormat("<%s> stands where <%s> belongs", ShownConfigText(child->Name()).c_str(),
                                  rule.name);
            return false;
        }
        entry.m_aTexts[index] = SingleText(*child);
    }
    // Any element after the 16th child refuses the whole connection.
    if (child != nullptr) {
        reason = StringFormat("<%s> follows <connection_state>", ShownConfigText(child->Name()).c_str());
        return false;
    }
    return true;
}

std::size_t TagCount(std::string_view text)
{
    // Counts every '<' in the text, so closing tags, comments and declarations count too. For
    // example, "<a><b/></a>" gives 3.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '<'));
}

class DocumentReader {
public:
    DocumentReader(const std::string& path, ConfigReading& result) : m_path(path), m_result(result) {}

    // Counts the element against the bound; false, with the element left
    // out unread, once the bound is reached.
    bool WithinBound()
    {
        // Only the first kMaxReadConnectionElements elements are read. Later ones are counted in
        // m_nLeftOut but get no line of their own; Finish reports them as a group.
        if (m_nRead < kMaxReadConnectionElements) {
            ++m_nRead;
            return true;
        }
        ++m_nUnread;
        ++m_result.m_nLeftOut;
        return false;
    }

    void Element(const XMLElement& element)
    {
        if (!WithinBound())
            return;
        Read(element);
    }

    // An element cut out of a damaged document.
    void Recovered(const RecoveredElement& element)
    {
        if (!WithinBound())
            return;
        // An incomplete piece is left out before any parse is tried.
        if (!element.m_bComplete) {
            LeftOut(element.m_sName, "the file ends inside it");
            return;
        }
        // tinyxml2 would refuse the piece for its name with a text that says
        // less.
        if (std::string fault = ConnectionNameFault(element.m_sName); !fault.empty()) {
            LeftOut(element.m_sName, fault);
            return;
        }
        // These limits are checked before the piece reaches tinyxml2, so an oversized piece is
        // never parsed.
        if (element.m_nMostAttributes > kMaxTagAttributes) {
            LeftOut(element.m_sName, StringFormat("a tag in it holds more than %zu attributes", kMaxTagAttributes));
            return;
        }
        if (TagCount(element.m_sText) > kMaxConnectionTags) {
            LeftOut(element.m_sName, StringFormat("it holds more than %zu tags", kMaxConnectionTags));
            return;
        }
        XMLDocument piece;
        const std::string_view text = element.m_sText;
        // The piece is parsed with its exact size. A parse that succeeds but yields no root
        // element is also left out.
        if (piece.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || piece.RootElement() == nullptr) {
            LeftOut(element.m_sName,
                    StringFormat("it is not well-formed XML (%s)", ErrorPlace(piece, element.m_nLine).c_str()));
            return;
        }
        // A recovered piece's root goes through the same shape check and admission as an element
        // of a whole document.
        Read(*piece.RootElement());
    }

    // The line for the elements left unread, when there were any.
    void Finish()
    {
        // At most one summary line per document, and only when the bound was passed.
        if (m_nUnread > 0)
            m_result.m_lHistory.push_back(StringFormat(
                "%zu more elements in %s were not loaded: only the first %zu below <%s> are read.", m_nUnread,
                m_path.c_str(), kMaxReadConnectionElements, kConfigRootName));
    }

private:
    void Read(const XMLElement& element)
    {
        std::string reason;
        // m_admitted lives as long as the reader, so admitting each element can depend on the
        // connections admitted before it in the same document.
        std::optional<StoredConnection> stored = ParseConnectionElement(element, m_admitted, reason);
        if (!stored) {
            // An element without a name is reported under an empty name.
            LeftOut(element.Name() ? element.Name() : "", reason);
            return;
        }
        m_result.m_lConnections.push_back(std::move(*stored));
    }

    void LeftOut(std::string_view name, const std::string& reason)
    {
        ++m_result.m_nLeftOut;
        m_result.m_lHistory.push_back(StringFormat("Connection \"%s\" in %s was not loaded: %s.",
                                                   ShownConfigText(name).c_str(), m_path.c_str(), reason.c_str()));
    }

    // Both are references: the reader must not outlive the path or the result it was given.
    const std::string& m_path;
    ConfigReading& m_result;
    AdmittedConnections m_admitted;
    std::size_t m_nRead = 0;
    std::size_t m_nUnread = 0;
};

} // namespace

std::optional<StoredConnection> ParseConnectionElement(const XMLElement& element, AdmittedConnections& admitted,
                                                       std::string& reason)
{
    ConnectionEntry entry;
    // AdmitConnection only sees entries whose shape has passed.
    if (!ReadConnectionShape(element, entry, reason))
        return std::nullopt;
    return AdmitConnection(entry, admitted, reason);
}

ConfigReading ReadConfigDocument(std::string_view text, const std::string& path)
{
    ConfigReading result;
    DocumentReader reader(path, result);
    XMLDocument document;
    // Both limits are checked on the raw text before any parse, so text over either limit never
    // reaches tinyxml2 as a whole and goes to recovery.
    const bool tooManyAttributes = MostAttributesInOneTag(text) > kMaxTagAttributes;
    const bool tooManyTags = TagCount(text) > kMaxDocumentTags;
    if (!tooManyAttributes && !tooManyTags && document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS) {
        const XMLElement* root = document.RootElement();
        // A wrong or missing root returns no connections and no history line, and no recovery is
        // tried.
        if (root == nullptr || std::string_view(root->Name()) != kConfigRootName) {
            result.m_nState = ConfigFileState::WrongRoot;
            return result;
        }
        result.m_nState = ConfigFileState::Loaded;
        for (const XMLElement* element = root->FirstChildElement(); element != nullptr;
             element = element->NextSiblingElement())
            reader.Element(*element);
        reader.Finish();
        return result;
    }
    // A failed parse or a passed limit leads here, and recovery then runs over the same text.
    result.m_nState = ConfigFileState::Damaged;
    const std::string fault =
        tooManyAttributes ? StringFormat("holds a tag of more than %zu attributes", kMaxTagAttributes)
        : tooManyTags     ? StringFormat("holds more than %zu tags", kMaxDocumentTags)
                          : StringFormat("is not well-formed XML (%s)", ErrorPlace(document, 1).c_str());
    result.m_lHistory.push_back(StringFormat("%s %s: the connections that could be told apart were loaded, and a "
                                             "copy of the file will be kept as %s%s<date>-<time> before it is "
                                             "saved over.",
                                             path.c_str(), fault.c_str(), path.c_str(), kBackupMarker));
    // Each recovered piece goes to the same reader, so the bound and the admitted connections
    // carry across pieces.
    ForEachRecoveredElement(text, [&reader](const RecoveredElement& element) { reader.Recovered(element); });
    reader.Finish();
    return result;
}
