#pragma once
// The connection information dialog: the settings and state of one
// configured connection, read-only, under the connection's caption.
//
// The texts come from DescribeConnection (ToolDialogRules.h) once, when the
// dialog is built; they do not follow later changes of the connection. OK
// ends the modal loop with ID_CONN_INFO_OK (6200); the title-bar close ends
// it with wxID_CANCEL. The opener uses neither.
//
// Threads: GUI thread only.

#include "DialogHandlers.h"

class CConnection;
class wxButton;
class wxStaticText;

enum ConnInfoDlgId : int {
    ID_CONN_INFO_OK = 6200,
};

class CConnInfoDlg : public CQuarnDialog {
public:
    // connection: read while the dialog is built, not kept.
    CConnInfoDlg(wxWindow* parent, const CConnection& connection);

    // The value texts, each beside its label.
    wxStaticText* m_oNameValue = nullptr;
    wxStaticText* m_oTypeValue = nullptr;
    wxStaticText* m_oStatusValue = nullptr;
    wxStaticText* m_oComPortValue = nullptr;
    wxStaticText* m_oDataBitsValue = nullptr;
    wxStaticText* m_oBaudRateValue = nullptr;
    wxStaticText* m_oStopBitsValue = nullptr;
    wxStaticText* m_oFlowControlValue = nullptr;
    wxStaticText* m_oParityValue = nullptr;
    wxStaticText* m_oConnectionToValue = nullptr;
    wxButton* m_oOkButton = nullptr;

private:
    void CreateControls();
    void ShowConnection(const CConnection& connection);
    void OnOk(wxCommandEvent& event);
};
