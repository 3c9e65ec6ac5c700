// What a connection record costs: no descriptor and no thread until one of
// its transports is opened, whether it was built from a dialog's values or
// read from the file with its transports; and a server whose sockets are
// opened late still starts, serves, stops and starts again, and gives back
// every descriptor and thread with the record.
//
// Descriptors and threads are counted from /proc/self/fd and
// /proc/self/task, before and after.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ConnectionConfig.h"
#include "ConnectionManager.h"
#include "LoopbackSockets.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "support/ManagerTestSupport.h"
#include "support/RecordingOwner.h"

using loopback::Peer;

namespace {

std::size_t ProcFolderEntries(const char* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

std::size_t DescriptorsOpen()
{
    return ProcFolderEntries("/proc/self/fd");
}

std::size_t ThreadsListed()
{
    return ProcFolderEntries("/proc/self/task");
}

// Under ThreadSanitizer the first thread a process starts brings a thread of
// the sanitizer's own: start one before the threads are counted, and wait
// until it has left the list.
void StartAThreadFirst()
{
    pid_t id = 0;
    std::thread([&id] { id = gettid(); }).join();
    WaitUntil([&] { return !std::filesystem::exists("/proc/self/task/" + std::to_string(id)); });
}

// Record i of a set in which every kind comes in turn, each with a name, a
// COM port and a port of its own, as the connection dialog makes them.
std::unique_ptr<CConnection> RecordOfEveryKind(int i)
{
    static const ConnectionType kinds[] = {CONN_SERIAL,     CONN_TCP_CLIENT, CONN_UDP_CLIENT, CONN_TCP_SERVER,
                                           CONN_UDP_SERVER, CONN_ANDROID,    CONN_HTTP};
    const ConnectionType kind = kinds[i % 7];
    auto record = MakeRecord("Gps" + std::to_string(i), kind, std::to_string(10000 + i));
    record->m_nComPort = static_cast<unsigned>(i % 256 + 1);
    record->SetBluetoothUuid("{B62C4E8D-62CC-404B-BBBF-BF3E3BBB1374}");
    record->SetHttpServer("gps" + std::to_string(i) + ".example.org");
    record->SetHttpPage("/fix.php");
    record->m_sCaption = MakeConnectionCaption(*record);
    return record;
}

const std::string kServedFix = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

} // namespace

TEST(ConnectionCost, RecordsBuiltOrReadFromTheFileHoldNoDescriptorAndNoThread)
{
    TempDir folder;
    const std::string path = folder.File(kConnectionConfigFile);
    const std::size_t descriptors = DescriptorsOpen();
    const std::size_t threads = ThreadsListed();

    std::vector<std::unique_ptr<CConnection>> built;
    for (int i = 0; i < 1000; ++i)
        built.push_back(RecordOfEveryKind(i));
    EXPECT_EQ(DescriptorsOpen(), descriptors) << "1000 records built";
    EXPECT_EQ(ThreadsListed(), threads) << "1000 records built";

    // As many as a file holds (256), saved, read back and given the
    // transports of their kinds, as a start does.
    constexpr std::size_t kMostInAFile = 256;
    std::vector<const CConnection*> saved;
    for (std::size_t i = 0; i < kMostInAFile; ++i)
        saved.push_back(built[i].get());
    ASSERT_TRUE(SaveConnections(path, saved).m_bSaved);
    TestDispatcher gui;
    CConnectionManager manager(gui);
    ConnectionLoad load = LoadConnections(path);
    ASSERT_EQ(load.m_lConnections.size(), kMostInAFile);
    for (std::unique_ptr<CConnection>& record : load.m_lConnections) {
        ConnectionTransports transports = manager.MakeTransports(*record);
        ASSERT_NE(manager.Add(std::move(record), std::move(transports)), nullptr);
    }
    EXPECT_EQ(DescriptorsOpen(), descriptors) << "records read from the file, with their transports";
    EXPECT_EQ(ThreadsListed(), threads) << "records read from the file, with their transports";

    // Edited as the dialogs edit them.
    for (CConnection* record : manager.Connections()) {
        record->SetHttpServer("other.example.org");
        record->SetHttpPage("/other.php");
        record->SetLogPaths(folder.File("raw.txt"), folder.File("parsed.txt"), folder.File("combined.txt"));
        record->m_bLogRaw = true;
    }
    EXPECT_EQ(DescriptorsOpen(), descriptors) << "records edited, logs switched on";
    EXPECT_EQ(ThreadsListed(), threads) << "records edited, logs switched on";
}

TEST(ConnectionCost, AServerOpenedLateServesStopsServesAgainAndGivesEverythingBack)
{
    struct Case {
        ConnectionType kind;
        int socketType;
    };
    StartAThreadFirst();
    for (const Case c : {Case{CONN_TCP_SERVER, SOCK_STREAM}, Case{CONN_UDP_SERVER, SOCK_DGRAM}}) {
        SCOPED_TRACE(c.kind);
        const std::size_t descriptors = DescriptorsOpen();
        const std::size_t threads = ThreadsListed();
        {
            RecordingOwner owner;
            CConnection server("Deck");
            ServerDriver driver(server, owner);
            server.m_nType = c.kind;
            server.m_bServerMode = true;
            server.SetServerSocketOwner(&owner);
            const std::uint16_t port = loopback::OnFreePort(
                [&](std::uint16_t candidate) {
                    server.SetPortText(loopback::PortText(candidate));
                    server.m_sCaption = MakeConnectionCaption(server);
                    server.SetServerSocketNames(server.GetCaption());
                    return server.StartServer(true);
                },
                c.socketType);
            ASSERT_NE(port, 0);

            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                if (round > 0) {
                    ASSERT_TRUE(server.StartServer(true)) << "started again on its port";
                }
                Peer client = c.kind == CONN_TCP_SERVER ? Peer::Tcp(port) : Peer::Udp();
                ASSERT_TRUE(client.IsOpen());
                if (c.kind == CONN_TCP_SERVER) {
                    ASSERT_TRUE(driver.PumpUntil([&] { return driver.Handled(SOCKET_EVENT_ESTABLISHED) == round + 1; }));
                } else {
                    ASSERT_TRUE(client.SendTo(port, "hello"));
                    EXPECT_EQ(client.Receive(), "hello") << "the server echoes what a peer sends";
                }
                server.SendToClients(kServedFix);
                EXPECT_EQ(client.ReceiveBytes(kServedFix.size()), kServedFix);
                // Stopped with its client still there, as the user stops it
                // (a client that left first would leave an event behind
                // that names a slot the next round uses again).
                server.StopServers();
                // An ended thread may stay listed for a moment after its join.
                EXPECT_TRUE(WaitUntil([&] { return ThreadsListed() == threads; }))
                    << ThreadsListed() << " threads after the stop, " << threads << " before";
            }
        }
        EXPECT_EQ(DescriptorsOpen(), descriptors) << "the record has gone";
    }
}
