// The main window's docked panes: the main toolbar, the "Connections" pane
// with the connection tree (made on first use) and the "Simulation Mode"
// pane with the information panel, each shown and hidden from the Window
// menu, and the close buttons of the panes, which hide them instead.
//
// Threads: the GUI thread only.

#include "GPSSimMainFrame.h"

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "ConnTreeCtrl.h"
#include "MenuIds.h"

void CGPSSimMainFrame::ShowMainToolBar()
{
    if (!m_oMainWindowAuiToolBar) {
        BuildMainToolBar();
        SyncToolBarWithMenus();
    }
    CheckWindowItem(ID_MENU_VIEW_MAIN_TOOLBAR, true);
}

void CGPSSimMainFrame::CloseMainToolBar()
{
    if (wxAuiToolBar* bar = m_oMainWindowAuiToolBar) {
        m_oAuiManager.DetachPane(bar);
        m_oMainWindowAuiToolBar = nullptr;
        m_pGpsQualityChoice = nullptr;
        bar->Destroy();
        CheckWindowItem(ID_MENU_VIEW_MAIN_TOOLBAR, false);
        Refresh();
    }
    m_oAuiManager.Update();
}

void CGPSSimMainFrame::ShowConnectionsPane()
{
    CConnTreeCtrl* tree = GetConnectionTree();
    if (m_oAuiManager.GetPane(tree).IsOk())
        m_oAuiManager.DetachPane(tree);
    tree->Show();
    m_oAuiManager.AddPane(tree, wxAuiPaneInfo()
                                    .Name(kConnectionsPaneName)
                                    .Caption("Connections")
                                    .Left()
                                    .Layer(1)
                                    .Position(1)
                                    .BestSize(230, 250)
                                    .MinSize(230, 250)
                                    .CloseButton(true)
                                    .MaximizeButton(true));
    CheckWindowItem(ID_MENU_VIEW_CONNECTIONS_PANE, true);
    m_oAuiManager.Update();
}

void CGPSSimMainFrame::HideConnectionsPane()
{
    if (m_pConnTree) {
        if (m_oAuiManager.GetPane(m_pConnTree).IsOk())
            m_oAuiManager.DetachPane(m_pConnTree);
        m_pConnTree->Hide();
    }
    CheckWindowItem(ID_MENU_VIEW_CONNECTIONS_PANE, false);
    m_oAuiManager.Update();
}

void CGPSSimMainFrame::ShowInfoPane()
{
    if (m_pInfoPanel) {
        if (m_oAuiManager.GetPane(m_pInfoPanel).IsOk())
            m_oAuiManager.DetachPane(m_pInfoPanel);
        m_pInfoPanel->Show();
        // Its side of the window is at least as wide as the panel's values
        // need beside a scroll bar, so that none is cut off; the values
        // scroll where the window is too low for all of them.
        const wxSize content = m_pInfoPanel->GetSizer()->GetMinSize();
        const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_pInfoPanel);
        m_oAuiManager.AddPane(m_pInfoPanel, wxAuiPaneInfo()
                                                .Name(kInfoPaneName)
                                                .Caption("Current Simulation Information")
                                                .Left()
                                                .Layer(1)
                                                .Position(2)
                                                .BestSize(content.x + scrollBar, content.y)
                                                .MinSize(content.x + scrollBar, kInfoPaneLeastHeight)
                                                .CloseButton(true)
                                                .MaximizeButton(true));
        m_pInfoPanel->Refresh();
    }
    CheckWindowItem(ID_MENU_VIEW_INFO_PANE, m_pInfoPanel != nullptr);
    m_oAuiManager.Update();
}

void CGPSSimMainFrame::HideInfoPane()
{
    if (m_pInfoPanel) {
        if (m_oAuiManager.GetPane(m_pInfoPanel).IsOk())
            m_oAuiManager.DetachPane(m_pInfoPanel);
        m_pInfoPanel->Hide();
    }
    CheckWindowItem(ID_MENU_VIEW_INFO_PANE, false);
    m_oAuiManager.Update();
}

CConnTreeCtrl* CGPSSimMainFrame::GetConnectionTree()
{
    if (!m_pConnTree) {
        m_pConnTree = new CConnTreeCtrl(this, ID_CONNECTION_TREE, wxPoint(0, 0), wxSize(200, 20),
                                        wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxNO_BORDER);
        m_pConnTree->SetConnectingTest([this](const CConnection& connection) { return IsConnecting(connection); });
    }
    return m_pConnTree;
}

// The Window menu's items and the panes' close buttons -----------------------

void CGPSSimMainFrame::OnPaneClose(wxAuiManagerEvent& event)
{
    const wxAuiPaneInfo* pane = event.GetPane();
    const wxString name = pane ? pane->name : wxString();
    if (name == kConnectionsPaneName) {
        event.Veto();
        HideConnectionsPane();
    } else if (name == kToolBarPaneName) {
        event.Veto();
        CloseMainToolBar();
    } else if (name == kInfoPaneName) {
        event.Veto();
        HideInfoPane();
    } else {
        event.Skip();
    }
}

void CGPSSimMainFrame::OnViewConnectionsPane(wxCommandEvent&)
{
    if (m_pWindowMenu->IsChecked(ID_MENU_VIEW_CONNECTIONS_PANE)) {
        // Docked again in this order, the information stays below the tree.
        HideInfoPane();
        ShowConnectionsPane();
        ShowInfoPane();
    } else {
        HideConnectionsPane();
    }
}

void CGPSSimMainFrame::OnViewInfoPane(wxCommandEvent&)
{
    if (m_pWindowMenu->IsChecked(ID_MENU_VIEW_INFO_PANE))
        ShowInfoPane();
    else
        HideInfoPane();
}

void CGPSSimMainFrame::OnViewMainToolBar(wxCommandEvent&)
{
    if (m_pWindowMenu->IsChecked(ID_MENU_VIEW_MAIN_TOOLBAR))
        ShowMainToolBar();
    else
        CloseMainToolBar();
}
