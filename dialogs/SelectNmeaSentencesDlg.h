#pragma once
// "Select NMEA Sentences": which of the six selectable sentences ($GPRMC,
// $GPHDT, $GPGLL, $GPGGA, $GPVTG, $GPZDA) a connection's simulation and
// playback produce.
//
// The boxes start from the selection. "Ok" writes all six flags into it and
// ends the modal loop with wxID_OK; an empty selection is accepted.
// "Cancel" and the title-bar close write nothing.
//
// Threads: GUI thread only. The flags are atomic: a running simulation or
// playback reads them each cycle and sees the change in its next one.

#include <array>
#include <string>

#include "DialogHandlers.h"

struct SentenceSelection;
class wxButton;
class wxCheckBox;

class CSelectNmeaSentencesDlg : public CQuarnDialog {
public:
    // selection: the connection's, edited on OK; not owned, it must outlive
    // the dialog. caption: shown in the header.
    CSelectNmeaSentencesDlg(wxWindow* parent, SentenceSelection& selection, const std::string& caption);

    // The boxes in the selection's order RMC, HDT, GLL, GGA, VTG, ZDA.
    std::array<wxCheckBox*, 6> m_aSentenceBoxes{};
    wxButton* m_oOkButton = nullptr;
    wxButton* m_oCancelButton = nullptr;

private:
    void CreateControls();
    void OnOk(wxCommandEvent& event);

    SentenceSelection& m_rSelection;
    std::string m_sCaption;
};
