#pragma once
// Setting an HTTP connection up in three steps, for a caller that must not
// wait for the web server: what is asked is read from the connection on the
// GUI thread (HttpProbeOf), the server is asked on any thread without the
// connection (CConnection::ConnectHttp), and the answer is applied to the
// connection on the GUI thread again (FinishHttpConnect).
// ConnectionOperations.h runs them for a connection's connect. The set-up
// is a GET of the page on the server (HttpPageUrl, "http://" put in front
// when the server text has no scheme), the URL its status text names.
// (Defined with the rest of HTTP forwarding, in ConnectionHttp.cpp.)

#include <string>

class CConnection;

struct HttpProbe {
    // False without an HTTP client or without a usable network: nothing is
    // asked, and the connection fails without a status text.
    bool possible = false;
    // The page's URL on the server (HttpPageUrl), with "http://" in front
    // when the server text has no scheme.
    std::string url;
};

// What setting the connection up asks. GUI thread.
HttpProbe HttpProbeOf(const CConnection& connection);

// Applies the answer of CConnection::ConnectHttp: 0 set up, 2 failed (no
// HTTP client, no usable network or no answer); sets m_bConnected and the
// HTTP status (none when the probe was not possible): a failure's status is
// followed by failureDetail (why the server's name gave no address). GUI
// thread.
int FinishHttpConnect(CConnection& connection, const HttpProbe& probe, bool answered,
                      const std::string& failureDetail = std::string());
