// The main window's connection operations: connecting and disconnecting one
// or all connections, deleting them, their workspaces, and what their
// sockets report. What happens to the transports is the connection
// manager's and ConnectionOperations' work; here the outcome is shown: the
// tree, the command labels, the workspaces, error boxes and the activity
// history.
#include <wx/aui/auibar.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "ConnInfoDlg.h"
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionDisplay.h"
#include "ConnectionDlg.h"
#include "ConnectionDialogRules.h"
#include "ConnectionEvent.h"
#include "ConnectionSend.h"
#include "GPSSimContext.h"
#include "GPSSimMainFrame.h"
#include "MenuIds.h"
#include "MessageLayer.h"
#include "SocketEvents.h"
#include "TextFormat.h"
#include "UrlText.h"
#include "ui/DisplayText.h"

void CGPSSimMainFrame::BindConnectionEvents()
{
    // The connect runner gets its busy handler before any connect is submitted, so the busy state
    // covers the first connect too.
    m_oConnects.SetBusyHandler(m_oBusy.Handler());
    // Four commands from the toolbar, the menus and the tree menu all create a connection through
    // one handler.
    for (int id : {int(ID_TOOL_NEW_CONNECTION), int(ID_MENU_NEW_CONNECTION), int(ID_MENU_CONFIGURE_NEW_CONNECTION),
                   int(ID_TREE_MENU_NEW_CONNECTION)})
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnNewConnection, this, id);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnEditConnection, this, ID_EDIT_CONNECTION);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuEditConnection, this, ID_MENU_EDIT_CONNECTION);
    for (int id : {int(ID_SHOW_CONNECTION_INFO), int(ID_MENU_CONNECTION_INFO)})
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnShowConnectionInfo, this, id);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnToggleConnection, this, ID_TOGGLE_CONNECTION);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnConnectAll, this, ID_CONNECT_ALL);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnDisconnectAll, this, ID_DISCONNECT_ALL);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnDeleteConnection, this, ID_DELETE_CONNECTION);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnDeleteAllConnections, this, ID_DELETE_ALL_CONNECTIONS);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnToggleWorkspace, this, ID_TOGGLE_WORKSPACE);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnWorkspaceClosed, this, ID_WORKSPACE_CLOSED);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnSocketEvent, this, ID_SOCKET_EVENT);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnToolToggleConnection, this, ID_TOOL_CONNECT);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuConnect, this, ID_MENU_CONNECT);
    for (int id : {int(ID_TOOL_CONNECT_ALL), int(ID_MENU_CONNECT_ALL)})
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuConnectAll, this, id);
    for (int id : {int(ID_TOOL_DISCONNECT_ALL), int(ID_MENU_DISCONNECT_ALL)})
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuDisconnectAll, this, id);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuDeleteConnection, this, ID_MENU_DELETE_CONNECTION);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuDeleteAllConnections, this, ID_MENU_DELETE_ALL_CONNECTIONS);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuOpenWorkspace, this, ID_MENU_OPEN_WORKSPACE);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnMenuCloseWorkspace, this, ID_MENU_CLOSE_WORKSPACE);
    // The timer sends its events to this frame, and OnDropTimer is bound to the timer's own id so
    // no other timer reaches it.
    m_oDropTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CGPSSimMainFrame::OnDropTimer, this, m_oDropTimer.GetId());
    // OnDropTimer runs every 1000 ms from here on.
    m_oDropTimer.Start(1000);
}

CConnection* CGPSSimMainFrame::SelectedConnection()
{
    CConnTreeCtrl* tree = GetConnectionTree();
    // Whatever GetItemConnection returns for the current tree item; callers check the result for
    // null.
    return tree->GetItemConnection(tree->GetCurrentItem());
}

CConnection* CGPSSimMainFrame::CommandConnection()
{
    // A workspace that is being deleted is ignored, so a closing window never becomes the
    // command's target.
    const CConnWorkspaceFrame* workspace = GetActiveWorkspace();
    const CConnection* active = workspace && !workspace->IsBeingDeleted() ? workspace->GetConnection() : nullptr;
    // Only a workspace of a connection this window holds.
    if (CConnection* held = active ? FindConnection(active->GetCaption()) : nullptr)
        return held;
    return SelectedConnection();
}

void CGPSSimMainFrame::SelectActiveWorkspaceConnection()
{
    // Makes the tree agree with the connection that commands act on; if nothing is acted on, or it
    // is already selected, the tree is left alone.
    CConnection* acted = CommandConnection();
    if (acted && acted != SelectedConnection())
        GetConnectionTree()->SelectConnectionItem(CConnTreeCtrl::ItemOf(*acted));
}

void CGPSSimMainFrame::ShowConnectionState(const CConnection& connection)
{
    CConnTreeCtrl* tree = GetConnectionTree();
    // The tree item is stored on the connection; without a valid item there is nothing to redraw.
    const wxTreeItemId item = CConnTreeCtrl::ItemOf(connection);
    if (!item.IsOk())
        return;
    const bool connected = connection.m_bConnected;
    // Black text means connected and red means not connected; the icon also depends on type and
    // the m_bMarvosk flag.
    tree->SetItemTextColour(item, connected ? *wxBLACK : *wxRED);
    tree->SetItemImage(item, ConnectionTreeImage(connection.m_nType, connected, connection.m_bMarvosk));
}

void CGPSSimMainFrame::ReportOutcome(const ConnectionOutcome& outcome)
{
    // The history line is written before any error box, so it is recorded even while the modal box
    // is open.
    if (!outcome.history.empty())
        TheContext().AppendActivityHistory(outcome.history);
    if (!outcome.error.empty())
        TheContext().ShowError(this, ToDisplayText(outcome.error));
}

void CGPSSimMainFrame::CreateConnection()
{
    const std::vector<CConnection*> present = m_oConnections.Connections();
    // The dialog gets the manager and a copy of the current connection list, so it can check the
    // new entry against the existing ones.
    CConnectionDlg dialog(this, &m_oConnections, {present.begin(), present.end()});
    PlaceConnectionDialog(dialog);
    const int result = dialog.ShowModal();
    // Only the Connect and Add results create a connection; a cancelled dialog returns here with
    // nothing changed.
    if (result != ID_CONN_CONNECT && result != ID_CONN_ADD)
        return;

    auto record = std::make_unique<CConnection>(dialog.m_sName);
    ApplyDialogResult(dialog, *record);
    // Add leaves the record disconnected, while Connect marks it connected before its transports
    // start.
    const bool connect = result == ID_CONN_CONNECT;
    record->m_bConnected = connect;
    // HTTP ignores which button was used: its connected state follows the dialog's m_bHttpReady,
    // and the status URL has its user info removed.
    if (record->m_nType == CONN_HTTP) {
        record->m_bConnected = dialog.m_bHttpReady;
        record->SetHttpStatusText("Http Connection has been set up @" +
                                  HttpPageUrl(RemoveUrlUserInfo(record->GetHttpServer()), record->GetHttpPage()) +
                                  ".");
    }
    // If the manager refuses the record, Add returns null and nothing is shown.
    CConnection* connection = m_oConnections.Add(std::move(record), dialog.TakeTransports());
    if (!connection)
        return;
    // Only servers start here; the other types keep the connected flag the dialog outcome gave
    // them.
    const bool server = connection->m_nType == CONN_TCP_SERVER || connection->m_nType == CONN_UDP_SERVER;
    if (server && connect) {
        // A server whose start failed is not marked started.
        connection->m_bConnected = connection->StartServer(true);
    }

    // The tree item is added before the workspace opens, and it is selected at the end.
    const wxTreeItemId item = GetConnectionTree()->AddConnection(connection);
    OpenWorkspace(connection, false);
    if (connect) {
        // The history line depends on type: a server's status, the Bluetooth status or the HTTP
        // status. Other types, such as a serial port, add no line here.
        std::string history;
        if (server)
            history = connection->GetStatusText(); // started, or why not
        else if (connection->m_nType == CONN_ANDROID)
            history = dialog.m_sBluetoothStatus;
        else if (connection->m_nType == CONN_HTTP)
            history = connection->GetHttpStatusText();
        if (!history.empty())
            TheContext().AppendActivityHistory(history);
    }
    GetConnectionTree()->SelectConnectionItem(item);
    UpdateConnectionListCommands();
}

void CGPSSimMainFrame::EditConnection(CConnection* connection)
{
    if (!connection)
        return;
    const std::vector<CConnection*> present = m_oConnections.Connections();
    // The true argument and the connection put the dialog in edit mode for this connection.
    CConnectionDlg dialog(this, &m_oConnections, {present.begin(), present.end()}, true, connection);
    PlaceConnectionDialog(dialog);
    // Only Save applies the changes; any other result leaves the connection as it was.
    if (dialog.ShowModal() != ID_CONN_SAVE)
        return;
    // A rebuilt Bluetooth server takes the old one's place; a serial port
    // closes, so that its new settings apply at the next connect.
    if (connection->m_nType == CONN_ANDROID && dialog.m_pBluetoothServer)
        m_oConnections.ReplaceBluetoothServer(connection, std::move(dialog.m_pBluetoothServer));
    // Clearing m_bOpened along with closing the port makes the next connect open it again with the
    // new settings.
    if (connection->m_nType == CONN_SERIAL && connection->m_pComPort) {
        connection->m_pComPort->ClosePort();
        connection->m_pComPort->m_bOpened = false;
    }
    GetConnectionTree()->SetItemText(CConnTreeCtrl::ItemOf(*connection), ToDisplayText(connection->GetCaption()));
    // Marks that the connections were edited after loading.
    m_bConnectionsEdited = true;
    // Routing names connections by caption.
    UpdateRouting();
}

void CGPSSimMainFrame::OnNewConnection(wxCommandEvent&)
{
    CreateConnection();
}

void CGPSSimMainFrame::OnEditConnection(wxCommandEvent&)
{
    CConnection* connection = SelectedConnection();
    if (!connection)
        return;
    // The checks run in order: open and connected together give one combined message, and editing
    // proceeds only when neither holds.
    const bool open = connection->m_bWorkspaceOpen;
    // A connection that is connecting counts as connected.
    const bool connected = connection->m_bConnected || IsConnecting(*connection);
    if (open && connected)
        TheContext().ShowError(this, "Please disconnect the connection and close the workspace tab to edit connection.");
    else if (open)
        TheContext().ShowError(this, "Please close the workspace tab to edit connection.");
    else if (connected)
        TheContext().ShowError(this, "Please disconnect the connection to edit connection.");
    else
        EditConnection(connection);
}

void CGPSSimMainFrame::OnMenuEditConnection(wxCommandEvent& event)
{
    OnEditConnection(event);
}

void CGPSSimMainFrame::OnShowConnectionInfo(wxCommandEvent&)
{
    const CConnection* connection = SelectedConnection();
    if (!connection)
        return;
    CConnInfoDlg dialog(this, *connection);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

bool CGPSSimMainFrame::OpenSerial(CConnection* connection)
{
    if (!connection)
        return false;
    // The free function does the work; this wrapper reports its outcome and returns whether it
    // connected.
    const ConnectionOutcome outcome = ::OpenSerial(*connection);
    ReportOutcome(outcome);
    return outcome.connected;
}

// Always returns true; a null connection is simply ignored.
bool CGPSSimMainFrame::HaltSerial(CConnection* connection)
{
    if (connection)
        ::HaltSerial(*connection);
    return true;
}

bool CGPSSimMainFrame::ConnectClient(CConnection* connection, bool individually)
{
    // Only TCP and UDP clients are accepted; any other type, or null, returns false without
    // starting anything.
    if (!connection || (connection->m_nType != CONN_TCP_CLIENT && connection->m_nType != CONN_UDP_CLIENT))
        return false;
    // An individual request becomes Toggle, which also opens or activates the workspace when
    // shown; otherwise All.
    return StartConnect(*connection, individually ? ConnectRequest::Toggle : ConnectRequest::All);
}

bool CGPSSimMainFrame::StartConnect(CConnection& connection, ConnectRequest request)
{
    CConnection* const target = &connection;
    bool started = false;
    if (ConnectWaitsOnNetwork(connection)) {
        // The worker gets the connect's values only; the connection takes the
        // result on this thread, when its turn comes.
        const RemoteConnect connect = PrepareRemoteConnect(connection);
        // The first lambda runs on a worker with only the copied connect values and the worker's
        // wake descriptor. The second lambda receives the result on this thread, applies it to the
        // connection and shows the outcome.
        started = m_oConnects.Submit(
            target, [connect](CWorkerThread& worker) { return RunRemoteConnect(connect, worker.WakeFd()); },
            [this, target, request, connect](RemoteConnectResult& result) {
                ShowConnectOutcome(*target, request,
                                   FinishRemoteConnect(*target, connect, std::move(result), request));
            });
    } else {
        // A COM port or a server waits on nothing remote: no cancel (-1).
        started = m_oConnects.RunInOrder(target, [this, target, request] {
            ShowConnectOutcome(*target, request, ConnectConnection(*target, request, -1));
        });
    }
    // Refreshed at once, so the Connect command is disabled while IsConnecting holds for the
    // target.
    UpdateConnectCommand();
    return started;
}

void CGPSSimMainFrame::ShowConnectOutcome(CConnection& connection, ConnectRequest request,
                                          const ConnectionOutcome& outcome)
{
    ReportOutcome(outcome);
    // Non-Android types always count as true here; for Android the value is read from the
    // connection.
    const bool marvosk = connection.m_nType != CONN_ANDROID || connection.m_bMarvosk;
    // For the selected connection the command labels are updated, which also redraws its tree
    // item; any other connection gets only its tree item redrawn.
    if (SelectedConnection() == &connection)
        SetConnectCommandLabels(connection.m_bConnected, connection.m_nType,
                                request == ConnectRequest::Toggle ? marvosk : connection.m_bMarvosk.load());
    else
        ShowConnectionState(connection);
    if (connection.m_bWorkspaceOpen && connection.m_pWorkspace)
        connection.m_pWorkspace->UpdateIcon();
    // Only a Toggle request opens or brings forward the workspace; connect-all leaves workspaces
    // as they are.
    if (request == ConnectRequest::Toggle)
        RefreshWorkspaceFor(&connection);
    UpdateConnectCommand();
}

void CGPSSimMainFrame::UpdateConnectCommand()
{
    // With no tree selection nothing is acted on, so the command is disabled.
    const CConnection* acted = SelectedConnection() ? CommandConnection() : nullptr;
    const bool enable = acted && !IsConnecting(*acted);
    EnableMenuItem(ID_MENU_CONNECT, enable);
    // What the command will do to its connection; with none (no workspace
    // in front, the root selected) the label stays as it was.
    const char* label = acted ? ToggleCommandFor(acted->m_nType, acted->m_bConnected, acted->m_bMarvosk).label
                              : nullptr;
    // The menu bar may not exist, and a missing item is skipped.
    if (label && m_pMenuBar) {
        if (wxMenuItem* item = m_pMenuBar->FindItem(ID_MENU_CONNECT))
            item->SetItemLabel(label);
    }
    if (wxAuiToolBar* bar = m_oMainWindowAuiToolBar) {
        bar->EnableTool(ID_TOOL_CONNECT, enable);
        if (label)
            SetConnectToolLabel(*bar, label);
        bar->Refresh();
    }
}

bool CGPSSimMainFrame::DisconnectClient(CConnection* connection)
{
    // Always returns true; a null connection is ignored.
    if (connection)
        ::DisconnectClient(*connection);
    return true;
}

void CGPSSimMainFrame::SetConnectCommandLabels(bool connected, ConnectionType type, bool marvosk)
{
    CConnTreeCtrl* tree = GetConnectionTree();
    const wxTreeItemId item = tree->GetCurrentItem();
    // The root item and an invalid item keep their appearance; only a connection item changes.
    if (item.IsOk() && item != tree->GetRootItem()) {
        tree->SetItemTextColour(item, connected ? *wxBLACK : *wxRED);
        tree->SetItemImage(item, ConnectionTreeImage(type, connected, marvosk));
    }
    UpdateConnectCommand();
}

void CGPSSimMainFrame::RefreshWorkspaceFor(CConnection* connection)
{
    // The connection must still be held under its caption; otherwise, for example after a
    // deletion, nothing happens.
    if (!connection || !FindConnection(connection->GetCaption()))
        return;
    // A connected connection with a closed workspace gets one opened; an open workspace is only
    // brought to the front.
    if (connection->m_bConnected && !connection->m_bWorkspaceOpen) {
        OpenWorkspace(connection, false);
        return;
    }
    if (connection->m_bWorkspaceOpen && connection->m_pWorkspace)
        connection->m_pWorkspace->Activate();
}

void CGPSSimMainFrame::OnToggleConnection(wxCommandEvent& event)
{
    CConnection* connection = nullptr;
    // An int of ID_WORKSPACE_WINDOW marks a toggle sent from a workspace, whose connection is
    // named by the caption in the event.
    if (event.GetInt() == ID_WORKSPACE_WINDOW) {
        // From a workspace's tool: its connection, by caption, becomes the
        // selected one first.
        connection = FindConnection(EventConnectionCaption(event));
        if (connection)
            GetConnectionTree()->SelectConnectionItem(CConnTreeCtrl::ItemOf(*connection));
    } else {
        connection = SelectedConnection();
    }
    // A connection whose connect is under way is left to it (its command is
    // disabled meanwhile).
    if (!connection || IsConnecting(*connection))
        return;

    // A disconnect finishes here and its outcome is shown at once; a connect goes through
    // StartConnect and may finish later.
    if (connection->m_bConnected)
        ShowConnectOutcome(*connection, ConnectRequest::Toggle,
                           DisconnectConnection(*connection, ConnectRequest::Toggle));
    else
        StartConnect(*connection, ConnectRequest::Toggle);
}

void CGPSSimMainFrame::OnConnectAll(wxCommandEvent&)
{
    // In the list's order: their outcomes are shown in that order too.
    for (CConnection* connection : m_oConnections.Connections()) {
        // Connections that are already connected or still connecting are skipped, so a second
        // connect-all does not start duplicates.
        if (!connection->m_bConnected && !IsConnecting(*connection))
            StartConnect(*connection, ConnectRequest::All);
    }
}

void CGPSSimMainFrame::DisconnectAll(bool updateIcons, bool atExit)
{
    for (CConnection* connection : m_oConnections.Connections()) {
        // A connect under way is called off: its outcome is never shown.
        m_oConnects.Cancel(connection);
        if (connection->m_bConnected) {
            ConnectionOutcome outcome = DisconnectConnection(*connection, ConnectRequest::All);
            const ConnectionType type = connection->m_nType;
            // At exit a server's status text replaces the history line of its outcome.
            if (atExit && (type == CONN_TCP_SERVER || type == CONN_UDP_SERVER))
                outcome.history = connection->GetStatusText();
            ReportOutcome(outcome);
        }
        // Every connection is marked disconnected and redrawn, including those that were only
        // connecting.
        connection->m_bConnected = false;
        ShowConnectionState(*connection);
        if (updateIcons && connection->m_bWorkspaceOpen && connection->m_pWorkspace)
            connection->m_pWorkspace->UpdateIcon();
    }
    // The selected connection's command labels are reset to show a disconnected state.
    if (CConnection* selected = SelectedConnection())
        SetConnectCommandLabels(false, selected->m_nType, selected->m_bMarvosk);
    UpdateConnectCommand();
}

void CGPSSimMainFrame::OnDisconnectAll(wxCommandEvent&)
{
    // Workspace icons are updated; atExit keeps its default.
    DisconnectAll(true);
}

void CGPSSimMainFrame::CloseAllWorkspaces()
{
    for (CConnection* connection : m_oConnections.Connections()) {
        // Only open workspaces are stopped, and the forward history is cleared afterwards.
        if (connection->m_bWorkspaceOpen && connection->m_pWorkspace)
            connection->m_pWorkspace->StopAll();
    }
    m_aForwardHistory.Clear();
}

void CGPSSimMainFrame::CloseWorkspaceNow(CConnection& connection)
{
    CConnWorkspaceFrame* workspace = connection.m_pWorkspace;
    if (workspace) {
        // The window stops its work as it closes; it goes at once rather
        // than later, while its connection still exists.
        workspace->Close(true);
        // The workspace is taken off wx's pending-delete list so it is not deleted a second time
        // after the explicit delete.
        wxPendingDelete.DeleteObject(workspace);
        delete workspace;
        // The AUI layout is updated after its pane's window is gone.
        m_oAuiManager.Update();
    }
    // The flags are cleared even when no workspace existed.
    connection.m_bWorkspaceOpen = false;
    connection.m_pWorkspace = nullptr;
    ShowActiveWorkspaceInfo();
    UpdateConnectCommand();
}

void CGPSSimMainFrame::DeleteConnection(CConnection* connection)
{
    if (!connection)
        return;
    // A connect under way is called off; what sends to it from threads of
    // its own stops first, then its transports.
    m_oConnects.Cancel(connection);
    // Senders are stopped before the transports, so no thread sends to a transport that
    // StopForDelete is closing.
    m_oConnections.StopSenders(*connection);
    const ConnectionOutcome outcome = StopForDelete(*connection);
    // Android and HTTP connections get their tree item redrawn before the item is removed.
    if (connection->m_nType == CONN_ANDROID || connection->m_nType == CONN_HTTP)
        ShowConnectionState(*connection);
    ReportOutcome(outcome);
    CloseWorkspaceNow(*connection);
    GetConnectionTree()->RemoveConnection(*connection);
    // Remove comes last; the connection pointer is not used after it.
    m_oConnections.Remove(connection);
}

void CGPSSimMainFrame::OnDeleteConnection(wxCommandEvent&)
{
    DeleteConnection(SelectedConnection());
    // After a deletion the commands return to root state.
    UpdateCommandState(CConnTreeItemData::KIND_ROOT);
}

void CGPSSimMainFrame::OnDeleteAllConnections(wxCommandEvent&)
{
    // Deletion needs an explicit Yes; any other answer leaves all connections in place.
    const int answer = ShowMessageBox(
        this, "Are you sure to delete all connections? You will loose all connection configurations data.",
        TheContext().GetTitle(), wxYES_NO | wxICON_QUESTION);
    if (answer != wxID_YES)
        return;
    // Each DeleteConnection removes one connection, so the list is read again on every pass until
    // none is left.
    while (m_oConnections.Count() > 0)
        DeleteConnection(m_oConnections.Connections().front());
    UpdateCommandState(CConnTreeItemData::KIND_ROOT);
}

void CGPSSimMainFrame::OnToggleWorkspace(wxCommandEvent&)
{
    CConnection* connection = SelectedConnection();
    if (!connection)
        return;
    // The same command closes an open workspace and opens a closed one.
    if (connection->m_bWorkspaceOpen)
        CloseWorkspaceNow(*connection);
    else
        OpenWorkspace(connection, true);
}

void CGPSSimMainFrame::OnWorkspaceClosed(wxCommandEvent&)
{
    // A closed workspace makes Open available and disables Close.
    EnableMenuItem(ID_MENU_CLOSE_WORKSPACE, false);
    EnableMenuItem(ID_MENU_OPEN_WORKSPACE, true);
    ShowActiveWorkspaceInfo();
    UpdateConnectCommand();
}

void CGPSSimMainFrame::OnSocketEvent(wxCommandEvent& event)
{
    // Skip lets other handlers see the socket event as well.
    event.Skip();
    CConnection* connection = FindConnection(EventConnectionCaption(event));
    if (!connection)
        return;
    const int code = event.GetInt();
    // The slot travels in the event's extra long; server sockets use their own slots, tested
    // below.
    const int slot = static_cast<int>(event.GetExtraLong());
    CConnWorkspaceFrame* workspace = connection->m_bWorkspaceOpen ? connection->m_pWorkspace : nullptr;
    // An event of a socket's earlier life is shown, but changes nothing
    // (SocketEvents.h).
    const std::optional<std::uint64_t> generation = EventSocketGeneration(event);

    if (IsServerSocketSlot(slot)) {
        // A server's socket.
        const ConnectionOutcome outcome = ApplyServerSocketEvent(*connection, code, slot, generation);
        if (!outcome.error.empty())
            TheContext().ShowError(this, ToDisplayText(outcome.error));
        if (!outcome.history.empty())
            TheContext().AppendActivityHistory(outcome.history);
        if (workspace)
            workspace->ShowSocketEvent(event);
        return;
    }

    // A client's socket: its state follows the event whether its workspace
    // is open or not.
    if (IsEventOfEarlierLife(connection->m_pSocket, generation)) {
        // An event from an earlier socket only prints its text in the workspace and changes no
        // state.
        if (workspace)
            workspace->ShowOutput(SocketEventText(code), false);
        return;
    }
    // With the workspace open the workspace handles the event; otherwise ApplySocketEvent updates
    // the connection directly.
    if (workspace)
        workspace->ShowSocketEvent(event);
    else
        ApplySocketEvent(*connection, code);
    // A failed or abandoned socket drops the client and marks the connection disconnected.
    if (code == SOCKET_EVENT_FAILED || code == SOCKET_EVENT_ABANDONED) {
        DisconnectClient(connection);
        connection->m_bConnected = false;
    }
    ShowConnectionState(*connection);
    if (workspace)
        workspace->UpdateIcon();
    // The selected connection gets its command labels updated; for any other connection only the
    // Connect command is refreshed.
    if (SelectedConnection() == connection)
        SetConnectCommandLabels(connection->m_bConnected, connection->m_nType, connection->m_bMarvosk);
    else
        UpdateConnectCommand();
}

void CGPSSimMainFrame::OnToolToggleConnection(wxCommandEvent& event)
{
    SelectActiveWorkspaceConnection();
    // Resetting the int keeps OnToggleConnection from treating this as a workspace toggle, so it
    // uses the selection set just before.
    event.SetInt(0);
    OnToggleConnection(event);
}

void CGPSSimMainFrame::OnMenuConnect(wxCommandEvent& event)
{
    OnToolToggleConnection(event);
}

void CGPSSimMainFrame::OnMenuConnectAll(wxCommandEvent& event)
{
    OnConnectAll(event);
}

void CGPSSimMainFrame::OnMenuDisconnectAll(wxCommandEvent& event)
{
    OnDisconnectAll(event);
}

void CGPSSimMainFrame::OnMenuDeleteConnection(wxCommandEvent& event)
{
    OnDeleteConnection(event);
}

void CGPSSimMainFrame::OnMenuDeleteAllConnections(wxCommandEvent& event)
{
    OnDeleteAllConnections(event);
}

void CGPSSimMainFrame::OnMenuOpenWorkspace(wxCommandEvent& event)
{
    OnToggleWorkspace(event);
    // After the toggle the menu shows Close enabled and Open disabled.
    EnableMenuItem(ID_MENU_CLOSE_WORKSPACE, true);
    EnableMenuItem(ID_MENU_OPEN_WORKSPACE, false);
}

void CGPSSimMainFrame::OnMenuCloseWorkspace(wxCommandEvent& event)
{
    OnToggleWorkspace(event);
    // After the toggle the menu shows Open enabled and Close disabled.
    EnableMenuItem(ID_MENU_OPEN_WORKSPACE, true);
    EnableMenuItem(ID_MENU_CLOSE_WORKSPACE, false);
}
