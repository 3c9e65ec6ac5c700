#include "ServerStatusText.h"

#include "SystemError.h"
#include "net/NetSocket.h"

std::string ServerStatusLabel(const std::string& kind)
{
    std::string host;
    std::string address;
    GetLocalHostName(host);
    GetLocalAddressText(address);
    return kind + host + ", @Address: " + address;
}

std::string ServerStartFailedText(const std::string& label, const std::string& port, int error)
{
    const std::string reason = ResolvePort(port) == 0 ? "Not a port number from 1 to 65535" : SystemErrorText(error);
    return label + " could not be started on port " + port + ": " + reason + ".";
}
