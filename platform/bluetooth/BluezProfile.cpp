#include "BluezProfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <gio/gio.h>
#include <glib-unix.h>
#include <mutex>
#include <vector>

#include "TextFormat.h"

namespace {

constexpr int kCallTimeoutMs = 5000;
constexpr const char* kBluezName = "org.bluez";
constexpr const char* kManagerPath = "/org/bluez";
constexpr const char* kManagerInterface = "org.bluez.ProfileManager1";

// Text as D-Bus carries it: valid UTF-8.
std::string ValidUtf8(const std::string& text)
{
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

std::string XmlAttribute(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
            break;
        }
    }
    return out;
}

std::string TakeError(GError* error)
{
    std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown D-Bus error";
    if (error != nullptr)
        g_error_free(error);
    return text;
}

// Runs asynchronous GIO operations one at a time on a main context of the
// calling thread's own, so that a wait for the daemon can be called off
// through a descriptor: once cancelFd becomes readable, the operation under
// way ends at once with G_IO_ERROR_CANCELLED.
class CancellableWait {
public:
    explicit CancellableWait(int cancelFd) : m_pContext(g_main_context_new()), m_pCancellable(g_cancellable_new())
    {
        g_main_context_push_thread_default(m_pContext);
        if (cancelFd >= 0) {
            m_pSource = g_unix_fd_source_new(cancelFd, G_IO_IN);
            g_source_set_callback(m_pSource, G_SOURCE_FUNC(&CancellableWait::OnCancel), m_pCancellable, nullptr);
            g_source_attach(m_pSource, m_pContext);
        }
    }
    ~CancellableWait()
    {
        if (m_pSource != nullptr) {
            g_source_destroy(m_pSource);
            g_source_unref(m_pSource);
        }
        g_main_context_pop_thread_default(m_pContext);
        g_main_context_unref(m_pContext);
        g_object_unref(m_pCancellable);
    }
    CancellableWait(const CancellableWait&) = delete;
    CancellableWait& operator=(const CancellableWait&) = delete;

    GCancellable* Cancellable() const { return m_pCancellable; }
    bool Cancelled() const { return g_cancellable_is_cancelled(m_pCancellable) != FALSE; }
    // The callback and its data for the operation to start.
    static void Done(GObject*, GAsyncResult* result, gpointer self)
    {
        static_cast<CancellableWait*>(self)->m_pResult = G_ASYNC_RESULT(g_object_ref(result));
    }
    // Waits until the operation started with Done has ended; its result, for
    // the caller to finish and unref.
    GAsyncResult* Wait()
    {
        while (m_pResult == nullptr)
            g_main_context_iteration(m_pContext, TRUE);
        GAsyncResult* result = m_pResult;
        m_pResult = nullptr;
        return result;
    }

private:
    static gboolean OnCancel(gint, GIOCondition, gpointer cancellable)
    {
        g_cancellable_cancel(G_CANCELLABLE(cancellable));
        return G_SOURCE_REMOVE;
    }

    GMainContext* m_pContext;
    GCancellable* m_pCancellable;
    GSource* m_pSource = nullptr;
    GAsyncResult* m_pResult = nullptr;
};

// A call whose answer nobody waits for; the daemon still performs it.
void CallWithoutAnswer(GDBusConnection* connection, bool peer, const char* method, GVariant* parameters)
{
    g_dbus_connection_call(connection, peer ? nullptr : kBluezName, kManagerPath, kManagerInterface, method,
                           parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, nullptr);
}

// Keeps a system bus connection for as long as the program runs, so that a
// call sent without waiting still goes out after its sender let go of it.
void KeepSystemBus(GDBusConnection* connection)
{
    static std::mutex s_oLock;
    static std::vector<GDBusConnection*> s_aKept;
    std::lock_guard<std::mutex> lock(s_oLock);
    if (std::find(s_aKept.begin(), s_aKept.end(), connection) == s_aKept.end())
        s_aKept.push_back(G_DBUS_CONNECTION(g_object_ref(connection)));
}

// Lets go of a connection; one straight to a peer is flushed and closed
// first, so that what was sent on it arrives.
void ReleaseConnection(GDBusConnection* connection, bool peer)
{
    if (peer) {
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
    } else {
        KeepSystemBus(connection);
    }
    g_object_unref(connection);
}

} // namespace

std::string BuildServiceRecordXml(const BluetoothServiceRecord& record)
{
    return StringFormat(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
        "<record>"
        "<attribute id=\"0x0001\"><sequence><uuid value=\"%s\" /></sequence></attribute>"
        "<attribute id=\"0x0004\"><sequence>"
        "<sequence><uuid value=\"0x0100\" /></sequence>"
        "<sequence><uuid value=\"0x0003\" /><uint8 value=\"0x%02x\" /></sequence>"
        "</sequence></attribute>"
        "<attribute id=\"0x0005\"><sequence><uuid value=\"0x1002\" /></sequence></attribute>"
        "<attribute id=\"0x0100\"><text value=\"%s\" /></attribute>"
        "<attribute id=\"0x0101\"><text value=\"%s\" /></attribute>"
        "</record>",
        XmlAttribute(record.uuid).c_str(), static_cast<unsigned>(record.channel & 0xff),
        XmlAttribute(ValidUtf8(record.instanceName)).c_str(), XmlAttribute(ValidUtf8(record.comment)).c_str());
}

BluezProfileRegistration::~BluezProfileRegistration()
{
    Unregister();
}

int BluezProfileRegistration::Register(const BluetoothServiceRecord& record, const std::string& busAddress,
                                      int cancelFd)
{
    Unregister();
    m_sError.clear();

    CancellableWait wait(cancelFd);
    GError* error = nullptr;
    const bool peer = !busAddress.empty();
    if (peer) {
        g_dbus_connection_new_for_address(busAddress.c_str(), G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr,
                                          wait.Cancellable(), &CancellableWait::Done, &wait);
    } else {
        g_bus_get(G_BUS_TYPE_SYSTEM, wait.Cancellable(), &CancellableWait::Done, &wait);
    }
    GAsyncResult* opened = wait.Wait();
    GDBusConnection* connection = peer ? g_dbus_connection_new_for_address_finish(opened, &error)
                                       : g_bus_get_finish(opened, &error);
    g_object_unref(opened);
    if (connection == nullptr) {
        m_sError = TakeError(error);
        return wait.Cancelled() ? ECANCELED : ECONNREFUSED;
    }

    // One object path per registration, so that several servers of this
    // program can be published side by side.
    static std::atomic<unsigned> s_nRegistrations{0};
    const std::string path = StringFormat("/org/quarn/gpssim/rfcomm%u", ++s_nRegistrations);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "Name", g_variant_new_string(ValidUtf8(record.instanceName).c_str()));
    g_variant_builder_add(&options, "{sv}", "Role", g_variant_new_string("server"));
    g_variant_builder_add(&options, "{sv}", "ServiceRecord",
                          g_variant_new_string(BuildServiceRecordXml(record).c_str()));
    g_dbus_connection_call(connection, peer ? nullptr : kBluezName, kManagerPath, kManagerInterface,
                           "RegisterProfile",
                           g_variant_new("(osa{sv})", path.c_str(), ValidUtf8(record.uuid).c_str(), &options),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, wait.Cancellable(),
                           &CancellableWait::Done, &wait);
    GAsyncResult* answered = wait.Wait();
    GVariant* reply = g_dbus_connection_call_finish(connection, answered, &error);
    g_object_unref(answered);
    if (reply == nullptr) {
        m_sError = TakeError(error);
        const bool cancelled = wait.Cancelled();
        // Called off after the call went out: the daemon may still take
        // the record, so it is withdrawn.
        if (cancelled)
            CallWithoutAnswer(connection, peer, "UnregisterProfile", g_variant_new("(o)", path.c_str()));
        ReleaseConnection(connection, peer);
        return cancelled ? ECANCELED : EIO;
    }
    g_variant_unref(reply);

    m_pConnection = connection;
    m_bPeer = peer;
    m_sPath = path;
    return 0;
}

void BluezProfileRegistration::Unregister()
{
    if (m_pConnection == nullptr)
        return;
    CallWithoutAnswer(m_pConnection, m_bPeer, "UnregisterProfile", g_variant_new("(o)", m_sPath.c_str()));
    ReleaseConnection(m_pConnection, m_bPeer);
    m_pConnection = nullptr;
    m_sPath.clear();
}
