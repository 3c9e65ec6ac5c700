#pragma once
// The one reading of a port text: the port a connection stores, a server is
// started on and a client connects to. The configuration file, the
// connection dialog and the sockets all read a port through PortNumberOf, so
// that no text means one port in one place and another port, or none, in
// another.
//
// A text whose first character after blanks and an optional sign is a
// decimal digit is a number: its leading digits count and the rest of the
// text is ignored, as the C library's conversion reads it (" 8081" and
// "+8082" are 8081 and 8082, "8083abc" is 8083). Any other text names a
// service of the system's services database ("http" is 80 where the
// database lists it). The port is 1 to 65535: 0, a negative number, a number
// beyond (however many digits it has) and an unknown service are no port.
//
// Threads: any thread. A service name is looked up in the system's services
// database (a local file).

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<std::uint16_t> PortNumberOf(std::string_view text);
