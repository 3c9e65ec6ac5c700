/*
 * Builds and runs the legacy view's three modeless dialogs: a pair of live NMEA text boxes, a
 * waypoint-name editor and a latitude/longitude entry. Each constructor lays out its controls in
 * box sizers and ends in FinishLegacyDialog, which gives the shared look and close handling. The
 * raw view shares state with the rest of the program only through the context: its constructor
 * publishes its two text boxes there, and its destructor takes them back. The waypoint editor
 * works on a list-box copy of the context's names and writes them back only on OK, using
 * CheckWaypointName, FindWaypointName and WaypointNamesToStore for its rules.
 */
#include "LegacyDialogs.h"

#include <vector>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GPSSimContext.h"
#include "GPSSimView.h"
#include "LegacyDialogRules.h"
#include "MessageLayer.h"
#include "ToolDialogParts.h"

namespace {

// Every dialog here gets only a caption and stays above other windows; no resize or system-menu
// style bits are set.
constexpr long kLegacyDialogStyle = wxCAPTION | wxSTAY_ON_TOP;
// The raw view and the manual position dialog open at this fixed screen point; the waypoint dialog
// uses the default position.
const wxPoint kLegacyDialogPosition(300, 300);

void ShowLegacyMessage(const wxString& text)
{
    // No parent window is passed here, unlike the sample-sentence dialog's message in the legacy
    // windows.
    ShowMessageBox(nullptr, text, "Message", wxOK | wxCENTRE);
}

wxStaticText* NewLabel(wxWindow* parent, const wxString& text)
{
    // Every label gets the same id 2001; no event table here looks labels up by that id.
    auto* label = new wxStaticText(parent, 2001, text);
    label->SetFont(DialogLabelFont());
    return label;
}

// The common look: light grey, sized by its sizer; the close box is refused.
void FinishLegacyDialog(wxDialog& dialog, wxSizer* sizer)
{
    dialog.SetBackgroundColour(*wxLIGHT_GREY);
    // SetSizerAndFit sizes the dialog to the sizer's minimum, so the fixed control sizes decide
    // how big each dialog is.
    dialog.SetSizerAndFit(sizer);
    BindCloseDestroyOrVeto(dialog);
}

constexpr int kBorder = 5;

// Copies the list's strings in display order, which under wxLB_SORT is sorted order, so an index
// into the result is also a row index of the list.
std::vector<std::wstring> ListedNames(const wxListBox& list)
{
    std::vector<std::wstring> names;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetString(i).ToStdWstring());
    return names;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CRawNmeaViewDlg, CQuarnDialog)
    EVT_BUTTON(ID_RAW_CLEAR, CRawNmeaViewDlg::OnClear)
    EVT_BUTTON(ID_RAW_CLOSE, CRawNmeaViewDlg::OnCloseButton)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CWaypointsDlg, CQuarnDialog)
    EVT_BUTTON(ID_WAYPOINT_ADD, CWaypointsDlg::OnAdd)
    EVT_BUTTON(ID_WAYPOINT_REMOVE, CWaypointsDlg::OnRemove)
    EVT_BUTTON(ID_WAYPOINT_OK, CWaypointsDlg::OnOk)
    EVT_BUTTON(ID_WAYPOINT_CANCEL, CWaypointsDlg::OnCancel)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CManualLatLonDlg, CQuarnDialog)
    EVT_TEXT(ID_MANUAL_LATITUDE, CManualLatLonDlg::OnLatitudeText)
    EVT_TEXT(ID_MANUAL_LONGITUDE, CManualLatLonDlg::OnLongitudeText)
    EVT_BUTTON(ID_MANUAL_OK, CManualLatLonDlg::OnOk)
    EVT_BUTTON(ID_MANUAL_CANCEL, CManualLatLonDlg::OnCancel)
wxEND_EVENT_TABLE()
// clang-format on

CRawNmeaViewDlg::CRawNmeaViewDlg(wxWindow* parent, const wxString& title)
    : CQuarnDialog(parent, wxID_ANY, title, kLegacyDialogPosition, wxDefaultSize, kLegacyDialogStyle, "dialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    const long textStyle = wxTE_MULTILINE | wxTE_PROCESS_TAB | wxVSCROLL;
    // Each text control is a child of its static box, as wxStaticBoxSizer expects, not of the
    // dialog.
    auto* raw = new wxStaticBoxSizer(wxVERTICAL, this, "Real Time Received Raw NMEA View");
    m_oRawText = new wxTextCtrl(raw->GetStaticBox(), ID_RAW_TEXT, wxEmptyString, wxDefaultPosition,
                                wxSize(390, 460), textStyle);
    raw->Add(m_oRawText, 0, wxALL, kBorder);
    auto* parsed = new wxStaticBoxSizer(wxVERTICAL, this, "Real Time Received Parsed NMEA View");
    m_oParsedText = new wxTextCtrl(parsed->GetStaticBox(), ID_RAW_TEXT, wxEmptyString, wxDefaultPosition,
                                   wxSize(390, 460), textStyle);
    parsed->Add(m_oParsedText, 0, wxALL, kBorder);
    boxes->Add(raw, 0, wxALL, kBorder);
    boxes->Add(parsed, 0, wxALL, kBorder);
    sizer->Add(boxes);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_RAW_CLEAR, "Clear"), 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, ID_RAW_CLOSE, "Close"), 0, wxALL, kBorder);
    sizer->Add(buttons);
    FinishLegacyDialog(*this, sizer);
    // Publishes both boxes in the context, raw first; the destructor tests slot 0 against
    // m_oRawText to tell whether they are still this dialog's.
    TheContext().m_aRawViewTexts = {m_oRawText, m_oParsedText};
}

CRawNmeaViewDlg::~CRawNmeaViewDlg()
{
    CGPSSimContext& context = TheContext();
    context.m_bRawViewOpen = false;
    // Another raw view may have replaced the pointers since; both slots are cleared only while
    // slot 0 is still this dialog's box, so a newer dialog's boxes stay published.
    if (context.m_aRawViewTexts[0] == m_oRawText)
        context.m_aRawViewTexts = {nullptr, nullptr};
}

void CRawNmeaViewDlg::OnClear(wxCommandEvent&)
{
    m_oRawText->Clear();
    m_oParsedText->Clear();
}

void CRawNmeaViewDlg::OnCloseButton(wxCommandEvent& event)
{
    // Cleared here before OnCloseForce and again in the destructor, so the flag is false whichever
    // way the dialog ends.
    TheContext().m_bRawViewOpen = false;
    OnCloseForce(*this, event);
}

CWaypointsDlg::CWaypointsDlg(wxWindow* parent, const wxString& title)
    : CQuarnDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kLegacyDialogStyle, "dialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, 2001, "Waypoints");
    heading->SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    heading->SetForegroundColour(*wxBLUE);
    sizer->Add(heading, 0, wxALL, kBorder);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(NewLabel(this, "Name:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    // The name box starts with a sample name, so pressing + at once adds it.
    m_oNameText = new wxTextCtrl(this, ID_WAYPOINT_NAME, "PBRCPK", wxDefaultPosition, wxSize(80, -1),
                                 wxTE_PROCESS_TAB);
    nameRow->Add(m_oNameText, 0, wxALL, kBorder);
    nameRow->Add(new wxButton(this, ID_WAYPOINT_ADD, "+", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxALL, kBorder);
    nameRow->Add(new wxButton(this, ID_WAYPOINT_REMOVE, "-", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, wxALL,
                 kBorder);
    sizer->Add(nameRow);
    // wxLB_SORT keeps rows sorted on every Append, so rows move as names are added; wxLB_SINGLE
    // allows at most one selection, which OnRemove relies on.
    m_oList = new wxListBox(this, ID_WAYPOINT_LIST, wxDefaultPosition, wxSize(190, 190), 0, nullptr,
                            wxLB_SORT | wxLB_SINGLE);
    // The placeholder is listed first and stays in the list, so it is part of every name set
    // handed to the rule functions below.
    m_oList->Append(wxString(kWaypointPlaceholder));
    for (const wxString& name : TheContext().m_aWaypointNames)
        m_oList->Append(name);
    sizer->Add(m_oList, 0, wxALL, kBorder);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_WAYPOINT_CANCEL, "Cancel"), 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, ID_WAYPOINT_OK, "OK"), 0, wxALL, kBorder);
    sizer->Add(buttons);
    FinishLegacyDialog(*this, sizer);
}

void CWaypointsDlg::OnAdd(wxCommandEvent&)
{
    const wxString name = m_oNameText->GetValue();
    // The rules see every listed name, placeholder included, plus the typed name as wide strings;
    // any result other than Accept shows that result's message and adds nothing.
    const WaypointAddCheck check = CheckWaypointName(ListedNames(*m_oList), name.ToStdWstring());
    if (check != WaypointAddCheck::Accept) {
        ShowLegacyMessage(WaypointAddMessage(check));
        return;
    }
    m_oList->Append(name);
}

void CWaypointsDlg::OnRemove(wxCommandEvent&)
{
    // GetSelection returns wxNOT_FOUND when no row is selected.
    const int selection = m_oList->GetSelection();
    if (selection == wxNOT_FOUND) {
        ShowLegacyMessage("Please select item to remove.");
        return;
    }
    const std::wstring selected = m_oList->GetString(selection).ToStdWstring();
    // The row is looked up again by name in the list's own order, so the index FindWaypointName
    // gives names a list row; when no index comes back nothing is deleted.
    if (const std::optional<std::size_t> at = FindWaypointName(ListedNames(*m_oList), selected))
        m_oList->Delete(static_cast<unsigned>(*at));
}

void CWaypointsDlg::OnOk(wxCommandEvent& event)
{
    // The context's names are replaced only here; Cancel leaves them as they were.
    wxArrayString& stored = TheContext().m_aWaypointNames;
    stored.Clear();
    // Only the names WaypointNamesToStore returns from the full list are stored, in the order it
    // returns them.
    for (const std::wstring& name : WaypointNamesToStore(ListedNames(*m_oList)))
        stored.Add(wxString(name));
    OnCloseForce(*this, event);
}

void CWaypointsDlg::OnCancel(wxCommandEvent& event)
{
    OnCloseForce(*this, event);
}

CManualLatLonDlg::CManualLatLonDlg(wxWindow* parent, const wxString& title)
    : CQuarnDialog(parent, wxID_ANY, title, kLegacyDialogPosition, wxDefaultSize, kLegacyDialogStyle, "dialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* latitude = new wxBoxSizer(wxHORIZONTAL);
    latitude->Add(NewLabel(this, "Latitude:   "), 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    // Starts with sample coordinates; each edit raises a text event whose new text goes through
    // the decimal filter.
    m_oLatitudeText = new wxTextCtrl(this, ID_MANUAL_LATITUDE, "24.47", wxDefaultPosition, wxSize(140, -1),
                                     wxTE_PROCESS_TAB);
    latitude->Add(m_oLatitudeText, 0, wxALL, kBorder);
    sizer->Add(latitude);
    auto* longitude = new wxBoxSizer(wxHORIZONTAL);
    longitude->Add(NewLabel(this, "Longitude:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    m_oLongitudeText = new wxTextCtrl(this, ID_MANUAL_LONGITUDE, "126.33", wxDefaultPosition, wxSize(140, -1),
                                      wxTE_PROCESS_TAB);
    longitude->Add(m_oLongitudeText, 0, wxALL, kBorder);
    sizer->Add(longitude);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_MANUAL_CANCEL, "Cancel"), 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, ID_MANUAL_OK, "OK"), 0, wxALL, kBorder);
    sizer->Add(buttons);
    FinishLegacyDialog(*this, sizer);
}

void CManualLatLonDlg::OnLatitudeText(wxCommandEvent& event)
{
    // The box is passed so the filter can act on it; the filter's return value is not used here.
    TheContext().FilterDecimalText(event.GetString(), m_oLatitudeText);
}

void CManualLatLonDlg::OnLongitudeText(wxCommandEvent& event)
{
    TheContext().FilterDecimalText(event.GetString(), m_oLongitudeText);
}

void CManualLatLonDlg::OnOk(wxCommandEvent& event)
{
    // The entered position goes nowhere yet: the view's hook takes no values.
    if (auto* view = wxDynamicCast(GetParent(), CGPSSimView))
        view->OnManualPosition();
    OnCloseForce(*this, event);
}

void CManualLatLonDlg::OnCancel(wxCommandEvent& event)
{
    OnCloseForce(*this, event);
}
