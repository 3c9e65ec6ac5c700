#include "ConfigRecovery.h"

#include <algorithm>

#include "ConfigLayout.h"

namespace {

// A forward scan over the markup of a document that tinyxml2 refused.
class MarkupScanner {
public:
    enum Markup { START_TAG, EMPTY_TAG, END_TAG, OTHER, TRUNCATED, NONE };

    explicit MarkupScanner(std::string_view text) : m_text(text)
    {
        if (m_text.starts_with("\xEF\xBB\xBF"))
            m_pos = 3;
    }

    std::size_t Pos() const { return m_pos; }
    // The most attributes one tag held since the last ForgetAttributes.
    std::size_t MostAttributes() const { return m_nMostAttributes; }
    void ForgetAttributes() { m_nMostAttributes = 0; }
    // Where the markup that Next passed over last begins.
    std::size_t LastOpen() const { return m_open; }

    // Moves to the next "<" and passes over the markup there: a tag (its name
    // in name), or a comment, CDATA section, processing instruction or
    // declaration (OTHER). NONE when no "<" is left; TRUNCATED when the text
    // ends inside the markup.
    Markup Next(std::string_view& name)
    {
        name = {};
        const std::size_t open = m_text.find('<', m_pos);
        if (open == std::string_view::npos) {
            m_pos = m_text.size();
            return NONE;
        }
        m_pos = m_open = open;
        const std::string_view rest = m_text.substr(open);
        if (rest.starts_with("<!--"))
            return SkipPast(open + 4, "-->");
        if (rest.starts_with("<![CDATA["))
            return SkipPast(open + 9, "]]>");
        if (rest.starts_with("<?"))
            return SkipPast(open + 2, "?>");
        if (rest.starts_with("<!")) {
            // A document type declaration, with its internal subset in []. The
            // "[" is looked for only up to the first ">", so that a text of
            // many declarations is not searched to its end for each one.
            const std::size_t close = m_text.find('>', open);
            const std::size_t bracket = m_text.substr(0, close).find('[', open);
            std::size_t from = open + 2;
            if (bracket != std::string_view::npos) {
                if (SkipPast(bracket, "]") == TRUNCATED)
                    return TRUNCATED;
                from = m_pos;
            }
            return SkipPast(from, ">");
        }
        const bool end = rest.starts_with("</");
        const std::size_t nameStart = open + (end ? 2 : 1);
        std::size_t nameEnd = nameStart;
        while (nameEnd < m_text.size() && !IsTagDelimiter(m_text[nameEnd]))
            ++nameEnd;
        name = m_text.substr(nameStart, nameEnd - nameStart);
        char quote = 0;
        std::size_t attributes = 0; // one quoted value each
        std::size_t at = nameEnd;
        for (; at < m_text.size(); ++at) {
            const char c = m_text[at];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
                ++attributes;
            } else if (c == '>') {
                break;
            }
        }
        m_nMostAttributes = std::max(m_nMostAttributes, attributes);
        if (at >= m_text.size()) {
            m_pos = m_text.size();
            if (end)
                name = {}; // no element begins here
            return TRUNCATED;
        }
        m_pos = at + 1;
        if (end)
            return END_TAG;
        return m_text[at - 1] == '/' ? EMPTY_TAG : START_TAG;
    }

    // After a start tag: passes over the element's content and end tag.
    // False when the text ends first.
    bool SkipElementRest()
    {
        std::size_t depth = 1;
        std::string_view name;
        for (;;) {
            switch (Next(name)) {
            case START_TAG:
                ++depth;
                break;
            case END_TAG:
                if (--depth == 0)
                    return true;
                break;
            case EMPTY_TAG:
            case OTHER:
                break;
            case TRUNCATED:
            case NONE:
                return false;
            }
        }
    }

    // The line (from 1) of a position at or after every earlier one asked.
    int LineAt(std::size_t pos)
    {
        for (; m_lineCounted < pos && m_lineCounted < m_text.size(); ++m_lineCounted) {
            if (m_text[m_lineCounted] == '\n')
                ++m_line;
        }
        return m_line;
    }

private:
    static bool IsTagDelimiter(char c)
    {
        return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    // Moves past the first marker at or after from.
    Markup SkipPast(std::size_t from, std::string_view marker)
    {
        const std::size_t found = m_text.find(marker, from);
        if (found == std::string_view::npos) {
            m_pos = m_text.size();
            return TRUNCATED;
        }
        m_pos = found + marker.size();
        return OTHER;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_open = 0;
    std::size_t m_lineCounted = 0;
    int m_line = 1;
    std::size_t m_nMostAttributes = 0;
};

} // namespace

void ForEachRecoveredElement(std::string_view text, const std::function<void(const RecoveredElement&)>& onElement)
{
    MarkupScanner scanner(text);
    std::string_view name;
    MarkupScanner::Markup markup = MarkupScanner::OTHER;
    while ((markup = scanner.Next(name)) == MarkupScanner::OTHER) {
    }
    if (markup != MarkupScanner::START_TAG || name != kConfigRootName)
        return;
    for (;;) {
        scanner.ForgetAttributes();
        markup = scanner.Next(name);
        RecoveredElement element;
        element.m_sName = name;
        const std::size_t start = scanner.LastOpen();
        // An element the text ends inside is the last.
        const auto cutShort = [&] {
            element.m_sText = text.substr(start);
            element.m_nLine = scanner.LineAt(start);
            element.m_bComplete = false;
            onElement(element);
        };
        switch (markup) {
        case MarkupScanner::OTHER:
            continue;
        case MarkupScanner::END_TAG:
        case MarkupScanner::NONE:
            return;
        case MarkupScanner::TRUNCATED:
            if (!name.empty())
                cutShort();
            return;
        case MarkupScanner::EMPTY_TAG:
            break;
        case MarkupScanner::START_TAG:
            if (!scanner.SkipElementRest()) {
                cutShort();
                return;
            }
            break;
        }
        element.m_sText = text.substr(start, scanner.Pos() - start);
        element.m_nLine = scanner.LineAt(start);
        element.m_nMostAttributes = scanner.MostAttributes();
        onElement(element);
    }
}

std::size_t MostAttributesInOneTag(std::string_view text)
{
    MarkupScanner scanner(text);
    std::string_view name;
    for (;;) {
        const MarkupScanner::Markup markup = scanner.Next(name);
        if (markup == MarkupScanner::NONE || markup == MarkupScanner::TRUNCATED)
            return scanner.MostAttributes();
    }
}
