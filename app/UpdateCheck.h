#pragma once
// The update check: once per start a worker asks the version page whether
// a newer release exists, and the program's web addresses.
//
// The version page gets a URL-encoded POST of QUARN_GPSSIM_VERSION=-1000 and
// answers with the latest version text. Only an answer with status 200 whose
// body, trimmed, is a version (digits and dots) other than this program's
// own counts as a newer version; an error page, a longer body or the own
// version, with or without a line end, never does. At most 1 KiB of an
// answer is read.
//
// While a newer version is reported the check is repeated kCheckRounds times
// with kCheckPause between them, and one notice follows; a check that
// reports nothing newer ends the worker without a notice.
//
// The hosts below lie under a domain reserved for examples, so the program
// never contacts a third party; tests give the worker a 127.0.0.1 address.
//
// This unit needs no window toolkit.
//
// Threads: CUpdateCheckThread's body runs on its own worker thread; it reads
// the closing and network questions it is given from there and hands a
// newer version to its notice callback, also from there (the main window
// posts it on by value). Start, Stop and the destructor belong to the
// owner's thread; Stop calls a request under way off and returns at once.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "WorkerThread.h"

namespace UpdateCheck {
// This program's version text.
inline constexpr char kOwnVersion[] = "4.0.0.100";
// The maker's web host and its pages.
inline constexpr char kWebHost[] = "www.quarn.example.com";
inline constexpr char kVersionPagePath[] = "/gpssim_latest_rel.php";
inline constexpr char kProductPagePath[] = "/gpssimulator.htm";
inline constexpr char kContactPagePath[] = "/htmpages/contactus.htm";
inline constexpr char kSupportAddress[] = "support@quarn.example.com";
// The form field of the request and its value.
inline constexpr char kVersionField[] = "QUARN_GPSSIM_VERSION";
inline constexpr char kVersionFieldValue[] = "-1000";
inline constexpr char kAgent[] = "Mozilla/4.0 (compatible; )";
// At most this much of an answer is read.
inline constexpr std::size_t kMaxAnswerBytes = 1024;
// The checks while a newer version is reported, and the pause between them.
inline constexpr int kCheckRounds = 51;
inline constexpr std::chrono::milliseconds kCheckPause{100};
// The longest one request may take: the connect time-out of the HTTP layer
// (a closing window calls a request under way off at once).
inline constexpr long kRequestTimeLimitMs = 5000;
} // namespace UpdateCheck

// "http://" + host: the base of the maker's pages.
std::string DefaultWebBaseUrl();
// The version page on the maker's host.
std::string DefaultVersionPageUrl();
// The product page and the contact page, opened by the link labels.
std::string ProductPageUrl();
std::string ContactPageUrl();

// Whether the text is a version: numbers of digits joined by single dots,
// such as "4.0.0.101" (at most 64 characters).
bool IsVersionText(std::string_view text);

// The text without blanks, tabs and line ends at either end.
std::string TrimmedText(std::string_view text);

// The newer version an answer of the version page announces: the trimmed
// body when the status is 200, the body is at most kMaxAnswerBytes long and
// its trimmed text is a version other than kOwnVersion; nothing otherwise.
std::optional<std::string> NewerVersionInAnswer(long status, std::string_view body);

// What one request to the version page found.
enum class UpdateAnswer { NewerVersion, NoNewerVersion };

struct UpdateCheckSettings {
    std::string versionPageUrl = DefaultVersionPageUrl();
    std::chrono::milliseconds pause = UpdateCheck::kCheckPause;
    int rounds = UpdateCheck::kCheckRounds;
    long requestTimeLimitMs = UpdateCheck::kRequestTimeLimitMs;
};

// One request to the version page: the POST, at most kMaxAnswerBytes of
// the answer, NewerVersionInAnswer. A failed request finds nothing newer;
// so does one called off through cancelFd (unless -1) becoming readable.
// failureDetail, when given, gets what a message adds for a failed request
// (CHttpClient::FailureDetail: why the page's host name gave no address),
// or nothing.
std::optional<std::string> CheckLatestVersion(const std::string& versionPageUrl, long timeLimitMs, int cancelFd,
                                              std::string* failureDetail = nullptr);

class CUpdateCheckThread {
public:
    // Whether the program is closing, whether the network may be used, and
    // where a newer version goes (called once, from the worker).
    struct Hooks {
        std::function<bool()> isClosing;
        std::function<bool()> networkUsable;
        std::function<void(const std::string&)> onNewVersion;
    };

    CUpdateCheckThread(UpdateCheckSettings settings, Hooks hooks);
    ~CUpdateCheckThread();
    CUpdateCheckThread(const CUpdateCheckThread&) = delete;
    CUpdateCheckThread& operator=(const CUpdateCheckThread&) = delete;

    // Starts the checking loop; false when no thread could be made.
    bool Start();
    // Asks the loop to end and waits for it; a request under way is called
    // off at once. A loop ended this way hands on no notice (a loop that
    // ends because the program is closing still does).
    void Stop();
    // The loop has ended (or never started).
    bool IsFinished() const { return !m_oWorker.IsRunning(); }
    // Requests sent so far.
    int RequestCount() const { return m_nRequests.load(); }
    // What a message adds for the last request when it failed
    // (CheckLatestVersion's failureDetail), or nothing.
    std::string FailureDetail() const;

private:
    void Run(CWorkerThread& worker);

    const UpdateCheckSettings m_oSettings;
    const Hooks m_oHooks;
    std::atomic<int> m_nRequests{0};
    mutable std::mutex m_oDetailLock;
    std::string m_sFailureDetail;
    CWorkerThread m_oWorker;
};
