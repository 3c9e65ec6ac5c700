// Name lookups that nobody waits for: the caller of a lookup (a connect, the
// host name's lookup for the status texts) gives up on its cancel
// descriptor, its deadline or its own end at once, while a lookup held by
// the test goes on alone; the late answer harms nothing, a normal answer is
// used, what the machine answers itself (addresses, the hosts file,
// localhost) takes no thread and no place, a lookup says why it found no
// address, and lookups given up on never run more than the bound at once;
// the host name's lookup is one of them. The hosts file, one of the test's
// own, is read again only when it has changed, not at all for localhost and
// addresses, and not past its bound. Most lookups here are the test's own;
// the system's resolver is asked only for "localhost" (/etc/hosts) and for a
// name it refuses without asking a name server.
//
// This file replaces the program's read(2) and pread(2) (each then calls
// the system's), so that a test can change a file at the moment the
// program reads it (FileReadChange); no other file of the program may.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "HostLookupPrinting.h"
#include "LoopbackSockets.h"
#include "RegularFile.h"
#include "TempDir.h"
#include "ThreadCount.h"
#include "WaitUntil.h"
#include "WakeEvent.h"
#include "WorkerThread.h"
#include "net/HostLookup.h"
#include "net/HostsFile.h"
#include "net/LocalAddress.h"
#include "net/NetSocket.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// How long a call that must return at once may take on a loaded machine;
// one that waits for a held lookup would wait until the test lets it go.
constexpr auto kAtOnce = 2500ms;
constexpr std::uint32_t kBroadcast = 0xFFFFFFFFu;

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

// A wall clock an hour ahead of the system's: every read of a hosts file
// then begins long after the file's last change, and may answer later
// questions.
std::chrono::system_clock::time_point AnHourAhead()
{
    return std::chrono::system_clock::now() + 1h;
}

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
            return HostAnswer::Address(address);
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

// A change of a file that the test makes at the moment the program reads
// it: after the first read(2) of it that gives bytes, or before the first
// pread(2) of it. Each runs once.
class FileReadChange {
public:
    static FileReadChange& Of()
    {
        static FileReadChange change;
        return change;
    }
    void AfterFirstRead(const std::string& path, std::function<void()> change) { Set(path, std::move(change), true); }
    void BeforeFirstPread(const std::string& path, std::function<void()> change) { Set(path, std::move(change), false); }

    // The change to make now for fd, if any: taken, so that it runs once.
    std::function<void()> Take(int fd, bool afterRead)
    {
        if (!m_bSet)
            return nullptr;
        struct stat info {};
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_change || m_bAfterRead != afterRead || fstat(fd, &info) != 0 || info.st_dev != m_device ||
            info.st_ino != m_inode)
            return nullptr;
        m_bSet = false;
        return std::move(m_change);
    }

private:
    void Set(const std::string& path, std::function<void()> change, bool afterRead)
    {
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        std::lock_guard<std::mutex> lock(m_lock);
        m_device = info.st_dev;
        m_inode = info.st_ino;
        m_change = std::move(change);
        m_bAfterRead = afterRead;
        m_bSet = true;
    }

    std::atomic<bool> m_bSet{false};
    std::mutex m_lock;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::function<void()> m_change;
    bool m_bAfterRead = false;
};

template <typename Call>
Call SystemFileCall(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// The program's read and pread (each then calls the system's).
extern "C" ssize_t read(int fd, void* buffer, size_t size)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read system = SystemFileCall<Read>("read");
    const ssize_t got = system(fd, buffer, size);
    if (got > 0) {
        const int error = errno;
        if (const std::function<void()> change = FileReadChange::Of().Take(fd, true))
            change();
        errno = error;
    }
    return got;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const Pread system = SystemFileCall<Pread>("pread");
    if (const std::function<void()> change = FileReadChange::Of().Take(fd, false))
        change();
    return system(fd, buffer, size, offset);
}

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
        HostLookupOutcome outcome;
    };
    const Case cases[] = {
        {"cancelled", "gps.test", 60s, true, HostLookupOutcome::Cancelled},
        {"out of time", "late.test", 300ms, false, HostLookupOutcome::TimedOut},
    };
    const auto gate = NewGate();
    CHostLookups lookups(Held(gate, 0xC0A80109u));
    int held = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WakeEvent cancel;
        ASSERT_TRUE(cancel.IsValid());
        auto call = StartTimed([&] { return lookups.Answer(c.host, Clock::now() + c.timeout, cancel.Fd()); });
        ASSERT_TRUE(gate->WaitForLookups(static_cast<std::size_t>(++held)));
        if (c.cancel)
            cancel.Signal();
        const Clock::duration bound = (c.cancel ? 0ms : c.timeout) + kAtOnce;
        ASSERT_TRUE(ReturnsWithin(call, bound, *gate)) << "the caller waits for the lookup";
        const auto timed = call.get();
        EXPECT_EQ(timed.result.outcome, c.outcome);
        EXPECT_TRUE(timed.result.addresses.empty());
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
// bound fails at once, and says why. A connect to a name already being
// looked up waits for that lookup instead of starting another, also at the
// bound. Each lookup that answers frees its place. What is bounded is
// counted here, not timed; the one wait timed is a connect beyond the bound
// with the whole of its 5 s before it, which a user sees fail at once (the
// test allows 2.5 s; with the fault it waits its 5 s).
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
    std::map<std::string, int> details;
    for (int i = 0; i < kConnects; ++i) {
        CNetSocket socket;
        std::string detail;
        errno = 0;
        EXPECT_FALSE(socket.ConnectTo("gps" + std::to_string(i) + ".test", "2947", AF_INET, SOCK_STREAM,
                                      CNetSocket::kConnectTimeoutMs, cancel.Fd(), &detail, lookups));
        ++failures[errno];
        ++details[detail];
    }
    EXPECT_EQ(failures[ECANCELED], kBound);
    EXPECT_EQ(failures[EBUSY], kConnects - kBound);
    EXPECT_EQ(details[""], kBound) << "a connect called off is told nothing";
    EXPECT_EQ(details[std::string(" ") + kNameLookupsBusyText], kConnects - kBound);
    ASSERT_TRUE(gate->WaitForLookups(kBound));
    EXPECT_LE(CountThreadsNamed(LookupThreadName()), kBound) << ProgramThreadNames();
    EXPECT_EQ(lookups.Running(), static_cast<std::size_t>(kBound));

    CNetSocket oneMore;
    auto beyond = StartTimed([&] {
        return oneMore.ConnectTo("one-more.test", "2947", AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs, -1,
                                 nullptr, lookups);
    });
    ASSERT_TRUE(ReturnsWithin(beyond, kAtOnce, *gate)) << "a connect beyond the bound waits";
    const auto refused = beyond.get();
    EXPECT_FALSE(refused.result);
    EXPECT_EQ(refused.error, EBUSY);

    auto joining = StartTimed([&] { return lookups.Answer("gps3.test", Clock::now() + 60s, -1); });
    EXPECT_EQ(joining.wait_for(100ms), std::future_status::timeout) << "the lookup under way is not waited for";
    gate->Release();
    ASSERT_TRUE(ReturnsWithin(joining, kAtOnce, *gate));
    EXPECT_EQ(joining.get().result.addresses, std::vector<std::uint32_t>{loopback::kLoopback});
    EXPECT_EQ(gate->Names().size(), static_cast<std::size_t>(kBound)) << "a name was looked up twice";

    ASSERT_TRUE(WaitUntil([&] { return lookups.Running() == 0; })) << "answered lookups keep their places";
    EXPECT_TRUE(WaitUntil([] { return CountThreadsNamed(LookupThreadName()) == 0; })) << ProgramThreadNames();
    EXPECT_TRUE(lookups.Answer("again.test", Clock::now() + 10s, -1).Found());
}

// A name the machine answers itself is never refused as busy, and never
// waits: while the bound's lookups all wait on a silent name server, a
// connect to "localhost", to a name of the hosts file, or to an address
// connects at once, and none of them takes a lookup's place. Before, a
// connect to localhost was refused with "Too many host name lookups are
// under way" for as long as the silent lookups ran.
TEST_F(HostLookup, ANameTheMachineAnswersItselfConnectsWhileTheBoundIsFull)
{
    loopback::Peer listener = loopback::Peer::Listen();
    ASSERT_TRUE(listener.IsOpen());
    const std::string port = loopback::PortText(listener.LocalPort());
    TempDir folder;
    const std::string hosts = folder.File("hosts");
    std::ofstream(hosts) << "# the machine's own names\n127.0.0.1\tgps.local.test gps\n::1 localhost\n";
    const auto gate = NewGate();
    CHostLookups lookups(Held(gate, loopback::kLoopback), CHostLookups::kMaxLookups, hosts);
    for (std::size_t i = 0; i < CHostLookups::kMaxLookups; ++i) {
        EXPECT_EQ(lookups.Answer("silent" + std::to_string(i) + ".test", Clock::now(), -1).outcome,
                  HostLookupOutcome::TimedOut);
    }
    ASSERT_TRUE(gate->WaitForLookups(CHostLookups::kMaxLookups));
    ASSERT_EQ(lookups.Answer("one-more.test", Clock::now() + 60s, -1).outcome, HostLookupOutcome::Busy)
        << "the bound is not full";

    for (const char* host : {"localhost", "LocalHost", "gps.localhost", "gps.local.test", "GPS", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        CNetSocket socket;
        std::string detail;
        auto connect = StartTimed([&] {
            return socket.ConnectTo(host, port, AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs, -1, &detail,
                                    lookups);
        });
        ASSERT_TRUE(ReturnsWithin(connect, kAtOnce, *gate)) << "the connect waits for the bound";
        EXPECT_TRUE(connect.get().result) << detail;
        EXPECT_TRUE(listener.Accept().IsOpen());
    }
    EXPECT_EQ(lookups.Running(), CHostLookups::kMaxLookups);
    EXPECT_EQ(gate->Names().size(), CHostLookups::kMaxLookups) << "a name the machine answers was looked up";
}

// What the machine answers itself, and what a lookup says when it finds no
// address: the hosts file's IPv4 addresses of a name in the file's order
// (its IPv6 ones kept apart) with the official name of its first line,
// whatever the case (of long names too), a name being whatever lies
// between blanks (a control byte too, a carriage return is a blank) up to
// a comment; "localhost" and the names under it are the loopback
// address, whatever the file says, and neither they nor addresses make the
// file be read; the file is read once for all the names; a literal IPv6
// address has no IPv4 address; an empty name is not found; and the
// broadcast address is an address, all ones, never a failure. A name that
// the file lists with IPv6 addresses only is left to the lookup.
TEST(HostLookupWithoutNameServer, TheMachineAnswersAddressesTheHostsFileAndLocalhost)
{
    TempDir folder;
    const std::string hosts = folder.File("hosts");
    std::ofstream(hosts) << "10.0.0.5 localhost\n"
                            "10.1.2.3  receiver.test   Receiver gps # a comment: not.a.name.test\n"
                            "# 10.9.9.9 receiver.test\n"
                            "fd00::1   receiver.test\n"
                            "10.1.2.4\treceiver.test\n"
                            "not-an-address receiver.test\n"
                            "fd00::2 only6.test\n"
                            "10.1.2.6 Long.Receiver.Name.TEST\r\n"
                            "10.1.2.7 odd\x01name hash#tag.test\n"
                            "10.1.2.5 last.test"; // no line end
    struct Case {
        const char* host;
        HostLookupOutcome outcome;
        std::vector<std::uint32_t> addresses;
        std::vector<std::string> ipv6;
        std::string officialName;
        std::size_t reads; // of the file, once answered
    };
    const Case cases[] = {
        {"10.1.2.3", HostLookupOutcome::Found, {0x0A010203u}, {}, "", 0},
        {"255.255.255.255", HostLookupOutcome::Found, {kBroadcast}, {}, "", 0},
        {"::1", HostLookupOutcome::NoIPv4Address, {}, {"::1"}, "", 0},
        {"", HostLookupOutcome::NotFound, {}, {}, "", 0},
        {"localhost", HostLookupOutcome::Found, {0x7F000001u}, {}, "localhost", 0},
        {"map.localhost.", HostLookupOutcome::Found, {0x7F000001u}, {}, "map.localhost.", 0},
        {"GPS", HostLookupOutcome::Found, {0x0A010203u}, {}, "receiver.test", 1},
        {"receiver.test", HostLookupOutcome::Found, {0x0A010203u, 0x0A010204u}, {"fd00::1"}, "receiver.test", 1},
        {"last.test", HostLookupOutcome::Found, {0x0A010205u}, {}, "last.test", 1},
        {"long.receiver.NAME.test", HostLookupOutcome::Found, {0x0A010206u}, {}, "Long.Receiver.Name.TEST", 1},
        {"ODD\x01NAME", HostLookupOutcome::Found, {0x0A010207u}, {}, "odd\x01name", 1},
        {"hash", HostLookupOutcome::Found, {0x0A010207u}, {}, "odd\x01name", 1},
    };
    CHostsFile file(hosts, AnHourAhead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const std::optional<HostAnswer> answer = AnswerWithoutLookup(c.host, file);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->outcome, c.outcome);
        EXPECT_EQ(answer->addresses, c.addresses);
        EXPECT_EQ(answer->ipv6Addresses, c.ipv6);
        EXPECT_EQ(answer->officialName, c.officialName);
        EXPECT_EQ(file.Reads(), c.reads);
    }
    for (const char* host :
         {"not.a.name.test", "unlisted.test", "localhost.test", "only6.test", "hash#tag.test", "tag.test", "odd"})
        EXPECT_FALSE(AnswerWithoutLookup(host, file).has_value()) << host;
    EXPECT_EQ(file.Reads(), 1u);
    CHostsFile none("");
    EXPECT_FALSE(AnswerWithoutLookup("receiver.test", none).has_value()) << "no hosts file";
    CHostsFile missing(folder.File("missing"));
    EXPECT_FALSE(AnswerWithoutLookup("receiver.test", missing).has_value());

    // What a message adds for each way of finding no address.
    const struct {
        HostLookupOutcome outcome;
        std::string detail;
    } details[] = {
        {HostLookupOutcome::Found, ""},
        {HostLookupOutcome::Cancelled, ""},
        {HostLookupOutcome::NotFound, " The host name \"gps.test\" was not found."},
        {HostLookupOutcome::NoIPv4Address, " The host name \"gps.test\" has no IPv4 address."},
        {HostLookupOutcome::Busy, " Too many host name lookups are under way. Please try again later."},
        {HostLookupOutcome::TimedOut, " The host name \"gps.test\" could not be looked up in time."},
        {HostLookupOutcome::Failed, " The host name \"gps.test\" could not be looked up."},
    };
    for (const auto& d : details)
        EXPECT_EQ(HostLookupFailureDetail(d.outcome, "gps.test"), d.detail);
}

// The hosts file is read again only when it has changed: another size,
// another modification time, another change time (a rewrite in place of the
// same size with its modification time put back, a chmod), or another file
// under its name; a question while it is unchanged reads nothing. The
// modification times are set by the test, so that two writes within one
// tick of the file system's clock still differ where a row needs them to.
// The wall clock is the test's: an hour after the file's changes, except
// where a row asks within a second of a change, when the file system's
// clock may not yet have moved on from it: each question then reads the
// file, until one that comes later. A change an hour ahead of the clock
// (the clock set back since) is no such change: the file is read once and
// kept, as any other (before, each question read it through twice), its
// changes still seen, until the clock comes within a second of the change.
// A file rewritten in place (over its old bytes, its lines moved) while it
// is read, or while a question reads its lines again, is read again: the
// answer is never part of one version and part of the next. A file that
// changes while each read goes on gives no answer after three reads.
TEST(HostLookupWithoutNameServer, TheHostsFileIsReadAgainOnlyWhenItHasChanged)
{
    TempDir folder;
    const std::string hosts = folder.File("hosts");
    const auto write = [](const std::string& path, const std::string& text, long modified) {
        std::ofstream(path, std::ios::trunc) << text;
        const timespec times[2] = {{0, UTIME_OMIT}, {modified, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const auto overwrite = [](const std::string& path, const std::string& text) {
        const CUniqueFd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_EQ(pwrite(fd.Get(), text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    };
    // 10,000 lines of 99 bytes (990,000 bytes): those given list gps.test
    // at their addresses, the others are comments; each ends with letters
    // that never repeat within eight bytes.
    const auto lines = [](const std::map<int, std::string>& listed) {
        std::string text;
        for (int i = 0; i < 10000; ++i) {
            const auto found = listed.find(i);
            std::string line = found != listed.end() ? found->second + " gps.test #" : "#";
            for (int k = 0; line.size() < 98; ++k)
                line += static_cast<char>('a' + (i + k) % 26);
            text += line + "\n";
        }
        return text;
    };
    // The hosts file becomes a link to a new file of the folder's.
    const auto linkTo = [&](const std::string& name, const std::string& text) {
        write(folder.File(name), text, 1001);
        std::filesystem::remove(hosts);
        std::filesystem::create_symlink(folder.File(name), hosts);
    };
    std::chrono::system_clock::time_point now = AnHourAhead();
    // The wall clock at `after` past the hosts file's last change.
    const auto askAfterTheChange = [&](std::chrono::system_clock::duration after) {
        struct stat info {};
        ASSERT_EQ(stat(hosts.c_str(), &info), 0);
        now = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                  std::chrono::seconds(info.st_ctim.tv_sec) + std::chrono::nanoseconds(info.st_ctim.tv_nsec))) +
              after;
    };
    // While set, each read of the file (as it reads the clock) finds it
    // rewritten, twenty times at most.
    int rewritesLeft = 0;
    long rewritten = 2000;
    const auto clock = [&] {
        if (rewritesLeft > 0) {
            --rewritesLeft;
            write(hosts, "10.0.0.99 gps.test\n", ++rewritten);
        }
        return now;
    };
    // Whether this process reads a file that nobody may read (root does):
    // then a chmod 000 is seen as a change, and the file read again.
    write(folder.File("closed"), "x", 1000);
    ASSERT_EQ(chmod(folder.File("closed").c_str(), 0), 0);
    const bool readsClosedFiles = CUniqueFd(open(folder.File("closed").c_str(), O_RDONLY | O_CLOEXEC)).IsOpen();
    const std::size_t root = readsClosedFiles ? 1 : 0;
    using Addresses = std::vector<std::uint32_t>;
    struct Step {
        const char* what;
        std::function<void()> change;
        Addresses addresses;  // of gps.test; none for no answer
        std::size_t reads;    // of the file in all, after two questions
    };
    const Step steps[] = {
        {"first asked", [&] { write(hosts, "10.0.0.1 gps.test\n", 1000); }, {0x0A000001u}, 1},
        {"unchanged", [] {}, {0x0A000001u}, 1},
        {"another size", [&] { write(hosts, "10.0.0.22 gps.test\n", 1000); }, {0x0A000016u}, 2},
        {"the same size, another modification time", [&] { write(hosts, "10.0.0.33 gps.test\n", 1001); },
         {0x0A000021u}, 3},
        {"rewritten in place, the same size, its modification time put back",
         [&] { write(hosts, "10.0.0.34 gps.test\n", 1001); }, {0x0A000022u}, 4},
        {"made unreadable (chmod 000)", [&] { ASSERT_EQ(chmod(hosts.c_str(), 0), 0); },
         readsClosedFiles ? Addresses{0x0A000022u} : Addresses{}, 4 + root},
        {"readable again", [&] { ASSERT_EQ(chmod(hosts.c_str(), 0644), 0); }, {0x0A000022u}, 5 + root},
        {"another file of the same size and time under its name",
         [&] {
             write(hosts + ".new", "10.0.0.44 gps.test\n", 1001);
             ASSERT_EQ(std::rename((hosts + ".new").c_str(), hosts.c_str()), 0);
         },
         {0x0A00002Cu}, 6 + root},
        {"asked within a second of a change",
         [&] {
             write(hosts, "10.0.0.45 gps.test\n", 1001);
             askAfterTheChange(1s);
         },
         {0x0A00002Du}, 8 + root},
        {"asked an hour after that change", [&] { askAfterTheChange(1h); }, {0x0A00002Du}, 9 + root},
        {"its change an hour ahead of the clock (the clock set back since)",
         [&] {
             write(hosts, "10.0.0.46 gps.test\n", 1001);
             askAfterTheChange(-1h);
         },
         {0x0A00002Eu}, 10 + root},
        {"rewritten while the clock is still an hour behind", [&] { write(hosts, "10.0.0.146 gps.test\n", 1001); },
         {0x0A000092u}, 11 + root},
        {"the clock come to within a second before that change", [&] { askAfterTheChange(-1s); }, {0x0A000092u},
         13 + root},
        {"a large file, asked within a second of its change",
         [&] {
             write(hosts, lines({{0, "10.0.1.1"}, {9999, "10.0.1.2"}}), 1001);
             askAfterTheChange(1s);
         },
         {0x0A000101u, 0x0A000102u}, 15 + root},
        {"its bytes changed as it is read, its times moved on before (a write under way)",
         [&] {
             // Through a shared mapping: once a page has been written, the
             // writes after that move no times on.
             const std::string text = lines({{0, "10.0.1.1"}, {9999, "10.0.1.2"}});
             const CUniqueFd fd(open(hosts.c_str(), O_RDWR | O_CLOEXEC));
             void* const mapped = mmap(nullptr, text.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
             ASSERT_NE(mapped, MAP_FAILED);
             char* const bytes = static_cast<char*>(mapped);
             const std::size_t last = text.size() - 99;
             std::memcpy(bytes, text.data(), 99); // the write begins
             std::memcpy(bytes + last, text.data() + last, 99);
             askAfterTheChange(1s);
             FileReadChange::Of().AfterFirstRead(hosts, [&lines, bytes, last, size = text.size()] {
                 const std::string next = lines({{0, "10.0.4.1"}, {9999, "10.0.4.2"}});
                 std::memcpy(bytes, next.data(), 99);
                 std::memcpy(bytes + last, next.data() + last, 99);
                 munmap(bytes, size);
             });
         },
         {0x0A000401u, 0x0A000402u}, 18 + root},
        {"rewritten over its old bytes while it is read",
         [&] {
             now = AnHourAhead();
             write(hosts, lines({{0, "10.0.1.1"}, {9999, "10.0.1.2"}}), 1001);
             FileReadChange::Of().AfterFirstRead(
                 hosts, [&] { overwrite(hosts, lines({{0, "10.0.2.1"}, {9999, "10.0.2.2"}})); });
         },
         {0x0A000201u, 0x0A000202u}, 20 + root},
        {"rewritten over its old bytes, its lines moved, while a question reads them again",
         [&] {
             FileReadChange::Of().BeforeFirstPread(hosts, [&] { overwrite(hosts, lines({{5000, "10.0.3.1"}})); });
         },
         {0x0A000301u}, 21 + root},
        {"changed as each read goes on",
         [&] {
             write(hosts, "10.0.0.98 gps.test\n", ++rewritten);
             rewritesLeft = 20;
         },
         {}, 27 + root},
        {"no longer changing", [&] { rewritesLeft = 0; }, {0x0A000063u}, 28 + root},
        {"removed", [&] { std::filesystem::remove(hosts); }, {}, 28 + root},
        {"made again", [&] { write(hosts, "10.0.0.55 gps.test\n", 1001); }, {0x0A000037u}, 29 + root},
        {"a link in its place, to a file of the same size and time",
         [&] { linkTo("a", "10.0.0.66 gps.test\n"); }, {0x0A000042u}, 30 + root},
        {"the link pointed at another such file", [&] { linkTo("b", "10.0.0.77 gps.test\n"); }, {0x0A00004Du},
         31 + root},
    };
    CHostsFile file(hosts, clock);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        for (int question = 0; question < 2; ++question) {
            const std::optional<HostAnswer> answer = file.Answer("gps.test");
            EXPECT_EQ(answer ? answer->addresses : Addresses{}, step.addresses);
            EXPECT_EQ(answer.has_value(), !step.addresses.empty());
        }
        EXPECT_EQ(file.Reads(), step.reads);
    }
}

// Lookups ask the one hosts file from their own threads while it is
// rewritten in place 60 times, 15 ms apart (more than a tick of a coarse
// file system clock), each time with the same size, so that only its times
// tell one version from the next. Each version lists the name on two
// lines, 192 KiB apart, with addresses of its own. Each answer is one that
// the file held at some moment, never older than the last version written
// before the question began: rewritten over its old bytes (as rsync
// --inplace does), the file holds a version, or the next one's first line
// and still the last one's second; truncated and written again (as a
// shell's ">" does), it holds a version, its first line alone, or nothing.
// Never a version's first line and an older one's second, as a read
// overtaken by a write would give. Once the writes are done, the answer is
// the last version's.
TEST(HostLookupWithoutNameServer, ThreadsAskWhileTheHostsFileChanges)
{
    // Version v (0 to 60) lists gps.test at 10.1.1xx.1yy and 10.2.1xx.1yy.
    constexpr int kVersions = 60;
    const auto addressOf = [](int line, int v) {
        return (10u << 24) | (static_cast<std::uint32_t>(line) << 16) |
               (static_cast<std::uint32_t>(100 + v / 100) << 8) | static_cast<std::uint32_t>(100 + v % 100);
    };
    const auto version = [&](int v) {
        const auto listing = [&](int line) {
            const std::uint32_t a = addressOf(line, v);
            return "10." + std::to_string(line) + "." + std::to_string((a >> 8) & 0xFF) + "." +
                   std::to_string(a & 0xFF) + " gps.test\n";
        };
        std::string text = listing(1);
        for (int i = 0; i < 2048; ++i) {
            std::string comment = "# ";
            for (int k = 0; k < 93; ++k)
                comment += static_cast<char>('a' + (i + k) % 26);
            text += comment + "\n"; // 96 bytes
        }
        return text + listing(2);
    };
    using Addresses = std::vector<std::uint32_t>;
    const struct {
        const char* what;
        std::function<void(const std::string& path, const std::string& text)> write;
        // Whether the file holds these addresses at some moment while
        // version v is written over the one before.
        std::function<bool(const Addresses&, int v)> held;
    } writers[] = {
        {"over its old bytes",
         [](const std::string& path, const std::string& text) {
             const CUniqueFd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC));
             EXPECT_EQ(pwrite(fd.Get(), text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
         },
         [&](const Addresses& got, int v) {
             return got == Addresses{addressOf(1, v), addressOf(2, v)} ||
                    (v > 0 && got == Addresses{addressOf(1, v), addressOf(2, v - 1)}) ||
                    (v > 0 && got == Addresses{addressOf(1, v - 1), addressOf(2, v - 1)});
         }},
        {"truncated and written again",
         [](const std::string& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; },
         [&](const Addresses& got, int v) {
             return got == Addresses{addressOf(1, v), addressOf(2, v)} || got == Addresses{addressOf(1, v)} ||
                    (v > 0 && got == Addresses{addressOf(1, v - 1), addressOf(2, v - 1)});
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        TempDir folder;
        const std::string hosts = folder.File("hosts");
        std::ofstream(hosts) << version(0);
        CHostsFile file(hosts);
        std::atomic<int> written{0}; // the last version written whole
        std::atomic<int> writing{0}; // the version being written
        std::atomic<bool> done{false};
        std::atomic<int> answered{0};
        std::mutex wrongLock;
        std::vector<std::string> wrong;
        std::vector<std::thread> askers;
        for (int t = 0; t < 4; ++t) {
            askers.emplace_back([&] {
                while (!done) {
                    const int oldest = written;
                    const std::optional<HostAnswer> answer = file.Answer("gps.test");
                    const int newest = writing;
                    if (!answer)
                        continue; // nothing listed, or each read saw a rewrite under way
                    ++answered;
                    bool held = false;
                    for (int v = oldest; v <= newest && !held; ++v)
                        held = writer.held(answer->addresses, v) &&
                               (v > oldest || answer->addresses == Addresses{addressOf(1, v), addressOf(2, v)});
                    if (!held) {
                        std::string text = "versions " + std::to_string(oldest) + " to " + std::to_string(newest) + ":";
                        for (const std::uint32_t a : answer->addresses)
                            text += " 10." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
                                    "." + std::to_string(a & 0xFF);
                        std::lock_guard<std::mutex> lock(wrongLock);
                        wrong.push_back(text);
                    }
                }
            });
        }
        for (int v = 1; v <= kVersions; ++v) {
            writing = v;
            writer.write(hosts, version(v));
            written = v;
            std::this_thread::sleep_for(15ms);
        }
        done = true;
        for (std::thread& asker : askers)
            asker.join();
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " answers, the first: " << wrong.front();
        EXPECT_GT(answered.load(), 0);
        const std::optional<HostAnswer> last = file.Answer("gps.test");
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->addresses, (Addresses{addressOf(1, kVersions), addressOf(2, kVersions)}));
    }
}

// At most 16 MiB of the hosts file are read, and a line that this bound
// cuts is not read: before, the line "10.9.8.7 abcdefgh" cut after "abcd"
// answered the name "abcd". A line whose line feed alone is past the bound
// is whole, and so is a last line without a line feed that ends at the
// bound. The lines before the bound answer as ever. A line of more than
// 64 KiB is passed over wherever it lies (its name at its end, after
// blanks), and the lines after it answer; one of 64 KiB is read.
TEST(HostLookupWithoutNameServer, ALineThatTheBoundOfTheHostsFileCutsIsNotRead)
{
    constexpr std::size_t kBound = 16 * 1024 * 1024;
    const std::string line = "10.9.8.7 abcdefgh";
    // size bytes of whole lines: one name, then comments.
    const auto lines = [](std::size_t size) {
        std::string text = "10.1.1.1 first.test\n";
        while (text.size() < size) {
            const std::size_t comment = std::min<std::size_t>(size - text.size(), 1000);
            text += comment == 1 ? std::string("\n") : "#" + std::string(comment - 2, 'x') + "\n";
        }
        return text;
    };
    // A line of size bytes: the address, blanks, and the name abcdefgh.
    const auto longLine = [](std::size_t size) { return "10.9.8.7" + std::string(size - 16, ' ') + "abcdefgh"; };
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, bool>> names; // and whether each is answered
    };
    const Case cases[] = {
        {"cut in a name", lines(kBound - 13) + line + "\n10.9.8.8 after.test\n",
         {{"abcd", false}, {"abcdefgh", false}, {"after.test", false}}},
        {"cut before its line feed", lines(kBound - line.size()) + line + "\n10.9.8.8 after.test\n",
         {{"abcdefgh", true}, {"after.test", false}}},
        {"ending at the bound without a line feed", lines(kBound - line.size()) + line, {{"abcdefgh", true}}},
        {"a line of 64 KiB", lines(100000) + longLine(65536) + "\n10.9.8.7 after.test\n",
         {{"abcdefgh", true}, {"after.test", true}}},
        {"a line of 64 KiB and a byte", lines(100000) + longLine(65537) + "\n10.9.8.7 after.test\n",
         {{"abcdefgh", false}, {"after.test", true}}},
        {"a line of 300,000 bytes", lines(100000) + longLine(300000) + "\n10.9.8.7 after.test\n",
         {{"abcdefgh", false}, {"after.test", true}}},
        {"a last line of 64 KiB and a byte, without a line feed", lines(100000) + longLine(65537),
         {{"abcdefgh", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const std::string hosts = folder.File("hosts");
        std::ofstream(hosts, std::ios::binary) << c.text;
        CHostsFile file(hosts);
        EXPECT_TRUE(file.Answer("first.test").has_value());
        for (const auto& [name, answered] : c.names) {
            const std::optional<HostAnswer> answer = file.Answer(name);
            EXPECT_EQ(answer.has_value(), answered) << name;
            if (answer) {
                EXPECT_EQ(answer->addresses, std::vector<std::uint32_t>{0x0A090807u}) << name;
            }
        }
    }
}

// A file of names of a character each (26 to a line of 61 bytes) needs an
// index larger than itself: nobody keeps one, every question reads the file
// through, and every name is answered, also those past the room an index
// of the file's size would have.
TEST(HostLookupWithoutNameServer, AHostsFileOfShortNamesIsReadThroughForEachQuestion)
{
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        for (char name = 'a'; name <= 'z'; ++name)
            text += std::string(" ") + name;
        text += "\n";
    }
    text += "10.9.9.9 last.test\n";
    TempDir folder;
    const std::string hosts = folder.File("hosts");
    std::ofstream(hosts, std::ios::binary) << text;
    // Every line lists "q": the addresses of all 2000.
    std::vector<std::uint32_t> everyLine;
    for (std::uint32_t i = 0; i < 2000; ++i)
        everyLine.push_back(0x0A000000u | (i / 250) << 8 | (i % 250));
    CHostsFile file(hosts, AnHourAhead);
    const struct {
        const char* name;
        std::vector<std::uint32_t> addresses; // none: not answered
        std::size_t reads;
    } questions[] = {
        {"last.test", {0x0A090909u}, 1},
        {"last.test", {0x0A090909u}, 2},
        {"Q", everyLine, 3},
        {"unlisted.test", {}, 4},
    };
    for (const auto& q : questions) {
        SCOPED_TRACE(q.name);
        const std::optional<HostAnswer> answer = file.Answer(q.name);
        ASSERT_EQ(answer.has_value(), !q.addresses.empty());
        if (answer) {
            EXPECT_EQ(answer->addresses, q.addresses);
        }
        EXPECT_EQ(file.Reads(), q.reads);
    }
}

// An answer that comes in time is the caller's, as the lookup gives it: its
// addresses, or why it has none; addresses that need no lookup are answered
// at once without a thread, and so is a name that the hosts file lists with
// an IPv4 address. A name that the file lists with IPv6 addresses only is
// looked up for an IPv4 address, as the system's resolver does (before, it
// had "no IPv4 address" without asking); when the lookup finds none either,
// the file's IPv6 addresses are kept.
TEST_F(HostLookup, AnswersInTimeAreUsedAndAddressesThatNeedNoLookupTakeNone)
{
    TempDir folder;
    const std::string hosts = folder.File("hosts");
    std::ofstream(hosts) << "10.1.2.7 listed.test\nfd00::2 only6.test\n";
    struct Case {
        const char* host;
        HostAnswer lookupAnswer;
        bool looksUp;
        HostLookupOutcome outcome;
        std::vector<std::uint32_t> addresses;
        std::vector<std::string> ipv6;
    };
    HostAnswer onlyIPv6 = HostAnswer::Failure(HostLookupOutcome::NoIPv4Address);
    onlyIPv6.ipv6Addresses = {"fd00::3"};
    const Case cases[] = {
        {"127.0.0.1", HostAnswer::Address(0x0A000001u), false, HostLookupOutcome::Found, {0x7F000001u}, {}},
        {"10.1.2.3", HostAnswer::Address(0x0A000001u), false, HostLookupOutcome::Found, {0x0A010203u}, {}},
        {"255.255.255.255", HostAnswer::Address(0x0A000001u), false, HostLookupOutcome::Found, {kBroadcast}, {}},
        {"listed.test", HostAnswer::Address(0x0A000001u), false, HostLookupOutcome::Found, {0x0A010207u}, {}},
        {"gps.test", HostAnswer::Address(0xC0A80109u), true, HostLookupOutcome::Found, {0xC0A80109u}, {}},
        {"unknown.test", HostAnswer::Failure(HostLookupOutcome::NotFound), true, HostLookupOutcome::NotFound, {}, {}},
        {"nov4.test", onlyIPv6, true, HostLookupOutcome::NoIPv4Address, {}, {"fd00::3"}},
        {"only6.test", HostAnswer::Address(0xC0A8010Au), true, HostLookupOutcome::Found, {0xC0A8010Au}, {}},
        {"only6.test", HostAnswer::Failure(HostLookupOutcome::NotFound), true, HostLookupOutcome::NoIPv4Address, {},
         {"fd00::2"}},
        {"only6.test", onlyIPv6, true, HostLookupOutcome::NoIPv4Address, {}, {"fd00::3", "fd00::2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const auto asked = std::make_shared<std::vector<std::string>>();
        CHostLookups lookups(Recording(asked, c.lookupAnswer), CHostLookups::kMaxLookups, hosts);
        const HostAnswer answer = lookups.Answer(c.host, Clock::now() + 10s, -1);
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.addresses, c.addresses);
        EXPECT_EQ(answer.ipv6Addresses, c.ipv6);
        // An answered lookup has written what it asked before it answered.
        EXPECT_EQ(*asked, c.looksUp ? std::vector<std::string>{c.host} : std::vector<std::string>{});
    }
    // A deadline already past does not stand in the way of an address that
    // needs no lookup.
    CHostLookups lookups([](const std::string&) { return HostAnswer::Failure(HostLookupOutcome::NotFound); });
    EXPECT_EQ(lookups.Answer("127.0.0.1", Clock::now() - 1s, -1).addresses,
              std::vector<std::uint32_t>{loopback::kLoopback});
}

// Without a lookup of its own the unit asks the system's resolver: its IPv4
// addresses in host order and the official name ("localhost" from
// /etc/hosts, here read by the resolver itself), and a name it refuses is
// not found.
TEST_F(HostLookup, TheSystemResolverGivesItsAddressesOrSaysWhyThereAreNone)
{
    CHostLookups resolver(nullptr, CHostLookups::kMaxLookups, "");
    const HostAnswer localhost = resolver.Answer("localhost", Clock::now() + 10s, -1);
    ASSERT_TRUE(localhost.Found());
    EXPECT_EQ(localhost.First(), 0x7F000001u);
    EXPECT_TRUE(localhost.officialName.starts_with("localhost")) << localhost.officialName;
    // A name with an empty label: the resolver refuses it without asking a
    // name server.
    EXPECT_EQ(resolver.Answer("gps..test", Clock::now() + 10s, -1).outcome, HostLookupOutcome::NotFound);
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
    CNetSocket cancelledSocket;
    auto cancelled = StartTimed([&] {
        return cancelledSocket.ConnectTo("gps.test", port, AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs,
                                         cancel.Fd(), nullptr, held);
    });
    ASSERT_TRUE(gate->WaitForLookups(1));
    cancel.Signal();
    ASSERT_TRUE(ReturnsWithin(cancelled, kAtOnce, *gate)) << "Cancel waits for the lookup";
    const auto called = cancelled.get();
    EXPECT_FALSE(called.result);
    EXPECT_EQ(called.error, ECANCELED);

    constexpr int kTimeoutMs = 300;
    CNetSocket lateSocket;
    std::string lateDetail;
    auto late = StartTimed([&] {
        return lateSocket.ConnectTo("late.test", port, AF_INET, SOCK_STREAM, kTimeoutMs, -1, &lateDetail, held);
    });
    ASSERT_TRUE(ReturnsWithin(late, std::chrono::milliseconds(kTimeoutMs) + kAtOnce, *gate))
        << "the lookup is not bounded by the connect's time-out";
    const auto timedOut = late.get();
    EXPECT_FALSE(timedOut.result);
    EXPECT_EQ(timedOut.error, ETIMEDOUT);
    EXPECT_GE(timedOut.took, std::chrono::milliseconds(kTimeoutMs));
    EXPECT_EQ(lateDetail, " The host name \"late.test\" could not be looked up in time.");

    // Answered in time: connected to the address the lookup gave.
    CHostLookups answering([](const std::string&) { return HostAnswer::Address(loopback::kLoopback); });
    CNetSocket connected;
    ASSERT_TRUE(connected.ConnectTo("gps.test", port, AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs, -1, nullptr,
                                    answering));
    EXPECT_TRUE(connected.IsOpen());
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
    HostAnswer official = HostAnswer::Address(0xC0A80109u);
    official.officialName = "gps.example.com";
    const Case cases[] = {
        {"an official name", official, "gps.example.com", 0xC0A80109u},
        {"no official name", HostAnswer::Address(0xC0A80109u), systemName, 0xC0A80109u},
        {"not found", HostAnswer::Failure(HostLookupOutcome::NotFound), systemName, std::nullopt},
        {"no IPv4 address", HostAnswer::Failure(HostLookupOutcome::NoIPv4Address), systemName, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto asked = std::make_shared<std::vector<std::string>>();
        // No hosts file: the name is the lookup's to answer.
        CHostLookups lookups(Recording(asked, c.answer), CHostLookups::kMaxLookups, "");
        const std::optional<LocalHostAnswer> local = LookUpLocalHost(lookups, Clock::now() + 10s, -1);
        ASSERT_TRUE(local.has_value());
        EXPECT_EQ(local->name, c.name);
        EXPECT_EQ(local->address, c.address);
        EXPECT_EQ(*asked, std::vector<std::string>{systemName});
    }

    const auto gate = NewGate();
    CHostLookups held(Held(gate, 0xC0A80109u), CHostLookups::kMaxLookups, "");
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
