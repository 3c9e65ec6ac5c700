#pragma once
// Depth, weather and transducer readings: DBT (depth below transducer), DPT
// (depth), MHU (humidity), MTA and MTW (air and water temperature), MWV
// (wind speed and angle), VWE (wind track efficiency) and XDR (transducer
// measurements, a list of CNmeaTransducerMeasurement groups). MTA and MTW
// describe themselves.
//
// Unit letters are written when composing and never read, unless a member
// keeps them.
//
// Threads: none of their own; an object is used by one thread at a time.

#include <cstddef>
#include <string>
#include <vector>

#include "NmeaFieldMessage.h"

// Depth below transducer. Cannot be assigned.
//   $--DBT,x.x,f,x.x,M,x.x,F*hh
//          1   2 3   4 5   6
class CNmeaDBT : public CNmeaFieldMessage<CNmeaDBT> {
public:
    CNmeaDBT& Assign(const CNmeaDBT&) = delete;

    double m_dFeet = 0.0;    // 1 (2 is "f")
    double m_dMetres = 0.0;  // 3 (4 is "M")
    double m_dFathoms = 0.0; // 5 (6 is "F")
};

// Depth.
//   $--DPT,x.x,x.x*hh
//          1   2
class CNmeaDPT : public CNmeaFieldMessage<CNmeaDPT> {
public:
    double m_dDepth = 0.0;  // 1: metres
    double m_dOffset = 0.0; // 2: transducer offset, metres
};

// Humidity.
//   $--MHU,x.x,x.x,x.x,C*hh
//          1   2   3   4
class CNmeaMHU : public CNmeaFieldMessage<CNmeaMHU> {
public:
    double m_dRelative = 0.0; // 1: percent
    double m_dAbsolute = 0.0; // 2: percent
    double m_dDewPoint = 0.0; // 3: degrees Celsius (4 is "C")
};

// A temperature with its unit: what MTA and MTW share, their description
// included ("The air temperature is 23.5 C.").
//   $--MTA,x.x,C*hh
//          1   2
class CNmeaTemperature : public CNmeaFieldMessage<CNmeaTemperature> {
public:
    void AppendDescription(std::string& out) const override;

    double m_dTemperature = 0.0; // 1
    std::string m_sUnit;         // 2: as received, "C" for degrees Celsius

protected:
    // `medium` names what was measured: "air" or "water".
    CNmeaTemperature(const char* mnemonic, const char* medium) : CNmeaFieldMessage(mnemonic), m_szMedium(medium) {}

private:
    const char* m_szMedium;
};

// Air temperature.
class CNmeaMTA : public CNmeaTemperature {
public:
    CNmeaMTA() : CNmeaTemperature("MTA", "air") {}
};

// Water temperature.
class CNmeaMTW : public CNmeaTemperature {
public:
    CNmeaMTW() : CNmeaTemperature("MTW", "water") {}
};

// Wind speed and angle.
//   $--MWV,x.x,a,x.x,a,A*hh
//          1   2 3   4 5
class CNmeaMWV : public CNmeaFieldMessage<CNmeaMWV> {
public:
    double m_dAngle = 0.0;     // 1: degrees
    std::string m_sReference;  // 2: "R" relative or "T" true, as received
    double m_dSpeed = 0.0;     // 3
    std::string m_sSpeedUnits; // 4: as received
    int m_nStatus = 0;         // 5: status code
};

// Wind track efficiency.
//   $--VWE,x.x*hh
//          1
class CNmeaVWE : public CNmeaFieldMessage<CNmeaVWE> {
public:
    int m_nEfficiency = 0; // 1: percent
};

// One transducer measurement, four fields of XDR.
//   a,x.x,a,c--c
//   +0 +1 +2 +3
class CNmeaTransducerMeasurement : public CNmeaFieldGroup<CNmeaTransducerMeasurement> {
public:
    int m_nType = 0;     // +0: the type letter's character code ("C" 67, "P" 80 ...), 0 for any other text
    double m_dValue = 0.0; // +1
    std::string m_sUnits;  // +2
    std::string m_sName;   // +3: transducer name
};

// Transducer measurements: as many four-field groups as the sentence holds,
// up to kMaxMeasurements; a group is read when its value field is there, and
// an empty value reads 0. The list ends at the first group without a value
// field. A bad checksum fails with "Invalid Checksum", a missing one is
// accepted. Cannot be assigned.
//   $--XDR,a,x.x,a,c--c,...*hh
//          1 2   3 4    1+4i
class CNmeaXDR : public CNmeaMessage {
public:
    static constexpr size_t kMaxMeasurements = 64;

    CNmeaXDR() : CNmeaMessage("XDR") {}

    // Empties the list.
    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    int Compose(CNmeaSentence& sentence) const override;

    std::vector<CNmeaTransducerMeasurement> m_aMeasurements;
};

// The generic operations of these classes are built once, in NmeaEnvironmentSentences.cpp.
extern template class CNmeaFieldMessage<CNmeaDBT>;
extern template class CNmeaFieldMessage<CNmeaDPT>;
extern template class CNmeaFieldMessage<CNmeaMHU>;
extern template class CNmeaFieldMessage<CNmeaTemperature>;
extern template class CNmeaFieldMessage<CNmeaMWV>;
extern template class CNmeaFieldMessage<CNmeaVWE>;
extern template class CNmeaFieldGroup<CNmeaTransducerMeasurement>;
