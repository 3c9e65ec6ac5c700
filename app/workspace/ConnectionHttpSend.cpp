// The one place where a workspace's typed text and file pieces reach a
// connection's HTTP forwarding.
#include "ConnectionSend.h"

#include "Connection.h"

void ForwardHttpText(CConnection& connection, const std::string& line, const std::string& record)
{
    // Not wired yet: the HTTP forwarding of the connection record is still
    // being added. Once CConnection::ForwardHttp(line, record) exists (it
    // returns at once and runs on a worker), this body becomes
    //     connection.ForwardHttp(line, record);
    (void)connection;
    (void)line;
    (void)record;
}
