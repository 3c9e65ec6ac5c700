#include "SelectNmeaSentencesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "CommandIds.h"
#include "Connection.h"
#include "TextFormat.h"
#include "ToolDialogParts.h"
#include "ToolDialogRules.h"
#include "ui/DisplayText.h"

namespace {

constexpr int kSelectBorder = 5;
constexpr int kSelectLineWidth = 300;

} // namespace

CSelectNmeaSentencesDlg::CSelectNmeaSentencesDlg(wxWindow* parent, SentenceSelection& selection,
                                                 const std::string& caption)
    : CQuarnDialog(parent, wxID_ANY, wxGetTranslation("Select NMEA Sentences"), wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_rSelection(selection),
      m_sCaption(caption)
{
    CreateControls();
    BindCloseSkip(*this);
    Bind(wxEVT_BUTTON, &CSelectNmeaSentencesDlg::OnOk, this, wxID_OK);
    BindCancelEndModal(*this, wxID_CANCEL);
}

void CSelectNmeaSentencesDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    AddDialogHeader(this, top, ID_HEADER_BITMAP, "select_nmea_32x32",
                    {wxGetTranslation("Select NMEA Sentences for"),
                     ToDisplayText(StringFormat("%s.", m_sCaption.c_str()))},
                    kSelectLineWidth);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("NMEA Sentences"));
    auto* grid = new wxFlexGridSizer(3);
    const std::array<bool, 6> flags = ReadSelection(m_rSelection);
    for (std::size_t i = 0; i < m_aSentenceBoxes.size(); ++i) {
        auto* box = new wxCheckBox(group->GetStaticBox(), ID_PLAIN_CHECK, kSelectableSentenceLabels[i]);
        box->SetValue(flags[i]);
        grid->Add(box, 0, wxALL, kSelectBorder);
        m_aSentenceBoxes[i] = box;
    }
    group->Add(grid, 0, wxALL, kSelectBorder);
    top->Add(group, 0, wxEXPAND | wxALL, kSelectBorder);

    const DialogButtons buttons = AddOkCancelRow(this, top, wxGetTranslation("Ok"), kSelectLineWidth);
    m_oOkButton = buttons.ok;
    m_oCancelButton = buttons.cancel;

    SetSizer(top);
    top->SetSizeHints(this);
}

void CSelectNmeaSentencesDlg::OnOk(wxCommandEvent& /*event*/)
{
    std::array<bool, 6> flags{};
    for (std::size_t i = 0; i < flags.size(); ++i)
        flags[i] = m_aSentenceBoxes[i]->IsChecked();
    WriteSelection(m_rSelection, flags);
    SetReturnCode(wxID_OK);
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}
