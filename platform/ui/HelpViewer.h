#pragma once
// The program's help viewer: an HTML help book shown in the toolkit's HTML
// help window. The main window owns one and hands it to the global context,
// whose ShowHelpContents opens the book's contents page. The help window
// opens at a size a page can be read at, centred on the screen, with every
// chapter of the contents open.

#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/weakref.h>

class wxHtmlHelpController;

class CHelpViewer {
public:
    CHelpViewer();
    ~CHelpViewer();
    CHelpViewer(const CHelpViewer&) = delete;
    CHelpViewer& operator=(const CHelpViewer&) = delete;

    // Loads a help book (a .hhp project, or a .zip or .htb archive of one).
    // False when it is missing or cannot be read; the viewer then stays
    // unusable until a book loads.
    bool AddBook(const std::string& path);

    // True once a book has loaded.
    bool IsReady() const { return m_bReady; }

    // Opens the help window on the contents page. False when no book has
    // loaded.
    bool DisplayContents();

    // Opens the help window on a page of the book, named by its file name
    // (an anchor may follow after "#"). False when no book has loaded or the
    // book has no such page.
    bool DisplayPage(const std::string& page);

    // The toolkit's help controller, for a context-help provider; null
    // until a book has been offered to AddBook.
    wxHtmlHelpController* GetController() const { return m_pController.get(); }

private:
    // Gives a help window that has just been made its size, place and open
    // contents; a window already shaped keeps what the user made of it.
    void ShapeNewWindow();

    std::unique_ptr<wxHtmlHelpController> m_pController;
    wxWeakRef<wxFrame> m_pShaped;
    bool m_bReady = false;
};
