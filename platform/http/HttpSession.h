#pragma once
// Our HTTP transport over libcurl's easy interface, in three handles the
// way the HTTP client uses them:
//
//  - HttpSession, the root: the agent text and libcurl's one-time set-up.
//    Proxies are the system's, from the usual environment variables
//    (http_proxy, https_proxy, all_proxy, no_proxy), which libcurl reads.
//  - HttpServerConnection: one server (host, port, user, password and
//    whether it speaks HTTP or FTP). Opening it checks the host name and
//    contacts nobody.
//  - HttpRequestHandle: one request on a server connection. Send performs the
//    whole exchange and keeps the answer's body for Read.
//
// Every exchange is bounded: about 5 s to connect, about 15 s in all
// (redirects included; a request may set a shorter limit in all), both
// counted from the request's start, the name lookup included; and at most
// 64 KiB of response body are kept; the rest of a longer body is not read.
// A server that never answers, or whose name servers answer late, therefore
// costs a caller at most the request's limit.
//
// libcurl chooses whether a request goes through a proxy (it reads the
// environment itself, no_proxy included); it is asked first, without
// contacting anybody. A request that goes to the server itself has the
// server's name looked up by the program's bounded lookups (CHostLookups in
// net/HostLookup.h), within the time to connect, and libcurl is given every
// address of the answer (every IPv4 one, or its IPv6 ones when it has
// none): a request given up during the lookup leaves at most the bound's
// lookups running, one made while they all run fails at once, and a name
// that is not found, or has no address, fails the request with nobody
// asked (LookupOutcome says why). A request through a proxy leaves the
// proxy's name to libcurl, within the same limits, and the server's name to
// the proxy. libcurl also looks up the host of a redirect itself.
//
// Requests are HTTP/1.0. Redirects are followed (at most 10, to http and
// https only); a POST redirected with 301, 302 or 303 continues as a GET, as
// browsers do. User name and password, when given, answer the server's
// authentication request; they are never put into the URL.
//
// A handle is used by one thread at a time; different handles may be used
// on different threads at once.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/HostLookup.h"

namespace HttpLimits {
inline constexpr long kConnectTimeoutMs = 5000;
inline constexpr long kTotalTimeoutMs = 15000;
inline constexpr std::size_t kMaxResponseBytes = 64 * 1024;
inline constexpr long kMaxRedirects = 10;
} // namespace HttpLimits

class HttpSession {
public:
    // Null when libcurl cannot be initialised.
    static std::unique_ptr<HttpSession> Open(const std::string& agent);

    const std::string& Agent() const { return m_agent; }

private:
    explicit HttpSession(std::string agent) : m_agent(std::move(agent)) {}

    std::string m_agent;
};

enum class HttpService { Ftp, Http };

class HttpServerConnection {
public:
    // Null when the host is not a usable host name or address, or the port
    // is outside 1 to 65535.
    static std::unique_ptr<HttpServerConnection> Open(const HttpSession& session, const std::string& host, int port,
                                                      const std::string& user, const std::string& password,
                                                      HttpService service);

private:
    friend class HttpRequestHandle;
    HttpServerConnection() = default;

    std::string m_agent;
    std::string m_host;
    int m_port = 0;
    std::string m_user;
    std::string m_password;
    HttpService m_service = HttpService::Http;
};

class HttpRequestHandle {
public:
    // verb is "GET" or "POST". A path without a leading "/" gets one; space,
    // control characters, bytes above 127 and "#" in it are percent-encoded
    // (EncodeRequestPath). secure asks for https. Null on an FTP connection,
    // which carries no HTTP requests, or for another verb.
    static std::unique_ptr<HttpRequestHandle> Open(const HttpServerConnection& connection, const std::string& verb,
                                                   const std::string& path, const std::optional<std::string>& referrer,
                                                   bool secure);
    ~HttpRequestHandle() = default;
    HttpRequestHandle(const HttpRequestHandle&) = delete;
    HttpRequestHandle& operator=(const HttpRequestHandle&) = delete;

    // One header line "Name: value" (a trailing CR LF is ignored). It
    // replaces a header of the same name added before. False for a line
    // without a name or with a line break inside.
    bool AddHeader(const std::string& line);

    // A cookie sent with this request to its server (and to redirects on the
    // same host), scoped to the request path's folder. False when the name
    // is empty or either text holds a character that cannot stand in a
    // cookie (a control character, ";", or "=" in the name).
    bool SetCookie(const std::string& name, const std::string& value);

    // The longest the whole exchange may take (connecting included);
    // HttpLimits::kTotalTimeoutMs unless set.
    void SetTimeLimit(long totalMs) { m_timeLimitMs = totalMs; }
    // A descriptor that ends the exchange at once, as a failure, when it
    // becomes readable (a worker's wake-up), a name lookup under way
    // included: its thread is left to end by itself (for a lookup of
    // libcurl's own, libcurl 7.87 or later; an older one waits for it); -1
    // for none.
    void SetCancelFd(int fd) { m_cancelFd = fd; }
    // The lookups that look the server's name up; the program's unless set.
    // They must outlive the request's Send.
    void SetHostLookups(CHostLookups& lookups) { m_pLookups = &lookups; }

    // Performs the exchange; body is sent with a POST. True when the server
    // answered, whatever its status code: an error page is an answer too.
    bool Send(const std::string& body = std::string());

    // How the lookup of the server's name for the last Send ended: Found
    // when it found an address, or when none was needed (an address, a
    // request through a proxy).
    HostLookupOutcome LookupOutcome() const { return m_lookup; }

    // The status code of the last answer (of the last redirect followed);
    // 0 before an answer.
    long StatusCode() const { return m_status; }

    // Copies at most size bytes of the answer's body that have not been read
    // yet; 0 at its end.
    std::size_t Read(char* buffer, std::size_t size);

private:
    HttpRequestHandle() = default;
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);

    std::string m_agent;
    std::string m_url;
    std::string m_host;
    int m_port = 0;
    std::string m_user;
    std::string m_password;
    std::string m_verb;
    std::string m_cookiePath;
    std::optional<std::string> m_referrer;
    std::vector<std::string> m_headers;
    std::vector<std::string> m_cookieLines;
    std::string m_body;
    std::string m_response;
    std::size_t m_readOffset = 0;
    long m_status = 0;
    bool m_truncated = false;
    long m_timeLimitMs = HttpLimits::kTotalTimeoutMs;
    int m_cancelFd = -1;
    CHostLookups* m_pLookups = &ProgramHostLookups();
    HostLookupOutcome m_lookup = HostLookupOutcome::Found;
};
