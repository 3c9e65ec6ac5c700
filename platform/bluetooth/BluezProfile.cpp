#include "BluezProfile.h"

#include <atomic>
#include <cerrno>
#include <gio/gio.h>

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

int BluezProfileRegistration::Register(const BluetoothServiceRecord& record, const std::string& busAddress)
{
    Unregister();
    m_sError.clear();

    GError* error = nullptr;
    GDBusConnection* connection = nullptr;
    const bool peer = !busAddress.empty();
    if (peer) {
        connection = g_dbus_connection_new_for_address_sync(
            busAddress.c_str(), G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, nullptr, &error);
    } else {
        connection = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    }
    if (connection == nullptr) {
        m_sError = TakeError(error);
        return ECONNREFUSED;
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
    GVariant* reply = g_dbus_connection_call_sync(
        connection, peer ? nullptr : kBluezName, kManagerPath, kManagerInterface, "RegisterProfile",
        g_variant_new("(osa{sv})", path.c_str(), ValidUtf8(record.uuid).c_str(), &options), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
        m_sError = TakeError(error);
        if (peer)
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        return EIO;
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
    GVariant* reply = g_dbus_connection_call_sync(
        m_pConnection, m_bPeer ? nullptr : kBluezName, kManagerPath, kManagerInterface, "UnregisterProfile",
        g_variant_new("(o)", m_sPath.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (reply != nullptr)
        g_variant_unref(reply);
    if (m_bPeer)
        g_dbus_connection_close_sync(m_pConnection, nullptr, nullptr);
    g_object_unref(m_pConnection);
    m_pConnection = nullptr;
    m_sPath.clear();
}
