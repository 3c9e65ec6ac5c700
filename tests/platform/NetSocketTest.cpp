// The socket layer on real loopback sockets: address helpers, the receive
// thread, address-header mode with its peer list, bounded sends and Stop.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "LoopbackSockets.h"
#include "ThreadCount.h"
#include "WaitUntil.h"
#include "net/LocalAddress.h"
#include "net/NetSocket.h"
#include "net/PortText.h"

using namespace std::chrono_literals;
using loopback::Peer;

namespace {

// A socket that records what its receive thread reports.
class RecordingSocket : public CNetSocket {
public:
    // Stopping here, before this class's members are destroyed, keeps the receive thread from
    // calling OnDataReceived or OnEvent on a half-destroyed object.
    ~RecordingSocket() override { Stop(); }

    // Returns a copy taken under the lock, because the receive thread may append while the test
    // reads.
    std::vector<std::string> Data() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_data;
    }
    std::vector<SocketEvent> Events() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    // Waits until at least count buffers have been recorded in all, and returns false once the
    // timeout passes first.
    bool WaitForData(std::size_t count, std::chrono::milliseconds timeout = 3s) const
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_data.size() >= count; });
    }
    // True if the event was reported at any time so far, not only as the latest event.
    bool WaitForEvent(SocketEvent event, std::chrono::milliseconds timeout = 3s) const
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] {
            for (SocketEvent e : m_events)
                if (e == event)
                    return true;
            return false;
        });
    }

protected:
    // The string is built from the pointer and the count, so zero bytes inside the buffer are kept
    // and nothing past count is read.
    void OnDataReceived(char* buffer, ssize_t count) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_data.emplace_back(buffer, static_cast<std::size_t>(count));
        m_changed.notify_all();
    }
    // The text that comes with the event is not recorded; the tests check only which events
    // arrived.
    void OnEvent(SocketEvent event, const char*) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event);
        m_changed.notify_all();
    }

private:
    // Mutable so that the const accessors and waits can lock and wait.
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_data;
    std::vector<SocketEvent> m_events;
};

CSockAddr LoopbackAt(std::uint16_t port)
{
    CSockAddr a;
    a.m_nFamily = AF_INET;
    a.SetAddress(loopback::kLoopback);
    a.SetPort(port);
    return a;
}

// Puts the raw bytes of the destination address in front of the payload, the form a write in
// address-header mode takes.
std::string WithHeader(const CSockAddr& to, const std::string& payload)
{
    std::string buffer(reinterpret_cast<const char*>(&to), sizeof to);
    return buffer + payload;
}

// A UDP server socket in address-header mode on a free port.
struct UdpServer {
    RecordingSocket socket;
    std::uint16_t port = 0;

    // The flags are set before the socket is created and its thread started, since they cannot be
    // changed while the receive thread runs.
    UdpServer()
    {
        socket.SetServer(true);
        socket.SetAddressHeader(true);
        port = loopback::OnFreePort(
            [&](std::uint16_t p) {
                return socket.CreateSocket(loopback::PortText(p), AF_INET, SOCK_DGRAM, CNetSocket::kOptionBroadcast);
            },
            SOCK_DGRAM);
        EXPECT_NE(port, 0);
        EXPECT_TRUE(socket.StartReceiver());
    }
};

// Ports in the order the peer list keeps them; the tests below expect the peer heard most recently
// last.
std::vector<std::uint16_t> PeerPorts(const CNetSocket& socket)
{
    std::vector<std::uint16_t> ports;
    for (const CSockAddr& p : socket.GetPeers())
        ports.push_back(p.Port());
    return ports;
}

} // namespace

TEST(SocketAddress, ResolvePortReadsNumbersAndServiceNames)
{
    struct Case {
        const char* service;
        std::uint16_t expected;
    };
    // A leading number counts despite trailing text ("80abc" gives 80), and a leading blank or
    // plus is read past. Values past 65535 and negatives give 0. The last two would wrap to 1 and
    // 4000 if reduced modulo 2^64, and must give 0 instead.
    const Case cases[] = {
        {"5000", 5000},  {"80abc", 80},  {"65535", 65535}, {"1", 1},
        {"0", 0},        {"65536", 0},   {"70000", 0},     {"", 0},
        {" 8081", 8081}, {"+8082", 8082}, {"-1", 0},       {"-8080", 0},
        {"no-such-service-name", 0},     {" http", 0},     {"+http", 0},
        {"18446744073709551617", 0},     {"18446744073709555616", 0}, // 2^64 + 1, 2^64 + 4000
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolvePort(c.service), c.expected) << c.service;
        const std::optional<std::uint16_t> port = PortNumberOf(c.service);
        // PortNumberOf has a value exactly when ResolvePort gives a nonzero port, so "0" itself
        // yields no value.
        EXPECT_EQ(port.has_value(), c.expected != 0) << c.service;
        EXPECT_EQ(port.value_or(0), c.expected) << c.service;
    }
    // Checked only where the system's service database knows http.
    if (getservbyname("http", nullptr)) {
        EXPECT_EQ(ResolvePort("http"), 80);
    }
}

TEST(SocketAddress, AssignFailsOnlyWhenAddressAndPortAreZeroAndSamenessIgnoresPadding)
{
    CSockAddr a;
    // Fails only when both address and port are zero; either one alone being set is enough.
    EXPECT_FALSE(a.Assign(0, "0", AF_INET));
    EXPECT_TRUE(a.Assign(0, "7", AF_INET));
    EXPECT_TRUE(a.Assign(0x7F000001u, "0", AF_INET));
    ASSERT_TRUE(a.Assign(0x7F000001u, "4000", AF_INET));
    EXPECT_EQ(a.m_nFamily, AF_INET);
    EXPECT_EQ(a.Port(), 4000);
    EXPECT_EQ(a.Address(), 0x7F000001u);

    CSockAddr b = a;
    // Changing a padding byte must not change sameness: IsSame compares family, address and port.
    b.m_aZero[3] = 0x55;
    EXPECT_TRUE(a.IsSame(b));
    b.SetPort(4001);
    EXPECT_FALSE(a.IsSame(b));
}

TEST(LocalAddress, LoopbackHostNameGivesWayToTheFirstInterfaceThatIsUp)
{
    const std::uint32_t debianHost = 0x7F000101u; // 127.0.1.1
    const LocalInterface lo{0x7F000001u, true, true};
    const LocalInterface downLan{0xC0A80105u, false, false};
    const LocalInterface lan{0xC0A80107u, true, false};
    const LocalInterface wifi{0x0A000002u, true, false};
    struct Case {
        const char* what;
        std::uint32_t host;
        std::vector<LocalInterface> interfaces;
        std::uint32_t expected;
    };
    // A host address that is not loopback is kept as it is. A loopback host gives way to the first
    // interface that is up, in list order (wifi before lan). With none up, the host address stays.
    const Case cases[] = {
        {"network address as host name", 0xC0A80109u, {lo, lan}, 0xC0A80109u},
        {"loopback host, lan up", debianHost, {lo, lan}, lan.m_nAddress},
        {"first interface that is up wins", debianHost, {lo, downLan, wifi, lan}, wifi.m_nAddress},
        {"only loopback", debianHost, {lo}, debianHost},
        {"only a down interface", debianHost, {lo, downLan}, debianHost},
        {"no interfaces", 0x7F000001u, {}, 0x7F000001u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseServerAddress(c.host, c.interfaces), c.expected) << c.what;
}

// The host name's lookup may wait on a name server. Callers never wait for
// it: while no lookup on a worker has answered, what needs no lookup answers
// (the name as the system keeps it, the interfaces alone); then its answer
// does; the one made last answers, and once it goes, what needs no lookup
// answers again.
TEST(LocalAddress, ALookupOnAWorkerAnswersInPlaceOfTheCallers)
{
    loopback::RealServerAddress realAddress;
    // gethostname gets one byte less than the buffer, so the last byte stays zero and the name
    // ends even if truncated.
    char systemName[1025] = {};
    ASSERT_EQ(gethostname(systemName, sizeof systemName - 1), 0);
    // What callers should get while no lookup has answered: the interfaces alone, chosen as for a
    // loopback host.
    const std::uint32_t interim = ChooseServerAddress(0x7F000001u, ListLocalInterfaces());
    EXPECT_EQ(LocalHostName(), std::string(systemName));
    EXPECT_EQ(LocalServerAddress(), interim);

    std::promise<void> answer;
    const std::shared_future<void> answered = answer.get_future().share();
    {
        // Held 10 s at most: a caller that waits for the lookup fails
        // instead of waiting without end.
        CLocalHostLookup lookup([answered] {
            if (answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
                ADD_FAILURE() << "the lookup was held 10 s: a caller waited for it, so the test could not let it go";
            return LocalHostAnswer{"gps.example.com", 0xC0A80109u};
        });
        // The lookup's function is still held by the promise, so these answers come without it.
        EXPECT_FALSE(lookup.IsDone());
        EXPECT_EQ(LocalHostName(), std::string(systemName));
        EXPECT_EQ(LocalServerAddress(), interim);
        answer.set_value();
        ASSERT_TRUE(WaitUntil([&] { return lookup.IsDone(); }));
        EXPECT_EQ(LocalHostName(), "gps.example.com");
        std::string text;
        // The dotted form of the address the lookup gave, 0xC0A80109.
        ASSERT_TRUE(GetLocalAddressText(text));
        EXPECT_EQ(text, "192.168.1.9");

        // The newest lookup answers even without an address: the address becomes empty rather than
        // falling back to the interim one.
        CLocalHostLookup later([] { return LocalHostAnswer{"later.example.com", std::nullopt}; });
        ASSERT_TRUE(WaitUntil([&] { return later.IsDone(); }));
        EXPECT_EQ(LocalHostName(), "later.example.com");
        EXPECT_FALSE(LocalServerAddress().has_value());
    }
    // Both lookups are destroyed at the closing brace, so the answers needing no lookup return.
    EXPECT_EQ(LocalHostName(), std::string(systemName));
    EXPECT_EQ(LocalServerAddress(), interim);
}

TEST(LocalAddress, PeerSourcesThatCannotBeAnsweredAreRefused)
{
    struct Case {
        std::uint32_t address;
        std::uint16_t port;
        bool acceptable;
    };
    const Case cases[] = {
        {0x7F000001u, 5000, true},  {0xC0A80102u, 1, true},      {0x7F000001u, 0, false},
        {0xFFFFFFFFu, 5000, false}, {0xE0000001u, 5000, false},  {0xEFFFFFFAu, 1900, false},
    };
    for (const Case& c : cases) {
        CSockAddr a;
        a.m_nFamily = AF_INET;
        a.SetAddress(c.address);
        a.SetPort(c.port);
        EXPECT_EQ(IsAcceptablePeer(a), c.acceptable) << std::hex << c.address << " port " << std::dec << c.port;
    }
}

TEST(NetSocket, ServerListensOnEveryAddressAndRefusesPortZero)
{
    // The address status texts name is not where the server binds.
    std::string text;
    ASSERT_TRUE(GetLocalAddressText(text));
    EXPECT_EQ(text, "127.0.0.1");

    RecordingSocket server;
    errno = 0;
    // Port 0 is refused with EINVAL rather than bound to a port the system picks.
    EXPECT_FALSE(server.CreateSocket("0", AF_INET, SOCK_STREAM, CNetSocket::kOptionReuseAddress));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(server.CreateSocket("no-such-service-name", AF_INET, SOCK_STREAM, 0));
    EXPECT_FALSE(server.IsOpen());

    const std::uint16_t port = loopback::OnFreePort(
        [&](std::uint16_t p) { return server.CreateSocket(loopback::PortText(p), AF_INET, SOCK_STREAM, 0); });
    ASSERT_NE(port, 0);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(server.GetSocket(), reinterpret_cast<sockaddr*>(&bound), &length), 0);
    // The server binds the wildcard address even though the address text above names loopback.
    EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_ANY);
    EXPECT_EQ(ntohs(bound.sin_port), port);
    // A second CreateSocket on an open object fails.
    EXPECT_FALSE(server.CreateSocket(loopback::PortText(port), AF_INET, SOCK_STREAM, 0)) << "already open";

    // A second server on the same port is refused, address reuse or not.
    RecordingSocket second;
    EXPECT_FALSE(second.CreateSocket(loopback::PortText(port), AF_INET, SOCK_STREAM, CNetSocket::kOptionReuseAddress));
}

TEST(NetSocket, APortAnotherSocketHoldsOnTheLoopbackAddressIsRefused)
{
    // Another program's socket on 127.0.0.1, with or without address reuse:
    // a listening TCP socket, a bound UDP socket. Our server would listen
    // beside it without a word if it bound one address only (the one its
    // status names outside the tests, as here).
    loopback::RealServerAddress realAddress;
    struct Case {
        int type;
        bool otherReuses;
        unsigned options;
    };
    // Each listening TCP or bound UDP socket on loopback, with the other socket reusing addresses
    // or not, must make our server fail.
    const Case cases[] = {
        {SOCK_STREAM, false, CNetSocket::kOptionReuseAddress},
        {SOCK_STREAM, true, CNetSocket::kOptionReuseAddress},
        {SOCK_STREAM, true, 0},
        {SOCK_DGRAM, false, CNetSocket::kOptionBroadcast},
        {SOCK_DGRAM, true, CNetSocket::kOptionBroadcast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.type == SOCK_STREAM ? "tcp" : "udp") << " reuse " << c.otherReuses);
        Peer other = Peer::Holding(c.type, c.otherReuses);
        ASSERT_NE(other.LocalPort(), 0);

        RecordingSocket server;
        server.SetServer(true);
        server.SetAddressHeader(c.type == SOCK_DGRAM);
        errno = 0;
        EXPECT_FALSE(server.CreateSocket(loopback::PortText(other.LocalPort()), AF_INET, c.type, c.options));
        // The failure is reported through errno as the address being in use.
        EXPECT_EQ(errno, EADDRINUSE);
        EXPECT_FALSE(server.IsOpen());
    }
}

TEST(NetSocket, StreamServerAcceptsExactlyOneClientAndStopsListening)
{
    RecordingSocket server;
    server.SetServer(true);
    const std::uint16_t port = loopback::OnFreePort([&](std::uint16_t p) {
        return server.CreateSocket(loopback::PortText(p), AF_INET, SOCK_STREAM, CNetSocket::kOptionReuseAddress);
    });
    ASSERT_NE(port, 0);
    ASSERT_TRUE(server.StartReceiver());
    // A second StartReceiver fails while the first thread exists.
    EXPECT_FALSE(server.StartReceiver()) << "a receive thread exists";
    server.SetServer(false);
    server.SetAddressHeader(true);
    EXPECT_TRUE(server.IsServer()) << "flags are fixed while the thread runs";
    EXPECT_FALSE(server.IsAddressHeader());

    Peer first = Peer::Tcp(port);
    ASSERT_TRUE(first.IsOpen());
    ASSERT_TRUE(server.WaitForEvent(SOCKET_EVENT_ESTABLISHED));

    Peer second = Peer::Tcp(port);
    // Once the first client is accepted the listening socket is closed, so a second connection
    // cannot open.
    EXPECT_FALSE(second.IsOpen()) << "the listening socket is closed once a client is accepted";

    ASSERT_TRUE(first.Send("$GPRMC,1\r\n"));
    ASSERT_TRUE(server.WaitForData(1));
    EXPECT_EQ(server.Data()[0], "$GPRMC,1\r\n");
    // Write returns the number of bytes written.
    EXPECT_EQ(server.Write("back", 4, CNetSocket::kWaitForever), 4);
    EXPECT_EQ(first.ReceiveBytes(4), "back");

    first.Close();
    // The client closing its end is reported as an abandoned connection.
    EXPECT_TRUE(server.WaitForEvent(SOCKET_EVENT_ABANDONED));
}

TEST(NetSocket, TcpClientCarriesLargeTextsWholeInBothDirections)
{
    Peer listener = Peer::Listen();
    RecordingSocket client;
    ASSERT_TRUE(loopback::ConnectClient(client, "127.0.0.1", loopback::PortText(listener.LocalPort()), SOCK_STREAM));
    ASSERT_TRUE(client.StartReceiver());
    Peer server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());

    std::string big(1 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('A' + i % 26);
    // The system holds little for the peer: it takes the text as the peer
    // reads it.
    auto received = std::async(std::launch::async, [&] { return server.ReceiveBytes(big.size()); });
    EXPECT_EQ(client.Write(big.data(), big.size(), CNetSocket::kWaitForever), static_cast<ssize_t>(big.size()));
    EXPECT_EQ(received.get(), big);

    const std::string reply(300000, 'r');
    ASSERT_TRUE(server.Send(reply));
    std::string joined;
    // The reply may arrive split into several buffers, so they are joined until the whole length
    // is there; a shortfall shows in the comparison below.
    WaitUntil([&] {
        joined.clear();
        for (const std::string& piece : client.Data())
            joined += piece;
        return joined.size() >= reply.size();
    });
    EXPECT_EQ(joined, reply);
}

TEST(NetSocket, SendToAPeerThatStopsReadingFailsWithinTheBoundAndAbandonsIt)
{
    Peer listener = Peer::Listen();
    RecordingSocket client;
    ASSERT_TRUE(loopback::ConnectClient(client, "127.0.0.1", loopback::PortText(listener.LocalPort()), SOCK_STREAM));
    ASSERT_TRUE(client.StartReceiver());
    Peer sleeper = listener.Accept();
    ASSERT_TRUE(sleeper.IsOpen());

    // A write that waited for the peer would never return: it is given 10 s
    // (five times the 2 s after which it gives up), on a thread of its own.
    const std::string flood(64u << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    auto write = std::async(std::launch::async, [&] {
        return client.Write(flood.data(), flood.size(), CNetSocket::kWaitForever);
    });
    // If the write is still blocked after 10 s, closing the peer ends it so the test can fail
    // instead of hanging.
    if (write.wait_for(10s) != std::future_status::ready) {
        sleeper.Close(); // ends the write
        FAIL() << "the write still waited for the peer after 10 s";
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(write.get(), -1);
    // 1500 ms rather than 2 s leaves slack for timing.
    EXPECT_GE(took, 1500ms) << "a write gives up only once the peer took nothing for 2 s";
    EXPECT_TRUE(client.WaitForEvent(SOCKET_EVENT_ABANDONED));
    // After the peer is abandoned, further writes send nothing.
    EXPECT_LE(client.Write("x", 1, CNetSocket::kWaitForever), 0) << "the abandoned peer gets nothing more";
}

TEST(NetSocket, PlainUdpClientReportsEmptyDatagramsAndKeepsReceiving)
{
    Peer far = Peer::Udp();
    RecordingSocket client;
    ASSERT_TRUE(loopback::ConnectClient(client, "127.0.0.1", loopback::PortText(far.LocalPort()), SOCK_DGRAM));
    ASSERT_TRUE(client.StartReceiver());
    ASSERT_EQ(client.Write("hello", 5, CNetSocket::kWaitForever), 5);
    EXPECT_EQ(far.Receive(), "hello");

    // The client's own port is read back so the far peer can send datagrams to it.
    sockaddr_in mine{};
    socklen_t length = sizeof mine;
    ASSERT_EQ(getsockname(client.GetSocket(), reinterpret_cast<sockaddr*>(&mine), &length), 0);
    const std::uint16_t clientPort = ntohs(mine.sin_port);
    // An empty datagram is sent first; it is reported as a zero-length event, not as data.
    ASSERT_TRUE(far.SendTo(clientPort, ""));
    const std::string big(60000, 'z');
    ASSERT_TRUE(far.SendTo(clientPort, big));

    ASSERT_TRUE(client.WaitForEvent(SOCKET_EVENT_ZERO_LENGTH));
    ASSERT_TRUE(client.WaitForData(1));
    // The first recorded buffer is the 60000-byte datagram, so the empty one added no data.
    EXPECT_EQ(client.Data()[0], big) << "a datagram arrives whole";
    // An empty datagram does not end the connection.
    for (SocketEvent e : client.Events())
        EXPECT_NE(e, SOCKET_EVENT_ABANDONED);
}

TEST(NetSocket, AddressHeaderModeKeepsEachPeerOnceMostRecentLast)
{
    UdpServer server;
    Peer a = Peer::Udp();
    Peer b = Peer::Udp();
    ASSERT_TRUE(a.SendTo(server.port, "one"));
    ASSERT_TRUE(server.socket.WaitForData(1));
    ASSERT_TRUE(b.SendTo(server.port, "two"));
    ASSERT_TRUE(server.socket.WaitForData(2));
    ASSERT_TRUE(a.SendTo(server.port, "three"));
    ASSERT_TRUE(server.socket.WaitForData(3));
    // After a, b, a the list is b then a: a is moved to the end, not listed twice.
    EXPECT_EQ(PeerPorts(server.socket), (std::vector<std::uint16_t>{b.LocalPort(), a.LocalPort()}));

    // The received buffer begins with the sender's address.
    const std::string third = server.socket.Data()[2];
    // 16 bytes of sender address, then the 5 bytes of "three".
    ASSERT_EQ(third.size(), 16u + 5u);
    CSockAddr sender;
    std::memcpy(static_cast<void*>(&sender), third.data(), 16);
    EXPECT_TRUE(sender.IsSame(LoopbackAt(a.LocalPort())));
    EXPECT_EQ(third.substr(16), "three");

    // A datagram without payload moves its sender to the end too.
    ASSERT_TRUE(b.SendTo(server.port, ""));
    ASSERT_TRUE(server.socket.WaitForEvent(SOCKET_EVENT_ZERO_LENGTH));
    EXPECT_EQ(PeerPorts(server.socket), (std::vector<std::uint16_t>{a.LocalPort(), b.LocalPort()}));
    EXPECT_EQ(server.socket.Data().size(), 3u);
}

TEST(NetSocket, PeerListKeepsTheMostRecentlyHeardThirtyTwo)
{
    UdpServer server;
    std::vector<Peer> peers;
    // Waiting for each datagram before sending the next keeps arrival order fixed; 35 senders
    // exceed the 32 the list keeps.
    for (std::size_t i = 0; i < 32 + 3; ++i) {
        peers.push_back(Peer::Udp());
        ASSERT_TRUE(peers.back().SendTo(server.port, "x"));
        ASSERT_TRUE(server.socket.WaitForData(i + 1));
    }
    std::vector<std::uint16_t> expected;
    // The three heard first are dropped; senders 3 to 34 remain, oldest first.
    for (std::size_t i = 3; i < peers.size(); ++i)
        expected.push_back(peers[i].LocalPort());
    EXPECT_EQ(PeerPorts(server.socket), expected);
}

TEST(NetSocket, BroadcastWriteReachesEveryPeerAndCountsThePayload)
{
    UdpServer server;
    CSockAddr everyone = LoopbackAt(server.port);
    // The broadcast address as destination means every peer in the list.
    everyone.SetAddress(0xFFFFFFFFu);
    const std::string message = WithHeader(everyone, "$GPGGA\r\n");

    // Write counts only the payload, 8 bytes, and succeeds even when there is no peer to send to.
    EXPECT_EQ(server.socket.Write(message.data(), message.size(), CNetSocket::kWaitForever), 8) << "no peers yet";
    // Ten bytes are too few to hold the address header, so the write fails with -1.
    EXPECT_EQ(server.socket.Write(message.data(), 10, 0), -1) << "shorter than a header";

    Peer a = Peer::Udp();
    Peer b = Peer::Udp();
    ASSERT_TRUE(a.SendTo(server.port, "hi"));
    ASSERT_TRUE(b.SendTo(server.port, "hi"));
    ASSERT_TRUE(server.socket.WaitForData(2));
    EXPECT_EQ(server.socket.Write(message.data(), message.size(), CNetSocket::kWaitForever), 8);
    EXPECT_EQ(a.Receive(), "$GPGGA\r\n");
    EXPECT_EQ(b.Receive(), "$GPGGA\r\n");

    // One destination: only that peer.
    const std::string single = WithHeader(LoopbackAt(a.LocalPort()), "only a");
    // With one address as destination only that peer gets the payload, and 6 is the payload's
    // length.
    EXPECT_EQ(server.socket.Write(single.data(), single.size(), CNetSocket::kWaitForever), 6);
    EXPECT_EQ(a.Receive(), "only a");
    // b gets nothing within the 200 ms wait.
    EXPECT_EQ(b.Receive(200), "");
}

TEST(NetSocket, StopEndsTheReceiveThreadPromptlyAndTheSocketCanBeReopened)
{
    const int before = CountThreads();
    RecordingSocket server;
    server.SetServer(true);
    // The port stays held for the second start.
    const Peer held = Peer::Reserve();
    const std::uint16_t port = held.LocalPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(server.CreateSocket(loopback::PortText(port), AF_INET, SOCK_STREAM, CNetSocket::kOptionReuseAddress));
    ASSERT_TRUE(server.StartReceiver());
    Peer client = Peer::Tcp(port);
    ASSERT_TRUE(server.WaitForEvent(SOCKET_EVENT_ESTABLISHED));
    // The one extra thread is the receive thread.
    EXPECT_EQ(ThreadCountSettledAt(before + 1), before + 1);

    // Stop wakes the thread, which otherwise waits for input without end.
    const auto start = std::chrono::steady_clock::now();
    server.Stop();
    // Stop must wake the waiting thread, so it returns within 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(server.IsOpen());
    EXPECT_FALSE(server.IsStarted());
    EXPECT_EQ(ThreadCountSettledAt(before), before);
    bool closed = false;
    // The server's side of the connection is closed by Stop, which the client sees as a close.
    client.Receive(2000, &closed);
    EXPECT_TRUE(closed);
    // Only the establishment was reported: Stop adds no abandoned or failure event.
    for (SocketEvent e : server.Events())
        EXPECT_EQ(e, SOCKET_EVENT_ESTABLISHED) << "a stop reports no failure";

    // Again on the same object.
    ASSERT_TRUE(server.CreateSocket(loopback::PortText(port), AF_INET, SOCK_STREAM, CNetSocket::kOptionReuseAddress));
    ASSERT_TRUE(server.StartReceiver());
    Peer again = Peer::Tcp(port);
    EXPECT_TRUE(again.IsOpen());
    server.Stop();
    EXPECT_EQ(ThreadCountSettledAt(before), before);
}
