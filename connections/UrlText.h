#pragma once
// Small helpers for the server texts the user types for an HTTP connection.
//
// A server text may carry a user name and a password ("user:password@host").
// They are used for the request but never shown or logged: every text meant
// for the status bar, the HTTP status or the activity history takes the
// server through RemoveUrlUserInfo first.

#include <string>
#include <string_view>

// The URL without its user part: the text before the last "@" of the
// host-and-port part (the same part SplitUrl reads the user and password
// from), together with that "@". A scheme in front stays; a URL without a
// user part comes back unchanged.
//   "http://bob:secret@host:8080/p"  -> "http://host:8080/p"
//   "bob:secret@host"                -> "host"
//   "host/form?mail=a@b"             -> unchanged
std::string RemoveUrlUserInfo(std::string_view url);

// Whether the text begins with a scheme and "://", in any case: "http://",
// "HTTP://", "https://", "ftp://". A scheme is a letter followed by
// letters, digits, "+", "-" or ".".
bool HasUrlScheme(std::string_view url);
