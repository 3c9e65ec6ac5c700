#pragma once
// Talker identifiers: the two letters after the "$" that name the kind of
// equipment that sent a sentence.

#include <string>
#include <string_view>

// The two characters after the first when the text is longer than two
// characters and begins with "$"; otherwise the empty text. A proprietary
// "$P..." sentence gives "P" and its next letter.
std::string NmeaTalkerId(std::string_view text);

// The plain-English name of a talker, looked up by the first two characters
// of the id (case-sensitive); "Unknown - " + the id for any other.
std::string NmeaTalkerDescription(std::string_view id);
