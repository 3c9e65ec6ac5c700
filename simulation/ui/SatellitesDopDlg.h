#pragma once
// "Configure Satellites and DOP Values": which of twelve satellites the
// simulated receiver reports, with elevation, azimuth and signal-to-noise
// ratio of each, the PDOP, HDOP and VDOP, the fix type ("2D", "3D", "Not
// Defined") and the "Automatic" mode.
//
// Each opening starts from the defaults: only the twelve "Set" boxes come
// back from the last OK. OK writes the satellites into the settings of the
// whole run (TheContext().SatelliteDop(), see SatelliteDopEntry.h) and ends
// the modal loop with wxID_OK (5100); the opener then reads
// m_nCheckedCount and the three DOP values. Cancel (5101) writes nothing.
// "Automatic" takes effect at once, without OK: ticking it sets the
// settings' automatic flag and disables the fix choice, and opening the
// dialog clears the flag. The close box is refused: OK and Cancel are the
// only ways out. The text fields keep digits only.
//
// Threads: GUI thread only.

#include <array>

#include "DialogHandlers.h"
#include "SatelliteDopEntry.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrlDouble;
class wxTextCtrl;

enum SatellitesDopId : int {
    ID_SATELLITES_ELEVATION_FIRST = 6089, // rows 1 to 12: 6089 to 6100
    ID_SATELLITES_AZIMUTH_FIRST = 6101,   // 6101 to 6112
    ID_SATELLITES_SNR_FIRST = 6113,       // 6113 to 6124
    ID_SATELLITES_AUTOMATIC = 6232,
    ID_SATELLITES_FIX_RADIO = 2006,
};

class CSatellitesDopDlg : public CQuarnDialog {
public:
    CSatellitesDopDlg(wxWindow* parent, const wxString& title);

    // Results of OK.
    int m_nCheckedCount = 3;
    double m_dPdop = 3.0;
    double m_dHdop = 3.0;
    double m_dVdop = 3.0;

    // The controls, for the window's tests.
    struct SatelliteSlot {
        wxCheckBox* set = nullptr;
        wxTextCtrl* elevation = nullptr;
        wxTextCtrl* azimuth = nullptr;
        wxTextCtrl* snr = nullptr;
    };
    std::array<SatelliteSlot, kSatelliteRows> m_aRows{};
    wxSpinCtrlDouble* m_oPdopSpin = nullptr;
    wxSpinCtrlDouble* m_oHdopSpin = nullptr;
    wxSpinCtrlDouble* m_oVdopSpin = nullptr;
    wxRadioButton* m_o2dRadio = nullptr;
    wxRadioButton* m_o3dRadio = nullptr;
    wxRadioButton* m_oNotDefinedRadio = nullptr;
    wxCheckBox* m_oAutomaticCheck = nullptr;

private:
    void CreateControls();
    void OnOk(wxCommandEvent& event);
    void OnAutomatic(wxCommandEvent& event);
    void OnSatelliteTextChanged(wxCommandEvent& event);
};
