#include "GPSSimContext.h"

#include <algorithm>
#include <ctime>

#include <wx/event.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/thread.h>

#include "ActivityHistory.h"
#include "CommandIds.h"
#include "ConnectionEvent.h"
#include "ui/DisplayText.h"
#include "ui/HelpViewer.h"
#include "MessageLayer.h"

namespace {

TextFilterResult ApplyFilter(const wxString& text, wxTextCtrl* field, bool allowFullStop)
{
    TextFilterEdit edit;
    const TextFilterResult result = FilterNumericText(text.ToStdWstring(), 0, allowFullStop, edit);
    if (result != FILTER_CHANGED || !field)
        return result;

    // The toolkit reports a change before it moves the caret past what was
    // typed, so the character goes once the field has settled: then the
    // field's text and caret are those the user sees. Writing the shorter
    // text back raises the text event again, and the handler filters anew.
    // A field destroyed meanwhile drops the call with its event queue.
    field->CallAfter([field, allowFullStop] {
        TextFilterEdit fix;
        FilterNumericText(field->GetValue().ToStdWstring(), field->GetInsertionPoint(), allowFullStop, fix);
        if (!fix.rewrite)
            return;
        field->SetValue(wxString(fix.text));
        field->SetInsertionPoint(std::min(fix.caret, field->GetLastPosition()));
    });
    return result;
}

} // namespace

CGPSSimContext::CGPSSimContext()
    : m_oUiColour(15, 95, 165), m_sTitle(wxString::Format("%s %s", kProductName, kVersionText))
{
}

bool CGPSSimContext::PostToMainFrame(int id, const wxString& text, int value) const
{
    wxWindow* frame = m_oMainFrame.load();
    if (!frame)
        return false;
    auto* event = new wxCommandEvent(wxEVT_MENU, id);
    event->SetString(wxString(text.wc_str())); // a copy of its own for the GUI thread
    event->SetInt(value);
    wxQueueEvent(frame, event);
    return true;
}

bool CGPSSimContext::PostConnectionEvent(int id, const std::string& caption, const std::string& text, int value) const
{
    wxWindow* frame = m_oMainFrame.load();
    if (!frame)
        return false;
    wxQueueEvent(frame, new CConnectionEvent(id, caption, text, value));
    return true;
}

void CGPSSimContext::ShowError(wxWindow* parent, const wxString& message) const
{
    ShowMessageBox(parent, message, "Error", wxOK | wxICON_ERROR);
}

void CGPSSimContext::ShowMessageDialog(wxWindow* parent, const wxString& text, const wxString& caption) const
{
    ShowMessageBox(parent, text, caption, wxOK | wxCENTRE);
}

void CGPSSimContext::ShowHelpContents() const
{
    if (m_pHelpController)
        m_pHelpController->DisplayContents();
}

void CGPSSimContext::ShowHelpPage(const std::string& page) const
{
    if (m_pHelpController)
        m_pHelpController->DisplayPage(page);
}

TextFilterResult CGPSSimContext::FilterIntegerText(const wxString& text, wxTextCtrl* field) const
{
    return ApplyFilter(text, field, false);
}

TextFilterResult CGPSSimContext::FilterDecimalText(const wxString& text, wxTextCtrl* field) const
{
    const TextFilterResult result = ApplyFilter(text, field, true);
    return result == FILTER_EMPTY ? FILTER_EMPTY : FILTER_UNCHANGED;
}

bool CGPSSimContext::TrimTextView(wxTextCtrl* view) const
{
    if (view && view->GetLastPosition() > kTextViewLimit)
        view->Clear();
    return false;
}

void CGPSSimContext::AppendActivityHistory(const std::string& text) const
{
    if (text.empty())
        return;
    const std::string entry = FormatActivityEntry(text, std::time(nullptr));
    if (!AppendActivityEntry(kActivityHistoryFile, entry))
        return;
    PostToMainFrame(ID_STATUS_TEXT, ToDisplayText(entry), -1);
}

const wxBitmap& CGPSSimContext::GetBitmap(const std::string& name) const
{
    static const wxBitmap empty;
    const auto found = m_aBitmaps.find(name);
    return found == m_aBitmaps.end() ? empty : found->second;
}

CGPSSimContext& TheContext()
{
    // A worker is handed what it reads of the context; reaching for the
    // whole of it is a fault the toolkit's debug check reports.
    wxASSERT_MSG(wxIsMainThread(), "TheContext() called on a thread other than the GUI thread");
    static CGPSSimContext context;
    return context;
}
