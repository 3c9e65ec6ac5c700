// The track plot's line as a drawing context draws it: the line through the
// pixels the plot keeps of a track looks as the line through every fix does,
// on the real receiver logs, each alone and all of them one after another,
// and so does the picture it keeps of fixes that jump across the plot; a
// window keeps answering while it reduces millions of such fixes.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "GuiTestHarness.h"
#include "LogLoadThread.h"
#include "TrackPlot.h"
#include "ui/PlotWindow.h"

namespace {

const wxSize kPlotWindow(483, 239);
const PlotMargins kPlotMargins{30, 30, 50, 100};

// The real logs' fixes, each log on its own, in the order of their names.
std::vector<std::pair<std::string, std::vector<GeoPoint>>> RealTracks()
{
    std::vector<std::pair<std::string, std::vector<GeoPoint>>> tracks;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUARN_TESTDATA_DIR) + "/nmea-logs"))
        tracks.emplace_back(entry.path().filename().string(), LoadLogFile(entry.path().string()).track);
    std::sort(tracks.begin(), tracks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return tracks;
}

// A white picture of the plot window with a line drawn on it by draw.
wxImage Drawn(const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(kPlotWindow);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

bool Inked(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255;
}

// count fixes in world units of pixels (x 0 to 352, y 0 to 158 fill the
// plot area), taking turns between receivers scattered around the corners
// of a triangle: every piece crosses the plot, and pieces differ.
void ThreeReceivers(std::size_t count, std::vector<double>& xs, std::vector<double>& ys)
{
    const double corners[3][2] = {{30.0, 20.0}, {322.0, 20.0}, {176.0, 138.0}};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> offset(-1.0, 1.0);
    xs.resize(count);
    ys.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        xs[i] = corners[i % 3][0] + 25.0 * offset(random);
        ys[i] = corners[i % 3][1] + 18.0 * offset(random);
    }
}

// What a line layer draws of the points in the plot window's view fitted to
// them, and one straight piece from each point to the next, all of them one
// path; and the view and its plot area.
struct KeptAndFull {
    CPlotTransform transform;
    wxRect area;
    wxImage kept;
    wxImage full;
};
KeptAndFull DrawKeptAndFull(const std::vector<double>& xs, const std::vector<double>& ys, const wxPen& pen)
{
    CPlotLineLayer line(pen);
    line.SetData(xs, ys);
    KeptAndFull drawn;
    const CPlotTransform& transform = drawn.transform =
        CPlotTransform::Fit(line.Bounds(), kPlotWindow.GetWidth(), kPlotWindow.GetHeight(), kPlotMargins);
    drawn.area = wxRect(transform.AreaLeft(), transform.AreaTop(), transform.AreaRight() - transform.AreaLeft(),
                        transform.AreaBottom() - transform.AreaTop());
    drawn.kept = Drawn([&](wxDC& dc) { line.Draw(PlotCanvas{dc, transform, kPlotWindow}); });
    drawn.full = Drawn([&](wxDC& dc) {
        wxDCClipper clip(dc, drawn.area);
        dc.SetPen(pen);
        std::vector<wxPoint> every;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const PlotPixel pixel = ToPlotPixel(transform, xs[i], ys[i]);
            every.emplace_back(pixel.x, pixel.y);
        }
        dc.DrawLines(static_cast<int>(every.size()), every.data());
    });
    return drawn;
}

} // namespace

TEST(TrackDrawing, TheLineThroughTheKeptPixelsLooksAsTheLineThroughEveryFix)
{
    auto tracks = RealTracks();
    ASSERT_GE(tracks.size(), 10u);
    std::vector<GeoPoint> all;
    for (const auto& [name, track] : tracks)
        all.insert(all.end(), track.begin(), track.end());
    tracks.emplace_back("all logs one after another", all);
    // And that many times over, as a log played in a loop would be.
    std::vector<GeoPoint> again;
    for (int pass = 0; pass < 20; ++pass)
        again.insert(again.end(), all.begin(), all.end());
    tracks.emplace_back("all logs 20 times", again);

    const wxPen pen(*wxBLUE, 2, wxPENSTYLE_SOLID);
    for (const auto& [name, track] : tracks) {
        if (track.size() < 2)
            continue;
        for (const PlotUnit unit : {PLOT_UNIT_LATLON, PLOT_UNIT_KM}) {
            SCOPED_TRACE(name + (unit == PLOT_UNIT_KM ? " in km" : " in degrees"));
            const TrackPlotPoints points = MakeTrackPlotPoints(track, unit);
            const KeptAndFull drawn = DrawKeptAndFull(points.xs, points.ys, pen);
            const wxRect& area = drawn.area;
            const wxImage& kept = drawn.kept;
            const wxImage& full = drawn.full;
            int inked = 0, differ = 0;
            for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
                for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
                    inked += Inked(full, x, y) ? 1 : 0;
                    differ += full.GetRed(x, y) != kept.GetRed(x, y) || full.GetGreen(x, y) != kept.GetGreen(x, y) ||
                              full.GetBlue(x, y) != kept.GetBlue(x, y);
                }
            EXPECT_GT(inked, 0);
            EXPECT_EQ(differ, 0) << "of " << inked << " inked pixels";
            RecordProperty(name + (unit == PLOT_UNIT_KM ? "-km" : "-degrees"), differ);
        }
    }
}


TEST(TrackDrawing, NewDataIsDrawnAnewInTheSameView)
{
    // Two lines with the same bounds: a diagonal, then the other one.
    CPlotLineLayer line(wxPen(*wxBLUE, 2, wxPENSTYLE_SOLID));
    line.SetData({0.0, 10.0}, {0.0, 10.0});
    const CPlotTransform view = CPlotTransform::Fit(line.Bounds(), kPlotWindow.GetWidth(), kPlotWindow.GetHeight(),
                                                    kPlotMargins);
    auto inkAt = [](const wxImage& image, const PlotPixel& pixel) {
        return image.GetRed(pixel.x, pixel.y) != 255 || image.GetBlue(pixel.x, pixel.y) != 255 ||
               image.GetGreen(pixel.x, pixel.y) != 255;
    };
    const PlotPixel rising = ToPlotPixel(view, 2.5, 2.5);
    const PlotPixel falling = ToPlotPixel(view, 2.5, 7.5);
    const wxImage first = Drawn([&](wxDC& dc) { line.Draw(PlotCanvas{dc, view, kPlotWindow}); });
    EXPECT_TRUE(inkAt(first, rising));
    EXPECT_FALSE(inkAt(first, falling));
    line.SetData({0.0, 10.0}, {10.0, 0.0});
    ASSERT_EQ(CPlotTransform::Fit(line.Bounds(), kPlotWindow.GetWidth(), kPlotWindow.GetHeight(), kPlotMargins), view);
    const wxImage second = Drawn([&](wxDC& dc) { line.Draw(PlotCanvas{dc, view, kPlotWindow}); });
    EXPECT_FALSE(inkAt(second, rising));
    EXPECT_TRUE(inkAt(second, falling));
}

TEST(TrackDrawing, ScaleLabelsStayInsideTheWindow)
{
    // The window drawn with a strip of paper on either side: ink there is a
    // label that runs out of the window.
    constexpr int kStrip = 100;
    const wxFont font(11, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    const struct {
        const char* what;
        PlotBounds bounds;
    } cases[] = {
        {"latitudes a few metres apart", {-37.78490, -37.78470, 175.31489, 175.31490, false}},
        {"longitudes across the date line's side", {-179.99990, -179.99950, -0.5, 0.5, false}},
        {"kilometres", {-1234.5, 1234.5, -1.0, 1.0, false}},
        {"a wide track", {100.0, 180.0, -89.0, 89.0, false}},
    };
    for (const auto& c : cases) {
        const CPlotTransform view = CPlotTransform::Fit(c.bounds, kPlotWindow.GetWidth(), kPlotWindow.GetHeight(),
                                                        kPlotMargins);
        for (const PlotAxisAlign align : {PlotAxisAlign::Border, PlotAxisAlign::Centre}) {
            wxBitmap bitmap(kPlotWindow.GetWidth() + 2 * kStrip, kPlotWindow.GetHeight());
            {
                wxMemoryDC dc(bitmap);
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                dc.SetDeviceOrigin(kStrip, 0);
                for (const PlotAxis axis : {PlotAxis::X, PlotAxis::Y})
                    CPlotScaleLayer(axis, "caption", align, font).Draw(PlotCanvas{dc, view, kPlotWindow});
            }
            const wxImage image = bitmap.ConvertToImage();
            int outside = 0;
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x)
                    if ((x < kStrip || x >= kStrip + kPlotWindow.GetWidth()) && image.GetRed(x, y) != 255)
                        ++outside;
            EXPECT_EQ(outside, 0) << c.what << (align == PlotAxisAlign::Border ? ", border" : ", centre");
            if (&c == &cases[0] && align == PlotAxisAlign::Border) {
                EXPECT_TRUE(SavePicture(image, ScreenshotPath("plot-scales-in-their-window")));
            }
        }
    }
}

TEST(TrackDrawing, ThePictureOfAJumpingLineLooksAsTheLineThroughEveryFix)
{
    // Enough jumps to pass the pieces the plot keeps as a line.
    std::vector<double> xs, ys;
    ThreeReceivers(6000, xs, ys);
    const KeptAndFull drawn = DrawKeptAndFull(xs, ys, wxPen(*wxBLUE, 2, wxPENSTYLE_SOLID));
    const wxRect& area = drawn.area;
    const wxImage& kept = drawn.kept;
    const wxImage& full = drawn.full;
    ASSERT_TRUE(MakeLineDrawing(xs.data(), ys.data(), xs.size(), drawn.transform, 2).IsPicture());
    EXPECT_TRUE(SavePicture(kept, ScreenshotPath("plot-jumping-fixes")));
    // Inked or blank alike, but for the pen's soft edges.
    int inked = 0, blank = 0, differ = 0;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            (Inked(full, x, y) ? inked : blank) += 1;
            differ += Inked(full, x, y) != Inked(kept, x, y);
        }
    EXPECT_GT(inked, area.GetWidth() * area.GetHeight() / 10);
    EXPECT_GT(blank, area.GetWidth() * area.GetHeight() / 10);
    EXPECT_LE(differ, inked / 20) << "of " << inked << " inked pixels";
    RecordProperty("jumping-differ", differ);
}

TEST(TrackDrawing, AWindowKeepsAnsweringWhileItReducesMillionsOfJumpingFixes)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "plot");
    frame->SetClientSize(kPlotWindow);
    auto* plot = new CPlotWindow(frame, wxID_ANY, wxDefaultPosition, kPlotWindow, 0);
    plot->SetMargins(kPlotMargins.top, kPlotMargins.right, kPlotMargins.bottom, kPlotMargins.left);
    frame->Show();
    auto* line = static_cast<CPlotLineLayer*>(plot->AddLayer(
        std::make_unique<CPlotLineLayer>(wxPen(*wxBLUE, 2, wxPENSTYLE_SOLID))));
    std::vector<double> xs, ys;
    ThreeReceivers(10000000, xs, ys);
    line->SetData(std::move(xs), std::move(ys));
    plot->Fit();
    {
        // Reduced at paint, these fixes keep the window from answering for
        // seconds (6.4 s on the machine this was written on); on a worker,
        // the window answers at once (its timer's 50 ms). A second while the
        // worker reduces them shows which.
        AnswerWatch watch;
        RunEventLoopUntil([&] { return line->IsMakingDrawing(); });
        RunEventLoopFor(std::chrono::milliseconds(1000));
        const std::chrono::milliseconds gap = watch.LongestGap();
        EXPECT_LT(gap, std::chrono::milliseconds(2000)) << "the window kept answering";
        RecordProperty("longest-gap-ms", static_cast<int>(gap.count()));
    }
    // Fewer fixes of the same kind, given while those are still reduced,
    // take their place and appear once reduced.
    ThreeReceivers(200000, xs, ys);
    line->SetData(xs, ys);
    plot->Fit();
    const CPlotTransform view = plot->Transform();
    const PlotLineDrawing expected = MakeLineDrawing(xs.data(), ys.data(), xs.size(), view, 2);
    ASSERT_TRUE(expected.IsPicture());
    wxImage shown;
    auto drawn = [&] {
        if (line->IsMakingDrawing() || !CaptureShown(*plot, shown))
            return false;
        int covered = 0, matching = 0;
        for (int y = view.AreaTop(); y < view.AreaBottom(); ++y)
            for (int x = view.AreaLeft(); x < view.AreaRight(); ++x) {
                covered += expected.picture.Covered(x, y);
                matching += expected.picture.Covered(x, y) && Inked(shown, x, y);
            }
        return matching == covered;
    };
    EXPECT_TRUE(RunEventLoopUntil(drawn, std::chrono::milliseconds(30000))) << "the picture of the fixes appeared";
    EXPECT_TRUE(SavePicture(shown, ScreenshotPath("plot-window-jumping-fixes")));
    frame->Destroy();
}
