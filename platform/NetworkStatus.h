#pragma once
// Whether network functions can be used and whether the computer is online.
//
// The Internet features (HTTP forwarding, the update check, the connection
// dialog's server test) ask these two questions before they go out. This
// layer deliberately does not probe a public host or run system tools: it
// reports the network as usable and the computer as online, and a request to
// a server that cannot be reached simply fails within the HTTP client's
// time-outs. That also keeps everything working against 127.0.0.1 on a
// machine without any outside network.
//
// Both questions may be asked from any thread.

class NetworkStatus {
public:
    // Whether network functions can be used at all.
    bool IsOk() const { return true; }

    // Whether the computer is online.
    bool IsOnline() const { return true; }
};
