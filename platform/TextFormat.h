#pragma once
// printf-style formatting and number reading that ignore the process locale.
// The GUI toolkit may switch LC_NUMERIC; NMEA text must always use "." and
// plain ASCII digits, so every conversion here runs in the "C" locale.

#include <cstdarg>
#include <string>
#include <string_view>

// Formats like snprintf and returns the whole result, whatever its length.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StringFormatV(const char* format, va_list args);

// Appending numbers to a text without the locale machinery or a temporary
// string: the same characters as printf's "%*.*f" (width, precision) and
// "%d" give in the "C" locale, for every value (negative zero, NaN and the
// infinities included). A width pads with blanks on the left.
void AppendFixed(std::string& out, double value, int precision, int width = 0);
void AppendInt(std::string& out, long long value, int width = 0);

// Like atof: leading blanks skipped, conversion stops at the first character
// that cannot continue a number; 0.0 when nothing can be read.
double TextToDouble(const char* text);

// Like atoi, but a value outside the int range saturates to INT_MIN/INT_MAX.
int TextToInt(const char* text);
int TextToInt(std::string_view text);

// Reads a whole number as strtoll does in the "C" locale, from a text without
// a terminator: blanks, an optional sign, then the decimal digits up to the
// first other character (the rest of the text is ignored). False, with value
// 0, when no digit follows the blanks and the sign. A number beyond the
// 64-bit range stays at the largest (or smallest) value.
bool ReadLeadingInteger(std::string_view text, long long& value);

// Like sscanf("%lx"): leading blanks, an optional sign and an optional "0x"
// prefix, then hexadecimal digits of either case; 0 when no digit can be read.
// A value beyond the unsigned long range saturates.
unsigned long TextToHex(std::string_view text);
