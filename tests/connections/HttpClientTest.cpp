#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HttpClient.h"
#include "ProgramLookups.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"
#include "ThreadCount.h"
#include "WaitUntil.h"
#include "WakeEvent.h"
#include "WorkerThread.h"
#include "http/HttpSession.h"
#include "net/HostLookup.h"
#include "support/LocalHttpServer.h"

namespace {

// This test's own limit for one request to the local server: far more than
// one takes on a loaded machine.
constexpr long kRequestWithinMs = 10000;

// A request as the program's callers make it, with a time limit; nothing
// calls it off.
bool Fetch(CHttpClient& client, const std::string& path, HttpRequestMethod method,
           const std::optional<std::string>& referrer = std::nullopt)
{
    return client.Request(path, method, referrer, kRequestWithinMs, -1);
}

// Reads the answer the way its users do: pieces of at most 1023 bytes into
// a cleared 1024-byte buffer until a read gives 0.
std::string ReadAll(CHttpClient& client)
{
    std::string all;
    char buffer[1024];
    for (;;) {
        std::memset(buffer, 0, sizeof buffer);
        const size_t got = client.ReadResponse(buffer, sizeof buffer - 1);
        if (got == 0)
            break;
        all.append(buffer, got);
    }
    return all;
}

// A local server, a client, and no proxy for loopback addresses.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        ASSERT_TRUE(m_server.IsRunning()) << "the local HTTP server did not start";
    }

    bool ConnectToServer(const std::string& path = std::string())
    {
        return m_client.RequestUrl(m_server.Url(path), {}, {}, kAgent);
    }

    // Whatever proxy the machine sets: the tests set their own.
    const ScopedNoProxy m_direct;
    LocalHttpServer m_server;
    CHttpClient m_client;
};

} // namespace

TEST(SplitUrl, FindsSchemeUserPasswordHostPortAndPath)
{
    const struct {
        const char* url;
        HttpUrlParts parts;
    } cases[] = {
        {"host", {"http", "", "", "host", 80, "/"}},
        {"host:8080/p", {"http", "", "", "host", 8080, "/p"}},
        {"https://h/p", {"https", "", "", "h", 443, "/p"}},
        {"https://h:8443/a/b?x=1&y=/z", {"https", "", "", "h", 8443, "/a/b?x=1&y=/z"}},
        {"ftp://h", {"ftp", "", "", "h", 21, "/"}},
        {"ftp://user:password@h/pub", {"ftp", "user", "password", "h", 21, "/pub"}},
        {"user:password@host", {"http", "user", "password", "host", 80, "/"}},
        {"http://user@host/p", {"http", "", "", "host", 80, "/p"}},
        {"http://user:pa@ss@host:81", {"http", "user", "pa@ss", "host", 81, "/"}},
        {"http://host/form?mail=a@b.example", {"http", "", "", "host", 80, "/form?mail=a@b.example"}},
        {"http://host:/p", {"http", "", "", "host", 0, "/p"}},
        {"HTTPS://Host/P", {"HTTPS", "", "", "Host", 443, "/P"}},
        {"http://127.0.0.1:8080//mypage.php", {"http", "", "", "127.0.0.1", 8080, "//mypage.php"}},
        {"host:/p", {"http", "", "", "host", 0, "/p"}},
        {"http://", {"http", "", "", "", 80, "/"}},
        {"", {"http", "", "", "", 80, "/"}},
    };
    for (const auto& c : cases) {
        const HttpUrlParts parts = SplitUrl(c.url);
        EXPECT_EQ(parts.scheme, c.parts.scheme) << c.url;
        EXPECT_EQ(parts.user, c.parts.user) << c.url;
        EXPECT_EQ(parts.password, c.parts.password) << c.url;
        EXPECT_EQ(parts.host, c.parts.host) << c.url;
        EXPECT_EQ(parts.port, c.parts.port) << c.url;
        EXPECT_EQ(parts.path, c.parts.path) << c.url;
    }
}

// Opening a connection contacts nobody, so none of these needs a server.
TEST(HttpClientRequestUrl, ConnectsWithTheSchemeAndPortOfTheUrl)
{
    const struct {
        const char* url;
        bool connects;
        HttpScheme scheme;
        int port;
    } cases[] = {
        {"host", true, SCHEME_HTTP, 80},
        {"HTTP://host:8080/p", true, SCHEME_HTTP, 8080},
        {"https://host/p", true, SCHEME_HTTPS, 443},
        {"HtTpS://host:/p", true, SCHEME_HTTPS, 443},
        {"http://host:/p", true, SCHEME_HTTP, 80},
        {"ftp://user:password@host", true, SCHEME_FTP, 21},
        {"gopher://host", false, SCHEME_HTTP, 0},
        {"http://bad host/", false, SCHEME_HTTP, 0},
        {"http://:80/", false, SCHEME_HTTP, 0},
        {"http://host:65536/", false, SCHEME_HTTP, 0},
        {"http://host:-1/", false, SCHEME_HTTP, 0},
    };
    for (const auto& c : cases) {
        CHttpClient client;
        ASSERT_TRUE(client.RequestUrl("http://127.0.0.1:1/", {}, {}, kAgent));
        EXPECT_EQ(client.RequestUrl(c.url, {}, {}, kAgent), c.connects) << c.url;
        EXPECT_EQ(client.IsConnected(), c.connects) << c.url << ": nothing may stay open after a failure";
        if (c.connects) {
            EXPECT_EQ(client.Scheme(), c.scheme) << c.url;
            EXPECT_EQ(client.ServerPort(), c.port) << c.url;
            EXPECT_EQ(client.Object(), SplitUrl(c.url).path) << c.url;
        }
    }
}

TEST_F(HttpClientTest, GetSendsAnHttp10RequestWithAgentAndAccept)
{
    ASSERT_TRUE(ConnectToServer());
    ASSERT_TRUE(Fetch(m_client, "///mypage.php", HTTP_GET));
    EXPECT_EQ(m_client.Object(), "///mypage.php");
    EXPECT_EQ(ReadAll(m_client), "OK");
    EXPECT_EQ(m_client.ReadResponse(nullptr, 10), 0u);

    ASSERT_TRUE(Fetch(m_client, "/second", HTTP_GET, "http://referrer.example/page"));

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "GET ///mypage.php HTTP/1.0");
    EXPECT_EQ(requests[0].Header("User-Agent"), kAgent);
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
    EXPECT_EQ(requests[0].Header("Host"), "127.0.0.1:" + std::to_string(m_server.Port()));
    EXPECT_FALSE(requests[0].HasHeader("Cookie"));
    EXPECT_FALSE(requests[0].HasHeader("Referer"));
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_EQ(requests[1].requestLine, "GET /second HTTP/1.0");
    EXPECT_EQ(requests[1].Header("Referer"), "http://referrer.example/page");
}

TEST_F(HttpClientTest, GetPathsKeepTheirQueryAndCannotBreakTheRequestLine)
{
    const struct {
        const char* path;
        const char* requestLine;
    } cases[] = {
        {"/mypage.php?NMEA=$GPGGA,1,2*4F%0D%0A", "GET /mypage.php?NMEA=$GPGGA,1,2*4F%0D%0A HTTP/1.0"},
        {"/mypage.php?Error: Invalid NMEA from Logfile.",
         "GET /mypage.php?Error:%20Invalid%20NMEA%20from%20Logfile. HTTP/1.0"},
        {"/p?a=1\r\nX-Injected: yes", "GET /p?a=1%0D%0AX-Injected:%20yes HTTP/1.0"},
        {"page.php?x=1", "GET /page.php?x=1 HTTP/1.0"},
        {"", "GET / HTTP/1.0"},
        {"/a/../b#c", "GET /a/../b%23c HTTP/1.0"},
    };
    ASSERT_TRUE(ConnectToServer());
    for (const auto& c : cases)
        EXPECT_TRUE(Fetch(m_client, c.path, HTTP_GET)) << c.path;

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].requestLine, cases[i].requestLine);
        EXPECT_FALSE(requests[i].HasHeader("X-Injected"));
    }
}

TEST_F(HttpClientTest, PostUrlEncodedSendsTheFieldsInOrderPercentEncoded)
{
    ASSERT_TRUE(ConnectToServer("//mypage.php"));
    m_client.ClearFormFields();
    m_client.AddFormField("stale", "dropped");
    m_client.ClearFormFields();
    m_client.AddFormField("NMEA", "$GPRMC,123519,A,4807.038,N,01131.000,E*6A\r\n");
    m_client.AddFormField("text", "a b&c=d#e%f+g");
    m_client.AddFormField("empty", "");
    m_client.AddFormField("name with space", "caf\xC3\xA9");
    ASSERT_TRUE(Fetch(m_client, m_client.Object(), HTTP_POST_URLENCODED));
    EXPECT_EQ(ReadAll(m_client), "OK");

    m_client.ClearFormFields();
    ASSERT_TRUE(Fetch(m_client, "/empty-form", HTTP_POST_URLENCODED));

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "POST //mypage.php HTTP/1.0");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("User-Agent"), kAgent);
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
    EXPECT_EQ(requests[0].body, "NMEA=$GPRMC,123519,A,4807.038,N,01131.000,E*6A%0D%0A"
                                "&text=a%20b%26c%3Dd%23e%25f%2Bg&empty=&name%20with%20space=caf%C3%A9");
    EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(requests[0].body.size()));
    EXPECT_EQ(requests[1].requestLine, "POST /empty-form HTTP/1.0");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(requests[1].Header("Content-Length"), "0");
}

TEST_F(HttpClientTest, PostMultipartSendsFieldsAndFilesBetweenBoundaries)
{
    TempDir dir;
    const std::string fileBytes("line 1\r\n\0\xFF end", 15);
    const std::string filePath = dir.File("track.nmea");
    std::ofstream(filePath, std::ios::binary) << fileBytes;
    const std::string missingPath = dir.File("missing.nmea");

    ASSERT_TRUE(ConnectToServer());
    m_client.AddFormField("name", "value 1");
    m_client.AddFormField("upload", filePath, true);
    m_client.AddFormField("gone", missingPath, true);
    ASSERT_TRUE(Fetch(m_client, "/upload.php", HTTP_POST_MULTIPART));

    const std::string b = "--MULTI-PARTS-FORM-DATA-BOUNDARY";
    const std::string expected = "--" + b + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nvalue 1\r\n" +
                                 "--" + b + "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"" +
                                 filePath + "\"\r\n\r\n" + fileBytes + "\r\n" + "--" + b +
                                 "\r\nContent-Disposition: form-data; name=\"gone\"; filename=\"" + missingPath +
                                 "\"\r\n\r\n\r\n" + "--" + b + "--\r\n";
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST /upload.php HTTP/1.0");
    EXPECT_EQ(requests[0].Header("Content-Type"), "multipart/form-data; boundary=" + b);
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
    EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(expected.size()));
    EXPECT_EQ(requests[0].body, expected);
}

TEST_F(HttpClientTest, CookiesGoWithEachRequestUntilClearedOrReconnected)
{
    ASSERT_TRUE(ConnectToServer());
    m_client.AddCookie("session", "abc123");
    m_client.AddCookie("units", "metric");
    ASSERT_TRUE(Fetch(m_client, "/dir/page.php?x=1", HTTP_GET));
    ASSERT_TRUE(Fetch(m_client, "/dir/other.php", HTTP_POST_URLENCODED));
    m_client.ClearCookies();
    ASSERT_TRUE(Fetch(m_client, "/dir/page.php", HTTP_GET));
    m_client.AddCookie("session", "abc123");
    ASSERT_TRUE(ConnectToServer());
    ASSERT_TRUE(Fetch(m_client, "/dir/page.php", HTTP_GET));

    m_client.AddCookie("bad", "a;b=c");
    EXPECT_FALSE(Fetch(m_client, "/dir/page.php", HTTP_GET)) << "a cookie that cannot be set fails the request";

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].Header("Cookie"), "session=abc123; units=metric");
    EXPECT_EQ(requests[1].Header("Cookie"), "session=abc123; units=metric");
    EXPECT_FALSE(requests[2].HasHeader("Cookie"));
    EXPECT_FALSE(requests[3].HasHeader("Cookie"));
}

TEST_F(HttpClientTest, RedirectsAreFollowed)
{
    const struct {
        HttpRequestMethod method;
        const char* path;
        const char* followedLine;
        bool bodyRepeated;
    } cases[] = {
        {HTTP_GET, "/redirect/302?to=/final", "GET /final HTTP/1.0", false},
        {HTTP_GET, "/redirect/301?to=/final", "GET /final HTTP/1.0", false},
        {HTTP_POST_URLENCODED, "/redirect/303?to=/after", "GET /after HTTP/1.0", false},
        {HTTP_POST_URLENCODED, "/redirect/302?to=/after", "GET /after HTTP/1.0", false},
        {HTTP_POST_URLENCODED, "/redirect/307?to=/after", "POST /after HTTP/1.0", true},
    };
    ASSERT_TRUE(ConnectToServer());
    for (const auto& c : cases) {
        m_client.ClearFormFields();
        m_client.AddFormField("NMEA", "$GPGGA");
        ASSERT_TRUE(Fetch(m_client, c.path, c.method)) << c.path;
        EXPECT_EQ(ReadAll(m_client), "OK") << c.path;
    }

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(requests[2 * i + 1].requestLine, cases[i].followedLine) << cases[i].path;
        EXPECT_EQ(requests[2 * i + 1].body, cases[i].bodyRepeated ? "NMEA=$GPGGA" : "") << cases[i].path;
        EXPECT_EQ(requests[2 * i + 1].Header("User-Agent"), kAgent);
    }
}

TEST_F(HttpClientTest, EndlessOrForeignRedirectsFail)
{
    ASSERT_TRUE(ConnectToServer());
    EXPECT_FALSE(Fetch(m_client, "/redirect/302", HTTP_GET)) << "a redirect to itself is followed a bounded number of times";
    EXPECT_EQ(m_server.Requests().size(), 11u);
    EXPECT_EQ(m_client.ReadResponse(nullptr, 0), 0u);

    const std::string foreign = "/redirect/302?to=file:///etc/passwd";
    EXPECT_FALSE(Fetch(m_client, foreign, HTTP_GET)) << "only http and https are followed";
    EXPECT_EQ(m_server.Requests().size(), 12u);

    EXPECT_TRUE(Fetch(m_client, "/", HTTP_GET)) << "the connection stays usable";
}

TEST_F(HttpClientTest, UserAndPasswordAnswerTheServersChallenge)
{
    const std::string userUrl = "http://user:secret@127.0.0.1:" + std::to_string(m_server.Port()) + "/auth";
    const struct {
        std::optional<std::string> user;
        std::optional<std::string> password;
        const char* credentials;
    } cases[] = {
        {std::nullopt, std::nullopt, "Basic dXNlcjpzZWNyZXQ="}, // user:secret, from the URL
        {"other", "pw", "Basic b3RoZXI6cHc="},                  // other:pw, the caller's own
    };
    for (const auto& c : cases) {
        CHttpClient client;
        ASSERT_TRUE(client.RequestUrl(userUrl, c.user, c.password, kAgent));
        EXPECT_EQ(client.Host(), "127.0.0.1");
        ASSERT_TRUE(Fetch(client, client.Object(), HTTP_GET));
        EXPECT_EQ(ReadAll(client), "authorised");
    }

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(requests[2 * i].requestLine, "GET /auth HTTP/1.0");
        EXPECT_FALSE(requests[2 * i].HasHeader("Authorization"));
        EXPECT_EQ(requests[2 * i + 1].Header("Authorization"), cases[i].credentials);
    }
}

TEST_F(HttpClientTest, AnswersArriveWholeUpTo64KiB)
{
    const struct {
        size_t served;
        size_t kept;
    } cases[] = {{0, 0}, {3000, 3000}, {65536, 65536}, {200000, 65536}};
    ASSERT_TRUE(ConnectToServer());
    for (const auto& c : cases) {
        ASSERT_TRUE(Fetch(m_client, "/size/" + std::to_string(c.served), HTTP_GET)) << c.served;
        EXPECT_EQ(ReadAll(m_client), Pattern(c.kept)) << c.served;
    }
}

TEST_F(HttpClientTest, AnErrorPageIsAnAnswerWithItsStatus)
{
    EXPECT_EQ(m_client.StatusCode(), 0) << "no answer yet";
    ASSERT_TRUE(ConnectToServer());
    for (const int code : {404, 500}) {
        ASSERT_TRUE(Fetch(m_client, "/status/" + std::to_string(code), HTTP_GET)) << code;
        EXPECT_EQ(m_client.StatusCode(), code);
        EXPECT_EQ(ReadAll(m_client), "error page " + std::to_string(code));
    }
    ASSERT_TRUE(Fetch(m_client, "/redirect/302?to=/fine", HTTP_GET));
    EXPECT_EQ(m_client.StatusCode(), 200) << "the status of the page the redirect led to";
    EXPECT_FALSE(Fetch(m_client, "/bad-method", static_cast<HttpRequestMethod>(7)));
    EXPECT_EQ(m_client.StatusCode(), 0) << "a failed request has no answer";
}

TEST_F(HttpClientTest, AFailedRequestLeavesTheConnectionUsable)
{
    char buffer[16];
    EXPECT_FALSE(Fetch(m_client, "/", HTTP_GET)) << "no connection yet";

    ASSERT_TRUE(ConnectToServer());
    ASSERT_TRUE(Fetch(m_client, "/first", HTTP_GET));
    EXPECT_FALSE(Fetch(m_client, "/bad-method", static_cast<HttpRequestMethod>(7)));
    EXPECT_EQ(m_client.ReadResponse(buffer, sizeof buffer), 0u) << "the failed request closed the request";
    EXPECT_EQ(m_client.Object(), "/first");

    ASSERT_TRUE(Fetch(m_client, "/again", HTTP_GET));
    EXPECT_EQ(m_client.Object(), "/again");
    m_client.Close();
    EXPECT_FALSE(m_client.IsConnected());
    EXPECT_EQ(m_client.ReadResponse(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(Fetch(m_client, "/after-close", HTTP_GET));

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine, "GET /again HTTP/1.0");
}

TEST_F(HttpClientTest, AnFtpConnectionCarriesNoHttpRequest)
{
    ASSERT_TRUE(m_client.RequestUrl("ftp://127.0.0.1:" + std::to_string(m_server.Port()) + "/pub", {}, {}, kAgent));
    EXPECT_FALSE(Fetch(m_client, "/pub", HTTP_GET));
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST(HttpClientUnreachable, AClosedPortFailsTheRequestAtOnce)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    CHttpClient client;
    ASSERT_TRUE(client.RequestUrl("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/page", {}, {}, kAgent))
        << "opening a connection contacts nobody";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Fetch(client, client.Object(), HTTP_GET));
    EXPECT_LT(SecondsSince(start), 5.0);
    char buffer[8];
    EXPECT_EQ(client.ReadResponse(buffer, sizeof buffer), 0u);
}

TEST(HttpClientUnreachable, ASilentServerCostsAtMostTheTotalTimeOut)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    const struct {
        long limitMs;
        double atLeast;
        double below;
    } cases[] = {
        {15000, 10.0, 20.0}, // the total time-out of 15 s
        {1000, 0.8, 5.0},
    };
    for (const auto& c : cases) {
        CHttpClient client;
        ASSERT_TRUE(client.RequestUrl("http://127.0.0.1:" + std::to_string(silent.Port()) + "/page", {}, {}, kAgent));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client.Request(client.Object(), HTTP_GET, std::nullopt, c.limitMs, -1));
        const double waited = SecondsSince(start);
        EXPECT_GT(waited, c.atLeast) << "the connection itself succeeds; the answer is what never comes";
        EXPECT_LT(waited, c.below) << c.limitMs;
    }
}

TEST_F(HttpClientTest, TheProxyComesFromTheEnvironment)
{
    {
        // The local server stands in for a proxy: it is asked for the whole URL.
        ScopedEnv proxy("http_proxy", m_server.Url());
        ASSERT_TRUE(m_client.RequestUrl("http://gps.example.invalid/track.php?id=7", {}, {}, kAgent));
        EXPECT_TRUE(Fetch(m_client, m_client.Object(), HTTP_GET));
    }
    {
        // Hosts listed in no_proxy are reached directly, even with a dead proxy.
        ScopedEnv proxy("http_proxy", "http://127.0.0.1:" + std::to_string(ClosedPort()));
        ASSERT_TRUE(ConnectToServer());
        EXPECT_TRUE(Fetch(m_client, "/direct", HTTP_GET));
    }

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "GET http://gps.example.invalid/track.php?id=7 HTTP/1.0");
    EXPECT_EQ(requests[0].Header("User-Agent"), kAgent);
    EXPECT_EQ(requests[1].requestLine, "GET /direct HTTP/1.0");
}

TEST_F(HttpClientTest, ClientsOnSeveralThreadsWorkAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kRequests = 5;
    std::vector<int> answered(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CHttpClient client;
            for (int r = 0; r < kRequests; ++r) {
                if (client.RequestUrl(m_server.Url("/size/3000"), {}, {}, kAgent) &&
                    Fetch(client, client.Object(), HTTP_GET) && ReadAll(client) == Pattern(3000))
                    ++answered[static_cast<size_t>(t)];
                client.Close();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(answered[static_cast<size_t>(t)], kRequests) << "thread " << t;
    EXPECT_EQ(m_server.Requests().size(), static_cast<size_t>(kThreads * kRequests));
}

namespace {

// A request of session to host on port for path, its name looked up by
// lookups; null (and a failure) when it cannot be opened.
std::unique_ptr<HttpRequestHandle> RequestTo(const HttpSession& session, const std::string& host, int port,
                                             const std::string& path, CHostLookups& lookups)
{
    const auto connection = HttpServerConnection::Open(session, host, port, {}, {}, HttpService::Http);
    EXPECT_TRUE(connection) << host;
    auto request = connection ? HttpRequestHandle::Open(*connection, "GET", path, std::nullopt, false) : nullptr;
    if (request)
        request->SetHostLookups(lookups);
    return request;
}

// A lookup that records each name it is asked for and gives answer.
HostNameLookup Recording(const std::shared_ptr<std::vector<std::string>>& asked, HostAnswer answer)
{
    auto lock = std::make_shared<std::mutex>();
    return [asked, answer, lock](const std::string& name) {
        std::lock_guard<std::mutex> guard(*lock);
        asked->push_back(name);
        return answer;
    };
}

} // namespace

// The server's name is looked up by the program's bounded lookups, not by
// libcurl: a request to a name reaches the address the lookup gives, and one
// that gives up on a lookup that never answers does so at its own limit.
// Requests that give up on such lookups (called off) leave at most the
// bound of lookups running while the rest fail at once, reaching nobody: a
// request that finds the bound full fails at once even with the whole 15 s
// of its limit before it (with the fault it waited 5 s for a place). No name
// here reaches a name server: the lookups are the test's.
TEST_F(HttpClientTest, ServerNamesAreLookedUpByTheBoundedLookups)
{
    const auto session = HttpSession::Open(kAgent);
    ASSERT_TRUE(session);
    CHostLookups answering([](const std::string&) { return HostAnswer::Address(0x7F000001u); });
    const auto named = RequestTo(*session, "gps.receiver.test", m_server.Port(), "/named", answering);
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->Send());
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].Header("Host"), "gps.receiver.test:" + std::to_string(m_server.Port()));

    HeldLookUp held(HostAnswer::Address(0x7F000001u));
    CHostLookups silent(held.LookUp());
    // What a user waits at most: the request's limit of 300 ms. The test
    // allows far more; with the fault, the request would wait until the
    // lookups are released.
    const auto late = RequestTo(*session, "late.receiver.test", m_server.Port(), "/late", silent);
    ASSERT_TRUE(late);
    late->SetTimeLimit(300);
    auto sent = std::async(std::launch::async, [&late] {
        const auto start = std::chrono::steady_clock::now();
        const bool answered = late->Send();
        return std::make_pair(answered, SecondsSince(start));
    });
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << "the request waits for its lookup beyond its limit";
    const auto [lateAnswered, lateTook] = sent.get();
    EXPECT_FALSE(lateAnswered);
    EXPECT_GE(lateTook, 0.29) << "gave up before its limit";
    EXPECT_EQ(late->LookupOutcome(), HostLookupOutcome::TimedOut);

    constexpr int kBound = 16;
    WakeEvent cancel;
    ASSERT_TRUE(cancel.IsValid());
    cancel.Signal();
    std::map<HostLookupOutcome, int> outcomes;
    for (int i = 0; i < 100; ++i) {
        const auto request =
            RequestTo(*session, "gps" + std::to_string(i) + ".receiver.test", m_server.Port(), "/", silent);
        ASSERT_TRUE(request);
        request->SetCancelFd(cancel.Fd());
        EXPECT_FALSE(request->Send());
        ++outcomes[request->LookupOutcome()];
    }
    // The late request's lookup holds one place.
    EXPECT_EQ(outcomes[HostLookupOutcome::Cancelled], kBound - 1);
    EXPECT_EQ(outcomes[HostLookupOutcome::Busy], 100 - (kBound - 1));
    EXPECT_EQ(silent.Running(), static_cast<std::size_t>(kBound));
    EXPECT_LE(CountThreadsNamed(CWorkerThread::SystemName(kHostLookupThreadName)), kBound) << ProgramThreadNames();

    const auto refused = RequestTo(*session, "one.more.receiver.test", m_server.Port(), "/", silent);
    ASSERT_TRUE(refused);
    refused->SetTimeLimit(15000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(refused->Send());
    EXPECT_LT(SecondsSince(start), 2.5) << "a request beyond the bound waited";
    EXPECT_EQ(refused->LookupOutcome(), HostLookupOutcome::Busy);
    EXPECT_EQ(m_server.Requests().size(), 1u) << "a request whose name was not looked up went out";

    held.Release();
    EXPECT_TRUE(WaitUntil([&] { return silent.Running() == 0; }));
    EXPECT_TRUE(WaitUntil([] { return CountThreadsNamed(CWorkerThread::SystemName(kHostLookupThreadName)) == 0; }))
        << ProgramThreadNames();
}

// One deadline per request, from its start: the lookup, the connection and
// the exchange together keep the limit the request states. A name whose
// lookup answers 1.7 s after the request's start, for a server that never
// answers, returns at the limit: the user waits at most 2.1 s for a limit
// of 2 s (before, libcurl got the whole limit again after the lookup: 3.7 s
// here, 3.8 s in the report). The test allows 3.0 s, above what load adds
// and below the fault's figure. A lookup that load makes later than the
// limit times out, within the same bound. A lookup that answers at once
// leaves the same limit.
TEST(HttpClientDeadline, TheLookupCountsAgainstTheRequestsLimit)
{
    const ScopedNoProxy direct;
    SilentServer server;
    ASSERT_GT(server.Port(), 0);
    const auto session = HttpSession::Open(kAgent);
    ASSERT_TRUE(session);
    for (const int lookupMs : {1700, 0}) {
        SCOPED_TRACE("a lookup that answers " + std::to_string(lookupMs) + " ms after the request's start");
        auto start = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        CHostLookups slow([lookupMs, start](const std::string&) {
            std::this_thread::sleep_until(*start + std::chrono::milliseconds(lookupMs));
            return HostAnswer::Address(0x7F000001u);
        });
        const auto request = RequestTo(*session, "gps.silent.test", server.Port(), "/", slow);
        ASSERT_TRUE(request);
        request->SetTimeLimit(2000);
        *start = std::chrono::steady_clock::now(); // before the lookup's thread starts
        EXPECT_FALSE(request->Send());
        const double took = SecondsSince(*start);
        EXPECT_GE(took, 1.9) << "gave up before its limit";
        EXPECT_LT(took, 3.0) << "the lookup's time came on top of the limit";
        EXPECT_TRUE(request->LookupOutcome() == HostLookupOutcome::Found ||
                    request->LookupOutcome() == HostLookupOutcome::TimedOut);
        EXPECT_TRUE(WaitUntil([&] { return slow.Running() == 0; }));
    }
}

// libcurl is given every IPv4 address of the lookup, in its order: when the
// first refuses the connection, the next is tried. The first here is the
// broadcast address, which no connect reaches (nothing is sent); with only
// the first address given, the request fails.
TEST_F(HttpClientTest, EveryAddressOfTheLookupIsTried)
{
    const auto session = HttpSession::Open(kAgent);
    ASSERT_TRUE(session);
    CHostLookups twoAddresses([](const std::string&) {
        HostAnswer answer = HostAnswer::Address(0xFFFFFFFFu);
        answer.addresses.push_back(0x7F000001u);
        return answer;
    });
    const auto request = RequestTo(*session, "gps.two.test", m_server.Port(), "/second", twoAddresses);
    ASSERT_TRUE(request);
    request->SetTimeLimit(kRequestWithinMs);
    EXPECT_TRUE(request->Send());
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].requestLine, "GET /second HTTP/1.0");
}

// A name that gives no address fails the request at once, with nobody
// asked, and says why (CHttpClient::FailureDetail); it is never handed to
// libcurl's own resolver. Before, a failed lookup was handed on.
TEST(HttpClientLookup, ANameWithoutAddressFailsAtOnceAndSaysWhy)
{
    const ScopedNoProxy direct;
    const struct {
        HostLookupOutcome outcome;
        std::string detail;
    } cases[] = {
        {HostLookupOutcome::NotFound, " The host name \"gps.none.test\" was not found."},
        {HostLookupOutcome::NoIPv4Address, " The host name \"gps.none.test\" has no IPv4 address."},
        {HostLookupOutcome::TimedOut, " The host name \"gps.none.test\" could not be looked up in time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        const auto asked = std::make_shared<std::vector<std::string>>();
        const ScopedProgramLookUp lookups(Recording(asked, HostAnswer::Failure(c.outcome)));
        CHttpClient client;
        const std::string url = "http://gps.none.test:" + std::to_string(ClosedPort()) + "/page";
        ASSERT_TRUE(client.RequestUrl(url, {}, {}, kAgent));
        EXPECT_FALSE(client.Request(client.Object(), HTTP_GET, std::nullopt, kRequestWithinMs, -1));
        EXPECT_EQ(client.FailureDetail(), c.detail);
        EXPECT_EQ(*asked, std::vector<std::string>{"gps.none.test"});
    }
}

// libcurl chooses whether a request goes through a proxy, no_proxy
// included: a name that no_proxy lists is reached directly, looked up by
// the bounded lookups, while a proxy is set; a request through the proxy
// leaves the server's name to the proxy, and nothing looks it up here. The
// proxy's silence costs the request no more than its limit (2 s; the test
// allows 3 s).
TEST_F(HttpClientTest, LibcurlChoosesTheProxyAndTheBoundedLookupsServeDirectRequests)
{
    const auto session = HttpSession::Open(kAgent);
    ASSERT_TRUE(session);
    const auto asked = std::make_shared<std::vector<std::string>>();
    CHostLookups lookups(Recording(asked, HostAnswer::Address(0x7F000001u)));
    {
        const ScopedEnv proxy("http_proxy", "http://127.0.0.1:" + std::to_string(ClosedPort()));
        const ScopedEnv noProxy("no_proxy", std::string("gps.direct.test,127.0.0.1"));
        const auto request = RequestTo(*session, "gps.direct.test", m_server.Port(), "/direct", lookups);
        ASSERT_TRUE(request);
        request->SetTimeLimit(kRequestWithinMs);
        EXPECT_TRUE(request->Send()) << "the request went to the dead proxy";
    }
    EXPECT_EQ(*asked, std::vector<std::string>{"gps.direct.test"});
    {
        // The local server stands in for a proxy.
        const ScopedEnv proxy("http_proxy", m_server.Url());
        const auto request = RequestTo(*session, "gps.proxied.test", 80, "/proxied", lookups);
        ASSERT_TRUE(request);
        request->SetTimeLimit(kRequestWithinMs);
        EXPECT_TRUE(request->Send());
    }
    EXPECT_EQ(asked->size(), 1u) << "the name of a server behind the proxy was looked up";
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "GET /direct HTTP/1.0");
    EXPECT_EQ(requests[1].requestLine, "GET http://gps.proxied.test/proxied HTTP/1.0");

    SilentServer silentProxy;
    ASSERT_GT(silentProxy.Port(), 0);
    const ScopedEnv proxy("http_proxy", "http://127.0.0.1:" + std::to_string(silentProxy.Port()));
    const auto request = RequestTo(*session, "gps.proxied.test", 80, "/", lookups);
    ASSERT_TRUE(request);
    request->SetTimeLimit(2000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(request->Send());
    EXPECT_LT(SecondsSince(start), 3.0) << "the proxy's silence cost more than the request's limit";
}
