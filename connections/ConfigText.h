#pragma once
// The texts of the connection configuration file as the reader, the
// admission and the composer see them: UTF-8 and XML element names, the
// numbers of the file, and the form in which a text from the file is shown
// in the activity history.
//
// Threads: plain functions on values.

#include <string>
#include <string_view>

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Whether the text is a valid XML 1.0 element name (UTF-8).
bool IsValidElementName(std::string_view name);

// A number of the file: its leading decimal digits after blanks and an
// optional sign; 0 when no digit follows. The rest of the text is ignored,
// as the C library's conversion would. A number beyond the 64-bit range
// stays at the largest (or smallest) value.
long long ReadConfigNumber(std::string_view text);

// A text from the file as it may be shown: control characters and bytes
// that are not UTF-8 as "?", cut after 64 bytes with "..." after it.
std::string ShownConfigText(std::string_view text);
