#pragma once
// Data of other shipboard equipment: ALM (GPS almanac), ASD (autopilot
// system data, accepted but not read), FSI (frequency set of a radio), IMA
// (vessel identification), RSD (radar system data), SFI (scanning
// frequencies), STN (multiple data identifier) and TTM (tracked target), with
// the field groups CNmeaFrequencyMode (SFI) and CNmeaRsdData (RSD). None
// describes itself.
//
// Threads: none of their own; an object is used by one thread at a time.

#include <array>
#include <cstdint>
#include <string>

#include "NmeaFieldMessage.h"
#include "NmeaPosition.h"

// GPS almanac data of one satellite. Fields 5 to 15 are hexadecimal; 16-bit
// values keep the low 16 bits of what the field holds. Cannot be assigned.
//   $--ALM,x.x,x.x,xx,x.x,hh,hhhh,hh,hhhh,hhhh,hhhhhh,hhhhhh,hhhhhh,hhhhhh,hhh,hhh*hh
//          1   2   3  4   5  6    7  8    9    10     11     12     13     14  15
class CNmeaALM : public CNmeaFieldMessage<CNmeaALM> {
public:
    CNmeaALM& Assign(const CNmeaALM&) = delete;

    uint16_t m_nTotalSentences = 0;        // 1
    uint16_t m_nSentenceNumber = 0;        // 2
    uint16_t m_nPrn = 0;                   // 3: satellite PRN number
    uint16_t m_nWeek = 0;                  // 4: GPS week number
    uint16_t m_nHealth = 0;                // 5
    uint16_t m_nEccentricity = 0;          // 6
    uint16_t m_nReferenceTime = 0;         // 7: almanac reference time
    uint16_t m_nInclination = 0;           // 8: inclination angle
    uint16_t m_nRightAscensionRate = 0;    // 9: rate of right ascension
    uint32_t m_nSemiMajorAxisRoot = 0;     // 10: root of the semi-major axis
    uint32_t m_nPerigee = 0;               // 11: argument of perigee
    uint32_t m_nAscensionNodeLongitude = 0; // 12: longitude of the ascension node
    uint32_t m_nMeanAnomaly = 0;           // 13
    uint16_t m_nClockF0 = 0;               // 14: clock parameter
    uint16_t m_nClockF1 = 0;               // 15: clock parameter
};

// Autopilot system data: any sentence of this kind parses, whatever its
// fields and checksum, and composes without fields. Cannot be assigned.
//   $--ASD,...*hh
class CNmeaASD : public CNmeaFieldMessage<CNmeaASD> {
public:
    CNmeaASD& Assign(const CNmeaASD&) = delete;
};

// Frequency set information of a radio.
//   $--FSI,xxxxxx,xxxxxx,c,x*hh
//          1      2      3 4
class CNmeaFSI : public CNmeaFieldMessage<CNmeaFSI> {
public:
    double m_dTransmitFrequency = 0.0; // 1
    double m_dReceiveFrequency = 0.0;  // 2
    int m_nMode = 0;                   // 3: communications-mode letter as its character code
    int16_t m_nPowerLevel = 0;         // 4: the low 16 bits, signed
};

// Vessel identification.
//   $--IMA,aaaaaaaaaaaa,aaaxxxx,llll.ll,a,yyyyy.yy,a,x.x,T,x.x,M,x.x,N*hh
//          1            2       3       4 5        6 7   8 9   10 11 12
// Clear leaves the position as it is.
class CNmeaIMA : public CNmeaFieldMessage<CNmeaIMA> {
public:
    std::string m_sVesselName;       // 1
    std::string m_sCallSign;         // 2
    CNmeaPosition m_oPosition;       // 3-6
    double m_dHeadingTrue = 0.0;     // 7 (8 is "T")
    double m_dHeadingMagnetic = 0.0; // 9 (10 is "M")
    double m_dSpeed = 0.0;           // 11: knots (12 is "N")
};

// One radar origin with its markers, four fields of RSD.
//   x.x,x.x,x.x,x.x
//   +0  +1  +2  +3
class CNmeaRsdData : public CNmeaFieldGroup<CNmeaRsdData> {
public:
    double m_dOriginRange = 0.0;         // +0
    double m_dOriginBearing = 0.0;       // +1: degrees
    double m_dVariableRangeMarker = 0.0; // +2
    double m_dBearingLine = 0.0;         // +3: electronic bearing line, degrees
};

// Radar system data.
//   $--RSD,x.x,x.x,x.x,x.x,x.x,x.x,x.x,x.x,x.x,x.x,x.x,a,a*hh
//          1   2   3   4   5   6   7   8   9   10  11  12 13
class CNmeaRSD : public CNmeaFieldMessage<CNmeaRSD> {
public:
    CNmeaRsdData m_oOrigin1;        // 1-4
    CNmeaRsdData m_oOrigin2;        // 5-8
    double m_dCursorRange = 0.0;    // 9: from own ship
    double m_dCursorBearing = 0.0;  // 10: degrees
    double m_dRangeScale = 0.0;     // 11: in use
    std::string m_sRangeUnits;      // 12
    int m_nDisplayRotation = 0;     // 13: "C" 1 course-up, "H" 2 head-up, "N" 3 north-up
};

// One scanned frequency with its communications mode, two fields of SFI.
//   xxxxxx,c
//   +0     +1
class CNmeaFrequencyMode : public CNmeaFieldGroup<CNmeaFrequencyMode> {
public:
    double m_dFrequency = 0.0; // +0
    int m_nMode = 0;           // +1: communications-mode letter as its character code
};

// Scanning frequency information: up to six frequency and mode pairs.
//   $--SFI,x.x,x.x,xxxxxx,c,...,xxxxxx,c*hh
//          1   2   3      4     3+2i   4+2i
class CNmeaSFI : public CNmeaFieldMessage<CNmeaSFI> {
public:
    static constexpr int kEntries = 6;

    // Reads the pairs the sentence holds whole, into the first entries, and
    // clears the others. Pairs beyond the sixth are ignored; an odd last
    // field is not read.
    int Parse(const CNmeaSentence& sentence) override;

    double m_dTotalSentences = 0.0; // 1
    double m_dSentenceNumber = 0.0; // 2
    std::array<CNmeaFrequencyMode, kEntries> m_aEntries; // 3 and following; all six are composed
};

// Multiple data identifier: the number of the talker of the next sentences.
//   $--STN,xx*hh
//          1
class CNmeaSTN : public CNmeaFieldMessage<CNmeaSTN> {
public:
    int m_nTalkerNumber = 0; // 1
};

// Tracked target message.
//   $--TTM,xx,x.x,x.x,a,x.x,x.x,a,x.x,x.x,a,c--c,a,a*hh
//          1  2   3   4 5   6   7 8   9   10 11  12 13
// Clear leaves the reference target as it is.
class CNmeaTTM : public CNmeaFieldMessage<CNmeaTTM> {
public:
    int m_nTarget = 0;               // 1: target number
    double m_dDistance = 0.0;        // 2: from own ship
    double m_dBearing = 0.0;         // 3: from own ship, degrees
    std::string m_sBearingReference; // 4: "T" or "R" as received
    double m_dSpeed = 0.0;           // 5
    double m_dCourse = 0.0;          // 6: degrees
    std::string m_sCourseReference;  // 7
    double m_dCpaDistance = 0.0;     // 8: distance of the closest point of approach
    double m_dCpaTime = 0.0;         // 9: time to the closest point of approach, minutes
    std::string m_sUnits;            // 10: speed and distance units
    std::string m_sName;             // 11: target name
    int m_nStatus = 0;               // 12: "L" 1 lost, "Q" 2 being acquired, "T" 3 tracked
    std::string m_sReferenceTarget;  // 13
};

// The generic operations of these classes are built once, in NmeaEquipmentSentences.cpp.
extern template class CNmeaFieldMessage<CNmeaALM>;
extern template class CNmeaFieldMessage<CNmeaASD>;
extern template class CNmeaFieldMessage<CNmeaFSI>;
extern template class CNmeaFieldMessage<CNmeaIMA>;
extern template class CNmeaFieldGroup<CNmeaRsdData>;
extern template class CNmeaFieldMessage<CNmeaRSD>;
extern template class CNmeaFieldGroup<CNmeaFrequencyMode>;
extern template class CNmeaFieldMessage<CNmeaSFI>;
extern template class CNmeaFieldMessage<CNmeaSTN>;
extern template class CNmeaFieldMessage<CNmeaTTM>;
