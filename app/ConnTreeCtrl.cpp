/*
 * Keeps the connection tree in step with the connections. It has a root whose text says whether
 * any connection exists, and one child per connection whose CConnTreeItemData points at it.
 * AddConnection and RemoveConnection write the tree item into the connection's m_oTreeItem and
 * clear it, and ItemOf reads it back. A right-click selects the item, the menu event builds a
 * fresh context menu from the item's data, and each chosen entry is mapped through kTreeCommands
 * and posted to the main window, as is every selection change. The default constructor creates no
 * root, so AddConnection adds nothing until CreateRoot has run.
 */
#include "ConnTreeCtrl.h"

#include <wx/imaglist.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "Connection.h"
#include "ConnectionDisplay.h"
#include "GPSSimContext.h"
#include "MenuIds.h"
#include "ui/DisplayText.h"

// Registers the class so it can be created by name, through the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CConnTreeCtrl, wxTreeCtrl);

namespace {

constexpr char kNoConnections[] = "No Connections";
constexpr char kAvailableConnections[] = "Available Connections";

// What each context-menu command posts to the main window: the command id
// and the integer it carries.
struct TreeCommand {
    // The id of the menu item that was chosen.
    int menuId;
    // The command id posted to the main window.
    int commandId;
    // The integer posted with the command.
    int value;
};
// OnMenuCommand looks up the event's id here and stops at the first match; an id without a row
// posts nothing.
constexpr TreeCommand kTreeCommands[] = {
    {ID_TREE_MENU_TOGGLE_WORKSPACE, ID_TOGGLE_WORKSPACE, ID_TREE_MENU_TOGGLE_WORKSPACE},
    {ID_TREE_MENU_TOGGLE_CONNECTION, ID_TOGGLE_CONNECTION, ID_TREE_MENU_TOGGLE_CONNECTION},
    {ID_TREE_MENU_EDIT_CONNECTION, ID_EDIT_CONNECTION, ID_TREE_MENU_EDIT_CONNECTION},
    {ID_TREE_MENU_CONNECTION_INFO, ID_SHOW_CONNECTION_INFO, ID_TREE_MENU_CONNECTION_INFO},
    {ID_TREE_MENU_DELETE_CONNECTION, ID_DELETE_CONNECTION, ID_TREE_MENU_DELETE_CONNECTION},
    {ID_TREE_MENU_NEW_CONNECTION, ID_NEW_CONNECTION, ID_TREE_MENU_NEW_CONNECTION},
    {ID_TREE_MENU_DELETE_ALL, ID_DELETE_ALL_CONNECTIONS, ID_TREE_MENU_DELETE_ALL},
    // The three ids no menu item carries keep the integers they always had.
    {ID_TREE_MENU_RESERVED, ID_TREE_RESERVED, ID_TREE_MENU_CONNECT_ALL},
    {ID_TREE_MENU_DISCONNECT_ALL, ID_DISCONNECT_ALL, ID_TREE_MENU_DISCONNECT_ALL},
    {ID_TREE_MENU_CONNECT_ALL, ID_CONNECT_ALL, ID_TREE_MENU_DISCONNECT_ALL},
};

// Once appended, the item belongs to the menu. A picture that failed to load leaves a plain entry
// without a bitmap.
void AppendMenuItem(wxMenu& menu, int id, const wxString& label, const char* image)
{
    auto* item = new wxMenuItem(&menu, id, label, wxEmptyString);
    const wxBitmap& bitmap = TheContext().GetBitmap(image);
    if (bitmap.IsOk())
        item->SetBitmap(bitmap);
    menu.Append(item);
}

} // namespace

CConnTreeCtrl::CConnTreeCtrl()
{
    // Binding needs no underlying window, so the tree created by name handles the same events.
    BindEvents();
}

CConnTreeCtrl::CConnTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style, wxDefaultValidator, "treeCtrl")
{
    BindEvents();
    CreateImageList(16);
    CreateRoot();
}

void CConnTreeCtrl::BindEvents()
{
    // Every handler is bound for the id ID_CONNECTION_TREE, so the tree reacts only when it was
    // created with that id.
    Bind(wxEVT_TREE_ITEM_MENU, &CConnTreeCtrl::OnItemMenu, this, ID_CONNECTION_TREE);
    Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CConnTreeCtrl::OnItemRightClick, this, ID_CONNECTION_TREE);
    Bind(wxEVT_TREE_SEL_CHANGED, &CConnTreeCtrl::OnSelChanged, this, ID_CONNECTION_TREE);
    // One binding covers every menu id from ID_TREE_MENU_TOGGLE_WORKSPACE through
    // ID_TREE_MENU_CONNECT_ALL.
    Bind(wxEVT_MENU, &CConnTreeCtrl::OnMenuCommand, this, ID_TREE_MENU_TOGGLE_WORKSPACE,
         ID_TREE_MENU_CONNECT_ALL);
}

void CConnTreeCtrl::CreateImageList(int size)
{
    if (size == -1) {
        SetImageList(nullptr);
        return;
    }
    // Size 0 reuses m_nImageSize, which starts at 16.
    if (size != 0)
        m_nImageSize = size;
    auto* images = new wxImageList(m_nImageSize, m_nImageSize, true, kConnTreeImageCount);
    for (const char* name : ConnTreeImageNames()) {
        wxBitmap bitmap = TheContext().GetBitmap(name);
        // A blank bitmap of the right size stands in for a missing or wrongly sized picture. For
        // example, if the second picture is missing, the third still lands at index 2, where the
        // TREE_IMAGE constants expect it.
        if (!bitmap.IsOk() || bitmap.GetWidth() != m_nImageSize || bitmap.GetHeight() != m_nImageSize)
            bitmap = wxBitmap(m_nImageSize, m_nImageSize); // keeps every later index in place
        images->Add(bitmap);
    }
    // The tree takes ownership of the list and drops any list it owned before.
    AssignImageList(images);
}

void CConnTreeCtrl::CreateRoot()
{
    // The root's data has no connection and the kind KIND_ROOT, which BuildItemMenu and
    // GetItemConnection test.
    m_oRootItem = AddRoot(kNoConnections, TREE_IMAGE_ROOT, -1,
                          new CConnTreeItemData(nullptr, CConnTreeItemData::KIND_ROOT, kNoConnections));
    SetItemImage(m_oRootItem, TREE_IMAGE_ROOT);
    // With no children yet, this selects the root itself.
    SelectFirstConnection();
}

wxTreeItemId CConnTreeCtrl::AddConnection(CConnection* connection)
{
    // Without a connection or a root, nothing is added or stored, and an invalid id comes back.
    if (!connection || !m_oRootItem.IsOk())
        return wxTreeItemId();
    // The connected flag is read once, so the picture and the text colour agree even if the flag
    // changes in between.
    const bool connected = connection->m_bConnected.load();
    const int image = ConnectionTreeImage(connection->m_nType.load(), connected, connection->m_bMarvosk.load());
    const wxTreeItemId item =
        AppendItem(m_oRootItem, ToDisplayText(connection->GetCaption()), image, -1,
                   new CConnTreeItemData(connection, CConnTreeItemData::KIND_CONNECTION, connection->GetName()));
    m_oLastItem = item;
    // This raw id is what ItemOf and RemoveConnection use later to find the item.
    connection->m_oTreeItem = item.GetID();
    SetItemImage(item, image);
    SetItemText(m_oRootItem, kAvailableConnections);
    SetItemTextColour(item, connected ? *wxBLACK : *wxRED);
    Expand(m_oRootItem);
    // The selection goes to the first child, not necessarily to the connection just added.
    SelectFirstConnection();
    return item;
}

void CConnTreeCtrl::RemoveConnection(CConnection& connection)
{
    const wxTreeItemId item = ItemOf(connection);
    // Cleared before the checks below, so the connection stops referring to a tree item even when
    // nothing is deleted.
    connection.m_oTreeItem = nullptr;
    if (!item.IsOk() || !m_oRootItem.IsOk())
        return;
    // The current and last items must not outlive the item deleted below; the current one falls
    // back to the root. The selection itself is not moved here.
    if (m_oCurrentItem == item)
        m_oCurrentItem = m_oRootItem;
    if (m_oLastItem == item)
        m_oLastItem = wxTreeItemId();
    Delete(item);
    // Only direct children are counted.
    if (GetChildrenCount(m_oRootItem, false) == 0)
        SetItemText(m_oRootItem, kNoConnections);
}

void CConnTreeCtrl::SelectFirstConnection()
{
    if (!m_oRootItem.IsOk())
        return;
    EnsureVisible(m_oRootItem);
    wxTreeItemIdValue cookie;
    wxTreeItemId first = GetFirstChild(m_oRootItem, cookie);
    if (!first.IsOk())
        first = m_oRootItem;
    SelectItem(first);
    // Set directly rather than left to the selection-change handler.
    m_oCurrentItem = first;
}

void CConnTreeCtrl::SelectConnectionItem(const wxTreeItemId& item)
{
    if (!item.IsOk())
        return;
    EnsureVisible(item);
    SelectItem(item);
    m_oCurrentItem = item;
}

std::unique_ptr<wxMenu> CConnTreeCtrl::BuildItemMenu(const wxTreeItemId& item) const
{
    const CConnTreeItemData* data = GetItemInfo(item);
    if (!data)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    // The root's menu has two entries. "Delete All Connections" is enabled only while at least one
    // item is under the root.
    if (data->m_nKind == CConnTreeItemData::KIND_ROOT) {
        AppendMenuItem(*menu, ID_TREE_MENU_NEW_CONNECTION, "New Connection", "connect_16x16");
        AppendMenuItem(*menu, ID_TREE_MENU_DELETE_ALL, "Delete All Connections", "delete_all_16x16");
        menu->Enable(ID_TREE_MENU_DELETE_ALL, GetChildrenCount(m_oRootItem, true) > 0);
        return menu;
    }
    // Any other kind, or a connection item without a connection, gets no menu.
    if (data->m_nKind != CConnTreeItemData::KIND_CONNECTION || !data->m_pConnection)
        return nullptr;

    const CConnection& connection = *data->m_pConnection;
    // The workspace entry toggles, its label following whether the connection's workspace is open.
    if (connection.m_bWorkspaceOpen.load())
        AppendMenuItem(*menu, ID_TREE_MENU_TOGGLE_WORKSPACE, "Close Simulation Workspace", "close_workspace");
    else
        AppendMenuItem(*menu, ID_TREE_MENU_TOGGLE_WORKSPACE, "Open Simulation Workspace", "open_workspace");
    menu->AppendSeparator();
    // Label and picture of the toggle come from the connection's type, connected state and the
    // m_bMarvosk flag.
    const ConnectionToggleCommand toggle = ToggleCommandFor(connection.m_nType.load(), connection.m_bConnected.load(),
                                                            connection.m_bMarvosk.load());
    AppendMenuItem(*menu, ID_TREE_MENU_TOGGLE_CONNECTION, toggle.label, toggle.image);
    // Disabled only when a test has been set and it reports a connect under way.
    if (m_fnConnecting && m_fnConnecting(connection))
        menu->Enable(ID_TREE_MENU_TOGGLE_CONNECTION, false);
    AppendMenuItem(*menu, ID_TREE_MENU_EDIT_CONNECTION, "Edit Connection", "comport_edit_connection_16x16");
    AppendMenuItem(*menu, ID_TREE_MENU_CONNECTION_INFO, "Connection Information", "connect_info_16x16");
    AppendMenuItem(*menu, ID_TREE_MENU_DELETE_CONNECTION, "Delete Connection", "delete_16x16");
    menu->AppendSeparator();
    // These two entries carry the main menu's ids rather than tree-menu ids.
    AppendMenuItem(*menu, ID_MENU_LOGGER, "Logger", "logger_16x16");
    AppendMenuItem(*menu, ID_MENU_SELECT_NMEA_SENTENCES, "Select NMEA Sentences", "select_nmea");
    return menu;
}

void CConnTreeCtrl::ShowItemMenu(const wxTreeItemId& item, const wxPoint& point)
{
    std::unique_ptr<wxMenu> menu = BuildItemMenu(item);
    if (!menu)
        return;
    // The item becomes current only when it has a menu, so the main window's commands act on the
    // item that was right-clicked. The menu is destroyed when this method returns, after the popup
    // has closed.
    m_oCurrentItem = item;
    PopupMenu(menu.get(), point);
}

CConnTreeItemData* CConnTreeCtrl::GetItemInfo(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return nullptr;
    // The dynamic_cast gives null for item data of any other type.
    return dynamic_cast<CConnTreeItemData*>(GetItemData(item));
}

CConnection* CConnTreeCtrl::GetItemConnection(const wxTreeItemId& item) const
{
    const CConnTreeItemData* data = GetItemInfo(item);
    return data && data->m_nKind == CConnTreeItemData::KIND_CONNECTION ? data->m_pConnection : nullptr;
}

wxTreeItemId CConnTreeCtrl::ItemOf(const CConnection& connection)
{
    // After RemoveConnection has cleared m_oTreeItem, this gives an invalid id.
    return wxTreeItemId(connection.m_oTreeItem);
}

void CConnTreeCtrl::OnItemMenu(wxTreeEvent& event)
{
    if (event.GetItem().IsOk())
        ShowItemMenu(event.GetItem(), event.GetPoint());
    event.Skip();
}

void CConnTreeCtrl::OnItemRightClick(wxTreeEvent& event)
{
    // A right-click selects the item, which raises a selection change and updates the current
    // item, before the menu event arrives.
    if (event.GetItem().IsOk())
        SelectItem(event.GetItem());
    event.Skip();
}

void CConnTreeCtrl::OnSelChanged(wxTreeEvent& event)
{
    m_oCurrentItem = event.GetItem();
    // The selection change carries no text and the integer -1.
    TheContext().PostToMainFrame(ID_TREE_SELECTION_CHANGED, wxEmptyString, -1);
    event.Skip();
}

void CConnTreeCtrl::OnMenuCommand(wxCommandEvent& event)
{
    for (const TreeCommand& command : kTreeCommands) {
        if (command.menuId == event.GetId()) {
            TheContext().PostToMainFrame(command.commandId, wxEmptyString, command.value);
            break;
        }
    }
    event.Skip();
}
