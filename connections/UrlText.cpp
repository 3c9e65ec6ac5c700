#include "UrlText.h"

namespace {

// ASCII only, whatever the locale.
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeCharacter(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

std::string RemoveUrlUserInfo(std::string_view url)
{
    size_t restStart = 0;
    const size_t colon = url.find(':');
    if (colon != std::string_view::npos && url.substr(colon + 1, 2) == "//")
        restStart = colon + 3;

    const size_t slash = url.find('/', restStart);
    const size_t length = slash == std::string_view::npos ? std::string_view::npos : slash - restStart;
    const std::string_view hostAndPort = url.substr(restStart, length);
    const size_t at = hostAndPort.rfind('@');
    if (at == std::string_view::npos)
        return std::string(url);

    std::string shown(url.substr(0, restStart));
    shown += url.substr(restStart + at + 1);
    return shown;
}

bool HasUrlScheme(std::string_view url)
{
    const size_t end = url.find("://");
    if (end == std::string_view::npos || end == 0)
        return false;
    if (!IsAsciiLetter(url[0]))
        return false;
    for (size_t i = 1; i < end; ++i) {
        if (!IsSchemeCharacter(url[i]))
            return false;
    }
    return true;
}

std::string HttpPageUrl(std::string_view server, std::string_view page)
{
    std::string url(server);
    const bool serverSlash = !url.empty() && url.back() == '/';
    const bool pageSlash = !page.empty() && page.front() == '/';
    if (serverSlash && pageSlash)
        page.remove_prefix(1);
    else if (!serverSlash && !pageSlash)
        url += '/';
    url += page;
    return url;
}
