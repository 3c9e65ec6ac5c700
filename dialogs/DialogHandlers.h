#pragma once
// The close and cancel handlers that the program's dialogs share, and the
// dialog base that keeps a close from ever counting as OK.
//
// Every handler acts only on the window given to it and on the event. Bind
// them with the Bind* helpers below; the helpers pass the window that binds.
//
// Combinations:
//   BindCloseSkip + BindCancelEndModal: a title-bar close and the Cancel
//     button both end the modal loop with wxID_CANCEL (5101).
//   BindCloseForce + BindCloseDestroyOrVeto: the button destroys the window
//     (a modal loop returns the return code set so far, 0 when none); a
//     title-bar close, which can be refused, is refused.
//   BindCloseForce alone, or BindCloseSkip alone: the toolkit's close
//     processing of a CQuarnDialog ends a modal loop with wxID_CANCEL.
//
// GUI thread only.

#include <wx/dialog.h>
#include <wx/event.h>

// Lets the toolkit's default close processing run. For a CQuarnDialog that
// turns the close into a click of its wxID_CANCEL button (or, with no such
// button, ends it with wxID_CANCEL).
void OnCloseSkip(wxCloseEvent& event);

// Sets the dialog's return code to wxID_CANCEL and ends its modal loop with
// it (a modeless dialog is hidden). The dialog is not destroyed.
void OnCancelEndModal(wxDialog& dialog, wxCommandEvent& event);

// A close that can be refused is refused (the window stays open and
// unchanged). Otherwise the window is destroyed by the toolkit's delayed
// destruction; a modal loop of the window first ends with the return code
// set so far (0 when nothing set one). The opener must not use the window
// afterwards, so such a window must be allocated with new.
void OnCloseDestroyOrVeto(wxWindow& window, wxCloseEvent& event);

// Sends the window its own close request marked as not refusable.
void OnCloseForce(wxWindow& window, wxCommandEvent& event);

// Consumes the event: nothing happens and it goes no further.
void OnIgnoreEvent(wxEvent& event);

void BindCloseSkip(wxWindow& window);
void BindCancelEndModal(wxDialog& dialog, int buttonId = wxID_CANCEL);
void BindCloseDestroyOrVeto(wxWindow& window);
void BindCloseForce(wxWindow& window, int buttonId);

template <typename EventTag>
void BindIgnoreEvent(wxEvtHandler& handler, const EventTag& eventType, int id = wxID_ANY)
{
    handler.Bind(eventType, &OnIgnoreEvent, id);
}

// The base of every dialog of the program. Its escape id is wxID_CANCEL, so
// a title-bar close or the Escape key acts as Cancel and never as OK, even
// in a dialog whose only button is OK (the toolkit would otherwise press OK
// there).
class CQuarnDialog : public wxDialog {
public:
    CQuarnDialog();
    CQuarnDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
};
