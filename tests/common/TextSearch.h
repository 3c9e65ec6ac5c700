#pragma once
// Searching the texts that tests collect: logs, histories, received bytes.

#include <cstddef>
#include <string>

// How often part occurs in text, counting occurrences that do not overlap.
inline std::size_t CountOccurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    if (part.empty())
        return count;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
