#pragma once
// The workspace window of one connection: a document window of the main
// window's multiple-document area (an AUI MDI child), with the window id
// ID_WORKSPACE_WINDOW and the connection's caption as its title and tab.
//
// The main window opens it with CGPSSimMainFrame::OpenWorkspace, which marks
// the connection (m_bWorkspaceOpen, m_pWorkspace); the window clears that
// mark when it is destroyed, so the connection never refers to a window
// that is gone. The main window destroys its workspace windows before it
// frees the connections.

#include <wx/defs.h>
#include <wx/aui/tabmdi.h>

class CConnection;
class CConnTreeCtrl;

class CConnWorkspaceFrame : public wxAuiMDIChildFrame {
public:
    // size is not used: the window fills the document area.
    CConnWorkspaceFrame(wxAuiMDIParentFrame* parent, const wxString& title, const wxSize& size,
                        CConnection* connection, CConnTreeCtrl* tree);
    ~CConnWorkspaceFrame() override;

    CConnection* GetConnection() const { return m_pConnection; }
    CConnTreeCtrl* GetConnectionTree() const { return m_pConnTree; }

private:
    CConnection* m_pConnection;
    CConnTreeCtrl* m_pConnTree;
};
