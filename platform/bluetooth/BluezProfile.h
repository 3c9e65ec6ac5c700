#pragma once
// Publishing an RFCOMM service through the BlueZ daemon: the service record
// is handed to org.bluez.ProfileManager1.RegisterProfile over D-Bus (GDBus).
// The record names a service class, a name, a description and the channel
// of a socket that this program listens on itself; with no channel option
// the daemon opens no socket of its own and only publishes the record on
// every adapter. The daemon drops the record when UnregisterProfile is
// called or when this program's bus connection ends.
//
// Registering waits for the daemon's answer (at most 5 s), so it belongs on
// a worker; it can be called off through a descriptor. Withdrawing never
// waits: the call is sent without waiting for an answer, over the system
// bus connection that this program keeps while it runs.
//
// Threads: one registration is used by one thread at a time; it may be
// handed from thread to thread.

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
    // connection to something that stands in for the daemon). Gives up at
    // once, with ECANCELED, when cancelFd (unless -1) becomes readable; a
    // record the daemon may still take is withdrawn then. 0 or an error
    // number; GetErrorText then tells more.
    int Register(const BluetoothServiceRecord& record, const std::string& busAddress = {}, int cancelFd = -1);
    // Withdraws the record without waiting for the daemon. A connection
    // straight to a peer is flushed and closed (a local socket).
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
