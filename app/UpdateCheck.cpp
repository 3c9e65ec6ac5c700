/*
 * Asks the version page whether a newer release exists and builds the program's web addresses from
 * its host and page paths. CheckLatestVersion makes one POST, reads a bounded answer and hands it
 * to NewerVersionInAnswer, which trims it and checks it with IsVersionText. CUpdateCheckThread
 * repeats that check on its worker thread while a newer version keeps being reported. It stores
 * each round's failure detail under a lock for the owner's thread, and ends with at most one
 * onNewVersion call.
 */
#include "UpdateCheck.h"

#include <algorithm>
#include <array>

#include "HttpClient.h"

std::string DefaultWebBaseUrl()
{
    return std::string("http://") + UpdateCheck::kWebHost;
}

std::string DefaultVersionPageUrl()
{
    return DefaultWebBaseUrl() + UpdateCheck::kVersionPagePath;
}

std::string ProductPageUrl()
{
    return DefaultWebBaseUrl() + UpdateCheck::kProductPagePath;
}

std::string ContactPageUrl()
{
    return DefaultWebBaseUrl() + UpdateCheck::kContactPagePath;
}

bool IsVersionText(std::string_view text)
{
    // A dot is accepted only right after a digit, and the text must end on a digit: "4.0" passes,
    // while "4..0", ".4" and "4." fail.
    if (text.empty() || text.size() > 64)
        return false;
    bool digitBefore = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digitBefore = true;
        } else if (c == '.' && digitBefore) {
            digitBefore = false;
        } else {
            return false;
        }
    }
    return digitBefore;
}

std::string TrimmedText(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    // An empty or all-blank text has no first non-blank character and yields an empty string.
    if (first == std::string_view::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> NewerVersionInAnswer(long status, std::string_view body)
{
    // The size limit is tested on the untrimmed body, so an oversized body fails even when most of
    // it is blanks.
    if (status != 200 || body.size() > UpdateCheck::kMaxAnswerBytes)
        return std::nullopt;
    std::string version = TrimmedText(body);
    if (!IsVersionText(version) || version == UpdateCheck::kOwnVersion)
        return std::nullopt;
    return version;
}

std::optional<std::string> CheckLatestVersion(const std::string& versionPageUrl, long timeLimitMs, int cancelFd,
                                              std::string* failureDetail)
{
    CHttpClient client;
    std::optional<std::string> newer;
    if (failureDetail)
        failureDetail->clear();
    if (client.RequestUrl(versionPageUrl, std::nullopt, std::nullopt, UpdateCheck::kAgent)) {
        client.ClearFormFields();
        client.AddFormField(UpdateCheck::kVersionField, UpdateCheck::kVersionFieldValue);
        if (client.Request(client.Object(), HTTP_POST_URLENCODED, std::nullopt, timeLimitMs, cancelFd)) {
            // One byte more than is allowed tells a longer answer apart.
            std::string answer;
            std::array<char, 256> piece{};
            while (answer.size() <= UpdateCheck::kMaxAnswerBytes) {
                // With 1024 bytes read, want is 1; one more byte makes 1025, the loop ends and
                // NewerVersionInAnswer rejects the body.
                const std::size_t want = std::min(piece.size(), UpdateCheck::kMaxAnswerBytes + 1 - answer.size());
                const std::size_t got = client.ReadResponse(piece.data(), want);
                if (got == 0)
                    break;
                answer.append(piece.data(), got);
            }
            newer = NewerVersionInAnswer(client.StatusCode(), answer);
        } else if (failureDetail) {
            *failureDetail = client.FailureDetail();
        }
    }
    // Reached on every path, including a failed RequestUrl, which leaves the detail cleared.
    client.Close();
    return newer;
}

CUpdateCheckThread::CUpdateCheckThread(UpdateCheckSettings settings, Hooks hooks)
    : m_oSettings(std::move(settings)), m_oHooks(std::move(hooks))
{
}

CUpdateCheckThread::~CUpdateCheckThread()
{
    Stop();
}

bool CUpdateCheckThread::Start()
{
    return m_oWorker.Start([this](CWorkerThread& worker) { Run(worker); }, "update check");
}

void CUpdateCheckThread::Stop()
{
    m_oWorker.Stop();
}

std::string CUpdateCheckThread::FailureDetail() const
{
    std::lock_guard<std::mutex> lock(m_oDetailLock);
    return m_sFailureDetail;
}

void CUpdateCheckThread::Run(CWorkerThread& worker)
{
    // A missing isClosing hook counts as not closing.
    auto closing = [&] { return worker.StopRequested() || (m_oHooks.isClosing && m_oHooks.isClosing()); };
    std::optional<std::string> newer;
    for (int round = 0; round < m_oSettings.rounds; ++round) {
        if (closing())
            break;
        // An unusable network ends the loop with no notice.
        if (m_oHooks.networkUsable && !m_oHooks.networkUsable())
            return;
        ++m_nRequests;
        std::string failureDetail;
        newer = CheckLatestVersion(m_oSettings.versionPageUrl, m_oSettings.requestTimeLimitMs, worker.WakeFd(),
                                   &failureDetail);
        {
            // FailureDetail reads this from the owner's thread, so each round replaces it under
            // the lock.
            std::lock_guard<std::mutex> lock(m_oDetailLock);
            m_sFailureDetail = std::move(failureDetail);
        }
        // A round that finds nothing newer ends without a notice, even after earlier rounds
        // reported one.
        if (!newer)
            return;
        // No pause follows the last round.
        if (closing() || round + 1 == m_oSettings.rounds)
            break;
        if (!worker.WaitFor(m_oSettings.pause))
            break;
    }
    // A loop left because isClosing answered true or the pause ended still notifies; only a stop
    // request suppresses the notice.
    if (newer && !worker.StopRequested() && m_oHooks.onNewVersion)
        m_oHooks.onNewVersion(*newer);
}
