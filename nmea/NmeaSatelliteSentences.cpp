#include "NmeaSatelliteSentences.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "TextFormat.h"

namespace {

// A number, or an empty field for 0.
void AppendNonZero(CNmeaSentence& sentence, int value)
{
    if (value != 0)
        sentence.AppendInt(value);
    else
        sentence.AppendText("");
}

} // namespace

// GSA ---------------------------------------------------------------------

CNmeaGSA::CNmeaGSA() : CNmeaMessage("GSA")
{
    Clear();
}

void CNmeaGSA::Clear()
{
    m_nMode = 0;
    m_nFix = 0;
    m_anPrn.fill(0);
    m_dPdop = 0.0;
    m_dHdop = 0.0;
    m_dVdop = 0.0;
}

int CNmeaGSA::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    const CNmeaDataFields f(sentence);
    const std::string_view mode = f.FieldView(1);
    m_nMode = mode == "A" ? 2 : mode == "M" ? 1 : 0;
    const int fix = f.ReadInt(2);
    m_nFix = fix >= 1 && fix <= 3 ? fix : 0;
    for (int i = 0; i < 12; ++i)
        m_anPrn[static_cast<size_t>(i)] = f.ReadInt(3 + i);
    m_dPdop = f.ReadDouble(15);
    m_dHdop = f.ReadDouble(16);
    m_dVdop = f.ReadDouble(17);
    return 1;
}

void CNmeaGSA::AppendDescription(std::string& out) const
{
    static const char* const kModes[] = {"Unknown", "Manual", "Automatic"};
    static const char* const kFixes[] = {"Unknown", "FixUnavailable", "TwoDimensional", "ThreeDimensional"};
    out += "GPS DOP and active sattelites. Operating mode: ";
    out += m_nMode >= 0 && m_nMode <= 2 ? kModes[m_nMode] : kModes[0];
    out += " Fix Mode: ";
    out += m_nFix >= 0 && m_nFix <= 3 ? kFixes[m_nFix] : kFixes[0];
    out += " \nActive Satellites are:";
    for (size_t i = 0; i < m_anPrn.size(); ++i) {
        out += " S";
        AppendInt(out, static_cast<long long>(i + 1));
        out += ':';
        AppendInt(out, m_anPrn[i]);
    }
    out += " \n\nat Position DOP: ";
    AppendFixed(out, m_dPdop, 6);
    out += " Horizontal DOP: ";
    AppendFixed(out, m_dHdop, 6);
    out += " Vertical DOP: ";
    AppendFixed(out, m_dVdop, 6);
    out += ' ';
}

int CNmeaGSA::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendText(m_nMode == 1 ? "M" : m_nMode == 2 ? "A" : "");
    if (m_nFix >= 1 && m_nFix <= 3)
        sentence.AppendInt(m_nFix);
    else
        sentence.AppendText("");
    for (int prn : m_anPrn)
        AppendNonZero(sentence, prn);
    sentence.AppendDouble(m_dPdop);
    sentence.AppendDouble(m_dHdop);
    sentence.AppendDouble(m_dVdop);
    sentence.AppendChecksum();
    return 1;
}

CNmeaGSA& CNmeaGSA::Assign(const CNmeaGSA& other)
{
    m_nMode = other.m_nMode;
    m_nFix = other.m_nFix;
    m_anPrn = other.m_anPrn;
    m_dPdop = other.m_dPdop;
    m_dHdop = other.m_dHdop;
    m_dVdop = other.m_dVdop;
    return *this;
}

// Satellite block ----------------------------------------------------------

void CNmeaSatelliteData::Clear()
{
    m_nPrn = 0;
    m_nElevation = 0;
    m_nAzimuth = 0;
    m_nSnr = -1;
}

void CNmeaSatelliteData::Parse(int first, const CNmeaSentence& sentence)
{
    m_nPrn = sentence.ReadInt(first);
    m_nElevation = sentence.ReadInt(first + 1);
    m_nAzimuth = sentence.ReadInt(first + 2);
    m_nSnr = sentence.FieldView(first + 3).empty() ? -1 : sentence.ReadInt(first + 3);
}

void CNmeaSatelliteData::Parse(int first, const CNmeaDataFields& fields)
{
    m_nPrn = fields.ReadInt(first);
    m_nElevation = fields.ReadInt(first + 1);
    m_nAzimuth = fields.ReadInt(first + 2);
    m_nSnr = fields.FieldView(first + 3).empty() ? -1 : fields.ReadInt(first + 3);
}

void CNmeaSatelliteData::Compose(CNmeaSentence& sentence) const
{
    sentence.AppendInt(m_nPrn);
    sentence.AppendInt(m_nElevation);
    sentence.AppendInt(m_nAzimuth);
    if (m_nSnr == -1)
        sentence.AppendText("");
    else
        sentence.AppendInt(m_nSnr);
}

CNmeaSatelliteData& CNmeaSatelliteData::Assign(const CNmeaSatelliteData& other)
{
    m_nPrn = other.m_nPrn;
    m_nElevation = other.m_nElevation;
    m_nAzimuth = other.m_nAzimuth;
    m_nSnr = other.m_nSnr;
    return *this;
}

// GSV ---------------------------------------------------------------------

CNmeaGSV::CNmeaGSV() : CNmeaMessage("GSV")
{
    Clear();
}

void CNmeaGSV::Clear()
{
    m_nSatellitesInView = 0;
    for (auto& satellite : m_aSatellites)
        satellite.Clear();
}

int CNmeaGSV::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    const CNmeaDataFields f(sentence);
    const int message = f.ReadInt(2);
    m_nSatellitesInView = f.ReadInt(3);
    if (message < 1 || message > 3)
        return 1;
    for (int block = 0; block < 4; ++block) {
        const int first = 4 + 4 * block;
        CNmeaSatelliteData& slot = m_aSatellites[static_cast<size_t>(4 * (message - 1) + block)];
        // PRN, elevation and azimuth must stand in the sentence, empty or
        // not; an absent SNR reads -1 as an empty one does.
        if (f.Has(first + 2))
            slot.Parse(first, f);
        else
            slot.Clear();
    }
    return 1;
}

void CNmeaGSV::AppendDescription(std::string& out) const
{
    out += "GPS Sattelite in view.Total No Of Sattelites: ";
    AppendInt(out, m_nSatellitesInView);
    out += ' ';
    // Each satellite's line is put together on the stack and appended whole.
    char line[128];
    char* const end = line + sizeof line;
    const auto put = [](char* p, std::string_view text) {
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    };
    // Numbers of up to three digits, the usual ones, digit by digit.
    const auto number = [end](char* p, int value) {
        if (value < 0 || value > 999)
            return std::to_chars(p, end, value).ptr;
        if (value >= 100)
            *p++ = static_cast<char>('0' + value / 100);
        if (value >= 10)
            *p++ = static_cast<char>('0' + value / 10 % 10);
        *p++ = static_cast<char>('0' + value % 10);
        return p;
    };
    for (const auto& s : m_aSatellites) {
        char* p = put(line, "\nSatellite No:");
        p = number(p, s.m_nPrn);
        p = put(p, " ElevationDegrees: ");
        p = number(p, s.m_nElevation);
        p = put(p, " ElevationDegrees: ");
        p = number(p, s.m_nAzimuth);
        p = put(p, " ElevationDegrees: ");
        p = number(p, s.m_nSnr);
        out.append(line, static_cast<size_t>(p - line));
    }
    out += '\n';
}

int CNmeaGSV::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendInt(m_nTotalMessages);
    sentence.AppendInt(m_nMessageNumber);
    sentence.AppendText(StringFormat("%02d", m_nSatellitesInView));
    // The blocks of this message only: four per message, as Parse stores them.
    const int first = kBlocksPerMessage * (std::clamp(m_nMessageNumber, 1, kSlots) - 1);
    const int end = std::min({first + kBlocksPerMessage, m_nSatellitesInView, kSlots});
    for (int slot = first; slot < end; ++slot) {
        const CNmeaSatelliteData& s = m_aSatellites[static_cast<size_t>(slot)];
        AppendNonZero(sentence, s.m_nPrn);
        AppendNonZero(sentence, s.m_nElevation);
        AppendNonZero(sentence, s.m_nAzimuth);
        AppendNonZero(sentence, s.m_nSnr == -1 ? 0 : s.m_nSnr);
    }
    sentence.AppendChecksum();
    return 1;
}

CNmeaGSV& CNmeaGSV::Assign(const CNmeaGSV& other)
{
    m_nSatellitesInView = other.m_nSatellitesInView;
    for (size_t i = 0; i < m_aSatellites.size(); ++i)
        m_aSatellites[i].Assign(other.m_aSatellites[i]);
    return *this;
}
