#include "ConnectionConfig.h"

#include "CaptionText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

#include "RegularFile.h"
#include "SystemError.h"
#include "TextFormat.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

constexpr char kRootName[] = "connections";

// The 16 children of a connection element, in their order.
enum ChildIndex {
    CHILD_CAPTION,
    CHILD_MARVOSK,
    CHILD_BLUETOOTH_UUID,
    CHILD_ANDROID_DATA_FORMAT,
    CHILD_CONNECTION_TYPE,
    CHILD_BAUD_RATE,
    CHILD_DATA_BITS,
    CHILD_STOP_BITS,
    CHILD_PARITY,
    CHILD_SERVER_IP,
    CHILD_PORT,
    CHILD_HTTP_SERVER_ADDRESS,
    CHILD_HTTP_SERVER_PAGE,
    CHILD_HTTP_METHOD,
    CHILD_HTTP_NMEA_OR_URL,
    CHILD_CONNECTION_STATE,
    CHILD_COUNT
};

struct ChildRule {
    const char* name;
    // A misnamed child here is passed over; anywhere else it refuses the
    // connection.
    bool optional;
};

constexpr std::array<ChildRule, CHILD_COUNT> kChildren{{
    {"caption", false},
    {"marvosk", true},
    {"bluetooth_uuid", true},
    {"android_data_format", true},
    {"connection_type", false},
    {"baud_rate", true},
    {"data_bits", true},
    {"stop_bits", true},
    {"parity", true},
    {"server_ip", true},
    {"port", false},
    {"http_server_address", false},
    {"http_server_page", false},
    {"http_method", false},
    {"http_nmea_or_url", false},
    {"connection_state", false},
}};

// The connection_type texts of the kinds 0 to 6.
constexpr std::array<const char*, 7> kTypeNames{
    "Serial", "TCPIPClient", "UDPClient", "TCPIPServer", "UDPServer", "Android", "Http",
};

// ---------------------------------------------------------------- texts

// The leading decimal digits of the text after blanks and an optional "+",
// as an unsigned 32-bit number that stays at its largest value instead of
// wrapping; 0 without digits or after a minus sign.
unsigned ReadUnsigned(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > UINT_MAX)
            return UINT_MAX;
    }
    return static_cast<unsigned>(value);
}

// Decodes the UTF-8 code point at text[i], advancing i; false for a
// malformed, overlong or surrogate sequence.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        cp = lead & 0x1F;
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        cp = lead & 0x0F;
        extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size())
        return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

bool IsNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A name from the file as it may be shown: control characters as "?", cut
// after 64 bytes.
std::string Printable(std::string_view text)
{
    constexpr std::size_t kShown = 64;
    const std::size_t cut = Utf8CutLength(text, kShown);
    std::string shown;
    for (std::size_t i = 0; i < cut;) {
        if (std::size_t control = ControlCharAt(text, i)) {
            shown += '?';
            i += control;
        } else {
            shown += text[i++];
        }
    }
    if (cut < text.size())
        shown += "...";
    return shown;
}

// tinyxml2's error and the line it was found on, counting the document's
// first line as firstLine.
std::string ErrorPlace(const XMLDocument& document, int firstLine)
{
    if (document.ErrorLineNum() <= 0)
        return document.ErrorName();
    return StringFormat("%s at line %d", document.ErrorName(), firstLine + document.ErrorLineNum() - 1);
}

std::string LeftOutText(const std::string& path, std::string_view name, const std::string& reason)
{
    return StringFormat("Connection \"%s\" in %s was not loaded: %s.", Printable(name).c_str(), path.c_str(),
                        reason.c_str());
}

// ---------------------------------------------------------------- reading one element

// The text of a child that holds exactly one node, a text; null otherwise.
const char* SingleText(const XMLElement& child)
{
    const XMLNode* only = child.FirstChild();
    if (only == nullptr || only != child.LastChild() || only->ToText() == nullptr)
        return nullptr;
    return only->Value();
}

// The kind of a connection_type text; false for an unknown one.
bool KindOfTypeName(std::string_view text, ConnectionType& kind)
{
    for (std::size_t k = 0; k < kTypeNames.size(); ++k) {
        if (text == kTypeNames[k]) {
            kind = static_cast<ConnectionType>(k);
            return true;
        }
    }
    return false;
}

void ReadChild(int index, const char* text, CConnection& connection)
{
    const std::string_view value(text);
    switch (index) {
    case CHILD_CAPTION:
        connection.m_sCaption = value;
        break;
    case CHILD_MARVOSK:
        connection.m_bMarvosk = value == "YES";
        break;
    case CHILD_BLUETOOTH_UUID:
        connection.SetBluetoothUuid(text);
        break;
    case CHILD_ANDROID_DATA_FORMAT:
        connection.m_bAndroidNmea = value == "NMEA";
        break;
    case CHILD_BAUD_RATE:
        connection.m_nBaudRate = ReadUnsigned(value);
        break;
    case CHILD_DATA_BITS:
        connection.m_nDataBits = ReadUnsigned(value);
        break;
    case CHILD_STOP_BITS:
        connection.m_dStopBits = value == "1.5" ? 1.5 : static_cast<double>(ReadUnsigned(value));
        break;
    case CHILD_PARITY:
        if (!value.empty())
            connection.m_cParity = value[0];
        break;
    case CHILD_SERVER_IP:
        connection.SetServerIp(text);
        break;
    case CHILD_PORT:
        connection.SetPortText(text);
        connection.m_nComPort = ReadUnsigned(value);
        break;
    case CHILD_HTTP_SERVER_ADDRESS:
        connection.SetHttpServer(text);
        break;
    case CHILD_HTTP_SERVER_PAGE:
        connection.SetHttpPage(text);
        break;
    case CHILD_HTTP_METHOD:
        connection.m_bHttpPost = value == "GET" ? 0 : 1;
        break;
    case CHILD_HTTP_NMEA_OR_URL:
        connection.m_bHttpNmea = value == "NMEA";
        break;
    default: // connection_type is read by the caller; connection_state is not restored.
        break;
    }
}

} // namespace

bool IsValidElementName(std::string_view name)
{
    if (name.empty())
        return false;
    bool first = true;
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        if (!NextCodePoint(name, i, cp))
            return false;
        if (first ? !IsNameStartChar(cp) : !IsNameChar(cp))
            return false;
        first = false;
    }
    return true;
}

std::unique_ptr<CConnection> ParseConnectionElement(const XMLElement& element, std::string& reason)
{
    const std::string name = element.Name() ? element.Name() : "";
    if (name.empty()) {
        reason = "it has no name";
        return nullptr;
    }
    if (!IsValidElementName(name)) {
        reason = "its name is not a valid XML element name";
        return nullptr;
    }

    auto connection = std::make_unique<CConnection>(name);
    bool typeRead = false;
    const XMLElement* child = element.FirstChildElement();
    for (int index = 0; index < CHILD_COUNT; ++index, child = child->NextSiblingElement()) {
        const ChildRule& rule = kChildren[index];
        if (child == nullptr) {
            reason = StringFormat("it ends where <%s> belongs", rule.name);
            return nullptr;
        }
        if (std::string_view(child->Name()) != rule.name) {
            if (rule.optional)
                continue;
            reason = StringFormat("<%s> stands where <%s> belongs", Printable(child->Name()).c_str(), rule.name);
            return nullptr;
        }
        const char* text = SingleText(*child);
        if (index == CHILD_CONNECTION_TYPE) {
            ConnectionType kind = CONN_SERIAL;
            if (text == nullptr) {
                reason = "its connection_type has no text";
                return nullptr;
            }
            if (!KindOfTypeName(text, kind)) {
                reason = StringFormat("its connection_type \"%s\" is unknown", Printable(text).c_str());
                return nullptr;
            }
            connection->m_nType = kind;
            connection->m_bServerMode = kind == CONN_TCP_SERVER || kind == CONN_UDP_SERVER;
            typeRead = true;
        } else if (text != nullptr) {
            ReadChild(index, text, *connection);
        }
    }
    if (child != nullptr) {
        reason = StringFormat("<%s> follows <connection_state>", Printable(child->Name()).c_str());
        return nullptr;
    }
    if (!typeRead) { // cannot happen: connection_type is a required position
        reason = "it has no connection_type";
        return nullptr;
    }

    if (connection->m_nType == CONN_SERIAL &&
        (connection->m_nComPort < kMinComPort || connection->m_nComPort > kMaxComPort)) {
        reason = StringFormat("its COM port \"%s\" is not a number from %u to %u",
                              Printable(connection->m_sPort).c_str(), kMinComPort, kMaxComPort);
        return nullptr;
    }
    if (!IsUsableCaption(connection->m_sCaption))
        connection->m_sCaption = MakeConnectionCaption(*connection);
    return connection;
}

namespace {

// ---------------------------------------------------------------- loading

// Keeps the connections of one file apart: a name, a caption, a COM port,
// and a port among the servers of one kind belong to one connection each.
class Admission {
public:
    // False with reason set when the connection clashes with an earlier one.
    // A caption that an earlier connection has is made anew first.
    bool Admit(CConnection& connection, std::string& reason)
    {
        const ConnectionType kind = connection.m_nType;
        if (m_names.contains(connection.m_sName)) {
            reason = "an earlier connection has the same name";
            return false;
        }
        if (kind == CONN_SERIAL && m_comPorts.contains(connection.m_nComPort)) {
            reason = StringFormat("COM%u is used by an earlier connection", connection.m_nComPort);
            return false;
        }
        const bool server = kind == CONN_TCP_SERVER || kind == CONN_UDP_SERVER;
        const std::pair<int, std::string> serverPort{kind, PortKey(connection)};
        if (server && m_serverPorts.contains(serverPort)) {
            reason = StringFormat("port %s is used by an earlier %s", Printable(connection.m_sPort).c_str(),
                                  kind == CONN_TCP_SERVER ? "TCP/IP server" : "UDP server");
            return false;
        }
        if (m_captions.contains(connection.m_sCaption)) {
            std::string made = MakeConnectionCaption(connection);
            if (m_captions.contains(made)) {
                reason = "an earlier connection has the same caption";
                return false;
            }
            connection.m_sCaption = std::move(made);
        }

        m_names.insert(connection.m_sName);
        m_captions.insert(connection.m_sCaption);
        if (kind == CONN_SERIAL)
            m_comPorts.insert(connection.m_nComPort);
        if (server)
            m_serverPorts.insert(serverPort);
        return true;
    }

private:
    // A server's port: its number, or the text when it holds none.
    static std::string PortKey(const CConnection& connection)
    {
        return connection.m_nComPort != 0 ? StringFormat("%u", connection.m_nComPort) : connection.m_sPort;
    }

    std::unordered_set<std::string> m_names;
    std::unordered_set<std::string> m_captions;
    std::set<unsigned> m_comPorts;
    std::set<std::pair<int, std::string>> m_serverPorts;
};

class Loader {
public:
    Loader(const std::string& path, ConnectionLoad& result) : m_path(path), m_result(result) {}

    void Element(const XMLElement& element)
    {
        const std::string_view name = element.Name() ? element.Name() : "";
        if (Full()) {
            LeftOut(name, StringFormat("the file holds more than %zu connections", kMaxLoadedConnections));
            return;
        }
        std::string reason;
        std::unique_ptr<CConnection> connection = ParseConnectionElement(element, reason);
        if (connection == nullptr || !m_admission.Admit(*connection, reason)) {
            LeftOut(name, reason);
            return;
        }
        m_result.m_lConnections.push_back(std::move(connection));
    }

    // A connection element cut out of a damaged file, beginning on line
    // firstLine.
    void Piece(std::string_view name, std::string_view text, int firstLine)
    {
        if (Full()) {
            LeftOut(name, StringFormat("the file holds more than %zu connections", kMaxLoadedConnections));
            return;
        }
        if (!IsValidElementName(name)) {
            LeftOut(name, "its name is not a valid XML element name");
            return;
        }
        XMLDocument piece;
        if (piece.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || piece.RootElement() == nullptr) {
            LeftOut(name, StringFormat("it is not well-formed XML (%s)", ErrorPlace(piece, firstLine).c_str()));
            return;
        }
        Element(*piece.RootElement());
    }

    void LeftOut(std::string_view name, const std::string& reason)
    {
        m_result.m_lHistory.push_back(LeftOutText(m_path, name, reason));
    }

private:
    bool Full() const { return m_result.m_lConnections.size() >= kMaxLoadedConnections; }

    const std::string& m_path;
    ConnectionLoad& m_result;
    Admission m_admission;
};

// ---------------------------------------------------------------- reading a damaged file

// A forward scan over the markup of a document that tinyxml2 refused, so
// that the connection elements it can still tell apart are read one by one.
class MarkupScanner {
public:
    enum Markup { START_TAG, EMPTY_TAG, END_TAG, OTHER, TRUNCATED, NONE };

    explicit MarkupScanner(std::string_view text) : m_text(text)
    {
        if (m_text.starts_with("\xEF\xBB\xBF"))
            m_pos = 3;
    }

    std::size_t Pos() const { return m_pos; }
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
            // A document type declaration, with its internal subset in [].
            const std::size_t bracket = m_text.find('[', open);
            const std::size_t close = m_text.find('>', open);
            std::size_t from = open + 2;
            if (bracket != std::string_view::npos && bracket < close) {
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
        std::size_t at = nameEnd;
        for (; at < m_text.size(); ++at) {
            const char c = m_text[at];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (at >= m_text.size()) {
            m_pos = m_text.size();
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
};

// Reads the connection elements of a damaged document one by one, each with
// tinyxml2 on its own. Nothing is read unless the root is "connections".
void ReadDamaged(std::string_view text, Loader& loader)
{
    MarkupScanner scanner(text);
    std::string_view name;
    MarkupScanner::Markup markup = MarkupScanner::OTHER;
    while ((markup = scanner.Next(name)) == MarkupScanner::OTHER) {
    }
    if (markup != MarkupScanner::START_TAG || name != kRootName)
        return;
    for (;;) {
        markup = scanner.Next(name);
        const std::size_t start = scanner.LastOpen();
        switch (markup) {
        case MarkupScanner::OTHER:
            continue;
        case MarkupScanner::END_TAG:
        case MarkupScanner::NONE:
            return;
        case MarkupScanner::TRUNCATED:
            if (!name.empty())
                loader.LeftOut(name, "the file ends inside it");
            return;
        case MarkupScanner::EMPTY_TAG:
            break;
        case MarkupScanner::START_TAG:
            if (!scanner.SkipElementRest()) {
                loader.LeftOut(name, "the file ends inside it");
                return;
            }
            break;
        }
        loader.Piece(name, text.substr(start, scanner.Pos() - start), scanner.LineAt(start));
    }
}

} // namespace

namespace {

bool ReadsAsWhole(const XMLDocument& document)
{
    const XMLElement* root = document.RootElement();
    return root != nullptr && std::string_view(root->Name()) == kRootName;
}

void LoadFromText(std::string_view text, const std::string& path, ConnectionLoad& result)
{
    Loader loader(path, result);
    XMLDocument document;
    if (document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS) {
        if (!ReadsAsWhole(document)) {
            result.m_nState = ConfigFileState::WrongRoot;
            return;
        }
        result.m_nState = ConfigFileState::Loaded;
        for (const XMLElement* element = document.RootElement()->FirstChildElement(); element != nullptr;
             element = element->NextSiblingElement())
            loader.Element(*element);
        return;
    }
    result.m_nState = ConfigFileState::Damaged;
    result.m_lHistory.push_back(StringFormat("%s is not well-formed XML (%s): the connections that could be told "
                                             "apart were loaded, and a copy of the file will be kept as %s.bak "
                                             "before it is saved over.",
                                             path.c_str(), ErrorPlace(document, 1).c_str(), path.c_str()));
    ReadDamaged(text, loader);
}

enum class ReadOutcome { READ, MISSING, FAILED, TOO_LARGE };

// Reads a whole regular file of at most kMaxConfigFileSize bytes; reason
// says why not. A FIFO or device is not waited on.
ReadOutcome ReadConfigText(const std::string& path, std::string& text, std::string& reason)
{
    text.clear();
    RegularFileResult opened = REGULAR_FILE_OPEN_FAILED;
    const CUniqueFd fd = OpenRegularFileFd(path, O_RDONLY, 0, &opened);
    if (opened == REGULAR_FILE_NOT_REGULAR) {
        reason = "it is not a regular file";
        return ReadOutcome::FAILED;
    }
    if (!fd) {
        reason = SystemErrorText(errno);
        return errno == ENOENT ? ReadOutcome::MISSING : ReadOutcome::FAILED;
    }
    const std::string tooLarge =
        StringFormat("it is larger than %ju bytes", static_cast<std::uintmax_t>(kMaxConfigFileSize));
    struct stat info {};
    if (fstat(fd.Get(), &info) == 0) {
        if (static_cast<std::uintmax_t>(info.st_size) > kMaxConfigFileSize) {
            reason = tooLarge;
            return ReadOutcome::TOO_LARGE;
        }
        text.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            return ReadOutcome::READ;
        if (got < 0 || text.size() + static_cast<std::size_t>(got) > kMaxConfigFileSize) {
            reason = got < 0 ? SystemErrorText(errno) : tooLarge;
            text.clear();
            return got < 0 ? ReadOutcome::FAILED : ReadOutcome::TOO_LARGE;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

ConnectionLoad LoadConnections(const std::string& path)
{
    ConnectionLoad result;
    std::string text;
    std::string reason;
    switch (ReadConfigText(path, text, reason)) {
    case ReadOutcome::MISSING:
        result.m_nState = ConfigFileState::Missing;
        return result;
    case ReadOutcome::FAILED:
    case ReadOutcome::TOO_LARGE:
        result.m_nState = ConfigFileState::Unreadable;
        result.m_lHistory.push_back(
            StringFormat("%s could not be read: %s. No connections were loaded.", path.c_str(), reason.c_str()));
        return result;
    case ReadOutcome::READ:
        break;
    }
    LoadFromText(text, path, result);
    return result;
}

// ---------------------------------------------------------------- saving

namespace {

std::string StopBitsText(double stopBits)
{
    if (stopBits == 1.5)
        return "1.5";
    if (!std::isfinite(stopBits))
        return "0";
    return StringFormat("%.0f", std::trunc(stopBits) + 0.0);
}

std::array<std::string, CHILD_COUNT> WrittenValues(const CConnection& connection)
{
    const ConnectionType kind = connection.m_nType;
    std::array<std::string, CHILD_COUNT> values;
    values[CHILD_CAPTION] = connection.m_sCaption;
    values[CHILD_MARVOSK] = kind != CONN_ANDROID ? "NA" : connection.m_bMarvosk ? "YES" : "NO";
    values[CHILD_BLUETOOTH_UUID] = kind == CONN_ANDROID ? connection.GetBluetoothUuid() : "";
    values[CHILD_ANDROID_DATA_FORMAT] = connection.m_bAndroidNmea ? "NMEA" : "LatLonAlt";
    values[CHILD_CONNECTION_TYPE] = kTypeNames[kind];
    values[CHILD_BAUD_RATE] = StringFormat("%u", connection.m_nBaudRate);
    values[CHILD_DATA_BITS] = StringFormat("%u", connection.m_nDataBits);
    values[CHILD_STOP_BITS] = StopBitsText(connection.m_dStopBits);
    values[CHILD_PARITY] = std::string(1, connection.m_cParity);
    values[CHILD_SERVER_IP] = kind == CONN_SERIAL || kind == CONN_ANDROID ? "127.0.0.1" : connection.m_sServerIp;
    values[CHILD_PORT] = kind == CONN_SERIAL    ? StringFormat("%u", connection.m_nComPort)
                         : kind == CONN_ANDROID ? "NA"
                                                : connection.m_sPort;
    values[CHILD_HTTP_SERVER_ADDRESS] = connection.GetHttpServer();
    values[CHILD_HTTP_SERVER_PAGE] = connection.GetHttpPage();
    values[CHILD_HTTP_METHOD] = connection.m_bHttpPost ? "POST" : "GET";
    values[CHILD_HTTP_NMEA_OR_URL] = connection.m_bHttpNmea ? "NMEA" : "URL";
    values[CHILD_CONNECTION_STATE] = connection.m_bConnected ? "Connected" : "Disconnected";
    return values;
}

// The document's bytes; reason set (and nothing composed) when a
// connection cannot be written so that it reads back.
std::string ComposeDocument(const std::vector<const CConnection*>& connections, std::string& reason)
{
    XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" "));
    XMLElement* root = document.NewElement(kRootName);
    document.InsertEndChild(root);
    for (const CConnection* connection : connections) {
        const int kind = connection->m_nType;
        if (!IsValidElementName(connection->m_sName)) {
            reason = StringFormat("the connection name \"%s\" is not a valid XML element name",
                                  Printable(connection->m_sName).c_str());
            return {};
        }
        if (kind < 0 || kind >= static_cast<int>(kTypeNames.size())) {
            reason = StringFormat("the connection \"%s\" is of an unknown kind", connection->m_sName.c_str());
            return {};
        }
        XMLElement* element = document.NewElement(connection->m_sName.c_str());
        root->InsertEndChild(element);
        const std::array<std::string, CHILD_COUNT> values = WrittenValues(*connection);
        for (int index = 0; index < CHILD_COUNT; ++index) {
            XMLElement* child = document.NewElement(kChildren[index].name);
            child->InsertEndChild(document.NewText(values[index].c_str()));
            element->InsertEndChild(child);
        }
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

// Writes count bytes, going on after short writes; the error text or empty.
std::string WriteAll(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return SystemErrorText(errno);
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return {};
}

// Flushes the folder that holds path, so that a rename in it lasts.
void SyncFolder(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Replaces the file at target through a temporary file in its folder
// (mode 0600) that fill writes; the temporary file is flushed to the disk
// before it is renamed over target. The reason of a failure, or empty.
std::string ReplaceFile(const std::string& target, const std::function<std::string(int)>& fill,
                        const std::function<void()>& beforeRename)
{
    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return StringFormat("no temporary file can be made beside it (%s)", SystemErrorText(errno).c_str());
    std::string failure;
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        failure = SystemErrorText(errno);
    if (failure.empty())
        failure = fill(fd);
    if (failure.empty() && fsync(fd) != 0)
        failure = SystemErrorText(errno);
    if (close(fd) != 0 && failure.empty())
        failure = SystemErrorText(errno);
    if (!failure.empty()) {
        unlink(temporary.c_str());
        return StringFormat("writing %s failed (%s)", temporary.c_str(), failure.c_str());
    }
    if (beforeRename)
        beforeRename();
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        failure = SystemErrorText(errno);
        unlink(temporary.c_str());
        return StringFormat("it cannot be replaced (%s)", failure.c_str());
    }
    SyncFolder(target);
    return {};
}

// Copies the file at source to backup, replacing backup. The reason of a
// failure, or empty.
std::string CopyToBackup(const std::string& source, const std::string& backup)
{
    const CUniqueFd in = OpenRegularFileFd(source, O_RDONLY);
    if (!in)
        return SystemErrorText(errno);
    return ReplaceFile(
        backup,
        [&in](int out) -> std::string {
            char buffer[65536];
            for (;;) {
                const ssize_t got = read(in.Get(), buffer, sizeof buffer);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    return SystemErrorText(errno);
                if (got == 0)
                    return {};
                std::string error = WriteAll(out, buffer, static_cast<std::size_t>(got));
                if (!error.empty())
                    return error;
            }
        },
        {});
}

// Where the file is written: the target of a symbolic link at path, so
// that the link stays; path itself otherwise.
std::string WriteTarget(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::canonical(path, error);
        if (!error)
            return target.string();
    }
    return path;
}

} // namespace

SaveConnectionsResult SaveConnections(const std::string& path, const std::vector<const CConnection*>& connections,
                                      const std::function<void()>& beforeReplace)
{
    SaveConnectionsResult result;
    const auto fail = [&](const std::string& reason) {
        result.m_sError =
            StringFormat("The connections could not be saved to %s: %s.", path.c_str(), reason.c_str());
        return result;
    };

    std::string reason;
    const std::string document = ComposeDocument(connections, reason);
    if (!reason.empty())
        return fail(reason);

    // An old file that does not read as a whole is kept before it is
    // replaced; one that cannot be read at all is not replaced.
    const std::string target = WriteTarget(path);
    std::string old;
    switch (ReadConfigText(target, old, reason)) {
    case ReadOutcome::MISSING:
        break;
    case ReadOutcome::FAILED:
        return fail(StringFormat("the existing file cannot be read to keep a copy of it (%s)", reason.c_str()));
    case ReadOutcome::READ:
    case ReadOutcome::TOO_LARGE: {
        XMLDocument existing;
        if (!old.empty() && existing.Parse(old.data(), old.size()) == tinyxml2::XML_SUCCESS &&
            ReadsAsWhole(existing))
            break;
        const std::string backup = path + ".bak";
        reason = CopyToBackup(target, backup);
        if (!reason.empty())
            return fail(StringFormat("a copy of the existing file cannot be kept as %s (%s)", backup.c_str(),
                                     reason.c_str()));
        result.m_bBackedUp = true;
        break;
    }
    }

    reason = ReplaceFile(
        target, [&document](int fd) { return WriteAll(fd, document.data(), document.size()); }, beforeReplace);
    if (!reason.empty())
        return fail(reason);
    result.m_bSaved = true;
    return result;
}

// ---------------------------------------------------------------- change test

bool ConnectionSnapshot::Add(const std::string& name)
{
    if (std::find(m_lNames.begin(), m_lNames.end(), name) != m_lNames.end())
        return false;
    m_lNames.push_back(name);
    return true;
}

bool ConnectionsChanged(const std::vector<std::string>& currentNames, const ConnectionSnapshot& snapshot)
{
    const std::vector<std::string>& loaded = snapshot.Names();
    if (currentNames.size() != loaded.size())
        return true;
    const std::unordered_set<std::string> known(loaded.begin(), loaded.end());
    return std::any_of(currentNames.begin(), currentNames.end(),
                       [&known](const std::string& name) { return !known.contains(name); });
}
