// The connection dialog's construction and ending, its events and its help
// buttons (its other jobs: see ConnectionDlg.h).

#include "ConnectionDlg.h"

#include <utility>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "GPSSimContext.h"

namespace {

constexpr int kHighestComPort = 256;

} // namespace

CConnectionDlg::CConnectionDlg(wxWindow* parent, ITransportOwner* owner, std::vector<const CConnection*> connections,
                               bool editMode, CConnection* connection)
    : CQuarnDialog(parent, wxID_ANY, wxGetTranslation("Connect to Serial Port or TCP/IP"), wxDefaultPosition,
                   wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_pOwner(owner), m_aConnections(std::move(connections))
{
    SetDefaults();
    m_bEditMode = editMode && connection != nullptr;

    CreateControls();
    CreateSerialPage();
    CreateNetworkPage();
    CreateVirtualPortPage();
    CreateHttpPage();
    CreateAndroidPage();
    CreateBluetoothPage();

    m_oComPortChoice->Clear();
    for (int port = 1; port <= kHighestComPort; ++port)
        m_oComPortChoice->Append(wxString::Format("COM%d", port));
    m_oComPortChoice->SetSelection(0);

    BindEvents();
    m_oConnects.SetBusyHandler([this](bool connecting) { ShowConnecting(connecting); });
    if (m_bEditMode) {
        m_pConnection = connection;
        InitEditMode();
    } else {
        ShowPage(ConnectionPage::Serial);
    }
    GetSizer()->SetSizeHints(this);
    if (m_bEditMode)
        m_oActionButton->SetFocus();
    else
        m_oAddButton->SetFocus();
}

CConnectionDlg::~CConnectionDlg()
{
    // While the buttons it enables still exist.
    m_oConnects.Stop();
}

void CConnectionDlg::EndModal(int result)
{
    m_oConnects.Cancel(this);
    CQuarnDialog::EndModal(result);
}

ConnectionTransports CConnectionDlg::TakeTransports()
{
    ConnectionTransports transports;
    transports.comPort = std::move(m_pComPort);
    transports.socket = std::move(m_pSocket);
    transports.bluetoothServer = std::move(m_pBluetoothServer);
    transports.httpClient = std::move(m_pHttpClient);
    return transports;
}

void CConnectionDlg::SetDefaults()
{
    static_cast<ConnectionDialogResult&>(*this) = ConnectionDialogResult();
    m_pComPort.reset();
    m_pSocket.reset();
    m_pBluetoothServer.reset();
    m_pHttpClient.reset();
}

void CConnectionDlg::BindEvents()
{
    BindCloseSkip(*this);
    BindCancelEndModal(*this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnConnect, this, ID_CONN_CONNECT);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnAdd, this, ID_CONN_ADD);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnCheckName, this, ID_CONN_CHECK_NAME);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnAddComPort, this, ID_CONN_ADD_COM_PORT);
    Bind(wxEVT_BUTTON, &CConnectionDlg::OnDownloadVirtualPort, this, ID_CONN_VIRTUAL_PORT_GET);
    for (const int id : {ID_CONN_VIRTUAL_PORT_HELP, ID_CONN_HTTP_HELP, ID_CONN_BLUETOOTH_HELP, ID_CONN_UUID_HELP})
        Bind(wxEVT_BUTTON, &CConnectionDlg::OnHelp, this, id);

    const std::pair<int, ConnectionPage> kinds[] = {
        {ID_CONN_SERIAL_RADIO, ConnectionPage::Serial},
        {ID_CONN_NETWORK_RADIO, ConnectionPage::Network},
        {ID_CONN_VIRTUAL_PORT_RADIO, ConnectionPage::VirtualPort},
        {ID_CONN_BLUETOOTH_RADIO, ConnectionPage::Bluetooth},
        {ID_CONN_HTTP_RADIO, ConnectionPage::Http},
        {ID_CONN_ANDROID_RADIO, ConnectionPage::Android},
    };
    for (const auto& [id, page] : kinds)
        Bind(wxEVT_RADIOBUTTON, [this, page = page](wxCommandEvent&) { ShowPage(page); }, id);

    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_oUuidText->Disable(); }, ID_CONN_MARVOSK_RADIO);
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent&) {
            m_oUuidText->Enable();
            m_oUuidText->SetFocus();
        },
        ID_CONN_UUID_RADIO);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ShowNetworkMode(false); }, ID_CONN_CLIENT_RADIO);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ShowNetworkMode(true); }, ID_CONN_SERVER_RADIO);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_oHttpUrlRadio->SetLabel(wxGetTranslation("URL   ")); },
         ID_CONN_HTTP_GET);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_oHttpUrlRadio->SetLabel(wxGetTranslation("Values")); },
         ID_CONN_HTTP_POST);
}

void CConnectionDlg::OnDownloadVirtualPort(wxCommandEvent& /*event*/)
{
    TheContext().ShowHelpPage(std::string(kVirtualPortsHelpPage) + "#socat");
}

void CConnectionDlg::OnHelp(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_CONN_VIRTUAL_PORT_HELP:
        TheContext().ShowHelpPage(kVirtualPortsHelpPage);
        break;
    case ID_CONN_BLUETOOTH_HELP:
        TheContext().ShowHelpPage(std::string(kVirtualPortsHelpPage) + "#bluetooth");
        break;
    default:
        TheContext().ShowHelpContents();
        break;
    }
}
