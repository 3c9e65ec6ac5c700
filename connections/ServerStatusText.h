#pragma once
// The status texts of a TCP or UDP server, a connection's or the legacy
// view's: its label, which names the host and the address other computers
// reach it at, and the text of a start that failed, with the reason.
//
// Threads: any. The label looks up the host name (LocalAddress.h).

#include <string>

// kind ("TCP/IP Simulation Server: " or "UDP Simulation Server: "), the
// local host name, ", @Address: " and the address a server's status names.
std::string ServerStatusLabel(const std::string& kind);

// The label, " could not be started on port ", the port text, ": ", the
// reason and ".". The reason is the system's text of error (the errno of the
// step that failed), or, for a port text that names no port, "Not a port
// number from 1 to 65535".
std::string ServerStartFailedText(const std::string& label, const std::string& port, int error);
