/*
 * Checks a numeric field's text and, when it holds a disallowed character, works out which single
 * character to drop and where the caret goes.
 */
#include "TextFilter.h"

TextFilterResult FilterNumericText(std::wstring_view text, long caret, bool allowFullStop, TextFilterEdit& edit)
{
    edit = TextFilterEdit{};
    if (text.empty())
        return FILTER_EMPTY;

    bool found = false;
    for (wchar_t c : text) {
        const bool allowed = (c >= L'0' && c <= L'9') || (allowFullStop && c == L'.');
        if (!allowed) {
            found = true;
            break;
        }
    }
    if (!found)
        return FILTER_UNCHANGED;

    // A caret beyond the text (the field and the event's text disagree)
    // counts as standing at the end.
    const long length = static_cast<long>(text.size());
    // Example: "12a" with caret 3 gives "12" and caret 2; "1a2" with caret 2 gives "12" and caret
    // 1; caret 0 falls through with rewrite left false.
    if (caret >= length) {
        edit.rewrite = true;
        edit.text.assign(text.substr(0, text.size() - 1));
        edit.caret = length - 1;
    } else if (caret >= 1) {
        edit.rewrite = true;
        edit.text.assign(text);
        edit.text.erase(static_cast<size_t>(caret - 1), 1);
        edit.caret = caret - 1;
    }
    return FILTER_CHANGED;
}
