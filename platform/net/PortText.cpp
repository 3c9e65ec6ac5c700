#include "PortText.h"

#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <vector>

#include "TextFormat.h"

namespace {

constexpr long long kLowestPort = 1;
constexpr long long kHighestPort = 65535;

// The port of a service of the system's services database, for any
// protocol; none when the database does not list the name.
std::optional<std::uint16_t> ServicePort(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    const std::string text(name);
    servent entry{};
    servent* found = nullptr;
    std::vector<char> scratch(4096);
    if (getservbyname_r(text.c_str(), nullptr, &entry, scratch.data(), scratch.size(), &found) != 0 || !found)
        return std::nullopt;
    const std::uint16_t port = ntohs(static_cast<std::uint16_t>(found->s_port));
    if (port == 0)
        return std::nullopt;
    return port;
}

} // namespace

std::optional<std::uint16_t> PortNumberOf(std::string_view text)
{
    long long number = 0;
    if (!ReadLeadingInteger(text, number))
        return ServicePort(text);
    if (number < kLowestPort || number > kHighestPort)
        return std::nullopt;
    return static_cast<std::uint16_t>(number);
}
