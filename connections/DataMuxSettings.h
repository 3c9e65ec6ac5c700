#pragma once
// The settings of one routing direction. Data forwarding takes what one
// source connection receives to many destinations; the multiplexer takes what
// many sources send to one destination. The main frame holds one record for
// each, edited by the routing settings dialogs and read when a routing starts.
//
// Connections are named by their captions. The names are bounded as the
// settings have always been (a caption of at most 255 characters, at most 61
// other names): the setters refuse what does not fit and leave the record as
// it was, so the caller can tell the user.
//
// Whether a routing runs is not part of its record: CRoutingState
// (RoutingState.h) holds it.
//
// Threads: a plain record, owned and written by the GUI thread. Routing
// threads never read it; they read the routing snapshot built from it.

#include <array>
#include <string>

#include "Connection.h"

struct DataMuxSettings {
    static constexpr int kMaxNames = 61;
    static constexpr std::size_t kMaxNameLength = 255;

    // The source of forwarding, the destination of the multiplexer.
    std::string m_szPrimaryName;
    // The destinations of forwarding, the sources of the multiplexer; slots
    // from m_nNameCount on are empty.
    std::array<std::string, kMaxNames> m_aszNames;
    int m_nNameCount = 0;
    bool m_bConfigured = false;
    // RMC, HDT, GLL, GGA, VTG, ZDA.
    SentenceSelection m_oFilter;
    bool m_bAnyData = true;
};

// Sets the primary name; false (record unchanged) when it is longer than
// kMaxNameLength.
bool SetPrimaryName(DataMuxSettings& settings, const std::string& name);

// Appends a name in the next slot; false (record unchanged) when all slots
// are used or the name is longer than kMaxNameLength.
bool AddName(DataMuxSettings& settings, const std::string& name);

// Empties every name slot and sets the count to 0.
void ClearNames(DataMuxSettings& settings);

// True when the caption is one of the used name slots (exact, case-sensitive).
bool HasName(const DataMuxSettings& settings, const std::string& caption);
