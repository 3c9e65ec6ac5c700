/*
 * Keeps a routing record's names within its bounds: the setters check the length and the free
 * slots before writing, so a refused name leaves the record exactly as it was. HasName searches
 * only the used slots.
 */
#include "DataMuxSettings.h"

#include <algorithm>

bool SetPrimaryName(DataMuxSettings& settings, const std::string& name)
{
    if (name.size() > DataMuxSettings::kMaxNameLength)
        return false;
    settings.m_szPrimaryName = name;
    return true;
}

bool AddName(DataMuxSettings& settings, const std::string& name)
{
    if (name.size() > DataMuxSettings::kMaxNameLength)
        return false;
    // A count outside 0 to kMaxNames is refused before it is used as an array index. At 61 names
    // the record is full and AddName returns false.
    if (settings.m_nNameCount < 0 || settings.m_nNameCount >= DataMuxSettings::kMaxNames)
        return false;
    settings.m_aszNames[static_cast<std::size_t>(settings.m_nNameCount)] = name;
    ++settings.m_nNameCount;
    return true;
}

void ClearNames(DataMuxSettings& settings)
{
    for (std::string& name : settings.m_aszNames)
        name.clear();
    settings.m_nNameCount = 0;
}

bool HasName(const DataMuxSettings& settings, const std::string& caption)
{
    // The count is capped at kMaxNames so the loop never reads past the array. A negative count
    // makes the loop run zero times.
    const int count = std::min(settings.m_nNameCount, DataMuxSettings::kMaxNames);
    for (int i = 0; i < count; ++i)
        if (settings.m_aszNames[static_cast<std::size_t>(i)] == caption)
            return true;
    return false;
}
