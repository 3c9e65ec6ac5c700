#pragma once
// "Customize COM Port Configuration ": names a serial device that the
// connection dialog's port list does not offer, with a baud rate and data
// bits for it.
//
// The port field takes a device path ("/dev/ttyUSB0" at first). OK maps the
// device to the first free COM number by creating the link COM<n> in the
// working directory (LinkComPortDevice, see SerialDevice.h) and ends the
// modal loop with ID_COMPORT_OK (6140); only an existing character device
// or a path under /dev is taken, anything else gets an error box, creates
// nothing and leaves the dialog open. The three numeric fields take digits
// only, and a number at or above a field's bound, or data bits other than 5
// to 8, bring the notice "Please enter the valid Baudrate." and a reset of
// the field. OK with a rate or data bits that no serial line has (an empty
// field) shows the same notice and leaves the dialog open, so what it hands
// on opens (see ComPortCustomizeRules.h).
//
// After 6140 the opener reads the results and destroys the dialog. Cancel
// destroys the dialog itself (the modal loop returns 0): the opener must
// not touch it afterwards, so the dialog must be created with new. A
// title-bar close is refused; the dialog has no close box. Shown without a
// modal loop, OK only hides it.
//
// Threads: GUI thread only.

#include <string>

#include "DialogHandlers.h"

class wxButton;
class wxTextCtrl;

enum ComPortCustomizeId : int {
    ID_COMPORT_BAUD_RATE = 6137,
    ID_COMPORT_DATA_BITS = 6138,
    ID_COMPORT_LOOP_INTERVAL = 6139,
    ID_COMPORT_OK = 6140,
    ID_COMPORT_CANCEL = 6141,
};

class CComPortCustomizeDlg : public CQuarnDialog {
public:
    explicit CComPortCustomizeDlg(wxWindow* parent);

    // Results, empty or zero until OK, all rewritten together by OK.
    std::string m_sPortName;   // "COM<n>", the COM port the device now is
    std::string m_sDevicePath; // the device path as typed
    int m_nDataBits = 0;
    unsigned m_nLoopInterval = 0;
    unsigned m_nBaudRate = 0;

    wxTextCtrl* m_oPortText = nullptr;
    wxTextCtrl* m_oBaudRateText = nullptr;
    wxTextCtrl* m_oDataBitsText = nullptr;
    wxTextCtrl* m_oLoopIntervalText = nullptr;
    wxButton* m_oOkButton = nullptr;
    wxButton* m_oCancelButton = nullptr;

private:
    void CreateControls();
    void OnBaudRateText(wxCommandEvent& event);
    void OnDataBitsText(wxCommandEvent& event);
    void OnLoopIntervalText(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
};
