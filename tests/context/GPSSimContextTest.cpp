/*
 * Checks a CGPSSimContext built without windows. The tests cover its title and colour, its
 * starting flags and satellite settings, and images and help before anything is loaded. They also
 * cover the numeric filters called with no field, and where activity history is written. No test
 * sets a main frame, so posting fails, and history is written to the file but not posted. The
 * history test runs inside a WorkingDirectory, so the file it reads is its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ActivityHistory.h"
#include "GPSSimContext.h"
#include "WorkingDirectory.h"

TEST(GPSSimContext, StartsWithTheProductTitleColourAndSettings)
{
    const CGPSSimContext context;
    EXPECT_EQ(context.GetTitle(), "Quarn GPS Simulator 4.0.0.100");
    const wxColour colour = context.GetUiColour();
    EXPECT_EQ(colour.Red(), 15);
    EXPECT_EQ(colour.Green(), 95);
    EXPECT_EQ(colour.Blue(), 165);

    EXPECT_EQ(context.GetMainFrame(), nullptr);
    EXPECT_TRUE(context.m_bAutoPosition);
    EXPECT_EQ(context.m_nLegacyDisplayMode, -1);
    EXPECT_FALSE(context.Routing().ForwardRunning());
    EXPECT_FALSE(context.Routing().MuxRunning());
    EXPECT_FALSE(context.m_bNetworkAvailable);
    EXPECT_FALSE(context.m_bClosing);
    EXPECT_FALSE(context.m_bRawViewOpen);
    EXPECT_TRUE(context.m_aWaypointNames.empty());

    const SatelliteDopSettings dop = context.SatelliteDop().Get();
    EXPECT_EQ(dop.m_nFixMode, 2); // total GSV messages
    EXPECT_EQ(dop.m_nGsvMessageNumber, 0);
    EXPECT_EQ(dop.m_nGsvSatelliteCount, 3);
    // Of the twelve satellite boxes, only the first three start set, in line with a GSV satellite
    // count of 3. None starts applied.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(dop.m_abSavedSetBoxes[i], i < 3) << i;
        EXPECT_FALSE(dop.m_abSatelliteApplied[i]) << i;
    }
    EXPECT_FALSE(dop.m_bAutomatic);
    EXPECT_FALSE(dop.AnySatelliteApplied());
}

TEST(GPSSimContext, UnknownImageGivesAnEmptyBitmapAndNoHelpViewerShowsNothing)
{
    const CGPSSimContext context;
    EXPECT_FALSE(context.GetBitmap("connect_16x16").IsOk()); // nothing loaded yet
    EXPECT_FALSE(context.GetBitmap("no_such_image").IsOk());
    context.ShowHelpContents(); // no help viewer: nothing happens
    // With no main frame, posting must report failure.
    EXPECT_FALSE(context.PostToMainFrame(8027, "text", -1));
}

TEST(GPSSimContext, DecimalFilterNeverReportsAChange)
{
    const CGPSSimContext context;
    // These calls pass a null field, so only the verdict on the text is checked.
    EXPECT_EQ(context.FilterIntegerText("", nullptr), FILTER_EMPTY);
    EXPECT_EQ(context.FilterDecimalText("", nullptr), FILTER_EMPTY);
    EXPECT_EQ(context.FilterIntegerText("12a", nullptr), FILTER_CHANGED);
    EXPECT_EQ(context.FilterDecimalText("-1.5", nullptr), FILTER_UNCHANGED);
    EXPECT_EQ(context.FilterIntegerText("1.5", nullptr), FILTER_CHANGED);
    EXPECT_EQ(context.FilterDecimalText("1.5.3", nullptr), FILTER_UNCHANGED);
}

TEST(GPSSimContext, HistoryGoesToTheWorkingDirectoryAndIgnoresEmptyText)
{
    WorkingDirectory dir;
    const CGPSSimContext context;
    context.AppendActivityHistory("");
    EXPECT_FALSE(std::filesystem::exists(kActivityHistoryFile));
    context.AppendActivityHistory("Connection GPS_1 created."); // no main window: written, not posted
    const std::uintmax_t size = std::filesystem::file_size(kActivityHistoryFile);
    // The expected size is that of one formatted entry. Only its length matters: the bracketed
    // part takes 20 bytes at any moment, plus the text and the line feed.
    EXPECT_EQ(size, std::string("[01/01/24 00:00:00] Connection GPS_1 created.\n").size());
    context.AppendActivityHistory("");
    EXPECT_EQ(std::filesystem::file_size(kActivityHistoryFile), size);
}
