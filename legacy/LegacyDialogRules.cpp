#include "LegacyDialogRules.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace {

bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

constexpr std::array<const char*, kSampleSentenceCount> kSamples = {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
    "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75",
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "$GPGLL,4916.45,N,12311.12,W,225444,A,*31",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*33",
    "$GPWPL,4807.038,N,01131.000,E,WPTNME*5C",
    "$GPAAM,A,A,0.10,N,WPTNME*43",
    "$GPAPB,A,A,0.10,R,N,V,V,011,M,DEST,011,M,011,M*82",
    "$GPBOD,045.,T,023.,M,DEST,START*01",
    "$GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004*29",
    "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*20",
    "$GPRTE,2,1,c,0,PAPA3,DRIVWY,32CEDR,32-29,32BKLD,32-I95,32-US1,BW-32,BW-198*69",
    "$GPXTE,A,A,0.67,L,N*6F",
    "$HCHDG,101.1,,,7.1,W*3C",
    "$GPZDA,201530.00,04,07,2002,00,00*6E",
    "$GPMSK,318.0,A,100,M,2*45",
    "$GPMSS,55,27,318.0,100,*66",
    "$PGRME,15.0,M,45.0,M,25.0,M*1C",
    "$PGRMZ,93,f,3*21",
};

} // namespace

WaypointAddCheck CheckWaypointName(const std::vector<std::wstring>& listed, std::wstring_view name)
{
    if (name.empty())
        return WaypointAddCheck::EmptyName;
    if (FindWaypointName(listed, name))
        return WaypointAddCheck::AlreadyListed;
    return WaypointAddCheck::Accept;
}

const char* WaypointAddMessage(WaypointAddCheck check)
{
    switch (check) {
    case WaypointAddCheck::EmptyName:
        return "Please enter waypoint name.";
    case WaypointAddCheck::AlreadyListed:
        return "Way point name already exists in the list.";
    case WaypointAddCheck::Accept:
        break;
    }
    return "";
}

std::optional<std::size_t> FindWaypointName(const std::vector<std::wstring>& listed, std::wstring_view name)
{
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (SameNameIgnoringCase(listed[i], name))
            return i;
    return std::nullopt;
}

std::vector<std::wstring> WaypointNamesToStore(const std::vector<std::wstring>& listed)
{
    std::vector<std::wstring> names;
    for (const std::wstring& name : listed)
        if (name != kWaypointPlaceholder)
            names.push_back(name);
    return names;
}

const std::array<const char*, kSampleSentenceCount>& SampleNmeaSentences()
{
    return kSamples;
}

std::string SampleSentencesText(const std::array<bool, kSampleSentenceCount>& checked)
{
    std::string text;
    for (std::size_t i = 0; i < kSampleSentenceCount; ++i)
        if (checked[i]) {
            text += kSamples[i];
            text += '\n';
        }
    return text;
}

void StoreRadioTextResult(RadioTextResult& result, bool firstSelected, bool secondSelected, std::string_view text)
{
    result.firstSelected = firstSelected ? 1 : 0;
    result.secondSelected = secondSelected ? 1 : 0;
    result.filled = 1;
    std::size_t length = std::min(text.size(), sizeof(result.text) - 1);
    // Never end inside a character: step back over continuation bytes.
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(result.text, text.data(), length);
    result.text[length] = '\0';
}
