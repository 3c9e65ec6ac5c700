#pragma once
// The texts of the connection configuration file as the reader, the
// admission and the composer see them: UTF-8 and XML element names, and the
// form in which a text from the file is shown in the activity history (its
// numbers and ports are read by the rule of ConnectionValues.h).
//
// Threads: plain functions on values.

#include <string>
#include <string_view>

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Whether the text is a valid XML 1.0 element name (UTF-8).
bool IsValidElementName(std::string_view name);

// A text from the file as it may be shown: control characters and bytes
// that are not UTF-8 as "?", cut after 64 bytes with "..." after it.
std::string ShownConfigText(std::string_view text);
