#pragma once
// The rules of the two routing settings dialogs (data forwarding and the
// data multiplexer), without any window: which connection the choice
// selects, which connections the list shows and checks, how the "Any data"
// box and the six sentence boxes exclude each other, and what "Ok" writes.
//
// The dialogs hold the connection tree's captions in tree order and a
// working copy of the record; they call these functions and show what they
// return.
//
// Threads: plain functions on values, called on the GUI thread.

#include <array>
#include <string>
#include <vector>

#include "DataMuxSettings.h"

// One entry of the list of other connections.
struct RoutingListEntry {
    std::string caption;
    bool checked = false;

    bool operator==(const RoutingListEntry&) const = default;
};

// The "Any data" box and the six sentence boxes (RMC, HDT, GLL, GGA, VTG,
// ZDA).
struct RoutingFilterChecks {
    bool anyData = false;
    std::array<bool, 6> sentences{};

    bool operator==(const RoutingFilterChecks&) const = default;
};

// The entry the choice selects when the dialog opens: with a configured
// record, the entry that names its primary connection, letter case ignored;
// otherwise, or when no entry names it, the first entry. -1 when there are
// no captions.
int InitialPrimaryIndex(const std::vector<std::string>& captions, const DataMuxSettings& working);

// The list beside the choice: every caption in order except the selected
// one (and any caption spelled exactly as it). An entry is checked when the
// record is configured and names it (exact, letter case counts).
std::vector<RoutingListEntry> RoutingListEntries(const std::vector<std::string>& captions, int selectedIndex,
                                                 const DataMuxSettings& working);

// Every field to zero, "Any data" and the flags included: what choosing
// another primary connection leaves in the working copy.
void ClearRoutingSettings(DataMuxSettings& settings);

// The boxes as the record gives them.
RoutingFilterChecks FilterChecksOf(const DataMuxSettings& settings);

// "Any data" was clicked: when it is now checked, the six boxes are
// unchecked.
void AfterAnyDataClick(RoutingFilterChecks& checks);

// A sentence box was clicked: when any of the six is now checked, "Any data"
// is unchecked.
void AfterSentenceClick(RoutingFilterChecks& checks);

// What "Ok" writes: the record cleared, then the primary caption, the
// checked captions in list order, configured, and either "Any data" with no
// filter or the six boxes as the filter. Returns the message to show when
// something does not fit (a caption longer than 255 characters, more than 61
// checked captions); the record is then left as it was. Empty on success.
std::string StoreRoutingSettings(DataMuxSettings& settings, const std::string& primary,
                                 const std::vector<std::string>& checked, const RoutingFilterChecks& checks);

// The messages of StoreRoutingSettings.
std::string CaptionTooLongMessage(const std::string& caption);
std::string TooManyNamesMessage(std::size_t checkedCount);
