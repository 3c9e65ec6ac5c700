/*
 * Builds and fills the activity history dialog. The constructor lays out a header with a picture
 * and a bold title, a ruled panel holding a multi-line text view that does not wrap, and a Close
 * button. It then calls LoadHistory, which reads the file's tail, decodes it into the view and has
 * WidenForLongestLine grow the view. That widening re-derives the size hints of both the panel's
 * sizer and the dialog's sizer, so it needs both sizers and both member controls to exist before
 * it runs.
 */
#include "ActivityHistoryDlg.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <wx/button.h>
#include <wx/convauto.h>
#include <wx/display.h>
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

// Window ids used only inside this dialog.
constexpr int kTextViewId = 2002;
constexpr int kPanelId = 2003;
// The spacing in pixels around every sizer item of the dialog and of its panel.
constexpr int kBorder = 5;
// Beside a line's text: the view's borders and its vertical scroll bar.
constexpr int kLineMargin = 40;

} // namespace

CActivityHistoryDlg::CActivityHistoryDlg(wxWindow* parent)
    : CQuarnDialog(parent, wxID_ANY, "Activity History", wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap& picture = TheContext().GetBitmap("activitylog_32x32");
    // Without a loaded picture the bitmap control still takes 32 by 32, so the header keeps the
    // height it has with the picture.
    header->Add(new wxStaticBitmap(this, ID_HEADER_BITMAP, picture, wxDefaultPosition,
                                   picture.IsOk() ? wxDefaultSize : wxSize(32, 32)),
                0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    auto* title = new wxStaticText(this, ID_STATIC_LABEL, "Major connection activities of Quarn GPS Simulator.");
    title->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    header->Add(title, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    top->Add(header, 0, wxALL, kBorder);

    top->Add(new wxStaticLine(this, ID_STATIC_LINE, wxDefaultPosition, wxSize(460, -1), wxLI_HORIZONTAL), 0,
             wxALL | wxEXPAND, kBorder);

    // The text view sits in its own panel so that WidenForLongestLine can refit this panel's
    // sizer, and then the dialog's, around a wider view.
    m_pPanel = new wxPanel(this, kPanelId, wxDefaultPosition, wxSize(460, 160));
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    // With wxTE_DONTWRAP and wxHSCROLL each history line stays on one visual line. That is what
    // makes the longest line's width the width the view needs.
    m_pText = new wxTextCtrl(m_pPanel, kTextViewId, wxEmptyString, wxDefaultPosition, wxSize(460, 150),
                             wxTE_MULTILINE | wxHSCROLL | wxTE_DONTWRAP);
    panelSizer->Add(m_pText, 0, wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    m_pPanel->SetSizer(panelSizer);
    // The panel's minimum comes from the 460 by 150 view plus the bottom border;
    // WidenForLongestLine later repeats this step after widening the view.
    panelSizer->SetSizeHints(m_pPanel);
    top->Add(m_pPanel, 0, wxALL, kBorder);

    top->Add(new wxStaticLine(this, ID_STATIC_LINE, wxDefaultPosition, wxSize(460, -1), wxLI_HORIZONTAL), 0,
             wxALL | wxEXPAND, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The id wxID_CANCEL is the one BindCancelEndModal is given below.
    m_pCloseButton = new wxButton(this, wxID_CANCEL, wxGetTranslation("Close"));
    buttons->Add(m_pCloseButton, 0, wxALL, kBorder);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kBorder);

    SetSizer(top);
    top->SetSizeHints(this);

    BindCloseSkip(*this);
    BindCancelEndModal(*this, wxID_CANCEL);

    // Runs last, because LoadHistory uses m_pText and m_pCloseButton and refits the sizers set
    // above.
    LoadHistory();
}

void CActivityHistoryDlg::LoadHistory()
{
    std::string bytes;
    // On failure nothing is appended, no widening happens and focus is not moved.
    if (!ReadActivityHistoryTail(kActivityHistoryFile, bytes))
        return;
    // A byte-order mark selects a Unicode encoding; otherwise UTF-8, and
    // Latin-1 when the bytes are not valid UTF-8.
    wxConvAuto converter(wxFONTENCODING_ISO8859_1);
    // The byte count is passed, so the whole buffer is converted rather than stopping at an
    // embedded zero byte.
    const wxString text(bytes.data(), converter, bytes.size());
    m_pText->AppendText(text);
    WidenForLongestLine(text);
    m_pCloseButton->SetFocus();
}

void CActivityHistoryDlg::WidenForLongestLine(const wxString& text)
{
    // The line of the most characters stands for the widest one.
    const std::wstring_view all(text.wc_str(), text.length());
    // Empty until a non-empty line is found; for empty text the measured width is only
    // kLineMargin.
    std::wstring_view longest;
    for (std::size_t start = 0; start < all.size();) {
        // A missing newline gives npos, clamped to the size, so the last line counts too. For
        // "ab\ncdef": the first pass finds end 2 and keeps "ab", the second clamps end to 7 and
        // keeps "cdef", and start 8 ends the loop. A trailing newline adds no empty final line.
        const std::size_t end = std::min(all.find(L'\n', start), all.size());
        if (end - start > longest.size())
            longest = all.substr(start, end - start);
        start = end + 1;
    }
    // Room for the borders and the vertical scroll bar; a line wider than
    // most of the screen scrolls sideways.
    const int needed = m_pText->GetTextExtent(wxString(longest.data(), longest.size())).x + kLineMargin;
    // Integer arithmetic, multiplying first: a work area 1920 pixels wide gives 1536.
    const int most = wxDisplay(this).GetClientArea().width * 4 / 5;
    const int width = std::min(needed, most);
    // The view only ever grows, so it never drops below the 460 pixels it was built with.
    if (width <= m_pText->GetMinSize().x)
        return;
    m_pText->SetMinSize(wxSize(width, m_pText->GetMinSize().y));
    // Cleared so the size hints below set the panel's minimum afresh from its sizer and the wider
    // view.
    m_pPanel->SetMinSize(wxSize(-1, -1));
    m_pPanel->GetSizer()->SetSizeHints(m_pPanel);
    // The dialog then refits around the wider panel.
    GetSizer()->SetSizeHints(this);
}
