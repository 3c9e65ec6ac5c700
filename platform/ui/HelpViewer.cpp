#include "HelpViewer.h"

#include <algorithm>

#include <wx/bookctrl.h>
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

// Lays out every page of the books in a window at its book's size.
void LayOutBookPages(wxWindow& window)
{
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(&window)) {
        for (size_t page = 0; page < book->GetPageCount(); ++page) {
            book->GetPage(page)->SetSize(book->GetClientSize());
            book->GetPage(page)->Layout();
        }
    }
    for (wxWindow* child : window.GetChildren())
        LayOutBookPages(*child);
}

// The toolkit's help controller with a help window that opens without the
// toolkit's complaints. On a desktop with a window manager, a frame's first
// showing passes through a client area of 2 x 1 pixels while the toolkit
// waits to learn the size of the window manager's frame. Its content then
// keeps the sizes it had, or is laid out into those 2 x 1 pixels: the
// toolbar and the scroll bars of the lists would be given less than they
// need. So the window's pages are laid out before it shows (a book gives
// its pages their size only once it is first shown; until then a page is 20
// x 20 pixels and the contents tree in it 10 x 10), and its content is not
// laid out into a client area smaller than the content needs.
class CHelpController : public wxHtmlHelpController {
public:
    using wxHtmlHelpController::wxHtmlHelpController;

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override
    {
        wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
        wxWindow* content = frame->GetHelpWindow();
        if (!content)
            return frame;
        LayOutBookPages(*content);
        frame->Bind(wxEVT_SIZE, [frame, content](wxSizeEvent& event) {
            const wxSize client = frame->GetClientSize();
            const wxSize least = content->GetEffectiveMinSize();
            if (client.x >= least.x && client.y >= least.y)
                event.Skip();
        });
        return frame;
    }
};

} // namespace

CHelpViewer::CHelpViewer() = default;

CHelpViewer::~CHelpViewer() = default;

bool CHelpViewer::AddBook(const std::string& path)
{
    const wxFileName book(wxString::FromUTF8(path.c_str()));
    if (!book.FileExists())
        return false;
    if (!m_pController)
        m_pController = std::make_unique<CHelpController>(wxHF_DEFAULT_STYLE);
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
