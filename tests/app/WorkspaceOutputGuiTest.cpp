// The workspace's "NMEA Output" page on a real display keeps only its last
// lines: seven times its bound of 100000 lines leave it at most that long
// and its memory flat, and clearing it stays quick.
#include <wx/aui/aui.h>

#include "WorkspaceGuiFixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "TextFormat.h"

using namespace workspace_test;

namespace {

// The resident memory of this process, in MB.
double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A numbered sentence-sized line, without its CR LF.
std::string Line(long n)
{
    return StringFormat("$GPRMC,%09ld,A,4807.0380,N,01131.0000,E,022.400,084.400,230394,3.100,W*6A", n);
}

std::string Lines(long first, long count)
{
    std::string text;
    for (long n = first; n < first + count; ++n)
        text += Line(n) + "\r\n";
    return text;
}

} // namespace

TEST_F(WorkspaceGui, TheOutputPageKeepsItsLastLinesOnly)
{
    CConnWorkspaceFrame& workspace = Open();
    wxTextCtrl& page = *workspace.m_oOutputTextCtrl;

    // Lines one at a time, as the send panel shows them.
    for (long n = 0; n < 2000; ++n)
        workspace.ShowOutput(Lines(n, 1), false);
    EXPECT_EQ(page.GetNumberOfLines(), 2001) << "2000 lines and the empty one after them";

    // Then blocks of lines, as a simulation at a period of 0 hands them
    // over, to seven times the page's bound in all; the memory is taken
    // once the page has been trimmed for a while, and at the end. Under
    // AddressSanitizer, which takes no memory figure, four times the bound
    // shows the trimming at a lower cost. The text view lays out what it
    // holds only for the screenshot: laying out a whole page takes seconds
    // and tells nothing about what the page keeps.
    // The page keeps at most 100000 lines, trimmed by 10000 at a time.
    constexpr int kPageLines = 100000;
    constexpr int kTrimBlock = 10000;
    constexpr long kBlock = 1000;
    constexpr long kEarly = 2 * kPageLines;
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kTotal = 4 * kPageLines;
#else
    constexpr long kTotal = 7 * kPageLines;
#endif
    double residentEarly = 0.0;
    int largest = 0;
    for (long n = 2000; n < kTotal; n += kBlock) {
        workspace.ShowOutput(Lines(n, kBlock), false);
        largest = std::max(largest, page.GetNumberOfLines());
        if (n == kEarly)
            residentEarly = ResidentMb();
    }
    const double residentLate = ResidentMb();
    SaveScreenshot(m_parent, ScreenshotPath("workspace_output_last_lines"));
    std::cout << "Resident memory after " << kEarly << " lines: " << residentEarly << " MB, after " << kTotal
              << ": " << residentLate << " MB\n";

    EXPECT_LE(largest, kPageLines + 1);
    const int lines = page.GetNumberOfLines();
    EXPECT_GE(lines, kPageLines - kTrimBlock);
    // The page ends with the last line sent and begins with a whole line,
    // the lines between all there.
    EXPECT_EQ(Utf8(page.GetLineText(lines - 2)), Line(kTotal - 1));
    EXPECT_EQ(Utf8(page.GetLineText(0)), Line(kTotal - (lines - 1)));
    // Unbounded, the half a million lines after the first figure would take
    // some 100 MB more. (AddressSanitizer keeps freed memory in quarantine:
    // no figure there.)
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(residentLate - residentEarly, 30.0) << "memory stays flat";
#endif

    // Clearing: the figure goes to the report (how long it may take is a
    // matter for a benchmark, not for a test on a shared machine).
    const auto before = std::chrono::steady_clock::now();
    workspace.ShowOutput(std::string(), true);
    const double clearMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    std::cout << "Clearing " << lines << " lines took " << clearMs << " ms\n";
    EXPECT_EQ(page.GetNumberOfLines(), 1);

    // A replacing text takes the page's place whole.
    workspace.ShowOutput("one\r\n", false);
    workspace.ShowOutput("two\r\n", true);
    EXPECT_EQ(Utf8(page.GetValue()), "two\r\n");
}
