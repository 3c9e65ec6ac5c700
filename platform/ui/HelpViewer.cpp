#include "HelpViewer.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>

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
    return m_pController->DisplayContents();
}

bool CHelpViewer::DisplayPage(const std::string& page)
{
    if (!m_bReady)
        return false;
    return m_pController->Display(wxString::FromUTF8(page.c_str()));
}
