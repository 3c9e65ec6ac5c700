#pragma once
// "Activity History": shows the end of "ActivityHistory.txt" (at most its
// last 4 MiB, from a line start) in a text view. "Close" and the title-bar
// close end the dialog with wxID_CANCEL (5101). The opener creates it with
// itself as parent, centres it, runs it modally and destroys it.

#include "DialogHandlers.h"

class wxButton;
class wxPanel;
class wxString;
class wxTextCtrl;

class CActivityHistoryDlg : public CQuarnDialog {
public:
    explicit CActivityHistoryDlg(wxWindow* parent);

    // Reads the history file into the text view; with a file that is
    // missing, empty or unreadable the view stays empty. The view widens
    // for its longest line, up to most of the screen's width; a longer line
    // scrolls sideways.
    void LoadHistory();

    wxTextCtrl* GetTextView() const { return m_pText; }

private:
    void WidenForLongestLine(const wxString& text);

    wxPanel* m_pPanel = nullptr;
    wxTextCtrl* m_pText = nullptr;
    wxButton* m_pCloseButton = nullptr;
};
