#pragma once
// The rules of the "Set Positions" dialogs: a coordinate is entered as a
// magnitude and a hemisphere ("N"/"S" for a latitude, "E"/"W" for a
// longitude), in decimal degrees or in whole degrees, minutes and seconds.
//
// Threads: plain functions; any thread.
//
// This code needs no window toolkit.

#include <string>

#include "GreatCircle.h"

enum class CoordinateKind { Latitude, Longitude };

// A signed coordinate as the dialogs show it: the magnitude, and whether the
// southern or western hemisphere is chosen (a value below 0; 0 shows "N" or
// "E").
struct DecimalEntry {
    double magnitude = 0.0;
    bool negative = false;
};
DecimalEntry ToDecimalEntry(double value);

// The same in whole degrees, minutes and seconds, split as the position
// texts are (the value printed with twelve decimals, each part truncated):
// -33.8568 gives "S" 33 51 24; 89.99999999999999 gives 90 0 0.
struct DmsEntry {
    DmsParts parts;
    bool negative = false;
};
DmsEntry ToDmsEntry(double value);

// The signed value of an entry: the magnitude, negated for "S" or "W".
double FromDecimalEntry(double magnitude, bool negative);
// degrees + minutes / 60 + seconds / 3600, negated for "S" or "W".
double FromDmsEntry(int degrees, int minutes, int seconds, bool negative);

// Why degrees, minutes and seconds cannot be taken, or an empty text: the
// minutes and seconds must be 0 to 59, none may be negative, and the whole
// value may not pass 90 for a latitude or 180 for a longitude. The text
// names the coordinate ("Start Latitude" and so on) by its label.
std::string DmsEntryError(const std::string& label, CoordinateKind kind, int degrees, int minutes, int seconds);
