#pragma once
// The program's main window: an AUI multiple-document parent frame whose
// documents are the connections' workspace windows. Its own dock manager
// holds the main toolbar, the "Connections" pane (the connection tree), the
// "Simulation Mode" pane (the information panel) and, as the centre pane,
// the document area, so that no workspace lies under a pane.
//
// The constructor runs the whole start-up (InitMainFrame); a step that fails
// shows its error and the steps after it still run.
//
// The window's files, one job each: GPSSimMainFrame.cpp (construction,
// start-up, close and ending, the list of connections and workspaces),
// MainFrameMenus.cpp (the menu bar, the main toolbar and the commands'
// enabled state), MainFramePanes.cpp (the docked panes shown and hidden),
// MainFrameInfoPanel.cpp (the information panel), MainFrameConnections.cpp
// (the connection operations), MainFrameConfigFile.cpp (the configuration
// file), MainFrameRouting.cpp (forwarding and multiplexing),
// MainFrameCommands.cpp (its other commands, the update check and the
// status texts) and MainFrameTransports.cpp (the transports' entries and
// reports, and the dropped texts told in the activity history).
//
// Threads: everything runs on the GUI thread except the transport entries
// of ITransportOwner, which hand what they get to the GUI thread by value.
// Other threads reach the window only through posted command events
// (CGPSSimContext::PostToMainFrame, PostConnectionEvent).

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <string_view>
#include <vector>
#include <memory>
#include <string>

#include <wx/defs.h>
#include <wx/aui/aui.h>
#include <wx/aui/tabmdi.h>
#include <wx/splash.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "ConnectQueue.h"
#include "ConnectionConfig.h"
#include "ConnectionManager.h"
#include "ConnectionOperations.h"
#include "DataMuxSettings.h"
#include "ForwardHistory.h"
#include "TransportOwner.h"
#include "UpdateCheck.h"
#include "ui/BusyDisplay.h"
#include "ui/HelpViewer.h"
#include "ui/WindowDispatcher.h"
#include "net/LocalAddress.h"

class CConnection;
class CConnTreeCtrl;
class CConnWorkspaceFrame;
class wxChoice;
class wxDialog;
class wxHelpControllerHelpProvider;
class wxMenu;
class wxMenuBar;
class wxPanel;
class wxStaticText;

// The names of the main window's dock panes.
inline constexpr char kConnectionsPaneName[] = "Connections";
inline constexpr char kInfoPaneName[] = "Simulation Mode";
inline constexpr char kToolBarPaneName[] = "m_oMainWindowAuiToolBar";
inline constexpr char kDocumentPaneName[] = "Workspaces";
// The information pane may be made as low as this; its values then scroll.
inline constexpr int kInfoPaneLeastHeight = 100;

// The help book: the folder beside the executable and its project file.
inline constexpr char kHelpBookFolder[] = "help";
inline constexpr char kHelpBookFile[] = "QuarnGPSSimulatorHelp.hhp";

// The help book's project file in the help folder beside the running
// executable.
std::string DefaultHelpBookPath();

// What the start-up waits for and where it finds the help book. The program
// runs with the defaults; tests shorten the waits.
struct MainFrameSettings {
    // How long the splash picture stays; none at all when not positive.
    std::chrono::milliseconds splashTime{5000};
    // How long the start-up pauses after showing the splash.
    std::chrono::milliseconds startupPause{1000};
    std::string helpBookPath = DefaultHelpBookPath();
    // Where the update check asks and how often; tests point it at a local
    // server.
    UpdateCheckSettings updateCheck;
};

class CGPSSimMainFrame : public wxAuiMDIParentFrame, public ITransportOwner, private IConnectionEvents {
public:
    // The information panel's value rows, by the field of the simulation
    // information text (ID_SIMULATION_INFO) each one shows.
    static constexpr int kInfoFieldCount = 15;

    CGPSSimMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, const MainFrameSettings& settings = MainFrameSettings());
    ~CGPSSimMainFrame() override;

    // Start-up steps (called once by the constructor, in this order).
    void InitMainFrame();
    void ResetMembers();
    void ShowStartupSplash();
    void SetFrameIcon();
    void BuildMenuBar();
    void BuildStatusBar();
    void InitHelp();
    bool InitWinsock();
    void CreateInfoPanel();
    // The configuration file "quarn_gps_simulator.xml" in the working
    // directory (ConnectionConfig.h; MainFrameConfigFile.cpp): read at
    // start-up into connections with their transports, tree items and
    // workspaces; written when the user says so at close (a failure shows an
    // error box).
    void LoadConnections();
    void OpenLoadedConnections();
    bool SaveConnections();
    // Whether the connections differ from those loaded (count or names).
    bool ConnectionsChanged() const;
    void AddConnectionToSnapshot(const CConnection& connection);
    // Starts the update check's worker (CUpdateCheckThread); an error box
    // when it cannot. StopUpdateCheck waits for the worker's end, at most
    // the time limit of its request.
    void StartUpdateCheck();
    void StopUpdateCheck();
    // The update check still asks (or has a notice on its way).
    bool IsUpdateCheckInProcess() const;

    // The main toolbar: built and docked as the pane "m_oMainWindowAuiToolBar"
    // (the Window item "Main Toolbar" checked), or removed and destroyed.
    void BuildMainToolBar();
    // Gives the toolbar's tools the enabled state and the Connect label of
    // their menu items: a rebuilt toolbar takes the command state of the
    // moment.
    void SyncToolBarWithMenus();
    void ShowMainToolBar();
    void CloseMainToolBar();

    // The "Connections" and "Simulation Mode" panes. Hiding a pane takes it
    // from the dock manager and hides its window; the tree and the panel
    // survive and are docked again by the Show operations.
    void ShowConnectionsPane();
    void HideConnectionsPane();
    void ShowInfoPane();
    void HideInfoPane();

    // The drop-down menu of the routing tools (ID_TOOL_DATA_FORWARD,
    // ID_TOOL_MULTIPLEXER), shown below the tool.
    void ShowRoutingToolMenu(wxCommandEvent& event);
    // The items of that menu, by the routing state of the global context.
    std::unique_ptr<wxMenu> BuildRoutingToolMenu(int toolId) const;

    // The connection tree, created on the first call.
    CConnTreeCtrl* GetConnectionTree();

    // Enables the commands for the kind of the selected tree item:
    // CConnTreeItemData::KIND_ROOT or KIND_CONNECTION; any other kind
    // changes nothing.
    void UpdateCommandState(int kind);
    // Enables "Connect All", "Disconnect All" and "Delete All Connections"
    // (menus and tools) when the tree lists any connection, disables them
    // when it lists none. UpdateCommandState does it for the root; loading
    // and creating connections do it too, whatever is selected.
    void UpdateConnectionListCommands();

    // Opens the connection's workspace window and marks the connection
    // (m_bWorkspaceOpen, m_pWorkspace). Unless keepCurrent is set, the
    // document after the current one is activated. Returns the window; null
    // for a null connection.
    CConnWorkspaceFrame* OpenWorkspace(CConnection* connection, bool keepCurrent);

    // The workspace window that is the active document, asked each time;
    // null when there is none.
    CConnWorkspaceFrame* GetActiveWorkspace() const;

    // The configured connections, in order, with their transports: the
    // window's connection manager owns them. Adding refuses a connection
    // whose name is taken (it is then freed) and returns null; otherwise it
    // returns the stored connection.
    CConnection* AddConnectionToList(std::unique_ptr<CConnection> connection,
                                     ConnectionTransports transports = {});
    // The connection with this caption; null when there is none.
    CConnection* FindConnection(const std::string& caption) const;
    std::vector<CConnection*> GetConnections() const { return m_oConnections.Connections(); }
    CConnectionManager& GetConnectionManager() { return m_oConnections; }

    // Connection operations ----------------------------------------------
    // They act on the connection of the tree's current item unless a
    // connection is given; what the transports do lives in the connection
    // manager and ConnectionOperations.h, the window shows the outcome.

    // Runs the connection dialog and adds the connection it makes: its tree
    // item and workspace, and, when it was connected, its activity.
    void CreateConnection();
    // Places a connection dialog, new or edit, where the first one opened:
    // centred on this window the first time.
    void PlaceConnectionDialog(wxDialog& dialog);
    // Runs the connection dialog in edit mode for the connection; the tree
    // shows its new caption and the configuration counts as changed.
    void EditConnection(CConnection* connection);

    // Opens the COM port once and starts its monitor; false after the error
    // box.
    bool OpenSerial(CConnection* connection);
    // Halts the COM port's monitor; true.
    bool HaltSerial(CConnection* connection);
    // Starts connecting a client on a worker (StartConnect); false when the
    // connection is not a client or connects already. The outcome follows:
    // the error box's text tells to connect individually when the connect
    // was not individual.
    bool ConnectClient(CConnection* connection, bool individually);
    // Connects the connection without waiting on the network: a client's
    // connect, the HTTP probe and a Bluetooth server's start run on a
    // worker; what needs none runs at once, unless outcomes of earlier
    // connects still wait, whose turn it then takes. Each outcome is shown
    // in the order the connects were asked for (ShowConnectOutcome);
    // meanwhile the wait cursor shows and the connection's Connect command
    // is disabled. False when the connection connects already.
    bool StartConnect(CConnection& connection, ConnectRequest request);
    // Whether the connection's connect is under way (its outcome not yet
    // shown), and whether any connect is.
    bool IsConnecting(const CConnection& connection) const { return m_oConnects.IsPending(&connection); }
    bool HasPendingConnects() const { return m_oConnects.IsBusy(); }
    // Stops the client socket; true.
    bool DisconnectClient(CConnection* connection);
    // The tree's current item (label colour and picture) for a connection
    // of this kind and state; then File "Connect" (7072) and the toolbar's
    // Connect tool (7021) as UpdateConnectCommand sets them.
    void SetConnectCommandLabels(bool connected, ConnectionType type, bool marvosk);
    // Opens or fronts the connection's workspace after a connect or a
    // disconnect.
    void RefreshWorkspaceFor(CConnection* connection);
    // Disconnects every connected connection; every label turns red and,
    // when asked, every open workspace shows its connection's new picture.
    // At exit (atExit) each server stopped also leaves its status line
    // ("... is stopped.") in the activity history, which lists the servers
    // started and stopped.
    void DisconnectAll(bool updateIcons, bool atExit = false);
    // Stops every open workspace's work.
    void CloseAllWorkspaces();
    // Deletes the connection: stops it, closes its workspace, removes its
    // tree item and frees it with its transports.
    void DeleteConnection(CConnection* connection);

    // Handlers of the connection commands (tree, menus, toolbar, workspaces,
    // socket events).
    void OnNewConnection(wxCommandEvent& event);
    void OnEditConnection(wxCommandEvent& event);
    void OnMenuEditConnection(wxCommandEvent& event);
    // The connection information of the selected connection (the tree's
    // command and the Connections menu's item).
    void OnShowConnectionInfo(wxCommandEvent& event);
    void OnToggleConnection(wxCommandEvent& event);
    void OnConnectAll(wxCommandEvent& event);
    void OnDisconnectAll(wxCommandEvent& event);
    void OnDeleteConnection(wxCommandEvent& event);
    void OnDeleteAllConnections(wxCommandEvent& event);
    void OnToggleWorkspace(wxCommandEvent& event);
    void OnWorkspaceClosed(wxCommandEvent& event);
    void OnSocketEvent(wxCommandEvent& event);
    void OnToolToggleConnection(wxCommandEvent& event);
    void OnMenuConnect(wxCommandEvent& event);
    void OnMenuConnectAll(wxCommandEvent& event);
    void OnMenuDisconnectAll(wxCommandEvent& event);
    void OnMenuDeleteConnection(wxCommandEvent& event);
    void OnMenuDeleteAllConnections(wxCommandEvent& event);
    void OnMenuOpenWorkspace(wxCommandEvent& event);
    void OnMenuCloseWorkspace(wxCommandEvent& event);

    // Routing (MainFrameRouting.cpp) -------------------------------------------
    // Data forwarding [IMUX] and the data multiplexer [MUX]: their settings,
    // their start and stop, and the writes that reach other connections.
    // What a forward source receives is forwarded on the receiving thread by
    // the connection manager's router; the window gives it the settings and
    // shows what it forwards.

    // The settings records, the forwarded texts, and the multiplexer's list
    // of the same kind that nothing fills.
    DataMuxSettings& GetForwardSettings() { return m_oForwardSettings; }
    DataMuxSettings& GetMuxSettings() { return m_oMuxSettings; }
    CForwardHistory& GetForwardHistory() { return m_aForwardHistory; }
    // Each connection is a forward destination when its caption is one of
    // the forwarding's destination names.
    void UpdateForwardFlags();
    // Each connection is a multiplexer source or destination by the
    // multiplexer's names.
    void UpdateMultiplexFlags();
    // Hands both settings to the router, over the connections as they are
    // now; called whenever the settings, a running flag or a caption change.
    void UpdateRouting();
    void OnToggleDataForward(wxCommandEvent& event);
    void OnMenuDataForwardStart(wxCommandEvent& event);
    void OnToggleMultiplexer(wxCommandEvent& event);
    void OnMenuMultiplexerStart(wxCommandEvent& event);
    void OnDataForwardSettings(wxCommandEvent& event);
    void OnToolDataForwardSettings(wxCommandEvent& event);
    void OnMultiplexerSettings(wxCommandEvent& event);
    void OnToolMultiplexerSettings(wxCommandEvent& event);
    // 7116 and 7036 only stop the forwarding, 7124 and 7044 the
    // multiplexer (its menu items then read as stopped); no item carries
    // them.
    void OnClearForwardRunning(wxCommandEvent& event);
    void OnClearMuxRunning(wxCommandEvent& event);
    // ID_MULTIPLEX_DATA: the line a multiplexer source sent, for the
    // multiplexer's destination.
    void OnMultiplexedData(wxCommandEvent& event);
    // ID_SEND_TO_ALL_CONNECTIONS: the line to every connected connection,
    // echoed in each one's open workspace but the sender's (the event's
    // connection), which shows it already.
    void OnSendToAllConnections(wxCommandEvent& event);

    // ID_SIMULATION_INFO: the fields of the text go to the open workspace
    // of the event's connection (by caption), which keeps the last value of
    // each field; the information panel shows them when that workspace is
    // the active one. Otherwise the panel is left as it is and the event
    // goes on.
    void OnSimulationInfo(wxCommandEvent& event);
    // The information panel shows the active workspace's fields, or empty
    // values when there is no active workspace of a known connection.
    // Called whenever another workspace comes to the front or one closes.
    void ShowActiveWorkspaceInfo();

    // ITransportOwner, for transports that report to the window: each entry
    // hands its report to the connection manager, which passes it to the GUI
    // thread by value (see ConnectionManager.h). There the reports become the
    // window's receive entries and command events (ID_SOCKET_EVENT as a
    // CConnectionEvent with the socket's caption, the text, the SocketEvent
    // code as integer and the server socket slot as extra long;
    // ID_STATUS_TEXT with -1).
    void OnSerialByte(char byte, const std::string& portName) override;
    void OnSerialData(std::string_view data, const std::string& portName) override;
    void OnSocketData(const std::string& text, bool server, const std::string& socketName) override;
    void PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                         std::uint64_t generation) override;
    void PostStatusText(const std::string& text) override;
    void PostErrorText(const std::string& text, const std::string& caption) override;
    bool IsClosing() const override;

    wxAuiManager& GetAuiManager() { return m_oAuiManager; }
    wxAuiToolBar* GetMainToolBar() const { return m_oMainWindowAuiToolBar; }
    wxChoice* GetGpsQualityChoice() const { return m_pGpsQualityChoice; }
    // The information panel: a panel that scrolls its values up and down.
    wxPanel* GetInfoPanel() const { return m_pInfoPanel; }
    // The value text of a field of the simulation information text.
    wxStaticText* GetInfoValue(int field) const;
    wxMenu* GetFileMenu() const { return m_pFileMenu; }
    wxMenu* GetConnectionsMenu() const { return m_pConnectionsMenu; }
    wxMenu* GetToolsMenu() const { return m_pToolsMenu; }
    wxMenu* GetWindowMenu() const { return m_pWindowMenu; }
    wxMenu* GetHelpMenu() const { return m_pHelpMenu; }

private:
    void BindEvents();
    void BindConnectionEvents();
    void BindRoutingEvents();
    // Shows a text forwarded to the connection with this caption in its
    // open workspace.
    void ShowForwardedText(const std::string& caption, const std::string& text);
    // The connection of the tree's current item; null for the root.
    CConnection* SelectedConnection();
    // The connection that File "Connect", the Connect tool, Tools > Logger
    // and Tools > Select NMEA Sentences act on: that of the workspace in
    // front, else the selected one; null when there is neither.
    CConnection* CommandConnection();
    // Makes the active workspace's connection the selected one.
    void SelectActiveWorkspaceConnection();
    // Shows a connection's state in its tree item: label colour and picture.
    void ShowConnectionState(const CConnection& connection);
    // Closes the connection's workspace at once, when it is open.
    void CloseWorkspaceNow(CConnection& connection);
    // Shows the outcome of an operation: its history entry and error box.
    void ReportOutcome(const ConnectionOutcome& outcome);
    // Shows what a connect or a disconnect did: the outcome, the
    // connection's tree item, the Connect command's label, its workspace's
    // icon; a toggle also opens or fronts the workspace.
    void ShowConnectOutcome(CConnection& connection, ConnectRequest request, const ConnectionOutcome& outcome);
    // The Connect command (File item and tool) names what it will do to the
    // connection it acts on (CommandConnection: "Connect", "Stop Server",
    // ...), and is enabled while a connection is selected unless that
    // connection connects. Called whenever the selection, the workspace in
    // front or a connection's state changes.
    void UpdateConnectCommand();
    // The Connect tool's label and its tip, which is what the toolbar shows
    // of it.
    static void SetConnectToolLabel(wxAuiToolBar& bar, const wxString& label);
    wxMenu* BuildFileMenu();
    wxMenu* BuildConnectionsMenu();
    wxMenu* BuildToolsMenu();
    wxMenu* BuildWindowMenu();
    wxMenu* BuildHelpMenu();
    void BuildInfoPanelControls(wxPanel* panel);
    // Gives the fields of an information text to the panel's values; those
    // it lacks become empty.
    void ShowInfoFields(const wxString& text);
    void ReleaseHelp();
    void DestroySplash();
    void DestroyWorkspaces();
    void EnableMenuItem(int id, bool enable);
    void CheckWindowItem(int id, bool check);
    // The GUI-thread side of the transports' receive entries.
    void DeliverSerialByte(char byte, const std::string& portName);
    void DeliverSocketData(const std::string& text, bool server, const std::string& socketName);
    // IConnectionEvents: the reports of the transports, on the GUI thread.
    void OnSerialReceived(CConnection& connection, const std::string& bytes) override;
    void OnSocketReceived(CConnection& connection, const std::string& text, bool server) override;
    void OnSocketEvent(CConnection& connection, const std::string& text, int event, int slot,
                       std::uint64_t generation) override;
    void OnStatusText(const std::string& text) override;
    void OnErrorText(const std::string& text, const std::string& caption) override;
    void OnHistoryText(const std::string& text) override;
    // Dropped texts, and texts not shown, are told once a second (as due),
    // and all that are left when the window closes.
    void OnDropTimer(wxTimerEvent& event);
    void StopDropNotices();

    // Handlers of the window's own commands.
    void BindCommandEvents();
    void OnLogger(wxCommandEvent& event);
    void OnSelectNmeaSentences(wxCommandEvent& event);
    void OnActivityHistory(wxCommandEvent& event);
    // File "Open NMEA File": the selected connection's workspace, opened
    // when it is closed, switches to playback and chooses the file.
    void OnOpenNmeaFile(wxCommandEvent& event);
    // "Open NMEA File" is enabled while a connection is selected whose
    // workspace, when open, can choose a file (not while it loads or plays
    // one).
    void OnUpdateOpenNmeaFile(wxUpdateUIEvent& event);
    void OnTreeSelectionChanged(wxCommandEvent& event);
    // The toolbar's fix quality goes to the simulation of every open
    // workspace.
    void OnGpsQualityChoice(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnCheckForUpdates(wxCommandEvent& event);
    // The About picture, until clicked or the window closes.
    void OnAbout(wxCommandEvent& event);
    void DestroyAbout();
    // ID_NEW_VERSION: the version text is kept and announced in field 1.
    void OnNewVersion(wxCommandEvent& event);
    // ID_STATUS_TEXT: the text goes to field 1, or to field 2 once a new
    // version is announced in field 1.
    void OnStatusTextCommand(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaneClose(wxAuiManagerEvent& event);
    void OnMenuExit(wxCommandEvent& event);
    void OnViewConnectionsPane(wxCommandEvent& event);
    void OnViewInfoPane(wxCommandEvent& event);
    void OnViewMainToolBar(wxCommandEvent& event);
    void OnRoutingDropDown(wxCommandEvent& event);
    // The CRC calculator (tool 7023; the Tools menu's item calls it).
    void OnToolCrcCalculator(wxCommandEvent& event);
    void OnMenuCrcCalculator(wxCommandEvent& event);

    const MainFrameSettings m_oSettings;
    // The host name and the address that servers' status texts name, looked
    // up once on a worker: the window never waits on a name server.
    CLocalHostLookup m_oHostLookup;
    wxAuiManager m_oAuiManager;
    wxAuiToolBar* m_oMainWindowAuiToolBar = nullptr;
    wxBitmap m_oForwardToolBitmap;
    wxBitmap m_oMuxToolBitmap;
    wxPanel* m_pInfoPanel = nullptr;
    wxMenu* m_pFileMenu = nullptr;
    wxMenu* m_pConnectionsMenu = nullptr;
    wxMenu* m_pToolsMenu = nullptr;
    wxMenu* m_pWindowMenu = nullptr;
    wxMenu* m_pHelpMenu = nullptr;
    wxMenuBar* m_pMenuBar = nullptr;
    wxString m_sNewVersion;
    CConnTreeCtrl* m_pConnTree = nullptr;
    wxStaticText* m_pUtcTimeValue = nullptr;
    wxStaticText* m_pBearingValue = nullptr;
    wxStaticText* m_pTrueCourseValue = nullptr;
    wxStaticText* m_pMagneticVariationValue = nullptr;
    wxStaticText* m_pSpeedValue = nullptr;
    wxStaticText* m_pTotalDistanceValue = nullptr;
    wxStaticText* m_pDistanceTravelledValue = nullptr;
    wxStaticText* m_pStartLatitudeValue = nullptr;
    wxStaticText* m_pStartLongitudeValue = nullptr;
    wxStaticText* m_pEndLatitudeValue = nullptr;
    wxStaticText* m_pEndLongitudeValue = nullptr;
    wxStaticText* m_pMidLongitudeValue = nullptr;
    wxStaticText* m_pMidLatitudeValue = nullptr;
    wxStaticText* m_pCurrentLatitudeValue = nullptr;
    wxStaticText* m_pCurrentLongitudeValue = nullptr;
    wxChoice* m_pGpsQualityChoice = nullptr;
    int m_nOpenedAtLoad = 0;
    bool m_bConnectionsEdited = false;
    // The names of the connections as loaded, for the change test at close.
    ConnectionSnapshot m_oLoadedConnections;
    CWindowDispatcher m_oDispatcher{*this};
    // The routing settings and histories; they outlive the connection
    // manager, whose receiving threads record forwarded texts.
    DataMuxSettings m_oForwardSettings;
    DataMuxSettings m_oMuxSettings;
    CForwardHistory m_aForwardHistory;
    CForwardHistory m_aMuxHistory;
    // The connections; destroyed before the members above it, after the
    // workspaces.
    CConnectionManager m_oConnections{m_oDispatcher, this};
    wxTimer m_oDropTimer;
    // The connects that wait on the network; stopped before the window goes.
    // The wait cursor shows while they are under way.
    CBusyDisplay m_oBusy;
    CConnectQueue m_oConnects{m_oDispatcher};
    CHelpViewer m_oHelpController;
    wxHelpControllerHelpProvider* m_pHelpProvider = nullptr;
    wxWeakRef<wxSplashScreen> m_pSplash;
    wxWeakRef<wxSplashScreen> m_pAbout;
    // The update check; joined before the window goes. The flag is set by
    // its worker before it posts a newer version.
    std::unique_ptr<CUpdateCheckThread> m_pUpdateThread;
    std::atomic<bool> m_bNewVersionPosted{false};
    // The value texts above by the field they show.
    std::array<wxStaticText*, kInfoFieldCount> m_aInfoValues{};
    // Where the first connection dialog was placed; wxDefaultPosition
    // before.
    wxPoint m_oConnectionDialogPosition = wxDefaultPosition;
};
