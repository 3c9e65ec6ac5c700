// The connection dialog's form: what its controls hold read as a
// ConnectionForm and written back, the Server IP field while it shows the
// server's address, the set-up of edit mode from the edited connection,
// and the values a customised COM port brings.

#include "ConnectionDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "ComPortCustomizeDlg.h"
#include "Connection.h"
#include "GPSSimContext.h"
#include "ToolDialogParts.h"
#include "ui/DisplayText.h"

namespace {

// Selects the text in the choice, appending it first when it is missing.
void SelectOrAppend(wxChoice* choice, const wxString& text)
{
    // The true argument makes the match case-sensitive, so "com1" is appended beside "COM1"
    // instead of selecting it.
    int index = choice->FindString(text, true);
    // Append returns the new item's index, which is then selected like a found one.
    if (index == wxNOT_FOUND)
        index = choice->Append(text);
    choice->SetSelection(index);
}

} // namespace

// Reads each control as bytes through ControlTextBytes. While the Server IP field shows this
// machine's address, the address the user typed, kept in m_sTypedIp, is read instead, so a
// server's own address never becomes the form's server IP.
ConnectionForm CConnectionDlg::ReadForm() const
{
    ConnectionForm form;
    form.name = ControlTextBytes(m_oNameText->GetValue());
    form.page = GetPage();
    form.comPort = ControlTextBytes(m_oComPortChoice->GetStringSelection());
    form.baudRate = ControlTextBytes(m_oBaudRateChoice->GetStringSelection());
    form.dataBits = ControlTextBytes(m_oDataBitsChoice->GetStringSelection());
    form.stopBits = ControlTextBytes(m_oStopBitsChoice->GetStringSelection());
    form.parity = ControlTextBytes(m_oParityChoice->GetStringSelection());
    form.server = m_oServerRadio->GetValue();
    form.udp = m_oUdpRadio->GetValue();
    form.serverIp = ControlTextBytes(m_bIpShowsServer ? m_sTypedIp : m_oIpText->GetValue());
    form.port = m_oPortSpin->GetValue();
    form.httpServer = ControlTextBytes(m_oHttpServerText->GetValue());
    form.httpPage = ControlTextBytes(m_oHttpPageText->GetValue());
    // There are only the GET and POST radios, so anything but GET reads as POST.
    form.httpPost = !m_oGetRadio->GetValue();
    form.httpNmea = m_oHttpNmeaRadio->GetValue();
    form.marvosk = m_oMarvoskRadio->GetValue();
    form.uuid = ControlTextBytes(m_oUuidText->GetValue());
    form.androidNmea = m_oAndroidNmeaRadio->GetValue();
    return form;
}

// ChangeValue, unlike SetValue, sends no text event, so writing the form does not run the handlers
// of the fields it fills.
void CConnectionDlg::WriteForm(const ConnectionForm& form)
{
    m_oNameText->ChangeValue(ToDisplayText(form.name));
    SelectOrAppend(m_oComPortChoice, ToDisplayText(form.comPort));
    SelectOrAppend(m_oDataBitsChoice, ToDisplayText(form.dataBits));
    SelectOrAppend(m_oBaudRateChoice, ToDisplayText(form.baudRate));
    SelectOrAppend(m_oStopBitsChoice, ToDisplayText(form.stopBits));
    // A parity the list lacks leaves the current selection as it was; unlike the four choices
    // above, it is never appended.
    if (m_oParityChoice->FindString(ToDisplayText(form.parity), true) != wxNOT_FOUND)
        m_oParityChoice->SetStringSelection(ToDisplayText(form.parity));
    (form.server ? m_oServerRadio : m_oClientRadio)->SetValue(true);
    (form.udp ? m_oUdpRadio : m_oTcpRadio)->SetValue(true);
    // While the field shows the local address, the form's address is kept aside and comes back
    // when ShowServerAddress(false) runs.
    if (m_bIpShowsServer)
        m_sTypedIp = ToDisplayText(form.serverIp);
    else
        m_oIpText->ChangeValue(ToDisplayText(form.serverIp));
    m_oPortSpin->SetValue(form.port);
    m_oHttpServerText->ChangeValue(ToDisplayText(form.httpServer));
    m_oHttpPageText->ChangeValue(ToDisplayText(form.httpPage));
    (form.httpPost ? m_oPostRadio : m_oGetRadio)->SetValue(true);
    (form.httpNmea ? m_oHttpNmeaRadio : m_oHttpUrlRadio)->SetValue(true);
    (form.marvosk ? m_oMarvoskRadio : m_oUuidRadio)->SetValue(true);
    m_oUuidText->ChangeValue(ToDisplayText(form.uuid));
    (form.androidNmea ? m_oAndroidNmeaRadio : m_oLatLonRadio)->SetValue(true);
}

// Swaps the field between the typed address and the local one. Only a change of state moves text,
// so calling ShowServerAddress(true) twice does not save the local address over the typed one in
// m_sTypedIp.
void CConnectionDlg::ShowServerAddress(bool server)
{
    if (server != m_bIpShowsServer) {
        if (server) {
            m_sTypedIp = m_oIpText->GetValue();
            std::string address;
            GetLocalAddressText(address);
            m_oIpText->ChangeValue(ToDisplayText(address));
        } else {
            m_oIpText->ChangeValue(m_sTypedIp);
        }
        m_bIpShowsServer = server;
    }
    // The field is disabled in server mode on every call, even when the state did not change.
    m_oIpText->Enable(!server);
}

// Fills the form from m_pConnection and locks the dialog to its kind: every other kind radio is
// disabled, and on the network page the client/server and TCP/UDP pairs allow only the edited
// choice.
void CConnectionDlg::InitEditMode()
{
    SetTitle(wxString::Format(wxGetTranslation("Edit '%s' connection"), ToDisplayText(m_pConnection->m_sName)));
    FillFromConnection(*m_pConnection);
    m_oAddButton->Disable();
    m_oActionButton->SetLabel(wxGetTranslation("Save"));

    const ConnectionType type = m_pConnection->m_nType.load();
    wxRadioButton* kind = m_oSerialRadio;
    ConnectionPage page = ConnectionPage::Serial;
    switch (type) {
    case CONN_SERIAL:
        m_oTcpRadio->Disable();
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER: {
        kind = m_oNetworkRadio;
        page = ConnectionPage::Network;
        // Example: CONN_UDP_SERVER gives server true and tcp false, so Client and TCP/IP are
        // disabled while Server and UDP are selected.
        const bool server = type == CONN_TCP_SERVER || type == CONN_UDP_SERVER;
        const bool tcp = type == CONN_TCP_CLIENT || type == CONN_TCP_SERVER;
        (server ? m_oClientRadio : m_oServerRadio)->Disable();
        (tcp ? m_oUdpRadio : m_oTcpRadio)->Disable();
        (server ? m_oServerRadio : m_oClientRadio)->SetValue(true);
        (tcp ? m_oTcpRadio : m_oUdpRadio)->SetValue(true);
        // A server shows this machine's address in the disabled field, with the stored address
        // kept in m_sTypedIp.
        if (server)
            ShowServerAddress(true);
        break;
    }
    case CONN_ANDROID:
        kind = m_oAndroidRadio;
        page = ConnectionPage::Android;
        m_oTcpRadio->Disable();
        m_oUdpRadio->Disable();
        // The UUID field is editable only for a connection that does not use Marvosk.
        m_oUuidText->Enable(!m_pConnection->m_bMarvosk.load());
        break;
    case CONN_HTTP:
        kind = m_oHttpRadio;
        page = ConnectionPage::Http;
        m_oTcpRadio->Disable();
        m_oUdpRadio->Disable();
        break;
    }
    // A type outside these cases leaves the Serial radio and page selected.
    kind->SetValue(true);
    for (wxRadioButton* other : {m_oSerialRadio, m_oNetworkRadio, m_oHttpRadio, m_oAndroidRadio, m_oBluetoothRadio,
                                 m_oVirtualPortRadio}) {
        if (other != kind)
            other->Disable();
    }
    ShowPage(page);
    // Read after ShowPage, so the snapshot holds what the dialog shows once edit mode is set up.
    m_oShownForm = ReadForm();
}

void CConnectionDlg::FillFromConnection(const CConnection& connection)
{
    // FormFromConnection gets the connection with the form the controls hold now; its result is
    // written back to the controls.
    WriteForm(FormFromConnection(connection, ReadForm()));
}

void CConnectionDlg::OnAddComPort(wxCommandEvent& /*event*/)
{
    // The weak reference turns null if the customise dialog is destroyed while it runs, so the
    // checks below never reach a freed dialog.
    wxWeakRef<CComPortCustomizeDlg> customize(new CComPortCustomizeDlg(this));
    customize->Centre(wxBOTH);
    const int result = customize->ShowModal();
    // Values are copied only for ID_COMPORT_OK and only while the dialog still exists; each goes
    // through SelectOrAppend, so a new port or rate becomes a list item.
    if (result == ID_COMPORT_OK && customize) {
        SelectOrAppend(m_oComPortChoice, ToDisplayText(customize->m_sPortName));
        SelectOrAppend(m_oBaudRateChoice, wxString::Format("%u", customize->m_nBaudRate));
        SelectOrAppend(m_oDataBitsChoice, wxString::Format("%d", customize->m_nDataBits));
    }
    // Cancel has destroyed the dialog already.
    if (customize && !customize->IsBeingDeleted())
        customize->Destroy();
}
