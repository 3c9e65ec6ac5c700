// The connection record: the values of a new record and the captions.
#include <gtest/gtest.h>

#include "Connection.h"

TEST(ConnectionRecord, NewRecordSendsRmcOnlyAndHasNoRolesLogsOrSockets)
{
    CConnection unnamed;
    CConnection named("Harbour");
    EXPECT_EQ(unnamed.GetName(), "");
    EXPECT_EQ(named.GetName(), "Harbour");
    for (const CConnection* c : {&unnamed, &named}) {
        EXPECT_TRUE(c->m_oSentences.m_bRmc);
        EXPECT_FALSE(c->m_oSentences.m_bHdt || c->m_oSentences.m_bGll || c->m_oSentences.m_bGga ||
                     c->m_oSentences.m_bVtg || c->m_oSentences.m_bZda);
        EXPECT_EQ(c->m_cParity, 'N');
        EXPECT_EQ(c->m_bHttpPost, 0) << "GET";
        EXPECT_EQ(c->m_nType.load(), CONN_SERIAL);
        EXPECT_FALSE(c->m_bLogRaw || c->m_bLogParsed || c->m_bLogCombined);
        EXPECT_TRUE(c->m_sRawLogPath.empty() && c->m_sParsedLogPath.empty() && c->m_sCombinedLogPath.empty());
        EXPECT_FALSE(c->m_bForwardDestination || c->m_bMuxSource || c->m_bMuxDestination);
        EXPECT_FALSE(c->m_bConnected || c->m_bServerStarted || c->m_bServerMode);
        EXPECT_EQ(c->GetHttpPage(), "/mypage.php");
        EXPECT_FALSE(c->GetHttpServer().empty());
        EXPECT_EQ(c->m_pSocket, nullptr);
        EXPECT_EQ(c->m_pListenSocket, nullptr);
        for (int slot = 0; slot < CConnection::kServerSockets; ++slot) {
            const CConnSocket& s = c->m_aServerSockets[slot];
            EXPECT_EQ(s.GetName(), "Server");
            EXPECT_EQ(s.GetSlot(), slot);
            EXPECT_FALSE(s.IsOpen());
            EXPECT_EQ(s.GetOwner(), nullptr);
        }
    }

    named.SetComSettings(3, 4800, 8, 1.5, 'E');
    EXPECT_EQ(named.m_nType.load(), CONN_SERIAL);
    EXPECT_EQ(named.m_nComPort, 3u);
    EXPECT_EQ(named.m_nBaudRate, 4800u);
    EXPECT_EQ(named.m_nDataBits, 8u);
    EXPECT_DOUBLE_EQ(named.m_dStopBits, 1.5);
    EXPECT_EQ(named.m_cParity, 'E');
}

TEST(ConnectionRecord, HttpCaptionNeverShowsAPassword)
{
    CConnection connection("Boat");
    connection.m_nType = CONN_HTTP;
    connection.SetHttpServer("http://skipper:s3cret@gps.example.org:8080");
    // The slashes of the scheme would make the caption a folder in the log
    // files' names.
    EXPECT_EQ(MakeConnectionCaption(connection), "Boat@http:__gps.example.org:8080");
    EXPECT_EQ(connection.GetHttpServer(), "http://skipper:s3cret@gps.example.org:8080") << "the request still uses it";
}

TEST(ConnectionRecord, CaptionOfEachKind)
{
    struct Case {
        int type;
        bool marvosk;
        const char* uuid;
        const char* expected;
    };
    const Case cases[] = {
        {CONN_SERIAL, false, "", "Boat@COM7"},
        {CONN_TCP_CLIENT, false, "", "Boat@10.0.0.5:10110"},
        {CONN_UDP_CLIENT, false, "", "Boat@10.0.0.5:10110"},
        {CONN_TCP_SERVER, false, "", "TCPIPServer@Boat:10110"},
        {CONN_UDP_SERVER, false, "", "UDPServer@Boat:10110"},
        {CONN_ANDROID, true, "{B62C4E8D-62CC-404b-BBBF-BF3E3BBB1374}", "Boat@Marvosk"},
        {CONN_ANDROID, false, "{B62C4E8D-62CC-404b-BBBF-BF3E3BBB1374}", "Boat@{B62"},
        {CONN_ANDROID, false, "{B", "Boat@{B"},
        {CONN_HTTP, false, "", "Boat@http:__gps.example.org"},
        {42, false, "", "UDPServer@Boat:10110"},
    };
    for (const Case& c : cases) {
        CConnection connection("Boat");
        connection.m_nType = static_cast<ConnectionType>(c.type);
        connection.m_nComPort = 7;
        connection.SetServerIp("10.0.0.5");
        connection.SetPortText("10110");
        connection.m_bMarvosk = c.marvosk;
        connection.SetBluetoothUuid(c.uuid);
        connection.SetHttpServer("http://gps.example.org");
        EXPECT_EQ(MakeConnectionCaption(connection), c.expected) << "kind " << c.type;
    }
}
