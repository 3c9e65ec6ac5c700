#pragma once
// Recovery of a damaged connection configuration file: when tinyxml2 refuses
// the document as a whole, a forward scan over its markup of our own still
// tells the connection elements below the "connections" root apart, so that
// each can be read on its own and the good ones are not lost with the bad.
// The scan knows tags, comments, CDATA sections, processing instructions and
// declarations (with an internal subset in []); it checks nothing else. It
// is linear in the length of the text, whatever the text holds: each
// character is looked at a bounded number of times, and nesting is counted,
// not recursed into.
//
// The same scan counts the attributes of each tag. tinyxml2 compares each
// attribute of an element with all those before it, so a tag of very many
// attributes takes it time that grows with their square (40000 of them, a
// 390 KB file, take seconds): such a text is not handed to it.
//
// Threads: a plain function on its arguments.

#include <cstddef>
#include <functional>
#include <string_view>

// One element below the root of a damaged document.
struct RecoveredElement {
    std::string_view m_sName; // as its start tag spells it: maybe empty or not a valid name
    std::string_view m_sText; // from its start tag to the end of its end tag
    int m_nLine = 1;          // the line its start tag is on, from 1
    bool m_bComplete = true;  // false: the text ends inside it, and m_sText runs to the end
    std::size_t m_nMostAttributes = 0; // the most attributes one of its tags holds
};

// More attributes than this in one tag keep a text from tinyxml2. The file
// itself has none.
inline constexpr std::size_t kMaxTagAttributes = 64;

// Hands the elements below the root of the damaged document text to
// onElement, in order. Nothing is handed unless the first tag is a
// "connections" start tag. The walk ends at an end tag at the root's level,
// at the end of the text, or after an element that the text ends inside.
void ForEachRecoveredElement(std::string_view text, const std::function<void(const RecoveredElement&)>& onElement);

// The most attributes that one tag of the text holds (each quoted value in a
// tag counts as one).
std::size_t MostAttributesInOneTag(std::string_view text);
