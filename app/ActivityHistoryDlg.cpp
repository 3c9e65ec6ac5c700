#include "ActivityHistoryDlg.h"

#include <string>

#include <wx/button.h>
#include <wx/convauto.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ActivityHistory.h"
#include "CommandIds.h"
#include "GPSSimContext.h"

namespace {

constexpr int kTextViewId = 2002;
constexpr int kPanelId = 2003;
constexpr int kBorder = 5;

} // namespace

CActivityHistoryDlg::CActivityHistoryDlg(wxWindow* parent)
    : CQuarnDialog(parent, wxID_ANY, "Activity History", wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap& picture = TheContext().GetBitmap("activitylog_32x32");
    header->Add(new wxStaticBitmap(this, ID_HEADER_BITMAP, picture, wxDefaultPosition,
                                   picture.IsOk() ? wxDefaultSize : wxSize(32, 32)),
                0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    auto* title = new wxStaticText(this, ID_STATIC_LABEL, "Major connection activities of Quarn GPS Simulator.");
    title->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    header->Add(title, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    top->Add(header, 0, wxALL, kBorder);

    top->Add(new wxStaticLine(this, ID_STATIC_LINE, wxDefaultPosition, wxSize(460, -1), wxLI_HORIZONTAL), 0,
             wxALL, kBorder);

    m_pPanel = new wxPanel(this, kPanelId, wxDefaultPosition, wxSize(460, 160));
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    m_pText = new wxTextCtrl(m_pPanel, kTextViewId, wxEmptyString, wxDefaultPosition, wxSize(460, 150),
                             wxTE_MULTILINE | wxHSCROLL | wxTE_DONTWRAP);
    panelSizer->Add(m_pText, 0, wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    m_pPanel->SetSizer(panelSizer);
    panelSizer->SetSizeHints(m_pPanel);
    top->Add(m_pPanel, 0, wxALL, kBorder);

    top->Add(new wxStaticLine(this, ID_STATIC_LINE, wxDefaultPosition, wxSize(460, -1), wxLI_HORIZONTAL), 0,
             wxALL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_pCloseButton = new wxButton(this, wxID_CANCEL, wxGetTranslation("Close"));
    buttons->Add(m_pCloseButton, 0, wxALL, kBorder);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kBorder);

    SetSizer(top);
    top->SetSizeHints(this);

    BindCloseSkip(*this);
    BindCancelEndModal(*this, wxID_CANCEL);

    LoadHistory();
}

void CActivityHistoryDlg::LoadHistory()
{
    std::string bytes;
    if (!ReadActivityHistoryTail(kActivityHistoryFile, bytes))
        return;
    // A byte-order mark selects a Unicode encoding; otherwise UTF-8, and
    // Latin-1 when the bytes are not valid UTF-8.
    wxConvAuto converter(wxFONTENCODING_ISO8859_1);
    const wxString text(bytes.data(), converter, bytes.size());
    m_pText->AppendText(text);
    m_pCloseButton->SetFocus();
}
