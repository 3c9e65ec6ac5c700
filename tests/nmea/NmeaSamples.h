#pragma once
// Sentences of the classic examples, as a receiver sends them, and facts
// about the sentence kinds, for the tests of the sentence library.

#include <set>
#include <string>

inline const std::string kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
inline const std::string kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
inline const std::string kWpl = "$GPWPL,4807.038,N,01131.000,E,WPTNME*5C\r\n";

// The kinds that describe themselves; every other kind gives the empty text.
inline const std::set<std::string> kDescribedKinds = {
    "AAM", "BOD", "GDA", "GDF", "GDP", "GGA", "GLA", "GLF", "GLL", "GLP", "GOA", "GOF", "GOP", "GSA", "GSV",
    "GXF", "GXP", "HCC", "HDM", "HDT", "MTA", "MTW", "RMC", "ROT", "RTE", "TEP", "VTG", "WPL", "ZDA"};

// The kinds that parse a sentence whatever its checksum.
inline const std::set<std::string> kAnyChecksumKinds = {"P", "ASD"};
