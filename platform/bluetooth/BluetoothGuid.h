#pragma once
// Service class identifiers written as a GUID between braces:
// "{B62C4E8D-62CC-404B-BBBF-BF3E3BBB1374}", hexadecimal digits of either case
// in groups of 8, 4, 4, 4 and 12 joined by hyphens.

#include <string>
#include <string_view>

// True when `text` is such a GUID; `uuid` then receives it without braces
// in lower case ("b62c4e8d-62cc-404b-bbbf-bf3e3bbb1374"), the form BlueZ reads.
bool ParseBracedGuid(std::string_view text, std::string& uuid);
