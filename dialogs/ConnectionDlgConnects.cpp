// The connection dialog's own connects, each on a worker of its connect
// queue with its end on the GUI thread: the client's connect, the Bluetooth
// server's start and the Http probe; and the state of Connect and Add,
// which wait while one is under way.

#include "ConnectionDlg.h"

#include <sys/socket.h>
#include <utility>

#include <wx/button.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "NetworkStatus.h"
#include "TransportOwner.h"

namespace {

constexpr char kHttpAgent[] = "Mozilla/4.0 (compatible; )";

} // namespace

void CConnectionDlg::ConnectClient(const ConnectionForm& form)
{
    ReadClientSettings(form, *this);
    const int type = form.udp ? SOCK_DGRAM : SOCK_STREAM;
    // The worker connects a socket of its own; the client's socket takes it
    // over here.
    m_oConnects.Submit(
        this,
        [host = m_sServerIp, port = m_sPort, type](CWorkerThread& worker) {
            auto connected = std::make_unique<CNetSocket>();
            std::string failureDetail;
            connected->ConnectTo(host, port, AF_INET, type, CNetSocket::kConnectTimeoutMs, worker.WakeFd(),
                                 &failureDetail);
            return std::make_pair(std::move(connected), std::move(failureDetail));
        },
        [this, form](std::pair<std::unique_ptr<CNetSocket>, std::string>& connected) {
            FinishClientConnect(form, *connected.first, connected.second);
        });
}

void CConnectionDlg::FinishClientConnect(const ConnectionForm& form, CNetSocket& connected,
                                         const std::string& failureDetail)
{
    ConnectionDialogResult client = *this;
    client.m_nType = NetworkConnectionType(form);
    std::unique_ptr<CConnSocket> socket = NewClientSocket(client);
    if (!socket->TakeConnected(connected) || !socket->StartReceiver()) {
        socket.reset();
        ShowError(ConnectionMessages::kClientFailed + failureDetail);
        return;
    }
    m_pSocket = std::move(socket);
    m_nType = client.m_nType;
    EndModal(ID_CONN_CONNECT);
}

void CConnectionDlg::StartBluetoothServer(const ConnectionForm& form)
{
    ReadAndroidSettings(form, *this);
    // The server is the worker's until its start has returned: publishing
    // the service waits for the system's Bluetooth service.
    m_oConnects.Submit(
        this,
        [owner = m_pOwner, marvosk = m_bMarvosk, uuid = m_sBluetoothUuid](CWorkerThread& worker) {
            auto server = std::make_unique<CBluetoothServer>(owner, marvosk, uuid);
            server->Reset();
            const int result = server->Start(worker.WakeFd());
            return std::make_pair(result, std::move(server));
        },
        [this](std::pair<int, std::unique_ptr<CBluetoothServer>>& started) {
            FinishBluetoothStart(started.first, std::move(started.second));
        });
}

void CConnectionDlg::FinishBluetoothStart(int result, std::unique_ptr<CBluetoothServer> server)
{
    if (result != 0) {
        ShowError(server->GetErrorText(result));
        return;
    }
    if (server->StartThread() != 0) {
        // The server has reported its own error to the owner.
        server->Stop();
        return;
    }
    m_sBluetoothStatus = BluetoothStartedText(m_bMarvosk, m_sBluetoothUuid);
    m_pBluetoothServer = std::move(server);
    m_nType = CONN_ANDROID;
    EndModal(ID_CONN_CONNECT);
}

void CConnectionDlg::ProbeHttp(const ConnectionForm& form)
{
    m_sHttpServer = form.httpServer;
    m_sHttpPage = form.httpPage;
    if (!TheContext().m_bNetworkAvailable.load() || !NetworkStatus().IsOnline()) {
        ShowError(ConnectionMessages::kNoInternet);
        return;
    }
    m_oConnects.Submit(
        this,
        [server = m_sHttpServer, page = m_sHttpPage](CWorkerThread& worker) {
            auto client = std::make_unique<CHttpClient>();
            // An error page (status 400 and up) is no working page either.
            const bool answered =
                client->RequestUrl(server, std::nullopt, std::nullopt, kHttpAgent) &&
                client->Request(page, HTTP_GET, std::nullopt, CHttpClient::kProbeTimeLimitMs, worker.WakeFd()) &&
                client->StatusCode() < 400;
            std::string failureDetail;
            if (!answered) {
                failureDetail = client->FailureDetail();
                client.reset();
            }
            return std::make_pair(std::move(client), std::move(failureDetail));
        },
        [this, form](std::pair<std::unique_ptr<CHttpClient>, std::string>& probed) {
            FinishHttpProbe(form, std::move(probed.first), probed.second);
        });
}

void CConnectionDlg::FinishHttpProbe(const ConnectionForm& form, std::unique_ptr<CHttpClient> client,
                                     const std::string& failureDetail)
{
    if (!client) {
        // The activity history says why, as it does for a connection's own
        // connect that fails.
        const std::string failure = ConnectionMessages::kHttpProbeFailed + failureDetail;
        TheContext().AppendActivityHistory(failure);
        ShowError(failure);
        return;
    }
    m_pHttpClient = std::move(client);
    m_nType = CONN_HTTP;
    ReadHttpSettings(form, *this);
    m_bHttpReady = true;
    EndModal(ID_CONN_CONNECT);
}

void CConnectionDlg::UpdateActionButtons()
{
    // Bluetooth and virtual ports are opened elsewhere; nothing opens while
    // a connect, probe or start is under way, whatever page is shown: the
    // busy display gives the buttons this state at its end.
    const ConnectionPage page = GetPage();
    const bool opens = page != ConnectionPage::Bluetooth && page != ConnectionPage::VirtualPort;
    m_oBusy.Enable({m_oActionButton, m_oAddButton}, opens);
}
