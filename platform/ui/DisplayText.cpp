/*
 * Decodes the bytes as UTF-8 and falls back to one Latin-1 character per byte when that decoding
 * comes back empty.
 */
#include "DisplayText.h"

#include <wx/strconv.h>

wxString ToDisplayText(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

