#pragma once
// A client's connect: a socket connected to a host and service, the host's
// name looked up by the program's bounded lookups (HostLookup.h), within a
// time-out and called off by a descriptor. The socket objects take the
// connected socket afterwards (CNetSocket::TakeConnected).
//
// Threads: any thread.

#include <string>

#include "HostLookup.h"
#include "RegularFile.h"

// A client socket of the type (stream or datagram) connected to host and
// service (a datagram socket only fixes its default peer). Gives up after
// timeoutMs (errno ETIMEDOUT), counting the name lookup; gives up at once
// (errno ECANCELED) when cancelFd, unless it is -1, becomes readable while
// the name is looked up or the connection is under way. The name is looked
// up by lookups: a lookup given up on goes on alone, and when the bound's
// lookups all run the connect fails at once (errno EBUSY). Not open, with
// errno set, on failure.
CUniqueFd ConnectSocket(const std::string& host, const std::string& service, int family, int type, int timeoutMs,
                        int cancelFd, CHostLookups& lookups = ProgramHostLookups());

// A stream socket that carries sentences sends each as soon as it is
// written, as a receiver does: it does not hold a small piece back until the
// peer has acknowledged the one before (which a peer may delay for tens of
// milliseconds). For every TCP socket of the program: the ones it connects
// and the ones its servers accept.
void SendWithoutDelay(int fd);
