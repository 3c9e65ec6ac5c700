#pragma once
// Percent-encoding for what goes into an HTTP request.
//
// EncodeQueryValue is for one value (or key) of a query or of an
// "application/x-www-form-urlencoded" form. It encodes exactly what could
// change the meaning of the query or break the request: CR, LF, space, "&",
// "=", "#", "%", "+", every other control character and every byte above 127.
// All other characters stay as they are, among them "$", ",", "*", ".", ":",
// "/" and "-", so an NMEA sentence stays readable. Any server library that
// decodes its query or form gets back the original bytes.
//
// EncodeRequestPath is for a whole request path, query included, that is
// about to go into the request line. It encodes only what can never stand
// there: space, control characters, bytes above 127 and "#" (which would
// otherwise cut the rest off as a fragment). "%", "&", "=" and "?" keep
// their meaning, so a path built from encoded values is left as it is.
//
// Both write upper-case hexadecimal digits ("%0D%0A").

#include <string>
#include <string_view>

std::string EncodeQueryValue(std::string_view value);
std::string EncodeRequestPath(std::string_view path);
