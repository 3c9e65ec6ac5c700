// Publishing the Bluetooth service: the registration talks D-Bus to a peer
// that stands in for the BlueZ daemon's profile manager.

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "WakeEvent.h"
#include "bluetooth/BluetoothGuid.h"
#include "bluetooth/BluezProfile.h"

#if defined(__SANITIZE_THREAD__)
// GLib and GIO synchronise their worker threads with their own atomics and
// futexes, which ThreadSanitizer does not see (the libraries are not built
// for it); what it reports inside them is not about this program.
extern "C" const char* __tsan_default_suppressions()
{
    // ThreadSanitizer reads one suppression per line; each "race:" entry silences reports whose
    // stack passes through the named shared library.
    return "race:libglib-2.0.so\n"
           "race:libgio-2.0.so\n"
           "race:libgobject-2.0.so\n";
}
#endif

namespace {

// GDBus checks incoming calls against this interface description, so OnMethodCall only ever sees
// these two methods with these argument types; that is why its else branch can read a single
// object path.
constexpr const char* kManagerXml =
    "<node>"
    "  <interface name='org.bluez.ProfileManager1'>"
    "    <method name='RegisterProfile'>"
    "      <arg type='o' name='profile' direction='in'/>"
    "      <arg type='s' name='UUID' direction='in'/>"
    "      <arg type='a{sv}' name='options' direction='in'/>"
    "    </method>"
    "    <method name='UnregisterProfile'>"
    "      <arg type='o' name='profile' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";

// A D-Bus server with the profile manager object of the BlueZ daemon,
// running its own main loop on its own thread.
class FakeProfileManager {
public:
    // One method call as the fake daemon received it; options of any type other than string are
    // left out of the map.
    struct Call {
        std::string method;
        std::string path;
        std::string uuid;
        std::map<std::string, std::string> options; // string options only
    };

    // Blocks until Run has either started listening or failed, so Ready() is final once
    // construction returns; Run must not touch the promise after set_value, since it lives on this
    // constructor's stack.
    explicit FakeProfileManager(const std::string& socketPath) : m_sAddress("unix:path=" + socketPath)
    {
        std::promise<bool> ready;
        auto started = ready.get_future();
        m_oThread = std::thread([this, &ready] { Run(ready); });
        m_bReady = started.get();
    }
    // The loop runs on its own thread, so quitting is posted to that thread's context rather than
    // called here; join then waits for Run's whole teardown.
    ~FakeProfileManager()
    {
        if (m_pLoop != nullptr) {
            g_main_context_invoke(
                m_pContext, [](gpointer loop) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                m_pLoop);
        }
        m_oThread.join();
    }

    bool Ready() const { return m_bReady; }
    const std::string& Address() const { return m_sAddress; }
    // Only RegisterProfile reads this; UnregisterProfile is still answered with success, and an
    // empty name means answer normally.
    void RefuseRegistration(const std::string& errorName)
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        m_sRefusal = errorName;
    }
    // From now on calls are taken but never answered, as by a daemon that
    // hangs (they are refused when the manager goes).
    void FallSilent()
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        m_bSilent = true;
    }
    // Returns a copy taken under the lock, so the test can index it while the loop thread keeps
    // appending.
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_aCalls;
    }
    // Counts are cumulative since the manager started; returns false if fewer than count calls
    // arrive within 5 s.
    bool WaitForCalls(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_oLock);
        return m_oChanged.wait_for(lock, std::chrono::seconds(5), [&] { return m_aCalls.size() >= count; });
    }

private:
    // The context is made thread default before the server is created, so new-connection and every
    // call are dispatched on this thread, the only one touching m_aConnections and m_aUnanswered.
    void Run(std::promise<bool>& ready)
    {
        m_pContext = g_main_context_new();
        g_main_context_push_thread_default(m_pContext);
        m_pLoop = g_main_loop_new(m_pContext, FALSE);
        m_pNode = g_dbus_node_info_new_for_xml(kManagerXml, nullptr);

        gchar* guid = g_dbus_generate_guid();
        GDBusServer* server =
            g_dbus_server_new_sync(m_sAddress.c_str(), G_DBUS_SERVER_FLAGS_NONE, guid, nullptr, nullptr, nullptr);
        g_free(guid);
        if (server != nullptr) {
            g_signal_connect(server, "new-connection", G_CALLBACK(&FakeProfileManager::OnNewConnection), this);
            g_dbus_server_start(server);
        }
        // Signalled only after g_dbus_server_start, so a client that connects as soon as the
        // constructor returns finds the server listening.
        ready.set_value(server != nullptr);
        if (server != nullptr) {
            g_main_loop_run(m_pLoop);
            g_dbus_server_stop(server);
            g_object_unref(server);
        }
        // Returning an error consumes each held invocation, so calls kept by FallSilent are
        // answered once the loop ends rather than left pending.
        for (GDBusMethodInvocation* invocation : m_aUnanswered)
            g_dbus_method_invocation_return_dbus_error(invocation, "org.bluez.Error.Failed", "gone");
        for (GDBusConnection* connection : m_aConnections) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        // Let the closed connections finish their business on this context.
        while (g_main_context_iteration(m_pContext, FALSE)) {
        }
        // Freed only after the drain above, because registered objects on the closed connections
        // still point into m_pNode's interface.
        g_dbus_node_info_unref(m_pNode);
        g_main_loop_unref(m_pLoop);
        g_main_context_pop_thread_default(m_pContext);
        g_main_context_unref(m_pContext);
    }

    // Returning TRUE claims the connection, and the extra reference keeps it alive after the
    // server lets go; every connection gets its own object at /org/bluez.
    static gboolean OnNewConnection(GDBusServer*, GDBusConnection* connection, gpointer self)
    {
        auto* manager = static_cast<FakeProfileManager*>(self);
        // Static because GDBus keeps the vtable pointer for as long as the object stays
        // registered.
        static const GDBusInterfaceVTable vtable = {&FakeProfileManager::OnMethodCall, nullptr, nullptr, {}};
        g_dbus_connection_register_object(connection, "/org/bluez", manager->m_pNode->interfaces[0], &vtable, manager,
                                          nullptr, nullptr);
        manager->m_aConnections.push_back(G_DBUS_CONNECTION(g_object_ref(connection)));
        return TRUE;
    }

    // Records the call, then answers by the state read under the lock: held unanswered if silent,
    // otherwise success, or the configured error for a refused registration.
    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        auto* manager = static_cast<FakeProfileManager*>(self);
        Call call;
        call.method = method;
        std::string refusal;
        if (call.method == "RegisterProfile") {
            const gchar* path = nullptr;
            const gchar* uuid = nullptr;
            GVariantIter* options = nullptr;
            // The & forms borrow strings from parameters, which is why they are copied into the
            // Call at once; the a{sv} part yields a new iterator that must be freed.
            g_variant_get(parameters, "(&o&sa{sv})", &path, &uuid, &options);
            call.path = path;
            call.uuid = uuid;
            const gchar* key = nullptr;
            GVariant* value = nullptr;
            // g_variant_iter_loop frees the previous key and value on each round, so neither is
            // unreffed here.
            while (g_variant_iter_loop(options, "{&sv}", &key, &value)) {
                if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                    call.options[key] = g_variant_get_string(value, nullptr);
            }
            g_variant_iter_free(options);
            std::lock_guard<std::mutex> lock(manager->m_oLock);
            refusal = manager->m_sRefusal;
        } else {
            const gchar* path = nullptr;
            g_variant_get(parameters, "(&o)", &path);
            call.path = path;
        }
        bool silent;
        {
            // Appending and reading the silent flag under one lock ties each call to a single
            // decision; waiters are notified after the lock is released.
            std::lock_guard<std::mutex> lock(manager->m_oLock);
            manager->m_aCalls.push_back(call);
            silent = manager->m_bSilent;
        }
        manager->m_oChanged.notify_all();
        if (silent)
            manager->m_aUnanswered.push_back(invocation);
        else if (refusal.empty())
            g_dbus_method_invocation_return_value(invocation, nullptr);
        else
            g_dbus_method_invocation_return_dbus_error(invocation, refusal.c_str(), "refused by the test");
    }

    // A D-Bus address of the form "unix:path=...", used both to listen and by clients to connect.
    std::string m_sAddress;
    std::thread m_oThread;
    bool m_bReady = false;
    GMainContext* m_pContext = nullptr;
    GMainLoop* m_pLoop = nullptr;
    GDBusNodeInfo* m_pNode = nullptr;
    std::vector<GDBusConnection*> m_aConnections; // loop thread only
    std::vector<GDBusMethodInvocation*> m_aUnanswered; // loop thread only
    // Guards m_aCalls, m_sRefusal and m_bSilent, the state shared between the test thread and the
    // loop thread.
    std::mutex m_oLock;
    std::condition_variable m_oChanged;
    std::vector<Call> m_aCalls;
    std::string m_sRefusal;
    bool m_bSilent = false;
};

// The name holds <, &, > and quotes so the XML escaping is exercised; 12 shows up in the record as
// the byte 0x0c.
const BluetoothServiceRecord kRecord{"b62c4e8d-62cc-404b-bbbf-bf3e3bbb1374", "bench<&>\"pc\"",
                                     "GPS Simulation Service instance registered in the directory service through RnR",
                                     12};

} // namespace

// Only a 36-character hyphenated hex GUID inside braces is accepted, in any case, and returned
// lower-cased; "unchanged" shows that a refused text leaves the output untouched.
TEST(ParseBracedGuid, AcceptsOnlyAGuidInBraces)
{
    const struct {
        const char* text;
        const char* uuid; // nullptr: refused
    } cases[] = {
        {"{B62C4E8D-62CC-404B-BBBF-BF3E3BBB1374}", "b62c4e8d-62cc-404b-bbbf-bf3e3bbb1374"},
        {"{00000000-0000-0000-0000-000000000000}", "00000000-0000-0000-0000-000000000000"},
        {"{aBcDeF01-2345-6789-abcd-EF0123456789}", "abcdef01-2345-6789-abcd-ef0123456789"},
        {"B62C4E8D-62CC-404B-BBBF-BF3E3BBB1374", nullptr},
        {"{B62C4E8D-62CC-404B-BBBF-BF3E3BBB1374", nullptr},
        {"{B62C4E8D62CC-404B-BBBF-BF3E3BBB1374-}", nullptr},
        {"{B62C4E8D-62CC-404B-BBBF-BF3E3BBB137G}", nullptr},
        {"{B62C4E8D-62CC-404B-BBBF-BF3E3BBB13745}", nullptr},
        {"{ B62C4E8D-62CC-404B-BBBF-BF3E3BBB137}", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        std::string uuid = "unchanged";
        EXPECT_EQ(ParseBracedGuid(c.text, uuid), c.uuid != nullptr) << c.text;
        EXPECT_EQ(uuid, c.uuid ? c.uuid : "unchanged") << c.text;
    }
}

// The check is for substrings only, so the order and any other attributes in the record are not
// constrained.
TEST(BuildServiceRecordXml, DescribesTheRfcommServiceWithEscapedTexts)
{
    const std::string xml = BuildServiceRecordXml(kRecord);
    const char* parts[] = {
        "<attribute id=\"0x0001\"><sequence><uuid value=\"b62c4e8d-62cc-404b-bbbf-bf3e3bbb1374\" /></sequence></attribute>",
        "<sequence><uuid value=\"0x0100\" /></sequence><sequence><uuid value=\"0x0003\" /><uint8 value=\"0x0c\" /></sequence>",
        "<attribute id=\"0x0005\"><sequence><uuid value=\"0x1002\" /></sequence></attribute>",
        "<attribute id=\"0x0100\"><text value=\"bench&lt;&amp;&gt;&quot;pc&quot;\" /></attribute>",
        "<attribute id=\"0x0101\"><text value=\"GPS Simulation Service instance registered in the directory service "
        "through RnR\" /></attribute>",
    };
    for (const char* part : parts)
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\nin " << xml;
}

// Two registrations against the same daemon; their RegisterProfile calls are calls 0 and 1, so the
// first withdrawal becomes call 2.
TEST(BluezProfileRegistration, RegistersAndWithdrawsTheProfile)
{
    TempDir dir;
    FakeProfileManager manager(dir.File("bus"));
    ASSERT_TRUE(manager.Ready());

    BluezProfileRegistration first;
    BluezProfileRegistration second;
    ASSERT_EQ(first.Register(kRecord, manager.Address()), 0) << first.GetErrorText();
    ASSERT_EQ(second.Register(kRecord, manager.Address()), 0) << second.GetErrorText();
    EXPECT_TRUE(first.IsRegistered());
    EXPECT_NE(first.GetObjectPath(), second.GetObjectPath()) << "each server has its own profile object";

    ASSERT_TRUE(manager.WaitForCalls(2));
    const auto registered = manager.Calls()[0];
    EXPECT_EQ(registered.method, "RegisterProfile");
    EXPECT_EQ(registered.path, first.GetObjectPath());
    EXPECT_EQ(registered.uuid, "b62c4e8d-62cc-404b-bbbf-bf3e3bbb1374");
    EXPECT_EQ(registered.options.at("Name"), "bench<&>\"pc\"");
    EXPECT_EQ(registered.options.at("Role"), "server");
    // The record sent to the daemon must be exactly what BuildServiceRecordXml makes, escaping
    // included.
    EXPECT_EQ(registered.options.at("ServiceRecord"), BuildServiceRecordXml(kRecord));
    EXPECT_EQ(registered.options.count("Channel"), 0u) << "the daemon must not open a socket of its own";

    const std::string path = first.GetObjectPath();
    first.Unregister();
    EXPECT_FALSE(first.IsRegistered());
    ASSERT_TRUE(manager.WaitForCalls(3));
    EXPECT_EQ(manager.Calls()[2].method, "UnregisterProfile");
    EXPECT_EQ(manager.Calls()[2].path, path);
}

// A refusal must bring the daemon's D-Bus error name into the error text; the second case connects
// to a socket path nobody listens on.
TEST(BluezProfileRegistration, ReportsARefusalOrAMissingDaemon)
{
    TempDir dir;
    FakeProfileManager manager(dir.File("bus"));
    ASSERT_TRUE(manager.Ready());
    manager.RefuseRegistration("org.bluez.Error.InvalidArguments");

    BluezProfileRegistration refused;
    EXPECT_NE(refused.Register(kRecord, manager.Address()), 0);
    EXPECT_FALSE(refused.IsRegistered());
    EXPECT_NE(refused.GetErrorText().find("InvalidArguments"), std::string::npos) << refused.GetErrorText();

    BluezProfileRegistration nobody;
    EXPECT_NE(nobody.Register(kRecord, "unix:path=" + dir.File("nobody-listens")), 0);
    EXPECT_FALSE(nobody.IsRegistered());
    EXPECT_FALSE(nobody.GetErrorText().empty());
}

// A daemon that never answers holds neither a registration that is called
// off nor a withdrawal: the first ends at once and withdraws what the
// daemon may still take, the second does not wait for an answer at all.
TEST(BluezProfileRegistration, NeitherACalledOffRegistrationNorAWithdrawalWaitsForASilentDaemon)
{
    using Clock = std::chrono::steady_clock;
    TempDir dir;
    FakeProfileManager manager(dir.File("bus"));
    ASSERT_TRUE(manager.Ready());

    BluezProfileRegistration withdrawn;
    ASSERT_EQ(withdrawn.Register(kRecord, manager.Address()), 0) << withdrawn.GetErrorText();
    const std::string withdrawnPath = withdrawn.GetObjectPath();
    // From here on the daemon records calls but answers none, until the manager is destroyed.
    manager.FallSilent();
    const auto unregistering = Clock::now();
    withdrawn.Unregister();
    // 1.25 s is well below the five-second call time-out, so any wait for the daemon's answer
    // would fail this.
    EXPECT_LT(Clock::now() - unregistering, std::chrono::milliseconds(1250)) << "no wait for the answer";
    EXPECT_FALSE(withdrawn.IsRegistered());
    ASSERT_TRUE(manager.WaitForCalls(2)) << "the withdrawal still reaches the daemon";
    EXPECT_EQ(manager.Calls()[1].method, "UnregisterProfile");
    EXPECT_EQ(manager.Calls()[1].path, withdrawnPath);

    WakeEvent cancel;
    ASSERT_TRUE(cancel.IsValid());
    BluezProfileRegistration calledOff;
    // Register runs on its own thread because it blocks on the silent daemon until the cancel
    // descriptor is signalled.
    auto registered =
        std::async(std::launch::async, [&] { return calledOff.Register(kRecord, manager.Address(), cancel.Fd()); });
    // Call 3 being RegisterProfile shows the request reached the daemon before it is called off.
    ASSERT_TRUE(manager.WaitForCalls(3));
    EXPECT_EQ(manager.Calls()[2].method, "RegisterProfile");
    const auto cancelled = Clock::now();
    cancel.Signal();
    ASSERT_EQ(registered.wait_for(std::chrono::milliseconds(2500)), std::future_status::ready)
        << "the five seconds of the call's time-out are not waited for";
    EXPECT_LT(Clock::now() - cancelled, std::chrono::milliseconds(2500));
    // A called-off registration reports ECANCELED, not the time-out.
    EXPECT_EQ(registered.get(), ECANCELED);
    EXPECT_FALSE(calledOff.IsRegistered());
    ASSERT_TRUE(manager.WaitForCalls(4)) << "what the daemon may still take is withdrawn";
    EXPECT_EQ(manager.Calls()[3].method, "UnregisterProfile");
    // The withdrawal names the same object path that the called-off registration offered.
    EXPECT_EQ(manager.Calls()[3].path, manager.Calls()[2].path);
}
