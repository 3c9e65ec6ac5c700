#include "CrcCalculatorDlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "ToolDialogParts.h"
#include "ToolDialogRules.h"

namespace {

constexpr int kCrcBorder = 5;
constexpr int kSentenceWidth = 480;
constexpr int kResultWidth = 150;

} // namespace

CCrcCalculatorDlg::CCrcCalculatorDlg(wxWindow* parent)
    : CQuarnDialog(parent, wxID_ANY, wxGetTranslation("CRC calculator"), wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX)
{
    CreateControls();
    Bind(wxEVT_BUTTON, &CCrcCalculatorDlg::OnCalculate, this, ID_CRC_CALCULATE);
    Bind(wxEVT_BUTTON, &CCrcCalculatorDlg::OnReset, this, ID_CRC_RESET);
    BindCloseForce(*this, ID_CRC_CLOSE);
}

void CCrcCalculatorDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    AddDialogHeader(this, top, wxID_ANY, "crccalculator_32x32",
                    {wxGetTranslation("CRC Calculator for NMEA Sentences")}, kSentenceWidth);

    top->Add(new wxStaticText(this, ID_STATIC_LABEL, wxGetTranslation("NMEA Sentence:")), 0,
             wxLEFT | wxRIGHT | wxTOP, kCrcBorder);
    m_oSentenceText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kSentenceWidth, -1));
    top->Add(m_oSentenceText, 0, wxALL, kCrcBorder);
    top->Add(new wxStaticText(this, ID_STATIC_LABEL, wxGetTranslation("CRC")), 0, wxLEFT | wxRIGHT | wxTOP,
             kCrcBorder);
    m_oResultText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kResultWidth, -1),
                                   wxTE_READONLY);
    top->Add(m_oResultText, 0, wxALL, kCrcBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_oCalculateButton = new wxButton(this, ID_CRC_CALCULATE, wxGetTranslation("Calculate"));
    m_oResetButton = new wxButton(this, ID_CRC_RESET, wxGetTranslation("Reset"));
    m_oCloseButton = new wxButton(this, ID_CRC_CLOSE, wxGetTranslation("Close"));
    for (wxButton* button : {m_oCalculateButton, m_oResetButton, m_oCloseButton})
        buttons->Add(button, 0, wxALL, kCrcBorder);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kCrcBorder);

    SetSizer(top);
    top->SetSizeHints(this);
}

void CCrcCalculatorDlg::OnCalculate(wxCommandEvent& /*event*/)
{
    m_oResultText->SetValue(ComputeNmeaChecksum(ControlTextBytes(m_oSentenceText->GetValue())));
}

void CCrcCalculatorDlg::OnReset(wxCommandEvent& /*event*/)
{
    m_oSentenceText->SetValue(wxEmptyString);
    m_oResultText->SetValue(wxEmptyString);
}
