/*
 * Implements the legacy windows: a track map panel, four dialogs and two event-forwarding
 * controls, plus small helpers over shared state. The track map reads the received position from
 * the context, prints it with %f, feeds it to a CTrackMapState and draws what that state returns.
 * A file-level flag shared by every panel decides when a paint clears the track first: once the
 * flag is set false, the next paint resets the track, and each later paint adds a point. Some
 * dialogs end through OnCloseForce, others through EndModal with codes their caller reads.
 */
#include "LegacyWindows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "GPSSimView.h"
#include "MessageLayer.h"
#include "TextFormat.h"

namespace {

// One flag for all panels: false means the next paint of any panel resets its track; OnPaint then
// sets it true.
bool g_bTrackMapBackgroundDrawn = false;

// The context's two labels of the track map; nothing may have set them.
void SetTrackMapLabels(const wxString& longitude, const wxString& latitude)
{
    // Either label may be null; a null one is skipped and the other is still set.
    CGPSSimContext& context = TheContext();
    if (context.m_pViewMapLongitudeText != nullptr)
        context.m_pViewMapLongitudeText->SetLabel(longitude);
    if (context.m_pViewMapLatitudeText != nullptr)
        context.m_pViewMapLatitudeText->SetLabel(latitude);
}

wxPoint ToPoint(const MapPixel& pixel)
{
    return {pixel.x, pixel.y};
}

} // namespace

// Release happens only while this window holds the capture, since wxWidgets treats releasing an
// uncaptured mouse as an error.
void ReleaseCaptureOnLeftUp(wxWindow& window, wxMouseEvent&)
{
    if (window.HasCapture())
        window.ReleaseMouse();
}

ViewReceivedPosition GetViewReceivedPosition()
{
    // Slot 0 holds longitude and slot 1 latitude; the setter writes the same order.
    const std::array<double, 2>& stored = TheContext().m_aMapPosition;
    return {stored[0], stored[1]};
}

void SetViewReceivedPosition(const ViewReceivedPosition& position)
{
    TheContext().m_aMapPosition = {position.longitude, position.latitude};
}

bool TrackMapBackgroundDrawn()
{
    return g_bTrackMapBackgroundDrawn;
}

void SetTrackMapBackgroundDrawn(bool drawn)
{
    g_bTrackMapBackgroundDrawn = drawn;
}

// clang-format off
wxBEGIN_EVENT_TABLE(CTrackMapPanel, wxWindow)
    EVT_PAINT(CTrackMapPanel::OnPaint)
    EVT_MOUSE_EVENTS(CTrackMapPanel::OnPanelMouse)
    EVT_MOTION(CTrackMapPanel::OnPanelMotion)
    EVT_MENU(ID_SHOW_MAP_POSITION, CTrackMapPanel::OnShowMapPosition)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CSampleNmeaDlg, CQuarnDialog)
    EVT_BUTTON(ID_SAMPLE_CANCEL, CSampleNmeaDlg::OnCancel)
    EVT_BUTTON(ID_SAMPLE_OK, CSampleNmeaDlg::OnOk)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CConnectionNameDlg, CQuarnDialog)
    EVT_CLOSE(CConnectionNameDlg::OnCloseWindow)
    EVT_BUTTON(ID_CONNECTION_NAME_OK, CConnectionNameDlg::OnOk)
    EVT_BUTTON(ID_CONNECTION_NAME_CANCEL, CConnectionNameDlg::OnCancel)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CRadioTextDlg, CQuarnDialog)
    EVT_CLOSE(CRadioTextDlg::OnCloseWindow)
    EVT_RADIOBUTTON(ID_RADIO_TEXT_FIRST, CRadioTextDlg::OnFirstRadio)
    EVT_RADIOBUTTON(ID_RADIO_TEXT_SECOND, CRadioTextDlg::OnSecondRadio)
    EVT_BUTTON(wxID_OK, CRadioTextDlg::OnOk)
    EVT_BUTTON(wxID_CANCEL, CRadioTextDlg::OnCancel)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CMinimizeDlg, CQuarnDialog)
    EVT_LEFT_DCLICK(CMinimizeDlg::OnIgnoreMouse)
    EVT_LEFT_DOWN(CMinimizeDlg::OnIgnoreMouse)
    EVT_MOTION(CMinimizeDlg::OnIgnoreMouse)
    EVT_LEFT_UP(CMinimizeDlg::OnLeftUp)
    EVT_CLOSE(CMinimizeDlg::OnClose)
    EVT_BUTTON(ID_MINIMIZE_CLOSE, CMinimizeDlg::OnCloseButton)
    EVT_BUTTON(ID_MINIMIZE_CLOSE_2, CMinimizeDlg::OnCloseButton)
    EVT_BUTTON(ID_MINIMIZE_CLOSE_3, CMinimizeDlg::OnCloseButton)
    EVT_BUTTON(ID_MINIMIZE_BUTTON, CMinimizeDlg::OnMinimize)
    EVT_RADIOBUTTON(ID_MINIMIZE_PANEL_A, CMinimizeDlg::OnFirstPanel)
    EVT_RADIOBUTTON(ID_MINIMIZE_PANEL_B, CMinimizeDlg::OnSecondPanel)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CMouseForwardTreeCtrl, wxWindow)
    EVT_MOUSE_EVENTS(CMouseForwardTreeCtrl::OnForwardedMouse)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CCharForwardCtrl, wxTextCtrl)
    EVT_CHAR(CCharForwardCtrl::OnForwardedChar)
wxEND_EVENT_TABLE()
// clang-format on

// ---- CTrackMapPanel ----

CTrackMapPanel::CTrackMapPanel(wxWindow* parent, wxWindowID id, const wxBitmap& map, const wxPoint& centre)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(kTrackMapWidth, kTrackMapHeight)),
      m_oMap(map),
      m_oTrackPen(*wxRED, 1),
      m_oLastPointPen(*wxBLUE, 2),
      m_oClearBrush(*wxWHITE)
{
    // Only the centre reaches the track state; the map bitmap is kept for painting.
    m_oTrack.SetCentre({centre.x, centre.y});
}

void CTrackMapPanel::OnPanelMouse(wxMouseEvent& event)
{
    // Skip lets the event continue to default handling; an override that does not call Skip stops
    // it there.
    event.Skip();
}

void CTrackMapPanel::OnPanelMotion(wxMouseEvent& event)
{
    event.Skip();
}

void CTrackMapPanel::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // An invalid bitmap is simply not drawn; true draws it with its mask.
    if (m_oMap.IsOk())
        dc.DrawBitmap(m_oMap, 0, 0, true);
    // The first paint after the shared flag is cleared resets this panel's track before drawing;
    // every panel then sees the flag set until something clears it again.
    if (!TrackMapBackgroundDrawn()) {
        ClearTrack(dc);
        SetTrackMapBackgroundDrawn(true);
    }
    // Runs on every paint, so each repaint, even one caused only by an expose, appends the current
    // position again.
    ShowReceivedPosition(dc);
}

void CTrackMapPanel::OnShowMapPosition(wxCommandEvent&)
{
    // Erases and repaints; the resulting OnPaint is what adds the position to the track.
    Refresh(true);
}

void CTrackMapPanel::ShowReceivedPosition(wxDC& dc)
{
    const ViewReceivedPosition position = GetViewReceivedPosition();
    // %f prints six decimals, so a latitude of 24.47 becomes "24.470000" on the label and in the
    // track.
    const std::string latitude = StringFormat("%f", position.latitude);
    const std::string longitude = StringFormat("%f", position.longitude);
    SetTrackMapLabels(longitude, latitude);
    AddTrackPoint(longitude, latitude, dc);
}

void CTrackMapPanel::AddTrackPoint(const std::string& longitude, const std::string& latitude, wxDC& dc)
{
    SetTrackMapLabels(longitude, latitude);
    // Points are stored as the printed strings, so precision past six decimals is gone before the
    // track state sees them.
    m_oTrack.AddPoint(longitude, latitude);
    DrawTrack(dc);
}

void CTrackMapPanel::DrawTrack(wxDC& dc)
{
    // The whole track is drawn on every call, not only the newest segment.
    const TrackDrawing drawing = m_oTrack.Draw();
    // A transparent brush leaves the circles hollow over the map.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (const TrackDrawing::Segment& segment : drawing.segments) {
        dc.SetPen(m_oTrackPen);
        dc.DrawLine(ToPoint(segment.from), ToPoint(segment.to));
        // circleBox is the top-left corner of the 8 x 8 circle's bounding box.
        dc.DrawEllipse(ToPoint(segment.circleBox), wxSize(8, 8));
        dc.DrawPoint(ToPoint(segment.dot));
    }
    // The last point, when there is one, is drawn after the segments in the blue 2-pixel pen, so
    // it sits on top.
    if (drawing.last) {
        dc.SetPen(m_oLastPointPen);
        dc.DrawEllipse(ToPoint(drawing.last->first), wxSize(8, 8));
        dc.DrawPoint(ToPoint(drawing.last->second));
    }
}

void CTrackMapPanel::ClearTrack(wxDC& dc)
{
    dc.SetBrush(m_oClearBrush);
    ResetTrack();
}

void CTrackMapPanel::ResetTrack()
{
    // Clearing the points and showing the cleared text on both labels together keeps labels and
    // track in step.
    m_oTrack.Reset();
    SetTrackMapLabels(kTrackClearedLabel, kTrackClearedLabel);
}

// ---- CSampleNmeaDlg ----

CSampleNmeaDlg::CSampleNmeaDlg(CGPSSimView* view, const wxString& title)
    : CQuarnDialog(view, wxID_ANY, title), m_pView(view)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Two columns, numbered down the first and then down the second.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* column = nullptr;
    for (std::size_t i = 0; i < kSampleSentenceCount; ++i) {
        // A new column starts at i = 0 and at each multiple of half the count; with 10 sentences
        // that is at 0 and 5, giving two columns of five.
        if (i % (kSampleSentenceCount / 2) == 0) {
            column = new wxBoxSizer(wxVERTICAL);
            columns->Add(column, 0, wxRIGHT, 12);
        }
        // Each check box shows its sentence as label, and OnOk reads the checks back by the same
        // index.
        m_oSampleChecks[i] = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8(SampleNmeaSentences()[i]));
        column->Add(m_oSampleChecks[i], 0, wxBOTTOM, 4);
    }
    sizer->Add(columns, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_SAMPLE_CANCEL, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_SAMPLE_OK, "OK"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    // The close box is refused, so only OK or Cancel ends this dialog.
    BindCloseDestroyOrVeto(*this);
}

void CSampleNmeaDlg::OnOk(wxCommandEvent& event)
{
    wxString text;
    for (std::size_t i = 0; i < kSampleSentenceCount; ++i)
        if (m_oSampleChecks[i]->GetValue())
            text << wxGetTranslation(wxString::FromUTF8(SampleNmeaSentences()[i])) << wxGetTranslation("\n");
    // With nothing checked the message shows and the dialog stays open.
    if (text.empty()) {
        ShowMessageBox(this, "Please select any NMEA Sentence.", "Message", wxOK);
        return;
    }
    // A missing view or text box skips the write but still closes the dialog; when written, the
    // text turns blue.
    if (m_pView != nullptr && m_pView->m_oTextToSend != nullptr) {
        m_pView->m_oTextToSend->SetForegroundColour(*wxBLUE);
        m_pView->m_oTextToSend->SetValue(text);
    }
    OnCloseForce(*this, event);
}

void CSampleNmeaDlg::OnCancel(wxCommandEvent& event)
{
    OnCloseForce(*this, event);
}

// ---- CConnectionNameDlg ----

CConnectionNameDlg::CConnectionNameDlg(wxWindow* parent, const wxString& title)
    : CQuarnDialog(parent, wxID_ANY, title)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Name:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_oNameText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(180, -1));
    row->Add(m_oNameText, 1, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_CONNECTION_NAME_OK, "OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CONNECTION_NAME_CANCEL, "Cancel"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
}

void CConnectionNameDlg::OnCloseWindow(wxCloseEvent& event)
{
    OnCloseSkip(event);
}

void CConnectionNameDlg::OnOk(wxCommandEvent&)
{
    // The name is kept as UTF-8 in m_sName for the caller to read after ShowModal returns.
    m_sName = m_oNameText->GetValue().ToStdString(wxConvUTF8);
    if (!m_sName.empty()) {
        // ShowModal returns ID_CONNECTION_NAME_OK only for a non-empty name; an empty one shows a
        // message and keeps the dialog open.
        EndModal(ID_CONNECTION_NAME_OK);
        return;
    }
    ShowMessageBox(nullptr, "Please enter Connection Name", "Message", wxOK | wxCENTRE);
}

void CConnectionNameDlg::OnCancel(wxCommandEvent&)
{
    // Cancel leaves m_sName as the last OK left it.
    EndModal(ID_CONNECTION_NAME_CANCEL);
}

// ---- CRadioTextDlg ----

CRadioTextDlg::CRadioTextDlg(wxWindow* parent, RadioTextResult* result, const wxString& title)
    : CQuarnDialog(parent, wxID_ANY, title), m_pResult(result)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_oFirstRadio = new wxRadioButton(this, ID_RADIO_TEXT_FIRST, "Default", wxDefaultPosition, wxDefaultSize,
                                      wxRB_GROUP);
    m_oSecondRadio = new wxRadioButton(this, ID_RADIO_TEXT_SECOND, "Other:");
    m_oText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(180, -1));
    // The text starts disabled to match the first radio button, the one selected when the dialog
    // opens.
    m_oText->Disable();
    sizer->Add(m_oFirstRadio, 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_oSecondRadio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(m_oText, 1, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
}

void CRadioTextDlg::StoreResult()
{
    // With no result pointer OK still ends the dialog but stores nothing.
    if (m_pResult == nullptr)
        return;
    // Both radio states and the text go over as read; choosing between them is left to
    // StoreRadioTextResult.
    StoreRadioTextResult(*m_pResult, m_oFirstRadio->GetValue(), m_oSecondRadio->GetValue(),
                         m_oText->GetValue().ToStdString(wxConvUTF8));
}

void CRadioTextDlg::OnCloseWindow(wxCloseEvent& event)
{
    OnCloseSkip(event);
}

void CRadioTextDlg::OnFirstRadio(wxCommandEvent&)
{
    m_oText->Disable();
}

void CRadioTextDlg::OnSecondRadio(wxCommandEvent&)
{
    m_oText->Enable();
    // Focus moves to the text so the user can type at once.
    m_oText->SetFocus();
}

void CRadioTextDlg::OnOk(wxCommandEvent&)
{
    // The return code and the result are in place before EndModal, so both are set when ShowModal
    // returns wxID_OK.
    SetReturnCode(wxID_OK);
    StoreResult();
    EndModal(wxID_OK);
}

void CRadioTextDlg::OnCancel(wxCommandEvent& event)
{
    OnCancelEndModal(*this, event);
}

// ---- CMinimizeDlg ----

CMinimizeDlg::CMinimizeDlg(wxWindow* parent, const wxString& title) : CQuarnDialog(parent, wxID_ANY, title)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    radios->Add(new wxRadioButton(this, ID_MINIMIZE_PANEL_A, "Status", wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
                0, wxALL, 5);
    radios->Add(new wxRadioButton(this, ID_MINIMIZE_PANEL_B, "Details"), 0, wxALL, 5);
    sizer->Add(radios);
    m_oFirstPanel = new wxPanel(this);
    m_oSecondPanel = new wxPanel(this);
    new wxStaticText(m_oFirstPanel, wxID_ANY, "Simulation running", wxPoint(5, 5));
    new wxStaticText(m_oSecondPanel, wxID_ANY, "Details of the simulation", wxPoint(5, 5));
    m_oFirstPanel->SetMinSize(wxSize(220, 40));
    m_oSecondPanel->SetMinSize(wxSize(220, 40));
    // Only the first panel shows at start, matching m_nMode 0.
    m_oSecondPanel->Hide();
    sizer->Add(m_oFirstPanel, 0, wxEXPAND);
    sizer->Add(m_oSecondPanel, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_MINIMIZE_BUTTON, "Minimize"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_MINIMIZE_CLOSE, "Close"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
}

// Left clicks, double clicks and motion on the dialog itself go to OnIgnoreEvent instead of
// default handling.
void CMinimizeDlg::OnIgnoreMouse(wxMouseEvent& event)
{
    OnIgnoreEvent(event);
}

void CMinimizeDlg::OnLeftUp(wxMouseEvent& event)
{
    ReleaseCaptureOnLeftUp(*this, event);
}

void CMinimizeDlg::OnClose(wxCloseEvent&)
{
    // Any close request, whether it could be vetoed or not, destroys the dialog here.
    Destroy();
}

void CMinimizeDlg::OnCloseButton(wxCommandEvent& event)
{
    OnCloseForce(*this, event);
}

void CMinimizeDlg::OnMinimize(wxCommandEvent&)
{
    ShowMessageBox(nullptr, "TO DO - On Minimize", "Message", wxOK | wxCENTRE);
}

void CMinimizeDlg::OnFirstPanel(wxCommandEvent&)
{
    m_oSecondPanel->Hide();
    m_oFirstPanel->Show();
    m_nMode = 0;
    // Layout reflows the sizer after the swap; both panels stay in it, and the hidden one takes no
    // space.
    Layout();
}

void CMinimizeDlg::OnSecondPanel(wxCommandEvent&)
{
    m_oFirstPanel->Hide();
    m_oSecondPanel->Show();
    m_nMode = 1;
    Layout();
}

// ---- CMouseForwardTreeCtrl and CCharForwardCtrl ----

CMouseForwardTreeCtrl::CMouseForwardTreeCtrl(wxWindow* parent, wxWindowID id) : wxWindow(parent, id) {}

void CMouseForwardTreeCtrl::OnForwardedMouse(wxMouseEvent& event)
{
    // Passes the event on; a subclass overrides this to act on mouse events.
    event.Skip();
}

CCharForwardCtrl::CCharForwardCtrl(wxWindow* parent, wxWindowID id, const wxString& value)
    : wxTextCtrl(parent, id, value)
{
}

void CCharForwardCtrl::OnForwardedChar(wxKeyEvent& event)
{
    // Passes the event on; a subclass overrides this to act on character events.
    event.Skip();
}
