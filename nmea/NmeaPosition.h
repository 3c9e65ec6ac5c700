#pragma once
// Latitude and longitude fields as NMEA writes them: ddmm.mmmm plus a
// hemisphere letter held as a code (latitude N 1, S 2; longitude E 1, W 2;
// 0 absent).

#include <string>

class CNmeaSentence;
class CNmeaDataFields;

// An angle written the NMEA way, degrees * 100 + minutes.
class CNmeaCoordinate {
public:
    CNmeaCoordinate(double value = 0.0) : m_dValue(value) {}

    double Value() const { return m_dValue; }
    operator double() const { return m_dValue; }

    double Minutes() const;        // the minutes with their fraction
    double DecimalDegrees() const; // whole degrees + minutes / 60
    double Seconds() const;        // the fraction of the minutes, * 60
    int WholeDegrees() const;      // the whole part of DecimalDegrees

private:
    double m_dValue;
};

class CNmeaLatitude {
public:
    CNmeaLatitude() = default;
    virtual ~CNmeaLatitude() = default;

    virtual void Clear();
    virtual int IsValid() const;
    virtual void Parse(int valueField, int hemisphereField, const CNmeaSentence& sentence);
    virtual void Set(double value, const std::string& hemisphere);
    virtual void Compose(CNmeaSentence& sentence) const;
    virtual CNmeaLatitude& Assign(const CNmeaLatitude& other);

    void Parse(int valueField, int hemisphereField, const CNmeaDataFields& fields);

    CNmeaCoordinate m_dValue;
    int m_nHemisphere = 0; // 1 north, 2 south
};

class CNmeaLongitude {
public:
    CNmeaLongitude() = default;
    virtual ~CNmeaLongitude() = default;

    virtual void Clear();
    virtual int IsValid() const;
    virtual void Parse(int valueField, int hemisphereField, const CNmeaSentence& sentence);
    virtual void Set(double value, const std::string& hemisphere);
    virtual void Compose(CNmeaSentence& sentence) const;
    virtual CNmeaLongitude& Assign(const CNmeaLongitude& other);

    void Parse(int valueField, int hemisphereField, const CNmeaDataFields& fields);

    CNmeaCoordinate m_dValue;
    int m_nHemisphere = 0; // 1 east, 2 west
};

class CNmeaPosition {
public:
    CNmeaPosition() = default;
    virtual ~CNmeaPosition() = default;

    virtual void Clear();
    // 1 when both hemispheres are valid; the fields are stored either way.
    virtual int Parse(int latitudeField, int northSouthField, int longitudeField, int eastWestField,
                      const CNmeaSentence& sentence);
    virtual std::string Describe() const;
    // Appends what Describe gives.
    void AppendDescription(std::string& out) const;
    virtual void Compose(CNmeaSentence& sentence) const;
    virtual CNmeaPosition& Assign(const CNmeaPosition& other);

    int Parse(int latitudeField, int northSouthField, int longitudeField, int eastWestField,
              const CNmeaDataFields& fields);

    CNmeaLatitude m_oLatitude;
    CNmeaLongitude m_oLongitude;
};
