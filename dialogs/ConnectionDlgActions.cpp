// The connection dialog's actions: the checks before them, "Connect" (a COM
// port opened here, a server's port taken; the client, the Android server
// and Http go on to ConnectionDlgConnects.cpp), "Add", "Save" in edit mode
// and "Check Name".

#include "ConnectionDlg.h"

#include <utility>

#include <wx/intl.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "Connection.h"
#include "GPSSimContext.h"
#include "TextFormat.h"
#include "ToolDialogParts.h"
#include "TransportOwner.h"
#include "ui/DisplayText.h"

namespace {

constexpr int kWriteBufferSize = 2240;

} // namespace

void CConnectionDlg::ShowError(const std::string& message)
{
    TheContext().ShowError(this, ToDisplayText(message));
}

bool CConnectionDlg::PassesChecks(ConnectionAction action, const ConnectionForm& form)
{
    m_sName = TrimConnectionName(form.name);
    m_sBluetoothUuid = form.uuid;
    const std::string message = CheckBeforeAction(action, form, m_aConnections, m_bEditMode ? m_pConnection : nullptr,
                                                  m_bEditMode ? &m_oShownForm : nullptr);
    if (message.empty())
        return true;
    ShowError(message);
    return false;
}

void CConnectionDlg::OnCheckName(wxCommandEvent& /*event*/)
{
    const NameCheckAnswer answer = CheckConnectionName(ControlTextBytes(m_oNameText->GetValue()), m_aConnections,
                                                       m_bEditMode ? m_pConnection : nullptr);
    if (answer.error)
        ShowError(answer.text);
    else
        TheContext().ShowMessageDialog(this, ToDisplayText(answer.text), TheContext().GetTitle());
}

void CConnectionDlg::OnConnect(wxCommandEvent& /*event*/)
{
    if (m_bEditMode) {
        SaveEdits();
        return;
    }
    const ConnectionForm form = ReadForm();
    if (!PassesChecks(ConnectionAction::Connect, form))
        return;

    switch (form.page) {
    case ConnectionPage::Serial:
        if (OpenComPort(form)) {
            m_nType = CONN_SERIAL;
            EndModal(ID_CONN_CONNECT);
        }
        return;
    case ConnectionPage::Android:
        StartBluetoothServer(form);
        return;
    case ConnectionPage::Http:
        m_bHttpReady = false;
        ProbeHttp(form);
        return;
    case ConnectionPage::Network:
        if (!form.server) {
            ConnectClient(form);
        } else if (CheckServerPort(form)) {
            m_nType = NetworkConnectionType(form);
            EndModal(ID_CONN_CONNECT);
        }
        return;
    case ConnectionPage::Bluetooth:
    case ConnectionPage::VirtualPort:
        return;
    }
}

void CConnectionDlg::OnAdd(wxCommandEvent& /*event*/)
{
    if (m_bEditMode)
        return;
    const ConnectionForm form = ReadForm();
    if (!PassesChecks(ConnectionAction::Add, form))
        return;

    switch (form.page) {
    case ConnectionPage::Serial:
        ReadSerialSettings(form, *this);
        m_nType = CONN_SERIAL;
        m_pComPort = NewComPort(*this);
        break;
    case ConnectionPage::Android:
        ReadAndroidSettings(form, *this);
        m_nType = CONN_ANDROID;
        m_pBluetoothServer = std::make_unique<CBluetoothServer>(m_pOwner, m_bMarvosk, m_sBluetoothUuid);
        break;
    case ConnectionPage::Http:
        m_nType = CONN_HTTP;
        m_bHttpReady = false;
        m_pHttpClient = std::make_unique<CHttpClient>();
        ReadHttpSettings(form, *this);
        break;
    case ConnectionPage::Network:
        m_nType = NetworkConnectionType(form);
        if (form.server) {
            if (!CheckServerPort(form))
                return;
            break;
        }
        ReadClientSettings(form, *this);
        m_pSocket = NewClientSocket(*this);
        break;
    case ConnectionPage::Bluetooth:
    case ConnectionPage::VirtualPort:
        return;
    }
    EndModal(ID_CONN_ADD);
}

void CConnectionDlg::SaveEdits()
{
    const ConnectionForm form = ReadForm();
    if (!PassesChecks(ConnectionAction::Save, form))
        return;
    ApplyEdits(form);
    TheContext().ShowMessageDialog(this, wxGetTranslation(ConnectionMessages::kChangesSaved),
                                   TheContext().GetTitle());
    EndModal(ID_CONN_SAVE);
}

bool CConnectionDlg::ApplyEdits(const ConnectionForm& form)
{
    ApplyConnectionEdits(form, m_oShownForm, *m_pConnection);
    m_nType = m_pConnection->m_nType.load();
    switch (m_nType) {
    case CONN_SERIAL:
        ReadSerialSettings(form, *this);
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        ReadClientSettings(form, *this);
        break;
    case CONN_HTTP:
        ReadHttpSettings(form, *this);
        break;
    case CONN_ANDROID:
        ReadAndroidSettings(form, *this);
        // The record's server keeps the mode and identifier it was built
        // with; the caller swaps in this one.
        m_pBluetoothServer = std::make_unique<CBluetoothServer>(m_pOwner, m_bMarvosk, m_sBluetoothUuid);
        break;
    }
    return true;
}

bool CConnectionDlg::OpenComPort(const ConnectionForm& form)
{
    ConnectionDialogResult serial = *this;
    ReadSerialSettings(form, serial);
    serial.m_nType = CONN_SERIAL;

    std::unique_ptr<CComPort> port = NewComPort(serial);
    int result = port->OpenPort(static_cast<int>(serial.m_nComPort), serial.m_nBaudRate, serial.m_cParity,
                                serial.m_nDataBits, serial.m_dStopBits, EV_CTS | EV_RXCHAR, kWriteBufferSize);
    if (result == COMPORT_OK) {
        port->m_bOpened = true;
        if (!port->StartMonitoring())
            result = COMPORT_ERR_WAIT_EVENT;
    }
    if (result != COMPORT_OK) {
        const std::string reason = port->GetOpenFailure();
        port.reset();
        ShowError(ComPortOpenErrorText(form.name, result, reason));
        return false;
    }
    ReadSerialSettings(form, *this);
    m_pComPort = std::move(port);
    return true;
}

bool CConnectionDlg::CheckServerPort(const ConnectionForm& form)
{
    if (form.port == 0) {
        ShowError(ConnectionMessages::kServerPortZero);
        return false;
    }
    m_sPort = StringFormat("%d", form.port);
    return true;
}

std::unique_ptr<CComPort> CConnectionDlg::NewComPort(const ConnectionDialogResult& settings) const
{
    auto port = std::make_unique<CComPort>();
    port->SetOwner(m_pOwner);
    port->SetName(NewConnectionCaption(settings));
    return port;
}

std::unique_ptr<CConnSocket> CConnectionDlg::NewClientSocket(const ConnectionDialogResult& settings) const
{
    auto socket = std::make_unique<CConnSocket>();
    socket->SetOwner(m_pOwner);
    socket->SetServer(false);
    socket->SetAddressHeader(false);
    socket->SetName(NewConnectionCaption(settings));
    return socket;
}
