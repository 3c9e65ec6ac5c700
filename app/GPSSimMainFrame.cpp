#include "GPSSimMainFrame.h"

#include <memory>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/cshelp.h>
#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/helpctrl.h>
#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/xrc/xmlres.h>

#include "ActivityHistory.h"
#include "CommandIds.h"
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionEvent.h"
#include "CrcCalculatorDlg.h"
#include "DialogHandlers.h"
#include "GPSSimContext.h"
#include "ImageResources.h"
#include "MenuIds.h"
#include "MessageLayer.h"
#include "VStatusBar.h"
#include "net/NetSocket.h"
#include "ui/DisplayText.h"

namespace {

constexpr char kWindowIconFile[] = "memory:XRC_resource/quarnimage$images_gpssim.ico";
constexpr char kSplashImage[] = "splashscreen_450x260";

} // namespace

std::string DefaultHelpBookPath()
{
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    wxFileName book(executable.GetPath(), kHelpBookFile);
    book.AppendDir(kHelpBookFolder);
    return book.GetFullPath().utf8_string();
}

CGPSSimMainFrame::CGPSSimMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, const MainFrameSettings& settings)
    : wxAuiMDIParentFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU, "frame"),
      m_oSettings(settings)
{
#ifdef __WXGTK__
    // Shown at once, not after the window manager has told the size of its
    // decorations: that deferred first showing passes the window through
    // the size of the decorations alone, too narrow for the menu bar, and
    // GTK complains about it on every start. The window is maximised, so
    // the decorations' size is of no use here.
    m_deferShow = false;
#endif
    m_oAuiManager.SetManagedWindow(this);
    // The document area is the centre pane: the docked panes lie around it,
    // never over a workspace.
    m_oAuiManager.AddPane(GetClientWindow(),
                          wxAuiPaneInfo().Name(kDocumentPaneName).CenterPane().PaneBorder(false));
    BindEvents();
    InitMainFrame();
    m_oAuiManager.Update();
}

CGPSSimMainFrame::~CGPSSimMainFrame()
{
    m_oConnects.Stop();
    StopUpdateCheck();
    if (TheContext().GetMainFrame() == this)
        TheContext().SetMainFrame(nullptr);
    DestroySplash();
    DestroyAbout();
    ReleaseHelp();
    m_oAuiManager.UnInit();
    // The workspaces go before the connections they show.
    DestroyWorkspaces();
}

void CGPSSimMainFrame::BindEvents()
{
    Bind(wxEVT_CLOSE_WINDOW, &CGPSSimMainFrame::OnClose, this);
    Bind(wxEVT_AUI_PANE_CLOSE, &CGPSSimMainFrame::OnPaneClose, this);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuExit, this, ID_MENU_EXIT);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnViewConnectionsPane, this, ID_MENU_VIEW_CONNECTIONS_PANE);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnViewInfoPane, this, ID_MENU_VIEW_INFO_PANE);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnViewMainToolBar, this, ID_MENU_VIEW_MAIN_TOOLBAR);
    for (int tool : {ID_TOOL_DATA_FORWARD, ID_TOOL_MULTIPLEXER}) {
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnRoutingDropDown, this, tool);
        Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CGPSSimMainFrame::OnRoutingDropDown, this, tool);
    }
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnSimulationInfo, this, ID_SIMULATION_INFO);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnToolCrcCalculator, this, ID_TOOL_CRC_CALCULATOR);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuCrcCalculator, this, ID_MENU_CRC_CALCULATOR);
    BindConnectionEvents();
    BindRoutingEvents();
    BindCommandEvents();
    BindIgnoreEvent(*this, wxEVT_MENU, ID_TREE_RESERVED);
}

void CGPSSimMainFrame::InitMainFrame()
{
    ResetMembers();
    TheContext().SetMainFrame(this);
    RegisterImageSet();
    TheContext().LoadImages();
    ShowStartupSplash();
    SetFrameIcon();
    // The restored size is the screen's work area, so that the window fills
    // the screen also where nothing maximises it (no window manager).
    SetSize(wxGetClientDisplayRect());
    Maximize();
    BuildMenuBar();
    BuildStatusBar();
    InitHelp();
    InitWinsock();
    ShowMainToolBar();
    CreateInfoPanel();
    ShowConnectionsPane();
    ShowInfoPane();
    UpdateCommandState(CConnTreeItemData::KIND_ROOT);
    LoadConnections();
    if (!CheckActivityHistorySize())
        TheContext().ShowError(this, "Activity History file size is crossed one GB. No activity will be logged.");
    StartUpdateCheck();
}

void CGPSSimMainFrame::ResetMembers()
{
    m_oMainWindowAuiToolBar = nullptr;
    m_pInfoPanel = nullptr;
    m_pFileMenu = m_pConnectionsMenu = m_pToolsMenu = m_pWindowMenu = m_pHelpMenu = nullptr;
    m_pMenuBar = nullptr;
    m_pConnTree = nullptr;
    m_pGpsQualityChoice = nullptr;
    m_aInfoValues.fill(nullptr);
    m_nOpenedAtLoad = 0;
    m_bConnectionsEdited = false;
    m_sNewVersion.clear();
    m_bNewVersionPosted = false;
    TheContext().m_bClosing = false;
}

void CGPSSimMainFrame::ShowStartupSplash()
{
    if (m_oSettings.splashTime.count() <= 0)
        return;
    const wxBitmap picture =
        wxXmlResource::Get()->LoadBitmap(wxString(kImageResourcePrefix) + wxString(kSplashImage));
    if (picture.IsOk()) {
        m_pSplash = new wxSplashScreen(picture, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT,
                                       static_cast<int>(m_oSettings.splashTime.count()), nullptr, wxID_ANY,
                                       wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER | wxSTAY_ON_TOP);
        wxYield();
    }
    std::this_thread::sleep_for(m_oSettings.startupPause);
}

void CGPSSimMainFrame::SetFrameIcon()
{
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(kWindowIconFile));
    if (file) {
        const wxIconBundle icons(*file->GetStream(), wxBITMAP_TYPE_ICO);
        if (!icons.IsEmpty())
            SetIcons(icons);
    }
    m_oAuiManager.Update();
}

void CGPSSimMainFrame::BuildStatusBar()
{
    if (wxStatusBar* old = GetStatusBar()) {
        SetStatusBar(nullptr);
        old->Destroy();
    }
    auto* bar = new CVStatusBar(this, false);
    SetStatusBar(bar);
    std::vector<int> styles(static_cast<size_t>(bar->GetFieldsCount()), wxSB_NORMAL);
    bar->SetStatusStyles(bar->GetFieldsCount(), styles.data());
    PositionStatusBar();
}

void CGPSSimMainFrame::InitHelp()
{
    m_pHelpProvider = new wxHelpControllerHelpProvider;
    delete wxHelpProvider::Set(m_pHelpProvider);
    if (m_oHelpController.AddBook(m_oSettings.helpBookPath)) {
        m_pHelpProvider->SetHelpController(m_oHelpController.GetController());
        TheContext().SetHelpController(&m_oHelpController);
    } else {
        TheContext().SetHelpController(nullptr);
        TheContext().ShowError(this,
                               "MS HTML Help system couldnot be intitialized. Help files can not be viewed.");
    }
}

void CGPSSimMainFrame::ReleaseHelp()
{
    TheContext().SetHelpController(nullptr);
    if (m_pHelpProvider && wxHelpProvider::Get() == m_pHelpProvider)
        delete wxHelpProvider::Set(nullptr);
    m_pHelpProvider = nullptr;
}

bool CGPSSimMainFrame::InitWinsock()
{
    if (StartSocketLibrary())
        return true;
    TheContext().ShowError(this, "Unable to initialize Winsock version 2.2.");
    ReleaseSocketLibrary();
    return false;
}

void CGPSSimMainFrame::DestroySplash()
{
    if (wxSplashScreen* splash = m_pSplash.get())
        splash->Destroy();
    m_pSplash = nullptr;
}

void CGPSSimMainFrame::DestroyWorkspaces()
{
    // The document frames go while the document area still exists; one
    // already waiting for its deletion is taken from that queue.
    std::vector<wxWindow*> workspaces;
    for (wxWindow* parent : {static_cast<wxWindow*>(GetClientWindow()), static_cast<wxWindow*>(this)}) {
        if (!parent)
            continue;
        for (wxWindow* child : parent->GetChildren())
            if (dynamic_cast<wxAuiMDIChildFrame*>(child))
                workspaces.push_back(child);
    }
    for (wxWindow* workspace : workspaces) {
        wxPendingDelete.DeleteObject(workspace);
        delete workspace;
    }
}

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

void CGPSSimMainFrame::UpdateCommandState(int kind)
{
    if (kind != CConnTreeItemData::KIND_ROOT && kind != CConnTreeItemData::KIND_CONNECTION)
        return;
    const bool connection = kind == CConnTreeItemData::KIND_CONNECTION;
    CConnTreeCtrl* tree = GetConnectionTree();

    // The selected connection's Connect waits while it connects.
    const CConnection* selected = connection ? tree->GetItemConnection(tree->GetCurrentItem()) : nullptr;
    const bool connectable = connection && !(selected && IsConnecting(*selected));
    EnableMenuItem(ID_MENU_NEW_CONNECTION, true);
    EnableMenuItem(ID_MENU_CONNECT, connectable);
    if (!connection) {
        UpdateConnectionListCommands();
        EnableMenuItem(ID_MENU_CLOSE_WORKSPACE, false);
    }
    EnableMenuItem(ID_MENU_OPEN_WORKSPACE, connection);
    EnableMenuItem(ID_MENU_OPEN_NMEA_FILE, connection);
    EnableMenuItem(ID_MENU_EXIT, true);
    for (int id : {ID_MENU_CONNECTION_INFO, ID_MENU_EDIT_CONNECTION, ID_MENU_DELETE_CONNECTION})
        EnableMenuItem(id, connection);
    EnableMenuItem(ID_MENU_CONFIGURE_NEW_CONNECTION, true);
    for (int id : {ID_MENU_SELECT_NMEA_SENTENCES, ID_MENU_LOGGER, ID_MENU_DATA_FORWARD_START,
                   ID_MENU_DATA_FORWARD_SETTINGS, ID_MENU_MULTIPLEXER_START, ID_MENU_MULTIPLEXER_SETTINGS})
        EnableMenuItem(id, connection);

    wxAuiToolBar* bar = m_oMainWindowAuiToolBar;
    if (!bar)
        return;
    for (int id : {ID_TOOL_SELECT_NMEA_SENTENCES, ID_TOOL_LOGGER, ID_TOOL_DATA_FORWARD, ID_TOOL_MULTIPLEXER})
        bar->EnableTool(id, connection);
    bar->EnableTool(ID_TOOL_CONNECT, connectable);
    if (connection) {
        bar->SetToolLabel(ID_TOOL_CONNECT, selected && selected->m_bConnected.load() ? "Disconnect" : "Connect");
    }
    bar->Refresh();
}

void CGPSSimMainFrame::UpdateConnectionListCommands()
{
    CConnTreeCtrl* tree = GetConnectionTree();
    const wxTreeItemId root = tree->GetRootItem();
    const bool hasConnections = root.IsOk() && tree->GetChildrenCount(root, false) > 0;
    for (int id : {ID_MENU_CONNECT_ALL, ID_MENU_DISCONNECT_ALL, ID_MENU_DELETE_ALL_CONNECTIONS})
        EnableMenuItem(id, hasConnections);
    if (wxAuiToolBar* bar = m_oMainWindowAuiToolBar) {
        bar->EnableTool(ID_TOOL_CONNECT_ALL, hasConnections);
        bar->EnableTool(ID_TOOL_DISCONNECT_ALL, hasConnections);
        bar->Refresh();
    }
}

CConnWorkspaceFrame* CGPSSimMainFrame::OpenWorkspace(CConnection* connection, bool keepCurrent)
{
    if (!connection)
        return nullptr;
    auto* workspace = new CConnWorkspaceFrame(this, connection, &m_oConnections);
    connection->m_bWorkspaceOpen = true;
    connection->m_pWorkspace = workspace;
    if (!keepCurrent)
        ActivateNext();
    m_oAuiManager.Update();
    return workspace;
}

void CGPSSimMainFrame::PlaceConnectionDialog(wxDialog& dialog)
{
    // Centring each one anew would move it: before a dialog is first shown
    // its size leaves out the title bar the desktop adds, and the desktop
    // may still be placing this window. The place asked for the first time
    // is kept, not where the desktop then reports the dialog.
    if (m_oConnectionDialogPosition == wxDefaultPosition) {
        dialog.Centre(wxBOTH);
        m_oConnectionDialogPosition = dialog.GetPosition();
    } else {
        dialog.Move(m_oConnectionDialogPosition);
    }
}

CConnWorkspaceFrame* CGPSSimMainFrame::GetActiveWorkspace() const
{
    return dynamic_cast<CConnWorkspaceFrame*>(GetActiveChild());
}

CConnection* CGPSSimMainFrame::AddConnectionToList(std::unique_ptr<CConnection> connection,
                                                   ConnectionTransports transports)
{
    return m_oConnections.Add(std::move(connection), std::move(transports));
}

CConnection* CGPSSimMainFrame::FindConnection(const std::string& caption) const
{
    return m_oConnections.Find(caption);
}

void CGPSSimMainFrame::EnableMenuItem(int id, bool enable)
{
    if (m_pMenuBar) {
        if (wxMenuItem* item = m_pMenuBar->FindItem(id))
            item->Enable(enable);
    }
}

void CGPSSimMainFrame::CheckWindowItem(int id, bool check)
{
    if (m_pWindowMenu)
        m_pWindowMenu->Check(id, check);
}

// Transport entries ----------------------------------------------------------

void CGPSSimMainFrame::OnSerialByte(char byte, const std::string& portName)
{
    m_oConnections.OnSerialByte(byte, portName);
}

void CGPSSimMainFrame::OnSerialData(std::string_view data, const std::string& portName)
{
    m_oConnections.OnSerialData(data, portName);
}

void CGPSSimMainFrame::OnSocketData(const std::string& text, bool server, const std::string& socketName)
{
    m_oConnections.OnSocketData(text, server, socketName);
}

void CGPSSimMainFrame::OnSerialReceived(CConnection& connection, const std::string& bytes)
{
    // The bytes of a read are taken one by one, as the port received them.
    const std::string caption = connection.GetCaption();
    for (char byte : bytes)
        DeliverSerialByte(byte, caption);
}

void CGPSSimMainFrame::OnSocketReceived(CConnection& connection, const std::string& text, bool server)
{
    DeliverSocketData(text, server, connection.GetCaption());
}

void CGPSSimMainFrame::OnSocketEvent(CConnection& connection, const std::string& text, int event, int slot,
                                     std::uint64_t generation)
{
    wxQueueEvent(this, new CSocketStateEvent(connection.GetCaption(), text, event, slot, generation));
}

void CGPSSimMainFrame::OnStatusText(const std::string& text)
{
    auto* posted = new wxCommandEvent(wxEVT_MENU, ID_STATUS_TEXT);
    posted->SetString(ToDisplayText(text));
    posted->SetInt(-1);
    wxQueueEvent(this, posted);
}

void CGPSSimMainFrame::OnErrorText(const std::string& text, const std::string& caption)
{
    ShowMessageBox(this, ToDisplayText(text), ToDisplayText(caption), wxOK | wxICON_ERROR);
}

void CGPSSimMainFrame::DeliverSerialByte(char byte, const std::string& portName)
{
    // Data forwarding will take the bytes here too, on the GUI thread.
    const CConnection* connection = FindConnection(portName);
    if (connection && connection->m_bWorkspaceOpen && connection->m_pWorkspace)
        connection->m_pWorkspace->OnSerialChar(byte);
}

void CGPSSimMainFrame::DeliverSocketData(const std::string& text, bool server, const std::string& socketName)
{
    // Data forwarding will take the text here too, on the GUI thread.
    (void)server;
    const CConnection* connection = FindConnection(socketName);
    if (connection && connection->m_bWorkspaceOpen && connection->m_pWorkspace)
        connection->m_pWorkspace->ShowSocketData(text);
}

void CGPSSimMainFrame::PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                                       std::uint64_t generation)
{
    m_oConnections.PostSocketEvent(text, event, socketName, slot, generation);
}

void CGPSSimMainFrame::PostStatusText(const std::string& text)
{
    m_oConnections.PostStatusText(text);
}

void CGPSSimMainFrame::PostErrorText(const std::string& text, const std::string& caption)
{
    m_oConnections.PostErrorText(text, caption);
}

bool CGPSSimMainFrame::IsClosing() const
{
    // Polled by workers: the connection manager's flag, set with the
    // context's when the window closes.
    return m_oConnections.IsClosing();
}

// The window's own commands --------------------------------------------------

void CGPSSimMainFrame::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto()) {
        if (ConnectionsChanged() || m_bConnectionsEdited) {
            const int answer = ShowMessageBox(nullptr, "Do you want to save changes in configured connections?",
                                              "Please confirm", wxYES_NO | wxICON_QUESTION);
            if (answer == wxID_YES)
                SaveConnections();
        }
        DisconnectAll(false, true);
    }
    // Connects under way are called off; their workers end.
    m_oConnects.Stop();
    TheContext().m_bClosing = true;
    m_oConnections.SetClosing(true);
    CloseAllWorkspaces();
    StopDropNotices();
    StopUpdateCheck();
    ReleaseSocketLibrary();
    DestroySplash();
    DestroyAbout();
    if (TheContext().GetMainFrame() == this)
        TheContext().SetMainFrame(nullptr);
    // The document frame closes the workspaces, then the window goes.
    event.Skip();
}

void CGPSSimMainFrame::OnMenuExit(wxCommandEvent&)
{
    Close(false);
}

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

void CGPSSimMainFrame::OnRoutingDropDown(wxCommandEvent& event)
{
    ShowRoutingToolMenu(event);
}

void CGPSSimMainFrame::OnToolCrcCalculator(wxCommandEvent&)
{
    CCrcCalculatorDlg dialog(this);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void CGPSSimMainFrame::OnMenuCrcCalculator(wxCommandEvent& event)
{
    OnToolCrcCalculator(event);
}
