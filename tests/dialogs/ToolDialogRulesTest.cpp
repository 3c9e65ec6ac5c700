// The rules of the tool dialogs without a window: the connection
// information texts of every kind, the NMEA checksum, turning the three logs
// on and off with real files, and the sentence flags.

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "FileContents.h"
#include "TempDir.h"
#include "ToolDialogRules.h"
#include "WorkspaceLog.h"

namespace {

std::string Blanks(std::size_t count)
{
    return std::string(count, ' ');
}

std::string Padded(const std::string& text, std::size_t length)
{
    std::string padded = text;
    padded.resize(length, ' ');
    return padded;
}

} // namespace

TEST(ConnectionInfoTexts, EveryKindShowsItsTypeAndDetail)
{
    const struct Case {
        const char* what;
        ConnectionType type;
        bool marvosk;
        const char* typeText;
        std::string detail;
    } cases[] = {
        {"tcp client", CONN_TCP_CLIENT, false, "TCP/IP Client", "127.0.0.1@9090" + Blanks(60)},
        {"udp client", CONN_UDP_CLIENT, false, "UDP Client", "127.0.0.1@9090" + Blanks(60)},
        {"tcp server", CONN_TCP_SERVER, false, "TCP/IP Server", "TCP/IP Server@9090" + Blanks(60)},
        {"udp server", CONN_UDP_SERVER, false, "UDP Server", "UDP Server@9090" + Blanks(60)},
        {"marvosk", CONN_ANDROID, true, "Android Marvosk App Server", "Bluetooth Server@Marvosk" + Blanks(60)},
        {"uuid", CONN_ANDROID, false, "Andorid Bluetooth UUID Server",
         "UUID Server@00001101-0000-1000-8000-00805F9B34FB" + Blanks(60)},
        {"http", CONN_HTTP, false, "Http", "http://127.0.0.1:8080/track.php" + Blanks(60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CConnection connection("Boat_1");
        connection.m_nType = c.type;
        connection.m_bMarvosk = c.marvosk;
        connection.SetServerIp("127.0.0.1");
        connection.SetPortText("9090");
        connection.SetBluetoothUuid("00001101-0000-1000-8000-00805F9B34FB");
        connection.SetHttpServer("http://127.0.0.1:8080");
        connection.SetHttpPage("/track.php");
        connection.m_bConnected = c.type == CONN_TCP_CLIENT;

        const ConnectionInfoTexts texts = DescribeConnection(connection);
        EXPECT_EQ(texts.name, "Boat_1");
        EXPECT_EQ(texts.type, c.typeText);
        EXPECT_EQ(texts.connectionTo, c.detail);
        EXPECT_EQ(texts.status, c.type == CONN_TCP_CLIENT ? "Connected" : "Disconnected");
        // The COM group keeps its initial texts for every kind but serial.
        EXPECT_EQ(texts.comPort, Blanks(65));
        EXPECT_EQ(texts.dataBits + texts.baudRate + texts.stopBits + texts.flowControl + texts.parity, "");
    }
}

TEST(ConnectionInfoTexts, SerialConnectionFillsTheComGroup)
{
    const struct Case {
        double stopBits;
        char parity;
        const char* stopText;
        std::string parityText;
    } cases[] = {
        {1.5, 'E', "1.5", Padded("Even", 81)}, {1.0, 'N', "1.0", Padded("None", 81)},
        {2.0, 'O', "2.0", Padded("Odd", 81)},  {1.0, 'M', "1.0", Padded("Mark", 81)},
        {1.0, 'S', "1.0", Padded("Space", 81)}, {1.0, 'X', "1.0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parity);
        CConnection connection("Gps");
        connection.m_nType = CONN_SERIAL;
        connection.SetComSettings(7, 9600, 8, c.stopBits, c.parity);
        const ConnectionInfoTexts texts = DescribeConnection(connection);
        EXPECT_EQ(texts.type, "Serial Port");
        EXPECT_EQ(texts.status, "Disconnected");
        EXPECT_EQ(texts.comPort, "7");
        EXPECT_EQ(texts.dataBits, "8");
        EXPECT_EQ(texts.baudRate, "9600");
        EXPECT_EQ(texts.stopBits, c.stopText);
        EXPECT_EQ(texts.flowControl, "None");
        EXPECT_EQ(texts.parity, c.parityText);
        EXPECT_EQ(texts.connectionTo, Blanks(65));
    }
}

TEST(ConnectionInfoTexts, HttpServerNeverShowsItsPassword)
{
    const struct {
        const char* server;
        const char* page;
        const char* shown;
    } cases[] = {
        {"http://bob:secret@127.0.0.1:8080", "/p.php", "http://127.0.0.1:8080/p.php"},
        {"bob:secret@tracker.example.com", "/p.php", "tracker.example.com/p.php"},
        {"tracker.example.com", "p.php", "tracker.example.com/p.php"},
        {"tracker.example.com/", "p.php", "tracker.example.com/p.php"},
    };
    for (const auto& c : cases) {
        CConnection connection("Web");
        connection.m_nType = CONN_HTTP;
        connection.SetHttpServer(c.server);
        connection.SetHttpPage(c.page);
        const std::string detail = DescribeConnection(connection).connectionTo;
        EXPECT_EQ(detail, c.shown + Blanks(60)) << c.server;
        EXPECT_EQ(detail.find("secret"), std::string::npos);
    }
}

TEST(NmeaChecksum, CoversTheTextAfterTheLastDollarUpToTheFirstStar)
{
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    const struct {
        std::string text;
        const char* sum;
    } cases[] = {
        {gga + "*47", "*47"},
        {gga, "*47"},
        {gga + "*00", "*47"},
        {gga + "*47\r\n", "*47"},
        {"", "*00"},
        {"abc", "*60"},
        {"$", "*00"},
        {"*abc", "*00"},
        {"xyz$abc", "*60"},                  // a second "$" restarts the sum
        {"$GPRMC,1$abc*12$zz", "*60"},       // nothing after the first "*" counts
        {"\xE9", "*E9"},                     // a byte above 127 takes part
        {"\xFF\x01", "*FE"},
        {"$" + std::string(200, 'A') + "B", "*42"}, // no length cut
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeNmeaChecksum(c.text), c.sum) << c.text;
}

TEST(LoggerRules, BrowseProposesTheCaptionsFileNames)
{
    const struct {
        LogKind kind;
        const char* message;
        const char* name;
        const char* wildcard;
    } cases[] = {
        {LogKind::Raw, "Log file path for Raw NMEA sentences", "Boat@COM3_RawNMEALog.txt",
         "NMEA and TXT files (*.NMEA;*.txt)|*.NMEA;*.txt"},
        {LogKind::Parsed, "Log file path for parsed NMEA sentences", "Boat@COM3_ParsedNMEALog.txt", "*.txt"},
        {LogKind::Combined, "Log file path for both raw and parsed NMEA sentences in same file",
         "Boat@COM3_GPSLog.txt", "*.txt"},
    };
    for (const auto& c : cases) {
        const LogBrowseChoice choice = LogBrowseChoiceOf(c.kind, "Boat@COM3");
        EXPECT_EQ(choice.message, c.message);
        EXPECT_EQ(choice.defaultName, c.name);
        EXPECT_EQ(choice.wildcard, c.wildcard);
    }
}

TEST(LoggerRules, CheckingTurnsALogOnOnlyWithAPath)
{
    const struct {
        LogKind kind;
        const char* message;
    } cases[] = {
        {LogKind::Raw, "There is no log file path set. Please set file path to log RAW NMEA."},
        {LogKind::Parsed, "There is no log file path set. Please set file path to log Parsed NMEA."},
        {LogKind::Combined,
         "There is no log file path set. Please set file path to log sent/generated NMEA sentences."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CConnection connection("Boat");
        // A stored path of a log that is off is not shown, and checking the
        // box with the empty field refuses.
        ApplyLogCheck(connection, c.kind, true, "/tmp/kept.txt");
        ApplyLogCheck(connection, c.kind, false, "/tmp/kept.txt");
        EXPECT_EQ(LogPath(connection, c.kind), "/tmp/kept.txt");
        EXPECT_EQ(ShownLogPath(connection, c.kind), "");
        EXPECT_EQ(ApplyLogCheck(connection, c.kind, true, ""), c.message);
        EXPECT_FALSE(LogFlag(connection, c.kind));
        EXPECT_FALSE(AnyLogOn(connection));

        EXPECT_EQ(ApplyLogCheck(connection, c.kind, true, "/tmp/new.txt"), "");
        EXPECT_TRUE(LogFlag(connection, c.kind));
        EXPECT_TRUE(AnyLogOn(connection));
        EXPECT_EQ(ShownLogPath(connection, c.kind), "/tmp/new.txt");
        // Only this log changed.
        for (LogKind other : kLogKinds) {
            if (other != c.kind) {
                EXPECT_EQ(LogPath(connection, other), "");
            }
        }
    }
}

TEST(LoggerRules, ChosenPathIsCreatedAndLoggedToAtOnce)
{
    TempDir dir;
    CConnection connection("Boat");
    const std::string raw = dir.File("Boat_RawNMEALog.txt");
    const std::string combined = dir.File("Boat_GPSLog.txt");
    ASSERT_TRUE(TakeChosenLogPath(connection, LogKind::Raw, raw));
    EXPECT_TRUE(std::filesystem::is_regular_file(raw));
    EXPECT_EQ(std::filesystem::file_size(raw), 0u);
    WriteFile(combined, "kept\r\n");
    ASSERT_TRUE(TakeChosenLogPath(connection, LogKind::Combined, combined));
    EXPECT_TRUE(connection.m_bLogRaw && connection.m_bLogCombined && !connection.m_bLogParsed);

    const std::string line = "$GPZDA,201530.00,04,07,2002,00,00*60\r\n";
    LogAndDescribe(connection, line);
    EXPECT_EQ(ReadFile(raw), line);
    const std::string written = ReadFile(combined);
    EXPECT_EQ(written.rfind("kept\r\n" + line, 0), 0u) << "appended after what the file held";
}

TEST(LoggerRules, ChosenPathThatIsNoRegularFileIsRefused)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"folder", dir.Path().string()},
        {"fifo", fifo},
        {"device", "/dev/null"},
        {"missing folder", dir.File("missing/log.txt")},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CConnection connection("Boat");
        ASSERT_TRUE(TakeChosenLogPath(connection, LogKind::Parsed, dir.File("earlier.txt")));
        EXPECT_FALSE(TakeChosenLogPath(connection, LogKind::Parsed, c.path));
        EXPECT_EQ(connection.m_sParsedLogPath, dir.File("earlier.txt")) << "the connection keeps what it had";
        EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
        CConnection fresh("Fresh");
        EXPECT_FALSE(TakeChosenLogPath(fresh, LogKind::Parsed, c.path));
        EXPECT_FALSE(fresh.m_bLogParsed) << "the log stays off";
        EXPECT_EQ(fresh.m_sParsedLogPath, "");
    }
    EXPECT_EQ(RefusedLogPathMessage("/x/p"), "The log file \"/x/p\" cannot be used. Please choose a regular file, "
                                             "or a new file in an existing folder.");
}

TEST(SentenceSelectionRules, FlagsKeepTheSelectionsOrder)
{
    SentenceSelection selection;
    const std::array<bool, 6> flags{true, false, true, false, false, true};
    WriteSelection(selection, flags);
    EXPECT_TRUE(selection.m_bRmc && !selection.m_bHdt && selection.m_bGll && !selection.m_bGga &&
                !selection.m_bVtg && selection.m_bZda);
    EXPECT_EQ(ReadSelection(selection), flags);
    WriteSelection(selection, {});
    EXPECT_EQ(ReadSelection(selection), (std::array<bool, 6>{}));
}
