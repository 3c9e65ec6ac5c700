#pragma once
// The connection tree of the main window's "Connections" pane: one root
// and one item per configured connection, with a picture for the
// connection's kind and state, its caption as label, drawn black while it
// is connected and red while it is not.
//
// The item the tree remembers as current (GetCurrentItem) is the selected
// connection that the main window's commands act on. Every command of the
// context menus, and every selection change, is posted to the main window
// of the global context (CGPSSimContext::PostToMainFrame), not to the
// tree's parent: a floating pane gives the tree another parent.
//
// GUI thread only.

#include <functional>
#include <memory>
#include <string>

#include <wx/treectrl.h>

class CConnection;
class wxMenu;

// The data of one tree item.
class CConnTreeItemData : public wxTreeItemData {
public:
    enum Kind : int { KIND_ROOT = 0, KIND_CONNECTION = 1 };

    CConnTreeItemData(CConnection* connection, int kind, const std::string& text)
        : m_sConnectionName(text), m_pConnection(connection), m_nKind(kind)
    {
    }

    // The connection's name; "No Connections" for the root.
    std::string m_sConnectionName;
    // The connection the item stands for (not owned); null for the root.
    CConnection* m_pConnection;
    int m_nKind;
};

class CConnTreeCtrl : public wxTreeCtrl {
public:
    // A tree without images and without a root, as the class registry
    // creates it by name.
    CConnTreeCtrl();
    // The tree with its image list and its root "No Connections", selected.
    CConnTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // Image size -1 removes the image list; 0 takes the size stored by an
    // earlier call; any other size is stored. Builds the list of the 19
    // tree pictures (ConnectionDisplay.h) from the global context's bitmaps
    // and gives it to the tree.
    void CreateImageList(int size);

    // Adds the root "No Connections" and selects it.
    void CreateRoot();

    // Adds a connection's item under the root (see ConnectionDisplay.h for
    // its picture), stores the item in the connection's m_oTreeItem, names
    // the root "Available Connections", expands it and selects the first
    // connection (not necessarily this one: SelectConnectionItem does).
    // Returns the new item; an invalid one for a null connection.
    wxTreeItemId AddConnection(CConnection* connection);

    // Deletes a connection's item and forgets it in the connection
    // (m_oTreeItem); the root is named "No Connections" again when no
    // connection is left.
    void RemoveConnection(CConnection& connection);

    // Selects the root's first child, or the root when it has none, and
    // makes it current.
    void SelectFirstConnection();

    // Makes the item visible and, when it is valid, selects it and makes it
    // current.
    void SelectConnectionItem(const wxTreeItemId& item);

    // The context menu of an item: the root's or a connection's, built
    // afresh from the item's state; null for an item without a known kind.
    // A connection's toggle is disabled while it connects.
    std::unique_ptr<wxMenu> BuildItemMenu(const wxTreeItemId& item) const;
    // Tells whether a connection's connect is still under way (none: never).
    void SetConnectingTest(std::function<bool(const CConnection&)> test) { m_fnConnecting = std::move(test); }

    // Makes the item current and pops its context menu up at point (tree
    // coordinates).
    void ShowItemMenu(const wxTreeItemId& item, const wxPoint& point);

    // The data of an item; null for an item without data.
    CConnTreeItemData* GetItemInfo(const wxTreeItemId& item) const;

    // The connection of an item; null for the root or an invalid item.
    CConnection* GetItemConnection(const wxTreeItemId& item) const;

    // The tree item of a connection, from its m_oTreeItem.
    static wxTreeItemId ItemOf(const CConnection& connection);

    const wxTreeItemId& GetCurrentItem() const { return m_oCurrentItem; }
    const wxTreeItemId& GetLastItem() const { return m_oLastItem; }

private:
    void BindEvents();
    void OnItemMenu(wxTreeEvent& event);
    void OnItemRightClick(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    // The context-menu commands: each is posted to the main window with
    // its command id and integer, and the menu event goes on.
    void OnMenuCommand(wxCommandEvent& event);

    std::function<bool(const CConnection&)> m_fnConnecting;
    wxTreeItemId m_oCurrentItem;
    wxTreeItemId m_oRootItem;
    wxTreeItemId m_oLastItem;
    int m_nImageSize = 16;

    wxDECLARE_DYNAMIC_CLASS(CConnTreeCtrl);
};
