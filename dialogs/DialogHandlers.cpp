#include "DialogHandlers.h"

void OnCloseSkip(wxCloseEvent& event)
{
    event.Skip();
}

void OnCancelEndModal(wxDialog& dialog, wxCommandEvent& /*event*/)
{
    dialog.SetReturnCode(wxID_CANCEL);
    if (dialog.IsModal())
        dialog.EndModal(wxID_CANCEL);
    else
        dialog.Hide();
}

void OnCloseDestroyOrVeto(wxWindow& window, wxCloseEvent& event)
{
    if (event.CanVeto()) {
        event.Veto();
        return;
    }
    // Hiding a modal dialog would end its loop with wxID_CANCEL; end it
    // first with the code set so far.
    if (auto* dialog = dynamic_cast<wxDialog*>(&window); dialog && dialog->IsModal())
        dialog->EndModal(dialog->GetReturnCode());
    window.Destroy();
}

void OnCloseForce(wxWindow& window, wxCommandEvent& /*event*/)
{
    window.Close(true);
}

void OnIgnoreEvent(wxEvent& /*event*/)
{
}

void BindCloseSkip(wxWindow& window)
{
    window.Bind(wxEVT_CLOSE_WINDOW, &OnCloseSkip);
}

void BindCancelEndModal(wxDialog& dialog, int buttonId)
{
    dialog.Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent& event) { OnCancelEndModal(dialog, event); }, buttonId);
}

void BindCloseDestroyOrVeto(wxWindow& window)
{
    window.Bind(wxEVT_CLOSE_WINDOW, [&window](wxCloseEvent& event) { OnCloseDestroyOrVeto(window, event); });
}

void BindCloseForce(wxWindow& window, int buttonId)
{
    window.Bind(wxEVT_BUTTON, [&window](wxCommandEvent& event) { OnCloseForce(window, event); }, buttonId);
}

CQuarnDialog::CQuarnDialog()
{
    SetEscapeId(wxID_CANCEL);
}

CQuarnDialog::CQuarnDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    SetEscapeId(wxID_CANCEL);
}
