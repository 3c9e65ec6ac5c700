#pragma once
// Composing the connection configuration file: the connections, in order,
// as the document's bytes in the file's exact layout (ConnectionConfig.h),
// each value in the form the file stores it.
//
// Threads: a plain function on its arguments; the records are only read.

#include <string>
#include <vector>

class CConnection;

// The document's bytes; reason set (and nothing composed) when a connection
// cannot be written so that it reads back: a name that is not a valid XML
// element name, or a kind that is not one of the seven.
std::string ComposeConfigDocument(const std::vector<const CConnection*>& connections, std::string& reason);
