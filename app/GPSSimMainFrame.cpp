// The main window's life: its construction and the start-up steps in their
// order, its close and its ending; and the list of its connections with
// their workspace windows. (Its other jobs: see GPSSimMainFrame.h.)
//
// Threads: the GUI thread only.

#include "GPSSimMainFrame.h"

#include <memory>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/cshelp.h>
#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/helpctrl.h>
#include <wx/iconbndl.h>
#include <wx/stdpaths.h>
#include <wx/xrc/xmlres.h>

#include "ActivityHistory.h"
#include "CommandIds.h"
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "DialogHandlers.h"
#include "GPSSimContext.h"
#include "ImageResources.h"
#include "MenuIds.h"
#include "MessageLayer.h"
#include "VStatusBar.h"
#include "net/NetSocket.h"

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

// The connections and their workspaces ---------------------------------------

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

// Closing --------------------------------------------------------------------

void CGPSSimMainFrame::OnClose(wxCloseEvent& event)
{
    // A close that cannot be refused (the desktop session ending) asks
    // nothing; every close stops the connections, and the history gets the
    // stop line of each running server.
    if (event.CanVeto() && (ConnectionsChanged() || m_bConnectionsEdited)) {
        const int answer = ShowMessageBox(nullptr, "Do you want to save changes in configured connections?",
                                          "Please confirm", wxYES_NO | wxICON_QUESTION);
        if (answer == wxID_YES)
            SaveConnections();
    }
    DisconnectAll(false, true);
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
