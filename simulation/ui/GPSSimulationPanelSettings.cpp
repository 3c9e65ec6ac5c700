// The simulation panel's settings besides the route, each kept in the
// simulation's inputs as it changes: the speed (slider, unit, range and
// manual speed), the altitude and geoid height, the period, the fix
// quality, whether the lines go to the connection, the satellites with
// "$GPGSV" and "$GPGSA", and "Tracking Mode".
//
// Threads: the GUI thread only; the engine reads the settings from the
// simulation's inputs, never from the controls.

#include "GPSSimulationPanel.h"

#include <string>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "GPSSimContext.h"
#include "SatellitesDopDlg.h"
#include "TextFormat.h"
#include "UiParts.h"

// Speed ----------------------------------------------------------------------

SpeedUnit CGPSSimulationPanel::SelectedUnit() const
{
    if (m_oKphRadio->GetValue())
        return SPEED_UNIT_KPH;
    if (m_oKnotsRadio->GetValue())
        return SPEED_UNIT_KNOTS;
    return SPEED_UNIT_MPH;
}

void CGPSSimulationPanel::UpdateSpeedUnits(int value)
{
    const SpeedUnit unit = SelectedUnit();
    const SliderSpeed speed = ConvertSliderSpeed(value, unit);
    m_oSpeedValueLabel->SetLabel(speed.valueLabel);
    m_oKnotsLabel->SetLabel(speed.knotsLabel);
    ChangeInputs([&](SimulationInputs& inputs) {
        inputs.speedUnit = unit;
        inputs.speedMph = speed.mph;
        inputs.knotsText = speed.knotsText;
    });
}

void CGPSSimulationPanel::SetSpeedRange(bool high)
{
    if (high) {
        m_oSpeedSlider->SetRange(0, 3000);
        m_oSpeedSlider->SetValue(1500);
    } else {
        m_oSpeedSlider->SetRange(0, 10);
    }
}

void CGPSSimulationPanel::ShowManualSpeed()
{
    const SimulationInputs inputs = m_pInputs->Get();
    m_oSpeedValueLabel->SetLabel(wxEmptyString);
    m_oKnotsLabel->SetLabel(StringFormat("%4.2lf", ManualSpeedKnots(inputs.manualSpeedText, inputs.speedUnit)) +
                            " knots");
}

void CGPSSimulationPanel::OnSpeedSlider(wxScrollEvent& event)
{
    UpdateSpeedUnits(event.GetPosition());
}

void CGPSSimulationPanel::OnSpeedUnit(wxCommandEvent&)
{
    UpdateSpeedUnits(m_oSpeedSlider->GetValue());
}

void CGPSSimulationPanel::OnHighSpeed(wxCommandEvent&)
{
    SetSpeedRange(m_oHighSpeedCheck->GetValue());
    // The speed follows the value the slider now shows.
    UpdateSpeedUnits(m_oSpeedSlider->GetValue());
}

void CGPSSimulationPanel::OnManualSpeed(wxCommandEvent&)
{
    const bool manual = m_oManualSpeedCheck->GetValue();
    m_oManualSpeedText->Enable(manual);
    ChangeInputs([manual](SimulationInputs& inputs) { inputs.manualSpeed = manual; });
    if (!manual)
        UpdateSpeedUnits(m_oSpeedSlider->GetValue());
}

void CGPSSimulationPanel::OnManualSpeedText(wxCommandEvent& event)
{
    if (!m_oManualSpeedText)
        return;
    // A character that is not allowed goes, and the shorter text comes back
    // here as a change of its own.
    TheContext().FilterDecimalText(event.GetString(), m_oManualSpeedText);
    const std::string text = Utf8Bytes(event.GetString());
    ChangeInputs([&text](SimulationInputs& inputs) { inputs.manualSpeedText = text; });
}

// Other settings -------------------------------------------------------------

void CGPSSimulationPanel::SetFixQuality(int quality)
{
    ChangeInputs([quality](SimulationInputs& inputs) { inputs.fixQuality = quality; });
}

void CGPSSimulationPanel::SetSendToConnection(bool send)
{
    ChangeInputs([send](SimulationInputs& inputs) { inputs.sendToConnection = send; });
}

void CGPSSimulationPanel::OnAltitude(wxSpinDoubleEvent&)
{
    const double altitude = m_oAltitudeSpin->GetValue();
    ChangeInputs([altitude](SimulationInputs& inputs) { inputs.altitude = altitude; });
}

void CGPSSimulationPanel::OnGeoidHeight(wxSpinDoubleEvent&)
{
    const double height = m_oGeoidSpin->GetValue();
    ChangeInputs([height](SimulationInputs& inputs) { inputs.geoidHeight = height; });
}

void CGPSSimulationPanel::OnPeriodSlider(wxScrollEvent& event)
{
    const int period = event.GetPosition();
    m_oPeriodLabel->SetLabel(StringFormat("%d msec", period));
    ChangeInputs([period](SimulationInputs& inputs) { inputs.periodMs = period; });
}

// Satellites and tracking ----------------------------------------------------

void CGPSSimulationPanel::OnSetSatellites(wxCommandEvent&)
{
    // Allocated: a close that cannot be refused destroys the dialog itself.
    auto* dialog = new CSatellitesDopDlg(this, "Satellite Constellation");
    wxWeakRef<CSatellitesDopDlg> alive(dialog);
    dialog->Centre(wxBOTH);
    const int result = dialog->ShowModal();
    if (!alive)
        return;
    if (result == wxID_OK) {
        const double pdop = dialog->m_dPdop, hdop = dialog->m_dHdop, vdop = dialog->m_dVdop;
        ChangeInputs([&](SimulationInputs& inputs) {
            inputs.pdop = pdop;
            inputs.hdop = hdop;
            inputs.vdop = vdop;
        });
        m_bSatellitesSet = true;
    }
    dialog->Destroy();
}

void CGPSSimulationPanel::OnGsvBox(wxCommandEvent&)
{
    if (m_oGsvCheck->GetValue() && !m_bSatellitesSet) {
        m_oGsvCheck->SetValue(false);
        TheContext().ShowError(this, "Please set satellite values to generate $GPGSV sentence.");
    }
    const bool on = m_oGsvCheck->GetValue();
    ChangeInputs([on](SimulationInputs& inputs) { inputs.gsv = on; });
}

void CGPSSimulationPanel::OnGsaBox(wxCommandEvent&)
{
    if (m_oGsaCheck->GetValue() && !m_bSatellitesSet) {
        m_oGsaCheck->SetValue(false);
        TheContext().ShowError(this, "Please set satellite values to generate $GPGSA sentence.");
    }
    const bool on = m_oGsaCheck->GetValue();
    ChangeInputs([on](SimulationInputs& inputs) { inputs.gsa = on; });
}

void CGPSSimulationPanel::OnTrackingMode(wxCommandEvent&)
{
    if (m_bRunning) {
        m_oTrackingCheck->SetValue(!m_oTrackingCheck->GetValue());
        TheContext().ShowError(this, "Tracking Mode cannot be changed during simulation.\nPlease stop the "
                                     "simulation to change the Tracking Mode.");
        return;
    }
    const bool tracking = m_oTrackingCheck->GetValue();
    ChangeInputs([tracking](SimulationInputs& inputs) { inputs.tracking = tracking; });
}
