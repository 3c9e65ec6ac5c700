#include "NmeaCourseSentences.h"

#include "TextFormat.h"

// VTG ---------------------------------------------------------------------

CNmeaVTG::CNmeaVTG() : CNmeaMessage("VTG")
{
    Clear();
}

void CNmeaVTG::Clear()
{
    m_dTrueTrack = 0.0;
    m_dMagneticTrack = 0.0;
    m_dSpeedKnots = 0.0;
    m_dSpeedKmh = 0.0;
}

int CNmeaVTG::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    const CNmeaDataFields f(sentence);
    m_dTrueTrack = f.ReadDouble(1);
    m_dMagneticTrack = f.ReadDouble(3);
    m_dSpeedKnots = f.ReadDouble(5);
    m_dSpeedKmh = f.ReadDouble(7);
    return 1;
}

void CNmeaVTG::AppendDescription(std::string& out) const
{
    out += "True cource made over ground at ";
    AppendFixed(out, m_dTrueTrack, 6);
    out += " degrees \nMagnetic cource made over ground ";
    AppendFixed(out, m_dMagneticTrack, 6);
    out += " degrees \nat ground speed in knots ";
    AppendFixed(out, m_dSpeedKnots, 6);
    out += " and in kmph ";
    AppendFixed(out, m_dSpeedKmh, 6);
}

int CNmeaVTG::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendDouble(m_dTrueTrack);
    sentence.AppendText("T");
    sentence.AppendDouble(m_dMagneticTrack);
    sentence.AppendText("M");
    sentence.AppendDouble(m_dSpeedKnots);
    sentence.AppendText("N");
    sentence.AppendDouble(m_dSpeedKmh);
    sentence.AppendText("K");
    sentence.AppendChecksum();
    return 1;
}

CNmeaVTG& CNmeaVTG::Assign(const CNmeaVTG& other)
{
    m_dTrueTrack = other.m_dTrueTrack;
    m_dMagneticTrack = other.m_dMagneticTrack;
    m_dSpeedKnots = other.m_dSpeedKnots;
    m_dSpeedKmh = other.m_dSpeedKmh;
    return *this;
}

// HDT ---------------------------------------------------------------------

CNmeaHDT::CNmeaHDT() : CNmeaMessage("HDT")
{
    Clear();
}

void CNmeaHDT::Clear()
{
    m_dHeading = 0.0;
}

int CNmeaHDT::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    m_dHeading = CNmeaDataFields(sentence).ReadDouble(1);
    return 1;
}

void CNmeaHDT::AppendDescription(std::string& out) const
{
    out += "Your true heading is ";
    AppendFixed(out, m_dHeading, 2, 6);
    out += " degrees.";
}

int CNmeaHDT::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendDouble(m_dHeading);
    sentence.AppendText("T");
    sentence.AppendChecksum();
    return 1;
}

CNmeaHDT& CNmeaHDT::Assign(const CNmeaHDT& other)
{
    m_dHeading = other.m_dHeading;
    return *this;
}

// HDM ---------------------------------------------------------------------

CNmeaHDM::CNmeaHDM() : CNmeaMessage("HDM")
{
    Clear();
}

void CNmeaHDM::Clear()
{
    m_dHeading = 0.0;
}

int CNmeaHDM::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    m_dHeading = CNmeaDataFields(sentence).ReadDouble(1);
    return 1;
}

void CNmeaHDM::AppendDescription(std::string& out) const
{
    out += "The Magnetic heading is ";
    AppendFixed(out, m_dHeading, 2, 6);
    out += " degrees.";
}

int CNmeaHDM::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendDouble(m_dHeading);
    sentence.AppendText("M");
    sentence.AppendChecksum();
    return 1;
}

CNmeaHDM& CNmeaHDM::Assign(const CNmeaHDM& other)
{
    m_dHeading = other.m_dHeading;
    return *this;
}

// HDG ---------------------------------------------------------------------

CNmeaHDG::CNmeaHDG() : CNmeaMessage("HDG")
{
    Clear();
}

void CNmeaHDG::Clear()
{
    m_dHeading = 0.0;
    m_dDeviation = 0.0;
    m_nDeviationDirection = 0;
    m_dVariation = 0.0;
    m_nVariationDirection = 0;
}

int CNmeaHDG::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    const CNmeaDataFields f(sentence);
    m_dHeading = f.ReadDouble(1);
    m_dDeviation = f.ReadDouble(2);
    m_nDeviationDirection = f.ReadEastWest(3);
    m_dVariation = f.ReadDouble(4);
    m_nVariationDirection = f.ReadEastWest(5);
    return 1;
}

int CNmeaHDG::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendDouble(m_dHeading);
    sentence.AppendDouble(m_dDeviation);
    sentence.AppendEastWest(m_nDeviationDirection);
    sentence.AppendDouble(m_dVariation);
    sentence.AppendEastWest(m_nVariationDirection);
    sentence.AppendChecksum();
    return 1;
}

CNmeaHDG& CNmeaHDG::Assign(const CNmeaHDG& other)
{
    m_dHeading = other.m_dHeading;
    m_dDeviation = other.m_dDeviation;
    m_nDeviationDirection = other.m_nDeviationDirection;
    m_dVariation = other.m_dVariation;
    m_nVariationDirection = other.m_nVariationDirection;
    return *this;
}
