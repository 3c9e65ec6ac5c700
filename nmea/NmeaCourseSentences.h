#pragma once
// Sentences that carry course and heading: VTG (track made good and ground
// speed), HDT (true heading), HDM (magnetic heading) and HDG (heading with
// deviation and variation). Their unit letters are written when composing
// and never read.

#include <string>

#include "NmeaMessage.h"

class CNmeaVTG : public CNmeaMessage {
public:
    CNmeaVTG();

    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaVTG& Assign(const CNmeaVTG& other);

    double m_dTrueTrack;     // 1 (2 is "T")
    double m_dMagneticTrack; // 3 (4 is "M")
    double m_dSpeedKnots;    // 5 (6 is "N")
    double m_dSpeedKmh;      // 7 (8 is "K")
};

class CNmeaHDT : public CNmeaMessage {
public:
    CNmeaHDT();

    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaHDT& Assign(const CNmeaHDT& other);

    double m_dHeading; // 1: degrees true (2 is "T")
};

class CNmeaHDM : public CNmeaMessage {
public:
    CNmeaHDM();

    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaHDM& Assign(const CNmeaHDM& other);

    double m_dHeading; // 1: degrees magnetic (2 is "M")
};

// HDG has no description of its own.
class CNmeaHDG : public CNmeaMessage {
public:
    CNmeaHDG();

    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaHDG& Assign(const CNmeaHDG& other);

    double m_dHeading;           // 1: magnetic sensor heading
    double m_dDeviation;         // 2
    int m_nDeviationDirection;   // 3: 1 "E", 2 "W"
    double m_dVariation;         // 4
    int m_nVariationDirection;   // 5: 1 "E", 2 "W"
};
