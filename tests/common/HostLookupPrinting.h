#pragma once
// How a test failure shows a lookup's outcome: by its name
// ("HostLookupOutcome::NotFound"), not by its bytes.
//
// Threads: any thread.

#include <ostream>

#include "net/HostLookup.h"

inline void PrintTo(HostLookupOutcome outcome, std::ostream* out)
{
    const char* name = nullptr;
    switch (outcome) {
    case HostLookupOutcome::Found:
        name = "Found";
        break;
    case HostLookupOutcome::NotFound:
        name = "NotFound";
        break;
    case HostLookupOutcome::NoIPv4Address:
        name = "NoIPv4Address";
        break;
    case HostLookupOutcome::Busy:
        name = "Busy";
        break;
    case HostLookupOutcome::TimedOut:
        name = "TimedOut";
        break;
    case HostLookupOutcome::Cancelled:
        name = "Cancelled";
        break;
    case HostLookupOutcome::Failed:
        name = "Failed";
        break;
    }
    if (name)
        *out << "HostLookupOutcome::" << name;
    else
        *out << "HostLookupOutcome(" << static_cast<int>(outcome) << ")";
}
