#pragma once
// What a navigation receiver says about the active waypoint: AAM (arrival
// alarm), APB (autopilot sentence "B"), BEC, BWC and BWR (bearing and
// distance to a waypoint by dead reckoning, great circle and rhumb line),
// BOD and BWW (bearing from one waypoint to another). AAM and BOD describe
// themselves; the others give the empty description.
//
// Unit and reference letters that never change ("T", "M", "N") are written
// when composing and never read. Status codes are "A" 1, "V" 2, else 0;
// directions to steer "L" 1, "R" 2, else 0.
//
// Threads: none of their own; an object is used by one thread at a time.

#include <string>

#include "CalendarTime.h"
#include "NmeaFieldMessage.h"
#include "NmeaPosition.h"

// Waypoint arrival alarm.
//   $--AAM,A,A,x.x,N,c--c*hh
//          1 2 3   4 5
class CNmeaAAM : public CNmeaFieldMessage<CNmeaAAM> {
public:
    void AppendDescription(std::string& out) const override;

    int m_nArrivalCircleEntered = 0; // 1: status code
    int m_nPerpendicularPassed = 0;  // 2: status code
    double m_dArrivalRadius = 0.0;   // 3: nautical miles (4 is "N")
    std::string m_sWaypoint;         // 5
};

// Heading and track controller (autopilot) sentence "B".
//   $--APB,A,A,x.x,a,N,A,A,x.x,a,c--c,x.x,a,x.x,a*hh
//          1 2 3   4 5 6 7 8   9 10   11  12 13  14
// Clear leaves the two warnings, the bearings, the heading and their
// references as they are.
class CNmeaAPB : public CNmeaFieldMessage<CNmeaAPB> {
public:
    int m_nSignalStatus = 0;                 // 1: status code, blink or signal-to-noise warning
    int m_nCycleLockStatus = 0;              // 2: status code, cycle lock warning
    double m_dCrossTrackError = 0.0;         // 3: magnitude
    int m_nDirectionToSteer = 0;             // 4: "L" 1, "R" 2
    std::string m_sCrossTrackUnits;          // 5
    int m_nArrivalCircleEntered = 0;         // 6: status code
    int m_nPerpendicularPassed = 0;          // 7: status code
    double m_dBearingOriginToDestination = 0.0; // 8: degrees
    std::string m_sBearingOriginReference;   // 9: "M" or "T" as received
    std::string m_sDestination;              // 10: waypoint identifier
    double m_dBearingToDestination = 0.0;    // 11: from the present position, degrees
    std::string m_sBearingToDestinationReference; // 12
    double m_dHeadingToSteer = 0.0;          // 13: degrees
    std::string m_sHeadingToSteerReference;  // 14
};

// Bearing and distance to a waypoint: what BEC, BWC and BWR share.
//   $--BWC,hhmmss.ss,llll.ll,a,yyyyy.yy,a,x.x,T,x.x,M,x.x,N,c--c*hh
//          1         2       3 4        5 6   7 8   9 10  11 12
// Clear leaves the calendar time and the position as they are.
class CNmeaWaypointBearing : public CNmeaFieldMessage<CNmeaWaypointBearing> {
public:
    std::string m_sTime;             // 1: time of the observation as received
    CalendarTime m_oTime;            // 1: the same clock time on today's date
    CNmeaPosition m_oPosition;       // 2-5: the waypoint
    double m_dBearingTrue = 0.0;     // 6 (7 is "T")
    double m_dBearingMagnetic = 0.0; // 8 (9 is "M")
    double m_dDistance = 0.0;        // 10: nautical miles (11 is "N")
    std::string m_sWaypoint;         // 12

protected:
    explicit CNmeaWaypointBearing(const char* mnemonic) : CNmeaFieldMessage(mnemonic) {}
};

// Bearing and distance to a waypoint by dead reckoning. Cannot be assigned.
class CNmeaBEC : public CNmeaWaypointBearing {
public:
    CNmeaBEC() : CNmeaWaypointBearing("BEC") {}
    CNmeaBEC& Assign(const CNmeaBEC&) = delete;
};

// Bearing and distance to a waypoint along the great circle. Cannot be assigned.
class CNmeaBWC : public CNmeaWaypointBearing {
public:
    CNmeaBWC() : CNmeaWaypointBearing("BWC") {}
    CNmeaBWC& Assign(const CNmeaBWC&) = delete;
};

// Bearing and distance to a waypoint along the rhumb line.
class CNmeaBWR : public CNmeaWaypointBearing {
public:
    CNmeaBWR() : CNmeaWaypointBearing("BWR") {}
};

// Bearing from one waypoint to another: what BOD and BWW share.
//   $--BOD,x.x,T,x.x,M,c--c,c--c*hh
//          1   2 3   4 5    6
class CNmeaWaypointPairBearing : public CNmeaFieldMessage<CNmeaWaypointPairBearing> {
public:
    double m_dBearingTrue = 0.0;     // 1 (2 is "T")
    double m_dBearingMagnetic = 0.0; // 3 (4 is "M")
    std::string m_sDestination;      // 5: "to" waypoint
    std::string m_sOrigin;           // 6: "from" waypoint

protected:
    explicit CNmeaWaypointPairBearing(const char* mnemonic) : CNmeaFieldMessage(mnemonic) {}
};

// Bearing from origin to destination.
class CNmeaBOD : public CNmeaWaypointPairBearing {
public:
    CNmeaBOD() : CNmeaWaypointPairBearing("BOD") {}
    void AppendDescription(std::string& out) const override;
};

// Bearing from waypoint to waypoint.
class CNmeaBWW : public CNmeaWaypointPairBearing {
public:
    CNmeaBWW() : CNmeaWaypointPairBearing("BWW") {}
};

// The generic operations of these classes are built once, in NmeaBearingSentences.cpp.
extern template class CNmeaFieldMessage<CNmeaAAM>;
extern template class CNmeaFieldMessage<CNmeaAPB>;
extern template class CNmeaFieldMessage<CNmeaWaypointBearing>;
extern template class CNmeaFieldMessage<CNmeaWaypointPairBearing>;
