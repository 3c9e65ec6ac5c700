#pragma once
// A connection's caption as text that is safe to use: captions are shown
// everywhere, find a connection, and become the names of its log files, so
// they hold no "/" and no control character and are at most
// kMaxCaptionLength bytes long.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxCaptionLength = 255;

// The length in bytes of a C0 (with DEL) or C1 control character that starts
// at text[i]; 0 for anything else.
std::size_t ControlCharAt(std::string_view text, std::size_t i);

// The length of the longest start of text of at most limit bytes that does
// not split a UTF-8 sequence.
std::size_t Utf8CutLength(std::string_view text, std::size_t limit);

// Not empty, at most kMaxCaptionLength bytes, no "/" and no control character.
bool IsUsableCaption(std::string_view caption);

// The text with "/" and every control character turned into "_", cut to
// kMaxCaptionLength bytes.
std::string MakeSafeCaption(std::string_view caption);
