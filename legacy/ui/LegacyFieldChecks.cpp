/*
 * Routes a legacy numeric field's text change to the filter its id selects, then range-checks time
 * fields.
 */
#include "LegacyFieldChecks.h"

#include <wx/textctrl.h>

#include "GPSSimContext.h"
#include "MessageLayer.h"

int HandleLegacyNumberText(const wxString& text, wxTextCtrl* field)
{
    if (field == nullptr)
        return FILTER_UNCHANGED;
    CGPSSimContext& context = TheContext();
    // Decimal and None return at once; only Digits falls through to the integer filter and time
    // check.
    switch (NumberFilterOf(field->GetId())) {
    case NumberFilter::Decimal:
        return context.FilterDecimalText(text, field);
    case NumberFilter::None:
        return FILTER_UNCHANGED;
    case NumberFilter::Digits:
        break;
    }
    const TextFilterResult filtered = context.FilterIntegerText(text, field);
    const std::optional<TimeField> timeField = TimeFieldOf(field->GetId());
    // A time field is range-checked only when the digit filter left the text unchanged.
    if (filtered != FILTER_UNCHANGED || !timeField)
        return filtered;
    if (const std::optional<TimeFieldRule> broken = CheckTimeField(*timeField, text.ToStdString(wxConvUTF8))) {
        ShowMessageBox(nullptr, broken->message, "Message", wxOK | wxCENTRE);
        field->SetValue(broken->reset);
    }
    return filtered;
}
