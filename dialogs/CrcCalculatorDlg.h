#pragma once
// "CRC calculator": computes the NMEA checksum of a sentence the user types
// or pastes, so that a hand-made sentence can be completed with its "*hh"
// ending (ComputeNmeaChecksum, ToolDialogRules.h).
//
// "Calculate" puts the checksum of the sentence field into the read-only
// result field; "Reset" empties both; "Close" and the title-bar close end
// the modal loop with wxID_CANCEL. It touches nothing outside its fields.
//
// Threads: GUI thread only.

#include "DialogHandlers.h"

class wxButton;
class wxTextCtrl;

enum CrcCalculatorDlgId : int {
    ID_CRC_CLOSE = 6235,
    ID_CRC_RESET = 6236,
    ID_CRC_CALCULATE = 6237,
};

class CCrcCalculatorDlg : public CQuarnDialog {
public:
    explicit CCrcCalculatorDlg(wxWindow* parent);

    wxTextCtrl* m_oSentenceText = nullptr;
    wxTextCtrl* m_oResultText = nullptr;
    wxButton* m_oCalculateButton = nullptr;
    wxButton* m_oResetButton = nullptr;
    wxButton* m_oCloseButton = nullptr;

private:
    void CreateControls();
    void OnCalculate(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
};
