#pragma once
// A peer that floods the legacy view's links while nothing takes what they
// report, and what the links' inbox must then hold.

#include <chrono>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "LegacyLinkInbox.h"
#include "LoopbackSockets.h"
#include "WaitUntil.h"

// Sends the whole stream from the peer while nothing takes from the inbox,
// waits until every byte of it waits or was dropped, and checks that what
// waits stays within the inbox's bounds and that every other byte was
// counted as dropped. Returns the bytes that wait.
inline std::size_t FloodUntaken(loopback::Peer& peer, const CLegacyLinkInbox& inbox, const std::string& stream)
{
    EXPECT_TRUE(peer.Send(stream));
    EXPECT_TRUE(WaitUntil([&] { return inbox.PendingBytes() + inbox.DroppedBytes() >= stream.size(); },
                          std::chrono::seconds(30)));
    const std::size_t pending = inbox.PendingBytes();
    EXPECT_LE(pending, 1024u * 1024u) << "the inbox holds 1 MiB";
    EXPECT_LE(inbox.PendingReports(), 4096u) << "the inbox holds 4096 reports";
    EXPECT_EQ(pending + inbox.DroppedBytes(), stream.size());
    return pending;
}
