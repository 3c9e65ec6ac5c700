// The legacy view's links: their building with the send side, the reports
// their threads leave in the link inbox, the COM port, the client link
// (its connect on a worker, with the busy display meanwhile), the server
// and its clients' socket events, and the text the TCP/IP link receives.
// The work that needs no window is CLegacyLinks's (legacy/).

#include "GPSSimView.h"

#include <cerrno>
#include <sys/socket.h>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "ConnectionEvent.h"
#include "GPSSimContext.h"
#include "GPSSimViewControls.h"
#include "GPSSimViewReporter.h"
#include "ServerStatusText.h"

namespace {

// This text is shown in red in the shared output views whenever a socket event reports the limit.
const char* const kViewClientLimitText =
    "The server has 10 clients, its limit: no further client is accepted until one leaves.";

} // namespace

// Builds the link objects in dependency order: reporter and inbox first, then the links over the
// inbox, then the sender over links and reporter. The sender is built last because it holds
// references to all three.
void CGPSSimView::InitLinks()
{
    m_pReporter = std::make_unique<CGPSSimViewReporter>(*this);
    // Told on a link's thread, once until the next take.
    m_pLinkInbox = std::make_unique<CLegacyLinkInbox>([this] { CallAfter([this] { TakeLinkReports(); }); });
    // The links report into the inbox, and that inbox must outlive them.
    m_pLinks = std::make_unique<CLegacyLinks>(*m_pLinkInbox);
    m_pSender = std::make_unique<CLegacySender>(*m_pLinks, *m_pReporter, SystemLegacySendClock());
    // The send threads read a copy of the controls, kept current as they
    // change; the event table's own handlers still run afterwards.
    auto keepCurrent = [this](wxCommandEvent& event) {
        event.Skip();
        // Appends to the read-only output views change nothing sent.
        const auto* text = dynamic_cast<const wxTextCtrl*>(event.GetEventObject());
        // A non-text control, or an editable text field, schedules UpdateSendInputs after the
        // current event. The copy therefore holds the new value, not the one from before the
        // change.
        if (!text || text->IsEditable())
            CallAfter([this] { UpdateSendInputs(); });
    };
    // Text fields, check boxes, choices and radio buttons all go through the same refresh.
    Bind(wxEVT_TEXT, keepCurrent);
    Bind(wxEVT_CHECKBOX, keepCurrent);
    Bind(wxEVT_CHOICE, keepCurrent);
    Bind(wxEVT_RADIOBUTTON, keepCurrent);
}

void CGPSSimView::TakeLinkReports()
{
    // Each report taken from the inbox is handled in turn.
    for (const LegacyLinkReport& report : m_pLinkInbox->Take()) {
        // A link error is shown at once, in red, in the shared output views.
        if (report.kind == LegacyLinkReport::Kind::Error) {
            AppendToNmeaViews(-1, 2, ViewDisplay(report.text));
            continue;
        }
        if (report.kind == LegacyLinkReport::Kind::SocketEvent) {
            // With the generation of the socket that reported it, so that an
            // event of a client that has left changes nothing for the next.
            CSocketStateEvent command(std::string(), report.text, report.event, report.slot, report.generation);
            // The socket event is dispatched through this view's own event handling before the
            // next report is taken.
            command.SetId(ID_VIEW_SOCKET_EVENT);
            ProcessWindowEvent(command);
            continue;
        }
        // Text reports go out as menu command events. TCP text uses ID_VIEW_TCP_DATA and every
        // other text kind uses ID_VIEW_COM_DATA. Their bytes are packed one character per byte so
        // the handlers can unpack them unchanged.
        wxCommandEvent command(wxEVT_MENU);
        switch (report.kind) {
        case LegacyLinkReport::Kind::TcpText:
            command.SetId(ID_VIEW_TCP_DATA);
            command.SetString(ViewBytesAsEventText(report.text));
            break;
        default:
            command.SetId(ID_VIEW_COM_DATA);
            command.SetString(ViewBytesAsEventText(report.text));
            break;
        }
        ProcessWindowEvent(command);
    }
}

void CGPSSimView::OnComConnect(wxCommandEvent&)
{
    // The same button connects or disconnects, depending on the current flag.
    if (m_bComConnected)
        CloseComPort();
    else
        OpenComPort();
}

bool CGPSSimView::OpenComPort()
{
    // Baud rate and data bits are the leading numbers of their selections, or 0 when a selection
    // has none. Stop bits are read as a decimal, so a value such as 1.5 keeps its fraction.
    const bool open = m_pLinks->OpenComPort(ViewSelection(m_oComPortChoice),
                                            static_cast<unsigned>(ViewChoiceNumber(m_oBaudChoice)),
                                            static_cast<unsigned>(ViewChoiceNumber(m_oDataBitsChoice)),
                                            TextToDouble(ViewSelection(m_oStopBitsChoice).c_str()));
    // The flag is taken from the links even when opening fails, so it always matches their state.
    m_bComConnected = m_pLinks->IsComConnected();
    if (!open) {
        ShowViewMessage("Error: Port not found!");
        return false;
    }
    ViewSetLabel(m_oComConnectButton, "Disconnect");
    return true;
}

void CGPSSimView::CloseComPort()
{
    m_pLinks->CloseComPort();
    m_bComConnected = false;
    // A fresh assembler drops any partly assembled sentence, so bytes from a later port are never
    // joined to it.
    m_oComAssembler = CComSentenceAssembler();
    ViewSetLabel(m_oComConnectButton, "Connect");
}

void CGPSSimView::ConnectToServer()
{
    // IP and port are read on the GUI thread and captured by value, because the worker must not
    // touch controls.
    const std::string ip = ViewText(m_oServerIpText);
    const std::string port = ViewText(m_oPortText);
    m_oConnects.Submit(
        this,
        [ip, port](CWorkerThread& worker) {
            // A socket of the worker's own; the client link takes it over.
            auto connected = std::make_unique<CNetSocket>();
            std::string failureDetail;
            // Connects with a timeout. The worker's wake descriptor lets the wait end early, and
            // failureDetail receives the reason for a failure.
            connected->ConnectTo(ip, port, AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs, worker.WakeFd(),
                                 &failureDetail);
            return std::make_pair(std::move(connected), std::move(failureDetail));
        },
        [this, ip, port](std::pair<std::unique_ptr<CNetSocket>, std::string>& connected) {
            // The socket and failure text go to FinishConnectToServer, which decides whether the
            // link is taken over.
            FinishConnectToServer(ip, port, *connected.first, connected.second);
        });
}

void CGPSSimView::FinishConnectToServer(const std::string& ip, const std::string& port, CNetSocket& connected,
                                        const std::string& failureDetail)
{
    // When the links do not take the socket over, the error text plus failureDetail is shown in
    // red and no flag or label changes.
    if (!m_pLinks->TakeServerLink(connected)) {
        AppendToNmeaViews(-1, 2,
                          "Error: Could not connect to server. Please check the ip and server status!!!" +
                              failureDetail + "\n");
        return;
    }
    AppendToNmeaViews(-1, -1, ViewDisplay("Connection established with server: " + ip + " on port " + port + "\r\n"));
    ViewSetLabel(m_oLinkButton, "Disconnect");
    // The server radio is disabled while the client link is up, so the link mode cannot switch
    // under it.
    m_oBusy.Enable(m_oServerRadio, false);
    m_bClientConnected = true;
}

void CGPSSimView::DisconnectClient()
{
    // This only tears down the link. Callers pair it with ShowClientDisconnected to update the
    // button and flag.
    m_pLinks->DisconnectClient();
}

void CGPSSimView::ShowClientDisconnected()
{
    AppendToNmeaViews(-1, -1, "Client is disconnected.\n");
    ViewSetLabel(m_oLinkButton, "Connect");
    m_bClientConnected = false;
}

bool CGPSSimView::StartServer()
{
    // The client radio is disabled before listening starts, and re-enabled only if starting fails.
    ViewEnable(m_oClientRadio, false);
    m_pLinks->FindFreeServerSocket();
    m_sServerPort = ViewText(m_oPortText);
    const std::string label = ServerStatusLabel("TCP/IP Simulation Server: ");
    if (!m_pLinks->StartListening(m_sServerPort)) {
        // errno is saved straight after the failed call, before any later call can overwrite it.
        const int error = errno;
        ViewEnable(m_oClientRadio, true);
        AppendToNmeaViews(-1, 2, ViewDisplay(ServerStartFailedText(label, m_sServerPort, error) + "\r\n"));
        return false;
    }
    m_bServerStarted = true;
    AppendToNmeaViews(-1, -1, ViewDisplay(label + " is started on port " + m_sServerPort + "\r\n"));
    ViewSetLabel(m_oLinkButton, "Stop Server");
    return true;
}

void CGPSSimView::StopServer()
{
    m_pLinks->StopServer();
    m_bServerStarted = false;
}

void CGPSSimView::OnLinkButton(wxCommandEvent&)
{
    // When there is no client radio, client mode is assumed unless the server radio exists and is
    // ticked.
    const bool clientMode = m_oClientRadio ? m_oClientRadio->GetValue() : !(m_oServerRadio && m_oServerRadio->GetValue());
    if (clientMode) {
        if (m_bClientConnected) {
            DisconnectClient();
            ShowClientDisconnected();
            m_oBusy.Enable(m_oServerRadio, true);
        } else if (ViewText(m_oPortText).empty()) {
            ShowViewMessage("Please Enter Port Number!");
        } else if (ViewText(m_oServerIpText).empty()) {
            ShowViewMessage("Please Enter Server IP!");
        } else {
            ConnectToServer();
        }
        return;
    }
    // In server mode the button starts a stopped server, and otherwise stops it, re-enables the
    // client radio and restores the label.
    if (!m_bServerStarted) {
        StartServer();
        return;
    }
    StopServer();
    AppendToNmeaViews(-1, -1, "Server is stopped\n");
    ViewEnable(m_oClientRadio, true);
    ViewSetLabel(m_oLinkButton, "Start Server");
}

void CGPSSimView::OnClientRadio(wxCommandEvent&)
{
    // Only client mode uses the server IP field, and only server mode uses server repeat. The
    // label follows the client link's current state.
    ViewSetLabel(m_oLinkButton, m_bClientConnected ? "Disconnect" : "Connect");
    ViewEnable(m_oServerIpText, true);
    ViewEnable(m_oServerRepeatCheck, false);
    ViewEnable(m_oServerRepeatInterval, false);
}

void CGPSSimView::OnServerRadio(wxCommandEvent&)
{
    // The label follows the server's current state.
    ViewSetLabel(m_oLinkButton, m_bServerStarted ? "Stop Server" : "Start Server");
    ViewEnable(m_oServerIpText, false);
    ViewEnable(m_oServerRepeatCheck, true);
    ViewEnable(m_oServerRepeatInterval, true);
}

void CGPSSimView::OnSocketEvent(wxCommandEvent& event)
{
    // The event's int, extra long and socket generation go to the links, which decide the outcome.
    // Only two outcomes change the view.
    const auto outcome = m_pLinks->HandleSocketEvent(event.GetInt(), static_cast<int>(event.GetExtraLong()),
                                                     EventSocketGeneration(event));
    switch (outcome) {
    case CLegacyLinks::EventOutcome::LimitReached:
        AppendToNmeaViews(-1, 2, kViewClientLimitText);
        break;
    case CLegacyLinks::EventOutcome::ClientLost:
        ShowClientDisconnected();
        m_oBusy.Enable(m_oServerRadio, true);
        break;
    default:
        break;
    }
    // Whatever the outcome, the event's text is always appended in black.
    AppendToNmeaViews(-1, -1, event.GetString());
}

void CGPSSimView::OnSocketText(wxCommandEvent& event)
{
    // The event text is unpacked back into the received bytes, and an empty text is ignored.
    const std::string text = ViewEventTextBytes(event.GetString());
    if (text.empty())
        return;
    // With TCP-to-COM bridging ticked and the port connected, the raw text is forwarded before it
    // is shown.
    if (ViewChecked(m_oTcpToComCheck) && m_bComConnected)
        SendNow(text);
    // Text starting with '$' is handled as a sentence: it is parsed, then shown in the main view
    // uncoloured. Any other text is shown in green as plain received text.
    if (text.front() == '$') {
        const std::string sentence = TakeReceivedSentence(text);
        OnNmeaReceived(sentence);
        // The main view is trimmed before each append.
        TheContext().TrimTextView(m_oTextMainView);
        if (m_oTextMainView)
            m_oTextMainView->AppendText(ViewDisplay(sentence));
        return;
    }
    ShowReceivedText(text);
}
