#pragma once
// Sentences of the classic examples, as a receiver sends them, for the tests
// of the sentence library.

#include <string>

inline const std::string kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
inline const std::string kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
inline const std::string kWpl = "$GPWPL,4807.038,N,01131.000,E,WPTNME*5C\r\n";
