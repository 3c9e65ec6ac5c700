#pragma once
// For tests of what waits for a window: the socket events that reached it,
// by socket, against the events put for each, as a window needs them: the
// last one put arrives last, and the others keep the order they were put in
// (an earlier life of the socket first; in one life "established" before
// "abandoned").

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "net/NetSocket.h"

// got: the events (with members event and generation) that arrived, by
// socket slot; lastPut: the event and generation put last, by slot.
template <typename Event>
void ExpectEachSocketsEventsInOrder(const std::map<int, std::vector<Event>>& got,
                                    const std::map<int, std::pair<int, std::uint64_t>>& lastPut)
{
    for (const auto& [slot, events] : got) {
        ASSERT_FALSE(events.empty());
        const auto last = lastPut.find(slot);
        ASSERT_NE(last, lastPut.end()) << "slot " << slot << " got events it was not given";
        EXPECT_EQ(events.back().event, last->second.first) << "slot " << slot << ": its last state";
        EXPECT_EQ(events.back().generation, last->second.second) << "slot " << slot;
        for (std::size_t i = 1; i < events.size(); ++i) {
            const Event& before = events[i - 1];
            const Event& after = events[i];
            const bool inOrder = before.generation < after.generation ||
                                 (before.generation == after.generation && before.event == SOCKET_EVENT_ESTABLISHED &&
                                  after.event == SOCKET_EVENT_ABANDONED);
            EXPECT_TRUE(inOrder) << "slot " << slot << ", event " << i << ": not in the order put";
        }
    }
}
