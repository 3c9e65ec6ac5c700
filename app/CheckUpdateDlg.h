#pragma once
// The "Check for updates" dialog: the program's picture, whether a newer
// version is known and a link to get it (the product page), or that there
// is no update and a link to the contact page; an OK button.
//
// The caller centres it, shows it modally and destroys it.
//
// Threads: GUI thread only.

#include <wx/dialog.h>

class CLinkLabel;
class wxStaticText;

// The message of the dialog for a version text (empty: none known), and,
// without one, what the failed check's message adds (why the version
// page's host name gave no address), if anything.
wxString UpdateMessageFor(const wxString& versionText, const wxString& failureDetail = wxString());

class CCheckUpdateDlg : public wxDialog {
public:
    CCheckUpdateDlg(wxWindow* parent, const wxString& versionText, const wxString& failureDetail = wxString());

    const wxString& GetVersionText() const { return m_sVersionText; }
    wxStaticText* GetMessageText() const { return m_pMessage; }
    CLinkLabel* GetLink() const { return m_pLink; }

private:
    void OnOk(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    wxString m_sVersionText;
    wxStaticText* m_pMessage = nullptr;
    CLinkLabel* m_pLink = nullptr;
};
