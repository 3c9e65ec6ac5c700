/*
 * Checks the activity history helpers against real files in a temporary folder.
 * FormatActivityEntry builds one bracketed entry, and AppendActivityEntry adds entries at the end
 * of the file. CheckActivityHistorySize decides whether the file may still grow, and
 * ReadActivityHistoryTail gives a viewer the newest whole lines. In the size cases, the check and
 * the append are expected to answer alike at every size. Large files are made by resizing, so the
 * limits are tested without writing gigabytes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ActivityHistory.h"
#include "CalendarTime.h"
#include "FileContents.h"
#include "TempDir.h"

namespace {

// The moment is built from local fields, and the formatter renders it in local time, so the
// expected digits are the same in any time zone.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    return CalendarTime::FromLocal(year, month, day, hour, minute, second).GetTime();
}

} // namespace

TEST(ActivityHistory, EntryIsBracketedLocalDateAndTimeThenTheTextByteForByte)
{
    // This program never sets a locale, so "%x %X" take the C locale's form.
    const std::time_t when = LocalTime(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(FormatActivityEntry("COM3 connected.", when), "[03/05/24 07:08:09] COM3 connected.\n");
    // The text holds a zero byte, so its length of 7 is given explicitly. The expected entry is 20
    // bytes of bracketed date, time and space, then the 7 bytes kept as they are, then the line
    // feed, 28 bytes in all.
    EXPECT_EQ(FormatActivityEntry(std::string("caf\xe9\0\x01\r", 7), when),
              std::string("[03/05/24 07:08:09] caf\xe9\0\x01\r\n", 28));
    // A text with its own line break leaves an empty line after the entry.
    EXPECT_EQ(FormatActivityEntry("Server started.\n", when), "[03/05/24 07:08:09] Server started.\n\n");
}

TEST(ActivityHistory, AppendsAfterWhatIsThereAndNeverTruncates)
{
    TempDir dir;
    const std::string path = dir.File(kActivityHistoryFile);
    ASSERT_TRUE(AppendActivityEntry(path, "first\n"));
    EXPECT_EQ(ReadFile(path), "first\n");

    // The file is overwritten to stand for an earlier run's contents, so the next appends must go
    // after it and not replace it.
    WriteFile(path, "written by an earlier run\n");
    ASSERT_TRUE(AppendActivityEntry(path, "[x] second\n"));
    ASSERT_TRUE(AppendActivityEntry(path, std::string("[x] \xff\xfe bytes\n")));
    EXPECT_EQ(ReadFile(path), "written by an earlier run\n[x] second\n[x] \xff\xfe bytes\n");
}

TEST(ActivityHistory, StopsWritingOnceTheFileIsOverOneGibibyte)
{
    struct Case {
        std::uintmax_t size;
        bool written;
    };
    constexpr std::uintmax_t kOneGibibyte = std::uintmax_t(1) << 30;
    // The limit is inclusive: at 2^30 bytes one more entry is still taken, and at one byte more it
    // is refused. A refused append must leave the size as it was.
    const Case cases[] = {
        {kOneGibibyte - 1, true},
        {kOneGibibyte, true}, // exactly 1 GiB still takes one more entry
        {kOneGibibyte + 1, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File(kActivityHistoryFile);
        WriteFile(path, "");
        std::filesystem::resize_file(path, c.size); // sparse: no gigabyte is written
        EXPECT_EQ(CheckActivityHistorySize(path), c.written) << c.size;
        const std::string entry = "[x] one more\n";
        EXPECT_EQ(AppendActivityEntry(path, entry), c.written) << c.size;
        EXPECT_EQ(std::filesystem::file_size(path), c.written ? c.size + entry.size() : c.size) << c.size;
    }
}

TEST(ActivityHistory, SizeCheckCreatesAMissingFileAndCountsAnUnopenableOneAsSmall)
{
    TempDir dir;
    const std::string path = dir.File(kActivityHistoryFile);
    // A missing file counts as small, and the check itself leaves behind an empty file.
    EXPECT_TRUE(CheckActivityHistorySize(path));
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    const std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    // A directory in place of the file passes the size check, but appending to it must fail.
    EXPECT_TRUE(CheckActivityHistorySize(folder));
    EXPECT_FALSE(AppendActivityEntry(folder, "[x] lost\n"));
}

TEST(ActivityHistory, TailStartsAtTheFirstLineStartInsideTheLimit)
{
    struct Case {
        const char* content;
        std::size_t limit;
        bool read;
        const char* shown;
    };
    // Worked case: the content is four 5-byte lines, 20 bytes in all. A limit of 16 puts the
    // window start at offset 4, a line feed, so reading begins at offset 5 with bbbb. A limit of
    // 14 starts at offset 6, inside bbbb, so the next line start is offset 10, giving cccc. A
    // window with no line start gives empty text but still counts as read. An empty file counts as
    // not read.
    const Case cases[] = {
        {"aaaa\nbbbb\ncccc\ndddd\n", 100, true, "aaaa\nbbbb\ncccc\ndddd\n"},
        {"aaaa\nbbbb\ncccc\ndddd\n", 20, true, "aaaa\nbbbb\ncccc\ndddd\n"},
        {"aaaa\nbbbb\ncccc\ndddd\n", 16, true, "bbbb\ncccc\ndddd\n"}, // window starts at a line feed
        {"aaaa\nbbbb\ncccc\ndddd\n", 15, true, "bbbb\ncccc\ndddd\n"}, // window starts at a line start
        {"aaaa\nbbbb\ncccc\ndddd\n", 14, true, "cccc\ndddd\n"},
        {"aaaa\nbbbb\ncccc\ndddd", 9, true, "cccc\ndddd"},           // last line without line feed
        {"aaaa\nbbbb\ncccc\ndddd", 8, true, "dddd"},
        {"xxxxxxxxxxxxxxxxxxxx", 5, true, ""},                       // no line start inside
        {"", 100, false, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File(kActivityHistoryFile);
        WriteFile(path, c.content);
        // The text is seeded with other content so that each case shows the result replaces it
        // rather than adding to it.
        std::string text = "stale";
        EXPECT_EQ(ReadActivityHistoryTail(path, text, c.limit), c.read) << c.content << " / " << c.limit;
        EXPECT_EQ(text, c.shown) << c.content << " / " << c.limit;
    }

    TempDir dir;
    // A failed read must also leave the output empty, not stale.
    std::string text = "stale";
    EXPECT_FALSE(ReadActivityHistoryTail(dir.File("missing.txt"), text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadActivityHistoryTail(dir.Path().string(), text)); // not a file
}

TEST(ActivityHistory, ViewerGetsAtMostTheLastFourMebibytesOfALargeFile)
{
    TempDir dir;
    const std::string path = dir.File(kActivityHistoryFile);
    std::string content;
    // Entries are added until the content passes 5 MiB, so it is larger than the tail a viewer
    // gets.
    for (int i = 0; content.size() < 5 * 1024 * 1024; ++i)
        content += FormatActivityEntry("entry " + std::to_string(i), LocalTime(2024, 1, 1, 0, 0, 0));
    WriteFile(path, content);

    std::string text;
    ASSERT_TRUE(ReadActivityHistoryTail(path, text));
    ASSERT_FALSE(text.empty());
    constexpr std::size_t kFourMebibytes = 4 * 1024 * 1024;
    EXPECT_LE(text.size(), kFourMebibytes);
    // At most one cut line, under 100 bytes, is dropped. The next checks confirm the text is the
    // file's own end, beginning right after a line feed at an entry's opening bracket.
    EXPECT_GT(text.size(), kFourMebibytes - 100); // only the cut line is lost
    EXPECT_EQ(content.compare(content.size() - text.size(), text.size(), text), 0);
    EXPECT_EQ(content[content.size() - text.size() - 1], '\n');
    EXPECT_EQ(text.front(), '[');
}
