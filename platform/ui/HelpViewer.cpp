#include "HelpViewer.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/treectrl.h>

namespace {

// The size the help window opens at, where the screen has room for it: a
// page and the contents side by side, both readable.
constexpr int kHelpWidth = 1150;
constexpr int kHelpHeight = 760;
// Where the contents end and the page begins.
constexpr int kContentsWidth = 440;

} // namespace

CHelpViewer::CHelpViewer() = default;

CHelpViewer::~CHelpViewer() = default;

bool CHelpViewer::AddBook(const std::string& path)
{
    const wxFileName book(wxString::FromUTF8(path.c_str()));
    if (!book.FileExists())
        return false;
    if (!m_pController)
        m_pController = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE);
    if (!m_pController->AddBook(book, false))
        return false;
    m_bReady = true;
    return true;
}

bool CHelpViewer::DisplayContents()
{
    if (!m_bReady)
        return false;
    const bool shown = m_pController->DisplayContents();
    ShapeNewWindow();
    return shown;
}

bool CHelpViewer::DisplayPage(const std::string& page)
{
    if (!m_bReady)
        return false;
    const bool shown = m_pController->Display(wxString::FromUTF8(page.c_str()));
    ShapeNewWindow();
    return shown;
}

void CHelpViewer::ShapeNewWindow()
{
    wxHtmlHelpFrame* frame = m_pController->GetFrame();
    if (!frame || frame == m_pShaped.get())
        return;
    m_pShaped = frame;
    const wxRect screen = wxDisplay(frame).GetClientArea();
    frame->SetSize(std::min(kHelpWidth, screen.width * 9 / 10), std::min(kHelpHeight, screen.height * 9 / 10));
    frame->CentreOnScreen();
    if (wxHtmlHelpWindow* window = frame->GetHelpWindow()) {
        if (wxTreeCtrl* contents = window->GetTreeCtrl())
            contents->ExpandAll();
        if (wxSplitterWindow* splitter = window->GetSplitterWindow())
            splitter->SetSashPosition(kContentsWidth);
    }
}
