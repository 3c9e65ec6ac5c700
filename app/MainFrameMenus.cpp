// The main window's menu bar, its main toolbar and the drop-down menus of
// the routing tools; and which of their commands are enabled for the
// selected tree item, and which items of the Window menu are checked.

#include "GPSSimMainFrame.h"

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "ConnTreeCtrl.h"
#include "Connection.h"
#include "GPSSimContext.h"
#include "MenuIds.h"
#include "ui/MenuImages.h"

namespace {

// A plain item with the context's bitmap of that name and no help text.
void AppendImageItem(wxMenu& menu, int id, const wxString& label, const char* image,
                     wxMenu* subMenu = nullptr)
{
    // The submenu, when given, becomes the item's submenu; the help text is always empty.
    auto* item = new wxMenuItem(&menu, id, label, wxEmptyString, wxITEM_NORMAL, subMenu);
    const wxBitmap& bitmap = TheContext().GetBitmap(image);
    // A name the context has no usable bitmap for leaves the item without an image instead of
    // giving it an invalid bitmap.
    if (bitmap.IsOk())
        item->SetBitmap(bitmap);
    menu.Append(item);
}

// The fix qualities in value order: the selection index is the quality.
const char* const kGpsQualityTexts[] = {
    "Fix not available",   "GPS fix",          "Differential GPS fix",
    "PPS fix",             "Real Time Kinematic", "Float RTK",
    "Estimated (dead reckoning)", "Manual input mode", "Simulation mode",
};

// The main toolbar's art: the tools on a plain white ground instead of the
// default grey gradient, so that the toolbar sits on the white dock as one.
class CWhiteToolBarArt : public wxAuiDefaultToolBarArt {
public:
    // Returns a copy of this derived class, so any copy the toolbar makes of its art still paints
    // white.
    wxAuiToolBarArt* Clone() override { return new CWhiteToolBarArt(*this); }

    // Both background hooks paint the same white, so the toolbar is white whichever of the two it
    // draws.
    void DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) override { FillWhite(dc, rect); }
    void DrawPlainBackground(wxDC& dc, wxWindow*, const wxRect& rect) override { FillWhite(dc, rect); }

private:
    static void FillWhite(wxDC& dc, const wxRect& rect)
    {
        // A transparent pen draws no outline, so only the white brush fills the rectangle.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(rect);
    }
};

} // namespace

// Each Build call stores its menu in a member before the bar is set, which EnableMenuItem and
// CheckWindowItem rely on; the menus are appended in the order they appear, from File to Help.
void CGPSSimMainFrame::BuildMenuBar()
{
    ShowImagesInMenus();
    m_pMenuBar = new wxMenuBar;
    m_pMenuBar->Append(BuildFileMenu(), "File");
    m_pMenuBar->Append(BuildConnectionsMenu(), "Connections");
    m_pMenuBar->Append(BuildToolsMenu(), "Tools");
    m_pMenuBar->Append(BuildWindowMenu(), "Window");
    m_pMenuBar->Append(BuildHelpMenu(), "Help");
    SetMenuBar(m_pMenuBar);
}

wxMenu* CGPSSimMainFrame::BuildFileMenu()
{
    // The member keeps the menu, and the same pointer is returned for the menu bar.
    m_pFileMenu = new wxMenu;
    wxMenu& menu = *m_pFileMenu;
    AppendImageItem(menu, ID_MENU_NEW_CONNECTION, "New Connection", "connect_16x16");
    menu.AppendSeparator();
    // SyncToolBarWithMenus copies this item's label, without mnemonics, to the toolbar's Connect
    // tool.
    AppendImageItem(menu, ID_MENU_CONNECT, "Connect", "connect_16x161");
    AppendImageItem(menu, ID_MENU_CONNECT_ALL, "Connect All", "new_connection_16x16");
    AppendImageItem(menu, ID_MENU_DISCONNECT_ALL, "Disconnect All", "disconnect_all_16x16");
    menu.AppendSeparator();
    AppendImageItem(menu, ID_MENU_OPEN_NMEA_FILE, "Open NMEA File", "open_nmeafile_16x16");
    menu.AppendSeparator();
    AppendImageItem(menu, ID_MENU_OPEN_WORKSPACE, "Open Simulation Workspace", "open_workspace");
    AppendImageItem(menu, ID_MENU_CLOSE_WORKSPACE, "Close Simulation Workspace", "close_workspace");
    menu.AppendSeparator();
    AppendImageItem(menu, ID_MENU_EXIT, "Exit", "exit_16x16");
    return m_pFileMenu;
}

wxMenu* CGPSSimMainFrame::BuildConnectionsMenu()
{
    // Kept as a member like the other menus; the commands that need a selected connection are
    // enabled by UpdateCommandState.
    m_pConnectionsMenu = new wxMenu;
    wxMenu& menu = *m_pConnectionsMenu;
    AppendImageItem(menu, ID_MENU_CONFIGURE_NEW_CONNECTION, "Configure New Connection", "connect_16x16");
    menu.AppendSeparator();
    AppendImageItem(menu, ID_MENU_CONNECTION_INFO, "Connection Information", "connect_info_16x16");
    AppendImageItem(menu, ID_MENU_EDIT_CONNECTION, "Edit Connection", "comport_edit_connection_16x16");
    AppendImageItem(menu, ID_MENU_DELETE_CONNECTION, "Delete Connection", "delete_16x16");
    AppendImageItem(menu, ID_MENU_DELETE_ALL_CONNECTIONS, "Delete All Connections", "delete_all_16x16");
    return m_pConnectionsMenu;
}

wxMenu* CGPSSimMainFrame::BuildToolsMenu()
{
    // The Start items of the two submenus decide, through SyncToolBarWithMenus, whether the Data
    // Forward and Multiplexer tools are enabled.
    m_pToolsMenu = new wxMenu;
    wxMenu& menu = *m_pToolsMenu;
    AppendImageItem(menu, ID_MENU_CRC_CALCULATOR, "CRC Calculator", "crccalculator_16x16");
    AppendImageItem(menu, ID_MENU_LOGGER, "Logger", "logger_16x16");
    AppendImageItem(menu, ID_MENU_ACTIVITY_HISTORY, "Activity History", "activitylog_16x16");
    AppendImageItem(menu, ID_MENU_SELECT_NMEA_SENTENCES, "Select NMEA Sentences", "select_nmea");

    auto* forward = new wxMenu;
    forward->Append(ID_MENU_DATA_FORWARD_START, "Start");
    forward->Append(ID_MENU_DATA_FORWARD_SETTINGS, "Settings");
    // UpdateCommandState enables only Start and Settings of this submenu; the parent item itself
    // keeps its state.
    AppendImageItem(menu, ID_MENU_DATA_FORWARD, "Data Forward Manager [IMUX]", "imux_normal_status_16x16", forward);

    auto* multiplexer = new wxMenu;
    multiplexer->Append(ID_MENU_MULTIPLEXER_START, "Start");
    multiplexer->Append(ID_MENU_MULTIPLEXER_SETTINGS, "Settings");
    AppendImageItem(menu, ID_MENU_MULTIPLEXER, "Data Multiplexer [MUX]", "mux_normal_status_16x16", multiplexer);
    return m_pToolsMenu;
}

wxMenu* CGPSSimMainFrame::BuildWindowMenu()
{
    // Its items are check items, ticked and cleared through CheckWindowItem; each label also
    // serves as the item's help string.
    m_pWindowMenu = new wxMenu;
    for (const auto& [id, label] : {std::pair{ID_MENU_VIEW_CONNECTIONS_PANE, "Connections Workspace"},
                                    std::pair{ID_MENU_VIEW_INFO_PANE, "Current Information Workspace"},
                                    std::pair{ID_MENU_VIEW_MAIN_TOOLBAR, "Main Toolbar"}})
        m_pWindowMenu->AppendCheckItem(id, label, label);
    return m_pWindowMenu;
}

wxMenu* CGPSSimMainFrame::BuildHelpMenu()
{
    m_pHelpMenu = new wxMenu;
    AppendImageItem(*m_pHelpMenu, ID_MENU_HELP, "Help", "whatisipmode_help_16x16");
    AppendImageItem(*m_pHelpMenu, ID_MENU_CHECK_FOR_UPDATES, "Check For Updates", "update");
    AppendImageItem(*m_pHelpMenu, ID_MENU_ABOUT, "About", "gpssim_16x16");
    return m_pHelpMenu;
}

void CGPSSimMainFrame::BuildMainToolBar()
{
    // The frame's AUI manager lays this toolbar out as a pane, added further down.
    auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
    m_oMainWindowAuiToolBar = bar;
    // The toolbar takes ownership of the art provider passed to it.
    bar->SetArtProvider(new CWhiteToolBarArt);
    // Matches the 24x24 bitmaps taken from the context below.
    bar->SetToolBitmapSize(wxSize(24, 24));
    // Every tool gets the same text as label and as tip; SetConnectToolLabel later replaces both
    // for the Connect tool.
    auto addTool = [bar](int id, const char* label, const wxBitmap& bitmap) {
        bar->AddTool(id, label, bitmap, wxEmptyString, wxITEM_NORMAL);
        bar->SetToolShortHelp(id, label);
    };
    const CGPSSimContext& context = TheContext();
    addTool(ID_TOOL_NEW_CONNECTION, "New Connection", context.GetBitmap("connect_24x24"));
    addTool(ID_TOOL_CONNECT, "Connect", context.GetBitmap("connect_24x241"));
    addTool(ID_TOOL_CONNECT_ALL, "Connect All", context.GetBitmap("new_connection_24x24"));
    addTool(ID_TOOL_DISCONNECT_ALL, "Disconnect All", context.GetBitmap("disconnect_all_24x24"));
    bar->AddSeparator();
    addTool(ID_TOOL_SELECT_NMEA_SENTENCES, "Select NMEA Sentences for generation",
            context.GetBitmap("select_nmea_24x24"));
    addTool(ID_TOOL_LOGGER, "Logger", context.GetBitmap("logger_24x24"));
    addTool(ID_TOOL_ACTIVITY_HISTORY, "Activity History", context.GetBitmap("activitylog_24x24"));
    addTool(ID_TOOL_CRC_CALCULATOR, "CRC Calculator", context.GetBitmap("crccalculator_24x24"));
    bar->AddSeparator();
    // Both routing tool bitmaps are kept in members as well as given to their tools.
    m_oForwardToolBitmap = context.GetBitmap("imux_normal_status_24x24");
    addTool(ID_TOOL_DATA_FORWARD, "Data Forward Manager [IMUX]", m_oForwardToolBitmap);
    // A drop-down tool shows an arrow beside its button; the menu for it comes from
    // BuildRoutingToolMenu.
    bar->SetToolDropDown(ID_TOOL_DATA_FORWARD, true);
    m_oMuxToolBitmap = context.GetBitmap("mux_normal_status_24x24");
    addTool(ID_TOOL_MULTIPLEXER, "Data Multiplexer [MUX]", m_oMuxToolBitmap);
    bar->SetToolDropDown(ID_TOOL_MULTIPLEXER, true);
    bar->AddSeparator();
    bar->AddLabel(ID_TOOL_GPS_QUALITY_LABEL, wxGetTranslation("GPS Quality Indicator"));

    // Filled in the order of kGpsQualityTexts, so the choice's selection index equals the fix
    // quality value.
    wxArrayString qualities;
    for (const char* text : kGpsQualityTexts)
        qualities.Add(wxGetTranslation(text));
    m_pGpsQualityChoice = new wxChoice(bar, ID_TOOL_GPS_QUALITY_CHOICE, wxDefaultPosition, wxDefaultSize,
                                       qualities, 0, wxDefaultValidator, "choice");
    m_pGpsQualityChoice->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    m_pGpsQualityChoice->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    // The context's fix quality is used directly as the index: for example, 8 selects "Simulation
    // mode".
    m_pGpsQualityChoice->SetSelection(TheContext().m_nGpsFixQuality);
    bar->AddControl(m_pGpsQualityChoice, wxEmptyString);
    // Realize runs after every tool and the choice control are added, so the layout includes all
    // of them.
    bar->Realize();

    // Docked at the top in layer 10, row 2; it may not be docked to the left or right.
    m_oAuiManager.AddPane(bar, wxAuiPaneInfo()
                                   .Name(kToolBarPaneName)
                                   .Caption("Quarn Main Window Toolbar")
                                   .ToolbarPane()
                                   .Top()
                                   .Layer(10)
                                   .Row(2)
                                   .LeftDockable(false)
                                   .RightDockable(false));
    // The white background set here matches the white art above.
    bar->SetBackgroundColour(*wxWHITE);
    bar->Refresh();
    // The pane only takes its place once the manager updates.
    m_oAuiManager.Update();
}

// Any tool id other than Data Forward gets the multiplexer menu. Its toggle item keeps one id and
// reads Stop while that routing runs and Start otherwise. The caller owns the returned menu.
std::unique_ptr<wxMenu> CGPSSimMainFrame::BuildRoutingToolMenu(int toolId) const
{
    auto menu = std::make_unique<wxMenu>();
    const CRoutingState& routing = TheContext().Routing();
    if (toolId == ID_TOOL_DATA_FORWARD) {
        if (routing.ForwardRunning())
            AppendImageItem(*menu, ID_ROUTING_FORWARD_TOGGLE, "Stop", "imux_stop_status_24x24");
        else
            AppendImageItem(*menu, ID_ROUTING_FORWARD_TOGGLE, "Start", "imux_start_status_24x24");
        AppendImageItem(*menu, ID_ROUTING_FORWARD_SETTINGS, "Settings", "imux_setting_status_24x24");
    } else {
        if (routing.MuxRunning())
            AppendImageItem(*menu, ID_ROUTING_MUX_TOGGLE, "Stop", "mux_stop_status_24x24");
        else
            AppendImageItem(*menu, ID_ROUTING_MUX_TOGGLE, "Start", "mux_start_status_24x24");
        AppendImageItem(*menu, ID_ROUTING_MUX_SETTINGS, "Settings", "mux_setting_status_24x24");
    }
    return menu;
}

void CGPSSimMainFrame::ShowRoutingToolMenu(wxCommandEvent& event)
{
    wxAuiToolBar* bar = m_oMainWindowAuiToolBar;
    if (!bar)
        return;
    const int toolId = event.GetId();
    std::unique_ptr<wxMenu> menu = BuildRoutingToolMenu(toolId);
    // Sticky keeps the tool drawn as pressed while its menu is open.
    bar->SetToolSticky(toolId, true);
    const wxRect tool = bar->GetToolRect(toolId);
    // The tool's bottom-left corner is converted from toolbar client coordinates to this frame's
    // client coordinates through the screen, so the menu opens just below the tool.
    const wxPoint point = ScreenToClient(bar->ClientToScreen(tool.GetBottomLeft()));
    // PopupMenu returns only after the menu closes; the unique_ptr then destroys the menu.
    PopupMenu(menu.get(), point);
    // A command of the menu may have closed the toolbar meanwhile.
    if (m_oMainWindowAuiToolBar)
        m_oMainWindowAuiToolBar->SetToolSticky(toolId, false);
}

void CGPSSimMainFrame::OnRoutingDropDown(wxCommandEvent& event)
{
    // Both drop-down arrows share this handler; the event's id chooses the menu.
    ShowRoutingToolMenu(event);
}

// Each listed tool takes the enabled state of its menu item; a tool whose item isn't found keeps
// its state. Nothing is done before both the toolbar and the menu bar exist.
void CGPSSimMainFrame::SyncToolBarWithMenus()
{
    wxAuiToolBar* bar = m_oMainWindowAuiToolBar;
    if (!bar || !m_pMenuBar)
        return;
    static constexpr std::pair<int, int> kToolOfItem[] = {
        {ID_TOOL_CONNECT, ID_MENU_CONNECT},
        {ID_TOOL_CONNECT_ALL, ID_MENU_CONNECT_ALL},
        {ID_TOOL_DISCONNECT_ALL, ID_MENU_DISCONNECT_ALL},
        {ID_TOOL_SELECT_NMEA_SENTENCES, ID_MENU_SELECT_NMEA_SENTENCES},
        {ID_TOOL_LOGGER, ID_MENU_LOGGER},
        {ID_TOOL_DATA_FORWARD, ID_MENU_DATA_FORWARD_START},
        {ID_TOOL_MULTIPLEXER, ID_MENU_MULTIPLEXER_START},
    };
    for (const auto& [tool, menuItem] : kToolOfItem) {
        if (const wxMenuItem* item = m_pMenuBar->FindItem(menuItem))
            bar->EnableTool(tool, item->IsEnabled());
    }
    // GetItemLabelText gives the label without mnemonic and accelerator, which is the form shown
    // on the tool.
    if (const wxMenuItem* connect = m_pMenuBar->FindItem(ID_MENU_CONNECT))
        SetConnectToolLabel(*bar, connect->GetItemLabelText());
    bar->Refresh();
}

void CGPSSimMainFrame::SetConnectToolLabel(wxAuiToolBar& bar, const wxString& label)
{
    // The toolbar shows no labels: its tip is what the user reads.
    bar.SetToolLabel(ID_TOOL_CONNECT, label);
    // Label and tip are set together so both always show the same text.
    bar.SetToolShortHelp(ID_TOOL_CONNECT, label);
}

// The commands' state --------------------------------------------------------

void CGPSSimMainFrame::UpdateCommandState(int kind)
{
    // Only the root and connection kinds change anything; for any other kind every command keeps
    // its state.
    if (kind != CConnTreeItemData::KIND_ROOT && kind != CConnTreeItemData::KIND_CONNECTION)
        return;
    const bool connection = kind == CConnTreeItemData::KIND_CONNECTION;
    CConnTreeCtrl* tree = GetConnectionTree();

    // Connect waits while the connection it acts on connects.
    const CConnection* acted = connection && tree->GetItemConnection(tree->GetCurrentItem()) ? CommandConnection()
                                                                                             : nullptr;
    // False at the root; for a connection item it is false only while the acted connection is
    // connecting.
    const bool connectable = connection && !(acted && IsConnecting(*acted));
    EnableMenuItem(ID_MENU_NEW_CONNECTION, true);
    EnableMenuItem(ID_MENU_CONNECT, connectable);
    // Only at the root are the list commands refreshed and Close Simulation Workspace disabled;
    // for a connection that item keeps its state.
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

    // The toolbar is updated directly here, not only through SyncToolBarWithMenus.
    if (wxAuiToolBar* bar = m_oMainWindowAuiToolBar) {
        for (int id : {ID_TOOL_SELECT_NMEA_SENTENCES, ID_TOOL_LOGGER, ID_TOOL_DATA_FORWARD, ID_TOOL_MULTIPLEXER})
            bar->EnableTool(id, connection);
        bar->EnableTool(ID_TOOL_CONNECT, connectable);
        bar->Refresh();
    }
    // The Connect command's label: what it will do to its connection.
    if (connection)
        UpdateConnectCommand();
}

// Only the root's direct children are counted: a root with two connections gives 2, so the three
// list commands are enabled; a missing root disables them.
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

void CGPSSimMainFrame::EnableMenuItem(int id, bool enable)
{
    // Silently does nothing before the menu bar exists or when no item has that id.
    if (m_pMenuBar) {
        if (wxMenuItem* item = m_pMenuBar->FindItem(id))
            item->Enable(enable);
    }
}

void CGPSSimMainFrame::CheckWindowItem(int id, bool check)
{
    // Does nothing until the Window menu has been built.
    if (m_pWindowMenu)
        m_pWindowMenu->Check(id, check);
}
