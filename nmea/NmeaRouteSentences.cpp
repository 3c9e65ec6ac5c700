#include "NmeaRouteSentences.h"

#include "TextFormat.h"

// RTE ---------------------------------------------------------------------

CNmeaRTE::CNmeaRTE() : CNmeaMessage("RTE")
{
    Clear();
}

void CNmeaRTE::Clear()
{
    m_dTotalMessages = 0.0;
    m_dMessageNumber = 0.0;
    m_nRouteType = 0;
    m_sRouteId.clear();
    m_asWaypoints.clear();
}

int CNmeaRTE::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    m_asWaypoints.clear();
    const CNmeaDataFields f(sentence);
    m_dTotalMessages = f.ReadDouble(1);
    m_dMessageNumber = f.ReadDouble(2);
    const std::string_view type = f.FieldView(3);
    m_nRouteType = type == "c" ? 1 : type == "w" ? 2 : 0;
    m_sRouteId.assign(f.FieldView(4));
    for (int field = 5; field <= f.Count(); ++field)
        m_asWaypoints.emplace_back(f.FieldView(field));
    return 1;
}

void CNmeaRTE::AppendDescription(std::string& out) const
{
    out += "Routes. Total No of Messages: ";
    AppendFixed(out, m_dTotalMessages, 6);
    out += " Message No: ";
    AppendFixed(out, m_dMessageNumber, 6);
    out += " Active Route Name: ";
    out += m_sRouteId;
    out += " Waypoints:";
    for (const auto& name : m_asWaypoints) {
        out += ' ';
        out += name;
    }
}

int CNmeaRTE::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendDouble(m_dTotalMessages);
    sentence.AppendDouble(m_dMessageNumber);
    sentence.AppendText(m_nRouteType == 1 ? "c" : m_nRouteType == 2 ? "w" : "");
    sentence.AppendText(m_sRouteId);
    for (const auto& name : m_asWaypoints)
        sentence.AppendText(name);
    sentence.AppendChecksum();
    return 1;
}

// WPL ---------------------------------------------------------------------

CNmeaWPL::CNmeaWPL() : CNmeaMessage("WPL")
{
    Clear();
}

void CNmeaWPL::Clear()
{
    m_oPosition.Clear();
    m_sName.clear();
}

int CNmeaWPL::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    const CNmeaDataFields f(sentence);
    m_oPosition.Parse(1, 2, 3, 4, f);
    m_sName.assign(f.FieldView(5));
    return 1;
}

void CNmeaWPL::AppendDescription(std::string& out) const
{
    out += "Way point location at ";
    m_oPosition.AppendDescription(out);
    out += '.';
}

int CNmeaWPL::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendLatLong(m_oPosition);
    sentence.AppendText(m_sName);
    sentence.AppendChecksum();
    return 1;
}

CNmeaWPL& CNmeaWPL::Assign(const CNmeaWPL& other)
{
    m_oPosition.Assign(other.m_oPosition);
    m_sName = other.m_sName;
    return *this;
}
