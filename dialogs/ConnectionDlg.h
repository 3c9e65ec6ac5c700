#pragma once
// "Connect to Serial Port or TCP/IP": the dialog through which a connection
// is created or edited.
//
// A column of six kind radios shows one page of settings each (Serial Port,
// Network, Http, Android, and the help-only Bluetooth and Virtual Port
// pages). Three buttons end it:
//   - the action button ("Connect", or "Start Server"; "Save" in edit
//     mode) checks the input, opens the connection at once and ends with
//     ID_CONN_CONNECT (6156); in edit mode it writes the changes into the
//     connection and ends with ID_CONN_SAVE (6158);
//   - "Add" checks the input and builds the connection's transport without
//     opening it: ID_CONN_ADD (6161);
//   - "Cancel" and the title-bar close: wxID_CANCEL (5101).
// A failed check or a failed opening shows its message and leaves the
// dialog open and unchanged. The rules themselves (names, conflicts,
// messages, captions) are plain functions in ConnectionDialogRules.h.
//
// The opener creates the dialog with itself as parent, centres it, runs it
// modally, takes over the results and destroys it. After 6156 or 6161 the
// caller creates the connection from the result members (the settings in
// the ConnectionDialogResult base, see ApplyDialogResult), by m_nType:
//   CONN_SERIAL       m_pComPort (opened and monitored after 6156), the
//                     serial settings;
//   CONN_TCP_CLIENT,  m_pSocket (connected, its receive thread running
//   CONN_UDP_CLIENT   after 6156), m_sServerIp, m_sPort;
//   CONN_TCP_SERVER,  m_sPort; no transport: after 6156 the caller starts
//   CONN_UDP_SERVER   the server;
//   CONN_ANDROID      m_pBluetoothServer (started, its accept thread
//                     running after 6156), m_bMarvosk, m_bAndroidNmea,
//                     m_sBluetoothUuid; after 6156 m_sBluetoothStatus for
//                     the activity history;
//   CONN_HTTP         m_pHttpClient, the Http settings; the connection is
//                     set up (connected) when m_bHttpReady.
// After 6158 the edited connection holds its new settings, name and caption
// and its transports carry the new caption as their name. For an Android
// connection m_pBluetoothServer then holds a new, unopened server with the
// new mode and identifier: the caller stops and frees the record's old
// server and puts this one in its place (CConnectionManager::
// ReplaceBluetoothServer); the dialog never replaces a transport on the
// record.
//
// Ownership: every transport object the dialog hands over belongs to the
// caller, who moves it out of its member (TakeTransports); the dialog never
// frees one it handed over. An object whose opening failed is freed at once. Transports
// report to the owner given to the constructor; their owner and their name
// (the connection's caption) are set before any thread of theirs starts.
//
// A client's connect, the Http probe and the Bluetooth server's start wait
// on the network or a system service: they run on a worker (CConnectQueue),
// and their outcome (the transport handed over and the dialog ended, or the
// error box) comes on the GUI thread. Meanwhile the wait cursor shows and
// "Connect" and "Add" are disabled, whatever page is shown; a dialog that
// ends meanwhile calls the connect off. Opening a COM port (which does not
// wait) runs on the GUI thread.
//
// The dialog's files, one job each: ConnectionDlg.cpp (construction,
// ending, events, help buttons), ConnectionDlgPages.cpp (the controls and
// the page switching), ConnectionDlgForm.cpp (the form and edit mode),
// ConnectionDlgActions.cpp (the checks and the three actions) and
// ConnectionDlgConnects.cpp (the connects on a worker and the action buttons).
//
// Threads: GUI thread only (the workers get values and give values).

#include <memory>
#include <string>
#include <vector>

#include "BluetoothServer.h"
#include "ComPort.h"
#include "ConnSocket.h"
#include "ConnectQueue.h"
#include "ConnectionDialogRules.h"
#include "ConnectionManager.h"
#include "DialogHandlers.h"
#include "HttpClient.h"
#include "ui/BusyDisplay.h"
#include "ui/WindowDispatcher.h"

class CConnection;
class ITransportOwner;
class wxBitmapButton;
class wxButton;
class wxChoice;
class wxPanel;
class wxRadioButton;
class wxSimplebook;
class wxSpinCtrl;
class wxStaticBitmap;
class wxTextCtrl;

// The controls of the connection dialog with a handler or a fixed meaning.
enum ConnectionDlgId : int {
    ID_CONN_SERIAL_RADIO = 6190,
    ID_CONN_NETWORK_RADIO = 6191,
    ID_CONN_SERVER_RADIO = 6192,
    ID_CONN_CLIENT_RADIO = 6193,
    ID_CONN_ADD_COM_PORT = 6194,
    ID_CONN_VIRTUAL_PORT_RADIO = 6265,
    ID_CONN_TCP_RADIO = 6266,
    ID_CONN_UDP_RADIO = 6267,
    ID_CONN_VIRTUAL_PORT_GET = 6268,
    ID_CONN_VIRTUAL_PORT_HELP = 6269,
    ID_CONN_BLUETOOTH_RADIO = 6279,
    ID_CONN_ANDROID_RADIO = 6280,
    ID_CONN_MARVOSK_RADIO = 6283,
    ID_CONN_UUID_RADIO = 6284,
    ID_CONN_CHECK_NAME = 6285,
    ID_CONN_BLUETOOTH_HELP = 6286,
    ID_CONN_UUID_HELP = 6300,
    ID_CONN_HTTP_RADIO = 6305,
    ID_CONN_HTTP_HELP = 6306,
    ID_CONN_HTTP_GET = 6307,
    ID_CONN_HTTP_POST = 6308,
    ID_CONN_HEADER_PANEL = 2003,
    ID_CONN_HEADER_PICTURE = 9998,
    ID_CONN_TEXT = 2002,
    ID_CONN_OUTPUT_RADIO = 2006,
    ID_CONN_CHOICE = 2007,
};

// The help book's page on virtual COM ports and Bluetooth serial devices.
inline constexpr char kVirtualPortsHelpPage[] = "virtualports.html";

class CConnectionDlg : public CQuarnDialog, public ConnectionDialogResult {
public:
    // parent: the opener (the main window). owner: what the transports the
    // dialog creates report to (not owned; it must outlive them).
    // connections: the configured connections, which the conflict search
    // reads. With editMode and a connection, the dialog edits that
    // connection (not owned), which the conflict search then leaves out.
    CConnectionDlg(wxWindow* parent, ITransportOwner* owner, std::vector<const CConnection*> connections,
                   bool editMode = false, CConnection* connection = nullptr);
    ~CConnectionDlg() override;

    // The transports handed over with 6156 or 6161 (and the rebuilt
    // Bluetooth server of an Android edit); null when none.
    std::unique_ptr<CComPort> m_pComPort;
    std::unique_ptr<CConnSocket> m_pSocket;
    std::unique_ptr<CBluetoothServer> m_pBluetoothServer;
    std::unique_ptr<CHttpClient> m_pHttpClient;

    // Moves the four transport members out, for CConnectionManager::Add.
    ConnectionTransports TakeTransports();

    bool IsEditMode() const { return m_bEditMode; }
    // A client's connect or the Http probe is under way.
    bool IsConnecting() const { return m_oConnects.IsBusy(); }

    // Ends the dialog; a connect under way is called off.
    void EndModal(int result) override;

    // What the controls hold now, and setting them: a value that a choice
    // does not list yet is appended to it and selected.
    ConnectionForm ReadForm() const;
    void WriteForm(const ConnectionForm& form);

    // The page shown by the kind radios.
    ConnectionPage GetPage() const;

    // The controls.
    wxPanel* m_oHeaderPanel = nullptr;
    wxTextCtrl* m_oNameText = nullptr;
    wxButton* m_oCheckNameButton = nullptr;
    wxRadioButton* m_oSerialRadio = nullptr;
    wxRadioButton* m_oNetworkRadio = nullptr;
    wxRadioButton* m_oHttpRadio = nullptr;
    wxRadioButton* m_oAndroidRadio = nullptr;
    wxRadioButton* m_oBluetoothRadio = nullptr;
    wxRadioButton* m_oVirtualPortRadio = nullptr;
    wxStaticBitmap* m_oSideBitmap = nullptr;
    wxSimplebook* m_oPages = nullptr;
    wxPanel* m_oSerialPage = nullptr;
    wxPanel* m_oNetworkPage = nullptr;
    wxPanel* m_oHttpPage = nullptr;
    wxPanel* m_oAndroidPage = nullptr;
    wxPanel* m_oBluetoothPage = nullptr;
    wxPanel* m_oVirtualPortPage = nullptr;
    wxButton* m_oAddButton = nullptr;
    wxButton* m_oActionButton = nullptr;
    wxButton* m_oCancelButton = nullptr;
    // Serial Port page.
    wxChoice* m_oComPortChoice = nullptr;
    wxChoice* m_oDataBitsChoice = nullptr;
    wxChoice* m_oBaudRateChoice = nullptr;
    wxChoice* m_oStopBitsChoice = nullptr;
    wxChoice* m_oFlowControlChoice = nullptr;
    wxChoice* m_oParityChoice = nullptr;
    wxButton* m_oAddComPortButton = nullptr;
    // Network page.
    wxRadioButton* m_oClientRadio = nullptr;
    wxRadioButton* m_oServerRadio = nullptr;
    wxRadioButton* m_oTcpRadio = nullptr;
    wxRadioButton* m_oUdpRadio = nullptr;
    wxTextCtrl* m_oIpText = nullptr;
    wxSpinCtrl* m_oPortSpin = nullptr;
    // Http page.
    wxTextCtrl* m_oHttpServerText = nullptr;
    wxTextCtrl* m_oHttpPageText = nullptr;
    wxRadioButton* m_oGetRadio = nullptr;
    wxRadioButton* m_oPostRadio = nullptr;
    wxRadioButton* m_oHttpUrlRadio = nullptr;
    wxRadioButton* m_oHttpNmeaRadio = nullptr;
    wxButton* m_oHttpHelpButton = nullptr;
    // Android page.
    wxRadioButton* m_oMarvoskRadio = nullptr;
    wxRadioButton* m_oUuidRadio = nullptr;
    wxTextCtrl* m_oUuidText = nullptr;
    wxBitmapButton* m_oUuidHelpButton = nullptr;
    wxRadioButton* m_oLatLonRadio = nullptr;
    wxRadioButton* m_oAndroidNmeaRadio = nullptr;
    // Bluetooth and Virtual Port pages.
    wxButton* m_oBluetoothHelpButton = nullptr;
    wxButton* m_oVirtualPortGetButton = nullptr;
    wxButton* m_oVirtualPortHelpButton = nullptr;

private:
    // Construction and events (ConnectionDlg.cpp).
    void SetDefaults();
    void BindEvents();
    void OnDownloadVirtualPort(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    // The controls and the pages (ConnectionDlgPages.cpp).
    void CreateControls();
    void CreateSerialPage();
    void CreateNetworkPage();
    void CreateVirtualPortPage();
    void CreateHttpPage();
    void CreateAndroidPage();
    void CreateBluetoothPage();
    // Shows a page with its side image; outside edit mode also sets the
    // buttons as the kind radios do.
    void ShowPage(ConnectionPage page);
    void ResetNetworkControls();
    // The Network page's client or server mode: the Server IP field (see
    // ShowServerAddress) and the action button's label.
    void ShowNetworkMode(bool server);
    void SetActionLabel(const wxString& label);

    // The form and edit mode (ConnectionDlgForm.cpp).
    void InitEditMode();
    void FillFromConnection(const CConnection& connection);
    // With server, greys the Server IP field and shows in it the address
    // the server's status text names (where other computers reach it); the
    // text the field held is kept, read as the form's IP text, and comes
    // back when the field is enabled again.
    void ShowServerAddress(bool server);
    void OnAddComPort(wxCommandEvent& event);

    // The checks and the actions (ConnectionDlgActions.cpp); each step
    // shows its own failure.
    void OnConnect(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnCheckName(wxCommandEvent& event);
    void SaveEdits();
    bool ApplyEdits(const ConnectionForm& form);
    bool OpenComPort(const ConnectionForm& form);
    bool CheckServerPort(const ConnectionForm& form);
    // The checks before an action; false (after showing the message) when
    // one fails.
    bool PassesChecks(ConnectionAction action, const ConnectionForm& form);
    void ShowError(const std::string& message);
    // An unopened COM port or client socket for the connection that
    // settings describe: it reports to the owner, named by the connection's
    // caption.
    std::unique_ptr<CComPort> NewComPort(const ConnectionDialogResult& settings) const;
    std::unique_ptr<CConnSocket> NewClientSocket(const ConnectionDialogResult& settings) const;

    // The connects on a worker and the action buttons
    // (ConnectionDlgConnects.cpp).
    //
    // Starts the client's connect on a worker (CNetSocket::ConnectTo on a
    // socket of the worker's own); its end takes over the connected socket
    // and ends the dialog, or shows the error with the failure's detail.
    void ConnectClient(const ConnectionForm& form);
    void FinishClientConnect(const ConnectionForm& form, CNetSocket& connected, const std::string& failureDetail);
    // Starts the Bluetooth server on a worker (publishing it waits for the
    // system's Bluetooth service); its end starts the accept thread and ends
    // the dialog, or shows the error.
    void StartBluetoothServer(const ConnectionForm& form);
    void FinishBluetoothStart(int result, std::unique_ptr<CBluetoothServer> server);
    // Starts the Http probe on a worker (after the checks that need no
    // network); its end takes over the client and ends the dialog, or shows
    // the error with the failure's detail and writes it to the activity
    // history.
    void ProbeHttp(const ConnectionForm& form);
    void FinishHttpProbe(const ConnectionForm& form, std::unique_ptr<CHttpClient> client,
                         const std::string& failureDetail);
    // Enables Connect and Add where the page opens something; while a
    // connect is under way they wait for its end (m_oBusy).
    void UpdateActionButtons();

    ITransportOwner* m_pOwner;
    std::vector<const CConnection*> m_aConnections;
    // While the Server IP field shows the server's address: the text it
    // held before (see ShowServerAddress).
    bool m_bIpShowsServer = false;
    wxString m_sTypedIp;
    bool m_bEditMode = false;
    CConnection* m_pConnection = nullptr;
    // Edit mode: the form as the controls showed the connection, before the
    // user changed anything; what is still as shown is kept as stored.
    ConnectionForm m_oShownForm;
    CWindowDispatcher m_oDispatcher{*this};
    // The connect or probe under way, keyed by the dialog; meanwhile the
    // wait cursor shows and Connect and Add are disabled.
    CBusyDisplay m_oBusy;
    CConnectQueue m_oConnects{m_oDispatcher};
};
