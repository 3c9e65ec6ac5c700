// The information panel of the "Simulation Mode" pane: the state of the
// simulation or playback that runs in the active workspace window.

#include "GPSSimMainFrame.h"

#include <algorithm>
#include <array>

#include <wx/aui/auibook.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

#include "CommandIds.h"
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionEvent.h"
#include "GPSSimContext.h"
#include "MenuIds.h"

namespace {

// Rows of the panel in display order: the first seven above, the others in
// the "Positions" box.
constexpr int kUpperRows = 7;
constexpr int kInfoRows = 15;

struct InfoRowText {
    const char* label;
    int field; // of the simulation information text
};
constexpr InfoRowText kInfoRowTexts[kInfoRows] = {
    {"UTC Time:", 0},
    {"Bearing:", 7},
    {"True Course:", 5},
    {"Magnetic Variation:", 6},
    {"Speed:", 3},
    {"Total Distance to Travel:", 8},
    {"Distance Travelled:", 4},
    {"Start Latitude:", 9},
    {"Start Longitude:", 10},
    {"End Latitude:", 11},
    {"End Longitude:", 12},
    {"Mid Longitude:", 14},
    {"Mid Latitude:", 13},
    {"Current Latitude:", 1},
    {"Current Longitude:", 2},
};

// Wide enough for a position before the first one arrives.
const wxString kWideBlank(' ', 33);

// The widest values the simulation and the playback post: the value column
// is kept wide enough for each of them, so that none is cut off.
const char* const kWidestValues[] = {"00/00/0000 00:00:00", "00000.000000 miles", "0000.000000 knots",
                                     "Not Applicable", "000\u00ba 00' 00\" W"};

using InfoFields = std::array<wxString, CGPSSimMainFrame::kInfoFieldCount>;

// Gives the fields of an information text to fields, field n to fields[n].
// An empty field between two separators counts, so the positions stay in
// place; a separator at the very end adds no field; fields the text lacks
// keep their value and fields from kInfoFieldCount on are ignored.
void ApplyInfoText(InfoFields& fields, const wxString& text)
{
    wxStringTokenizer tokens(text, "|");
    for (size_t field = 0; field < fields.size() && tokens.HasMoreTokens(); ++field)
        fields[field] = tokens.GetNextToken();
}

wxString JoinInfoFields(const InfoFields& fields)
{
    wxString text;
    for (size_t field = 0; field < fields.size(); ++field)
        text += (field ? "|" : "") + fields[field];
    return text;
}

} // namespace

void CGPSSimMainFrame::CreateInfoPanel()
{
    GetConnectionTree();
    // Its values scroll up and down where the window is too low to show
    // them all (a small screen).
    auto* panel = new wxScrolledWindow(this, ID_INFO_PANEL, wxDefaultPosition, wxSize(230, 250),
                                       wxTAB_TRAVERSAL | wxVSCROLL, "panel");
    panel->SetScrollRate(0, 10);
    m_pInfoPanel = panel;
    m_pInfoPanel->SetBackgroundColour(*wxWHITE);
    BuildInfoPanelControls(m_pInfoPanel);
    // Another workspace in front: the panel shows that one's state, and the
    // Connect command names what it will do to that one's connection. The
    // document area's own handler makes the page the active child first.
    GetClientWindow()->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& event) {
        event.Skip();
        CallAfter([this] {
            ShowActiveWorkspaceInfo();
            UpdateConnectCommand();
        });
    });
}

void CGPSSimMainFrame::BuildInfoPanelControls(wxPanel* panel)
{
    wxStaticText* CGPSSimMainFrame::*const values[kInfoRows] = {
        &CGPSSimMainFrame::m_pUtcTimeValue,          &CGPSSimMainFrame::m_pBearingValue,
        &CGPSSimMainFrame::m_pTrueCourseValue,       &CGPSSimMainFrame::m_pMagneticVariationValue,
        &CGPSSimMainFrame::m_pSpeedValue,            &CGPSSimMainFrame::m_pTotalDistanceValue,
        &CGPSSimMainFrame::m_pDistanceTravelledValue, &CGPSSimMainFrame::m_pStartLatitudeValue,
        &CGPSSimMainFrame::m_pStartLongitudeValue,   &CGPSSimMainFrame::m_pEndLatitudeValue,
        &CGPSSimMainFrame::m_pEndLongitudeValue,     &CGPSSimMainFrame::m_pMidLongitudeValue,
        &CGPSSimMainFrame::m_pMidLatitudeValue,      &CGPSSimMainFrame::m_pCurrentLatitudeValue,
        &CGPSSimMainFrame::m_pCurrentLongitudeValue,
    };
    const wxFont labelFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    const wxFont valueFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* upperRow = new wxBoxSizer(wxHORIZONTAL);
    auto* upperGrid = new wxFlexGridSizer(2);
    upperRow->Add(upperGrid);
    top->Add(upperRow, 0, wxALL, 5);

    auto* positions = new wxStaticBoxSizer(wxVERTICAL, panel, wxGetTranslation("Positions"));
    positions->GetStaticBox()->SetFont(labelFont);
    auto* lowerGrid = new wxFlexGridSizer(2);
    positions->Add(lowerGrid);
    top->Add(positions, 0, wxALL | wxEXPAND, 5);

    for (int row = 0; row < kInfoRows; ++row) {
        wxWindow* parent = row < kUpperRows ? static_cast<wxWindow*>(panel) : positions->GetStaticBox();
        wxFlexGridSizer* grid = row < kUpperRows ? upperGrid : lowerGrid;
        auto* label = new wxStaticText(parent, ID_STATIC_LABEL, wxGetTranslation(kInfoRowTexts[row].label),
                                       wxDefaultPosition, wxDefaultSize, 0, "staticText");
        label->SetFont(labelFont);
        wxStaticText*& value = this->*values[row];
        const bool wide = values[row] == &CGPSSimMainFrame::m_pStartLatitudeValue ||
                          values[row] == &CGPSSimMainFrame::m_pCurrentLongitudeValue;
        value = new wxStaticText(parent, ID_STATIC_LABEL, wide ? kWideBlank : wxString(), wxDefaultPosition,
                                 wxDefaultSize, 0, "staticText");
        value->SetFont(valueFont);
        value->SetForegroundColour(TheContext().GetUiColour());
        int width = 0;
        for (const char* widest : kWidestValues)
            width = std::max(width, value->GetTextExtent(wxString::FromUTF8(widest)).x);
        value->SetMinSize(wxSize(width, -1));
        grid->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        grid->Add(value, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        m_aInfoValues[static_cast<size_t>(kInfoRowTexts[row].field)] = value;
    }
    panel->SetSizer(top);
    panel->FitInside();
}

wxStaticText* CGPSSimMainFrame::GetInfoValue(int field) const
{
    if (field < 0 || field >= kInfoFieldCount)
        return nullptr;
    return m_aInfoValues[static_cast<size_t>(field)];
}

void CGPSSimMainFrame::OnSimulationInfo(wxCommandEvent& event)
{
    // The workspace keeps the fields for when it is in front again.
    const CConnection* connection = FindConnection(EventConnectionCaption(event));
    CConnWorkspaceFrame* workspace =
        connection && connection->m_bWorkspaceOpen ? connection->m_pWorkspace : nullptr;
    if (!workspace) {
        event.Skip();
        return;
    }
    InfoFields fields;
    ApplyInfoText(fields, workspace->GetSimulationInfo());
    ApplyInfoText(fields, event.GetString());
    workspace->SetSimulationInfo(JoinInfoFields(fields));
    if (workspace != GetActiveWorkspace()) {
        event.Skip();
        return;
    }
    ShowInfoFields(workspace->GetSimulationInfo());
}

void CGPSSimMainFrame::ShowActiveWorkspaceInfo()
{
    const CConnWorkspaceFrame* workspace = GetActiveWorkspace();
    const CConnection* connection = workspace && !workspace->IsBeingDeleted() ? workspace->GetConnection() : nullptr;
    // Only a workspace of a connection this window holds.
    const bool known = connection && FindConnection(connection->GetCaption()) == connection;
    ShowInfoFields(known ? workspace->GetSimulationInfo() : wxString());
}

void CGPSSimMainFrame::ShowInfoFields(const wxString& text)
{
    InfoFields fields;
    ApplyInfoText(fields, text);
    for (size_t field = 0; field < fields.size(); ++field) {
        if (wxStaticText* value = m_aInfoValues[field])
            value->SetLabelText(fields[field]);
    }
}
