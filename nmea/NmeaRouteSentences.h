#pragma once
// Route and waypoint location sentences: RTE (a route as a list of waypoint
// identifiers) and WPL (the location of one waypoint).

#include <string>
#include <vector>

#include "NmeaMessage.h"
#include "NmeaPosition.h"

// RTE cannot be assigned.
class CNmeaRTE : public CNmeaMessage {
public:
    CNmeaRTE();

    void Clear() override;
    // Each parse holds only the waypoints of its own sentence: fields 5 up to
    // the last data field.
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    int Compose(CNmeaSentence& sentence) const override;

    double m_dTotalMessages;               // 1
    double m_dMessageNumber;               // 2
    int m_nRouteType;                      // 3: 1 "c" complete, 2 "w" working, 0 anything else
    std::string m_sRouteId;                // 4
    std::vector<std::string> m_asWaypoints; // 5 ...
};

class CNmeaWPL : public CNmeaMessage {
public:
    CNmeaWPL();

    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaWPL& Assign(const CNmeaWPL& other);

    CNmeaPosition m_oPosition; // 1-4
    std::string m_sName;       // 5: waypoint name
};
