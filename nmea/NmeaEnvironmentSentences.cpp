#include "NmeaEnvironmentSentences.h"

#include "NmeaFieldLayout.h"
#include "TextFormat.h"

using namespace nmea_layout;

template <>
constexpr auto NmeaLayout<CNmeaDBT>()
{
    using C = CNmeaDBT;
    return Fields("DBT", Real(1, &C::m_dFeet, "f"), Real(3, &C::m_dMetres, "M"), Real(5, &C::m_dFathoms, "F"));
}
template class CNmeaFieldMessage<CNmeaDBT>;

template <>
constexpr auto NmeaLayout<CNmeaDPT>()
{
    return Fields("DPT", Real(1, &CNmeaDPT::m_dDepth), Real(2, &CNmeaDPT::m_dOffset));
}
template class CNmeaFieldMessage<CNmeaDPT>;

template <>
constexpr auto NmeaLayout<CNmeaMHU>()
{
    using C = CNmeaMHU;
    return Fields("MHU", Real(1, &C::m_dRelative), Real(2, &C::m_dAbsolute), Real(3, &C::m_dDewPoint, "C"));
}
template class CNmeaFieldMessage<CNmeaMHU>;

template <>
constexpr auto NmeaLayout<CNmeaTemperature>()
{
    return Fields("", Real(1, &CNmeaTemperature::m_dTemperature), Text(2, &CNmeaTemperature::m_sUnit));
}
template class CNmeaFieldMessage<CNmeaTemperature>;

void CNmeaTemperature::AppendDescription(std::string& out) const
{
    out += "The ";
    out += m_szMedium;
    out += " temperature is ";
    AppendFixed(out, m_dTemperature, 1, 3);
    out += ' ';
    out += m_sUnit;
    out += '.';
}

template <>
constexpr auto NmeaLayout<CNmeaMWV>()
{
    using C = CNmeaMWV;
    return Fields("MWV", Real(1, &C::m_dAngle), Text(2, &C::m_sReference), Real(3, &C::m_dSpeed),
                  Text(4, &C::m_sSpeedUnits), Status(5, &C::m_nStatus));
}
template class CNmeaFieldMessage<CNmeaMWV>;

template <>
constexpr auto NmeaLayout<CNmeaVWE>()
{
    return Fields("VWE", Int(1, &CNmeaVWE::m_nEfficiency));
}
template class CNmeaFieldMessage<CNmeaVWE>;

// XDR ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaTransducerMeasurement>()
{
    using C = CNmeaTransducerMeasurement;
    return Group(Transducer(0, &C::m_nType), Real(1, &C::m_dValue), Text(2, &C::m_sUnits), Text(3, &C::m_sName));
}
template class CNmeaFieldGroup<CNmeaTransducerMeasurement>;

void CNmeaXDR::Clear()
{
    m_aMeasurements.clear();
}

int CNmeaXDR::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    Clear();
    // Every group whose value field is there is kept, an empty value too
    // (it reads 0, as any missing number does).
    const CNmeaDataFields fields(sentence);
    for (int first = 1; m_aMeasurements.size() < kMaxMeasurements && fields.Has(first + 1); first += 4) {
        m_aMeasurements.emplace_back();
        m_aMeasurements.back().Parse(first, fields);
    }
    return 1;
}

int CNmeaXDR::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    for (const CNmeaTransducerMeasurement& measurement : m_aMeasurements)
        measurement.Compose(sentence);
    sentence.AppendChecksum();
    return 1;
}
