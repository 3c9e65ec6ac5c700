#pragma once
// The program's own name lookups (ProgramHostLookups) answered by a test for
// one scope, so that what the program's connects, HTTP requests and checks
// do with an unknown, silent or busy name is seen without a name server.
//
// ScopedProgramLookUp puts a lookup of the test's in place of the system's
// resolver (CHostLookups::SetLookUp) and the resolver back at its end.
// HeldLookUp gives a lookup that answers only when released, so that
// lookups of silent names fill the bound; it releases them at its end at the
// latest.
//
// Threads: set up and ended on the test's thread; the lookups run on the
// lookup threads.

#include <future>
#include <memory>
#include <string>

#include "HostLookupPrinting.h"
#include "net/HostLookup.h"

class ScopedProgramLookUp {
public:
    explicit ScopedProgramLookUp(HostNameLookup lookUp) { ProgramHostLookups().SetLookUp(std::move(lookUp)); }
    ~ScopedProgramLookUp() { ProgramHostLookups().SetLookUp(nullptr); }
    ScopedProgramLookUp(const ScopedProgramLookUp&) = delete;
    ScopedProgramLookUp& operator=(const ScopedProgramLookUp&) = delete;
};

// A lookup that finds no name at all, as a name server that knows none.
inline HostNameLookup UnknownNames()
{
    return [](const std::string&) { return HostAnswer::Failure(HostLookupOutcome::NotFound); };
}

// Every name it is asked for is answered with answer once Release has run;
// until then its lookups wait, as lookups of a silent name server do.
class HeldLookUp {
public:
    explicit HeldLookUp(HostAnswer answer = HostAnswer::Failure(HostLookupOutcome::TimedOut))
        : m_release(std::make_shared<std::promise<void>>()), m_released(m_release->get_future().share()),
          m_answer(std::move(answer))
    {
    }
    ~HeldLookUp() { Release(); }
    HeldLookUp(const HeldLookUp&) = delete;
    HeldLookUp& operator=(const HeldLookUp&) = delete;

    HostNameLookup LookUp() const
    {
        return [released = m_released, answer = m_answer](const std::string&) {
            released.wait();
            return answer;
        };
    }
    void Release()
    {
        if (!m_bReleased) {
            m_bReleased = true;
            m_release->set_value();
        }
    }

private:
    std::shared_ptr<std::promise<void>> m_release;
    std::shared_future<void> m_released;
    HostAnswer m_answer;
    bool m_bReleased = false;
};
