#include "SetPositionsDlg.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "UiParts.h"
#include "PositionEntry.h"

namespace {

// At least the width asked for, and as wide as the theme needs.
void AtLeastWide(wxWindow* control, int width)
{
    control->SetMinSize(wxSize(std::max(width, control->GetBestSize().GetWidth()), -1));
}

} // namespace

CSetPositionsDlgBase::CSetPositionsDlgBase(wxWindow* parent, const MapPosition& start, const MapPosition& end)
    : CQuarnDialog(parent, wxID_ANY, "Set Positions", wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_aValues{start.latitude, start.longitude, end.latitude, end.longitude}
{
    BindCloseSkip(*this);
    BindCancelEndModal(*this);
    Bind(wxEVT_BUTTON, &CSetPositionsDlgBase::OnOK, this, wxID_OK);
}

const char* CSetPositionsDlgBase::SlotLabel(PositionSlot slot)
{
    static const char* const kLabels[] = {"Start Latitude", "Start Longitude", "End Latitude", "End Longitude"};
    return kLabels[slot];
}

void CSetPositionsDlgBase::CreateControls(const wxString& title, int lineWidth, int columns)
{
    const wxFont font = SimulationFont();
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->Add(new wxStaticBitmap(this, ID_HEADER_BITMAP, TheContext().GetBitmap("gpssim_32x32")), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* heading = new wxStaticText(this, ID_STATIC_LABEL, title);
    heading->SetFont(SimulationFont(wxFONTWEIGHT_BOLD));
    header->Add(heading, 0, wxALIGN_CENTER_VERTICAL, 0);
    top->Add(header, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    top->Add(new wxStaticLine(this, ID_STATIC_LINE, wxDefaultPosition, wxSize(lineWidth, -1)), 0,
             wxEXPAND | wxALL, 3);

    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    for (int group = 0; group < 2; ++group) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, group == 0 ? "Start Point" : "End Point");
        box->GetStaticBox()->SetFont(font);
        auto* grid = new wxFlexGridSizer(columns, 0, 0);
        for (int row = 0; row < 2; ++row) {
            const auto slot = static_cast<PositionSlot>(group * 2 + row);
            wxWindow* parent = box->GetStaticBox();
            auto* label = new wxStaticText(parent, ID_STATIC_LABEL, IsLatitude(slot) ? "Latitude " : "Longitude ");
            label->SetFont(font);
            grid->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
            AddCoordinate(parent, *grid, slot);
            const wxString latitude[] = {"N", "S"};
            const wxString longitude[] = {"E", "W"};
            auto* choice = new wxChoice(parent, IsLatitude(slot) ? ID_POSITIONS_LAT_HEMISPHERE : ID_POSITIONS_LON_HEMISPHERE,
                                        wxDefaultPosition, wxDefaultSize, 2, IsLatitude(slot) ? latitude : longitude);
            choice->SetFont(font);
            AtLeastWide(choice, 35);
            grid->Add(choice, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
            m_aHemispheres[slot] = choice;
        }
        box->Add(grid, 0, wxALL, 3);
        groups->Add(box, 0, wxALL, 3);
    }
    top->Add(groups, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    top->Add(new wxStaticLine(this, ID_STATIC_LINE, wxDefaultPosition, wxSize(lineWidth, -1)), 0,
             wxEXPAND | wxALL, 3);

    top->Add(MakeOkCancelRow(this), 0, wxALIGN_RIGHT, 0);
    SetSizerAndFit(top);

    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const double value = m_aValues[slot];
        m_aHemispheres[slot]->SetSelection(value < 0.0 ? 1 : 0);
        InitCoordinate(static_cast<PositionSlot>(slot), value);
    }
}

void CSetPositionsDlgBase::OnOK(wxCommandEvent&)
{
    std::array<double, SLOT_COUNT> values{};
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        std::string error;
        const bool negative = m_aHemispheres[slot]->GetSelection() == 1;
        if (!ReadCoordinate(static_cast<PositionSlot>(slot), negative, values[slot], error)) {
            TheContext().ShowError(this, error);
            return;
        }
    }
    m_aValues = values;
    SetReturnCode(wxID_OK);
    EndModal(wxID_OK);
}

// Decimal degrees ------------------------------------------------------------

CSetPositionsDecDlg::CSetPositionsDecDlg(wxWindow* parent, const MapPosition& start, const MapPosition& end)
    : CSetPositionsDlgBase(parent, start, end)
{
    CreateControls("Set Start and End Positions in Decimals.", 450, 3);
}

void CSetPositionsDecDlg::AddCoordinate(wxWindow* parent, wxSizer& row, PositionSlot slot)
{
    static const int kIds[] = {ID_POSITIONS_START_LAT, ID_POSITIONS_START_LON, ID_POSITIONS_END_LAT,
                               ID_POSITIONS_END_LON};
    auto* spin = new wxSpinCtrlDouble(parent, kIds[slot], "00.000000000000", wxDefaultPosition, wxDefaultSize,
                                      wxSP_ARROW_KEYS, 0.0, IsLatitude(slot) ? 90.0 : 180.0, 0.0, 0.01,
                                      "wxSpinCtrlDbl");
    spin->SetDigits(12);
    spin->SetFont(SimulationFont());
    AtLeastWide(spin, 118);
    row.Add(spin, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    m_aMagnitudes[slot] = spin;
}

void CSetPositionsDecDlg::InitCoordinate(PositionSlot slot, double value)
{
    const DecimalEntry entry = ToDecimalEntry(value);
    m_aValues[slot] = entry.magnitude;
    m_aMagnitudes[slot]->SetValue(entry.magnitude);
}

bool CSetPositionsDecDlg::ReadCoordinate(PositionSlot slot, bool negative, double& value, std::string&)
{
    value = FromDecimalEntry(m_aMagnitudes[slot]->GetValue(), negative);
    return true;
}

// Degrees, minutes and seconds ---------------------------------------------------

CSetPositionsDmsDlg::CSetPositionsDmsDlg(wxWindow* parent, const MapPosition& start, const MapPosition& end)
    : CSetPositionsDlgBase(parent, start, end)
{
    CreateControls("Set Start and End Positions in Degrees, Minutes and Seconds.", 550, 5);
}

void CSetPositionsDmsDlg::AddCoordinate(wxWindow* parent, wxSizer& row, PositionSlot slot)
{
    const bool latitude = IsLatitude(slot);
    const int ids[] = {latitude ? ID_POSITIONS_DMS_LAT_DEGREES : ID_POSITIONS_DMS_LON_DEGREES,
                       latitude ? ID_POSITIONS_DMS_LAT_MINUTES : ID_POSITIONS_DMS_LON_MINUTES, wxID_ANY};
    const int maxima[] = {latitude ? 90 : 180, 60, 60};
    for (int part = 0; part < 3; ++part) {
        auto* spin = new wxSpinCtrl(parent, ids[part], "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                                    maxima[part], 0, "wxSpinCtrl");
        spin->SetFont(SimulationFont());
        AtLeastWide(spin, 50);
        row.Add(spin, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        m_aDms[slot][part] = spin;
    }
}

void CSetPositionsDmsDlg::InitCoordinate(PositionSlot slot, double value)
{
    const DmsEntry entry = ToDmsEntry(value);
    m_aDms[slot][0]->SetValue(entry.parts.degrees);
    m_aDms[slot][1]->SetValue(entry.parts.minutes);
    m_aDms[slot][2]->SetValue(entry.parts.seconds);
}

bool CSetPositionsDmsDlg::ReadCoordinate(PositionSlot slot, bool negative, double& value, std::string& error)
{
    const int degrees = m_aDms[slot][0]->GetValue();
    const int minutes = m_aDms[slot][1]->GetValue();
    const int seconds = m_aDms[slot][2]->GetValue();
    error = DmsEntryError(SlotLabel(slot), IsLatitude(slot) ? CoordinateKind::Latitude : CoordinateKind::Longitude,
                          degrees, minutes, seconds);
    if (!error.empty())
        return false;
    value = FromDmsEntry(degrees, minutes, seconds, negative);
    return true;
}
