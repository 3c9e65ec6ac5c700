#pragma once
// An owner for transports under test: records what they report, and plays
// the part of the main frame for a server connection's socket events.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Connection.h"
#include "TransportOwner.h"

struct ReceivedText {
    std::string text;
    bool server = false;
    std::string name;
};

struct PostedEvent {
    std::string text;
    int event = -1;
    std::string name;
    int slot = -2;
    std::uint64_t generation = 0;
};

class RecordingOwner : public ITransportOwner {
public:
    void OnSerialByte(char, const std::string&) override {}
    void OnSocketData(const std::string& text, bool server, const std::string& socketName) override;
    void PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                         std::uint64_t generation) override;
    void PostStatusText(const std::string& text) override;

    std::vector<ReceivedText> Texts() const;
    std::vector<PostedEvent> Events() const;
    // The status texts posted so far, in order.
    std::vector<std::string> StatusTexts() const;
    // Every received text joined, in arrival order.
    std::string JoinedText() const;
    int CountEvents(int event) const;

    // Waits until the check holds (checked under no lock) or the time passes.
    bool WaitUntil(const std::function<bool()>& check, int timeoutMs = 5000) const;
    // The next event not yet taken, waiting at most timeoutMs.
    std::optional<PostedEvent> TakeEvent(int timeoutMs);

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<ReceivedText> m_texts;
    std::vector<PostedEvent> m_events;
    std::deque<PostedEvent> m_pending;
    std::vector<std::string> m_status;
};

// Handles a server connection's socket events as the main frame does: after
// an accepted client the next free socket listens; a failed or abandoned
// socket is stopped (unless it serves another client since), and when
// nothing listens any more a free socket listens.
// Used on the test's own thread only.
class ServerDriver {
public:
    ServerDriver(CConnection& connection, RecordingOwner& owner) : m_connection(connection), m_owner(owner) {}

    // Handles events until the check holds; false when the time passed. A
    // check on Handled() holds only once the event has been acted on, as the
    // main frame would have by then.
    bool PumpUntil(const std::function<bool()>& check, int timeoutMs = 5000);
    // Events of this SocketEvent code handled so far.
    int Handled(int event) const;
    // Restarts that found no free socket (the client-limit message).
    int LimitMessages() const { return m_limitMessages; }

private:
    void Handle(const PostedEvent& event);

    CConnection& m_connection;
    RecordingOwner& m_owner;
    std::vector<PostedEvent> m_handled;
    int m_limitMessages = 0;
};
