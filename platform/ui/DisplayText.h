#pragma once
// Bytes shown in a window. Texts from files, peers and the user travel as
// std::string; only the display converts them.

#include <string>
#include <wx/string.h>

// UTF-8 when the bytes are valid UTF-8, otherwise every byte as its Latin-1
// character, so that no byte is lost or hidden.
wxString ToDisplayText(const std::string& bytes);
