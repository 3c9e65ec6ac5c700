// The rules of the routing settings dialogs without a window: which
// connection the choice selects, what the list beside it shows and checks,
// the "Any data" box against the sentence boxes, and what "Ok" writes,
// bounded slots included.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoutingDialogRules.h"
#include "ToolDialogRules.h"

namespace {

const std::vector<std::string> kRoutingCaptions{"Gps@COM3", "Boat@127.0.0.1:9000", "Plotter@UDP:10110",
                                                "Web@Http"};

DataMuxSettings ConfiguredRouting(const std::string& primary, const std::vector<std::string>& names)
{
    DataMuxSettings settings;
    EXPECT_TRUE(SetPrimaryName(settings, primary));
    for (const std::string& name : names)
        EXPECT_TRUE(AddName(settings, name));
    settings.m_bConfigured = true;
    return settings;
}

std::vector<std::string> UsedNames(const DataMuxSettings& settings)
{
    return {settings.m_aszNames.begin(), settings.m_aszNames.begin() + settings.m_nNameCount};
}

std::vector<std::string> NumberedCaptions(std::size_t count)
{
    std::vector<std::string> captions;
    for (std::size_t i = 0; i < count; ++i)
        captions.push_back("Link_" + std::to_string(i) + "@COM" + std::to_string(i));
    return captions;
}

} // namespace

TEST(RoutingDialogRules, ChoiceSelectsTheStoredPrimaryOrTheFirstConnection)
{
    DataMuxSettings fresh;
    DataMuxSettings unconfiguredWithName;
    unconfiguredWithName.m_szPrimaryName = "Plotter@UDP:10110";
    const struct Case {
        const char* what;
        std::vector<std::string> captions;
        DataMuxSettings settings;
        int expected;
    } cases[] = {
        {"no connections", {}, fresh, -1},
        {"never configured", kRoutingCaptions, fresh, 0},
        {"a name without configuration counts for nothing", kRoutingCaptions, unconfiguredWithName, 0},
        {"stored primary", kRoutingCaptions, ConfiguredRouting("Plotter@UDP:10110", {}), 2},
        {"letter case ignored", kRoutingCaptions, ConfiguredRouting("WEB@HTTP", {}), 3},
        {"primary no longer exists", kRoutingCaptions, ConfiguredRouting("Gone@COM9", {}), 0},
        {"empty primary", kRoutingCaptions, ConfiguredRouting("", {}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InitialPrimaryIndex(c.captions, c.settings), c.expected);
    }
}

TEST(RoutingDialogRules, ListShowsEveryOtherConnectionCheckedByStoredName)
{
    using Entries = std::vector<RoutingListEntry>;
    const struct Case {
        const char* what;
        std::vector<std::string> captions;
        int selected;
        DataMuxSettings settings;
        Entries expected;
    } cases[] = {
        {"never configured: all unchecked", kRoutingCaptions, 0, DataMuxSettings{},
         {{"Boat@127.0.0.1:9000", false}, {"Plotter@UDP:10110", false}, {"Web@Http", false}}},
        {"stored names checked in list order", kRoutingCaptions, 1,
         ConfiguredRouting("Boat@127.0.0.1:9000", {"Web@Http", "Gps@COM3"}),
         {{"Gps@COM3", true}, {"Plotter@UDP:10110", false}, {"Web@Http", true}}},
        {"names compared with letter case", kRoutingCaptions, 0,
         ConfiguredRouting("Gps@COM3", {"boat@127.0.0.1:9000", "Plotter@UDP:10110"}),
         {{"Boat@127.0.0.1:9000", false}, {"Plotter@UDP:10110", true}, {"Web@Http", false}}},
        // The stored primary is gone: the first connection is selected and
        // left out of the list, even where it is a stored name.
        {"missing primary", kRoutingCaptions, 0, ConfiguredRouting("Gone@COM9", {"Gps@COM3", "Web@Http"}),
         {{"Boat@127.0.0.1:9000", false}, {"Plotter@UDP:10110", false}, {"Web@Http", true}}},
        // A primary found with another letter case is still left out.
        {"primary found ignoring case", kRoutingCaptions, 3, ConfiguredRouting("web@http", {"Web@Http"}),
         {{"Gps@COM3", false}, {"Boat@127.0.0.1:9000", false}, {"Plotter@UDP:10110", false}}},
        {"a second caption spelled as the selected one", {"A@1", "B@2", "A@1"}, 2, DataMuxSettings{},
         {{"B@2", false}}},
        {"captions differing only in case are different connections", {"gps@1", "GPS@1"}, 0, DataMuxSettings{},
         {{"GPS@1", false}}},
        {"no connections", {}, -1, DataMuxSettings{}, {}},
        {"a single connection leaves the list empty", {"Gps@COM3"}, 0, DataMuxSettings{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RoutingListEntries(c.captions, c.selected, c.settings), c.expected);
    }
}

TEST(RoutingDialogRules, AnyDataAndSentenceBoxesExcludeEachOther)
{
    using Boxes = std::array<bool, 6>;
    const struct Case {
        const char* what;
        bool anyDataClicked; // else a sentence box was clicked
        RoutingFilterChecks before;
        RoutingFilterChecks after;
    } cases[] = {
        {"any data checked clears the sentences", true, {true, Boxes{1, 0, 1, 0, 0, 1}}, {true, Boxes{}}},
        {"any data unchecked changes nothing", true, {false, Boxes{0, 1, 0, 0, 0, 0}},
         {false, Boxes{0, 1, 0, 0, 0, 0}}},
        {"a sentence checked clears any data", false, {true, Boxes{0, 0, 0, 0, 0, 1}},
         {false, Boxes{0, 0, 0, 0, 0, 1}}},
        {"the last sentence unchecked leaves everything off", false, {false, Boxes{}}, {false, Boxes{}}},
        {"another sentence still checked", false, {false, Boxes{1, 0, 0, 1, 0, 0}},
         {false, Boxes{1, 0, 0, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoutingFilterChecks checks = c.before;
        if (c.anyDataClicked)
            AfterAnyDataClick(checks);
        else
            AfterSentenceClick(checks);
        EXPECT_EQ(checks, c.after);
    }
}

TEST(RoutingDialogRules, ClearingEmptiesEveryFieldAnyDataIncluded)
{
    DataMuxSettings settings = ConfiguredRouting("Gps@COM3", {"Boat@127.0.0.1:9000", "Web@Http"});
    WriteSelection(settings.m_oFilter, {1, 1, 0, 0, 1, 0});
    ASSERT_TRUE(settings.m_bAnyData);
    ClearRoutingSettings(settings);
    EXPECT_EQ(settings.m_szPrimaryName, "");
    EXPECT_EQ(settings.m_nNameCount, 0);
    for (const std::string& slot : settings.m_aszNames)
        EXPECT_EQ(slot, "");
    EXPECT_FALSE(settings.m_bConfigured);
    EXPECT_EQ(FilterChecksOf(settings), (RoutingFilterChecks{false, {}}));
}

TEST(RoutingDialogRules, OkStoresPrimaryCheckedNamesAndOneKindOfFilter)
{
    using Boxes = std::array<bool, 6>;
    const struct Case {
        const char* what;
        std::string primary;
        std::vector<std::string> checked;
        RoutingFilterChecks boxes;
        Boxes storedFilter;
        bool storedAnyData;
    } cases[] = {
        {"any data, nothing checked", "A@1", {}, {true, Boxes{}}, Boxes{}, true},
        {"one destination and RMC", "A@1", {"C@3"}, {false, Boxes{1, 0, 0, 0, 0, 0}}, Boxes{1, 0, 0, 0, 0, 0},
         false},
        {"two sources in list order", "A@1", {"B@2", "C@3"}, {true, Boxes{}}, Boxes{}, true},
        // Any data wins over boxes the rules would have cleared.
        {"any data with boxes still set", "A@1", {"B@2"}, {true, Boxes{0, 1, 0, 0, 1, 0}}, Boxes{}, true},
        {"no filter at all", "A@1", {"B@2"}, {false, Boxes{}}, Boxes{}, false},
        {"no primary", "", {"B@2"}, {false, Boxes{0, 0, 1, 1, 0, 1}}, Boxes{0, 0, 1, 1, 0, 1}, false},
        {"a caption of 255 characters fits", std::string(255, 'p'), {std::string(255, 'n')},
         {true, Boxes{}}, Boxes{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What was stored before is replaced, not merged.
        DataMuxSettings settings = ConfiguredRouting("Old@9", {"X@1", "Y@2", "Z@3"});
        WriteSelection(settings.m_oFilter, {1, 1, 1, 1, 1, 1});
        EXPECT_EQ(StoreRoutingSettings(settings, c.primary, c.checked, c.boxes), "");
        EXPECT_EQ(settings.m_szPrimaryName, c.primary);
        EXPECT_EQ(UsedNames(settings), c.checked);
        for (std::size_t i = static_cast<std::size_t>(settings.m_nNameCount); i < settings.m_aszNames.size(); ++i)
            EXPECT_EQ(settings.m_aszNames[i], "") << "slot " << i;
        EXPECT_TRUE(settings.m_bConfigured);
        EXPECT_EQ(ReadSelection(settings.m_oFilter), c.storedFilter);
        EXPECT_EQ(settings.m_bAnyData, c.storedAnyData);
    }
}

TEST(RoutingDialogRules, OkRefusesWhatDoesNotFitAndKeepsTheRecord)
{
    const std::string longCaption = "Long_" + std::string(251, 'x');
    ASSERT_EQ(longCaption.size(), 256u);
    std::vector<std::string> sixtyOne = NumberedCaptions(61);
    std::vector<std::string> sixtyTwo = NumberedCaptions(62);
    std::vector<std::string> longLast = NumberedCaptions(3);
    longLast.back() = longCaption;
    const std::string longMessage = "The connection caption \"" + longCaption.substr(0, 64) +
                                    "...\" is longer than 255 characters and cannot be stored.";
    const struct Case {
        const char* what;
        std::string primary;
        std::vector<std::string> checked;
        std::string message;
    } cases[] = {
        {"primary too long", longCaption, {"B@2"}, longMessage},
        {"a checked caption too long", "A@1", longLast, longMessage},
        {"62 checked", "A@1", sixtyTwo, "At most 61 connections can be checked; 62 are checked."},
        {"61 checked fit", "A@1", sixtyOne, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataMuxSettings before = ConfiguredRouting("Old@9", {"X@1"});
        DataMuxSettings settings = before;
        EXPECT_EQ(StoreRoutingSettings(settings, c.primary, c.checked, {true, {}}), c.message);
        if (c.message.empty()) {
            EXPECT_EQ(UsedNames(settings), c.checked);
            continue;
        }
        EXPECT_EQ(settings.m_szPrimaryName, before.m_szPrimaryName);
        EXPECT_EQ(UsedNames(settings), UsedNames(before));
        EXPECT_EQ(settings.m_bConfigured, before.m_bConfigured);
        EXPECT_EQ(settings.m_bAnyData, before.m_bAnyData);
    }
}
