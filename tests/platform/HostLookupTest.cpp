// Name lookups that nobody waits for: the caller of a lookup (a connect, the
// host name's lookup for the status texts) gives up on its cancel
// descriptor, its deadline or its own end at once, while a lookup held by
// the test goes on alone; the late answer harms nothing, a normal answer is
// used, addresses that need no lookup take no thread, and lookups given up
// on never run more than the bound at once; the host name's lookup is one
// of them. Most lookups here are the test's own; the system's resolver is
// asked only for "localhost" (/etc/hosts) and for names nobody knows.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackSockets.h"
#include "ThreadCount.h"
#include "WaitUntil.h"
#include "WakeEvent.h"
#include "WorkerThread.h"
#include "net/HostLookup.h"
#include "net/LocalAddress.h"
#include "net/NetSocket.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// How long a call that must return at once may take on a loaded machine;
// one that waits for a held lookup would wait until the test lets it go.
constexpr auto kAtOnce = 2500ms;
constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

// Holds every lookup that passes it until the test releases it. Shared with
// the lookup threads, which may outlive the call that started them.
class LookupGate {
public:
    // Records the name and waits for the release.
    void Pass(const std::string& name)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_names.push_back(name);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }
    bool WaitForLookups(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, 10s, [&] { return m_names.size() >= count; });
    }
    std::vector<std::string> Names() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_names;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
    std::vector<std::string> m_names;
};

std::string LookupThreadName()
{
    return CWorkerThread::SystemName(kHostLookupThreadName);
}

std::string HostNameThreadName()
{
    return CWorkerThread::SystemName("host lookup");
}

int LookupThreads()
{
    return CountThreadsNamed(LookupThreadName()) + CountThreadsNamed(HostNameThreadName());
}

// Gives gates for held lookups; releases them all when the test ends and
// waits for their threads to end, so that none outlives its test.
class HostLookup : public ::testing::Test {
protected:
    std::shared_ptr<LookupGate> NewGate()
    {
        m_gates.push_back(std::make_shared<LookupGate>());
        return m_gates.back();
    }
    // A lookup held at gate that then answers address.
    static HostNameLookup Held(const std::shared_ptr<LookupGate>& gate, std::uint32_t address)
    {
        return [gate, address](const std::string& name) {
            gate->Pass(name);
            return address;
        };
    }
    // A lookup that records each name it is asked for and gives answer.
    static HostNameLookup Recording(const std::shared_ptr<std::vector<std::string>>& asked, HostAnswer answer)
    {
        return [asked, answer](const std::string& name) {
            asked->push_back(name);
            return answer;
        };
    }
    void TearDown() override
    {
        for (const auto& gate : m_gates)
            gate->Release();
        EXPECT_TRUE(WaitUntil([] { return LookupThreads() == 0; })) << ProgramThreadNames();
    }

private:
    std::vector<std::shared_ptr<LookupGate>> m_gates;
};

// What a call on another thread gave, and how long it took.
template <typename Result>
struct Timed {
    Result result;
    int error = 0;
    Clock::duration took{};
};

template <typename Call>
auto StartTimed(Call call)
{
    using Result = decltype(call());
    return std::async(std::launch::async, [call = std::move(call)]() mutable {
        const Clock::time_point start = Clock::now();
        Timed<Result> timed{call(), 0, {}};
        timed.error = errno;
        timed.took = Clock::now() - start;
        return timed;
    });
}

// Whether the call returns within bound. One that does not is let go by
// releasing the gate that holds it, so that the test fails instead of
// waiting for it without end.
template <typename Future>
bool ReturnsWithin(Future& call, Clock::duration bound, LookupGate& gate)
{
    if (call.wait_for(bound) == std::future_status::ready)
        return true;
    gate.Release();
    call.wait();
    return false;
}

} // namespace

// The caller gives up on its cancel descriptor and on its deadline at once,
// whatever the lookup does; the lookup goes on alone on its thread, and its
// answer, which comes when the caller is long gone, harms nothing (the
// sanitizer builds watch the shared state it writes).
TEST_F(HostLookup, ACallerGivesUpOnCancelOrDeadlineWhileTheLookupGoesOn)
{
    struct Case {
        const char* what;
        const char* host;
        std::chrono::milliseconds timeout;
        bool cancel;
        int error;
    };
    const Case cases[] = {
        {"cancelled", "gps.test", 60s, true, ECANCELED},
        {"out of time", "late.test", 300ms, false, ETIMEDOUT},
    };
    const auto gate = NewGate();
    CHostLookups lookups(Held(gate, 0xC0A80109u));
    int held = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WakeEvent cancel;
        ASSERT_TRUE(cancel.IsValid());
        auto call = StartTimed([&] { return lookups.Resolve(c.host, Clock::now() + c.timeout, cancel.Fd()); });
        ASSERT_TRUE(gate->WaitForLookups(static_cast<std::size_t>(++held)));
        if (c.cancel)
            cancel.Signal();
        const Clock::duration bound = (c.cancel ? 0ms : c.timeout) + kAtOnce;
        ASSERT_TRUE(ReturnsWithin(call, bound, *gate)) << "the caller waits for the lookup";
        const auto timed = call.get();
        EXPECT_FALSE(timed.result.has_value());
        EXPECT_EQ(timed.error, c.error);
        if (!c.cancel) {
            EXPECT_GE(timed.took, c.timeout) << "gave up before its deadline";
        }
    }
    EXPECT_EQ(gate->Names(), (std::vector<std::string>{"gps.test", "late.test"}));
    EXPECT_EQ(CountThreadsNamed(LookupThreadName()), held) << "each lookup still runs, alone";

    gate->Release();
    EXPECT_TRUE(WaitUntil([] { return LookupThreads() == 0; })) << "answered lookups end by themselves";
}

// Lookups do not pile up. Connects that give up on names whose name server
// never answers (lookups the test holds) leave at most the bound of lookups
// running, however many they are: one that would start a lookup beyond the
// bound fails at once. A connect to a name already being looked up waits
// for that lookup instead of starting another, also at the bound. Each
// lookup that answers frees its place.
TEST_F(HostLookup, GivenUpLookupsLeaveAtMostTheBoundRunning)
{
    constexpr int kBound = 16;
    constexpr int kConnects = 500;
    const auto gate = NewGate();
    CHostLookups lookups(Held(gate, loopback::kLoopback));
    WakeEvent cancel;
    ASSERT_TRUE(cancel.IsValid());
    cancel.Signal(); // every connect gives up as soon as it waits

    std::map<int, int> failures; // by errno
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kConnects; ++i) {
        errno = 0;
        const CUniqueFd socket = ConnectSocket("gps" + std::to_string(i) + ".test", "2947", AF_INET, SOCK_STREAM,
                                               CNetSocket::kConnectTimeoutMs, cancel.Fd(), lookups);
        EXPECT_FALSE(socket);
        ++failures[errno];
    }
    EXPECT_LT(Clock::now() - start, kAtOnce) << "a connect beyond the bound waits";
    EXPECT_EQ(failures[ECANCELED], kBound);
    EXPECT_EQ(failures[EBUSY], kConnects - kBound);
    ASSERT_TRUE(gate->WaitForLookups(kBound));
    EXPECT_LE(CountThreadsNamed(LookupThreadName()), kBound) << ProgramThreadNames();
    EXPECT_EQ(lookups.Running(), static_cast<std::size_t>(kBound));

    auto joining = StartTimed([&] { return lookups.Resolve("gps3.test", Clock::now() + 60s, -1); });
    EXPECT_EQ(joining.wait_for(100ms), std::future_status::timeout) << "the lookup under way is not waited for";
    gate->Release();
    ASSERT_TRUE(ReturnsWithin(joining, kAtOnce, *gate));
    EXPECT_EQ(joining.get().result, loopback::kLoopback);
    EXPECT_EQ(gate->Names().size(), static_cast<std::size_t>(kBound)) << "a name was looked up twice";

    ASSERT_TRUE(WaitUntil([&] { return lookups.Running() == 0; })) << "answered lookups keep their places";
    EXPECT_TRUE(WaitUntil([] { return CountThreadsNamed(LookupThreadName()) == 0; })) << ProgramThreadNames();
    EXPECT_EQ(lookups.Resolve("again.test", Clock::now() + 10s, -1), loopback::kLoopback);
}

// An answer that comes in time is the caller's, a failed lookup gives all
// ones, and addresses that need no lookup are answered at once without a
// thread.
TEST_F(HostLookup, AnswersInTimeAreUsedAndAddressesThatNeedNoLookupTakeNone)
{
    struct Case {
        const char* host;
        std::uint32_t lookupAnswer;
        bool looksUp;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"127.0.0.1", 0x0A000001u, false, 0x7F000001u},
        {"10.1.2.3", 0x0A000001u, false, 0x0A010203u},
        {"255.255.255.255", 0x0A000001u, false, kNoAddress},
        {"gps.test", 0xC0A80109u, true, 0xC0A80109u},
        {"unknown.test", kNoAddress, true, kNoAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const auto asked = std::make_shared<std::vector<std::string>>();
        CHostLookups lookups(Recording(asked, c.lookupAnswer));
        const std::optional<std::uint32_t> address = lookups.Resolve(c.host, Clock::now() + 10s, -1);
        EXPECT_EQ(address, c.expected);
        // An answered lookup has written what it asked before it answered.
        EXPECT_EQ(*asked, c.looksUp ? std::vector<std::string>{c.host} : std::vector<std::string>{});
    }
    // A deadline already past does not stand in the way of an address that
    // needs no lookup.
    CHostLookups lookups([](const std::string&) { return kNoAddress; });
    EXPECT_EQ(lookups.Resolve("127.0.0.1", Clock::now() - 1s, -1), loopback::kLoopback);
}

// Without a lookup of its own the unit asks the system's resolver: the
// first IPv4 address in host order, all ones for a name it does not know,
// and the official name ("localhost" from /etc/hosts).
TEST_F(HostLookup, TheSystemResolverGivesTheFirstAddressOrAllOnes)
{
    struct Case {
        const char* host;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"255.255.255.255", kNoAddress},
        {"127.0.0.1", 0x7F000001u},
        {"10.1.2.3", 0x0A010203u},
        {"localhost", 0x7F000001u},
        {"no-such-host.invalid", kNoAddress},
        {"", kNoAddress},
    };
    CHostLookups resolver;
    for (const Case& c : cases)
        EXPECT_EQ(resolver.Resolve(c.host, Clock::now() + 10s, -1), c.expected) << c.host;
    const std::optional<HostAnswer> localhost = resolver.Answer("localhost", Clock::now() + 10s, -1);
    ASSERT_TRUE(localhost.has_value());
    EXPECT_TRUE(localhost->officialName.starts_with("localhost")) << localhost->officialName;
}

// A connect to a name gives up on its lookup as it gives up on a silent
// server: at once when called off, at its deadline otherwise. Before, the
// lookup held every caller that joined the connect's worker (a cancelled
// connect, Disconnect All, the window's close) until the resolver answered.
// A name looked up in time is connected to.
TEST_F(HostLookup, AConnectGivesUpOnItsLookupWhenCalledOffOrOutOfTime)
{
    loopback::Peer listener = loopback::Peer::Listen();
    ASSERT_TRUE(listener.IsOpen());
    const std::string port = loopback::PortText(listener.LocalPort());
    const auto gate = NewGate();
    CHostLookups held(Held(gate, loopback::kLoopback));

    WakeEvent cancel;
    ASSERT_TRUE(cancel.IsValid());
    auto cancelled = StartTimed([&] {
        return ConnectSocket("gps.test", port, AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs, cancel.Fd(), held);
    });
    ASSERT_TRUE(gate->WaitForLookups(1));
    cancel.Signal();
    ASSERT_TRUE(ReturnsWithin(cancelled, kAtOnce, *gate)) << "Cancel waits for the lookup";
    const auto called = cancelled.get();
    EXPECT_FALSE(called.result);
    EXPECT_EQ(called.error, ECANCELED);

    constexpr int kTimeoutMs = 300;
    auto late = StartTimed([&] { return ConnectSocket("late.test", port, AF_INET, SOCK_STREAM, kTimeoutMs, -1, held); });
    ASSERT_TRUE(ReturnsWithin(late, std::chrono::milliseconds(kTimeoutMs) + kAtOnce, *gate))
        << "the lookup is not bounded by the connect's time-out";
    const auto timedOut = late.get();
    EXPECT_FALSE(timedOut.result);
    EXPECT_EQ(timedOut.error, ETIMEDOUT);
    EXPECT_GE(timedOut.took, std::chrono::milliseconds(kTimeoutMs));

    // Answered in time: connected to the address the lookup gave.
    CHostLookups answering([](const std::string&) { return loopback::kLoopback; });
    const CUniqueFd connected =
        ConnectSocket("gps.test", port, AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs, -1, answering);
    ASSERT_TRUE(connected);
    const loopback::Peer accepted = listener.Accept();
    EXPECT_TRUE(accepted.IsOpen());
}

// The window's close no longer waits for the host name's lookup: a lookup
// object goes at once while its lookup is held, and the answer that comes
// later reaches nobody, not the lookup made after it.
TEST_F(HostLookup, AHostNameLookupGoesAtOnceAndItsLateAnswerReachesNobody)
{
    loopback::RealServerAddress realAddress;
    char systemName[1025] = {};
    ASSERT_EQ(gethostname(systemName, sizeof systemName - 1), 0);
    const auto held = [](const std::shared_ptr<LookupGate>& gate, LocalHostAnswer answer) {
        return [gate, answer] {
            gate->Pass("host name");
            return answer;
        };
    };

    const auto first = NewGate();
    auto lookup = std::make_unique<CLocalHostLookup>(held(first, LocalHostAnswer{"first.example.com", 0xC0A80109u}));
    ASSERT_TRUE(first->WaitForLookups(1));
    auto closing = std::async(std::launch::async, [&lookup] { lookup.reset(); });
    ASSERT_TRUE(ReturnsWithin(closing, kAtOnce, *first)) << "the close waits for the lookup";
    closing.get();
    EXPECT_EQ(LocalHostName(), std::string(systemName)) << "what needs no lookup answers again";

    const auto second = NewGate();
    CLocalHostLookup later(held(second, LocalHostAnswer{"second.example.com", std::nullopt}));
    ASSERT_TRUE(second->WaitForLookups(1));
    first->Release();
    EXPECT_TRUE(WaitUntil([] { return CountThreadsNamed(HostNameThreadName()) == 1; })) << ProgramThreadNames();
    EXPECT_FALSE(later.IsDone());
    EXPECT_EQ(LocalHostName(), std::string(systemName)) << "the first lookup's late answer was taken";
    EXPECT_EQ(LocalServerAddress(), ChooseServerAddress(0x7F000001u, ListLocalInterfaces()));

    second->Release();
    ASSERT_TRUE(WaitUntil([&] { return later.IsDone(); }));
    EXPECT_EQ(LocalHostName(), "second.example.com");
    EXPECT_FALSE(LocalServerAddress().has_value());
}

// The program's lookup of the host name is one of the bounded lookups: it
// asks them for the name as the system keeps it and takes the official
// name and the address they give; it gives up on its cancel or deadline as
// any caller does, and with no answer it has found nothing.
TEST_F(HostLookup, TheHostNamesLookupIsOneOfTheBoundedLookups)
{
    char systemName[1025] = {};
    ASSERT_EQ(gethostname(systemName, sizeof systemName - 1), 0);
    struct Case {
        const char* what;
        HostAnswer answer;
        std::string name;
        std::optional<std::uint32_t> address;
    };
    HostAnswer official(0xC0A80109u);
    official.officialName = "gps.example.com";
    const Case cases[] = {
        {"an official name", official, "gps.example.com", 0xC0A80109u},
        {"no official name", HostAnswer(0xC0A80109u), systemName, 0xC0A80109u},
        {"no address", HostAnswer(), systemName, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto asked = std::make_shared<std::vector<std::string>>();
        CHostLookups lookups(Recording(asked, c.answer));
        const std::optional<LocalHostAnswer> local = LookUpLocalHost(lookups, Clock::now() + 10s, -1);
        ASSERT_TRUE(local.has_value());
        EXPECT_EQ(local->name, c.name);
        EXPECT_EQ(local->address, c.address);
        EXPECT_EQ(*asked, std::vector<std::string>{systemName});
    }

    const auto gate = NewGate();
    CHostLookups held(Held(gate, 0xC0A80109u));
    WakeEvent cancel;
    ASSERT_TRUE(cancel.IsValid());
    auto cancelled = StartTimed([&] { return LookUpLocalHost(held, Clock::now() + 60s, cancel.Fd()); });
    ASSERT_TRUE(gate->WaitForLookups(1));
    cancel.Signal();
    ASSERT_TRUE(ReturnsWithin(cancelled, kAtOnce, *gate)) << "the lookup is not called off";
    EXPECT_FALSE(cancelled.get().result.has_value());
    auto late = StartTimed([&] { return LookUpLocalHost(held, Clock::now() + 300ms, -1); });
    ASSERT_TRUE(ReturnsWithin(late, 300ms + kAtOnce, *gate)) << "the lookup is not bounded by its deadline";
    EXPECT_FALSE(late.get().result.has_value());
    EXPECT_EQ(held.Running(), 1u) << "the second caller waits for the first one's lookup";
}
