#include <gtest/gtest.h>

#include "TextFilter.h"

namespace {

struct FilterCase {
    const wchar_t* text;
    long caret;
    bool allowFullStop;
    TextFilterResult result;
    bool rewrite;
    const wchar_t* rewritten;
    long newCaret;
};

} // namespace

TEST(TextFilter, RemovesOneCharacterAtTheCaretAfterTheFirstCharacterNotAllowed)
{
    const FilterCase cases[] = {
        {L"", 0, false, FILTER_EMPTY, false, L"", 0},
        {L"", 0, true, FILTER_EMPTY, false, L"", 0},
        {L"0123456789", 10, false, FILTER_UNCHANGED, false, L"", 0},
        {L"1.5.3", 5, true, FILTER_UNCHANGED, false, L"", 0},
        // a letter typed at the end of an integer field
        {L"12a", 3, false, FILTER_CHANGED, true, L"12", 2},
        // the last character goes, not the sign that was found
        {L"-1.5", 4, true, FILTER_CHANGED, true, L"-1.", 3},
        {L"1.5", 3, false, FILTER_CHANGED, true, L"1.", 2},
        // caret inside: the character before the caret goes
        {L"1x23", 2, false, FILTER_CHANGED, true, L"123", 1},
        {L"12 3", 3, false, FILTER_CHANGED, true, L"123", 2},
        // caret at the start: nothing changes, still reported
        {L"a12", 0, false, FILTER_CHANGED, false, L"", 0},
        // a caret beyond the text counts as the end
        {L"12a", 9, false, FILTER_CHANGED, true, L"12", 2},
        {L"12\u00e9", 3, false, FILTER_CHANGED, true, L"12", 2},
        {L"\uff11", 1, false, FILTER_CHANGED, true, L"", 0}, // a full-width digit is not a digit
        {L"+5", 2, false, FILTER_CHANGED, true, L"+", 1},
    };
    for (const FilterCase& c : cases) {
        TextFilterEdit edit;
        edit.rewrite = !c.rewrite; // must be reset by the filter
        const TextFilterResult result = FilterNumericText(c.text, c.caret, c.allowFullStop, edit);
        SCOPED_TRACE(testing::Message() << "text of " << std::wstring(c.text).size() << " chars, caret " << c.caret);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(edit.rewrite, c.rewrite);
        if (c.rewrite) {
            EXPECT_EQ(edit.text, std::wstring(c.rewritten));
            EXPECT_EQ(edit.caret, c.newCaret);
        }
    }
}
