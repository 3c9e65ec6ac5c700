#pragma once
// Reading the connection configuration file's document: the root, then each
// connection element below it in order, matched by position against the 16
// children of the file's layout (ConfigLayout.h) and handed to the admission
// (ConfigAdmission.h). A document that tinyxml2 refuses as a whole, or one
// with a tag of more than kMaxTagAttributes attributes or more than
// kMaxDocumentTags tags, is read through the recovery of a damaged file
// (ConfigRecovery.h), each element that can be told apart on its own.
//
// Every element below the root counts against one bound: the first
// kMaxReadConnectionElements are read and admitted or left out, each left
// out with a line for the activity history that says why; the elements after
// them are left out unread, and one line tells how many there were. So a
// file of many small elements costs little more than the parse, and gives
// at most kMaxReadConnectionElements + 2 history lines.
//
// Threads: plain functions on their arguments.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ConfigAdmission.h"

// Elements below the root that are read: the most connections a file may
// give, and as many again that are left out.
inline constexpr std::size_t kMaxReadConnectionElements = 2 * kMaxLoadedConnections;

// Tags a connection element may hold: its own and its 16 children's, and as
// many again for comments. tinyxml2 holds every node of a text it parses at
// once, some hundred bytes each, so a text of more is never handed to it.
inline constexpr std::size_t kMaxConnectionTags = 2 * (2 + 2 * CHILD_COUNT);

// Tags a document may hold to be read as a whole: the root's and those of
// the elements read. A document of more holds elements that are never read,
// and is read through the recovery, which parses one element at a time.
inline constexpr std::size_t kMaxDocumentTags = 2 + kMaxReadConnectionElements * kMaxConnectionTags;

enum class ConfigFileState {
    Loaded,      // read as a whole
    Missing,     // no file: no connections, nothing to show
    Unreadable,  // there, but it cannot be read (no permission, not a regular file, too large)
    Damaged,     // not well-formed XML, or a tag of too many attributes: the connections
                 // that could be told apart were read
    WrongRoot,   // no root element, or one not named "connections": show kConfigCorruptedText
};

// What reading one document gave.
struct ConfigReading {
    ConfigFileState m_nState = ConfigFileState::Loaded;
    // The admitted connections in file order.
    std::vector<StoredConnection> m_lConnections;
    // Texts for the activity history: one for a damaged document, one for
    // each connection element read and left out, one for those left unread.
    std::vector<std::string> m_lHistory;
    // The elements below the root that were left out, read or not.
    std::size_t m_nLeftOut = 0;
};

namespace tinyxml2 {
class XMLElement;
}

// Parses one connection element: matches its children by position against
// the 16 of the layout (other nodes, such as comments, do not count; a
// misnamed child at an optional position is passed over, one at any other
// position refuses the connection, as do too few or too many children),
// then admits it (AdmitConnection). None, with reason set (a text for the
// activity history), when the element is out of shape or refused. admitted
// grows by the connection admitted.
std::optional<StoredConnection> ParseConnectionElement(const tinyxml2::XMLElement& element,
                                                       AdmittedConnections& admitted, std::string& reason);

// Reads the document text of the file at path (the path names the file in
// the history texts). The state is Loaded, Damaged or WrongRoot.
ConfigReading ReadConfigDocument(std::string_view text, const std::string& path);
