#pragma once
// The hosts file: the names the machine answers itself, without a name
// server. Read on every question, so that an edit counts at once, and
// bounded: at most kMaxHostsFileBytes are read, and a line longer than
// kMaxHostsLineBytes is passed over.
//
// A line holds an address and the names that have it, the first of them the
// official name; "#" begins a comment. Names match whatever their case.
//
// Threads: any thread. Reads a local file; asks nobody.

#include <cstddef>
#include <optional>
#include <string>

#include "HostLookup.h"

inline constexpr std::size_t kMaxHostsFileBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxHostsLineBytes = 64 * 1024;

// What the hosts file at path says of name: the addresses of every line
// that lists it, in the file's order (Found with its IPv4 addresses, or
// NoIPv4Address when it has only IPv6 ones), and the official name of the
// first such line. None when no line lists the name or the file cannot be
// read.
std::optional<HostAnswer> HostsFileAnswer(const std::string& path, const std::string& name);
