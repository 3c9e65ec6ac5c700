#include "ConnWorkspaceFrame.h"

#include "CommandIds.h"
#include "Connection.h"

CConnWorkspaceFrame::CConnWorkspaceFrame(wxAuiMDIParentFrame* parent, const wxString& title, const wxSize& size,
                                         CConnection* connection, CConnTreeCtrl* tree)
    : wxAuiMDIChildFrame(parent, ID_WORKSPACE_WINDOW, title, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE, "frame"),
      m_pConnection(connection), m_pConnTree(tree)
{
    (void)size;
}

CConnWorkspaceFrame::~CConnWorkspaceFrame()
{
    if (m_pConnection && m_pConnection->m_pWorkspace == this) {
        m_pConnection->m_pWorkspace = nullptr;
        m_pConnection->m_bWorkspaceOpen = false;
    }
}
