#pragma once
// Publishing an RFCOMM service through the BlueZ daemon: the service record
// is handed to org.bluez.ProfileManager1.RegisterProfile over D-Bus (GDBus).
// The record names a service class, a name, a description and the channel
// of a socket that this program listens on itself; with no channel option
// the daemon opens no socket of its own and only publishes the record on
// every adapter. The daemon drops the record when UnregisterProfile is
// called or when this program's bus connection ends.

#include <string>

#include "BluetoothSocketBackend.h"

typedef struct _GDBusConnection GDBusConnection;

// The service record in the XML form that the daemon reads: service class,
// L2CAP and RFCOMM with the channel, the public browse group, the name and
// the description.
std::string BuildServiceRecordXml(const BluetoothServiceRecord& record);

class BluezProfileRegistration {
public:
    BluezProfileRegistration() = default;
    ~BluezProfileRegistration();
    BluezProfileRegistration(const BluezProfileRegistration&) = delete;
    BluezProfileRegistration& operator=(const BluezProfileRegistration&) = delete;

    // Registers the record with the daemon on the system bus; with a
    // busAddress, with the peer at that D-Bus address instead (a direct
    // connection to something that stands in for the daemon). 0 or an
    // error number; GetErrorText then tells more.
    int Register(const BluetoothServiceRecord& record, const std::string& busAddress = {});
    void Unregister();

    bool IsRegistered() const { return m_pConnection != nullptr; }
    const std::string& GetObjectPath() const { return m_sPath; }
    const std::string& GetErrorText() const { return m_sError; }

private:
    GDBusConnection* m_pConnection = nullptr;
    bool m_bPeer = false;
    std::string m_sPath;
    std::string m_sError;
};
