#pragma once
// Small helpers for the server texts the user types for an HTTP connection.
//
// A server text may carry a user name and a password ("user:password@host").
// They are used for the request but never shown or logged: every text meant
// for the status bar, the HTTP status or the activity history takes the
// server through RemoveUrlUserInfo first.
//
// HttpPageUrl is the one place where a server text and a page are joined:
// the connection's set-up and its POST ask for that URL, a GET asks for the
// same path on the server, and every text that names the page names it.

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

// The URL of a page on a server as the requests ask for it: the server text,
// then the page, with one "/" between them, which the server text or the
// page brings itself when it ends or begins with one (a request path always
// begins with "/").
//   "host:8080", "/mypage.php"  -> "host:8080/mypage.php"
//   "host:8080", "mypage.php"   -> "host:8080/mypage.php"
//   "host:8080/", "/mypage.php" -> "host:8080/mypage.php"
std::string HttpPageUrl(std::string_view server, std::string_view page);
