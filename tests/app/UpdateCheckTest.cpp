// The update check: which answers of the version page announce a newer
// version, and the worker against a real local server: the request it
// sends, how often it asks, its one notice, and its end when the program
// closes or the server stays silent.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HttpClient.h"
#include "LocalHttpServer.h"
#include "ProgramLookups.h"
#include "ScopedEnvironment.h"
#include "UpdateCheck.h"
#include "http/UrlEncoding.h"
#include "WaitUntil.h"

using namespace std::chrono_literals;

TEST(UpdateAnswer, OnlyAVersionOtherThanOursInAnOkAnswerIsNewer)
{
    struct Case {
        long status;
        std::string body;
        std::optional<std::string> newer;
    };
    const std::string html = "<!DOCTYPE html>\n<html><head><title>Error</title></head><body>4.0.0.101</body></html>\n";
    const Case cases[] = {
        {200, "4.0.0.101", "4.0.0.101"},
        {200, " 4.0.0.101\r\n", "4.0.0.101"},
        {200, "5", "5"},
        {200, "4.0.0.100", std::nullopt},
        {200, "4.0.0.100\n", std::nullopt},
        {200, "\t4.0.0.100\r\n ", std::nullopt},
        {200, html, std::nullopt},
        {200, "", std::nullopt},
        {200, "\r\n", std::nullopt},
        {200, "4.0.0.101 beta", std::nullopt},
        {200, "4.0.0.101\n4.0.0.102", std::nullopt},
        {200, "v4.0.0.101", std::nullopt},
        {200, "4..0.101", std::nullopt},
        {200, ".4.0.0.101", std::nullopt},
        {200, "4.0.0.101.", std::nullopt},
        {200, std::string("4.0.0.101\0", 10), std::nullopt},
        {404, "4.0.0.101", std::nullopt},
        {500, "4.0.0.101", std::nullopt},
        {301, "4.0.0.101", std::nullopt},
        {0, "4.0.0.101", std::nullopt},
        // Blanks count towards the limit: a version in a 1 KiB answer is
        // still read, one byte more is not.
        {200, "4.0.0.101" + std::string(1024 - 9, ' '), "4.0.0.101"},
        {200, "4.0.0.101" + std::string(1025 - 9, ' '), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " \"" << c.body << "\"");
        EXPECT_EQ(NewerVersionInAnswer(c.status, c.body), c.newer);
    }
}

TEST(UpdateAnswer, VersionTextIsDigitGroupsJoinedBySingleDots)
{
    const std::pair<std::string, bool> cases[] = {
        {"4.0.0.101", true}, {"10", true},   {"1.2", true},         {"", false},
        {".", false},        {"1.", false},  {".1", false},         {"1..2", false},
        {"1.a", false},      {"1 .2", false}, {"-1.2", false},      {"1,2", false},
        {std::string(64, '1'), true},        {std::string(65, '1'), false},
    };
    for (const auto& [text, isVersion] : cases)
        EXPECT_EQ(IsVersionText(text), isVersion) << '"' << text << '"';
}

TEST(UpdateAnswer, AddressesLieUnderTheExampleDomain)
{
    for (const std::string& url : {DefaultVersionPageUrl(), ProductPageUrl(), ContactPageUrl()}) {
        const HttpUrlParts parts = SplitUrl(url);
        EXPECT_EQ(parts.scheme, "http") << url;
        EXPECT_TRUE(parts.host.ends_with(".example.com")) << url;
    }
    EXPECT_EQ(SplitUrl(DefaultVersionPageUrl()).path, "/gpssim_latest_rel.php");
    EXPECT_EQ(SplitUrl(ContactPageUrl()).path, "/htmpages/contactus.htm");
}

namespace {

// A worker pointed at a URL, with what it hands on.
class UpdateWorkerRun {
public:
    explicit UpdateWorkerRun(const std::string& url, std::chrono::milliseconds pause = 1ms,
                             long timeLimitMs = UpdateCheck::kRequestTimeLimitMs)
    {
        UpdateCheckSettings settings;
        settings.versionPageUrl = url;
        settings.pause = pause;
        settings.requestTimeLimitMs = timeLimitMs;
        CUpdateCheckThread::Hooks hooks;
        hooks.isClosing = [this] { return closing.load(); };
        hooks.networkUsable = [this] { return network.load(); };
        hooks.onNewVersion = [this](const std::string& version) {
            std::lock_guard lock(m_lock);
            m_notices.push_back(version);
        };
        worker.emplace(settings, hooks);
    }

    std::vector<std::string> Notices()
    {
        std::lock_guard lock(m_lock);
        return m_notices;
    }

    std::atomic<bool> closing{false};
    std::atomic<bool> network{true};
    std::optional<CUpdateCheckThread> worker;

private:
    std::mutex m_lock;
    std::vector<std::string> m_notices;
};

std::string AnswerUrl(const LocalHttpServer& server, const std::string& body, int status = 200)
{
    return server.Url("/answer?status=" + std::to_string(status) + "&body=" + EncodeQueryValue(body));
}

} // namespace

TEST(UpdateCheckWorker, AsksWithItsFormFieldAndAnnouncesOnlyANewerVersionOnce)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    struct Case {
        std::string url;
        std::size_t requests;
        std::vector<std::string> notices;
    };
    // While a newer version is reported, the check asks 51 times.
    const Case cases[] = {
        {AnswerUrl(server, "4.0.0.101"), 51, {"4.0.0.101"}},
        {AnswerUrl(server, "4.0.0.100"), 1, {}},
        {AnswerUrl(server, "4.0.0.100\n"), 1, {}},
        {AnswerUrl(server, "<html><body><h1>Not here</h1></body></html>"), 1, {}},
        {AnswerUrl(server, "4.0.0.101", 404), 1, {}},
        {server.Url("/status/404"), 1, {}},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gpssim_latest_rel.php", 0, {}},
    };
    std::size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        UpdateWorkerRun run(c.url);
        ASSERT_TRUE(run.worker->Start());
        ASSERT_TRUE(WaitUntil([&] { return run.worker->IsFinished(); }, 20s));
        EXPECT_EQ(run.Notices(), c.notices);
        const std::vector<ReceivedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size() - before, c.requests);
        for (std::size_t n = before; n < requests.size(); ++n) {
            EXPECT_TRUE(requests[n].requestLine.starts_with("POST /")) << requests[n].requestLine;
            EXPECT_EQ(requests[n].body, "QUARN_GPSSIM_VERSION=-1000");
            EXPECT_EQ(requests[n].Header("Content-Type"), "application/x-www-form-urlencoded");
            EXPECT_EQ(requests[n].Header("User-Agent"), kAgent);
        }
        before = requests.size();
    }
}

TEST(UpdateCheckWorker, ClosingEndsTheRepeatedChecksAndTheNoticeStillFollows)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    UpdateWorkerRun run(AnswerUrl(server, "4.1"), 50ms);
    ASSERT_TRUE(run.worker->Start());
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() >= 3; }, 10s));
    run.closing = true;
    ASSERT_TRUE(WaitUntil([&] { return run.worker->IsFinished(); }, 10s));
    EXPECT_LT(server.Requests().size(), 51u) << "the checks did not all run";
    EXPECT_EQ(run.Notices(), std::vector<std::string>{"4.1"});
}

TEST(UpdateCheckWorker, StoppedByItsOwnerItHandsOnNothing)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    UpdateWorkerRun run(AnswerUrl(server, "4.1"), 50ms);
    ASSERT_TRUE(run.worker->Start());
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }, 10s));
    run.worker->Stop();
    EXPECT_TRUE(run.worker->IsFinished());
    EXPECT_TRUE(run.Notices().empty());
}

TEST(UpdateCheckWorker, WithoutNetworkNothingIsAsked)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    UpdateWorkerRun run(AnswerUrl(server, "4.1"));
    run.network = false;
    ASSERT_TRUE(run.worker->Start());
    ASSERT_TRUE(WaitUntil([&] { return run.worker->IsFinished(); }, 10s));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(run.Notices().empty());
}

TEST(UpdateCheckWorker, ASilentServerHoldsTheWorkerNoLongerThanTheRequestLimit)
{
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    // A short limit of the test's own; the program's is the connect time-out.
    UpdateWorkerRun run("http://127.0.0.1:" + std::to_string(silent.Port()) + "/gpssim_latest_rel.php", 1ms, 300);
    ASSERT_TRUE(run.worker->Start());
    ASSERT_TRUE(WaitUntil([&] { return run.worker->RequestCount() == 1; }));
    run.closing = true;
    ASSERT_TRUE(WaitUntil([&] { return run.worker->IsFinished(); }, 5s));
    run.worker->Stop();
    EXPECT_TRUE(run.Notices().empty());
}

// The window's close stops the worker: a request to a silent server is
// called off at once rather than after the program's own limit.
TEST(UpdateCheckWorker, StopCallsARequestToASilentServerOffAtOnce)
{
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    // A limit of the test's own, 15 s: a stop that waited for it stands far
    // apart from one that a loaded machine delays.
    UpdateWorkerRun run("http://127.0.0.1:" + std::to_string(silent.Port()) + "/gpssim_latest_rel.php", 1ms, 15000);
    ASSERT_TRUE(run.worker->Start());
    ASSERT_TRUE(WaitUntil([&] { return run.worker->RequestCount() == 1; }));
    std::this_thread::sleep_for(100ms); // the request waits for the answer
    const auto start = std::chrono::steady_clock::now();
    run.worker->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "Stop waited for the request's limit";
    EXPECT_TRUE(run.worker->IsFinished());
    EXPECT_TRUE(run.Notices().empty());
}

// A request whose version page's host name gives no address says why, for
// the update dialog; one that reached its server says nothing. The
// program's lookups answer as the test says: no name reaches a name server.
TEST(UpdateCheckWorker, ACheckWhoseServerNameIsNotFoundKeepsWhy)
{
    const ScopedNoProxy direct;
    const ScopedProgramLookUp unknown(UnknownNames());
    const std::string notFound = std::string(" The host name \"") + UpdateCheck::kWebHost + "\" was not found.";
    std::string detail;
    EXPECT_FALSE(CheckLatestVersion(DefaultVersionPageUrl(), UpdateCheck::kRequestTimeLimitMs, -1, &detail));
    EXPECT_EQ(detail, notFound);

    UpdateWorkerRun run(DefaultVersionPageUrl());
    ASSERT_TRUE(run.worker->Start());
    ASSERT_TRUE(WaitUntil([&] { return run.worker->IsFinished(); }, 20s));
    EXPECT_EQ(run.worker->FailureDetail(), notFound);
    EXPECT_TRUE(run.Notices().empty());

    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    EXPECT_FALSE(CheckLatestVersion(AnswerUrl(server, "4.0.0.100"), UpdateCheck::kRequestTimeLimitMs, -1, &detail));
    EXPECT_EQ(detail, "");
}
