/*
 * Implements the Bluetooth socket backend with BlueZ RFCOMM sockets and the daemon's profile
 * manager, and reads the host's name. Each backend owns one profile registration, so a record it
 * registers is withdrawn through it. The bound channel is read back after listening and can then
 * go into the record to register.
 */
#include <cerrno>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/hci_lib.h>
#include <bluetooth/rfcomm.h>

#include "BluetoothSocketBackend.h"
#include "BluezProfile.h"

namespace {

class BluezSocketBackend : public IBluetoothSocketBackend {
public:
    int CreateSocket(int& fd) override
    {
        fd = socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
        // On failure fd is negative and the errno value is returned; 0 means success.
        return fd < 0 ? errno : 0;
    }

    int Bind(int fd) override
    {
        // Binding to "any adapter" succeeds even when none is there; a
        // server that no phone can reach counts as a dead network.
        if (hci_get_route(nullptr) < 0)
            return ENETDOWN;
        sockaddr_rc address{};
        address.rc_family = AF_BLUETOOTH;
        address.rc_bdaddr = bdaddr_t{}; // any adapter
        address.rc_channel = 0; // the system chooses when the socket listens
        return bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    }

    int Listen(int fd, int backlog) override { return listen(fd, backlog) == 0 ? 0 : errno; }

    int ReadBoundChannel(int fd, int& channel) override
    {
        sockaddr_rc address{};
        socklen_t length = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return errno;
        // Before Listen this can still be 0, since binding left the choice to the system.
        channel = address.rc_channel;
        return 0;
    }

    int RegisterService(const BluetoothServiceRecord& record, int cancelFd) override
    {
        // An empty bus address means the system bus daemon, not a peer.
        return m_oProfile.Register(record, {}, cancelFd);
    }

    void UnregisterService() override { m_oProfile.Unregister(); }

    std::unique_ptr<IBluetoothSocketBackend> MakeAnother() const override
    {
        // A fresh backend with no registration of its own; nothing is shared with this one.
        return std::make_unique<BluezSocketBackend>();
    }

private:
    BluezProfileRegistration m_oProfile;
};

} // namespace

std::unique_ptr<IBluetoothSocketBackend> CreateBluezSocketBackend()
{
    return std::make_unique<BluezSocketBackend>();
}

bool ReadComputerName(std::string& name)
{
    utsname info{};
    if (uname(&info) != 0)
        return false;
    // On a failed uname, name is left as it was.
    name = info.nodename;
    return true;
}
