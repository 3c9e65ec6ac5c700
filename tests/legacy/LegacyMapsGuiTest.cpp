// The legacy world-map canvas and track map panel on a real display: mouse
// events through the scrolled canvas and what it posts, the track map's
// paints and labels, and the two forwarding controls.

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/stattext.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "LegacyViewHost.h"
#include "LegacyWindows.h"
#include "WorldMapCanvas.h"

namespace {

using namespace std::chrono_literals;

// A picture of the given size: sea blue with a land-green band.
wxBitmap LegacyMapPicture(int width, int height)
{
    // With the sizes the tests use, 360 by 180, the green band covers x 90 to 210 and y 45 to 135,
    // so the blue picture has some shape to show in the screenshots.
    wxBitmap picture(width, height);
    wxMemoryDC dc(picture);
    dc.SetBackground(wxBrush(wxColour(70, 110, 190)));
    dc.Clear();
    dc.SetBrush(wxBrush(wxColour(90, 160, 80)));
    // A transparent pen keeps the band free of an outline, so it is a single plain colour.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(width / 4, height / 4, width / 3, height / 2);
    // Deselecting the bitmap releases it from the memory DC, so the returned bitmap can be drawn
    // or selected elsewhere.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

// Collects the map picks that reach a window and the start points that
// reach the main window.
struct CanvasPosts {
    // Both handlers are bound on the same parent. Start points go to whatever the context calls
    // the main frame, so the parent takes that role here and is counted too.
    explicit CanvasPosts(wxWindow* parent)
    {
        parent->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            picks.push_back(Utf8(e.GetString()));
            pickValues.push_back(e.GetInt());
        }, ID_MAP_PICK);
        // The context is shared by the whole program, so the old main frame is kept for the
        // destructor to put back.
        previousMain = TheContext().GetMainFrame();
        TheContext().SetMainFrame(parent);
        parent->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { startValues.push_back(e.GetInt()); },
                     ID_MAP_START_POINT);
    }
    // The tests declare this after their host, so it is destroyed first and puts the old main
    // frame back while the host's frame still exists.
    ~CanvasPosts() { TheContext().SetMainFrame(previousMain); }

    std::vector<std::string> picks;
    std::vector<int> pickValues;
    std::vector<int> startValues;
    wxWindow* previousMain = nullptr;
};

// The event goes straight to the window's handlers, with no real pointer involved. The coordinates
// are client pixels, so the canvas's own scroll offset still applies to them.
void SendMouse(wxWindow* window, wxEventType type, int x, int y)
{
    wxMouseEvent mouse(type);
    mouse.SetPosition(wxPoint(x, y));
    mouse.SetEventObject(window);
    window->ProcessWindowEvent(mouse);
}

// Scrolled 50 pixels, a click at 220,45 lands on map pixel 270,45. On a 360 by 180 map that is
// 90-45 = 45 degrees north and 270-180 = 90 degrees east.
TEST(LegacyWorldMapCanvas, MouseInUnscrolledPixelsMovesMarkersAndPosts)
{
    LegacyViewHost host;
    CanvasPosts posts(host.frame);
    auto* canvas = new CWorldMapCanvas(host.frame);
    canvas->SetMapBitmap(LegacyMapPicture(360, 180));
    host.frame->SetClientSize(200, 120);
    canvas->SetSize(host.frame->GetClientSize());
    PumpUntil([&] { return canvas->IsShownOnScreen(); });
    canvas->Scroll(5, 0); // 50 pixels to the right
    PumpFor(50ms);
    ASSERT_EQ(canvas->CalcUnscrolledPosition(wxPoint(0, 0)), wxPoint(50, 0));

    SendMouse(canvas, wxEVT_LEFT_DOWN, 220, 45);
    EXPECT_EQ(canvas->State().EndPixel(), (MapPixel{270, 45}));
    EXPECT_DOUBLE_EQ(canvas->State().End().latitude, 45.0);
    EXPECT_DOUBLE_EQ(canvas->State().End().longitude, 90.0);
    // Leaving posts the end marker as a pick, at four decimals. The motion at -50,0 unscrolls to
    // pixel 0,0, the map's corner, and posts 90 north 180 west at twelve decimals. Entering posts
    // nothing, so exactly two picks arrive.
    SendMouse(canvas, wxEVT_LEAVE_WINDOW, 0, 0);
    SendMouse(canvas, wxEVT_MOTION, -50, 0);
    SendMouse(canvas, wxEVT_ENTER_WINDOW, 10, 10);
    EXPECT_TRUE(PumpUntil([&] { return posts.picks.size() == 2; }));
    EXPECT_EQ(posts.picks,
              (std::vector<std::string>{"45.0000#90.0000", "90.000000000000#-180.000000000000"}));
    EXPECT_EQ(posts.pickValues, (std::vector<int>{ID_WORLD_MAP, ID_WORLD_MAP}));

    // A left double click: both markers on its pixel, one start point.
    SendMouse(canvas, wxEVT_LEFT_DCLICK, 40, 120);
    // Waiting for the start point also lets any queued picks arrive before the pick lists are
    // read.
    EXPECT_TRUE(PumpUntil([&] { return !posts.startValues.empty(); }));
    PumpFor(50ms);
    // With the scroll still at 50, the click at 40,120 falls on map pixel 90,120.
    EXPECT_EQ(posts.startValues, std::vector<int>{-1});
    EXPECT_EQ(canvas->State().StartPixel(), (MapPixel{90, 120}));
    EXPECT_EQ(canvas->State().EndPixel(), (MapPixel{90, 120}));
    EXPECT_EQ(canvas->State().Route().angle, 0.0);

    // An end at 0,0 and a start at 0,90 lie a quarter circle apart along the equator, which the
    // route gives as a course of 90 degrees.
    canvas->SetEndPoint(0, 0, false);
    canvas->SetStartPoint(0, 90, false);
    canvas->UpdateRoute();
    EXPECT_NEAR(canvas->State().Route().courseDegrees, 90.0, 1e-9);
    // The scroll is undone and the window widened to the whole 360 by 180 picture, so the
    // screenshot shows the full map.
    canvas->Scroll(0, 0);
    host.frame->SetClientSize(360, 180);
    canvas->SetSize(host.frame->GetClientSize());
    PumpFor(100ms);
    const std::string shot = ScreenshotPath("legacy_world_map_canvas");
    EXPECT_TRUE(SaveScreenshot(canvas, shot)) << shot;
}

// A canvas given no picture has no map size.
TEST(LegacyWorldMapCanvas, CanvasWithoutAPicturePicksNothing)
{
    LegacyViewHost host;
    CanvasPosts posts(host.frame);
    auto* canvas = new CWorldMapCanvas(host.frame);
    // Neither the motion nor the direct pixel pick posts a pick, while the right double click
    // still posts its start point. Waiting for that start point makes sure the other posts would
    // have arrived by the time the pick list is checked.
    SendMouse(canvas, wxEVT_MOTION, 10, 10);
    SendMouse(canvas, wxEVT_RIGHT_DCLICK, 10, 10);
    canvas->PostPixelPick(3, 4);
    EXPECT_TRUE(PumpUntil([&] { return !posts.startValues.empty(); }));
    PumpFor(50ms);
    EXPECT_TRUE(posts.picks.empty());
    // Without a scroll, the double click's 10,10 becomes the start pixel unchanged.
    EXPECT_EQ(canvas->State().StartPixel(), (MapPixel{10, 10}));
}

// Restores the program-wide track map state a test changes.
struct TrackMapLabels {
    // The labels are children of the parent window and are destroyed with it. Only the context's
    // pointers to them need undoing.
    explicit TrackMapLabels(wxWindow* parent)
    {
        longitude = new wxStaticText(parent, wxID_ANY, "lon");
        latitude = new wxStaticText(parent, wxID_ANY, "lat");
        TheContext().m_pViewMapLongitudeText = longitude;
        TheContext().m_pViewMapLatitudeText = latitude;
    }
    ~TrackMapLabels()
    {
        // Clearing the pointers, the received position and the background flag lets later tests
        // start from an empty track.
        TheContext().m_pViewMapLongitudeText = nullptr;
        TheContext().m_pViewMapLatitudeText = nullptr;
        SetViewReceivedPosition({});
        SetTrackMapBackgroundDrawn(false);
    }
    wxStaticText* longitude;
    wxStaticText* latitude;
};

// Paints the panel now and waits until the paint is over.
void PaintNow(CTrackMapPanel* panel)
{
    // Refresh with erasing marks the whole panel for repainting. Update then paints at once, and
    // pumping afterwards handles whatever the paint queued.
    panel->Refresh(true);
    panel->Update();
    PumpFor(30ms);
}

// The track grid is 720 by 360, two pixels per whole degree. Position 0,0 is at (0+180)*2,
// (90-0)*2 = 360,180.
TEST(LegacyTrackMapPanel, EveryPaintAddsTheReceivedPositionToTheTrack)
{
    LegacyViewHost host;
    TrackMapLabels labels(host.frame);
    SetTrackMapBackgroundDrawn(false);
    SetViewReceivedPosition({0.0, 0.0});
    // The extra 40 pixels below the map hold the labels, which are moved to 5 pixels under it.
    host.frame->SetClientSize(kTrackMapWidth, kTrackMapHeight + 40);
    auto* panel = new CTrackMapPanel(host.frame, wxID_ANY, LegacyMapPicture(kTrackMapWidth, kTrackMapHeight),
                                     wxPoint(450, 180));
    labels.longitude->Move(0, kTrackMapHeight + 5);
    labels.latitude->Move(200, kTrackMapHeight + 5);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Track().Points().empty(); }));
    // The first paint cleared the track, then drew the received position.
    EXPECT_TRUE(TrackMapBackgroundDrawn());
    EXPECT_EQ(panel->Track().Points().front(), (MapPixel{360, 180}));
    EXPECT_EQ(labels.longitude->GetLabel(), "0.000000");
    EXPECT_EQ(labels.latitude->GetLabel(), "0.000000");

    SetViewReceivedPosition({-10.2, 45.9});
    const std::size_t before = panel->Track().Points().size();
    // The show-position command, processed on the panel, leads to a paint that appends the
    // received position.
    wxCommandEvent show(wxEVT_MENU, ID_SHOW_MAP_POSITION);
    panel->ProcessWindowEvent(show);
    ASSERT_TRUE(PumpUntil([&] { return panel->Track().Points().size() > before; }));
    // The position is given longitude first. Degrees are cut to whole numbers: -10.2 becomes -10,
    // so x = 170*2 = 340, and 45.9 becomes 45, so y = 45*2 = 90. The labels still show six
    // decimals of the exact values.
    EXPECT_EQ(panel->Track().Points().back(), (MapPixel{340, 90}));
    EXPECT_EQ(labels.longitude->GetLabel(), "-10.200000");
    EXPECT_EQ(labels.latitude->GetLabel(), "45.900000");
    SetViewReceivedPosition({3.0, 20.0});
    PaintNow(panel);
    const std::string shot = ScreenshotPath("legacy_track_map");
    EXPECT_TRUE(SaveScreenshot(host.frame, shot)) << shot;

    // A refreshed map restarts the track; the labels read the cleared text
    // only until the point is drawn.
    SetTrackMapBackgroundDrawn(false);
    // The labels switch to the cleared text before the next paint draws a point.
    panel->ResetTrack();
    EXPECT_EQ(labels.longitude->GetLabel(), kTrackClearedLabel);
    EXPECT_EQ(labels.latitude->GetLabel(), kTrackClearedLabel);
    PaintNow(panel);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Track().Points().empty(); }));
    // After the reset, the first point is the 3,20 position set earlier: (183*2, 70*2) = 366,140.
    EXPECT_EQ(panel->Track().Points().front(), (MapPixel{366, 140}));

    // Without labels nothing breaks.
    TheContext().m_pViewMapLongitudeText = nullptr;
    // Painting with both pointers null must not touch the labels, and a reset still empties the
    // track.
    TheContext().m_pViewMapLatitudeText = nullptr;
    PaintNow(panel);
    panel->ResetTrack();
    EXPECT_TRUE(panel->Track().Points().empty());
}

// The override records each forwarded event type, showing which mouse events the control's
// dispatch hands on and in what order.
struct CountingMouseForward : CMouseForwardTreeCtrl {
    using CMouseForwardTreeCtrl::CMouseForwardTreeCtrl;
    void OnForwardedMouse(wxMouseEvent& event) override { kinds.push_back(event.GetEventType()); }
    std::vector<wxEventType> kinds;
};

struct CountingCharForward : CCharForwardCtrl {
    using CCharForwardCtrl::CCharForwardCtrl;
    void OnForwardedChar(wxKeyEvent& event) override { codes.push_back(event.GetKeyCode()); }
    std::vector<int> codes;
};

// Each of the 13 mouse types is forwarded once, in the order it was sent.
TEST(LegacyForwardingControls, EveryMouseAndCharacterEventReachesTheOverride)
{
    LegacyViewHost host;
    auto* mouse = new CountingMouseForward(host.frame);
    const std::vector<wxEventType> types = {wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,     wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                                            wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,    wxEVT_MOTION,      wxEVT_LEFT_DCLICK,
                                            wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK, wxEVT_LEAVE_WINDOW,
                                            wxEVT_ENTER_WINDOW, wxEVT_MOUSEWHEEL};
    for (wxEventType type : types)
        SendMouse(mouse, type, 1, 1);
    EXPECT_EQ(mouse->kinds, types);

    auto* text = new CountingCharForward(host.frame);
    for (int code : std::initializer_list<int>{'a', 'Z', WXK_RETURN}) {
        wxKeyEvent key(wxEVT_CHAR);
        // The key code is set directly, since a synthetic wxKeyEvent starts with none.
        key.m_keyCode = code;
        key.SetEventObject(text);
        text->ProcessWindowEvent(key);
    }
    EXPECT_EQ(text->codes, (std::vector<int>{'a', 'Z', WXK_RETURN}));
    // The default operation passes the character on to the text control.
    auto* plain = new CCharForwardCtrl(host.frame);
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = 'q';
    key.SetEventObject(plain);
    plain->ProcessWindowEvent(key);
    // ProcessWindowEvent handles the event synchronously, so the skip flag set by the default
    // operation can be read right after the call.
    EXPECT_TRUE(key.GetSkipped());
}

} // namespace
