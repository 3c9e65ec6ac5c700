#pragma once
// Waypoint fix sentences: eleven kinds (GDA, GDF, GDP, GLA, GLF, GLP, GOA,
// GOF, GOP, GXF, GXP) that tell at what time the vessel was at which
// waypoint and where that lies. CNmeaWaypointFix holds the fields, parses,
// composes and describes them; each kind only names its mnemonic.
//
// Threads: none of their own; an object is used by one thread at a time.

#include <string>

#include "CalendarTime.h"
#include "NmeaFieldMessage.h"
#include "NmeaPosition.h"

//   $--GLA,hhmmss.ss,llll.ll,a,yyyyy.yy,a,c--c*hh
//          1         2       3 4        5 6
class CNmeaWaypointFix : public CNmeaFieldMessage<CNmeaWaypointFix> {
public:
    // "At 02:30.15 PM, you were at waypoint WPT1 located at " + the
    // position's description + ".".
    void AppendDescription(std::string& out) const override;

    std::string m_sTime;       // 1: time at the waypoint as received
    CalendarTime m_oTime;      // 1: the same clock time on today's date
    CNmeaPosition m_oPosition; // 2-5
    std::string m_sWaypoint;   // 6

protected:
    explicit CNmeaWaypointFix(const char* mnemonic) : CNmeaFieldMessage(mnemonic) {}
};

class CNmeaGDA : public CNmeaWaypointFix {
public:
    CNmeaGDA() : CNmeaWaypointFix("GDA") {}
};

class CNmeaGDF : public CNmeaWaypointFix {
public:
    CNmeaGDF() : CNmeaWaypointFix("GDF") {}
};

class CNmeaGDP : public CNmeaWaypointFix {
public:
    CNmeaGDP() : CNmeaWaypointFix("GDP") {}
};

class CNmeaGLA : public CNmeaWaypointFix {
public:
    CNmeaGLA() : CNmeaWaypointFix("GLA") {}
};

class CNmeaGLF : public CNmeaWaypointFix {
public:
    CNmeaGLF() : CNmeaWaypointFix("GLF") {}
};

class CNmeaGLP : public CNmeaWaypointFix {
public:
    CNmeaGLP() : CNmeaWaypointFix("GLP") {}
};

class CNmeaGOA : public CNmeaWaypointFix {
public:
    CNmeaGOA() : CNmeaWaypointFix("GOA") {}
};

class CNmeaGOF : public CNmeaWaypointFix {
public:
    CNmeaGOF() : CNmeaWaypointFix("GOF") {}
};

class CNmeaGOP : public CNmeaWaypointFix {
public:
    CNmeaGOP() : CNmeaWaypointFix("GOP") {}
};

class CNmeaGXF : public CNmeaWaypointFix {
public:
    CNmeaGXF() : CNmeaWaypointFix("GXF") {}
};

class CNmeaGXP : public CNmeaWaypointFix {
public:
    CNmeaGXP() : CNmeaWaypointFix("GXP") {}
};

// The generic operations of these classes are built once, in NmeaWaypointFixSentences.cpp.
extern template class CNmeaFieldMessage<CNmeaWaypointFix>;
