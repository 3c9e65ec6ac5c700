#pragma once
// Reading the connection configuration file's document: the root, then each
// connection element below it in order, matched by position against the 16
// children of the file's layout (ConfigLayout.h) and handed to the admission
// (ConfigAdmission.h). A document that tinyxml2 refuses as a whole is read
// through the recovery of a damaged file (ConfigRecovery.h), each element
// that can be told apart on its own. Every connection left out gets a line
// for the activity history that says why.
//
// Threads: plain functions on their arguments.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ConfigAdmission.h"

enum class ConfigFileState {
    Loaded,      // read as a whole
    Missing,     // no file: no connections, nothing to show
    Unreadable,  // there, but it cannot be read (no permission, not a regular file, too large)
    Damaged,     // not well-formed XML: the connections that could be told apart were read
    WrongRoot,   // no root element, or one not named "connections": show kConfigCorruptedText
};

// What reading one document gave.
struct ConfigReading {
    ConfigFileState m_nState = ConfigFileState::Loaded;
    // The admitted connections in file order.
    std::vector<StoredConnection> m_lConnections;
    // Texts for the activity history: one for each connection left out and
    // one for a damaged document.
    std::vector<std::string> m_lHistory;
};

// Reads the document text of the file at path (the path names the file in
// the history texts). The state is Loaded, Damaged or WrongRoot.
ConfigReading ReadConfigDocument(std::string_view text, const std::string& path);
