#pragma once
// Steering commands, cross-track errors and distances or closing speeds to
// waypoints: HSC (heading steering command), RMB (recommended minimum
// navigation information), WCV (waypoint closure velocity), WDC and WDR
// (distance to a waypoint along the great circle and the rhumb line), WNC
// (distance between two waypoints), XTE (measured cross-track error) and XTR
// (cross-track error by dead reckoning). None describes itself. RMB alone
// refuses a sentence without checksum ("Missing Checksum").
//
// Unit letters are written when composing and never read. Status codes are
// "A" 1, "V" 2, else 0; directions to steer "L" 1, "R" 2, else 0, written
// back as "L", "R" or an empty field.
//
// Threads: none of their own; an object is used by one thread at a time.

#include <string>

#include "NmeaFieldMessage.h"
#include "NmeaPosition.h"

// Heading steering command.
//   $--HSC,x.x,T,x.x,M*hh
//          1   2 3   4
class CNmeaHSC : public CNmeaFieldMessage<CNmeaHSC> {
public:
    double m_dHeadingMagnetic = 0.0; // 3 (4 is "M")
    double m_dHeadingTrue = 0.0;     // 1 (2 is "T")
};

// Recommended minimum navigation information.
//   $--RMB,A,x.x,a,c--c,c--c,llll.ll,a,yyyyy.yy,a,x.x,x.x,x.x,A*hh
//          1 2   3 4    5    6       7 8        9 10  11  12  13
// Clear leaves the destination position as it is.
class CNmeaRMB : public CNmeaFieldMessage<CNmeaRMB> {
public:
    int m_nStatus = 0;                  // 1: status code of the data
    double m_dCrossTrackError = 0.0;    // 2: nautical miles
    int m_nDirectionToSteer = 0;        // 3: "L" 1, "R" 2
    std::string m_sDestination;         // 5: waypoint identifier
    std::string m_sOrigin;              // 4: waypoint identifier
    CNmeaPosition m_oDestinationPosition; // 6-9
    double m_dRange = 0.0;              // 10: to the destination, nautical miles
    double m_dBearing = 0.0;            // 11: to the destination, degrees true
    double m_dClosingVelocity = 0.0;    // 12: towards the destination, knots
    int m_nArrivalStatus = 0;           // 13: status code
};

// A value towards a waypoint: what WCV, WDC and WDR share.
//   $--WDC,x.x,N,c--c*hh
//          1   2 3
class CNmeaWaypointValue : public CNmeaFieldMessage<CNmeaWaypointValue> {
public:
    double m_dValue = 0.0; // 1: WCV the closure velocity in knots, WDC and WDR the distance in nautical miles (2 is "N")
    std::string m_sWaypoint; // 3

protected:
    explicit CNmeaWaypointValue(const char* mnemonic) : CNmeaFieldMessage(mnemonic) {}
};

// Waypoint closure velocity.
class CNmeaWCV : public CNmeaWaypointValue {
public:
    CNmeaWCV() : CNmeaWaypointValue("WCV") {}
};

// Distance to a waypoint along the great circle.
class CNmeaWDC : public CNmeaWaypointValue {
public:
    CNmeaWDC() : CNmeaWaypointValue("WDC") {}
};

// Distance to a waypoint along the rhumb line.
class CNmeaWDR : public CNmeaWaypointValue {
public:
    CNmeaWDR() : CNmeaWaypointValue("WDR") {}
};

// Distance from one waypoint to another.
//   $--WNC,x.x,N,x.x,K,c--c,c--c*hh
//          1   2 3   4 5    6
class CNmeaWNC : public CNmeaFieldMessage<CNmeaWNC> {
public:
    double m_dDistanceNauticalMiles = 0.0; // 1 (2 is "N")
    double m_dDistanceKilometres = 0.0;    // 3 (4 is "K")
    std::string m_sDestination;            // 5: "to" waypoint
    std::string m_sOrigin;                 // 6: "from" waypoint
};

// Measured cross-track error.
//   $--XTE,A,A,x.x,a,N*hh
//          1 2 3   4 5
// Clear leaves the two warnings as they are.
class CNmeaXTE : public CNmeaFieldMessage<CNmeaXTE> {
public:
    int m_nSignalStatus = 0;         // 1: status code, blink or signal-to-noise warning
    int m_nCycleLockStatus = 0;      // 2: status code, cycle lock warning
    double m_dCrossTrackError = 0.0; // 3: magnitude
    int m_nDirectionToSteer = 0;     // 4: "L" 1, "R" 2
    std::string m_sCrossTrackUnits;  // 5
};

// Cross-track error by dead reckoning.
//   $--XTR,x.x,a,N*hh
//          1   2 3
class CNmeaXTR : public CNmeaFieldMessage<CNmeaXTR> {
public:
    double m_dCrossTrackError = 0.0; // 1: nautical miles
    int m_nDirectionToSteer = 0;     // 2: "L" 1, "R" 2 (3 is "N")
};

// The generic operations of these classes are built once, in NmeaSteeringSentences.cpp.
extern template class CNmeaFieldMessage<CNmeaHSC>;
extern template class CNmeaFieldMessage<CNmeaRMB>;
extern template class CNmeaFieldMessage<CNmeaWaypointValue>;
extern template class CNmeaFieldMessage<CNmeaWNC>;
extern template class CNmeaFieldMessage<CNmeaXTE>;
extern template class CNmeaFieldMessage<CNmeaXTR>;
