// The pictures of the help book: each test sets a window up as a page of the
// book shows it, checks that it shows what the page says, waits until the
// screen shows that too, and saves the part of the screen that matters. With
// QUARN_HELP_PICTURES naming a folder (scripts/help-pictures.sh sets it) the
// pictures go there under the names the pages use; without it they go to the
// usual screenshot folder and the tests run as any other window tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "Connection.h"
#include "ConnectionDlg.h"
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "ControlInput.h"
#include "DataForwardDlg.h"
#include "GPSSimContext.h"
#include "GPSSimMainFrame.h"
#include "GuiPixels.h"
#include "GuiTestHarness.h"
#include "LogLoadThread.h"
#include "QuickStart.h"
#include "SelectNmeaSentencesDlg.h"
#include "SenderOpArea.h"
#include "TextFormat.h"
#include "ToolDialogRules.h"
#include "ui/GPSSimulationPanel.h"
#include "ui/LogPlaybackPanel.h"
#include "ui/PlotWindow.h"
#include "ui/WorldMapCtrl.h"

using namespace std::chrono_literals;

namespace help_pictures {

// Where a picture of the book goes: the folder QUARN_HELP_PICTURES names,
// or the screenshot folder.
std::string PicturePath(const std::string& name)
{
    const char* folder = std::getenv("QUARN_HELP_PICTURES");
    if (folder && *folder)
        return (std::filesystem::path(folder) / (name + ".png")).string();
    return ScreenshotPath("help-" + name);
}

// What a picture must show, looked at in what the screen shows of its
// window: the drawing's own look, which a window not drawn yet cannot have.
using Shows = std::function<bool(const wxImage& shown)>;

// What a picture waits for: the look the page speaks of, named for the
// message of a picture that never came, and how long it waits.
struct Awaited {
    std::string what;
    Shows shows;
    // A window that changes by itself meanwhile (a running simulation's,
    // every second) is pictured as soon as it shows what the page says:
    // two pictures of it in a row may never be the same. Any other waits
    // until two in a row are the same as well, so that a window still being
    // drawn (a check box turning blue, say) is not pictured.
    bool windowRuns = false;
    std::chrono::milliseconds deadline{5000};
};

// Waits until the screen shows window as the page says; saves that
// picture, or the part of it that area covers, and reads the file back: it
// holds the picture that was checked.
void SavePictureWhen(wxWindow& window, const std::string& name, const Awaited& awaited,
                     const std::optional<wxRect>& area = std::nullopt)
{
    wxImage shown;
    const bool met = PumpUntil(
        [&] {
            wxImage now;
            if (!CaptureShown(window, now))
                return false;
            const bool settled = awaited.windowRuns ||
                                 (shown.IsOk() && now.GetSize() == shown.GetSize() &&
                                  std::equal(now.GetData(), now.GetData() + now.GetWidth() * now.GetHeight() * 3,
                                             shown.GetData()));
            shown = now;
            return settled && awaited.shows(shown);
        },
        awaited.deadline);
    EXPECT_TRUE(met) << name << ": waited " << awaited.deadline.count() << " ms for " << awaited.what
                     << (awaited.windowRuns ? "" : ", twice the same") << " on the screen";
    ASSERT_TRUE(shown.IsOk()) << name;
    wxRect part = area.value_or(wxRect(wxPoint(0, 0), shown.GetSize()));
    part.Intersect(wxRect(wxPoint(0, 0), shown.GetSize()));
    const wxImage picture = shown.GetSubImage(part);
    const std::string path = PicturePath(name);
    ASSERT_TRUE(SavePicture(picture, path)) << name;
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG)) << name;
    EXPECT_TRUE(SamePicture(wxBitmap(saved), wxBitmap(picture))) << name << ": the file holds another picture";
}

// A control's text is drawn: some dark pixels on it, where one not drawn
// yet may be dark all over.
bool TextDrawn(const wxImage& shown, const wxRect& part)
{
    const int dark = CountPixels(shown, part, Dark);
    return dark > 20 && dark < part.GetWidth() * part.GetHeight() / 3;
}

// Each check box or radio button shows the theme's blue exactly when it is
// set (not while the toolkit still animates the change).
template <typename Control>
bool BoxesShownAsSet(const wxImage& shown, wxWindow& window, const std::vector<Control*>& boxes)
{
    return std::all_of(boxes.begin(), boxes.end(), [&](Control* box) {
        return (CountPixels(shown, PartOf(window, *box), ThemeBlue) > 20) == box->GetValue();
    });
}

// Whether the part shows every opaque pixel of bitmap (centred in it, as a
// picture control draws it).
bool ShowsBitmap(const wxImage& shown, const wxRect& part, const wxBitmap& bitmap)
{
    const wxImage expected = bitmap.ConvertToImage();
    const wxPoint at(part.x + (part.width - expected.GetWidth()) / 2, part.y + (part.height - expected.GetHeight()) / 2);
    if (!wxRect(wxPoint(0, 0), shown.GetSize()).Contains(wxRect(at, expected.GetSize())))
        return false;
    for (int y = 0; y < expected.GetHeight(); ++y)
        for (int x = 0; x < expected.GetWidth(); ++x) {
            if (expected.HasAlpha() && expected.GetAlpha(x, y) != 255)
                continue;
            if (shown.GetRed(at.x + x, at.y + y) != expected.GetRed(x, y) ||
                shown.GetGreen(at.x + x, at.y + y) != expected.GetGreen(x, y) ||
                shown.GetBlue(at.x + x, at.y + y) != expected.GetBlue(x, y))
                return false;
        }
    return true;
}

// A short journey as a receiver logs it: RMC lines going north-east, with a
// GGA line after each.
std::string JourneyLog()
{
    std::string log;
    for (int i = 0; i < 40; ++i) {
        const std::string time = StringFormat("1200%02d.00", i);
        const std::string rmc = StringFormat("GPRMC,%s,A,51%07.4f,N,000%07.4f,W,21.0,45.0,140526,,,A", time.c_str(),
                                             30.0 + i * 0.35, 40.0 - i * 0.5);
        const std::string gga =
            StringFormat("GPGGA,%s,5130.0000,N,00007.0000,W,1,08,0.9,45.0,M,47.0,M,,", time.c_str());
        for (const std::string& body : {rmc, gga})
            log += "$" + body + ComputeNmeaChecksum(body) + "\r\n";
    }
    return log;
}

class HelpPicturesGui : public ::testing::Test {
protected:
    // The main window, at a size a picture of its parts can be read at; it
    // loads the program's pictures, which the dialogs show too.
    void SetUp() override
    {
        m_frame = new CGPSSimMainFrame(nullptr, wxID_ANY, TheContext().GetTitle(), wxDefaultPosition, wxDefaultSize,
                                       QuickStart());
        m_frame->Show();
        m_frame->SetSize(wxSize(1150, 760));
    }

    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        EXPECT_TRUE(PumpUntil([this] { return !m_frame; }));
    }

    // A disconnected TCP server whose workspace is open in the main window.
    CConnWorkspaceFrame& MainWindowWithWorkspace(const wxSize& frameSize = wxSize(1150, 760))
    {
        m_frame->SetSize(frameSize);
        auto connection = std::make_unique<CConnection>("MyServer");
        connection->m_nType = CONN_TCP_SERVER;
        connection->m_sServerIp = "127.0.0.1";
        connection->m_sPort = "9090";
        connection->m_sCaption = MakeConnectionCaption(*connection);
        connection->m_oSentences.m_bGga = true;
        connection->m_oSentences.m_bVtg = true;
        CConnection* stored = m_frame->AddConnectionToList(std::move(connection));
        m_frame->GetConnectionTree()->AddConnection(stored);
        CConnWorkspaceFrame* workspace = m_frame->OpenWorkspace(stored, false);
        EXPECT_NE(workspace, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return workspace && workspace->IsShownOnScreen(); }, 5000ms))
            << "waited 5 s for the workspace shown";
        return *workspace;
    }

    wxWeakRef<CGPSSimMainFrame> m_frame;
};

TEST_F(HelpPicturesGui, ConnectionDialogSetUpForATcpServer)
{
    CConnectionDlg dialog(m_frame, nullptr, {});
    ShowModalAndDo(dialog, [&](wxDialog&) {
        dialog.m_oNameText->ChangeValue("MyServer");
        Click(dialog.m_oNetworkRadio);
        Click(dialog.m_oServerRadio);
        Click(dialog.m_oTcpRadio);
        dialog.m_oPortSpin->SetValue(9090);
        // What the getting-started page tells the reader to press.
        EXPECT_EQ(dialog.m_oActionButton->GetLabel(), "Start Server");
        EXPECT_FALSE(dialog.m_oIpText->IsEnabled());
        // The network page's picture, and the button's label.
        const wxBitmap& network = TheContext().GetBitmap("tcpip_udp_conn_115x145");
        const std::vector<wxRadioButton*> radios = {dialog.m_oSerialRadio, dialog.m_oNetworkRadio,
                                                    dialog.m_oClientRadio, dialog.m_oServerRadio,
                                                    dialog.m_oTcpRadio, dialog.m_oUdpRadio};
        SavePictureWhen(dialog, "start-tcp-server",
                        {"the network picture, the button's label and the radio buttons as set",
                         [&](const wxImage& shown) {
                             return ShowsBitmap(shown, PartOf(dialog, *dialog.m_oSideBitmap), network) &&
                                    TextDrawn(shown, PartOf(dialog, *dialog.m_oActionButton)) &&
                                    BoxesShownAsSet(shown, dialog, radios);
                         }});
        dialog.EndModal(wxID_CANCEL);
    });
}

TEST_F(HelpPicturesGui, SimulationRunningOnARouteOfTheMap)
{
    // Tall enough for the settings, the map and the output page's lines.
    CConnWorkspaceFrame& workspace = MainWindowWithWorkspace(wxSize(1150, 1000));
    CGPSSimulationPanel& panel = *workspace.m_oSimulationPanel;
    ASSERT_NE(panel.m_oWorldMap, nullptr);
    CWorldMapCtrl& map = *panel.m_oWorldMap;
    wxWindow& mapArea = *map.GetParent();
    // The map stands below the settings in a workspace of this width, at
    // its picture's size.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return map.GetSize() == wxSize(483, 239) &&
                   mapArea.GetScreenPosition().y > panel.m_oStartStopButton->GetScreenRect().GetBottom();
        },
        5000ms))
        << "waited 5 s for the map laid out below the settings";
    // London to Cairo, as a double click and a click on the map set them.
    map.SetStartPoint(51.5, -0.12, false);
    map.SetEndPoint(30.04, 31.24, false);
    panel.TakeMapStartPoint();
    panel.TakeMapEndPoint();
    Choose(m_frame->GetGpsQualityChoice(), "GPS fix");
    // 60 mph: a speed a reader recognises.
    panel.m_oSpeedSlider->SetValue(60);
    wxScrollEvent slide(wxEVT_SCROLL_CHANGED, ID_SIM_SPEED_SLIDER, 60);
    slide.SetEventObject(panel.m_oSpeedSlider);
    panel.m_oSpeedSlider->GetEventHandler()->ProcessEvent(slide);

    ASSERT_TRUE(ClickButton(panel, ID_SIM_START_STOP_BUTTON));
    EXPECT_EQ(panel.m_oStartStopButton->GetLabel(), kStopSimulationLabel);
    ASSERT_TRUE(PumpUntil([&] { return workspace.m_oOutputTextCtrl->GetValue().Freq('\n') >= 6; }, 10000ms))
        << "waited 10 s for six lines on the output page";
    const std::string page = Utf8(workspace.m_oOutputTextCtrl->GetValue());
    EXPECT_NE(page.find("$GPRMC,"), std::string::npos) << page;
    // The quality chosen on the toolbar is GGA's sixth field.
    const std::size_t gga = page.find("$GPGGA,");
    ASSERT_NE(gga, std::string::npos) << page;
    std::vector<std::string> fields;
    for (std::size_t at = gga, comma; (comma = page.find(',', at)) != std::string::npos && fields.size() < 7;
         at = comma + 1)
        fields.push_back(page.substr(at, comma - at));
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[6], "1");

    // The lines of the output page, and the button that stops, while the
    // simulation goes on.
    SavePictureWhen(workspace, "start-simulation",
                    {"six lines on the output page and the Stop button's label",
                     [&](const wxImage& shown) {
                         return RowBands(shown, PartOf(workspace, *workspace.m_oOutputTextCtrl), Dark) >= 6 &&
                                TextDrawn(shown, PartOf(workspace, *panel.m_oStartStopButton));
                     },
                     true, 10000ms});
    // The sender area scrolled down to the map: the route and its two ends
    // on the map, shown at its picture's size, are a few pixels of the
    // picture.
    CSenderOpAreaScrolledWnd& area = *workspace.m_oSenderOpAreaScrolledWnd;
    int unit = 0;
    area.GetScrollPixelsPerUnit(nullptr, &unit);
    if (unit > 0)
        area.Scroll(-1, area.CalcUnscrolledPosition(area.ScreenToClient(mapArea.GetScreenPosition())).y / unit);
    const wxImage satellite = TheContext().GetBitmap("worldmap_satellite_483x239").ConvertToImage();
    SavePictureWhen(mapArea, "map-route",
                    {"the whole map in view with the route drawn on it",
                     [&](const wxImage& shown) {
                         const wxRect view(area.ClientToScreen(wxPoint(0, 0)), area.GetClientSize());
                         const wxRect part = PartOf(mapArea, map);
                         const int differ = PixelsDiffering(shown, part, satellite);
                         return view.Contains(map.GetScreenRect()) && map.GetSize() == wxSize(483, 239) &&
                                differ >= 100 && differ < part.GetWidth() * part.GetHeight() / 50;
                     },
                     true, 10000ms});
    ASSERT_TRUE(ClickButton(panel, ID_SIM_START_STOP_BUTTON));
}

TEST_F(HelpPicturesGui, SentenceSelection)
{
    SentenceSelection selection;
    selection.m_bRmc = true;
    selection.m_bGga = true;
    selection.m_bVtg = true;
    CSelectNmeaSentencesDlg dialog(m_frame, selection, "MyServer");
    ShowModalAndDo(dialog, [&](wxDialog&) {
        const std::vector<wxCheckBox*> boxes(dialog.m_aSentenceBoxes.begin(), dialog.m_aSentenceBoxes.end());
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](wxCheckBox* box) { return box->IsChecked(); }), 3);
        SavePictureWhen(dialog, "sentences-select",
                        {"the three sentences' boxes checked, the others not",
                         [&](const wxImage& shown) { return BoxesShownAsSet(shown, dialog, boxes); }});
        dialog.EndModal(wxID_CANCEL);
    });
}

TEST_F(HelpPicturesGui, LoadedLogWithItsTrack)
{
    {
        std::ofstream file("journey.nmea", std::ios::binary);
        file << JourneyLog();
    }
    // Tall enough for the whole panel above the output page.
    CConnWorkspaceFrame& workspace = MainWindowWithWorkspace(wxSize(1150, 1000));
    Click(workspace.m_oPlaybackModeRadio);
    CLogPlaybackPanel& panel = *workspace.m_oPlaybackPanel;
    ASSERT_TRUE(panel.UseFile("journey.nmea"));
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
    ASSERT_TRUE(PumpUntil([&] { return panel.m_oLoadButton->GetLabel() == kUnloadFileLabel; }, 10000ms));
    // The two sides of the panel, without the room the workspace leaves:
    // the track on the plot, and the button that unloads.
    wxRect area;
    for (wxWindow* side : {panel.m_oPathText->GetParent(), panel.m_oPlayButton->GetParent(),
                           static_cast<wxWindow*>(panel.m_oPlot)->GetParent()->GetParent()})
        area = area.IsEmpty() ? PartOf(panel, *side) : area.Union(PartOf(panel, *side));
    area.Inflate(4);
    SavePictureWhen(panel, "playback-plot",
                    {"the track on the plot and the Unload File label",
                     [&](const wxImage& shown) {
                         return CountPixels(shown, PartOf(panel, *panel.m_oPlot), TrackBlue) > 100 &&
                                TextDrawn(shown, PartOf(panel, *panel.m_oLoadButton));
                     }},
                    area);
}

TEST_F(HelpPicturesGui, ForwardSettings)
{
    std::vector<std::string> captions;
    for (const auto& [name, port] : {std::pair{"Boat", 3}, std::pair{"Plotter", 4}, std::pair{"Logger", 5}}) {
        CConnection connection(name);
        connection.m_nType = CONN_SERIAL;
        connection.m_nComPort = port;
        captions.push_back(MakeConnectionCaption(connection));
    }
    DataMuxSettings settings;
    CForwardHistory history;
    CDataForwardDlg dialog(m_frame, captions, settings, history);
    ShowModalAndDo(dialog, [&](wxDialog&) {
        Click(dialog.m_aSentenceBoxes[0], true);
        Click(dialog.m_aSentenceBoxes[3], true);
        for (unsigned entry = 0; entry < dialog.m_oConnectionList->GetCount(); ++entry)
            dialog.m_oConnectionList->Check(entry, true);
        // The two sentences and both destinations checked.
        const std::vector<wxCheckBox*> boxes(dialog.m_aSentenceBoxes.begin(), dialog.m_aSentenceBoxes.end());
        SavePictureWhen(dialog, "routing-forward",
                        {"the two sentences' boxes and the destinations checked", [&](const wxImage& shown) {
                             return BoxesShownAsSet(shown, dialog, boxes) &&
                                    CountPixels(shown, PartOf(dialog, *dialog.m_oConnectionList), ThemeBlue) > 40;
                         }});
        dialog.EndModal(wxID_CANCEL);
    });
}

} // namespace help_pictures
