#pragma once
// The three small dialogs that only the legacy view opens, each modeless,
// created anew on each request, ended by its OK, Cancel or Close button
// (a close that cannot be refused) and then destroyed by the toolkit; the
// close box is refused.
//
// CRawNmeaViewDlg: two text boxes in which the view's receive path writes
// each received sentence and its plain-English description, through the
// context (m_aRawViewTexts, m_bRawViewOpen).
// CWaypointsDlg: an editor of the context's waypoint names; OK stores them.
// CManualLatLonDlg: entry of a latitude and a longitude (digits and full
// stops only); OK hands nothing on but tells its view.
//
// Threads: GUI thread only.

#include "DialogHandlers.h"

class wxListBox;
class wxTextCtrl;
class CGPSSimView;

enum LegacyDialogId : int {
    ID_RAW_TEXT = 2002,
    ID_RAW_CLOSE = 6131,
    ID_RAW_CLEAR = 6132,
    ID_WAYPOINT_OK = 6064,
    ID_WAYPOINT_CANCEL = 6065,
    ID_WAYPOINT_ADD = 6066,
    ID_WAYPOINT_REMOVE = 6067,
    ID_WAYPOINT_LIST = 6068,
    ID_WAYPOINT_NAME = 2002,
    ID_MANUAL_LATITUDE = 6125,
    ID_MANUAL_LONGITUDE = 6126,
    ID_MANUAL_OK = 6127,
    ID_MANUAL_CANCEL = 6128,
};

class CRawNmeaViewDlg : public CQuarnDialog {
public:
    // Builds the dialog and hands its two boxes to the context; the opener
    // sets the context's m_bRawViewOpen and shows the dialog.
    CRawNmeaViewDlg(wxWindow* parent, const wxString& title);
    // Clears m_bRawViewOpen, and the context's boxes while they are this
    // dialog's, before the boxes go.
    ~CRawNmeaViewDlg() override;

    wxTextCtrl* m_oRawText = nullptr;
    wxTextCtrl* m_oParsedText = nullptr;

private:
    void OnClear(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    wxDECLARE_EVENT_TABLE();
};

class CWaypointsDlg : public CQuarnDialog {
public:
    // The list shows "ListItem" and every stored name, sorted.
    CWaypointsDlg(wxWindow* parent, const wxString& title);

    wxTextCtrl* m_oNameText = nullptr;
    wxListBox* m_oList = nullptr;

private:
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    wxDECLARE_EVENT_TABLE();
};

class CManualLatLonDlg : public CQuarnDialog {
public:
    // parent is the view whose OnManualPosition OK calls; any other window
    // (or none) is told nothing.
    CManualLatLonDlg(wxWindow* parent, const wxString& title);

    wxTextCtrl* m_oLatitudeText = nullptr;
    wxTextCtrl* m_oLongitudeText = nullptr;

private:
    void OnLatitudeText(wxCommandEvent& event);
    void OnLongitudeText(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    wxDECLARE_EVENT_TABLE();
};
