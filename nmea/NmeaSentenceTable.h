#pragma once
// The sentence kinds the library knows, one factory per sentence class. The
// parser builds one object of each and finds them by their mnemonic, so a new
// kind joins the parser by one line in the table (NmeaSentenceTable.cpp).

#include <memory>
#include <span>

#include "NmeaMessage.h"

using NmeaMessageFactory = std::unique_ptr<CNmeaMessage> (*)();

std::span<const NmeaMessageFactory> NmeaSentenceKinds();
