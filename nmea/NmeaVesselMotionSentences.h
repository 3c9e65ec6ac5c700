#pragma once
// A vessel's heading, turning, engines, rudders, speeds and distances: HCC
// (compass heading), OSD (own ship data), ROT (rate of turn), RPM
// (revolutions), RSA (rudder sensor angle), VBW (dual ground and water
// speed), VDR (set and drift), VHW (water speed and heading), VLW (distance
// through the water) and VPW (speed parallel to the wind). HCC and ROT
// describe themselves.
//
// Unit letters are written when composing and never read. Status codes are
// "A" 1, "V" 2, else 0; reference codes "B" 1, "M" 2, "W" 3, "R" 4, "P" 5,
// else 0, written back as their letter or an empty field.
//
// Threads: none of their own; an object is used by one thread at a time.

#include <string>

#include "NmeaFieldMessage.h"

// Heading, compass.
//   $--HCC,x.x*hh
//          1
class CNmeaHCC : public CNmeaFieldMessage<CNmeaHCC> {
public:
    // "The compass heading is  45.00 degrees."
    void AppendDescription(std::string& out) const override;

    double m_dHeading = 0.0; // 1: degrees
};

// Own ship data.
//   $--OSD,x.x,A,x.x,a,x.x,a,x.x,x.x,a*hh
//          1   2 3   4 5   6 7   8   9
class CNmeaOSD : public CNmeaFieldMessage<CNmeaOSD> {
public:
    double m_dHeading = 0.0;     // 1: degrees true
    int m_nHeadingStatus = 0;    // 2: status code
    double m_dCourse = 0.0;      // 3: degrees true
    int m_nCourseReference = 0;  // 4: reference code
    double m_dSpeed = 0.0;       // 5
    int m_nSpeedReference = 0;   // 6: reference code
    double m_dSet = 0.0;         // 7: degrees true
    double m_dDrift = 0.0;       // 8: a speed
    std::string m_sSpeedUnits;   // 9
};

// Rate of turn.
//   $--ROT,x.x,A*hh
//          1   2
class CNmeaROT : public CNmeaFieldMessage<CNmeaROT> {
public:
    // "The bow is turning to Port at a rate of  3.5 degrees per minute."
    // with a warning when the status is not "A".
    void AppendDescription(std::string& out) const override;

    double m_dRate = 0.0; // 1: degrees per minute, negative when the bow turns to port
    int m_nStatus = 0;    // 2: status code
};

// Revolutions.
//   $--RPM,a,x,x.x,x.x,A*hh
//          1 2 3   4   5
class CNmeaRPM : public CNmeaFieldMessage<CNmeaRPM> {
public:
    std::string m_sSource; // 1: "S" shaft or "E" engine, as received
    int m_nNumber = 0;     // 2: engine or shaft number
    double m_dSpeed = 0.0; // 3: revolutions per minute
    double m_dPitch = 0.0; // 4: percent of the maximum
    int m_nStatus = 0;     // 5: status code
};

// Rudder sensor angle.
//   $--RSA,x.x,A,x.x,A*hh
//          1   2 3   4
class CNmeaRSA : public CNmeaFieldMessage<CNmeaRSA> {
public:
    double m_dStarboard = 0.0;  // 1: starboard (or single) rudder sensor
    int m_nStarboardStatus = 0; // 2: status code
    double m_dPort = 0.0;       // 3: port rudder sensor
    int m_nPortStatus = 0;      // 4: status code
};

// Dual ground and water speed.
//   $--VBW,x.x,x.x,A,x.x,x.x,A*hh
//          1   2   3 4   5   6
class CNmeaVBW : public CNmeaFieldMessage<CNmeaVBW> {
public:
    double m_dWaterLongitudinal = 0.0; // 1
    double m_dWaterTransverse = 0.0;   // 2
    int m_nWaterStatus = 0;            // 3: status code
    double m_dGroundLongitudinal = 0.0; // 4
    double m_dGroundTransverse = 0.0;  // 5
    int m_nGroundStatus = 0;           // 6: status code
};

// Set and drift.
//   $--VDR,x.x,T,x.x,M,x.x,N*hh
//          1   2 3   4 5   6
class CNmeaVDR : public CNmeaFieldMessage<CNmeaVDR> {
public:
    double m_dDirectionTrue = 0.0;     // 1 (2 is "T")
    double m_dDirectionMagnetic = 0.0; // 3 (4 is "M")
    double m_dSpeed = 0.0;             // 5: knots (6 is "N")
};

// Water speed and heading.
//   $--VHW,x.x,T,x.x,M,x.x,N,x.x,K*hh
//          1   2 3   4 5   6 7   8
class CNmeaVHW : public CNmeaFieldMessage<CNmeaVHW> {
public:
    double m_dHeadingTrue = 0.0;     // 1 (2 is "T")
    double m_dHeadingMagnetic = 0.0; // 3 (4 is "M")
    double m_dSpeedKnots = 0.0;      // 5 (6 is "N")
    double m_dSpeedKmh = 0.0;        // 7: kilometres per hour (8 is "K")
};

// Distance travelled through the water.
//   $--VLW,x.x,N,x.x,N*hh
//          1   2 3   4
class CNmeaVLW : public CNmeaFieldMessage<CNmeaVLW> {
public:
    double m_dTotal = 0.0;      // 1: cumulative, nautical miles (2 is "N")
    double m_dSinceReset = 0.0; // 3: nautical miles (4 is "N")
};

// Speed parallel to the wind.
//   $--VPW,x.x,N,x.x,M*hh
//          1   2 3   4
class CNmeaVPW : public CNmeaFieldMessage<CNmeaVPW> {
public:
    double m_dSpeedKnots = 0.0;          // 1 (2 is "N")
    double m_dSpeedMetresPerSecond = 0.0; // 3 (4 is "M")
};

// The generic operations of these classes are built once, in NmeaVesselMotionSentences.cpp.
extern template class CNmeaFieldMessage<CNmeaHCC>;
extern template class CNmeaFieldMessage<CNmeaOSD>;
extern template class CNmeaFieldMessage<CNmeaROT>;
extern template class CNmeaFieldMessage<CNmeaRPM>;
extern template class CNmeaFieldMessage<CNmeaRSA>;
extern template class CNmeaFieldMessage<CNmeaVBW>;
extern template class CNmeaFieldMessage<CNmeaVDR>;
extern template class CNmeaFieldMessage<CNmeaVHW>;
extern template class CNmeaFieldMessage<CNmeaVLW>;
extern template class CNmeaFieldMessage<CNmeaVPW>;
