// A connect with a large hosts file: a client's connect to "localhost" and
// to a name on the file's first line, through lookups that read a hosts file
// of 20 MB (one address and one name a line), to a listener on the loopback
// address that accepts each client and closes it. No name server is asked:
// the lookups' own lookup answers "not found". Also what the first connect
// after a change of the file costs: the file is read and its names ordered
// again.
//
// The counter "MB" is the hosts file's size.
#include <arpa/inet.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "TempDir.h"
#include "net/HostLookup.h"
#include "net/NetSocket.h"

namespace {

constexpr std::size_t kHostsFileBytes = 20 * 1000 * 1000;
constexpr char kListedName[] = "gps.hosts.test";

// Writes a hosts file of about kHostsFileBytes: lines of an address and a
// name, the first one kListedName at the loopback address.
void WriteLargeHostsFile(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "127.0.0.1 " << kListedName << "\n";
    std::size_t written = 0;
    for (unsigned i = 0; written < kHostsFileBytes; ++i) {
        const std::string line = "10." + std::to_string((i >> 16) & 0xFF) + "." + std::to_string((i >> 8) & 0xFF) +
                                 "." + std::to_string(i & 0xFF) + " host" + std::to_string(i) + ".hosts.test\n";
        out << line;
        written += line.size();
    }
}

// A listener on the loopback address; its port, 0 when none.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::uint16_t port = 0;

    Listener()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 16) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void AcceptAndClose() const
    {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client >= 0)
            ::close(client);
    }
};

HostAnswer NobodyKnows(const std::string&)
{
    return HostAnswer::Failure(HostLookupOutcome::NotFound);
}

// Connects to host through lookups that read the large hosts file; with
// touch, the file's modification time changes before each connect.
void ConnectWithLargeHostsFile(benchmark::State& state, const std::string& host, bool touch)
{
    TempDir folder;
    const std::string hosts = folder.File("hosts");
    WriteLargeHostsFile(hosts);
    CHostLookups lookups(NobodyKnows, CHostLookups::kMaxLookups, hosts);
    const Listener listener;
    if (listener.port == 0) {
        state.SkipWithError("no loopback listener");
        return;
    }
    const std::string port = std::to_string(listener.port);
    long seconds = 1;
    for (auto _ : state) {
        if (touch) {
            const timespec times[2] = {{0, UTIME_OMIT}, {++seconds, 0}};
            utimensat(AT_FDCWD, hosts.c_str(), times, 0);
        }
        CNetSocket socket;
        if (!socket.ConnectTo(host, port, AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs, -1, nullptr,
                              lookups)) {
            state.SkipWithError(("no connect to " + host).c_str());
            return;
        }
        listener.AcceptAndClose();
    }
    state.counters["MB"] = static_cast<double>(kHostsFileBytes) / 1e6;
}

void BM_ConnectToLocalhostWithALargeHostsFile(benchmark::State& state)
{
    ConnectWithLargeHostsFile(state, "localhost", false);
}

void BM_ConnectToANameOfALargeHostsFile(benchmark::State& state)
{
    ConnectWithLargeHostsFile(state, kListedName, false);
}

void BM_ConnectToANameOfALargeHostsFileJustChanged(benchmark::State& state)
{
    ConnectWithLargeHostsFile(state, kListedName, true);
}

} // namespace

BENCHMARK(BM_ConnectToLocalhostWithALargeHostsFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectToANameOfALargeHostsFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectToANameOfALargeHostsFileJustChanged)->Unit(benchmark::kMillisecond);
