#include "SatellitesDopDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "UiParts.h"

namespace {

void SetAutomatic(bool automatic)
{
    TheContext().SatelliteDop().Update([automatic](SatelliteDopSettings& settings) {
        settings.m_bAutomatic = automatic;
    });
}

} // namespace

CSatellitesDopDlg::CSatellitesDopDlg(wxWindow* parent, const wxString& title)
    : CQuarnDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSTAY_ON_TOP, "dialog")
{
    CreateControls();
    m_nCheckedCount = 3;
    m_dPdop = m_dHdop = m_dVdop = 3.0;
    SetAutomatic(false);

    BindCloseDestroyOrVeto(*this);
    BindCancelEndModal(*this);
    Bind(wxEVT_BUTTON, &CSatellitesDopDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_CHECKBOX, &CSatellitesDopDlg::OnAutomatic, this, ID_SATELLITES_AUTOMATIC);
    // Bound after the fields exist: nothing filters while they are built.
    Bind(wxEVT_TEXT, &CSatellitesDopDlg::OnSatelliteTextChanged, this, ID_SATELLITES_ELEVATION_FIRST,
         ID_SATELLITES_SNR_FIRST + kSatelliteRows - 1);
}

void CSatellitesDopDlg::CreateControls()
{
    const wxFont bold = SimulationFont(wxFONTWEIGHT_BOLD);
    const wxFont normal = SimulationFont(wxFONTWEIGHT_NORMAL);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->Add(new wxStaticBitmap(this, ID_HEADER_BITMAP, TheContext().GetBitmap("set_satellite_32x32")), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    header->Add(new wxStaticText(this, ID_STATIC_LABEL, "Configure Satellites and DOP Values"), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(header, 0, wxALL, 0);
    top->Add(new wxStaticLine(this, ID_STATIC_LINE, wxDefaultPosition, wxSize(480, -1)), 0, wxEXPAND | wxALL, 5);

    // Twelve satellites, two to a grid line.
    auto* satellites = new wxStaticBoxSizer(wxVERTICAL, this, "Set Satellites");
    wxWindow* box = satellites->GetStaticBox();
    auto* grid = new wxFlexGridSizer(10, 2, 6);
    for (int half = 0; half < 2; ++half)
        for (const char* heading : {"Set", "PRN", "Elevation", "Azimuth", "SNR"}) {
            auto* label = new wxStaticText(box, ID_STATIC_LABEL, heading);
            label->SetFont(bold);
            grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        }
    const SatelliteRows defaults = DefaultSatelliteRows(TheContext().SatelliteDop().Get().m_abSavedSetBoxes);
    for (int r = 0; r < kSatelliteRows; ++r) {
        SatelliteSlot& slot = m_aRows[r];
        slot.set = new wxCheckBox(box, ID_PLAIN_CHECK, "Set");
        slot.set->SetFont(normal);
        grid->Add(slot.set, 0, wxALIGN_CENTER_VERTICAL);
        auto* prn = new wxStaticText(box, ID_STATIC_LABEL, std::to_string(r + 1));
        prn->SetFont(normal);
        grid->Add(prn, 0, wxALIGN_CENTER_VERTICAL);
        const struct {
            wxTextCtrl** field;
            int id;
            const std::string& value;
        } fields[] = {{&slot.elevation, ID_SATELLITES_ELEVATION_FIRST + r, defaults[r].elevation},
                      {&slot.azimuth, ID_SATELLITES_AZIMUTH_FIRST + r, defaults[r].azimuth},
                      {&slot.snr, ID_SATELLITES_SNR_FIRST + r, defaults[r].snr}};
        for (const auto& field : fields) {
            auto* text = new wxTextCtrl(box, field.id, field.value);
            // 30 pixels, or what three digits need on the theme.
            const int digits = text->GetSizeFromTextSize(text->GetTextExtent("000")).GetWidth();
            text->SetMinSize(wxSize(std::max(30, digits), -1));
            grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
            *field.field = text;
        }
    }
    m_aRows[0].set->SetFocus();
    satellites->Add(grid, 0, wxALL, 5);
    top->Add(satellites, 0, wxEXPAND | wxALL, 5);

    auto* dop = new wxStaticBoxSizer(wxVERTICAL, this, "Set DOP Values");
    wxWindow* dopBox = dop->GetStaticBox();
    auto* dopGrid = new wxFlexGridSizer(2, 4, 8);
    auto spin = [&](const char* name) {
        auto* label = new wxStaticText(dopBox, ID_STATIC_LABEL, name);
        label->SetFont(normal);
        dopGrid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        auto* control = new wxSpinCtrlDouble(dopBox, wxID_ANY, "03.00", wxDefaultPosition, wxSize(170, -1),
                                             wxSP_ARROW_KEYS, 0.0, kMaxDop, 3.0, 0.1);
        control->SetDigits(2);
        control->SetFont(normal);
        dopGrid->Add(control, 0, wxALIGN_CENTER_VERTICAL);
        return control;
    };
    m_oPdopSpin = spin("PDOP");
    m_oHdopSpin = spin("HDOP");
    m_oVdopSpin = spin("VDOP");
    dop->Add(dopGrid, 0, wxALL, 5);
    top->Add(dop, 0, wxEXPAND | wxALL, 5);

    auto* mode = new wxStaticBoxSizer(wxVERTICAL, this, "Manual Mode");
    wxWindow* modeBox = mode->GetStaticBox();
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    m_o2dRadio = new wxRadioButton(modeBox, ID_SATELLITES_FIX_RADIO, "2D", wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP);
    m_o3dRadio = new wxRadioButton(modeBox, ID_SATELLITES_FIX_RADIO, "3D");
    m_oNotDefinedRadio = new wxRadioButton(modeBox, ID_SATELLITES_FIX_RADIO, "Not Defined");
    for (wxRadioButton* radio : {m_o2dRadio, m_o3dRadio, m_oNotDefinedRadio}) {
        radio->SetFont(normal);
        radios->Add(radio, 0, wxALL, 5);
    }
    m_o2dRadio->SetValue(true);
    mode->Add(radios, 0, wxALL, 0);
    m_oAutomaticCheck = new wxCheckBox(modeBox, ID_SATELLITES_AUTOMATIC, "Automatic" + wxString(' ', 18));
    m_oAutomaticCheck->SetFont(normal);
    m_oAutomaticCheck->SetForegroundColour(TheContext().GetUiColour());
    mode->Add(m_oAutomaticCheck, 0, wxALL, 5);
    top->Add(mode, 0, wxEXPAND | wxALL, 5);

    top->Add(new wxStaticLine(this, ID_STATIC_LINE, wxDefaultPosition, wxSize(480, -1)), 0, wxEXPAND | wxALL, 5);
    top->Add(MakeOkCancelRow(this), 0, wxALIGN_RIGHT, 0);
    SetSizerAndFit(top);

    for (int r = 0; r < kSatelliteRows; ++r)
        m_aRows[r].set->SetValue(defaults[r].set);
}

void CSatellitesDopDlg::OnOk(wxCommandEvent&)
{
    SatelliteRows rows;
    for (int r = 0; r < kSatelliteRows; ++r) {
        rows[r].set = m_aRows[r].set->GetValue();
        rows[r].elevation = Utf8Bytes(m_aRows[r].elevation->GetValue());
        rows[r].azimuth = Utf8Bytes(m_aRows[r].azimuth->GetValue());
        rows[r].snr = Utf8Bytes(m_aRows[r].snr->GetValue());
    }
    const FixChoice fix = m_o2dRadio->GetValue()   ? FixChoice::TwoD
                          : m_o3dRadio->GetValue() ? FixChoice::ThreeD
                                                   : FixChoice::NotDefined;
    TheContext().SatelliteDop().Update([&](SatelliteDopSettings& settings) {
        m_nCheckedCount = ApplySatelliteRows(settings, rows, fix);
    });
    m_dPdop = m_oPdopSpin->GetValue();
    m_dHdop = m_oHdopSpin->GetValue();
    m_dVdop = m_oVdopSpin->GetValue();
    SetReturnCode(wxID_OK);
    EndModal(wxID_OK);
}

void CSatellitesDopDlg::OnAutomatic(wxCommandEvent&)
{
    const bool automatic = m_oAutomaticCheck->GetValue();
    for (wxRadioButton* radio : {m_o2dRadio, m_o3dRadio, m_oNotDefinedRadio})
        radio->Enable(!automatic);
    SetAutomatic(automatic);
}

void CSatellitesDopDlg::OnSatelliteTextChanged(wxCommandEvent& event)
{
    auto* field = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    if (!field || event.GetString().empty())
        return;
    TheContext().FilterIntegerText(event.GetString(), field);
}
