#pragma once
// The hand-over from the legacy view's links to the view's GUI thread: the
// links' sink that puts what their transport threads report into the
// program's bounded inbox of transports (TransportInbox.h), as the main
// window's connections do. The view is told once when something waits and
// takes everything that waits in one piece. At most kReceiveLimitBytes of
// received data in kReceiveLimitReports reports wait; what a peer sends
// beyond that while the GUI thread is busy is dropped and counted, from the
// first report that does not fit until the view has taken what waits, so
// what the view gets is whole up to one gap. Only received data is dropped:
// socket events and errors always arrive, folded by the inbox's rules for
// notices (TransportInbox.h: a few events of each socket, the newest; each
// error text once), so that what waits stays bounded.
//
// Threads: the ILegacyLinkSink entries on the transports' threads, never
// waiting for the view; Take on the view's GUI thread; the counters on any
// thread. The notice is given on the transport thread that put the first
// report and must not block.
//
// This code needs no window toolkit.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "LegacyLinks.h"
#include "TransportInbox.h"

// One report of the links, by value.
struct LegacyLinkReport {
    enum class Kind { SocketEvent, TcpText, ComData, Error };
    Kind kind = Kind::Error;
    // The event's text, the received text or bytes, or the error.
    std::string text;
    // A socket event's SocketEvent code and socket (CLegacyLinks slots).
    int event = 0;
    int slot = CLegacyLinks::kNoSlot;
    // The generation of that socket when it reported.
    std::uint64_t generation = 0;
};

class CLegacyLinkInbox final : public ILegacyLinkSink {
public:
    static constexpr std::size_t kReceiveLimitBytes = kTransportInboxBytes;
    static constexpr std::size_t kReceiveLimitReports = kTransportInboxReports;

    // notify tells the view to Take; it is called once until the next Take.
    explicit CLegacyLinkInbox(std::function<void()> notify);

    void OnLinkSocketEvent(const std::string& text, int event, int slot, std::uint64_t generation) override;
    void OnLinkTcpText(const std::string& text) override;
    void OnLinkComData(const std::string& data) override;
    void OnLinkError(const std::string& text) override;

    // The view's GUI thread: everything that waits, in the order reported.
    std::deque<LegacyLinkReport> Take() { return m_oInbox.Take(); }

    // Received bytes waiting now and dropped so far; reports of every sort
    // waiting now. Any thread.
    std::size_t PendingBytes() const { return m_oInbox.WaitingBytes(); }
    std::size_t PendingReports() const { return m_oInbox.WaitingReports(); }
    std::uint64_t DroppedBytes() const { return m_oInbox.DroppedBytes(); }

private:
    // Tells the view when the report put was the first to wait.
    void Notify(bool first);

    std::function<void()> m_fNotify;
    CTransportInbox<LegacyLinkReport> m_oInbox{kReceiveLimitBytes, kReceiveLimitReports};
};
