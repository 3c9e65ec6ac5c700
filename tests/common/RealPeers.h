#pragma once
// The real programs and system settings some tests work with: gpsd, socat
// and ncat as peers, the de_DE.UTF-8 locale, and the like.
//
// Where one is missing, the test cannot check what it is there for. On a
// developer's machine it is then skipped; where every peer must be present
// (under CI, with CI=true, and whenever QUARN_REQUIRE_PEERS=1, which
// scripts/test.sh sets) it fails, so that a check that never ran cannot
// pass for one that did.

#include <string>

#include <gtest/gtest.h>

// Whether missing peers fail the tests that need them.
bool PeersRequired();

// Whether a program can be started (found as ChildProcess::Find finds it).
bool ProgramInstalled(const std::string& program);

// Leaves the current test (or its SetUp) unless present holds: as a failure
// when peers are required, as a skip otherwise. what names the peer.
#define REQUIRE_PEER(present, what)                                                       \
    do {                                                                                  \
        if (!(present)) {                                                                 \
            if (PeersRequired())                                                          \
                GTEST_FAIL() << (what) << " is missing, and this machine must have it"; \
            else                                                                          \
                GTEST_SKIP() << (what) << " is missing";                                  \
        }                                                                                 \
    } while (false)
