// Per-connection log files on real files, a FIFO and a device.
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Connection.h"
#include "FileContents.h"
#include "LogFile.h"
#include "TempDir.h"

TEST(LogFile, WritesAppendTheTextAsItIs)
{
    TempDir dir;
    const std::string path = dir.File("raw.txt");
    WriteFile(path, "earlier\n");
    CLogFile log;
    for (const char* text : {"a", "b", "\r\n$GPRMC\0ignored"}) {
        ASSERT_EQ(log.Open(path), LOGFILE_OK);
        EXPECT_EQ(log.Write(text), LOGFILE_OK);
        log.Close();
    }
    EXPECT_EQ(ReadFile(path), "earlier\nab\r\n$GPRMC");

    const std::string binary("x\0y", 3);
    ASSERT_EQ(log.Open(path), LOGFILE_OK);
    EXPECT_EQ(log.Write(binary), LOGFILE_OK);
    log.Close();
    EXPECT_EQ(ReadFile(path), std::string("earlier\nab\r\n$GPRMC") + binary);
}

TEST(LogFile, OpenChecksWhatThePathIs)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(dir.File("existing.txt"), "kept");
    struct Case {
        std::string path;
        bool readOnly;
        LogFileResult expected;
    };
    const Case cases[] = {
        {fifo, false, LOGFILE_CHECK_FAILED},
        {fifo, true, LOGFILE_CHECK_FAILED},
        {"/dev/null", false, LOGFILE_CHECK_FAILED},
        {dir.Path().string(), true, LOGFILE_CHECK_FAILED},
        {dir.File("missing/raw.txt"), false, LOGFILE_OPEN_FAILED},
        {dir.File("absent.txt"), true, LOGFILE_OPEN_FAILED},
        {dir.File("existing.txt"), true, LOGFILE_OK},
        {dir.File("new.txt"), false, LOGFILE_OK},
    };
    for (const Case& c : cases) {
        CLogFile log;
        log.SetReadOnly(c.readOnly);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(log.Open(c.path), c.expected) << c.path << (c.readOnly ? " read-only" : "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.path;
        EXPECT_EQ(log.IsOpened(), c.expected == LOGFILE_OK) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("absent.txt")));
}

TEST(LogFile, ReadOnlyRefusesWritesAndProbeLeavesAnEmptyClosedFile)
{
    TempDir dir;
    const std::string path = dir.File("existing.txt");
    WriteFile(path, "kept");
    CLogFile log;
    log.SetReadOnly(true);
    ASSERT_EQ(log.Open(path), LOGFILE_OK);
    EXPECT_EQ(log.Write("more"), LOGFILE_READ_ONLY);
    log.Close();
    EXPECT_EQ(ReadFile(path), "kept");

    CLogFile probe;
    const std::string fresh = dir.File("fresh.txt");
    EXPECT_EQ(probe.Probe(fresh), LOGFILE_OK);
    EXPECT_FALSE(probe.IsOpened());
    ASSERT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(std::filesystem::file_size(fresh), 0u);
    EXPECT_EQ(probe.Probe(dir.File("nowhere/fresh.txt")), LOGFILE_OPEN_FAILED);
}

TEST(ConnectionLogs, EachWriterAppendsToItsOwnPathAndSkipsAnEmptyOne)
{
    TempDir dir;
    CConnection connection("Boat");
    connection.m_sRawLogPath = dir.File("Boat_RawNMEALog.txt");
    connection.m_sCombinedLogPath = dir.File("Boat_GPSLog.txt");

    EXPECT_TRUE(connection.LogRaw("$GPRMC,1*00\r\n"));
    EXPECT_TRUE(connection.LogRaw("$GPGGA,2*00\r\n"));
    EXPECT_FALSE(connection.LogParsed("Recommended minimum\r\n"));
    EXPECT_TRUE(connection.LogCombined("$GPRMC,1*00\r\nRecommended minimum\r\n"));
    EXPECT_FALSE(connection.m_oRawLog.IsOpened()) << "closed after every write";

    EXPECT_EQ(ReadFile(connection.m_sRawLogPath), "$GPRMC,1*00\r\n$GPGGA,2*00\r\n");
    EXPECT_EQ(ReadFile(connection.m_sCombinedLogPath), "$GPRMC,1*00\r\nRecommended minimum\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 2);

    // A folder that does not exist, or a path that is no disk file.
    connection.m_sParsedLogPath = dir.File("gone/Boat_ParsedNMEALog.txt");
    EXPECT_FALSE(connection.LogParsed("x"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
    connection.m_sParsedLogPath = "/dev/null";
    EXPECT_FALSE(connection.LogParsed("x"));
}
