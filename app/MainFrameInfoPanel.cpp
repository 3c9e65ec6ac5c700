// The information panel of the "Simulation Mode" pane: the state of the
// simulation or playback that runs in the active workspace window.

#include "GPSSimMainFrame.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/panel.h>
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

} // namespace

void CGPSSimMainFrame::CreateInfoPanel()
{
    GetConnectionTree();
    m_pInfoPanel = new wxPanel(this, ID_INFO_PANEL, wxDefaultPosition, wxSize(230, 250), wxTAB_TRAVERSAL, "panel");
    m_pInfoPanel->SetBackgroundColour(*wxWHITE);
    BuildInfoPanelControls(m_pInfoPanel);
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
        grid->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        grid->Add(value, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        m_aInfoValues[static_cast<size_t>(kInfoRowTexts[row].field)] = value;
    }
    panel->SetSizerAndFit(top);
}

wxStaticText* CGPSSimMainFrame::GetInfoValue(int field) const
{
    if (field < 0 || field >= kInfoFieldCount)
        return nullptr;
    return m_aInfoValues[static_cast<size_t>(field)];
}

void CGPSSimMainFrame::OnSimulationInfo(wxCommandEvent& event)
{
    const std::string caption = EventConnectionCaption(event);
    const CConnection* connection = FindConnection(caption);
    const CConnWorkspaceFrame* workspace = GetActiveWorkspace();
    if (!connection || !workspace || !workspace->GetConnection() ||
        workspace->GetConnection()->GetCaption() != caption) {
        event.Skip();
        return;
    }
    // An empty field between two separators counts, so the positions stay
    // in place; a separator at the very end adds no field.
    wxStringTokenizer fields(event.GetString(), "|");
    for (size_t field = 0; field < kInfoFieldCount && fields.HasMoreTokens(); ++field) {
        const wxString text = fields.GetNextToken();
        if (wxStaticText* value = m_aInfoValues[field])
            value->SetLabelText(text);
    }
}
