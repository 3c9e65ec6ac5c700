/*
 * Checks how a connection forwards lines to a web server. It covers how a pipe-separated record
 * becomes a sixteen-value query, the GET and POST requests a local server receives, the status
 * texts given to the owner, the connect probe, clearing, hidden credentials, order and loss of
 * queued requests, and the behaviour against a server that never answers. The helpers decode
 * queries and forms the way a server would, so the tests compare decoded pairs rather than one
 * exact encoding. In each fixture test the connection is wired to a client, an owner and the local
 * server, and every forward is followed by a wait for idle before the received requests and posted
 * texts are read.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Connection.h"
#include "ConnectionOperations.h"
#include "ConnectionSend.h"
#include "HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/RecordingOwner.h"

namespace {

using Form = std::vector<std::pair<std::string, std::string>>;

// The sixteen keys in the order the query is expected to carry them; RecordForm pairs them with
// values by index, so this order must match the query's order or every form comparison fails.
const char* const kKeys[16] = {
    "date", "time", "current_latitude", "current_longitude", "speed", "distance_left_to_travel", "course",
    "magnetic_variation", "bearing", "total_distance_to_travel", "start_latitude", "start_longitude",
    "end_latitude", "end_longitude", "mid_latitude", "mid_longitude",
};

// A record as the simulation builds it: date and time, then 14 values.
constexpr const char* kRecord = "25/12/2023 13:45:07|51.507400000000|-0.127800000000|12.500000|3.250000|90.0|1.5|"
                                "45.0|100.000000|51.5|-0.12|52.0|-0.1|51.75|-0.11";

// What kRecord is expected to decode to: the date "25/12/2023" loses its slashes to become
// "25122023", the time "13:45:07" becomes "134507", and the fourteen pipe-separated values follow
// unchanged.
const std::vector<std::string> kRecordValues = {
    "25122023", "134507", "51.507400000000", "-0.127800000000", "12.500000", "3.250000", "90.0",  "1.5",
    "45.0",     "100.000000", "51.5",        "-0.12",           "52.0",      "-0.1",     "51.75", "-0.11",
};

// The line forwarded alongside kRecord; in NMEA mode it is sent whole as the single value of an
// "NMEA" key.
constexpr const char* kSentence = "$GPRMC,134507,A,5130.444,N,00007.668,W,12.5,90.0,251223,1.5,W*6A\r\n";

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, which lets Decode tell a
// real escape from a stray '%'.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes a query or form value the way server libraries do.
std::string Decode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // '+' decodes to a space, so a raw '+' in a query would come back as a space; the query
        // test checks that none is left unencoded.
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // Two hex digits give one byte: "%41" gives 4 * 16 + 1 = 65, an 'A'. A '%' without two
            // hex digits after it is kept as it stands, so "a%2" decodes to itself.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skips the two digits just consumed; the loop's own increment passes the '%'.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "k=v&k=v" as decoded pairs, in order.
Form ParseForm(std::string_view text)
{
    Form form;
    // An empty text gives an empty form rather than one empty pair, so a request to "/" with no
    // query compares equal to {}.
    if (text.empty())
        return form;
    size_t start = 0;
    for (;;) {
        const size_t amp = text.find('&', start);
        // With no further '&' the length is npos, which takes the rest of the text: "a=1&b" gives
        // ("a", "1") and then ("b", "").
        const std::string_view pair = text.substr(start, amp == text.npos ? amp : amp - start);
        const size_t eq = pair.find('=');
        // A pair without '=' becomes a key with an empty value; this is how the error texts of
        // marker records arrive, as a whole query with no '='.
        if (eq == pair.npos)
            form.emplace_back(Decode(pair), std::string());
        else
            form.emplace_back(Decode(pair.substr(0, eq)), Decode(pair.substr(eq + 1)));
        if (amp == text.npos)
            return form;
        start = amp + 1;
    }
}

// Needs at least sixteen values. Empty values are kept as pairs, so an expected form always holds
// all sixteen keys, just as the query does.
Form RecordForm(const std::vector<std::string>& values)
{
    Form form;
    for (size_t i = 0; i < 16; ++i)
        form.emplace_back(kKeys[i], values[i]);
    return form;
}

// The target of a request line "VERB target HTTP/1.0".
std::string Target(const std::string& requestLine)
{
    // The target is the text between the first and the last space: "GET /a?b HTTP/1.0" gives
    // "/a?b". This holds only while the target itself has no raw space, which the encoding
    // assures.
    const size_t first = requestLine.find(' ');
    const size_t last = requestLine.rfind(' ');
    return requestLine.substr(first + 1, last - first - 1);
}

std::string Query(const std::string& requestLine)
{
    const std::string target = Target(requestLine);
    // Everything after the first '?', or an empty text when the target has none.
    const size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

// Sets up an HTTP connection to the local server, connected, whose
// workspace window is open and whose owner records the status texts.
void SetUpHttpConnection(CConnection& connection, CHttpClient& client, RecordingOwner& owner, int port)
{
    // Stores the addresses of the client and the owner, so each test declares both before the
    // connection and they outlive it.
    connection.m_nType = CONN_HTTP;
    connection.m_pHttpClient = &client;
    connection.SetHttpServer("127.0.0.1:" + std::to_string(port));
    connection.SetHttpOwner(&owner);
    // Workspace open and connected are set directly, so forwarding tests need no probe through
    // ConnectConnection.
    connection.m_bWorkspaceOpen = true;
    connection.m_bConnected = true;
}

class ConnectionHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops a proxy named in the environment from being used for requests to the local server;
        // the final 1 overwrites any value already set.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        ASSERT_TRUE(m_server.IsRunning()) << "the local HTTP server did not start";
        SetUpHttpConnection(m_connection, m_client, m_owner, m_server.Port());
    }

    // Forwards one line and waits until its request has been performed.
    void Forward(const std::string& line, const std::string& record)
    {
        // An ASSERT inside a helper ends only the helper, so a failed wait here is reported but
        // the calling test goes on.
        m_connection.ForwardHttp(line, record);
        ASSERT_TRUE(m_connection.WaitHttpIdle(20000));
    }

    ReceivedRequest LastRequest() const
    {
        // A default request stands in when none arrived, so the comparisons fail plainly instead
        // of reading past an empty list.
        const auto requests = m_server.Requests();
        return requests.empty() ? ReceivedRequest{} : requests.back();
    }

    // The server text as SetUpHttpConnection set it, which every status text repeats before the
    // page.
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_server.Port()); }

    // Declared first, so it is built before SetUp runs and destroyed last, after the connection
    // and its requests are gone.
    LocalHttpServer m_server;
    RecordingOwner m_owner;
    CHttpClient m_client;
    // Declared last, so it and its forwarding thread go first.
    CConnection m_connection;
};

} // namespace

// No page is set in these tests, so requests go to the connection's default page, "/mypage.php".
TEST(ConnectionHttpQuery, CarriesTheSixteenValuesOfARecordEncoded)
{
    EXPECT_EQ(CConnection::BuildHttpQuery(kRecord),
              "date=25122023&time=134507&current_latitude=51.507400000000&current_longitude=-0.127800000000&"
              "speed=12.500000&distance_left_to_travel=3.250000&course=90.0&magnetic_variation=1.5&bearing=45.0&"
              "total_distance_to_travel=100.000000&start_latitude=51.5&start_longitude=-0.12&end_latitude=52.0&"
              "end_longitude=-0.1&mid_latitude=51.75&mid_longitude=-0.11");

    // Sixteen empty values; with() fills chosen indices into a copy, so each case states only the
    // values it expects to be set.
    const std::vector<std::string> none(16);
    auto with = [&](std::vector<std::pair<size_t, std::string>> set) {
        std::vector<std::string> values = none;
        for (auto& [index, value] : set)
            values[index] = value;
        return values;
    };
    // Each case shows how odd records are split. In "a|b||d", "a" fills the date, the time stays
    // empty, "b" goes to index 2, the empty field still takes index 3, and "d" lands at index 4.
    // In the sixteen-number record, "d" and "t" fill date and time, 1 to 14 fill the rest, and 15
    // and 16 are dropped.
    const struct {
        const char* record;
        std::vector<std::string> values;
    } cases[] = {
        {"01/02/2024 03:04:05", with({{0, "01022024"}, {1, "030405"}})},
        {"01/02/2024", with({{0, "01022024"}})},
        {"1/2 3:4", with({{0, "1/"}, {1, "3:"}})},
        {"12 34", with({{0, "12"}, {1, "34"}})},
        {"", none},
        {"DATA_MULTIPLEXING", with({{0, "DAA_ULTIPLEXING"}})},
        {"a|b||d", with({{0, "a"}, {2, "b"}, {4, "d"}})},
        {"d t|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16",
         {"d", "t", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}},
        {"x|a b&c=d#e%f+g\r\n|\xC3\xA9", with({{0, "x"}, {2, "a b&c=d#e%f+g\r\n"}, {3, "\xC3\xA9"}})},
    };
    for (const auto& c : cases) {
        const std::string query = CConnection::BuildHttpQuery(c.record);
        EXPECT_EQ(ParseForm(query), RecordForm(c.values)) << c.record;
        // Space, CR, LF, '#' and '+' must all be percent-encoded, since any of them raw would cut
        // or change the query as a server reads it.
        EXPECT_EQ(query.find_first_of(" \r\n#+"), std::string::npos) << query;
    }
}

TEST_F(ConnectionHttpTest, GetSendsTheRecordAsAQueryAndReportsRequestAndResponse)
{
    // Shows that a forward replaces the connection's status text: the text must end as the
    // response text, not "before".
    m_connection.SetHttpStatusText("before");
    Forward(kSentence, kRecord);

    const ReceivedRequest request = LastRequest();
    const std::string target = "/mypage.php?" + CConnection::BuildHttpQuery(kRecord);
    EXPECT_EQ(request.requestLine, "GET " + target + " HTTP/1.0");
    EXPECT_EQ(request.Header("User-Agent"), kAgent);
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(ParseForm(Query(request.requestLine)), RecordForm(kRecordValues));

    const std::string received = "Received Response from " + Server() + "/mypage.php =>OK";
    // Each answered forward posts two texts in order, the request with its path and then the
    // response. The connection's own status text equals the second.
    EXPECT_EQ(m_owner.StatusTexts(),
              (std::vector<std::string>{"Requested data @" + Server() + "/mypage.php =>" + target, received}));
    EXPECT_EQ(m_connection.GetHttpStatusText(), received);
}

TEST_F(ConnectionHttpTest, GetPathsForLinesAndMarkers)
{
    // Holds each character that needs encoding: space, '&', '=', '#', '%', '+', CR and LF.
    const std::string typed = "hello world & more=1#x%41+\r\n";
    const struct {
        bool nmea;
        const char* record;
        std::string line;
        std::string target;    // as the server receives it
        std::string shownPath; // after "=>" in the request's status text
        Form query;            // decoded
    } cases[] = {
        {false, "NONE_DATA", typed, "/mypage.php?NONE_DATA=hello%20world%20%26%20more%3D1%23x%2541%2B%0D%0A",
         "/mypage.php?NONE_DATA=hello%20world%20%26%20more%3D1%23x%2541%2B%0D%0A", {{"NONE_DATA", typed}}},
        {true, "NONE_DATA", typed, "/mypage.php?NONE_DATA=hello%20world%20%26%20more%3D1%23x%2541%2B%0D%0A",
         "/mypage.php?NONE_DATA=hello%20world%20%26%20more%3D1%23x%2541%2B%0D%0A", {{"NONE_DATA", typed}}},
        {true, kRecord, kSentence,
         "/mypage.php?NMEA=$GPRMC,134507,A,5130.444,N,00007.668,W,12.5,90.0,251223,1.5,W*6A%0D%0A",
         "/mypage.php?NMEA=$GPRMC,134507,A,5130.444,N,00007.668,W,12.5,90.0,251223,1.5,W*6A%0D%0A",
         {{"NMEA", kSentence}}},
        {true, "DATA_FORWARD", kSentence,
         "/mypage.php?NMEA=$GPRMC,134507,A,5130.444,N,00007.668,W,12.5,90.0,251223,1.5,W*6A%0D%0A",
         "/mypage.php?NMEA=$GPRMC,134507,A,5130.444,N,00007.668,W,12.5,90.0,251223,1.5,W*6A%0D%0A",
         {{"NMEA", kSentence}}},
        {false, "INVALID_NMEA", kSentence, "/mypage.php?Error:%20Invalid%20NMEA%20from%20Logfile.",
         "/mypage.php?Error: Invalid NMEA from Logfile.", {{"Error: Invalid NMEA from Logfile.", ""}}},
        {false, "NOT_RMC_NMEA", kSentence,
         "/mypage.php?Error:%20NMEA%20from%20Logfile%20is%20not%20a%20GPRMC%20sentence.",
         "/mypage.php?Error: NMEA from Logfile is not a GPRMC sentence.",
         {{"Error: NMEA from Logfile is not a GPRMC sentence.", ""}}},
        {false, "UNPARSED_NMEA", kSentence, "/mypage.php?Error:%20Couldn't%20parse%20NMEA%20from%20Logfile.",
         "/mypage.php?Error: Couldn't parse NMEA from Logfile.", {{"Error: Couldn't parse NMEA from Logfile.", ""}}},
        {false, "DATA_FORWARD", kSentence, "/", "", {}},
        {false, "DATA_MULTIPLEXING", kSentence, "/", "", {}},
    };
    for (const auto& c : cases) {
        m_connection.m_bHttpNmea = c.nmea;
        const size_t postedBefore = m_owner.StatusTexts().size();
        Forward(c.line, c.record);

        const ReceivedRequest request = LastRequest();
        EXPECT_EQ(request.requestLine, "GET " + c.target + " HTTP/1.0") << c.record;
        EXPECT_EQ(ParseForm(Query(request.requestLine)), c.query) << c.record;
        const auto posted = m_owner.StatusTexts();
        // Even a request to "/" posts both texts; only the request text is checked here, because
        // the response case is covered above.
        ASSERT_EQ(posted.size(), postedBefore + 2) << c.record;
        EXPECT_EQ(posted[postedBefore], "Requested data @" + Server() + "/mypage.php =>" + c.shownPath) << c.record;
    }
}

TEST_F(ConnectionHttpTest, PostSendsTheSameValuesAsAForm)
{
    // From here on every forward in this test is a POST.
    m_connection.m_bHttpPost = 1;
    const std::string typed = "a b&c=d\r\n";
    const struct {
        bool nmea;
        const char* record;
        std::string line;
        Form form;
    } cases[] = {
        {false, kRecord, kSentence, RecordForm(kRecordValues)},
        {false, "DATA_MULTIPLEXING", kSentence, RecordForm({"DAA_ULTIPLEXING", "", "", "", "", "", "", "", "", "", "",
                                                            "", "", "", "", ""})},
        {false, "DATA_FORWARD", kSentence, RecordForm({"DAA_ORWARD", "", "", "", "", "", "", "", "", "", "", "", "",
                                                       "", "", ""})},
        {false, "NONE_DATA", typed, {{"NONE_DATA", typed}}},
        {true, "NONE_DATA", typed, {{"NONE_DATA", typed}}},
        {true, kRecord, kSentence, {{"NMEA", kSentence}}},
        {true, "DATA_MULTIPLEXING", kSentence, {{"NMEA", kSentence}}},
    };
    for (const auto& c : cases) {
        m_connection.m_bHttpNmea = c.nmea;
        const size_t postedBefore = m_owner.StatusTexts().size();
        Forward(c.line, c.record);

        const ReceivedRequest request = LastRequest();
        // The form goes to the page on the server, as a GET does.
        EXPECT_EQ(request.requestLine, "POST /mypage.php HTTP/1.0") << c.record;
        EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded") << c.record;
        EXPECT_EQ(request.Header("User-Agent"), kAgent);
        EXPECT_EQ(ParseForm(request.body), c.form) << c.record;
        // The body is form-encoded, so no raw space, CR or LF may reach it.
        EXPECT_EQ(request.body.find_first_of(" \r\n"), std::string::npos) << request.body;

        const std::string received = "Received Response from " + Server() + "/mypage.php =>OK";
        const auto posted = m_owner.StatusTexts();
        ASSERT_EQ(posted.size(), postedBefore + 2) << c.record;
        // A POST carries no query on its path, so the request text ends at "=>".
        EXPECT_EQ(posted[postedBefore], "Requested data @" + Server() + "/mypage.php =>") << c.record;
        EXPECT_EQ(posted[postedBefore + 1], received) << c.record;
        EXPECT_EQ(m_connection.GetHttpStatusText(), received);
    }
}

// Covers a 3000-byte body, two error pages and an empty body, each sent as GET and as POST.
TEST_F(ConnectionHttpTest, AnswersAreReportedWholeErrorPagesIncluded)
{
    m_connection.m_bConnected = true;
    const struct {
        const char* page;
        std::string response;
    } cases[] = {
        {"/size/3000", Pattern(3000)},
        {"/status/404", "error page 404"},
        {"/status/500", "error page 500"},
        {"/size/0", ""},
    };
    for (const bool post : {false, true}) {
        m_connection.m_bHttpPost = post ? 1 : 0;
        for (const auto& c : cases) {
            m_connection.SetHttpPage(c.page);
            Forward("typed", "NONE_DATA");
            // The response text must repeat the whole body, however long, and an empty body leaves
            // nothing after "=>".
            const std::string received = "Received Response from " + Server() + c.page + " =>" + c.response;
            EXPECT_EQ(m_connection.GetHttpStatusText(), received) << c.page << (post ? " POST" : " GET");
            ASSERT_FALSE(m_owner.StatusTexts().empty());
            EXPECT_EQ(m_owner.StatusTexts().back(), received);
        }
    }
    EXPECT_TRUE(m_connection.m_bConnected) << "an error page is an answer like any other";
}

TEST_F(ConnectionHttpTest, AClosedWorkspacePostsNothingButTheStatusStillChanges)
{
    // With the workspace closed no text is posted, yet the connection's own status text still
    // takes the response.
    m_connection.m_bWorkspaceOpen = false;
    Forward("typed", "NONE_DATA");
    EXPECT_TRUE(m_owner.StatusTexts().empty());
    EXPECT_EQ(m_connection.GetHttpStatusText(), "Received Response from " + Server() + "/mypage.php =>OK");

    m_connection.m_bWorkspaceOpen = true;
    // With no owner the request is still made: two requests in all reach the server, but nothing
    // is posted.
    m_connection.SetHttpOwner(nullptr);
    Forward("typed again", "NONE_DATA");
    EXPECT_TRUE(m_owner.StatusTexts().empty());
    EXPECT_EQ(m_server.Requests().size(), 2u);
}

TEST_F(ConnectionHttpTest, AnUnreachableServerIsSilentAndLeavesTheConnectionSetUp)
{
    m_connection.m_bConnected = true;
    m_connection.SetHttpStatusText("before");
    // ClosedPort gives a port no server listens on, so GET and POST both fail to connect.
    m_connection.SetHttpServer("127.0.0.1:" + std::to_string(ClosedPort()));
    for (const int post : {0, 1}) {
        m_connection.m_bHttpPost = post;
        Forward(kSentence, kRecord);
    }
    // A server text the client cannot even connect to is just as silent.
    m_connection.SetHttpServer("gopher://127.0.0.1");
    Forward(kSentence, kRecord);

    // A failed request posts nothing, keeps the old status text, leaves the connection connected
    // and is not counted as dropped.
    EXPECT_TRUE(m_owner.StatusTexts().empty());
    EXPECT_EQ(m_connection.GetHttpStatusText(), "before");
    EXPECT_TRUE(m_connection.m_bConnected);
    EXPECT_EQ(m_connection.GetHttpDroppedCount(), 0u);
}

TEST_F(ConnectionHttpTest, WithoutAnHttpClientNothingHappens)
{
    m_connection.m_pHttpClient = nullptr;
    m_connection.m_bConnected = true;
    m_connection.SetHttpStatusText("before");

    m_connection.ForwardHttp(kSentence, kRecord);
    // With no client nothing is queued, so waiting with a zero limit already succeeds, and a clear
    // reports 0 where it reports 1 with a client.
    EXPECT_TRUE(m_connection.WaitHttpIdle(0));
    EXPECT_EQ(m_connection.ClearHttp(), 0);
    EXPECT_EQ(m_connection.GetHttpStatusText(), "before");
    EXPECT_TRUE(m_connection.m_bConnected);

    // A toggle on a connected record with no client leaves it disconnected and its status text
    // untouched.
    EXPECT_FALSE(ConnectConnection(m_connection, ConnectRequest::Toggle, -1).connected);
    EXPECT_FALSE(m_connection.m_bConnected);
    EXPECT_EQ(m_connection.GetHttpStatusText(), "before");

    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_TRUE(m_owner.StatusTexts().empty());
}

TEST_F(ConnectionHttpTest, RequestsArriveInTheOrderTheyWereSentFromSeveralThreads)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 10;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // Each line is "t:n", the thread's digit and its own count, so its sender and order can be
        // read back from the server.
        senders.emplace_back([&, t] {
            for (int n = 0; n < kLines; ++n) {
                m_connection.ForwardHttp(std::to_string(t) + ":" + std::to_string(n), "NONE_DATA");
                // The GUI thread reads the status while the answers come in.
                (void)m_connection.GetHttpStatusText();
            }
        });
    }
    for (auto& sender : senders)
        sender.join();
    ASSERT_TRUE(m_connection.WaitHttpIdle(60000));

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const ReceivedRequest& request : requests) {
        const Form query = ParseForm(Query(request.requestLine));
        ASSERT_EQ(query.size(), 1u);
        const std::string& line = query[0].second;
        // Reading the digit as one character holds only while kThreads is below ten.
        const int thread = line[0] - '0';
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, kThreads);
        // Only each thread's own order is checked; lines from different threads may interleave in
        // any way.
        EXPECT_EQ(line.substr(2), std::to_string(next[static_cast<size_t>(thread)]++)) << "out of order: " << line;
    }
    // Two texts for each of the forty requests shows that none failed and none was dropped.
    EXPECT_EQ(m_owner.StatusTexts().size(), static_cast<size_t>(2 * kThreads * kLines));
    EXPECT_EQ(m_connection.GetHttpDroppedCount(), 0u);
}

TEST_F(ConnectionHttpTest, ConnectProbesTheServerAndReportsTheOutcome)
{
    // Set-up, GET and POST all ask for the page on the server, and every
    // text names the URL they asked for: the server and the page joined by
    // the one "/" of the request's path, whether the page, the server or
    // neither brings it.
    const std::string port = std::to_string(m_server.Port());
    const std::string at = "127.0.0.1:" + port;
    const struct {
        std::string server;
        const char* page;
        std::string named; // the page's URL in the texts: the server as typed
    } cases[] = {
        {at, "mypage.php", at + "/mypage.php"},
        {at, "/mypage.php", at + "/mypage.php"},
        {"http://" + at, "/mypage.php", "http://" + at + "/mypage.php"},
        {"http://" + at + "/", "mypage.php", "http://" + at + "/mypage.php"},
        {"http://" + at + "/", "/mypage.php", "http://" + at + "/mypage.php"},
        {"HTTP://" + at, "/mypage.php", "HTTP://" + at + "/mypage.php"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server + " " + c.page);
        // The set-up's URL has a scheme, "http://" when the server has none.
        const std::string setUp = c.named.find("://") == std::string::npos ? "http://" + c.named : c.named;
        m_connection.SetHttpServer(c.server);
        m_connection.SetHttpPage(c.page);
        m_connection.m_bConnected = false;
        const std::size_t postedBeforeConnect = m_owner.StatusTexts().size();
        // A toggle on a disconnected record probes the page with a GET without a query. The probe
        // posts nothing, leaving the caller to show the outcome.
        EXPECT_TRUE(ConnectConnection(m_connection, ConnectRequest::Toggle, -1).connected);
        EXPECT_TRUE(m_connection.m_bConnected);
        EXPECT_EQ(m_connection.GetHttpStatusText(), "Http Connection has been set up @" + setUp + ".");
        ReceivedRequest request = LastRequest();
        EXPECT_EQ(request.requestLine, "GET /mypage.php HTTP/1.0");
        EXPECT_EQ(request.Header("User-Agent"), kAgent);
        EXPECT_EQ(m_owner.StatusTexts().size(), postedBeforeConnect) << "the caller shows the outcome";

        for (const int post : {0, 1}) {
            m_connection.m_bHttpPost = post;
            const std::size_t postedBefore = m_owner.StatusTexts().size();
            Forward("typed", "NONE_DATA");
            // The text shows a GET's path as it was built, before the
            // request's "/".
            const std::string path = post ? "" : c.page + std::string("?NONE_DATA=typed");
            request = LastRequest();
            EXPECT_EQ(request.requestLine, post ? "POST /mypage.php HTTP/1.0" : "GET /mypage.php?NONE_DATA=typed HTTP/1.0");
            const std::vector<std::string> posted = m_owner.StatusTexts();
            EXPECT_EQ(std::vector<std::string>(posted.begin() + static_cast<std::ptrdiff_t>(postedBefore), posted.end()),
                      (std::vector<std::string>{"Requested data @" + c.named + " =>" + path,
                                                "Received Response from " + c.named + " =>OK"}));
        }
        // Each case must start in GET mode, as the connect probe is expected to be a GET.
        m_connection.m_bHttpPost = 0;
    }

    // Clearing closes the client and reports the server text as typed.
    EXPECT_EQ(m_connection.ClearHttp(), 1);
    EXPECT_EQ(m_connection.GetHttpStatusText(), "Http Connection has been cleared @HTTP://127.0.0.1:" + port +
                                                    "/mypage.php.");
    EXPECT_FALSE(m_client.IsConnected());
    EXPECT_FALSE(m_connection.m_bConnected);
    m_connection.SetHttpServer("127.0.0.1:" + port);
    // A second clear on an already cleared record still returns 1 and reports the new server text.
    EXPECT_EQ(m_connection.ClearHttp(), 1);
    EXPECT_EQ(m_connection.GetHttpStatusText(), "Http Connection has been cleared @127.0.0.1:" + port +
                                                    "/mypage.php.");
}

TEST_F(ConnectionHttpTest, ConnectFailsOnAServerThatCannotBeReached)
{
    const std::string failed = "Could not establish the connection. Please check server address and file path.";
    // A closed port, an unsupported scheme and a host name with spaces; none of them may reach the
    // local server.
    const std::string cases[] = {
        "127.0.0.1:" + std::to_string(ClosedPort()),
        "gopher://127.0.0.1:" + std::to_string(m_server.Port()),
        "bad host name",
    };
    for (const std::string& server : cases) {
        m_connection.SetHttpServer(server);
        m_connection.m_bConnected = true;
        m_connection.SetHttpStatusText("before");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(ConnectConnection(m_connection, ConnectRequest::Toggle, -1).connected) << server;
        // Each failure must come back within 5 s, with the record disconnected and the failure
        // text set.
        EXPECT_LT(SecondsSince(start), 5.0) << server;
        EXPECT_FALSE(m_connection.m_bConnected) << server;
        EXPECT_EQ(m_connection.GetHttpStatusText(), failed) << server;
    }
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(ConnectionHttpTest, UserAndPasswordAreUsedButNeverShown)
{
    // "/auth" asks for credentials; "authorised" proves they were sent.
    const std::string port = std::to_string(m_server.Port());
    // The server text carries a user and password before the host; the local server's "/auth" page
    // answers "authorised" only when credentials arrive.
    m_connection.SetHttpServer("bob:secret@127.0.0.1:" + port);
    m_connection.SetHttpPage("/auth");

    std::vector<std::string> shown;
    EXPECT_TRUE(ConnectConnection(m_connection, ConnectRequest::Toggle, -1).connected);
    shown.push_back(m_connection.GetHttpStatusText());
    // The set-up text names the host without the user and password.
    EXPECT_EQ(shown.back(), "Http Connection has been set up @http://127.0.0.1:" + port + "/auth.");

    for (const int post : {0, 1}) {
        m_connection.m_bHttpPost = post;
        Forward(kSentence, kRecord);
        shown.push_back(m_connection.GetHttpStatusText());
        EXPECT_EQ(shown.back(), "Received Response from 127.0.0.1:" + port + "/auth =>authorised");
    }
    EXPECT_EQ(m_connection.ClearHttp(), 1);
    shown.push_back(m_connection.GetHttpStatusText());
    EXPECT_EQ(shown.back(), "Http Connection has been cleared @127.0.0.1:" + port + "/auth.");

    const auto posted = m_owner.StatusTexts();
    // Four posted texts: a request and a response for each of the two forwards. None of them, and
    // none of the texts gathered above, may contain the user or the password.
    EXPECT_EQ(posted.size(), 4u);
    shown.insert(shown.end(), posted.begin(), posted.end());
    for (const std::string& text : shown) {
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
        EXPECT_EQ(text.find("bob"), std::string::npos) << text;
    }
    EXPECT_EQ(m_connection.GetHttpServer(), "bob:secret@127.0.0.1:" + port) << "the setting keeps what was typed";

    int authorised = 0;
    for (const ReceivedRequest& request : m_server.Requests())
        authorised += request.HasHeader("Authorization") ? 1 : 0;
    // Three requests carried credentials: the probe, the GET and the POST.
    EXPECT_EQ(authorised, 3);
}

TEST_F(ConnectionHttpTest, NothingQueuedGoesOutAfterAClearOrAChangeOfServerPageOrCredentials)
{
    LocalHttpServer other;
    ASSERT_TRUE(other.IsRunning());
    const std::string otherServer = "127.0.0.1:" + std::to_string(other.Port());
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"clear", [&] { EXPECT_EQ(m_connection.ClearHttp(), 1); }},
        {"server", [&] { m_connection.SetHttpServer(otherServer); }},
        {"page", [&] { m_connection.SetHttpPage("/elsewhere"); }},
        {"credentials", [&] { m_connection.SetHttpServer("bob:secret@" + Server()); }},
    };
    // The lines of this case's requests that reached either server, sorted.
    auto linesSent = [&](const std::string& tag) {
        // Gathers this case's lines from both servers. rfind with position 0 is a prefix test, so
        // lines of earlier cases are left out.
        std::vector<std::string> lines;
        for (const LocalHttpServer* server : {&m_server, &other}) {
            for (const ReceivedRequest& request : server->Requests()) {
                const std::string line = ParseForm(Query(request.requestLine)).at(0).second;
                if (line.rfind(tag, 0) == 0)
                    lines.push_back(line);
            }
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_connection.m_bConnected = true;
        m_connection.SetHttpServer(Server());
        // The "/delay/300" page slows each answer, so nine of the ten lines are still queued when
        // the change comes.
        m_connection.SetHttpPage("/delay/300");
        const std::string tag = std::string(c.what) + "-";
        for (int n = 0; n < 10; ++n)
            m_connection.ForwardHttp(tag + std::to_string(n), "NONE_DATA");
        // Waiting for exactly one received line makes the change land while the first request is
        // under way.
        ASSERT_TRUE(m_owner.WaitUntil([&] { return linesSent(tag).size() == 1; })) << "the first request is under way";

        c.change();
        ASSERT_TRUE(m_connection.WaitHttpIdle(20000));
        // A sender that found the connection connected before the change
        // forwards after it: after a clear nothing is queued, after another
        // change the line goes to the new settings.
        m_connection.ForwardHttp(tag + "after", "NONE_DATA");
        ASSERT_TRUE(m_connection.WaitHttpIdle(20000));
        std::vector<std::string> expected{tag + "0"};
        // After a clear the late line is not sent at all. After any other change it goes out under
        // the new server, page or credentials.
        if (std::string(c.what) != "clear")
            expected.push_back(tag + "after");
        EXPECT_EQ(linesSent(tag), expected) << "the request under way finishes, the queued ones never go out";
    }
    // Only the "server" case points at the other server, so it receives one request: that case's
    // late line.
    EXPECT_EQ(other.Requests().size(), 1u) << "the new server gets what follows the change";
    // The nine requests of each case that waited never went out: lost, as
    // the connection closed (or left its page) before they were sent.
    EXPECT_EQ(m_connection.GetHttpDroppedCount(), 36u);
    LineLosses lost;
    lost[LineLoss::ConnectionClosed] = 36;
    EXPECT_EQ(m_connection.GetHttpDroppedLines(), lost)
        << ::testing::PrintToString(m_connection.GetHttpDroppedLines().lines);
}

TEST_F(ConnectionHttpTest, SendersThatRaceAClearQueueNothingAfterIt)
{
    // Two senders send as typed text does (the flag first, then the
    // forward) while the GUI thread clears the connection.
    m_connection.SetHttpPage("/delay/300");
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t) {
        // Each sender sends in a loop until stop is set, so some sends are sure to race the clear.
        senders.emplace_back([&] {
            while (!stop)
                SendTextToConnection(m_connection, "line", false, false);
        });
    }
    // (No early return while the senders run.)
    EXPECT_TRUE(m_owner.WaitUntil([&] { return !m_server.Requests().empty(); })) << "a request is under way";
    EXPECT_EQ(m_connection.ClearHttp(), 1);
    const std::size_t before = m_server.Requests().size();
    // The senders go on a while against the cleared connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    for (std::thread& sender : senders)
        sender.join();

    ASSERT_TRUE(m_connection.WaitHttpIdle(20000)) << "nothing was queued after the clear";
    // At most one more request may arrive after the clear: the one already under way when the
    // clear came.
    EXPECT_LE(m_server.Requests().size(), before + 1) << "at most the request under way at the clear went out";
}

// A web server that never answers: senders never wait, a full queue drops
// the newest, and neither the GUI thread's clear nor the deletion of the
// connection (which stops its forwarding thread) waits for the request under
// way, which would otherwise hold them up to the client's 15 s limit.
TEST(ConnectionHttpSilentServer, SendersNeverWaitAndNeitherClearNorDeleteWaitsForTheRequest)
{
    // As in the fixture, keeps a proxy in the environment away from requests to the local address.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post ? "POST" : "GET");
        RecordingOwner owner;
        CHttpClient client;
        // Reset just before the scope closes, so only the deletion of the connection is timed.
        auto destroyStart = std::chrono::steady_clock::now();
        {
            CConnection connection;
            SetUpHttpConnection(connection, client, owner, silent.Port());
            connection.m_bHttpPost = post;

            // Each send returns at once: the sender waits for no request. A
            // send that waited would wait for the request's 15 s; the test
            // allows one 2.5 s, whatever load adds.
            constexpr int kLines = 300;
            double longest = 0;
            for (int n = 0; n < kLines; ++n) {
                const auto start = std::chrono::steady_clock::now();
                connection.ForwardHttp(kSentence, kRecord);
                longest = std::max(longest, SecondsSince(start));
            }
            EXPECT_LT(longest, 2.5) << "a sender waited for the request";

            // One request is under way (or about to be taken), 256 wait.
            const std::uint64_t dropped = connection.GetHttpDroppedCount();
            // Of 300 forwards, one is under way or about to be taken and 256 wait, so the drops
            // lie between 300 - 1 - 256 = 43 and 300 - 256 = 44.
            EXPECT_GE(dropped, static_cast<std::uint64_t>(kLines - 1 - 256));
            EXPECT_LE(dropped, static_cast<std::uint64_t>(kLines - 256));
            // Never idle, since the request under way gets no answer.
            EXPECT_FALSE(connection.WaitHttpIdle(100));

            // The GUI thread's clear does not wait for the forwarding request.
            const auto clearStart = std::chrono::steady_clock::now();
            EXPECT_EQ(connection.ClearHttp(), 1);
            EXPECT_LT(SecondsSince(clearStart), 2.5);
            // The clear returns at once while the request under way still waits for its answer.
            EXPECT_FALSE(connection.WaitHttpIdle(100)) << "the request is still waiting for its answer";
            destroyStart = std::chrono::steady_clock::now();
        }
        // Deleting the connection discards the queue and calls the request
        // under way off.
        EXPECT_LT(SecondsSince(destroyStart), 2.5);
        // No answer ever came, so neither a request text nor a response text was posted.
        EXPECT_TRUE(owner.StatusTexts().empty());
    }
}

// The probe runs on the GUI thread: it gives up after 5 s.
TEST(ConnectionHttpSilentServer, ConnectGivesUpAfterFiveSeconds)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    RecordingOwner owner;
    CHttpClient client;
    CConnection connection;
    SetUpHttpConnection(connection, client, owner, silent.Port());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ConnectConnection(connection, ConnectRequest::Toggle, -1).connected);
    // Bounded from both sides: the probe must wait for roughly its 5 s limit, yet end well before
    // the client's longer limit.
    EXPECT_GT(SecondsSince(start), 4.5);
    EXPECT_LT(SecondsSince(start), 25.0);
    EXPECT_EQ(connection.GetHttpStatusText(),
              "Could not establish the connection. Please check server address and file path.");
}
