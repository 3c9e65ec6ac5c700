#pragma once
// Data of the older radio-navigation systems: DCN (Decca position), GLC and
// LCD (Loran-C time differences and signal data), GTD (position in time
// differences), GXA (TRANSIT position), OLN (Omega lane numbers), RMA
// (recommended minimum Loran-C data), TEP (TRANSIT satellite predicted
// elevation) and TRF (TRANSIT fix data), with their field groups
// CNmeaLineOfPosition, CNmeaTimeDifference, CNmeaSignalPair and
// CNmeaLanePair. Only TEP describes itself. RMA alone refuses a sentence
// without checksum ("Missing Checksum").
//
// Unit letters are written when composing and never read. Status codes are
// "A" 1, "V" 2, else 0; east/west codes "E" 1, "W" 2, else 0.
//
// Threads: none of their own; an object is used by one thread at a time.

#include <array>
#include <cstdint>
#include <string>

#include "CalendarTime.h"
#include "NmeaFieldMessage.h"
#include "NmeaPosition.h"

// One Decca line of position, three fields of DCN.
//   c--c,x.x,A
//   +0   +1  +2
class CNmeaLineOfPosition : public CNmeaFieldGroup<CNmeaLineOfPosition> {
public:
    std::string m_sZone;            // +0: zone identifier
    double m_dLine = 0.0;           // +1: line of position
    int m_nMasterLineStatus = 0;    // +2: status code
};

// One Loran-C time difference with its signal status, two fields of GLC.
//   x.x,a
//   +0  +1
class CNmeaTimeDifference : public CNmeaFieldGroup<CNmeaTimeDifference> {
public:
    double m_dTimeDifference = 0.0; // +0: microseconds
    int m_nSignalStatus = 0;        // +1: "A" 1 valid, "B" 2 blink, "C" 3 cycle, "S" 4 signal-to-noise warning
};

// One Loran-C station's signal data, two fields of LCD.
//   xxx,xxx
//   +0  +1
class CNmeaSignalPair : public CNmeaFieldGroup<CNmeaSignalPair> {
public:
    int m_nSignalToNoise = 0;       // +0
    int m_nEnvelopeToCycle = 0;     // +1: envelope-to-cycle discrepancy
};

// One Omega station pair, three fields of OLN.
//   aa,xxx,xxx
//   +0 +1  +2
class CNmeaLanePair : public CNmeaFieldGroup<CNmeaLanePair> {
public:
    std::string m_sPair;            // +0: station pair identifier
    int m_nLane1 = 0;               // +1
    int m_nLane2 = 0;               // +2
};

// Decca position.
//   $--DCN,xx,cc,x.x,A,cc,x.x,A,cc,x.x,A,A,A,A,x.x,N,x*hh
//          1  2  3   4 5  6   7 8  9   10 11 12 13 14 15 16
class CNmeaDCN : public CNmeaFieldMessage<CNmeaDCN> {
public:
    int m_nChain = 0;                   // 1: chain identifier
    CNmeaLineOfPosition m_oRed;         // 2-4
    CNmeaLineOfPosition m_oGreen;       // 5-7
    CNmeaLineOfPosition m_oPurple;      // 8-10
    int m_nRedUse = 0;                  // 11: status code, red line used for navigation
    int m_nGreenUse = 0;                // 12: status code
    int m_nPurpleUse = 0;               // 13: status code
    double m_dUncertainty = 0.0;        // 14: nautical miles (15 is "N")
    int m_nFixBasis = 0;                // 16: 1 normal pattern, 2 lane identification pattern,
                                        //     3 lane identification transmissions, else 0
};

// Geographic position, Loran-C.
//   $--GLC,xxxx,x.x,a,x.x,a,x.x,a,x.x,a,x.x,a,x.x,a*hh
//          1    2   3 4   5 6   7 8   9 10  11 12  13
class CNmeaGLC : public CNmeaFieldMessage<CNmeaGLC> {
public:
    int m_nInterval = 0;                               // 1: group repetition interval, tens of microseconds
    CNmeaTimeDifference m_oMaster;                     // 2-3: master time of arrival
    std::array<CNmeaTimeDifference, 5> m_aDifferences; // 4-13: time differences 1 to 5
};

// Loran-C signal data.
//   $--LCD,xxxx,xxx,xxx,xxx,xxx,xxx,xxx,xxx,xxx,xxx,xxx,xxx,xxx*hh
//          1    2   3   4   5   6   7   8   9   10  11  12  13
class CNmeaLCD : public CNmeaFieldMessage<CNmeaLCD> {
public:
    int m_nInterval = 0;                       // 1: group repetition interval
    CNmeaSignalPair m_oMaster;                 // 2-3
    std::array<CNmeaSignalPair, 5> m_aSignals; // 4-13: time differences 1 to 5
};

// Geographic location in time differences, kept as received.
//   $--GTD,x.x,x.x,x.x,x.x,x.x*hh
//          1   2   3   4   5
class CNmeaGTD : public CNmeaFieldMessage<CNmeaGTD> {
public:
    std::string m_sDifference1; // 1
    std::string m_sDifference2; // 2
    std::string m_sDifference3; // 3
    std::string m_sDifference4; // 4
    std::string m_sDifference5; // 5
};

// TRANSIT position.
//   $--GXA,hhmmss.ss,llll.ll,a,yyyyy.yy,a,c--c,X*hh
//          1         2       3 4        5 6    7
class CNmeaGXA : public CNmeaFieldMessage<CNmeaGXA> {
public:
    std::string m_sTime;        // 1: time of the fix as received
    CalendarTime m_oTime;       // 1: the same clock time on today's date
    CNmeaPosition m_oPosition;  // 2-5
    std::string m_sWaypoint;    // 6
    uint16_t m_nSatellite = 0;  // 7: the low 16 bits of the satellite number
};

// Omega lane numbers.
//   $--OLN,aa,xxx,xxx,aa,xxx,xxx,aa,xxx,xxx*hh
//          1  2   3   4  5   6   7  8   9
class CNmeaOLN : public CNmeaFieldMessage<CNmeaOLN> {
public:
    std::array<CNmeaLanePair, 3> m_aPairs; // 1-3, 4-6, 7-9
};

// Recommended minimum Loran-C data.
//   $--RMA,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,x.x,x.x,x.x,a*hh
//          1 2       3 4        5 6   7   8   9   10  11
class CNmeaRMA : public CNmeaFieldMessage<CNmeaRMA> {
public:
    int m_nStatus = 0;               // 1: status code
    CNmeaPosition m_oPosition;       // 2-5
    double m_dTimeDifferenceA = 0.0; // 6: microseconds
    double m_dTimeDifferenceB = 0.0; // 7: microseconds
    double m_dSpeed = 0.0;           // 8: over ground, knots
    double m_dTrack = 0.0;           // 9: made good, degrees true
    double m_dVariation = 0.0;       // 10: magnetic variation, degrees
    int m_nVariationDirection = 0;   // 11: east/west code
};

// TRANSIT satellite predicted elevation.
//   $--TEP,x.x,D*hh
//          1   2
class CNmeaTEP : public CNmeaFieldMessage<CNmeaTEP> {
public:
    // "TRANSIT satellite predicted elevation is   5.00 degrees."
    void AppendDescription(std::string& out) const override;

    double m_dElevation = 0.0; // 1: degrees (2 is "D")
};

// TRANSIT fix data.
//   $--TRF,hhmmss.ss,xxxxxx,llll.ll,a,yyyyy.yy,a,x.x,x.x,x.x,x.x,xxx,A*hh
//          1         2      3       4 5        6 7   8   9   10  11  12
class CNmeaTRF : public CNmeaFieldMessage<CNmeaTRF> {
public:
    std::string m_sTime;              // 1: time of the fix as received
    CalendarTime m_oTime;             // 1: the same clock time on today's date
    std::string m_sDate;              // 2: ddmmyy as received
    CNmeaPosition m_oPosition;        // 3-6
    double m_dElevation = 0.0;        // 7: elevation angle
    double m_dIterations = 0.0;       // 8: number of iterations
    double m_dDopplerIntervals = 0.0; // 9: number of Doppler intervals
    double m_dUpdateDistance = 0.0;   // 10: nautical miles
    double m_dSatellite = 0.0;        // 11: satellite identifier, a whole number
    int m_nValidity = 0;              // 12: status code of the data
};

// The generic operations of these classes are built once, in NmeaRadioNavigationSentences.cpp.
extern template class CNmeaFieldGroup<CNmeaLineOfPosition>;
extern template class CNmeaFieldGroup<CNmeaTimeDifference>;
extern template class CNmeaFieldGroup<CNmeaSignalPair>;
extern template class CNmeaFieldGroup<CNmeaLanePair>;
extern template class CNmeaFieldMessage<CNmeaDCN>;
extern template class CNmeaFieldMessage<CNmeaGLC>;
extern template class CNmeaFieldMessage<CNmeaLCD>;
extern template class CNmeaFieldMessage<CNmeaGTD>;
extern template class CNmeaFieldMessage<CNmeaGXA>;
extern template class CNmeaFieldMessage<CNmeaOLN>;
extern template class CNmeaFieldMessage<CNmeaRMA>;
extern template class CNmeaFieldMessage<CNmeaTEP>;
extern template class CNmeaFieldMessage<CNmeaTRF>;
