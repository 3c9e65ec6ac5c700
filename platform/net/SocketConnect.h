#pragma once
// The waiting part of a client's connect (CNetSocket::ConnectTo, the
// program's one connect, which first looks the host up with
// CSockAddr::Build): a socket connected to an address, within a deadline and
// called off by a descriptor.
//
// Threads: any thread.

#include <chrono>

#include "RegularFile.h"
#include "SocketAddress.h"

// What a failed connect's message adds when the host is the broadcast
// address, which no client connects to.
inline constexpr char kBroadcastConnectText[] =
    "255.255.255.255 is the broadcast address, not the address of a server.";

// A client socket of the family and type (stream or datagram) connected to
// remote (a datagram socket only fixes its default peer). Gives up at
// deadline (errno ETIMEDOUT), and at once (errno ECANCELED) when cancelFd,
// unless it is -1, becomes readable while the connection is under way. Not
// open, with errno set, on failure.
CUniqueFd OpenConnectedSocket(const CSockAddr& remote, int family, int type,
                              std::chrono::steady_clock::time_point deadline, int cancelFd);

// A stream socket that carries sentences sends each as soon as it is
// written, as a receiver does: it does not hold a small piece back until the
// peer has acknowledged the one before (which a peer may delay for tens of
// milliseconds). For every TCP socket of the program: the ones it connects
// and the ones its servers accept.
void SendWithoutDelay(int fd);
