#include "RoutingSettingsDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "RoutingDialogRules.h"
#include "ToolDialogParts.h"
#include "ToolDialogRules.h"
#include "ui/DisplayText.h"

namespace {

constexpr int kRoutingBorder = 5;
constexpr int kRoutingLineWidth = 557;
constexpr int kRoutingFilterLineWidth = 195;
constexpr int kRoutingPanelId = 2003;
const wxSize kRoutingPanelSize(567, 187);
const wxSize kRoutingChoiceSize(218, -1);
const wxSize kRoutingListSize(226, 140);
const wxSize kRoutingArrowSize(43, 20);

RoutingFilterChecks ReadRoutingFilterChecks(const wxCheckBox& anyData, const std::array<wxCheckBox*, 6>& boxes)
{
    RoutingFilterChecks checks;
    checks.anyData = anyData.IsChecked();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        checks.sentences[i] = boxes[i]->IsChecked();
    return checks;
}

void ShowRoutingFilterChecks(const RoutingFilterChecks& checks, wxCheckBox& anyData,
                             const std::array<wxCheckBox*, 6>& boxes)
{
    anyData.SetValue(checks.anyData);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->SetValue(checks.sentences[i]);
}

} // namespace

CRoutingSettingsDlg::CRoutingSettingsDlg(wxWindow* parent, const RoutingDialogLayout& layout,
                                         const std::vector<std::string>& captions, DataMuxSettings& settings,
                                         CForwardHistory& history)
    : CQuarnDialog(parent, wxID_ANY, wxGetTranslation(layout.title), wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_rLayout(layout),
      m_aCaptions(captions),
      m_rSettings(settings),
      m_oWorking(settings),
      m_rHistory(history)
{
    CreateControls();
    BindCloseSkip(*this);
    Bind(wxEVT_CHOICE, &CRoutingSettingsDlg::OnConnectionChoice, this, m_rLayout.choiceId);
    Bind(wxEVT_CHECKBOX, &CRoutingSettingsDlg::OnAnyData, this, m_rLayout.anyDataId);
    Bind(wxEVT_CHECKBOX, &CRoutingSettingsDlg::OnSentenceCheck, this, m_rLayout.sentenceId);
    Bind(wxEVT_BUTTON, &CRoutingSettingsDlg::OnOk, this, wxID_OK);
    BindCancelEndModal(*this, wxID_CANCEL);
    Init();
}

void CRoutingSettingsDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    AddDialogHeader(this, top, ID_HEADER_BITMAP, m_rLayout.headerImage, {wxGetTranslation(m_rLayout.headerText)},
                    kRoutingLineWidth);

    m_oContentPanel = new wxPanel(this, kRoutingPanelId, wxDefaultPosition, kRoutingPanelSize);
    CreatePanelControls();
    top->Add(m_oContentPanel, 0, wxALL, kRoutingBorder);

    const DialogButtons buttons = AddOkCancelRow(this, top, wxGetTranslation("Ok"), kRoutingLineWidth);
    m_oOkButton = buttons.ok;
    m_oCancelButton = buttons.cancel;

    SetSizer(top);
    top->SetSizeHints(this);
}

void CRoutingSettingsDlg::CreatePanelControls()
{
    wxPanel* panel = m_oContentPanel;
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    // The primary connection, with the sentence filter under it.
    auto* choiceGroup = new wxStaticBoxSizer(wxVERTICAL, panel, wxGetTranslation(m_rLayout.choiceGroup));
    m_oConnectionChoice = new wxChoice(choiceGroup->GetStaticBox(), m_rLayout.choiceId, wxDefaultPosition,
                                       kRoutingChoiceSize);
    m_oConnectionChoice->SetFont(DialogLabelFont());
    choiceGroup->Add(m_oConnectionChoice, 0, wxALL, kRoutingBorder);
    auto* sentenceGroup = new wxStaticBoxSizer(wxVERTICAL, choiceGroup->GetStaticBox(),
                                               wxGetTranslation(m_rLayout.sentenceGroup));
    wxWindow* sentenceParent = sentenceGroup->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3);
    for (std::size_t i = 0; i < m_aSentenceBoxes.size(); ++i) {
        m_aSentenceBoxes[i] = new wxCheckBox(sentenceParent, m_rLayout.sentenceId, kSelectableSentenceLabels[i]);
        grid->Add(m_aSentenceBoxes[i], 0, wxALL, kRoutingBorder);
    }
    sentenceGroup->Add(grid, 0, wxALL, 0);
    AddDialogLine(sentenceParent, sentenceGroup, kRoutingFilterLineWidth);
    m_oAnyDataBox = new wxCheckBox(sentenceParent, m_rLayout.anyDataId, wxGetTranslation("Any data"));
    sentenceGroup->Add(m_oAnyDataBox, 0, wxALL, kRoutingBorder);
    choiceGroup->Add(sentenceGroup, 0, wxALL, kRoutingBorder);

    // The other connections.
    auto* listGroup = new wxStaticBoxSizer(wxVERTICAL, panel, wxGetTranslation(m_rLayout.listGroup));
    m_oConnectionList = new wxCheckListBox(listGroup->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                                           kRoutingListSize, 0, nullptr, wxLB_SINGLE);
    listGroup->Add(m_oConnectionList, 1, wxEXPAND | wxALL, kRoutingBorder);

    const wxBitmap& arrowPicture = TheContext().GetBitmap("right_arrow_43x20");
    auto* arrow = new wxStaticBitmap(panel, wxID_ANY, arrowPicture, wxDefaultPosition, kRoutingArrowSize);

    wxSizer* left = m_rLayout.listFirst ? static_cast<wxSizer*>(listGroup) : choiceGroup;
    wxSizer* right = m_rLayout.listFirst ? static_cast<wxSizer*>(choiceGroup) : listGroup;
    row->Add(left, 0, wxEXPAND | wxALL, kRoutingBorder);
    row->Add(arrow, 0, wxALIGN_CENTER_VERTICAL | wxALL, kRoutingBorder);
    row->Add(right, 0, wxEXPAND | wxALL, kRoutingBorder);
    panel->SetSizer(row);
    FitContentPanel();
}

void CRoutingSettingsDlg::FitContentPanel()
{
    wxPanel* panel = m_oContentPanel;
    panel->GetSizer()->SetSizeHints(panel);
    panel->SetMinSize(wxSize(std::max(kRoutingPanelSize.x, panel->GetMinSize().x),
                             std::max(kRoutingPanelSize.y, panel->GetMinSize().y)));
}

void CRoutingSettingsDlg::Init()
{
    for (const std::string& caption : m_aCaptions)
        m_oConnectionChoice->Append(ToDisplayText(caption));
    const int selected = InitialPrimaryIndex(m_aCaptions, m_oWorking);
    if (selected >= 0)
        m_oConnectionChoice->SetSelection(selected);
    WidenForCaptions();
    ApplyFilterChecks();
}

void CRoutingSettingsDlg::WidenForCaptions()
{
    // The list is measured holding every caption, the choice holds them all.
    m_oConnectionList->Clear();
    for (const std::string& caption : m_aCaptions)
        m_oConnectionList->Append(ToDisplayText(caption));
    const int listWidth = m_oConnectionList->GetBestSize().x;
    FillConnectionList();
    const int choiceWidth = m_oConnectionChoice->GetBestSize().x;
    const int most = wxDisplay(this).GetClientArea().width * 2 / 5;
    const auto widened = [most](int needed, int least) { return std::max(least, std::min(needed, most)); };
    m_oConnectionChoice->SetMinSize(wxSize(widened(choiceWidth, kRoutingChoiceSize.x), kRoutingChoiceSize.y));
    m_oConnectionList->SetMinSize(wxSize(widened(listWidth, kRoutingListSize.x), kRoutingListSize.y));
    FitContentPanel();
    GetSizer()->SetSizeHints(this);
}

void CRoutingSettingsDlg::FillConnectionList()
{
    m_oConnectionList->Clear();
    m_aListed.clear();
    for (const RoutingListEntry& entry :
         RoutingListEntries(m_aCaptions, m_oConnectionChoice->GetSelection(), m_oWorking)) {
        const int index = m_oConnectionList->Append(ToDisplayText(entry.caption));
        m_oConnectionList->Check(static_cast<unsigned>(index), entry.checked);
        m_aListed.push_back(entry.caption);
    }
}

void CRoutingSettingsDlg::ApplyFilterChecks()
{
    ShowRoutingFilterChecks(FilterChecksOf(m_oWorking), *m_oAnyDataBox, m_aSentenceBoxes);
}

void CRoutingSettingsDlg::OnConnectionChoice(wxCommandEvent& /*event*/)
{
    ClearRoutingSettings(m_oWorking);
    FillConnectionList();
}

void CRoutingSettingsDlg::OnAnyData(wxCommandEvent& /*event*/)
{
    RoutingFilterChecks checks = ReadRoutingFilterChecks(*m_oAnyDataBox, m_aSentenceBoxes);
    AfterAnyDataClick(checks);
    ShowRoutingFilterChecks(checks, *m_oAnyDataBox, m_aSentenceBoxes);
}

void CRoutingSettingsDlg::OnSentenceCheck(wxCommandEvent& /*event*/)
{
    RoutingFilterChecks checks = ReadRoutingFilterChecks(*m_oAnyDataBox, m_aSentenceBoxes);
    AfterSentenceClick(checks);
    ShowRoutingFilterChecks(checks, *m_oAnyDataBox, m_aSentenceBoxes);
}

void CRoutingSettingsDlg::OnOk(wxCommandEvent& /*event*/)
{
    const int selected = m_oConnectionChoice->GetSelection();
    const std::string primary =
        selected >= 0 && static_cast<std::size_t>(selected) < m_aCaptions.size()
            ? m_aCaptions[static_cast<std::size_t>(selected)]
            : std::string();
    std::vector<std::string> checked;
    for (std::size_t i = 0; i < m_aListed.size(); ++i)
        if (m_oConnectionList->IsChecked(static_cast<unsigned>(i)))
            checked.push_back(m_aListed[i]);
    const std::string refusal = StoreRoutingSettings(
        m_oWorking, primary, checked, ReadRoutingFilterChecks(*m_oAnyDataBox, m_aSentenceBoxes));
    if (!refusal.empty()) {
        // Nothing is written; the user can uncheck entries and try again.
        TheContext().ShowError(this, ToDisplayText(refusal));
        return;
    }
    m_rSettings = m_oWorking;
    SetReturnCode(wxID_OK);
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}
