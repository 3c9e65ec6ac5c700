#pragma once
// The character filter behind the numeric text fields (the context's
// FilterIntegerText and FilterDecimalText), kept free of windows so that it
// can be checked on its own.

#include <string>
#include <string_view>

enum TextFilterResult {
    FILTER_EMPTY = 2,     // the text is empty
    FILTER_CHANGED = 3,   // a character that is not allowed was found
    FILTER_UNCHANGED = 4, // every character is allowed
};

// What a filter does to its field after one call.
struct TextFilterEdit {
    bool rewrite = false; // write text back into the field and put the caret at caret
    std::wstring text;
    long caret = 0;
};

// Scans text (the field's new text; caret is the field's caret position) for
// the first character that is neither a digit 0-9 nor, when allowFullStop is
// set, a full stop. When one is found, exactly one character is removed: the
// last one when the caret stands at the end (or beyond it), otherwise the one
// just before the caret; with the caret at the start nothing changes. Returns
// FILTER_EMPTY, FILTER_CHANGED (a character was found, whether or not one was
// removed) or FILTER_UNCHANGED, and fills edit.
TextFilterResult FilterNumericText(std::wstring_view text, long caret, bool allowFullStop, TextFilterEdit& edit);
