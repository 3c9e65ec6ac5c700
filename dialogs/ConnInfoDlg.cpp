#include "ConnInfoDlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "CommandIds.h"
#include "Connection.h"
#include "GPSSimContext.h"
#include "ToolDialogParts.h"
#include "ToolDialogRules.h"
#include "ui/DisplayText.h"

namespace {

constexpr int kInfoBorder = 5;
constexpr int kInfoLineWidth = 380;

} // namespace

CConnInfoDlg::CConnInfoDlg(wxWindow* parent, const CConnection& connection)
    : CQuarnDialog(parent, wxID_ANY, ToDisplayText(connection.GetCaption()), wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    CreateControls();
    BindCloseSkip(*this);
    Bind(wxEVT_BUTTON, &CConnInfoDlg::OnOk, this, ID_CONN_INFO_OK);
    ShowConnection(connection);
}

void CConnInfoDlg::CreateControls()
{
    const ConnectionInfoTexts initial;
    auto* top = new wxBoxSizer(wxVERTICAL);

    // A label and its value text, in the interface colour, in a grid of two
    // columns.
    const auto addRow = [this](wxWindow* parent, wxFlexGridSizer* grid, const char* label,
                               const std::string& value) {
        grid->Add(new wxStaticText(parent, ID_STATIC_LABEL, wxGetTranslation(label)), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, kInfoBorder);
        auto* text = new wxStaticText(parent, ID_STATIC_LABEL, wxEmptyString);
        text->SetLabelText(ToDisplayText(value));
        text->SetForegroundColour(TheContext().GetUiColour());
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, kInfoBorder);
        return text;
    };

    auto* nameGrid = new wxFlexGridSizer(2);
    m_oNameValue = addRow(this, nameGrid, "Connection Name", "localhost");
    top->Add(nameGrid, 0, wxALL, kInfoBorder);
    AddDialogLine(this, top, kInfoLineWidth);
    auto* stateGrid = new wxFlexGridSizer(2);
    m_oTypeValue = addRow(this, stateGrid, "Connection Type", initial.type);
    m_oStatusValue = addRow(this, stateGrid, "Connection Status", initial.status);
    top->Add(stateGrid, 0, wxALL, kInfoBorder);

    auto* comGroup = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("COM Port Information"));
    wxWindow* comBox = comGroup->GetStaticBox();
    auto* comGrid = new wxFlexGridSizer(2);
    m_oComPortValue = addRow(comBox, comGrid, "COM Port Number", initial.comPort);
    m_oDataBitsValue = addRow(comBox, comGrid, "Data Bits", initial.dataBits);
    m_oBaudRateValue = addRow(comBox, comGrid, "Baud Rate", initial.baudRate);
    m_oStopBitsValue = addRow(comBox, comGrid, "Stop Bits", initial.stopBits);
    m_oFlowControlValue = addRow(comBox, comGrid, "Flow Control", initial.flowControl);
    m_oParityValue = addRow(comBox, comGrid, "Parity", initial.parity);
    comGroup->Add(comGrid, 0, wxALL, kInfoBorder);
    top->Add(comGroup, 0, wxEXPAND | wxALL, kInfoBorder);

    auto* detailGroup = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Detail"));
    auto* detailGrid = new wxFlexGridSizer(2);
    m_oConnectionToValue = addRow(detailGroup->GetStaticBox(), detailGrid, "Connection To", initial.connectionTo);
    detailGroup->Add(detailGrid, 0, wxALL, kInfoBorder);
    top->Add(detailGroup, 0, wxEXPAND | wxALL, kInfoBorder);

    AddDialogLine(this, top, kInfoLineWidth);
    m_oOkButton = new wxButton(this, ID_CONN_INFO_OK, wxGetTranslation("OK"));
    m_oOkButton->SetDefault();
    top->Add(m_oOkButton, 0, wxALIGN_RIGHT | wxALL, kInfoBorder);

    SetSizer(top);
    top->SetSizeHints(this);
}

void CConnInfoDlg::ShowConnection(const CConnection& connection)
{
    const ConnectionInfoTexts texts = DescribeConnection(connection);
    const struct {
        wxStaticText* control;
        const std::string& text;
    } values[] = {
        {m_oNameValue, texts.name},         {m_oTypeValue, texts.type},
        {m_oStatusValue, texts.status},     {m_oComPortValue, texts.comPort},
        {m_oDataBitsValue, texts.dataBits}, {m_oBaudRateValue, texts.baudRate},
        {m_oStopBitsValue, texts.stopBits}, {m_oFlowControlValue, texts.flowControl},
        {m_oParityValue, texts.parity},     {m_oConnectionToValue, texts.connectionTo},
    };
    for (const auto& value : values)
        value.control->SetLabelText(ToDisplayText(value.text));
    GetSizer()->SetSizeHints(this);
}

void CConnInfoDlg::OnOk(wxCommandEvent& /*event*/)
{
    SetReturnCode(ID_CONN_INFO_OK);
    if (IsModal())
        EndModal(ID_CONN_INFO_OK);
    else
        Hide();
}
