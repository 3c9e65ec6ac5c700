#pragma once
// The legacy view's numeric text fields as its text-changed handlers treat
// them: each change goes through the field's character filter (see
// NumberFilterOf); a time text that the digit filter left as it was is then
// checked against its range, and a value outside it shows its message
// (caption "Message", centred, no parent) and puts the reset text back,
// which raises the handler once more with a valid value.
//
// Threads: GUI thread only.

#include "LegacyViewRules.h"

class wxString;
class wxTextCtrl;

// Filters the field's new text (the event's text) by the field's id; for a
// time text, then checks it. Returns the filter's result (FILTER_UNCHANGED
// for a field without a filter).
int HandleLegacyNumberText(const wxString& text, wxTextCtrl* field);
