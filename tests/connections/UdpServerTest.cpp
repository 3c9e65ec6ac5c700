// A UDP server connection with real loopback peers: the address prefix, the
// echo to every peer and the text sent to all of them.
#include <string>

#include <gtest/gtest.h>

#include "Connection.h"
#include "LoopbackSockets.h"
#include "support/RecordingOwner.h"

using loopback::Peer;

namespace {

class UdpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Type and server mode are set before StartServer so it opens a datagram server socket
        // rather than a client.
        m_connection.m_nType = CONN_UDP_SERVER;
        m_connection.m_bServerMode = true;
        m_connection.SetServerSocketOwner(&m_owner);
        m_port = loopback::OnFreePort(
            [&](std::uint16_t port) {
                m_connection.SetPortText(loopback::PortText(port));
                // The caption is built after the port text because it embeds the port, as checked
                // later as "UDPServer@Deck:<port>".
                m_connection.m_sCaption = MakeConnectionCaption(m_connection);
                m_connection.SetServerSocketNames(m_connection.GetCaption());
                return m_connection.StartServer(true);
            },
            SOCK_DGRAM);
        // A port of 0 means no server could be started on any port tried.
        ASSERT_NE(m_port, 0);
    }
    void TearDown() override { m_connection.StopServers(); }

    std::string Prefix(const Peer& peer) const { return "127.0.0.1 (" + std::to_string(peer.LocalPort()) + ")>"; }
    bool WaitForTexts(std::size_t count) const
    {
        // True once the owner has recorded at least count texts; a false result fails the
        // assertion.
        return m_owner.WaitUntil([&] { return m_owner.Texts().size() >= count; });
    }

    std::uint16_t m_port = 0;
    RecordingOwner m_owner;
    CConnection m_connection{"Deck"};
};

} // namespace

TEST_F(UdpServerTest, ReceivedTextIsPrefixedAndEchoedToEveryPeer)
{
    EXPECT_EQ(m_connection.GetCaption(), "UDPServer@Deck:" + loopback::PortText(m_port));
    Peer a = Peer::Udp();
    Peer b = Peer::Udp();

    ASSERT_TRUE(a.SendTo(m_port, "abc"));
    ASSERT_TRUE(WaitForTexts(1));
    EXPECT_EQ(a.Receive(), "abc") << "the sender hears its own text back";

    // Once b has sent, the server knows both peers, so b's text is echoed to a as well as to b.
    ASSERT_TRUE(b.SendTo(m_port, "xyz"));
    ASSERT_TRUE(WaitForTexts(2));
    EXPECT_EQ(a.Receive(), "xyz");
    EXPECT_EQ(b.Receive(), "xyz");

    const std::vector<ReceivedText> texts = m_owner.Texts();
    // Texts are recorded in arrival order, each prefixed with its own sender's port.
    EXPECT_EQ(texts[0].text, Prefix(a) + "abc");
    EXPECT_EQ(texts[1].text, Prefix(b) + "xyz");
    for (const ReceivedText& t : texts) {
        EXPECT_TRUE(t.server);
        EXPECT_EQ(t.name, m_connection.GetCaption());
    }

    const std::string gll = "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n";
    // Outgoing text carries no prefix, so peers get the sentence byte for byte.
    m_connection.SendToClients(gll);
    EXPECT_EQ(a.Receive(), gll);
    EXPECT_EQ(b.Receive(), gll);
}

TEST_F(UdpServerTest, EmptyDatagramsAndEmbeddedZeros)
{
    Peer a = Peer::Udp();
    ASSERT_TRUE(a.SendTo(m_port, ""));
    // An empty datagram posts a zero-length event in slot 0 instead of a text.
    ASSERT_TRUE(m_owner.WaitUntil([&] { return m_owner.CountEvents(SOCKET_EVENT_ZERO_LENGTH) == 1; }));
    const PostedEvent zero = m_owner.Events().back();
    EXPECT_EQ(zero.text, "Zero Length Message\r\n");
    EXPECT_EQ(zero.name, m_connection.GetCaption());
    EXPECT_EQ(zero.slot, 0);

    ASSERT_TRUE(a.SendTo(m_port, std::string("ab\0cd", 5)));
    ASSERT_TRUE(WaitForTexts(1));
    EXPECT_EQ(m_owner.Texts().size(), 1u) << "the empty datagram gave no text";
    // The text ends at the first zero byte, so "ab\0cd" yields "ab".
    EXPECT_EQ(m_owner.Texts()[0].text, Prefix(a) + "ab");
}

TEST_F(UdpServerTest, TextsLongerThanADatagramGoOutInPieces)
{
    Peer a = Peer::Udp();
    // The server only sends to peers it has heard from, so a speaks first.
    ASSERT_TRUE(a.SendTo(m_port, "hello"));
    ASSERT_TRUE(WaitForTexts(1));
    ASSERT_EQ(a.Receive(), "hello");

    std::string text(100000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    m_connection.SendToClients(text);
    const std::string first = a.Receive();
    const std::string second = a.Receive();
    // 65507 is 65535 minus 8 header bytes for UDP and 20 for IPv4, leaving 34493 bytes for the
    // second piece.
    EXPECT_EQ(first.size(), 65507u) << "the largest payload of a UDP datagram over IPv4";
    EXPECT_EQ(first + second, text);
}
