#include "HttpSession.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "UrlEncoding.h"

namespace {

// libcurl's process-wide set-up, done once before the first handle, on
// whichever thread gets there first.
bool CurlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// A host-order IPv4 address as "%u.%u.%u.%u".
std::string DottedText(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// The whole exchange of an easy handle, as curl_easy_perform does it, but
// ended at once (CURLE_ABORTED_BY_CALLBACK) when cancelFd becomes readable.
CURLcode PerformUnlessCancelled(CURL* easy, int cancelFd)
{
    if (cancelFd < 0)
        return curl_easy_perform(easy);
    const std::unique_ptr<CURLM, MultiCleanup> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (running == 0) {
            int left = 0;
            while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            }
            break;
        }
        curl_waitfd cancel{cancelFd, CURL_WAIT_POLLIN, 0};
        if (curl_multi_poll(multi.get(), &cancel, 1, 1000, nullptr) != CURLM_OK || (cancel.revents & CURL_WAIT_POLLIN))
            break;
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

// The address libcurl is given for the server while it is asked whether it
// goes through a proxy (TEST-NET-1, which no one uses): it never connects to
// it.
constexpr std::uint32_t kStandInAddress = 0xC0000201u;

// What libcurl did while it was asked.
struct ProxyQuestion {
    bool lookedUp = false;    // it began a lookup of its own: a proxy's name
    bool opened = false;      // it opened a socket...
    bool toStandIn = false;   // ...to the server's stand-in address
};

int OnLookupStart(void*, void*, void* question)
{
    static_cast<ProxyQuestion*>(question)->lookedUp = true;
    return 1; // no lookup
}

curl_socket_t OnOpenSocket(void* question, curlsocktype, curl_sockaddr* address)
{
    auto* asked = static_cast<ProxyQuestion*>(question);
    asked->opened = true;
    if (address->family == AF_INET) {
        const auto* to = reinterpret_cast<const sockaddr_in*>(&address->addr);
        asked->toStandIn = ntohl(to->sin_addr.s_addr) == kStandInAddress;
    }
    return CURL_SOCKET_BAD; // no connection
}

// Whether libcurl reaches the server of url through a proxy, as it chooses
// one itself from the environment (the proxy variables and no_proxy). Asked
// of libcurl without contacting anybody: it gets a stand-in address for the
// server and is stopped before it looks any name up or connects anywhere.
bool GoesThroughProxy(const std::string& url, const std::string& host, int port)
{
    const std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    const std::unique_ptr<curl_slist, ListCleanup> standIn(
        curl_slist_append(nullptr, (host + ":" + std::to_string(port) + ":" + DottedText(kStandInAddress)).c_str()));
    if (!easy || !standIn)
        return false;
    ProxyQuestion question;
    CURL* c = easy.get();
    bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_RESOLVE, standIn.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_RESOLVER_START_FUNCTION, &OnLookupStart) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_RESOLVER_START_DATA, &question) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &question) == CURLE_OK;
    if (!ok)
        return false;
    curl_easy_perform(c); // fails by design
    return question.lookedUp || (question.opened && !question.toStandIn);
}

// The addresses of a lookup for libcurl's own lookups (CURLOPT_RESOLVE):
// every IPv4 address of the answer (its IPv6 ones when it has none), for the
// host on the request's port and on the ports of http and https, which a
// redirect to the same host may use.
curl_slist* ResolvedHost(const std::string& host, int port, const HostAnswer& answer)
{
    std::string addresses;
    for (const std::uint32_t address : answer.addresses)
        addresses += (addresses.empty() ? "" : ",") + DottedText(address);
    if (answer.addresses.empty()) {
        for (const std::string& address : answer.ipv6Addresses)
            addresses += (addresses.empty() ? "[" : ",[") + address + "]";
    }
    if (addresses.empty())
        return nullptr;
    std::vector<int> ports{port};
    for (const int web : {80, 443}) {
        if (web != port)
            ports.push_back(web);
    }
    curl_slist* list = nullptr;
    for (const int each : ports) {
        curl_slist* grown = curl_slist_append(list, (host + ":" + std::to_string(each) + ":" + addresses).c_str());
        if (grown == nullptr) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = grown;
    }
    return list;
}

// A host given as an address, which nobody needs to look up.
bool IsLiteralAddress(const std::string& host)
{
    in_addr dotted{};
    return host.find_first_of(":[") != std::string::npos || inet_pton(AF_INET, host.c_str(), &dotted) == 1;
}

bool IsValidHost(const std::string& host)
{
    CURLU* url = curl_url();
    if (url == nullptr)
        return false;
    const bool valid = !host.empty() && curl_url_set(url, CURLUPART_HOST, host.c_str(), 0) == CURLUE_OK;
    curl_url_cleanup(url);
    return valid;
}

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
}

std::string HeaderName(std::string_view line)
{
    std::string name(line.substr(0, line.find(':')));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// The folder a cookie set for this path belongs to: the path without its
// query, up to its last "/" ("/" when that is the first character).
std::string CookiePath(const std::string& path)
{
    const std::string plain = path.substr(0, path.find('?'));
    const size_t slash = plain.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return plain.substr(0, slash);
}

} // namespace

std::unique_ptr<HttpSession> HttpSession::Open(const std::string& agent)
{
    if (!CurlReady())
        return nullptr;
    return std::unique_ptr<HttpSession>(new HttpSession(agent));
}

std::unique_ptr<HttpServerConnection> HttpServerConnection::Open(const HttpSession& session, const std::string& host,
                                                                 int port, const std::string& user,
                                                                 const std::string& password, HttpService service)
{
    if (port < 1 || port > 65535 || !IsValidHost(host))
        return nullptr;
    std::unique_ptr<HttpServerConnection> connection(new HttpServerConnection);
    connection->m_agent = session.Agent();
    connection->m_host = host;
    connection->m_port = port;
    connection->m_user = user;
    connection->m_password = password;
    connection->m_service = service;
    return connection;
}

std::unique_ptr<HttpRequestHandle> HttpRequestHandle::Open(const HttpServerConnection& connection,
                                                           const std::string& verb, const std::string& path,
                                                           const std::optional<std::string>& referrer, bool secure)
{
    if (connection.m_service != HttpService::Http || (verb != "GET" && verb != "POST"))
        return nullptr;
    if (referrer && HasControlCharacter(*referrer))
        return nullptr;
    const std::string target = path.empty() || path.front() != '/' ? "/" + path : path;

    std::unique_ptr<HttpRequestHandle> request(new HttpRequestHandle);
    request->m_agent = connection.m_agent;
    request->m_url = std::string(secure ? "https://" : "http://") + connection.m_host + ":" +
                     std::to_string(connection.m_port) + EncodeRequestPath(target);
    request->m_host = connection.m_host;
    request->m_port = connection.m_port;
    request->m_user = connection.m_user;
    request->m_password = connection.m_password;
    request->m_verb = verb;
    request->m_cookiePath = CookiePath(target);
    request->m_referrer = referrer;
    return request;
}

bool HttpRequestHandle::AddHeader(const std::string& line)
{
    std::string text = line;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || HasControlCharacter(text))
        return false;
    const std::string name = HeaderName(text);
    std::erase_if(m_headers, [&](const std::string& existing) { return HeaderName(existing) == name; });
    m_headers.push_back(text);
    return true;
}

bool HttpRequestHandle::SetCookie(const std::string& name, const std::string& value)
{
    if (name.empty() || HasControlCharacter(name) || HasControlCharacter(value) ||
        name.find_first_of(";=") != std::string::npos || value.find(';') != std::string::npos)
        return false;
    // One line of the cookie file format: host (exactly), not for other
    // hosts, path, not only over https, no expiry, name, value.
    m_cookieLines.push_back(m_host + "\tFALSE\t" + m_cookiePath + "\tFALSE\t0\t" + name + "\t" + value);
    return true;
}

std::size_t HttpRequestHandle::OnBody(char* data, std::size_t size, std::size_t count, void* self)
{
    auto* request = static_cast<HttpRequestHandle*>(self);
    const std::size_t bytes = size * count;
    const std::size_t room = HttpLimits::kMaxResponseBytes - request->m_response.size();
    if (bytes > room) {
        request->m_response.append(data, room);
        request->m_truncated = true;
        return 0; // stops the transfer: the rest is not read
    }
    request->m_response.append(data, bytes);
    return bytes;
}

bool HttpRequestHandle::Send(const std::string& body)
{
    // One deadline for the whole request, from its start: the lookup, the
    // connection and the exchange share it, and the lookup and the
    // connection share the shorter time to connect.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    m_response.clear();
    m_readOffset = 0;
    m_status = 0;
    m_truncated = false;
    m_lookup = HostLookupOutcome::Found;

    const long limit = std::clamp(m_timeLimitMs, 1L, HttpLimits::kTotalTimeoutMs);
    const Clock::time_point deadline = start + std::chrono::milliseconds(limit);
    const Clock::time_point connectDeadline =
        start + std::chrono::milliseconds(std::min(HttpLimits::kConnectTimeoutMs, limit));
    // The server's name, looked up by the program's bounded lookups when
    // libcurl goes to the server itself; libcurl takes the addresses. What
    // a proxy reaches is the proxy's to look up.
    std::unique_ptr<curl_slist, ListCleanup> resolved;
    if (!IsLiteralAddress(m_host) && !GoesThroughProxy(m_url, m_host, m_port)) {
        const HostAnswer answer = m_pLookups->Answer(m_host, connectDeadline, m_cancelFd);
        resolved.reset(ResolvedHost(m_host, m_port, answer));
        if (!resolved) {
            // Not found, no address, out of time, called off, too many
            // lookups at once: nobody is asked.
            m_lookup = answer.Found() || !answer.ipv6Addresses.empty() ? HostLookupOutcome::Failed : answer.outcome;
            return false;
        }
    }
    // What the lookup left of the time.
    const auto left = [](Clock::time_point end) {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    };
    const long totalLeft = left(deadline);
    if (totalLeft <= 0)
        return false;
    const long connectLeft = std::clamp(left(connectDeadline), 1L, totalLeft);

    std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    if (!easy)
        return false;
    curl_slist* list = nullptr;
    for (const std::string& line : m_headers) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) {
            curl_slist_free_all(list);
            return false;
        }
        list = grown;
    }
    const std::unique_ptr<curl_slist, ListCleanup> headers(list);

    CURL* c = easy.get();
    bool ok = curl_easy_setopt(c, CURLOPT_URL, m_url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075700
    // A request called off during its name lookup ends without waiting for
    // the resolver: the lookup's thread is left to end by itself.
    ok = ok && curl_easy_setopt(c, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
#endif
    ok = ok && curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0)) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_USERAGENT, m_agent.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectLeft) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, totalLeft) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_MAXREDIRS, HttpLimits::kMaxRedirects) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &HttpRequestHandle::OnBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_WRITEDATA, this) == CURLE_OK;
    if (m_referrer)
        ok = ok && curl_easy_setopt(c, CURLOPT_REFERER, m_referrer->c_str()) == CURLE_OK;
    if (!m_user.empty() || !m_password.empty()) {
        ok = ok && curl_easy_setopt(c, CURLOPT_USERNAME, m_user.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_ANY)) == CURLE_OK;
    }
    if (m_verb == "POST") {
        m_body = body;
        ok = ok && curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_body.size())) == CURLE_OK;
        ok = ok && curl_easy_setopt(c, CURLOPT_POSTFIELDS, m_body.data()) == CURLE_OK;
    } else {
        ok = ok && curl_easy_setopt(c, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    }
    if (headers)
        ok = ok && curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    if (resolved)
        ok = ok && curl_easy_setopt(c, CURLOPT_RESOLVE, resolved.get()) == CURLE_OK;
    for (const std::string& line : m_cookieLines)
        ok = ok && curl_easy_setopt(c, CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
    if (!ok)
        return false;

    const CURLcode result = PerformUnlessCancelled(c, m_cancelFd);
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && m_truncated)) {
        m_response.clear();
        return false;
    }
    long status = 0;
    if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
        m_status = status;
    return true;
}

std::size_t HttpRequestHandle::Read(char* buffer, std::size_t size)
{
    if (buffer == nullptr || m_readOffset >= m_response.size())
        return 0;
    const std::size_t count = std::min(size, m_response.size() - m_readOffset);
    m_response.copy(buffer, count, m_readOffset);
    m_readOffset += count;
    return count;
}
