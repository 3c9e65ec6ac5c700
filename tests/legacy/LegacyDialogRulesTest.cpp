// The legacy dialogs' rules without a display: waypoint names, the sample
// sentences and the radio-text record.

#include <gtest/gtest.h>

#include <cstring>

#include "LegacyDialogRules.h"

namespace {

TEST(LegacyWaypointNames, AddRemoveAndStoreRules)
{
    // The list mixes letter case and includes the "ListItem" placeholder, so the cases below show
    // that matching ignores case and also counts the placeholder as listed.
    const std::vector<std::wstring> listed = {L"ALPHA", L"ListItem", L"bravo"};
    struct Case {
        const wchar_t* name;
        WaypointAddCheck check;
        const char* message;
    };
    // "ALPHA " with a trailing space is accepted, so names are compared whole and untrimmed; an
    // empty name gets its own check and message.
    const Case cases[] = {
        {L"", WaypointAddCheck::EmptyName, "Please enter waypoint name."},
        {L"alpha", WaypointAddCheck::AlreadyListed, "Way point name already exists in the list."},
        {L"BRAVO", WaypointAddCheck::AlreadyListed, "Way point name already exists in the list."},
        {L"LISTITEM", WaypointAddCheck::AlreadyListed, "Way point name already exists in the list."},
        {L"charlie", WaypointAddCheck::Accept, ""},
        {L"ALPHA ", WaypointAddCheck::Accept, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.name << "'");
        EXPECT_EQ(CheckWaypointName(listed, c.name), c.check);
        // Accept maps to an empty message, so WaypointAddMessage has a text, possibly empty, for
        // every check value used here.
        EXPECT_STREQ(WaypointAddMessage(c.check), c.message);
    }
    // FindWaypointName returns the index of a case-insensitive whole-name match, here 2 for
    // "bravo"; the prefix "brav" finds nothing.
    EXPECT_EQ(FindWaypointName(listed, L"Bravo"), 2u);
    EXPECT_FALSE(FindWaypointName(listed, L"brav").has_value());
    // The names to store drop the "ListItem" placeholder and keep the rest in list order; a list
    // holding only the placeholder stores nothing.
    EXPECT_EQ(WaypointNamesToStore(listed), (std::vector<std::wstring>{L"ALPHA", L"bravo"}));
    EXPECT_TRUE(WaypointNamesToStore({L"ListItem"}).empty());
}

TEST(LegacySampleSentences, CheckedSamplesAreWrittenInOrder)
{
    // Value-initialised, so every sample starts unchecked and the text is empty.
    std::array<bool, kSampleSentenceCount> checked{};
    EXPECT_EQ(SampleSentencesText(checked), "");
    // Checked out of order, yet the text comes in index order: sample 0 is the GGA line, sample 19
    // the PGRMZ line, each ended by '\n'.
    checked[19] = true;
    checked[0] = true;
    EXPECT_EQ(SampleSentencesText(checked), "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n"
                                            "$PGRMZ,93,f,3*21\n");
    checked.fill(true);
    const std::string all = SampleSentencesText(checked);
    // With every box checked the test expects one line per sample, 20 in all.
    std::size_t lines = 0;
    for (char c : all)
        lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 20u);
    // "$GPXTE,A,A,0.67,L,N*6F\n" is 23 characters with its newline, so the HCHDG sample must start
    // right after it.
    EXPECT_EQ(all.find("$HCHDG,101.1,,,7.1,W*3C\n"), all.find("$GPXTE,A,A,0.67,L,N*6F\n") + 23);
}

TEST(LegacyRadioText, RecordIsFilledAndItsTextCut)
{
    struct Case {
        bool first;
        bool second;
        std::string text;
        std::string stored;
    };
    // 300 bytes is longer than the record's text, which keeps only the first 255.
    const std::string longText(300, 'x');
    // 254 ASCII bytes and a two-byte character: the character does not fit.
    const std::string cutInside = std::string(254, 'a') + "\xC3\xA9" + "z";
    // The text is stored whatever the radios say; 254 'a' plus the two-byte character needs 256
    // bytes, so the whole character is dropped, while 253 plus two fits exactly in 255.
    const Case cases[] = {
        {true, false, "name", "name"},
        {false, true, "", ""},
        {false, false, longText, std::string(255, 'x')},
        {true, false, cutInside, std::string(254, 'a')},
        {true, false, std::string(253, 'a') + "\xC3\xA9", std::string(253, 'a') + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        RadioTextResult result;
        // Filling the buffer with 'q' first proves the store writes its own terminator rather than
        // relying on zeroed memory.
        std::memset(result.text, 'q', sizeof(result.text));
        StoreRadioTextResult(result, c.first, c.second, c.text);
        EXPECT_EQ(result.firstSelected, c.first ? 1 : 0);
        EXPECT_EQ(result.secondSelected, c.second ? 1 : 0);
        // filled is 1 in every case, even with neither radio selected or an empty text.
        EXPECT_EQ(result.filled, 1);
        EXPECT_EQ(std::string(result.text), c.stored);
    }
}

} // namespace
