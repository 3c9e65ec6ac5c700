#pragma once
// Seven legacy window classes that nothing in the program creates: each is
// its event table, the members its handlers use, and its handlers (their
// rules live in TrackMapState.h and LegacyDialogRules.h).
//
// CTrackMapPanel: draws received positions as a relative track on a map of
// 915 x 375 pixels; every paint adds the context's received position once
// more.
// CSampleNmeaDlg: writes the chosen sample sentences into its view's text
// to send.
// CConnectionNameDlg: a modal prompt for a connection name (6176 or 6177).
// CRadioTextDlg: two radio buttons and a text; OK (5100) fills the caller's
// RadioTextResult.
// CMinimizeDlg: two alternative panels and a minimize button.
// CMouseForwardTreeCtrl, CCharForwardCtrl: hand every mouse or character
// event to one overridable operation.
//
// Threads: GUI thread only.

#include <array>
#include <string>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/pen.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "DialogHandlers.h"
#include "LegacyDialogRules.h"
#include "TrackMapState.h"

class wxCheckBox;
class wxDC;
class wxPanel;
class wxRadioButton;
class CGPSSimView;

// A left-button release: when window holds the mouse capture, it lets go.
void ReleaseCaptureOnLeftUp(wxWindow& window, wxMouseEvent& event);

// The received position the legacy view last stored in the context
// (m_aMapPosition: longitude first, then latitude).
struct ViewReceivedPosition {
    double longitude = 0.0;
    double latitude = 0.0;
};
ViewReceivedPosition GetViewReceivedPosition();
void SetViewReceivedPosition(const ViewReceivedPosition& position);

// Whether a track map has painted its background since the track map was
// last refreshed; shared by every track map panel.
bool TrackMapBackgroundDrawn();
void SetTrackMapBackgroundDrawn(bool drawn);

class CTrackMapPanel : public wxWindow {
public:
    CTrackMapPanel(wxWindow* parent, wxWindowID id, const wxBitmap& map, const wxPoint& centre);

    // The overridable mouse and motion operations; by default they pass the
    // event on.
    virtual void OnPanelMouse(wxMouseEvent& event);
    virtual void OnPanelMotion(wxMouseEvent& event);

    // Prints the context's received position ("%f"), shows it on the two
    // labels and adds it to the track.
    void ShowReceivedPosition(wxDC& dc);
    void AddTrackPoint(const std::string& longitude, const std::string& latitude, wxDC& dc);
    void DrawTrack(wxDC& dc);
    void ClearTrack(wxDC& dc);
    // Frees every point; both labels read "00.0000000000000".
    void ResetTrack();

    const CTrackMapState& Track() const { return m_oTrack; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnShowMapPosition(wxCommandEvent& event);

    wxBitmap m_oMap;
    CTrackMapState m_oTrack;
    wxPen m_oTrackPen;
    wxPen m_oLastPointPen;
    wxBrush m_oClearBrush;
    wxDECLARE_EVENT_TABLE();
};

class CSampleNmeaDlg : public CQuarnDialog {
public:
    CSampleNmeaDlg(CGPSSimView* view, const wxString& title = "Sample NMEA Sentences");

    std::array<wxCheckBox*, kSampleSentenceCount> m_oSampleChecks{};

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    CGPSSimView* m_pView;
    wxDECLARE_EVENT_TABLE();
};

enum LegacyWindowId : int {
    ID_SAMPLE_OK = 5031,
    ID_SAMPLE_CANCEL = 5032,
    ID_MINIMIZE_CLOSE = 5033,
    ID_MINIMIZE_PANEL_A = 5028,
    ID_MINIMIZE_PANEL_B = 5029,
    ID_MINIMIZE_BUTTON = 1001,
    ID_MINIMIZE_CLOSE_2 = 1015,
    ID_MINIMIZE_CLOSE_3 = 1016,
    ID_CONNECTION_NAME_OK = 6176,
    ID_CONNECTION_NAME_CANCEL = 6177,
    ID_RADIO_TEXT_FIRST = 6277,
    ID_RADIO_TEXT_SECOND = 6278,
};

class CConnectionNameDlg : public CQuarnDialog {
public:
    CConnectionNameDlg(wxWindow* parent, const wxString& title = "Connection Name");

    wxTextCtrl* m_oNameText = nullptr;
    std::string m_sName; // the entered name (UTF-8)

private:
    void OnCloseWindow(wxCloseEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    wxDECLARE_EVENT_TABLE();
};

class CRadioTextDlg : public CQuarnDialog {
public:
    // result is the caller's; it must outlive the dialog.
    CRadioTextDlg(wxWindow* parent, RadioTextResult* result, const wxString& title = "Select");

    void StoreResult();

    wxTextCtrl* m_oText = nullptr;
    wxRadioButton* m_oFirstRadio = nullptr;
    wxRadioButton* m_oSecondRadio = nullptr;

private:
    void OnCloseWindow(wxCloseEvent& event);
    void OnFirstRadio(wxCommandEvent& event);
    void OnSecondRadio(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    RadioTextResult* m_pResult;
    wxDECLARE_EVENT_TABLE();
};

class CMinimizeDlg : public CQuarnDialog {
public:
    CMinimizeDlg(wxWindow* parent, const wxString& title = "Minimized");

    wxPanel* m_oFirstPanel = nullptr;
    wxPanel* m_oSecondPanel = nullptr;
    unsigned char m_nMode = 0; // 0: first panel shown, 1: second

private:
    void OnIgnoreMouse(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnMinimize(wxCommandEvent& event);
    void OnFirstPanel(wxCommandEvent& event);
    void OnSecondPanel(wxCommandEvent& event);
    wxDECLARE_EVENT_TABLE();
};

class CMouseForwardTreeCtrl : public wxWindow {
public:
    CMouseForwardTreeCtrl(wxWindow* parent, wxWindowID id = wxID_ANY);
    // Every mouse event; by default passed on.
    virtual void OnForwardedMouse(wxMouseEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

class CCharForwardCtrl : public wxTextCtrl {
public:
    CCharForwardCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& value = wxEmptyString);
    // Every character event; by default passed on.
    virtual void OnForwardedChar(wxKeyEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
