#pragma once
// The small client for web servers: splits a URL, opens a session and a
// server connection, sends a GET, a URL-encoded form POST or a multipart
// form POST to a path, and hands out the answer in pieces.
//
// Usual order: RequestUrl; for a POST ClearFormFields and AddFormField per
// field; Request with Object() or another path; ReadResponse until it gives
// 0; Close.
//
// Every failure comes back as false or 0; the client shows and logs
// nothing, and keeps why a request's server name gave no address for its
// caller's message (FailureDetail). Opening a connection contacts nobody: an
// unreachable or silent server is noticed by Request, within the
// transport's time-outs (about 5 s to connect, about 15 s in all or the
// shorter limit the request gives, both from the request's start, the name
// lookup included; at most 64 KiB of an answer are kept).
// Requests are HTTP/1.0 with "Accept: */*" and the caller's agent text; the
// proxy is the system's, from the usual environment variables, as libcurl
// chooses it.
//
// One client is used by one thread at a time.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/HostLookup.h"

class HttpSession;
class HttpServerConnection;
class HttpRequestHandle;

enum HttpScheme { SCHEME_FTP = 0, SCHEME_HTTP = 1, SCHEME_HTTPS = 2 };

enum HttpRequestMethod { HTTP_GET = 0, HTTP_POST_URLENCODED = 1, HTTP_POST_MULTIPART = 2 };

// One form field or cookie. A multipart field with isFile set names a file
// whose bytes are uploaded.
struct HttpFormField {
    std::string name;
    std::string value;
    bool isFile = false;
};

// The parts of a URL as SplitUrl finds them.
struct HttpUrlParts {
    std::string scheme;
    std::string user;
    std::string password;
    std::string host;
    int port = 0;
    std::string path;
};

// Splits "scheme://user:password@host:port/path?query". Without "://" the
// scheme is "http" and the whole text is the rest. The user part ends at
// the last "@" before the first "/" and gives a user and a password only
// when it holds a ":". The host and port run to the first "/"; a port
// written after a ":" is read as a decimal number (0 when there are no
// digits), otherwise it is 443 for "https", 21 for "ftp" and 80 for any
// other scheme. The path is everything from that "/" on, or "/".
HttpUrlParts SplitUrl(std::string_view url);

class CHttpClient {
public:
    // The multipart boundary of PostMultipart.
    static constexpr const char* kMultipartBoundary = "--MULTI-PARTS-FORM-DATA-BOUNDARY";

    CHttpClient();
    virtual ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Opens the session and the server connection. port 0 takes the
    // scheme's default (21, 80, 443). Any handles open before are closed
    // first. Empties the cookies and the form fields. False, with nothing
    // left open, when the host or port is unusable.
    virtual bool Connect(const std::string& host, int port, const std::string& user, const std::string& password,
                         HttpScheme scheme, const std::string& agent);

    // Splits the URL, keeps its path as Object() and connects to its host
    // and port with its scheme (case does not matter: "https...", "http..."
    // or "ftp..."; any other scheme fails). Without a user or password of
    // the caller's, the URL's own are used.
    bool RequestUrl(const std::string& url, const std::optional<std::string>& user,
                    const std::optional<std::string>& password, const std::string& agent);

    // The longest one request may take in all, unless it asks for less.
    static constexpr long kDefaultTimeLimitMs = 15000;
    // What a probe may cost at most (the connection dialog's test, a
    // connection's HTTP set-up).
    static constexpr long kProbeTimeLimitMs = 5000;

    // Runs Get, PostUrlEncoded or PostMultipart, giving up after
    // timeLimitMs in all (at most kDefaultTimeLimitMs), or at once when
    // cancelFd (unless -1) becomes readable. On success the path becomes
    // Object(); on failure, or for any other method, the request is closed
    // and the result is false. The session and the server connection stay
    // open for the next request.
    bool Request(const std::string& path, HttpRequestMethod method,
                 const std::optional<std::string>& referrer, long timeLimitMs, int cancelFd);

    void ClearFormFields();
    void AddFormField(const std::string& name, const std::string& value, bool isFile = false);

    // Cookies sent with every following request to this server.
    void ClearCookies();
    void AddCookie(const std::string& name, const std::string& value);

    // Copies at most size bytes of the current answer into buffer; 0 at its
    // end, without a request, or on failure.
    std::size_t ReadResponse(char* buffer, std::size_t size);

    // Closes the request, the server connection and the session, those that
    // are open, in that order.
    void Close();

    // The status code of the current answer; 0 without one.
    long StatusCode() const;

    // What a message adds for the last failed Request: a blank and why the
    // server's name gave no address (HostLookupFailureDetail: not found, no
    // address, too many lookups at once, no answer in time), or nothing.
    std::string FailureDetail() const;

    const std::string& Object() const { return m_sObject; }
    const std::string& Host() const { return m_sHost; }
    int ServerPort() const { return m_nServerPort; }
    HttpScheme Scheme() const { return m_nScheme; }
    bool IsConnected() const { return m_hConnection != nullptr; }

protected:
    // The three requests Request runs, with its time limit and cancel; one
    // asks the server only through Request, so that no request can wait
    // without them.

    // POST of the form fields as "multipart/form-data".
    virtual bool PostMultipart(const std::string& path, const std::optional<std::string>& referrer);

    // POST of the form fields as "application/x-www-form-urlencoded"; names
    // and values are percent-encoded (EncodeQueryValue).
    virtual bool PostUrlEncoded(const std::string& path, const std::optional<std::string>& referrer);

    // GET of the path.
    virtual bool Get(const std::string& path, const std::optional<std::string>& referrer);

private:
    bool SendRequest(const char* verb, const std::string& path, const std::optional<std::string>& referrer,
                     const std::vector<std::string>& headers, const std::string& body);
    std::string UrlEncodedBody() const;
    std::string MultipartBody() const;

    std::unique_ptr<HttpSession> m_hInternet;
    std::unique_ptr<HttpServerConnection> m_hConnection;
    std::unique_ptr<HttpRequestHandle> m_hRequest;
    std::string m_sHost;
    std::string m_sUser;
    std::string m_sPassword;
    std::string m_sObject;
    int m_nServerPort = 0;
    HttpScheme m_nScheme = SCHEME_HTTP;
    std::vector<HttpFormField> m_lFormFields;
    std::vector<HttpFormField> m_lCookies;
    // The limit of the request that Request is running.
    long m_nTimeLimitMs = kDefaultTimeLimitMs;
    int m_nCancelFd = -1;
    // The lookup of the server's name for the last request (none: Found).
    HostLookupOutcome m_nLookup = HostLookupOutcome::Found;
};
