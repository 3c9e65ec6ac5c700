// The Bluetooth server. The accept loop runs for real over a backend that
// opens a local stream socket in place of the RFCOMM one; the phone is a
// local stream socket connected to it. The backend can also stand in for a
// Bluetooth service that never answers a registration. On a machine without
// Bluetooth the real backend gives the dead-network result.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BluetoothServer.h"
#include "ConnectQueue.h"
#include "Connection.h"
#include "ConnectionOperations.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "support/ManagerTestSupport.h"
#include "support/SlowReader.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum class Step { None, Create, Bind, Listen, Channel, Register };

// What the test sees of the backend that the server owns.
struct BackendState {
    std::string path; // where the listening socket is bound
    Step failAt = Step::None;
    int failError = 0;
    bool skipListen = false; // leaves the socket unable to accept
    // A registration waits until it is called off, as with a Bluetooth
    // service that never answers; registrations under way are counted.
    bool silentService = false;
    std::atomic<int> registering{0};
    std::vector<BluetoothServiceRecord> registered;
    int unregistered = 0;
    std::function<void()> onUnregister;
};

class LocalSocketBackend : public IBluetoothSocketBackend {
public:
    explicit LocalSocketBackend(std::shared_ptr<BackendState> state) : m_pState(std::move(state)) {}

    int CreateSocket(int& fd) override
    {
        if (m_pState->failAt == Step::Create)
            return m_pState->failError;
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return fd < 0 ? errno : 0;
    }
    int Bind(int fd) override
    {
        if (m_pState->failAt == Step::Bind)
            return m_pState->failError;
        unlink(m_pState->path.c_str());
        const sockaddr_un address = Address(m_pState->path);
        return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    }
    int Listen(int fd, int backlog) override
    {
        if (m_pState->failAt == Step::Listen)
            return m_pState->failError;
        if (m_pState->skipListen)
            return 0;
        return listen(fd, backlog) == 0 ? 0 : errno;
    }
    int ReadBoundChannel(int, int& channel) override
    {
        if (m_pState->failAt == Step::Channel)
            return m_pState->failError;
        channel = 7;
        return 0;
    }
    int RegisterService(const BluetoothServiceRecord& record, int cancelFd) override
    {
        if (m_pState->failAt == Step::Register)
            return m_pState->failError;
        if (m_pState->silentService) {
            ++m_pState->registering;
            pollfd cancel{cancelFd, POLLIN, 0};
            const int ready = poll(&cancel, 1, 30000);
            --m_pState->registering;
            return ready == 1 ? ECANCELED : ETIMEDOUT;
        }
        m_pState->registered.push_back(record);
        return 0;
    }
    void UnregisterService() override
    {
        ++m_pState->unregistered;
        if (m_pState->onUnregister)
            m_pState->onUnregister();
    }
    std::unique_ptr<IBluetoothSocketBackend> MakeAnother() const override
    {
        return std::make_unique<LocalSocketBackend>(m_pState);
    }

    static sockaddr_un Address(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return address;
    }

private:
    std::shared_ptr<BackendState> m_pState;
};

class ClosingOwner : public ITransportOwner {
public:
    std::atomic<bool> closing{false};
    std::vector<std::pair<std::string, std::string>> errors;

    void OnSerialByte(char, const std::string&) override {}
    void OnSocketData(const std::string&, bool, const std::string&) override {}
    void PostSocketEvent(const std::string&, int, const std::string&, int, std::uint64_t) override {}
    void PostStatusText(const std::string&) override {}
    void PostErrorText(const std::string& text, const std::string& caption) override
    {
        errors.emplace_back(text, caption);
    }
    bool IsClosing() const override { return closing.load(); }
};

// A phone: a stream socket connected to the server's listening socket.
class Phone {
public:
    explicit Phone(const std::string& path) : m_nFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const sockaddr_un address = LocalSocketBackend::Address(path);
        m_bConnected = connect(m_nFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Phone() { Close(); }
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    bool Connected() const { return m_bConnected; }
    int Fd() const { return m_nFd; }
    void Close()
    {
        if (m_nFd >= 0)
            close(m_nFd);
        m_nFd = -1;
    }
    bool Write(const std::string& text) { return send(m_nFd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()); }

    // Reads `count` bytes, or what came before the time was up.
    std::string Read(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::string text;
        const auto deadline = Clock::now() + timeout;
        while (text.size() < count && Clock::now() < deadline) {
            pollfd entry{m_nFd, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            char buffer[1024];
            const ssize_t got = recv(m_nFd, buffer, std::min(sizeof buffer, count - text.size()), 0);
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

    // True when the server has closed this phone's connection; what it
    // sent before is read past.
    bool SeesEnd(std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            pollfd entry{m_nFd, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            char buffer[65536];
            if (recv(m_nFd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
                return true;
        }
        return false;
    }

private:
    int m_nFd;
    bool m_bConnected = false;
};

// Whether this machine has kernel Bluetooth. Without it the real backend
// gives the dead-network result; with it a server would start for real, so
// the dead-network cases cannot be checked.
enum class MachineBluetooth { Missing, Present, Unknown };

MachineBluetooth ProbeBluetooth()
{
    const int probe = socket(AF_BLUETOOTH, SOCK_STREAM, 3 /* RFCOMM */);
    if (probe >= 0) {
        close(probe);
        return MachineBluetooth::Present;
    }
    if (errno == EAFNOSUPPORT)
        return MachineBluetooth::Missing;
    ADD_FAILURE() << "cannot tell whether this machine has Bluetooth: " << std::strerror(errno);
    return MachineBluetooth::Unknown;
}

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

class BluetoothServerLocal : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pState->path = m_oDir.File("rfcomm");
        m_pServer = MakeServer(false, "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}");
    }
    void TearDown() override { m_pServer.reset(); }

    std::unique_ptr<CBluetoothServer> MakeServer(bool marvosk, const std::string& id)
    {
        return std::make_unique<CBluetoothServer>(&m_oOwner, marvosk, id, std::make_unique<LocalSocketBackend>(m_pState));
    }

    // Reset, Start and StartThread, as a connection starts its server.
    void StartServer()
    {
        m_pServer->Reset();
        ASSERT_EQ(m_pServer->Start(), BLUETOOTH_OK);
        ASSERT_EQ(m_pServer->StartThread(), BLUETOOTH_OK);
        ASSERT_TRUE(m_pServer->IsStarted());
    }

    // A phone that the server has accepted.
    std::unique_ptr<Phone> ConnectPhone()
    {
        auto phone = std::make_unique<Phone>(m_pState->path);
        EXPECT_TRUE(phone->Connected()) << std::strerror(errno);
        EXPECT_TRUE(WaitUntil([&] { return m_pServer->GetClientCount() == 1; })) << "the phone is counted in";
        return phone;
    }

    TempDir m_oDir;
    ClosingOwner m_oOwner;
    std::shared_ptr<BackendState> m_pState = std::make_shared<BackendState>();
    std::unique_ptr<CBluetoothServer> m_pServer;
};

} // namespace

TEST(BluetoothServerErrorText, EveryCodeHasItsText)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-1000, "Heap allocation failed."},
        {-1001, "Heap allocation failed."},
        {-1002, "Heap allocation failed."},
        {-1003, "Bluetooth socket error occurred."},
        {-1004, "Bluetooth socket error occurred."},
        {-1005, "Bluetooth socket error occurred."},
        {-1006, "Bluetooth socket error occurred."},
        {-1007, "Bluetooth socket error occurred."},
        {-1008, "Bluetooth socket error occurred."},
        {-1009, "Bluetooth socket error occurred."},
        {-1010, "Connection terminated accidently."},
        {-1011, "Dead Bluetooth Network found. Please check Bluetooth Dongle and its driver."},
        {-1012, "Unknown Bluetooth Error."},
        {-1013, "Unknown Bluetooth Error."},
        {-1014, "Unknown Bluetooth Error."},
        {-1015, "Could not create Android Bluetooth Server Thread."},
        {-1016, "Invalid GUID. Please correct and retry."},
        {0, "Unknown Bluetooth Error."},
        {-1017, "Unknown Bluetooth Error."},
        {-999, "Unknown Bluetooth Error."},
    };
    CBluetoothServer server(nullptr, true, "");
    for (const auto& c : cases) {
        EXPECT_EQ(server.GetErrorText(c.code), c.text) << c.code;
        EXPECT_EQ(server.GetMessage(), c.text) << "kept as the last message";
    }
}

TEST(BluetoothServerOnThisMachine, StartFindsNoBluetoothOrABadIdentifier)
{
    // Without kernel Bluetooth the stack is a dead network; the identifier
    // is checked before the stack is touched, in either case.
    const bool noBluetooth = ProbeBluetooth() == MachineBluetooth::Missing;
    bool leftOut = false;

    const struct {
        bool marvosk;
        const char* id;
        int result; // with no Bluetooth
    } cases[] = {
        {true, "", BLUETOOTH_ERR_NETWORK_DOWN}, // Marvosk mode does not look at the text
        {true, "not a guid", BLUETOOTH_ERR_NETWORK_DOWN},
        {false, "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}", BLUETOOTH_ERR_NETWORK_DOWN},
        {false, "0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B", BLUETOOTH_ERR_GUID},
        {false, "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5}", BLUETOOTH_ERR_GUID},
        {false, "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5G}", BLUETOOTH_ERR_GUID},
        {false, "", BLUETOOTH_ERR_GUID},
    };
    for (const auto& c : cases) {
        if (c.result == BLUETOOTH_ERR_NETWORK_DOWN && !noBluetooth) {
            leftOut = true; // a machine with Bluetooth would start for real
            continue;
        }
        CBluetoothServer server(nullptr, c.marvosk, c.id);
        server.Reset();
        const int result = server.Start();
        EXPECT_EQ(result, c.result) << c.id;
        EXPECT_FALSE(server.IsStarted());
        if (c.result == BLUETOOTH_ERR_NETWORK_DOWN) {
            EXPECT_EQ(server.GetLastError(), EAFNOSUPPORT);
            EXPECT_EQ(server.GetErrorText(result), "Dead Bluetooth Network found. Please check Bluetooth Dongle and its driver.");
        } else {
            EXPECT_EQ(server.GetErrorText(result), "Invalid GUID. Please correct and retry.");
        }
        EXPECT_EQ(server.Send("$GPRMC\r\n"), BLUETOOTH_ERR_NO_CLIENT);
    }
    if (leftOut)
        GTEST_SKIP() << "the dead-network cases need a machine without Bluetooth";
}

TEST_F(BluetoothServerLocal, StartPublishesTheServiceUnderItsIdentifier)
{
    utsname info{};
    ASSERT_EQ(uname(&info), 0);

    const struct {
        bool marvosk;
        const char* id;
        const char* uuid;
    } cases[] = {
        {false, "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}", "0f2e6b3a-1c4d-4e5f-8a9b-0c1d2e3f4a5b"},
        {false, "{0f2e6b3a-1c4d-4e5f-8a9b-0c1d2e3f4a5b}", "0f2e6b3a-1c4d-4e5f-8a9b-0c1d2e3f4a5b"},
        {true, "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}", "b62c4e8d-62cc-404b-bbbf-bf3e3bbb1374"},
        {true, "anything", "b62c4e8d-62cc-404b-bbbf-bf3e3bbb1374"},
    };
    for (const auto& c : cases) {
        m_pState->registered.clear();
        auto server = MakeServer(c.marvosk, c.id);
        server->Reset();
        ASSERT_EQ(server->Start(), BLUETOOTH_OK) << c.id;
        ASSERT_EQ(m_pState->registered.size(), 1u);
        const BluetoothServiceRecord& record = m_pState->registered[0];
        EXPECT_EQ(record.uuid, c.uuid);
        EXPECT_EQ(record.instanceName, info.nodename);
        EXPECT_EQ(record.comment, "GPS Simulation Service instance registered in the directory service through RnR");
        EXPECT_EQ(record.channel, 7);
        EXPECT_EQ(server->GetChannel(), 7);
        const int before = m_pState->unregistered;
        server->Stop();
        EXPECT_EQ(m_pState->unregistered, before + 1) << "Stop withdraws the service";
    }
}

TEST_F(BluetoothServerLocal, StartFailuresGiveTheirCodesAndCloseWhatWasOpened)
{
    const struct {
        Step step;
        int error;
        int result;
    } cases[] = {
        {Step::Create, EAFNOSUPPORT, BLUETOOTH_ERR_NETWORK_DOWN},
        {Step::Create, EMFILE, BLUETOOTH_ERR_SOCKET},
        {Step::Bind, ENETDOWN, BLUETOOTH_ERR_NETWORK_DOWN},
        {Step::Bind, EADDRINUSE, BLUETOOTH_ERR_BIND},
        {Step::Listen, EOPNOTSUPP, BLUETOOTH_ERR_LISTEN},
        {Step::Channel, EBADF, BLUETOOTH_ERR_SOCKNAME},
        {Step::Register, EIO, BLUETOOTH_ERR_REGISTER},
    };
    for (const auto& c : cases) {
        m_pState->failAt = c.step;
        m_pState->failError = c.error;
        m_pState->registered.clear();
        m_pState->unregistered = 0;
        const std::size_t open = OpenDescriptors();
        m_pServer->Reset();
        EXPECT_EQ(m_pServer->Start(), c.result) << std::strerror(c.error);
        EXPECT_EQ(m_pServer->GetLastError(), c.error);
        EXPECT_EQ(OpenDescriptors(), open) << "the socket is closed again";
        EXPECT_TRUE(m_pState->registered.empty());
        EXPECT_EQ(m_pState->unregistered, 0) << "nothing was published";
        EXPECT_FALSE(m_pServer->IsStarted());
    }
    // The same server starts once the stack works.
    m_pState->failAt = Step::None;
    StartServer();
}

TEST_F(BluetoothServerLocal, DeliversTextAndCountsPhonesInAndOut)
{
    StartServer();
    EXPECT_EQ(m_pServer->GetClientCount(), 0);
    EXPECT_EQ(m_pServer->Send("nobody\r\n"), BLUETOOTH_ERR_NO_CLIENT) << "sending while no phone is connected sends nothing";

    auto phone = ConnectPhone();
    const std::string sentence = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230324,003.1,W*7D\r\n";
    ASSERT_EQ(m_pServer->Send(sentence), BLUETOOTH_OK);
    EXPECT_EQ(phone->Read(sentence.size()), sentence);
    const std::string line = "lat=48.117300000000,lon=11.516666666667,alt=545.400000000000";
    ASSERT_EQ(m_pServer->Send(line), BLUETOOTH_OK);
    EXPECT_EQ(phone->Read(line.size()), line) << "nothing added";

    // A chatty phone: what it sends is read and discarded, far beyond one
    // buffer, and it stays connected.
    const std::string chatter(1000, 'c');
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(phone->Write(chatter));
    EXPECT_TRUE(WaitUntil([&] {
        int unread = -1;
        return ioctl(phone->Fd(), SIOCOUTQ, &unread) == 0 && unread == 0;
    })) << "the server has read it all";
    EXPECT_EQ(m_pServer->GetClientCount(), 1);
    ASSERT_EQ(m_pServer->Send("still here"), BLUETOOTH_OK);
    EXPECT_EQ(phone->Read(10), "still here");

    phone->Close();
    EXPECT_TRUE(WaitUntil([&] { return m_pServer->GetClientCount() == 0; })) << "the phone is counted out";
    EXPECT_EQ(m_pServer->Send("gone"), BLUETOOTH_ERR_NO_CLIENT);

    auto next = ConnectPhone();
    ASSERT_EQ(m_pServer->Send("next"), BLUETOOTH_OK);
    EXPECT_EQ(next->Read(4), "next");
    EXPECT_TRUE(m_pServer->IsAccepting());
}

TEST_F(BluetoothServerLocal, AcceptsSixtyPhonesPerStart)
{
    StartServer();
    for (int i = 0; i < 60; ++i) {
        auto phone = ConnectPhone();
        ASSERT_EQ(m_pServer->GetClientCount(), 1) << "phone " << i + 1;
        phone->Close();
        ASSERT_TRUE(WaitUntil([&] { return m_pServer->GetClientCount() == 0; })) << "phone " << i + 1;
    }
    ASSERT_TRUE(WaitUntil([&] { return !m_pServer->IsAccepting(); })) << "the accept loop ends after 60 phones";
    EXPECT_TRUE(m_pServer->IsStarted()) << "the server stays started until it is stopped";

    // The 61st phone reaches the socket but is never accepted.
    Phone late(m_pState->path);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_pServer->GetClientCount(), 0);
    EXPECT_EQ(m_pServer->Send("hello"), BLUETOOTH_ERR_NO_CLIENT);
    EXPECT_EQ(late.Read(1, 50ms), "");

    // A restart accepts phones again.
    m_pServer->Stop();
    StartServer();
    auto phone = ConnectPhone();
    ASSERT_EQ(m_pServer->Send("again"), BLUETOOTH_OK);
    EXPECT_EQ(phone->Read(5), "again");
}

TEST_F(BluetoothServerLocal, SendChecksNoPhoneThenNotStartedThenTheLink)
{
    // Neither started nor a phone: no phone is tested first.
    EXPECT_EQ(m_pServer->Send("x"), BLUETOOTH_ERR_NO_CLIENT);

    StartServer();
    auto phone = ConnectPhone();
    // A phone that no longer reads: the text is queued, its write fails on
    // the accept thread, which drops the phone; a text sent meanwhile finds
    // the link failed or the phone gone.
    ASSERT_EQ(shutdown(phone->Fd(), SHUT_RD), 0);
    EXPECT_EQ(m_pServer->Send("x"), BLUETOOTH_OK);
    EXPECT_TRUE(WaitUntil([&] { return m_pServer->GetLastError() == EPIPE; }));
    const int late = m_pServer->Send("y");
    EXPECT_TRUE(late == BLUETOOTH_ERR_SEND || late == BLUETOOTH_ERR_NO_CLIENT) << late;
    EXPECT_TRUE(WaitUntil([&] { return m_pServer->GetClientCount() == 0; })) << "the phone is dropped";

    // A sender that runs while the server stops finds a phone still
    // connected but the server no longer started.
    phone.reset();
    phone = ConnectPhone();
    int duringStop = 0;
    m_pState->onUnregister = [&] { duringStop = m_pServer->Send("x"); };
    m_pServer->Stop();
    m_pState->onUnregister = nullptr;
    EXPECT_EQ(duringStop, BLUETOOTH_ERR_NOT_STARTED);
    EXPECT_EQ(m_pServer->Send("x"), BLUETOOTH_ERR_NO_CLIENT);
}

TEST_F(BluetoothServerLocal, StopWakesAWaitingAcceptOrRead)
{
    for (const bool withPhone : {false, true}) {
        SCOPED_TRACE(withPhone ? "waiting in a read" : "waiting in an accept");
        StartServer();
        std::unique_ptr<Phone> phone;
        if (withPhone)
            phone = ConnectPhone(); // connected and silent
        std::this_thread::sleep_for(20ms);

        auto stopped = std::async(std::launch::async, [&] { m_pServer->Stop(); });
        ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
        EXPECT_FALSE(m_pServer->IsStarted());
        EXPECT_FALSE(m_pServer->IsAccepting());
        EXPECT_EQ(m_pServer->GetClientCount(), 0);
        if (phone) {
            EXPECT_TRUE(phone->SeesEnd()) << "the phone's socket is closed";
        }
        EXPECT_EQ(m_pServer->Send("x"), BLUETOOTH_ERR_NO_CLIENT);
    }
    // Deleting a started server stops it the same way.
    StartServer();
    auto phone = ConnectPhone();
    auto deleted = std::async(std::launch::async, [&] { m_pServer.reset(); });
    ASSERT_EQ(deleted.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(phone->SeesEnd());
}

// Texts for a phone that does not read are queued for the accept thread up
// to the queue's bound of 256 KiB; what does not fit is dropped whole and
// counted. Once the phone reads, what was queued arrives whole and in order,
// with no gap.
TEST_F(BluetoothServerLocal, TextsWaitInABoundedQueueAndArriveInOrder)
{
    constexpr std::size_t kQueueBytes = 256 * 1024;
    StartServer();
    auto phone = ConnectPhone(); // does not read yet
    const auto text = [](int n) { return "<" + std::to_string(n) + ">" + std::string(16 * 1024, char('a' + n % 26)); };
    std::string accepted;
    int refused = 0;
    // The socket's buffers take a part, the queue up to its bound. While the
    // accept thread still moves queued texts into the socket, room can come
    // back after a refusal; a queue without bound would never refuse.
    for (int n = 0; refused < 3 && n < 1000; ++n) {
        const int result = m_pServer->Send(text(n));
        if (result == BLUETOOTH_OK) {
            accepted += text(n);
        } else {
            ASSERT_EQ(result, BLUETOOTH_ERR_SEND);
            EXPECT_EQ(m_pServer->GetLastError(), ENOBUFS);
            ++refused;
        }
    }
    ASSERT_EQ(refused, 3) << "the queue is bounded";
    EXPECT_GT(accepted.size(), kQueueBytes - text(0).size()) << "a text is refused only when it does not fit";
    EXPECT_EQ(m_pServer->GetDroppedSends(), 3u);
    // What the phone's socket holds came out of the queue; the rest is still
    // queued, within the bound.
    int inSocket = 0;
    ASSERT_EQ(ioctl(phone->Fd(), SIOCINQ, &inSocket), 0) << std::strerror(errno);
    EXPECT_LE(accepted.size() - static_cast<std::size_t>(inSocket), kQueueBytes)
        << inSocket << " bytes were in the phone's socket";

    // The phone reads before the bound for a full queue has passed.
    EXPECT_EQ(phone->Read(accepted.size()), accepted);
    ASSERT_EQ(m_pServer->Send("after"), BLUETOOTH_OK);
    EXPECT_EQ(phone->Read(5), "after");
    EXPECT_EQ(m_pServer->GetClientCount(), 1);
}

TEST_F(BluetoothServerLocal, StopEndsAtOnceWhileAPhoneTakesNothing)
{
    StartServer();
    auto phone = ConnectPhone(); // never reads
    ASSERT_EQ(m_pServer->Send(std::string(8 << 20, 'x')), BLUETOOTH_OK);
    pollfd arrived{phone->Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 5000), 1) << "the write has begun";

    auto stopped = std::async(std::launch::async, [&] { m_pServer->Stop(); });
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(phone->SeesEnd());
    EXPECT_EQ(m_pServer->Send("x"), BLUETOOTH_ERR_NO_CLIENT);
}

TEST_F(BluetoothServerLocal, APhoneThatStopsReadingIsDroppedAndTheNextOneServed)
{
    CConnection connection("Phone");
    connection.m_sBluetoothUuid = "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}";
    connection.m_pBluetoothServer = m_pServer.get();
    ASSERT_EQ(connection.StartBluetooth(), BLUETOOTH_OK);
    auto phone = ConnectPhone(); // never reads

    // Text typed on the GUI thread, then sentences as a simulation sends
    // them: no send waits for the phone. Once its queue has stayed full for
    // 2 s, the phone is dropped.
    // The long text costs its copy (a while under a sanitizer); what shows
    // that it did not wait for the phone is that it returned before the
    // phone was dropped, which comes only 2 s after the first refusal.
    const std::string longText(8 << 20, 'x');
    auto queued = std::async(std::launch::async, [&] {
        connection.SendBluetooth(longText);
        return m_pServer->GetClientCount();
    });
    if (queued.wait_for(10s) != std::future_status::ready) {
        phone->Close(); // ends a write that waits for the phone
        FAIL() << "the send of 8 MiB still waited for the phone after 10 s";
    }
    EXPECT_EQ(queued.get(), 1) << "the send of 8 MiB returned only once the phone was dropped";
    // The sentences after it are each refused at once, whatever is queued.
    auto longest = Clock::duration::zero();
    const auto end = Clock::now() + 20s;
    while (m_pServer->GetClientCount() > 0 && Clock::now() < end) {
        const auto start = Clock::now();
        connection.SendBluetooth("$GPRMC,slow\r\n");
        longest = std::max(longest, Clock::now() - start);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_LT(longest, 1000ms) << "a send never waits for the phone, which is dropped after 2 s";
    EXPECT_EQ(m_pServer->GetClientCount(), 0) << "the phone is counted out";
    EXPECT_EQ(m_pServer->GetLastError(), ETIMEDOUT);
    EXPECT_GT(m_pServer->GetDroppedSends(), 0u);
    EXPECT_TRUE(phone->SeesEnd()) << "the phone is dropped";
    EXPECT_EQ(m_pServer->Send("gone"), BLUETOOTH_ERR_NO_CLIENT);

    auto next = ConnectPhone();
    connection.SendBluetooth("$GPRMC,next\r\n");
    EXPECT_EQ(next->Read(13), "$GPRMC,next\r\n") << "the next phone is served";
    EXPECT_TRUE(m_pServer->IsAccepting());
    connection.StopBluetooth();
}

// A phone that reads, however much more slowly than it is sent to, stays:
// the texts that find no room in its queue are dropped, each counted, and
// it gets the others whole and in order. Sent to for 5 s, long after its
// queue first refused a text.
TEST_F(BluetoothServerLocal, APhoneThatReadsSlowlyStaysAndLosesOnlyCountedTexts)
{
    for (const int share : {50, 90}) {
        SCOPED_TRACE(std::to_string(share) + " % of what is sent");
        StartServer();
        auto phone = ConnectPhone();
        const slow_reader::Outcome got =
            slow_reader::SendToASlowReader(phone->Fd(), slow_reader::ShareOfSent(share), 5s,
                                           [&](const std::string& line) {
                                               m_pServer->Send(line);
                                               return true; // the phone stays
                                           });
        EXPECT_FALSE(got.closed) << "the phone was dropped after " << got.received << " lines";
        EXPECT_EQ(m_pServer->GetClientCount(), 1);
        EXPECT_EQ(got.fault, "") << "a line cut or out of order";
        EXPECT_GT(m_pServer->GetDroppedSends(), 0u) << "its queue refused texts: it read more slowly than they came";
        EXPECT_EQ(got.received + m_pServer->GetDroppedSends(), got.sent)
            << "every text the phone did not get was counted";
        m_pServer->Stop();
        m_pServer = MakeServer(false, "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}");
    }
}

TEST_F(BluetoothServerLocal, TheOwnerClosingEndsTheAcceptLoop)
{
    StartServer();
    auto phone = ConnectPhone();
    m_oOwner.closing = true;
    ASSERT_TRUE(phone->Write("$")); // the loop looks at the flag after each read
    EXPECT_TRUE(phone->SeesEnd());
    ASSERT_TRUE(WaitUntil([&] { return !m_pServer->IsAccepting(); }));
    EXPECT_EQ(m_pServer->GetClientCount(), 0);

    Phone late(m_pState->path);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(m_pServer->GetClientCount(), 0) << "no phone is accepted once the owner closes";
}

TEST_F(BluetoothServerLocal, AFailedAcceptEndsTheLoop)
{
    m_pState->skipListen = true; // the socket cannot accept
    StartServer();
    EXPECT_TRUE(WaitUntil([&] { return !m_pServer->IsAccepting(); }));
    EXPECT_EQ(m_pServer->GetClientCount(), 0);
    EXPECT_TRUE(m_pServer->IsStarted());
    auto stopped = std::async(std::launch::async, [&] { m_pServer->Stop(); });
    EXPECT_EQ(stopped.wait_for(5s), std::future_status::ready);
}

// The connection's wrappers: status texts, the start result, and sends that
// reach the phone only while one is connected.
TEST(ConnectionBluetooth, WithoutAServerObjectStartGivesMinusOne)
{
    CConnection connection("Phone");
    EXPECT_EQ(connection.StartBluetooth(), -1);
    connection.SendBluetooth("$GPRMC\r\n"); // nothing to send through, nothing happens
    EXPECT_EQ(connection.GetBluetoothStatusText(), "");
}

TEST(ConnectionBluetooth, OnThisMachineStartReportsTheFailingCodesText)
{
    const bool noBluetooth = ProbeBluetooth() == MachineBluetooth::Missing;
    bool leftOut = false;

    const struct {
        bool marvosk;
        const char* id;
        int result;
        const char* status;
        bool needsNoBluetooth;
    } cases[] = {
        {false, "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}", BLUETOOTH_ERR_NETWORK_DOWN,
         "Dead Bluetooth Network found. Please check Bluetooth Dongle and its driver.", true},
        {true, "", BLUETOOTH_ERR_NETWORK_DOWN,
         "Dead Bluetooth Network found. Please check Bluetooth Dongle and its driver.", true},
        {false, "{not-a-guid}", BLUETOOTH_ERR_GUID, "Invalid GUID. Please correct and retry.", false},
    };
    for (const auto& c : cases) {
        if (c.needsNoBluetooth && !noBluetooth) {
            leftOut = true;
            continue;
        }
        CConnection connection("Phone");
        connection.m_bMarvosk = c.marvosk;
        connection.m_sBluetoothUuid = c.id;
        CBluetoothServer server(nullptr, c.marvosk, c.id);
        connection.m_pBluetoothServer = &server;
        EXPECT_EQ(connection.StartBluetooth(), c.result) << c.id;
        EXPECT_EQ(connection.GetBluetoothStatusText(), c.status) << c.id;
        connection.SendBluetooth("$GPRMC\r\n");
    }
    if (leftOut)
        GTEST_SKIP() << "the dead-network cases need a machine without Bluetooth";
}

TEST_F(BluetoothServerLocal, ConnectionStartsSendsAndStops)
{
    const struct {
        bool marvosk;
        const char* started;
        const char* stopped;
    } cases[] = {
        {false, "Android Bluetooth Server is started successfully @ UUID: {0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}.",
         "Android Bluetooth Server is stopped successfully @ UUID: {0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}."},
        {true, "Android Marvosk Bluetooth Server is started successfully.",
         "Android Marvosk Bluetooth Server is stopped successfully."},
    };
    for (const auto& c : cases) {
        m_pServer = MakeServer(c.marvosk, "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}");
        CConnection connection("Phone");
        connection.m_bMarvosk = c.marvosk;
        connection.m_sBluetoothUuid = "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}";
        connection.m_pBluetoothServer = m_pServer.get();

        ASSERT_EQ(connection.StartBluetooth(), BLUETOOTH_OK);
        EXPECT_EQ(connection.GetBluetoothStatusText(), c.started);
        connection.SendBluetooth("before any phone\r\n"); // dropped, no phone yet

        auto phone = ConnectPhone();
        const std::string sentence = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
        connection.SendBluetooth(sentence);
        EXPECT_EQ(phone->Read(sentence.size()), sentence) << "only what was sent while the phone was there";

        connection.StopBluetooth();
        EXPECT_EQ(connection.GetBluetoothStatusText(), c.stopped);
        EXPECT_FALSE(m_pServer->IsStarted());
        EXPECT_TRUE(phone->SeesEnd());
        connection.SendBluetooth("after stop\r\n"); // nothing happens

        // The connection may start its server again.
        ASSERT_EQ(connection.StartBluetooth(), BLUETOOTH_OK);
        connection.StopBluetooth();
    }
}

// A start taken in the main window's three steps, with its waiting step on
// the connect queue's worker: the outcome is the one StartBluetooth gives,
// and a Bluetooth service that never answers holds neither the caller nor
// the queue's Cancel, even when the connection's server goes at once.
TEST_F(BluetoothServerLocal, AStartOnTheConnectQueueGivesItsOutcomeAndIsCalledOffAtOnce)
{
    CConnection connection("Phone");
    connection.m_nType = CONN_ANDROID;
    connection.m_sBluetoothUuid = "{0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}";
    connection.m_pBluetoothServer = m_pServer.get();
    ASSERT_TRUE(ConnectWaitsOnNetwork(connection));
    TestDispatcher gui;
    CConnectQueue queue(gui);
    std::optional<ConnectionOutcome> shown;
    const auto start = [&] {
        const RemoteConnect connect = PrepareRemoteConnect(connection);
        return queue.Submit(
            &connection, [connect](CWorkerThread& worker) { return RunRemoteConnect(connect, worker.WakeFd()); },
            [&, connect](RemoteConnectResult& result) {
                shown = FinishRemoteConnect(connection, connect, std::move(result), ConnectRequest::Toggle);
            });
    };

    ASSERT_TRUE(start());
    ASSERT_TRUE(gui.PumpUntil([&] { return shown.has_value(); }));
    EXPECT_TRUE(shown->connected);
    EXPECT_TRUE(shown->error.empty());
    EXPECT_EQ(shown->history,
              "Android Bluetooth Server is started successfully @ UUID: {0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}.");
    EXPECT_TRUE(connection.m_bConnected);
    EXPECT_EQ(m_pState->registered.size(), 1u);
    auto phone = ConnectPhone();
    connection.SendBluetooth("$GPRMC,worker\r\n");
    EXPECT_EQ(phone->Read(15), "$GPRMC,worker\r\n") << "the connection's own server serves the phone";
    EXPECT_EQ(DisconnectConnection(connection, ConnectRequest::Toggle).history,
              "Android Bluetooth Server is stopped successfully @ UUID: {0F2E6B3A-1C4D-4E5F-8A9B-0C1D2E3F4A5B}.");
    EXPECT_TRUE(phone->SeesEnd());

    // The service does not answer: the start waits on the worker only.
    m_pState->silentService = true;
    shown.reset();
    const std::size_t open = OpenDescriptors();
    const auto asked = Clock::now();
    ASSERT_TRUE(start());
    // A start that waited for the service would wait its 30 s here.
    EXPECT_LT(Clock::now() - asked, 2500ms) << "the caller does not wait";
    ASSERT_TRUE(WaitUntil([&] { return m_pState->registering.load() == 1; }));
    gui.PumpFor(100ms);
    EXPECT_FALSE(shown.has_value());
    EXPECT_TRUE(queue.IsPending(&connection));

    // Deleting the connection: the start is called off without waiting, and
    // the server goes at once.
    const auto cancelled = Clock::now();
    queue.Cancel(&connection);
    connection.m_pBluetoothServer = nullptr;
    m_pServer.reset();
    EXPECT_LT(Clock::now() - cancelled, 2500ms) << "the cancel waited for the service";
    EXPECT_TRUE(WaitUntil([&] { return m_pState->registering.load() == 0; }, 2500ms))
        << "the wait for the service is called off";
    ASSERT_TRUE(gui.PumpUntil([&] { return !queue.IsBusy(); }));
    queue.Stop();
    gui.Pump();
    EXPECT_FALSE(shown.has_value()) << "a cancelled start shows nothing";
    EXPECT_EQ(OpenDescriptors(), open) << "what the start opened is closed again";
}
