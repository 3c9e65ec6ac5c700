/*
 * A dialog for one serial port's settings: a device path, a baud rate, data bits and a loop
 * interval. Each numeric field is filtered on every text change, and a value for which
 * CustomizeFieldReset returns a replacement is replaced with it after a notice. OK reads all four
 * fields through ReadCustomization, refuses an unusable set, then links the device to a COM number
 * with LinkComPortDevice. Only on success are the results stored in the member fields and the
 * dialog closed with ID_COMPORT_OK.
 */
#include "ComPortCustomizeDlg.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "ComPortCustomizeRules.h"
#include "GPSSimContext.h"
#include "TextFormat.h"
#include "ToolDialogParts.h"
#include "ui/DisplayText.h"

namespace {

constexpr int kFieldBorder = 5;
constexpr int kPortTextId = 2002;
// Wide enough for a device path such as /dev/serial/by-id/...; the numeric
// fields keep their small widths.
constexpr int kPortFieldWidth = 190;

// The live check of one numeric field.
void CheckNumericField(wxTextCtrl* field, CustomizeField kind, const wxString& text)
{
    // Only all-digit text is checked further; an empty field or one the filter is about to shorten
    // returns here, and the rewrite raises the handler again.
    if (TheContext().FilterIntegerText(text, field) != FILTER_UNCHANGED)
        return;
    // An empty result leaves the field as typed.
    const std::string reset = CustomizeFieldReset(kind, ControlTextBytes(text));
    if (reset.empty())
        return;
    TheContext().ShowMessageDialog(nullptr, kInvalidBaudRateNotice, "Message");
    // Setting the value raises the text event again, so the reset text goes through this same
    // check.
    field->SetValue(reset);
}

} // namespace

CComPortCustomizeDlg::CComPortCustomizeDlg(wxWindow* parent)
    : CQuarnDialog(parent, wxID_ANY, wxGetTranslation("Customize COM Port Configuration "), wxDefaultPosition,
                   wxDefaultSize, wxCAPTION)
{
    CreateControls();
    BindCloseDestroyOrVeto(*this);
    // Cancel has no handler of its own and is wired through BindCloseForce.
    BindCloseForce(*this, ID_COMPORT_CANCEL);
    Bind(wxEVT_BUTTON, &CComPortCustomizeDlg::OnOk, this, ID_COMPORT_OK);
    m_oBaudRateText->Bind(wxEVT_TEXT, &CComPortCustomizeDlg::OnBaudRateText, this);
    m_oDataBitsText->Bind(wxEVT_TEXT, &CComPortCustomizeDlg::OnDataBitsText, this);
    m_oLoopIntervalText->Bind(wxEVT_TEXT, &CComPortCustomizeDlg::OnLoopIntervalText, this);
}

void CComPortCustomizeDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Two rows of four cells, filled in order: label, field, label, field.
    auto* grid = new wxFlexGridSizer(2, 4, 0, 0);

    const auto addLabel = [this, grid](const char* text) {
        auto* label = new wxStaticText(this, ID_STATIC_LABEL, wxGetTranslation(text));
        label->SetFont(DialogLabelFont());
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, kFieldBorder);
    };
    const auto addField = [this, grid](int id, const char* text, int width, unsigned long limit) {
        auto* field = new wxTextCtrl(this, id, text, wxDefaultPosition, wxSize(width, -1));
        // The limit caps the typed length: 60 for the port path; 6, 1 and 5 for the numeric
        // fields.
        field->SetMaxLength(limit);
        grid->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, kFieldBorder);
        return field;
    };

    addLabel("COM Port:");
    m_oPortText = addField(kPortTextId, "/dev/ttyUSB0", kPortFieldWidth, 60);
    addLabel("Baud Rate:");
    m_oBaudRateText = addField(ID_COMPORT_BAUD_RATE, "9600", 80, 6);
    addLabel("Data Bits:");
    m_oDataBitsText = addField(ID_COMPORT_DATA_BITS, "8", 70, 1);
    addLabel("Loop Interval:");
    m_oLoopIntervalText = addField(ID_COMPORT_LOOP_INTERVAL, "1000", 80, 5);
    top->Add(grid, 0, wxALL, kFieldBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // A stretching spacer pushes OK and Cancel to the right.
    buttons->Add(110, 10, 1);
    m_oOkButton = new wxButton(this, ID_COMPORT_OK, wxGetTranslation("OK"));
    m_oOkButton->SetFont(DialogLabelFont());
    m_oOkButton->SetDefault();
    buttons->Add(m_oOkButton, 0, wxALL, kFieldBorder);
    m_oCancelButton = new wxButton(this, ID_COMPORT_CANCEL, wxGetTranslation("Cancel"));
    m_oCancelButton->SetFont(DialogLabelFont());
    buttons->Add(m_oCancelButton, 0, wxALL, kFieldBorder);
    top->Add(buttons, 0, wxEXPAND | wxALL, kFieldBorder);

    SetSizer(top);
    top->SetSizeHints(this);
}

void CComPortCustomizeDlg::OnBaudRateText(wxCommandEvent& event)
{
    CheckNumericField(m_oBaudRateText, CustomizeField::BaudRate, event.GetString());
}

void CComPortCustomizeDlg::OnDataBitsText(wxCommandEvent& event)
{
    CheckNumericField(m_oDataBitsText, CustomizeField::DataBits, event.GetString());
}

void CComPortCustomizeDlg::OnLoopIntervalText(wxCommandEvent& event)
{
    CheckNumericField(m_oLoopIntervalText, CustomizeField::LoopInterval, event.GetString());
}

void CComPortCustomizeDlg::OnOk(wxCommandEvent& /*event*/)
{
    const ComPortCustomization values =
        ReadCustomization(ControlTextBytes(m_oPortText->GetValue()), ControlTextBytes(m_oBaudRateText->GetValue()),
                          ControlTextBytes(m_oDataBitsText->GetValue()), ControlTextBytes(m_oLoopIntervalText->GetValue()));
    // A rate or data bits that no line opens with (an empty field) is
    // refused before any device is mapped.
    if (!IsUsableCustomization(values)) {
        TheContext().ShowMessageDialog(nullptr, kInvalidBaudRateNotice, "Message");
        return;
    }
    int number = 0;
    int error = 0;
    // number and error are outputs: the COM number on success, otherwise an error code for the
    // message.
    const ComLinkResult linked = LinkComPortDevice(values.portName, number, error);
    if (linked != ComLinkResult::Linked) {
        TheContext().ShowError(this, ToDisplayText(ComLinkMessage(linked, values.portName, error)));
        return;
    }

    // The port name is COM plus the linked number, for example number 3 gives "COM3"; the device
    // path is kept alongside it.
    m_sPortName = StringFormat("COM%d", number);
    m_sDevicePath = values.portName;
    m_nDataBits = values.dataBits;
    m_nLoopInterval = values.loopInterval;
    m_nBaudRate = values.baudRate;
    SetReturnCode(ID_COMPORT_OK);
    // Works both shown modally and modeless: a modeless dialog is only hidden, so its values can
    // still be read.
    if (IsModal())
        EndModal(ID_COMPORT_OK);
    else
        Hide();
}
