#pragma once
// Satellite sentences: GSA (dilution of precision and the satellites used
// for the fix) and GSV (satellites in view, four per message, kept in twelve
// slots so that messages 1 to 3 fill them in turn).

#include <array>
#include <string>

#include "NmeaMessage.h"

class CNmeaGSA : public CNmeaMessage {
public:
    CNmeaGSA();

    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaGSA& Assign(const CNmeaGSA& other);

    int m_nMode;                  // 1: 1 "M" manual, 2 "A" automatic, 0 anything else
    int m_nFix;                   // 2: 1 none, 2 two-, 3 three-dimensional, 0 anything else
    std::array<int, 12> m_anPrn;  // 3-14: 0 is an empty place
    double m_dPdop;               // 15
    double m_dHdop;               // 16
    double m_dVdop;               // 17
};

// One satellite block of a GSV sentence.
class CNmeaSatelliteData {
public:
    CNmeaSatelliteData() { Clear(); }
    virtual ~CNmeaSatelliteData() = default;

    virtual void Clear();
    // Reads the block whose first field is `first`; an empty SNR reads -1.
    virtual void Parse(int first, const CNmeaSentence& sentence);
    // PRN, elevation and azimuth as numbers; an SNR of -1 as an empty field.
    virtual void Compose(CNmeaSentence& sentence) const;
    virtual CNmeaSatelliteData& Assign(const CNmeaSatelliteData& other);

    void Parse(int first, const CNmeaDataFields& fields);

    int m_nPrn;
    int m_nElevation; // degrees
    int m_nAzimuth;   // degrees true
    int m_nSnr;       // dB, -1 when not received
};

class CNmeaGSV : public CNmeaMessage {
public:
    static constexpr int kSlots = 12;
    static constexpr int kBlocksPerMessage = 4;

    CNmeaGSV();

    void Clear() override;
    // Message number n of 1 to 3 stores the sentence's four blocks in slots
    // 4(n-1) to 4(n-1)+3; any other number stores none. A block is stored
    // when its PRN, elevation and azimuth fields stand in the sentence (empty
    // or not); its SNR may be absent and then reads -1. A block with fewer
    // fields leaves its slot empty, so a last message with fewer satellites
    // (or a trailing signal identifier) adds no satellite of its own.
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    // Writes one message of a group: the total, the message number, the
    // satellites in view (two digits), then the blocks of that message,
    // slots 4(n-1) to 4(n-1)+3 that lie below the satellites in view (a
    // number below 1 counts as 1); a value of 0, and an SNR of -1, as an
    // empty field.
    int Compose(CNmeaSentence& sentence) const override;
    // Copies the satellites in view and the blocks.
    CNmeaGSV& Assign(const CNmeaGSV& other);

    int m_nSatellitesInView; // 3
    int m_nTotalMessages = 0; // 1 when composing; set by the output set, never by Parse
    int m_nMessageNumber = 0; // 2 when composing; set by the output set, never by Parse
    std::array<CNmeaSatelliteData, kSlots> m_aSatellites;
};
