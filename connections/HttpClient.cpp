#include "HttpClient.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "NetworkStatus.h"
#include "TextFormat.h"
#include "http/HttpSession.h"
#include "http/UrlEncoding.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view text, std::string_view other)
{
    return text.size() == other.size() && StartsWithNoCase(text, other);
}

int DefaultPort(HttpScheme scheme)
{
    switch (scheme) {
    case SCHEME_FTP:
        return 21;
    case SCHEME_HTTPS:
        return 443;
    default:
        return 80;
    }
}

} // namespace

HttpUrlParts SplitUrl(std::string_view url)
{
    HttpUrlParts parts;
    std::string_view rest = url;
    const size_t colon = url.find(':');
    if (colon != std::string_view::npos && url.substr(colon + 1, 2) == "//") {
        parts.scheme = std::string(url.substr(0, colon));
        rest = url.substr(colon + 3);
    } else {
        parts.scheme = "http";
    }

    const size_t slash = rest.find('/');
    std::string_view hostAndPort = rest.substr(0, slash);
    // Only the part before the path can hold a user: an "@" in the path or
    // the query must not turn into another host.
    const size_t at = hostAndPort.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userPart = hostAndPort.substr(0, at);
        const size_t separator = userPart.find(':');
        if (separator != std::string_view::npos) {
            parts.user = std::string(userPart.substr(0, separator));
            parts.password = std::string(userPart.substr(separator + 1));
        }
        hostAndPort = hostAndPort.substr(at + 1);
    }

    const size_t portColon = hostAndPort.find(':');
    if (portColon != std::string_view::npos) {
        parts.host = std::string(hostAndPort.substr(0, portColon));
        parts.port = TextToInt(hostAndPort.substr(portColon + 1));
    } else {
        parts.host = std::string(hostAndPort);
        if (EqualsNoCase(parts.scheme, "https"))
            parts.port = 443;
        else if (EqualsNoCase(parts.scheme, "ftp"))
            parts.port = 21;
        else
            parts.port = 80;
    }

    parts.path = slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
    return parts;
}

CHttpClient::CHttpClient() = default;

CHttpClient::~CHttpClient() = default;

bool CHttpClient::Connect(const std::string& host, int port, const std::string& user, const std::string& password,
                          HttpScheme scheme, const std::string& agent)
{
    Close();
    if (scheme != SCHEME_FTP && scheme != SCHEME_HTTP && scheme != SCHEME_HTTPS)
        return false;

    m_hInternet = HttpSession::Open(agent);
    if (!m_hInternet) {
        Close();
        return false;
    }
    const int serverPort = port == 0 ? DefaultPort(scheme) : port;
    const HttpService service = scheme == SCHEME_FTP ? HttpService::Ftp : HttpService::Http;
    m_hConnection = HttpServerConnection::Open(*m_hInternet, host, serverPort, user, password, service);
    if (!m_hConnection || !NetworkStatus().IsOnline()) {
        Close();
        return false;
    }

    m_sHost = host;
    m_nServerPort = serverPort;
    m_nScheme = scheme;
    m_sUser = user;
    m_sPassword = password;
    m_lCookies.clear();
    m_lFormFields.clear();
    return true;
}

bool CHttpClient::RequestUrl(const std::string& url, const std::optional<std::string>& user,
                             const std::optional<std::string>& password, const std::string& agent)
{
    const HttpUrlParts parts = SplitUrl(url);
    m_sObject = parts.path;

    HttpScheme scheme;
    if (StartsWithNoCase(parts.scheme, "https"))
        scheme = SCHEME_HTTPS;
    else if (StartsWithNoCase(parts.scheme, "http"))
        scheme = SCHEME_HTTP;
    else if (StartsWithNoCase(parts.scheme, "ftp"))
        scheme = SCHEME_FTP;
    else {
        Close();
        return false;
    }
    return Connect(parts.host, parts.port, user ? *user : parts.user, password ? *password : parts.password, scheme,
                   agent);
}

static_assert(CHttpClient::kDefaultTimeLimitMs == HttpLimits::kTotalTimeoutMs);

bool CHttpClient::Request(const std::string& path, HttpRequestMethod method,
                          const std::optional<std::string>& referrer, long timeLimitMs, int cancelFd)
{
    m_nTimeLimitMs = timeLimitMs;
    m_nCancelFd = cancelFd;
    bool sent = false;
    switch (method) {
    case HTTP_GET:
        sent = Get(path, referrer);
        break;
    case HTTP_POST_URLENCODED:
        sent = PostUrlEncoded(path, referrer);
        break;
    case HTTP_POST_MULTIPART:
        sent = PostMultipart(path, referrer);
        break;
    }
    m_nTimeLimitMs = kDefaultTimeLimitMs;
    m_nCancelFd = -1;
    if (!sent) {
        m_hRequest.reset();
        return false;
    }
    m_sObject = path;
    return true;
}

bool CHttpClient::Get(const std::string& path, const std::optional<std::string>& referrer)
{
    return SendRequest("GET", path, referrer, {"Accept: */*"}, std::string());
}

bool CHttpClient::PostUrlEncoded(const std::string& path, const std::optional<std::string>& referrer)
{
    return SendRequest("POST", path, referrer,
                       {"Accept: */*", "Content-Type: application/x-www-form-urlencoded"}, UrlEncodedBody());
}

bool CHttpClient::PostMultipart(const std::string& path, const std::optional<std::string>& referrer)
{
    return SendRequest("POST", path, referrer,
                       {"Accept: */*", std::string("Content-Type: multipart/form-data; boundary=") + kMultipartBoundary},
                       MultipartBody());
}

bool CHttpClient::SendRequest(const char* verb, const std::string& path, const std::optional<std::string>& referrer,
                              const std::vector<std::string>& headers, const std::string& body)
{
    m_hRequest.reset();
    m_nLookup = HostLookupOutcome::Found;
    if (!m_hConnection)
        return false;
    m_hRequest = HttpRequestHandle::Open(*m_hConnection, verb, path, referrer, m_nScheme == SCHEME_HTTPS);
    if (!m_hRequest)
        return false;
    m_hRequest->SetTimeLimit(m_nTimeLimitMs);
    m_hRequest->SetCancelFd(m_nCancelFd);
    bool ok = true;
    for (const std::string& header : headers)
        ok = ok && m_hRequest->AddHeader(header);
    for (const HttpFormField& cookie : m_lCookies)
        ok = ok && m_hRequest->SetCookie(cookie.name, cookie.value);
    if (!ok || !m_hRequest->Send(body)) {
        m_nLookup = m_hRequest->LookupOutcome();
        m_hRequest.reset();
        return false;
    }
    return true;
}

std::string CHttpClient::UrlEncodedBody() const
{
    std::string body;
    for (const HttpFormField& field : m_lFormFields) {
        if (!body.empty())
            body += '&';
        body += EncodeQueryValue(field.name);
        body += '=';
        body += EncodeQueryValue(field.value);
    }
    return body;
}

std::string CHttpClient::MultipartBody() const
{
    const std::string boundary = kMultipartBoundary;
    std::string body;
    for (const HttpFormField& field : m_lFormFields) {
        if (!field.isFile) {
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.name + "\"\r\n\r\n" +
                    field.value + "\r\n";
            continue;
        }
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.name + "\"; filename=\"" +
                field.value + "\"\r\n\r\n";
        // A file that cannot be read goes as an empty one, so the form stays
        // well-formed and its other fields still arrive.
        std::ifstream file(field.value, std::ios::binary);
        if (file)
            body.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

std::string CHttpClient::FailureDetail() const
{
    return HostLookupFailureDetail(m_nLookup, m_sHost);
}

long CHttpClient::StatusCode() const
{
    return m_hRequest ? m_hRequest->StatusCode() : 0;
}

void CHttpClient::ClearFormFields()
{
    m_lFormFields.clear();
}

void CHttpClient::AddFormField(const std::string& name, const std::string& value, bool isFile)
{
    m_lFormFields.push_back(HttpFormField{name, value, isFile});
}

void CHttpClient::ClearCookies()
{
    m_lCookies.clear();
}

void CHttpClient::AddCookie(const std::string& name, const std::string& value)
{
    m_lCookies.push_back(HttpFormField{name, value, false});
}

std::size_t CHttpClient::ReadResponse(char* buffer, std::size_t size)
{
    if (!m_hRequest)
        return 0;
    return m_hRequest->Read(buffer, size);
}

void CHttpClient::Close()
{
    m_hRequest.reset();
    m_hConnection.reset();
    m_hInternet.reset();
}
