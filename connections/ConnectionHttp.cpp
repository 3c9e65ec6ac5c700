// HTTP forwarding of a CONN_HTTP connection: set-up (its probe,
// CConnection::ConnectHttp, runs on a worker, HttpProbe.h) and clearing, and
// the forwarding requests, which run on the connection's own forwarding
// thread so that no sender ever waits for a web server.

#include <array>
#include <cstring>
#include <string_view>

#include "Connection.h"
#include "HttpClient.h"
#include "HttpForwardWorker.h"
#include "HttpProbe.h"
#include "NetworkStatus.h"
#include "TransportOwner.h"
#include "UrlText.h"
#include "http/UrlEncoding.h"

namespace {

constexpr const char* kAgent = "Mozilla/4.0 (compatible; )";

constexpr std::size_t kRecordFields = 15;

// The keys of an HttpRecord's values, in the order they are sent.
constexpr std::array<const char*, 16> kHttpKeys = {
    "date",
    "time",
    "current_latitude",
    "current_longitude",
    "speed",
    "distance_left_to_travel",
    "course",
    "magnetic_variation",
    "bearing",
    "total_distance_to_travel",
    "start_latitude",
    "start_longitude",
    "end_latitude",
    "end_longitude",
    "mid_latitude",
    "mid_longitude",
};

// A date "dd/mm/yyyy" or a time "hh:mm:ss" without its two separators: the
// characters at positions 2 and 5 go, where the text is that long.
std::string WithoutSeparators(std::string text)
{
    if (text.size() > 5)
        text.erase(5, 1);
    if (text.size() > 2)
        text.erase(2, 1);
    return text;
}

// The 16 values of a record, in key order. The record's fields are split at
// every "|"; fields beyond the fifteenth are ignored, missing ones are empty.
// Field 0 holds the date, a blank and the time.
std::array<std::string, kHttpKeys.size()> HttpRecordValues(std::string_view record)
{
    std::array<std::string, kRecordFields> fields;
    std::size_t start = 0;
    for (std::size_t field = 0; field < kRecordFields; ++field) {
        const std::size_t bar = record.find('|', start);
        fields[field] = std::string(record.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }

    std::array<std::string, kHttpKeys.size()> values;
    const std::size_t blank = fields[0].find(' ');
    if (blank == std::string::npos) {
        values[0] = WithoutSeparators(fields[0]);
    } else {
        values[0] = WithoutSeparators(fields[0].substr(0, blank));
        values[1] = WithoutSeparators(fields[0].substr(blank + 1));
    }
    for (std::size_t field = 1; field < kRecordFields; ++field)
        values[field + 1] = std::move(fields[field]);
    return values;
}

// The path of a GET: the page with the line, an error text or the record's
// query, or nothing for forwarded and multiplexed data.
std::string HttpGetPath(const HttpForwardJob& job)
{
    if (job.record == HttpRecordMarker::kNoneData)
        return job.page + "?NONE_DATA=" + EncodeQueryValue(job.line);
    if (job.sendNmea)
        return job.page + "?NMEA=" + EncodeQueryValue(job.line);
    if (job.record == HttpRecordMarker::kInvalidNmea)
        return job.page + "?Error: Invalid NMEA from Logfile.";
    if (job.record == HttpRecordMarker::kNotRmcNmea)
        return job.page + "?Error: NMEA from Logfile is not a GPRMC sentence.";
    if (job.record == HttpRecordMarker::kUnparsedNmea)
        return job.page + "?Error: Couldn't parse NMEA from Logfile.";
    if (job.record == HttpRecordMarker::kDataMultiplexing || job.record == HttpRecordMarker::kDataForward)
        return std::string();
    return job.page + "?" + CConnection::BuildHttpQuery(job.record);
}

// The whole answer, read in pieces of at most 1023 bytes.
std::string ReadWholeResponse(CHttpClient& client)
{
    std::string response;
    char buffer[1024];
    for (;;) {
        std::memset(buffer, 0, sizeof buffer);
        const std::size_t got = client.ReadResponse(buffer, sizeof buffer - 1);
        if (got == 0)
            break;
        response.append(buffer, got);
    }
    return response;
}

} // namespace

std::string CConnection::GetHttpStatusText() const
{
    std::lock_guard<std::mutex> lock(m_oHttpLock);
    return m_sHttpStatus;
}

void CConnection::SetHttpStatusText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_oHttpLock);
    m_sHttpStatus = text;
}

std::string CConnection::GetHttpServer() const
{
    std::lock_guard<std::mutex> lock(m_oHttpLock);
    return m_sHttpServer;
}

void CConnection::SetHttpServer(const std::string& server)
{
    std::lock_guard<std::mutex> lock(m_oHttpLock);
    // Requests queued for the old server (or with the old credentials, which
    // the server text carries) must not go out any more; they are counted
    // as lost.
    if (server != m_sHttpServer && m_pHttpWorker)
        m_pHttpWorker->Discard();
    m_sHttpServer = server;
}

std::string CConnection::GetHttpPage() const
{
    std::lock_guard<std::mutex> lock(m_oHttpLock);
    return m_sHttpPage;
}

void CConnection::SetHttpPage(const std::string& page)
{
    std::lock_guard<std::mutex> lock(m_oHttpLock);
    if (page != m_sHttpPage && m_pHttpWorker)
        m_pHttpWorker->Discard();
    m_sHttpPage = page;
}

static_assert(CConnection::kHttpProbeTimeoutMs == CHttpClient::kProbeTimeLimitMs);

HttpProbe HttpProbeOf(const CConnection& connection)
{
    HttpProbe probe;
    const std::string server = connection.GetHttpServer();
    probe.url = HttpPageUrl(HasUrlScheme(server) ? server : "http://" + server, connection.GetHttpPage());
    const NetworkStatus network;
    probe.possible = connection.m_pHttpClient != nullptr && network.IsOk() && network.IsOnline();
    return probe;
}

int CConnection::ConnectHttp(const HttpProbe& probe, long timeoutMs, int cancelFd, std::string* failureDetail)
{
    if (failureDetail)
        failureDetail->clear();
    if (!probe.possible)
        return 2;
    CHttpClient client;
    const bool answered = client.RequestUrl(probe.url, {}, {}, kAgent) &&
                          client.Request(client.Object(), HTTP_GET, std::nullopt, timeoutMs, cancelFd);
    if (!answered && failureDetail)
        *failureDetail = client.FailureDetail();
    client.Close();
    return answered ? 0 : 2;
}

int FinishHttpConnect(CConnection& connection, const HttpProbe& probe, bool answered, const std::string& failureDetail)
{
    connection.m_bConnected = false;
    if (!probe.possible)
        return 2;
    if (answered) {
        connection.m_bConnected = true;
        connection.SetHttpStatusText("Http Connection has been set up @" + RemoveUrlUserInfo(probe.url) + ".");
        return 0;
    }
    connection.SetHttpStatusText("Could not establish the connection. Please check server address and file path." +
                                 failureDetail);
    return 2;
}

int CConnection::ClearHttp()
{
    if (m_pHttpClient == nullptr)
        return 0;
    m_pHttpClient->Close();
    // Nothing queued goes out after a disconnect (it is counted as lost),
    // and nothing is queued after it: senders test the flag under the same
    // lock (ForwardHttp). The request under way finishes.
    {
        std::lock_guard<std::mutex> lock(m_oHttpLock);
        m_bConnected = false;
        if (m_pHttpWorker)
            m_pHttpWorker->Discard();
    }
    SetHttpStatusText("Http Connection has been cleared @" +
                      HttpPageUrl(RemoveUrlUserInfo(GetHttpServer()), GetHttpPage()) + ".");
    return 1;
}

std::string CConnection::BuildHttpQuery(const std::string& record)
{
    const auto values = HttpRecordValues(record);
    std::string query;
    for (std::size_t i = 0; i < kHttpKeys.size(); ++i) {
        if (i > 0)
            query += '&';
        query += kHttpKeys[i];
        query += '=';
        query += EncodeQueryValue(values[i]);
    }
    return query;
}

void CConnection::AddHttpFormFields(CHttpClient& client, const std::string& line, const std::string& record,
                                    bool sendNmea)
{
    if (record == HttpRecordMarker::kNoneData) {
        client.AddFormField("NONE_DATA", line);
        return;
    }
    if (sendNmea) {
        client.AddFormField("NMEA", line);
        return;
    }
    // Any other marker is taken as a record whose first field it is.
    const auto values = HttpRecordValues(record);
    for (std::size_t i = 0; i < kHttpKeys.size(); ++i)
        client.AddFormField(kHttpKeys[i], values[i]);
}

void CConnection::ForwardHttp(const std::string& line, const std::string& record)
{
    if (m_pHttpClient == nullptr)
        return;
    HttpForwardJob job;
    job.line = line;
    job.record = record;
    job.post = m_bHttpPost != 0;
    job.sendNmea = m_bHttpNmea;

    std::lock_guard<std::mutex> lock(m_oHttpLock);
    // Tested here, under the lock that ClearHttp clears it under: a sender
    // that found the connection connected before a clear queues nothing
    // after it.
    if (!m_bConnected)
        return;
    job.server = m_sHttpServer;
    job.page = m_sHttpPage;
    if (!m_pHttpWorker)
        m_pHttpWorker =
            std::make_unique<CHttpForwardWorker>(
            [this](const HttpForwardJob& queued, int cancelFd) { PerformHttpForward(queued, cancelFd); });
    m_pHttpWorker->Enqueue(std::move(job));
}

void CConnection::PostHttpResponse(const std::string& text)
{
    ITransportOwner* owner = m_pHttpOwner;
    if (owner != nullptr && m_bWorkspaceOpen)
        owner->PostStatusText(text);
}

std::uint64_t CConnection::GetHttpDroppedCount() const
{
    std::lock_guard<std::mutex> lock(m_oHttpLock);
    return m_pHttpWorker ? m_pHttpWorker->Dropped() : 0;
}

LineLosses CConnection::GetHttpDroppedLines() const
{
    std::lock_guard<std::mutex> lock(m_oHttpLock);
    return m_oHttpDroppedLinesBefore + (m_pHttpWorker ? m_pHttpWorker->DroppedLines() : LineLosses());
}

bool CConnection::WaitHttpIdle(int timeoutMs) const
{
    CHttpForwardWorker* worker = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_oHttpLock);
        worker = m_pHttpWorker.get();
    }
    // The worker lives as long as the connection once it has been made.
    return worker == nullptr || worker->WaitIdle(timeoutMs);
}

void CConnection::StopHttpForwarding()
{
    CHttpForwardWorker* running = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_oHttpLock);
        running = m_pHttpWorker.get();
    }
    // Stopped where it is, and joined outside the lock: the request in
    // progress may still set the HTTP status. Stopping the worker wakes that
    // request, so this does not wait for the web server. What was still
    // queued is counted as the worker stops, before its counts are kept.
    if (running)
        running->Stop();
    std::unique_ptr<CHttpForwardWorker> worker;
    {
        std::lock_guard<std::mutex> lock(m_oHttpLock);
        worker = std::move(m_pHttpWorker);
        // Nobody queues to it any more: what it dropped stays counted.
        if (worker)
            m_oHttpDroppedLinesBefore += worker->DroppedLines();
    }
}

// Runs on the forwarding thread. The request has a client of its own, so the
// GUI thread's ClearHttp on m_pHttpClient never waits for a forwarding
// request, nor disturbs one. The request gives up at once when
// cancelFd becomes readable (the worker is being stopped).
void CConnection::PerformHttpForward(const HttpForwardJob& job, int cancelFd)
{
    CHttpClient client;
    std::string path;
    if (job.post) {
        if (!client.RequestUrl(HttpPageUrl(job.server, job.page), {}, {}, kAgent))
            return;
        client.ClearFormFields();
        AddHttpFormFields(client, job.line, job.record, job.sendNmea);
        if (!client.Request(client.Object(), HTTP_POST_URLENCODED, std::nullopt, CHttpClient::kDefaultTimeLimitMs,
                            cancelFd)) {
            client.Close();
            return;
        }
    } else {
        if (!client.RequestUrl(job.server, {}, {}, kAgent))
            return;
        path = HttpGetPath(job);
        if (!client.Request(path, HTTP_GET, std::nullopt, CHttpClient::kDefaultTimeLimitMs, cancelFd)) {
            client.Close();
            return;
        }
    }

    const std::string shownPage = HttpPageUrl(RemoveUrlUserInfo(job.server), job.page);
    PostHttpResponse("Requested data @" + shownPage + " =>" + path);

    const std::string response = ReadWholeResponse(client);
    const std::string received = "Received Response from " + shownPage + " =>" + response;
    SetHttpStatusText(received);
    PostHttpResponse(received);
    client.Close();
}
