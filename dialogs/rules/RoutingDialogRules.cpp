#include "RoutingDialogRules.h"

#include <algorithm>

#include "TextFormat.h"
#include "ToolDialogRules.h"

namespace {

bool SameCaptionIgnoringCase(const std::string& a, const std::string& b)
{
    // ASCII letters only, whatever the locale: connection names are ASCII.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

int InitialPrimaryIndex(const std::vector<std::string>& captions, const DataMuxSettings& working)
{
    if (captions.empty())
        return -1;
    if (working.m_bConfigured)
        for (std::size_t i = 0; i < captions.size(); ++i)
            if (SameCaptionIgnoringCase(captions[i], working.m_szPrimaryName))
                return static_cast<int>(i);
    return 0;
}

std::vector<RoutingListEntry> RoutingListEntries(const std::vector<std::string>& captions, int selectedIndex,
                                                 const DataMuxSettings& working)
{
    const bool hasSelection = selectedIndex >= 0 && static_cast<std::size_t>(selectedIndex) < captions.size();
    const std::string selected = hasSelection ? captions[static_cast<std::size_t>(selectedIndex)] : std::string();
    std::vector<RoutingListEntry> entries;
    for (const std::string& caption : captions) {
        if (hasSelection && caption == selected)
            continue;
        entries.push_back({caption, working.m_bConfigured && HasName(working, caption)});
    }
    return entries;
}

void ClearRoutingSettings(DataMuxSettings& settings)
{
    settings.m_szPrimaryName.clear();
    ClearNames(settings);
    settings.m_bConfigured = false;
    WriteSelection(settings.m_oFilter, {});
    settings.m_bAnyData = false;
}

RoutingFilterChecks FilterChecksOf(const DataMuxSettings& settings)
{
    return {settings.m_bAnyData, ReadSelection(settings.m_oFilter)};
}

void AfterAnyDataClick(RoutingFilterChecks& checks)
{
    if (checks.anyData)
        checks.sentences = {};
}

void AfterSentenceClick(RoutingFilterChecks& checks)
{
    if (std::any_of(checks.sentences.begin(), checks.sentences.end(), [](bool on) { return on; }))
        checks.anyData = false;
}

std::string StoreRoutingSettings(DataMuxSettings& settings, const std::string& primary,
                                 const std::vector<std::string>& checked, const RoutingFilterChecks& checks)
{
    DataMuxSettings stored;
    ClearRoutingSettings(stored);
    if (!SetPrimaryName(stored, primary))
        return CaptionTooLongMessage(primary);
    if (checked.size() > static_cast<std::size_t>(DataMuxSettings::kMaxNames))
        return TooManyNamesMessage(checked.size());
    for (const std::string& caption : checked)
        if (!AddName(stored, caption))
            return CaptionTooLongMessage(caption);
    stored.m_bConfigured = true;
    if (checks.anyData)
        stored.m_bAnyData = true;
    else
        WriteSelection(stored.m_oFilter, checks.sentences);
    settings = stored;
    return {};
}

std::string CaptionTooLongMessage(const std::string& caption)
{
    // The start of the caption is enough to tell which connection it is.
    constexpr std::size_t kShownLength = 64;
    const std::string shown = caption.size() > kShownLength ? caption.substr(0, kShownLength) + "..." : caption;
    return StringFormat("The connection caption \"%s\" is longer than %zu characters and cannot be stored.",
                        shown.c_str(), DataMuxSettings::kMaxNameLength);
}

std::string TooManyNamesMessage(std::size_t checkedCount)
{
    return StringFormat("At most %d connections can be checked; %zu are checked.", DataMuxSettings::kMaxNames,
                        checkedCount);
}
