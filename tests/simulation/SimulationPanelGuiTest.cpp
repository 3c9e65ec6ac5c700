// The simulation panel on a real display, inside a real workspace window
// whose connection is a TCP client of a server on 127.0.0.1: the controls
// and their speeds, the world map under synthetic mouse events, the Set
// Positions and satellites dialogs driven through their controls, and runs
// started and stopped from the button, checked at the server.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "ClientConnect.h"
#include "GPSSimMainFrame.h"
#include "GreatCircle.h"
#include "NmeaParser.h"
#include "NmeaText.h"
#include "SimulationEngine.h"
#include "SimulationTestSupport.h"
#include "TextFormat.h"
#include "WorkspaceGuiFixture.h"
#include "ui/GPSSimulationPanel.h"
#include "ui/SatellitesDopDlg.h"
#include "ui/SetPositionsDlg.h"
#include "ui/WorldMapCtrl.h"

using namespace workspace_test;

namespace {

// The display text of a position text with the degree sign.
wxString Dms(const char* degrees, const char* rest)
{
    return wxString::FromUTF8(degrees) + wxString::FromUTF8("\xC2\xBA") + wxString::FromUTF8(rest);
}

// A slider moved by the user to a value, with its scroll event.
void Slide(wxSlider* slider, int value)
{
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBRELEASE, slider->GetId(), value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// Types the text into the field one character at a time, as a user does,
// letting the field's filter act after each.
void Type(wxTextCtrl* field, const std::string& text)
{
    for (char c : text) {
        field->SetInsertionPointEnd();
        field->WriteText(wxString(c));
        PumpFor(30ms);
    }
}

// The lines of the bytes, each with its CR LF.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", from)) {
        lines.push_back(bytes.substr(from, end + 2 - from));
        from = end + 2;
    }
    return lines;
}

// The position of an RMC sentence.
GeoPoint RmcPosition(const std::string& line)
{
    const std::vector<std::string> f = SentenceFields(line);
    auto degrees = [](const std::string& value, const std::string& hemisphere) {
        const double number = TextToDouble(value.c_str());
        const double whole = std::floor(number / 100.0);
        const double result = whole + (number - whole * 100.0) / 60.0;
        return hemisphere == "S" || hemisphere == "W" ? -result : result;
    };
    return {degrees(f.at(5), f.at(6)), degrees(f.at(3), f.at(4))};
}

class SimulationPanelGui : public WorkspaceGui {
protected:
    void SetUp() override
    {
        WorkspaceGui::SetUp();
        TheContext().SatelliteDop().Update([](SatelliteDopSettings& settings) { settings = {}; });
    }

    // A workspace on a TCP client connection that sends RMC and GGA, in the
    // "Map" mode.
    CGPSSimulationPanel& OpenPanel()
    {
        TcpClient();
        m_connection.m_oSentences.m_bRmc = true;
        m_connection.m_oSentences.m_bGga = true;
        CConnWorkspaceFrame& workspace = Open();
        CGPSSimulationPanel& panel = *workspace.m_oSimulationPanel;
        PumpUntil([&] { return panel.IsShownOnScreen(); });
        PumpFor(100ms);
        // Picks and marker reports, seen on their way up.
        wxWindow* pickReceiver = panel.m_oWorldMap->GetParent();
        pickReceiver->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            m_picks.push_back(Utf8(event.GetString()));
            event.Skip();
        }, ID_MAP_PICK);
        for (int id : {ID_MAP_START_POINT, ID_MAP_END_POINT})
            pickReceiver->GetParent()->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
                m_markers.push_back(event.GetId());
                event.Skip();
            }, id);
        return panel;
    }
    CGPSSimulationPanel& Sim() { return *m_workspace->m_oSimulationPanel; }

    void Mouse(const wxEventType& type, int x, int y, bool leftDown = false)
    {
        CWorldMapCtrl* map = Sim().m_oWorldMap;
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = leftDown;
        event.SetEventObject(map);
        map->GetEventHandler()->ProcessEvent(event);
    }
    void LeftDoubleClick(int x, int y)
    {
        Mouse(wxEVT_LEFT_DOWN, x, y, true);
        Mouse(wxEVT_LEFT_UP, x, y);
        Mouse(wxEVT_LEFT_DCLICK, x, y, true);
        Mouse(wxEVT_LEFT_UP, x, y);
    }
    void LeftClick(int x, int y)
    {
        Mouse(wxEVT_LEFT_DOWN, x, y, true);
        Mouse(wxEVT_LEFT_UP, x, y);
    }

    bool StartStop() { return ClickButton(Sim(), ID_SIM_START_STOP_BUTTON); }
    wxString ButtonLabel() { return Sim().m_oStartStopButton->GetLabel(); }
    std::vector<std::string> ServerLines() { return Lines(m_serverBytes); }
    // Lines received so far of one kind ("$GPRMC").
    std::vector<std::string> ServerLines(const std::string& kind)
    {
        std::vector<std::string> found;
        for (const std::string& line : ServerLines())
            if (line.rfind(kind, 0) == 0)
                found.push_back(line);
        return found;
    }
    // Handles events for the time, then takes everything the server has.
    void Gather(std::chrono::milliseconds duration)
    {
        PumpFor(duration);
        for (std::string got = m_server->Receive(0); !got.empty(); got = m_server->Receive(0))
            m_serverBytes += got;
    }
    // Takes what was on its way to the server until nothing more comes,
    // then true when nothing arrives in the next 300 ms either.
    bool NothingFollows()
    {
        std::size_t arrived = 0;
        do {
            arrived = m_serverBytes.size();
            Gather(100ms);
        } while (m_serverBytes.size() != arrived);
        Gather(300ms);
        return m_serverBytes.size() == arrived;
    }
    // Waits while the server gathers until the condition holds.
    bool GatherUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10000ms)
    {
        return PumpUntil(
            [&] {
                m_serverBytes += m_server->Receive(0);
                return done();
            },
            timeout);
    }

    std::vector<std::string> m_picks;
    std::vector<int> m_markers;
};

} // namespace

TEST_F(SimulationPanelGui, ANewPanelShowsItsStartValues)
{
    CGPSSimulationPanel& panel = OpenPanel();
    EXPECT_TRUE(m_workspace->m_oMapModeRadio->GetValue());
    EXPECT_TRUE(panel.IsShown());

    EXPECT_EQ(panel.m_oSpeedSlider->GetMin(), 0);
    EXPECT_EQ(panel.m_oSpeedSlider->GetMax(), 3000);
    EXPECT_EQ(panel.m_oSpeedSlider->GetValue(), 1500);
    EXPECT_EQ(panel.m_oSpeedValueLabel->GetLabel(), "1500 mph");
    EXPECT_EQ(panel.m_oKnotsLabel->GetLabel(), "1303.46 knots");
    EXPECT_TRUE(panel.m_oMphRadio->GetValue());
    EXPECT_TRUE(panel.m_oHighSpeedCheck->GetValue());
    EXPECT_FALSE(panel.m_oManualSpeedCheck->GetValue());
    EXPECT_FALSE(panel.m_oManualSpeedText->IsEnabled());
    EXPECT_EQ(panel.m_oManualSpeedText->GetValue(), "40.00");
    EXPECT_EQ(panel.m_oPeriodSlider->GetValue(), 1000);
    EXPECT_EQ(panel.m_oPeriodLabel->GetLabel(), "1000 msec");
    EXPECT_DOUBLE_EQ(panel.m_oAltitudeSpin->GetValue(), 100.0);
    EXPECT_DOUBLE_EQ(panel.m_oGeoidSpin->GetValue(), -34.0);
    EXPECT_TRUE(panel.m_oTrackingCheck->GetValue());
    EXPECT_FALSE(panel.m_oGsvCheck->GetValue());
    EXPECT_FALSE(panel.m_oGsaCheck->GetValue());
    EXPECT_TRUE(panel.m_oDecimalsRadio->GetValue());
    EXPECT_TRUE(panel.m_oSatelliteMapRadio->GetValue());
    EXPECT_EQ(ButtonLabel(), kStartSimulationLabel);
    ASSERT_NE(panel.m_oWorldMap, nullptr);
    EXPECT_EQ(panel.m_oWorldMap->GetSize(), wxSize(483, 239));

    const SimulationInputs inputs = panel.GetInputs();
    EXPECT_DOUBLE_EQ(inputs.speedMph, 1500.0);
    EXPECT_EQ(inputs.knotsText, "1303.46");
    EXPECT_TRUE(inputs.sendToConnection);

    // The map's first paint posts the zero pick, which the labels show.
    ASSERT_TRUE(PumpUntil([&] { return panel.m_oLatitudeValue->GetLabel() != "0000000000"; }));
    EXPECT_EQ(panel.m_oLatitudeValue->GetLabel(), Dms("0", " 0' 0\" N"));
    EXPECT_EQ(panel.m_oLongitudeValue->GetLabel(), Dms("0", " 0' 0\" E"));
    EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("simulation-panel-new")));
    EXPECT_TRUE(Dialogs().Records().empty());
}

TEST_F(SimulationPanelGui, SpeedUnitsRangeAndManualSpeed)
{
    CGPSSimulationPanel& panel = OpenPanel();
    const struct {
        std::function<void()> change;
        const char* value;
        const char* knots;
        double mph;
    } steps[] = {
        {[&] { Click(panel.m_oKphRadio); }, "1500 kph", "809.94 knots", 932.0564},
        {[&] { Click(panel.m_oKnotsRadio); }, "1500 knots", "1500.00 knots", 1726.1685},
        {[&] { Slide(panel.m_oSpeedSlider, 2999); }, "2999 knots", "2999.00 knots", 3451.1862},
        // Clamped by "High" off, the speed is what the slider now shows.
        {[&] { Click(panel.m_oHighSpeedCheck, false); }, "10 knots", "10.00 knots", 11.50779},
        {[&] { Click(panel.m_oMphRadio); }, "10 mph", "8.69 knots", 10.0},
        {[&] { Click(panel.m_oHighSpeedCheck, true); }, "1500 mph", "1303.46 knots", 1500.0},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(panel.m_oSpeedValueLabel->GetLabel(), step.value);
        EXPECT_EQ(panel.m_oKnotsLabel->GetLabel(), step.knots);
        const SimulationInputs inputs = panel.GetInputs();
        EXPECT_NEAR(inputs.speedMph, step.mph, 1e-3) << step.value;
        EXPECT_EQ(inputs.knotsText + " knots", step.knots);
    }
    EXPECT_EQ(panel.m_oSpeedSlider->GetMax(), 3000);

    // Manual speed: the field opens, keeps only digits and full stops, and
    // its value goes to the simulation; switched off, the slider's speed
    // comes back.
    Click(panel.m_oManualSpeedCheck, true);
    EXPECT_TRUE(panel.m_oManualSpeedText->IsEnabled());
    panel.m_oManualSpeedText->ChangeValue("");
    Type(panel.m_oManualSpeedText, "5a5.5");
    EXPECT_EQ(panel.m_oManualSpeedText->GetValue(), "55.5");
    EXPECT_TRUE(panel.GetInputs().manualSpeed);
    EXPECT_EQ(panel.GetInputs().manualSpeedText, "55.5");
    panel.m_oManualSpeedText->ChangeValue("");
    Type(panel.m_oManualSpeedText, "123456789");
    EXPECT_EQ(panel.m_oManualSpeedText->GetValue(), "12345678");
    Click(panel.m_oManualSpeedCheck, false);
    EXPECT_FALSE(panel.m_oManualSpeedText->IsEnabled());
    EXPECT_FALSE(panel.GetInputs().manualSpeed);
    EXPECT_EQ(panel.m_oKnotsLabel->GetLabel(), "1303.46 knots");

    // The period follows its slider, also for a running simulation.
    Slide(panel.m_oPeriodSlider, 250);
    EXPECT_EQ(panel.m_oPeriodLabel->GetLabel(), "250 msec");
    EXPECT_EQ(panel.GetInputs().periodMs, 250);
}

TEST_F(SimulationPanelGui, MouseOnTheMapPicksAndPlacesTheMarkers)
{
    CGPSSimulationPanel& panel = OpenPanel();
    m_picks.clear();

    Mouse(wxEVT_MOTION, 241, 119);
    Mouse(wxEVT_MOTION, 0, 0);
    Mouse(wxEVT_MOTION, 482, 238);
    Mouse(wxEVT_MOTION, 300, 100, true); // dragging picks nothing
    Mouse(wxEVT_LEAVE_WINDOW, 10, 10);
    PumpFor(100ms);
    EXPECT_EQ(m_picks, (std::vector<std::string>{"0.376569037657#-0.372670807453", "90.000000000000#-180.000000000000",
                                                  "-89.246861924686#179.254658385093", "0.0000#0.0000"}));
    EXPECT_EQ(panel.m_oLatitudeValue->GetLabel(), Dms("0", " 0' 0\" N"));
    EXPECT_TRUE(m_markers.empty());

    // A left press and release: the end marker twice; the route's end
    // follows.
    m_picks.clear();
    LeftClick(100, 50);
    Mouse(wxEVT_LEAVE_WINDOW, 100, 50);
    PumpFor(100ms);
    EXPECT_EQ(m_markers, (std::vector<int>{ID_MAP_END_POINT, ID_MAP_END_POINT}));
    EXPECT_EQ(m_picks, std::vector<std::string>{"52.3431#-105.4658"});
    EXPECT_EQ(StringFormat("%4.12lf", panel.GetEndLatLon().latitude), "52.343096234310");
    EXPECT_EQ(StringFormat("%4.12lf", panel.GetEndLatLon().longitude), "-105.465838509317");
    EXPECT_EQ(panel.GetStartLatLon().latitude, 0.0);
    EXPECT_EQ(panel.m_oLatitudeValue->GetLabel(), Dms("52", " 20' 35\" N"));
    EXPECT_EQ(panel.m_oLongitudeValue->GetLabel(), Dms("105", " 27' 56\" W")) << "the leave pick's four decimals";

    // A right double click moves the start only.
    m_markers.clear();
    Mouse(wxEVT_RIGHT_DOWN, 150, 60);
    Mouse(wxEVT_RIGHT_UP, 150, 60);
    Mouse(wxEVT_RIGHT_DCLICK, 150, 60);
    Mouse(wxEVT_RIGHT_UP, 150, 60);
    Mouse(wxEVT_MOUSEWHEEL, 150, 60);
    PumpFor(100ms);
    EXPECT_EQ(m_markers, std::vector<int>{ID_MAP_START_POINT});
    EXPECT_EQ(panel.m_oWorldMap->State().StartPixel(), (MapPixel{150, 60}));
    EXPECT_EQ(panel.m_oWorldMap->State().EndPixel(), (MapPixel{100, 50}));
    EXPECT_DOUBLE_EQ(panel.GetStartLatLon().latitude, MarkerPixelToLatLon(150, 60).latitude);

    // A left double click places both.
    m_markers.clear();
    LeftDoubleClick(200, 70);
    PumpFor(100ms);
    EXPECT_EQ(m_markers, (std::vector<int>{ID_MAP_END_POINT, ID_MAP_END_POINT, ID_MAP_END_POINT, ID_MAP_START_POINT,
                                           ID_MAP_END_POINT}));
    EXPECT_DOUBLE_EQ(panel.GetStartLatLon().longitude, MarkerPixelToLatLon(200, 70).longitude);
    EXPECT_DOUBLE_EQ(panel.GetEndLatLon().longitude, MarkerPixelToLatLon(200, 70).longitude);

    // The raw map and back.
    Click(panel.m_oRawMapRadio);
    LeftClick(320, 160);
    PumpFor(100ms);
    EXPECT_TRUE(SaveScreenshot(panel.m_oWorldMap->GetParent(), ScreenshotPath("simulation-map-raw-markers")));
    Click(panel.m_oSatelliteMapRadio);
}

TEST_F(SimulationPanelGui, SetPositionsInDecimalsAndInDegreesMinutesAndSeconds)
{
    CGPSSimulationPanel& panel = OpenPanel();

    // Decimal degrees: Sydney to London, the hemispheres by their choices.
    OnNextDialog decimals([](wxDialog& shown) {
        auto& dialog = dynamic_cast<CSetPositionsDecDlg&>(shown);
        EXPECT_EQ(dialog.GetTitle(), "Set Positions");
        EXPECT_EQ(dialog.m_aHemispheres[SLOT_START_LAT]->GetStringSelection(), "N");
        const double values[] = {33.8568, 151.2093, 51.5074, 0.1278};
        for (int slot = 0; slot < SLOT_COUNT; ++slot)
            dialog.m_aMagnitudes[slot]->SetValue(values[slot]);
        Choose(dialog.m_aHemispheres[SLOT_START_LAT], "S");
        Choose(dialog.m_aHemispheres[SLOT_END_LON], "W");
        EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath("set-positions-decimal")));
        ClickButton(dialog, wxID_OK);
    });
    ASSERT_TRUE(ClickButton(panel, ID_SIM_SET_POSITIONS_BUTTON));
    ASSERT_TRUE(decimals.Acted());
    EXPECT_DOUBLE_EQ(panel.GetStartLatLon().latitude, -33.8568);
    EXPECT_DOUBLE_EQ(panel.GetStartLatLon().longitude, 151.2093);
    EXPECT_DOUBLE_EQ(panel.GetEndLatLon().latitude, 51.5074);
    EXPECT_DOUBLE_EQ(panel.GetEndLatLon().longitude, -0.1278);
    EXPECT_EQ(panel.m_oWorldMap->State().StartPixel(), LatLonToPixel(-33.8568, 151.2093));
    EXPECT_EQ(panel.m_oWorldMap->State().EndPixel(), LatLonToPixel(51.5074, -0.1278));
    EXPECT_EQ(panel.m_oLatitudeValue->GetLabel(), "-33.856800000000");
    EXPECT_EQ(panel.m_oLongitudeValue->GetLabel(), "151.209300000000");
    PumpFor(100ms);
    EXPECT_TRUE(SaveScreenshot(panel.m_oWorldMap, ScreenshotPath("simulation-map-set-positions")));

    // Degrees, minutes and seconds: the positions split; OK without a
    // change hands them back at the second.
    Click(panel.m_oDmsRadio);
    OnNextDialog dms([](wxDialog& shown) {
        auto& dialog = dynamic_cast<CSetPositionsDmsDlg&>(shown);
        const struct {
            PositionSlot slot;
            const char* hemisphere;
            int degrees, minutes, seconds;
        } shownValues[] = {{SLOT_START_LAT, "S", 33, 51, 24},
                           {SLOT_START_LON, "E", 151, 12, 33},
                           {SLOT_END_LAT, "N", 51, 30, 26},
                           {SLOT_END_LON, "W", 0, 7, 40}};
        for (const auto& v : shownValues) {
            EXPECT_EQ(dialog.m_aHemispheres[v.slot]->GetStringSelection(), v.hemisphere) << v.slot;
            EXPECT_EQ(dialog.m_aDms[v.slot][0]->GetValue(), v.degrees) << v.slot;
            EXPECT_EQ(dialog.m_aDms[v.slot][1]->GetValue(), v.minutes) << v.slot;
            EXPECT_EQ(dialog.m_aDms[v.slot][2]->GetValue(), v.seconds) << v.slot;
        }
        EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath("set-positions-dms")));
        ClickButton(dialog, wxID_OK);
    });
    ASSERT_TRUE(ClickButton(panel, ID_SIM_SET_POSITIONS_BUTTON));
    ASSERT_TRUE(dms.Acted());
    EXPECT_DOUBLE_EQ(panel.GetStartLatLon().latitude, -33.85666666666667);
    EXPECT_DOUBLE_EQ(panel.GetEndLatLon().longitude, -(7.0 / 60.0 + 40.0 / 3600.0));
    EXPECT_TRUE(MessageBoxesShown().empty());

    // 60 minutes and a latitude past 90 are refused with a box, and the
    // dialog stays open; Cancel then changes nothing.
    const MapPosition before = panel.GetStartLatLon();
    OnNextDialog refused([](wxDialog& shown) {
        auto& dialog = dynamic_cast<CSetPositionsDmsDlg&>(shown);
        dialog.m_aDms[SLOT_START_LAT][1]->SetValue(60);
        ClickButton(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        dialog.m_aDms[SLOT_START_LAT][1]->SetValue(0);
        dialog.m_aDms[SLOT_END_LAT][0]->SetValue(90);
        dialog.m_aDms[SLOT_END_LAT][2]->SetValue(1);
        ClickButton(dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        ClickButton(dialog, wxID_CANCEL);
    });
    ASSERT_TRUE(ClickButton(panel, ID_SIM_SET_POSITIONS_BUTTON));
    ASSERT_TRUE(refused.Acted());
    const DialogRecords boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Start Latitude: minutes and seconds must be between 0 and 59.");
    EXPECT_EQ(boxes[1].text, "End Latitude cannot be more than 90 degrees.");
    EXPECT_EQ(panel.GetStartLatLon().latitude, before.latitude);
    EXPECT_EQ(panel.GetStartLatLon().longitude, before.longitude);
}

TEST_F(SimulationPanelGui, SatellitesSetInTheDialogReachTheServerAsGsvAndGsa)
{
    CGPSSimulationPanel& panel = OpenPanel();

    // Without satellites the boxes refuse.
    Click(panel.m_oGsvCheck, true);
    Click(panel.m_oGsaCheck, true);
    EXPECT_FALSE(panel.m_oGsvCheck->GetValue());
    EXPECT_FALSE(panel.m_oGsaCheck->GetValue());
    ASSERT_EQ(Dialogs().Records().size(), 2u);
    EXPECT_EQ(Dialogs().Records()[0].text, "Please set satellite values to generate $GPGSV sentence.");
    EXPECT_EQ(Dialogs().Records()[1].text, "Please set satellite values to generate $GPGSA sentence.");
    Dialogs().Reset();

    // Cancel writes nothing, but a click on "Automatic" takes effect at
    // once; the close box is refused.
    OnNextDialog cancelled([](wxDialog& shown) {
        auto& dialog = dynamic_cast<CSatellitesDopDlg&>(shown);
        EXPECT_EQ(dialog.GetTitle(), "Satellite Constellation");
        Click(dialog.m_oAutomaticCheck, true);
        EXPECT_FALSE(dialog.m_o2dRadio->IsEnabled());
        EXPECT_TRUE(TheContext().SatelliteDop().Get().m_bAutomatic);
        EXPECT_TRUE(SaveScreenshot(&dialog, ScreenshotPath("satellites-dop-dialog")));
        EXPECT_FALSE(dialog.Close());
        EXPECT_TRUE(dialog.IsModal());
        ClickButton(dialog, wxID_CANCEL);
    });
    ASSERT_TRUE(ClickButton(panel, ID_SIM_SET_SATELLITES_BUTTON));
    ASSERT_TRUE(cancelled.Acted());
    EXPECT_TRUE(TheContext().SatelliteDop().Get().m_bAutomatic);
    EXPECT_FALSE(TheContext().SatelliteDop().Get().AnySatelliteApplied());
    Click(panel.m_oGsvCheck, true);
    EXPECT_FALSE(panel.m_oGsvCheck->GetValue()) << "still no satellites";
    ASSERT_EQ(MessageBoxesShown().size(), 1u);
    EXPECT_EQ(MessageBoxesShown()[0].text, "Please set satellite values to generate $GPGSV sentence.");
    Dialogs().Reset();

    // Rows 2, 5, 9 and 11 with their own values, of which "2D" takes the
    // first three; a letter typed in a field goes.
    OnNextDialog chosen([](wxDialog& shown) {
        auto& dialog = dynamic_cast<CSatellitesDopDlg&>(shown);
        EXPECT_FALSE(dialog.m_oAutomaticCheck->GetValue());
        EXPECT_FALSE(TheContext().SatelliteDop().Get().m_bAutomatic) << "opening clears it";
        for (int row = 0; row < kSatelliteRows; ++row)
            dialog.m_aRows[row].set->SetValue(row == 1 || row == 4 || row == 8 || row == 10);
        dialog.m_aRows[4].elevation->ChangeValue("");
        Type(dialog.m_aRows[4].elevation, "4a5");
        EXPECT_EQ(dialog.m_aRows[4].elevation->GetValue(), "45");
        dialog.m_aRows[8].snr->SetValue("");
        dialog.m_oPdopSpin->SetValue(1.5);
        dialog.m_oHdopSpin->SetValue(2.5);
        dialog.m_oVdopSpin->SetValue(3.5);
        ClickButton(dialog, wxID_OK);
    });
    ASSERT_TRUE(ClickButton(panel, ID_SIM_SET_SATELLITES_BUTTON));
    ASSERT_TRUE(chosen.Acted());
    const SimulationInputs inputs = panel.GetInputs();
    EXPECT_DOUBLE_EQ(inputs.pdop, 1.5);
    EXPECT_DOUBLE_EQ(inputs.hdop, 2.5);
    EXPECT_DOUBLE_EQ(inputs.vdop, 3.5);
    Click(panel.m_oGsvCheck, true);
    Click(panel.m_oGsaCheck, true);
    EXPECT_TRUE(panel.m_oGsvCheck->GetValue());
    EXPECT_TRUE(panel.m_oGsaCheck->GetValue());
    EXPECT_TRUE(MessageBoxesShown().empty());

    // A fixed-position run at (0, 0) sends them.
    Click(panel.m_oTrackingCheck, false);
    Slide(panel.m_oPeriodSlider, 50);
    ASSERT_TRUE(StartStop());
    ASSERT_TRUE(GatherUntil([&] { return ServerLines("$GPGSA").size() >= 2 && ServerLines("$GPGSV").size() >= 2; }));
    ASSERT_TRUE(StartStop());
    EXPECT_EQ(ServerLines("$GPGSV")[0].substr(0, ServerLines("$GPGSV")[0].find('*')),
              "$GPGSV,1,1,03,2,31,211,12,5,45,214,15,9,38,218,");
    EXPECT_EQ(ServerLines("$GPGSA")[0].substr(0, ServerLines("$GPGSA")[0].find('*')),
              "$GPGSA,M,2,,2,,,5,,,,9,,,,1.500,2.500,3.500");
    // GGA: the toolbar's quality from the first cycle, the three in use.
    ASSERT_FALSE(ServerLines("$GPGGA").empty());
    EXPECT_NE(ServerLines("$GPGGA")[0].find(",1,3,2.5,"), std::string::npos) << ServerLines("$GPGGA")[0];
    for (const std::string& line : ServerLines()) {
        CNmeaParser parser;
        parser.SetSentence(line);
        EXPECT_EQ(parser.Parse(), 1) << line << parser.GetError();
    }

    // Reopened, the dialog shows the saved boxes with the default values,
    // fix and "Automatic"; OK at once sets those defaults.
    OnNextDialog reopened([](wxDialog& shown) {
        auto& dialog = dynamic_cast<CSatellitesDopDlg&>(shown);
        for (int row = 0; row < kSatelliteRows; ++row)
            EXPECT_EQ(dialog.m_aRows[row].set->GetValue(), row == 1 || row == 4 || row == 8 || row == 10) << row;
        EXPECT_EQ(dialog.m_aRows[4].elevation->GetValue(), "34");
        EXPECT_EQ(dialog.m_aRows[8].snr->GetValue(), "19");
        for (wxSpinCtrlDouble* dop : {dialog.m_oPdopSpin, dialog.m_oHdopSpin, dialog.m_oVdopSpin})
            EXPECT_DOUBLE_EQ(dop->GetValue(), 3.0);
        EXPECT_TRUE(dialog.m_o2dRadio->GetValue());
        EXPECT_FALSE(dialog.m_oAutomaticCheck->GetValue());
        ClickButton(dialog, wxID_OK);
    });
    ASSERT_TRUE(ClickButton(panel, ID_SIM_SET_SATELLITES_BUTTON));
    ASSERT_TRUE(reopened.Acted());
    m_serverBytes.clear();
    ASSERT_TRUE(StartStop());
    ASSERT_TRUE(GatherUntil([&] { return ServerLines("$GPGSA").size() >= 2 && ServerLines("$GPGSV").size() >= 2; }));
    ASSERT_TRUE(StartStop());
    ASSERT_TRUE(NothingFollows());
    EXPECT_EQ(ServerLines("$GPGSV")[0].substr(0, ServerLines("$GPGSV")[0].find('*')),
              "$GPGSV,1,1,03,2,31,211,12,5,34,214,15,9,38,218,19");
    EXPECT_EQ(ServerLines("$GPGSA")[0].substr(0, ServerLines("$GPGSA")[0].find('*')),
              "$GPGSA,M,2,,2,,,5,,,,9,,,,3.000,3.000,3.000");
    EXPECT_NE(ServerLines("$GPGGA")[0].find(",1,3,3.0,"), std::string::npos) << ServerLines("$GPGGA")[0];
}

TEST_F(SimulationPanelGui, GgaCountsTheSatellitesGsaListsWhicheverPanelSetThem)
{
    // This panel sets three satellites in 2D; another workspace's panel then
    // sets twelve, "Not Defined", with an HDOP of 1.7. The satellites are
    // the whole run's: this panel's GSV and GSA list the twelve, and its GGA
    // counts as many in use in every cycle. The DOPs are each panel's own:
    // this panel's GGA and GSA keep its HDOP of 3. Without a fix, none is in
    // use. A panel whose own dialog was never confirmed refuses its boxes,
    // whatever another panel set.
    CGPSSimulationPanel& panel = OpenPanel();
    const auto choose = [](int rows, bool notDefined, double hdop) {
        return [rows, notDefined, hdop](wxDialog& shown) {
            auto& dialog = dynamic_cast<CSatellitesDopDlg&>(shown);
            for (int row = 0; row < kSatelliteRows; ++row)
                dialog.m_aRows[row].set->SetValue(row < rows);
            Click(notDefined ? dialog.m_oNotDefinedRadio : dialog.m_o2dRadio);
            dialog.m_oHdopSpin->SetValue(hdop);
            ClickButton(dialog, wxID_OK);
        };
    };
    OnNextDialog three(choose(3, false, 3.0));
    ASSERT_TRUE(ClickButton(panel, ID_SIM_SET_SATELLITES_BUTTON));
    ASSERT_TRUE(three.Acted());
    Click(panel.m_oGsaCheck, true);
    ASSERT_TRUE(panel.m_oGsaCheck->GetValue());

    CConnection other("Second");
    other.m_sCaption = "Second";
    auto* otherWorkspace = new CConnWorkspaceFrame(m_parent, &other);
    wxWeakRef<CConnWorkspaceFrame> otherAlive(otherWorkspace);
    PumpFor(100ms);
    CGPSSimulationPanel& otherPanel = *otherWorkspace->m_oSimulationPanel;
    EXPECT_DOUBLE_EQ(otherPanel.GetInputs().hdop, 3.0) << "its own, until its own dialog sets it";
    Click(otherPanel.m_oGsaCheck, true);
    EXPECT_FALSE(otherPanel.m_oGsaCheck->GetValue());
    ASSERT_EQ(MessageBoxesShown().size(), 1u);
    EXPECT_EQ(MessageBoxesShown()[0].text, "Please set satellite values to generate $GPGSA sentence.");
    Dialogs().Reset();
    OnNextDialog twelve(choose(12, true, 1.7));
    ASSERT_TRUE(ClickButton(otherPanel, ID_SIM_SET_SATELLITES_BUTTON));
    ASSERT_TRUE(twelve.Acted());
    EXPECT_DOUBLE_EQ(otherPanel.GetInputs().hdop, 1.7);
    Click(otherPanel.m_oGsaCheck, true);
    EXPECT_TRUE(otherPanel.m_oGsaCheck->GetValue());

    // The PRNs a GSA lists, and the satellites in use and HDOP of a GGA.
    const auto gsaPrns = [](const std::string& line) {
        const std::vector<std::string> f = SentenceFields(line);
        return static_cast<int>(std::count_if(f.begin() + 3, f.begin() + 15, [](const std::string& p) { return !p.empty(); }));
    };
    const auto check = [&](int quality, int inUse) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        panel.SetFixQuality(quality);
        m_serverBytes.clear();
        Click(panel.m_oTrackingCheck, false);
        Slide(panel.m_oPeriodSlider, 50);
        ASSERT_TRUE(StartStop());
        ASSERT_TRUE(GatherUntil([&] { return ServerLines("$GPGSA").size() >= 5; }));
        ASSERT_TRUE(StartStop());
        ASSERT_TRUE(NothingFollows());
        // A cycle is GGA, then GSA (RMC, GGA, GSA are selected).
        const std::vector<std::string> lines = ServerLines();
        int cycles = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].rfind("$GPGGA", 0) != 0 || lines[i + 1].rfind("$GPGSA", 0) != 0)
                continue;
            ++cycles;
            const std::vector<std::string> gga = SentenceFields(lines[i]), gsa = SentenceFields(lines[i + 1]);
            EXPECT_EQ(TextToInt(gga.at(7)), gsaPrns(lines[i + 1])) << lines[i] << lines[i + 1];
            EXPECT_EQ(TextToInt(gga.at(7)), inUse) << lines[i];
            EXPECT_DOUBLE_EQ(TextToDouble(gga.at(8).c_str()), 3.0) << lines[i];
            EXPECT_DOUBLE_EQ(TextToDouble(gsa.at(16).c_str()), 3.0) << lines[i + 1];
        }
        EXPECT_GE(cycles, 4);
    };
    check(GPS_FIX_GPS, 12);
    check(GPS_FIX_NOT_AVAILABLE, 0);

    otherWorkspace->Close(true);
    EXPECT_TRUE(PumpUntil([&] { return !otherAlive; }));
}

TEST_F(SimulationPanelGui, ARunSendsTheRouteAndStopEndsItAtOnce)
{
    CGPSSimulationPanel& panel = OpenPanel();

    // Refused starts.
    ASSERT_TRUE(StartStop());
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].caption, "Error");
    EXPECT_EQ(Dialogs().Records()[0].text,
              Utf8(Dms("Error: Start and End positions are 0", " 0' 0\" with tracking mode enabled.\nPlease uncheck "
                                                                "the tracking mode or change the positions to start "
                                                                "the simulation.")));
    EXPECT_EQ(ButtonLabel(), kStartSimulationLabel);

    // From a double click in Canada to a click over the Atlantic, fast.
    LeftDoubleClick(100, 50);
    LeftClick(200, 60);
    PumpFor(100ms);
    const MapPosition start = panel.GetStartLatLon();
    const MapPosition end = panel.GetEndLatLon();
    ASSERT_NE(start.longitude, end.longitude);
    Slide(panel.m_oSpeedSlider, 3000);
    Slide(panel.m_oPeriodSlider, 5);
    m_connection.m_oSentences.m_bRmc = false;
    m_connection.m_oSentences.m_bGga = false;
    Dialogs().Reset();
    ASSERT_TRUE(StartStop());
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].text, "Error: No NMEA sentences selected for simulation.\nPlease select at "
                                           "least one sentence in NMEA Sentence selection window.");
    m_connection.m_oSentences.m_bRmc = true;
    m_connection.m_oSentences.m_bGga = true;
    Dialogs().Reset();
    EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("simulation-panel-before-run")));

    ASSERT_TRUE(StartStop());
    EXPECT_EQ(ButtonLabel(), kStopSimulationLabel);
    EXPECT_TRUE(panel.IsSimulationRunning());
    ASSERT_TRUE(GatherUntil([&] { return ServerLines("$GPRMC").size() >= 100; }));
    EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("simulation-panel-during-run")));

    // Stop always works, also once forwarding and multiplexing to this
    // connection run and none of its sentences is selected any more.
    m_connection.m_bForwardDestination = true;
    TheContext().Routing().Set(RoutingDirection::Forward, true);
    m_connection.m_bMuxDestination = true;
    TheContext().Routing().Set(RoutingDirection::Multiplex, true);
    m_connection.m_oSentences = SentenceSelection();
    ASSERT_TRUE(StartStop());
    EXPECT_EQ(ButtonLabel(), kStartSimulationLabel);
    EXPECT_FALSE(panel.IsSimulationRunning());
    EXPECT_TRUE(Dialogs().Records().empty());
    EXPECT_TRUE(NothingFollows());

    // Every line is whole with a valid checksum; the positions leave the
    // start along the great circle towards the end.
    const std::vector<std::string> lines = ServerLines();
    ASSERT_GE(ServerLines("$GPRMC").size(), 100u);
    EXPECT_EQ(m_serverBytes.substr(m_serverBytes.size() - 2), "\r\n");
    CNmeaParser parser;
    for (const std::string& line : lines) {
        parser.SetSentence(line);
        ASSERT_EQ(parser.Parse(), 1) << line << parser.GetError();
    }
    const double total = HaversineMiles(start.longitude, start.latitude, end.longitude, end.latitude);
    double last = 0.0;
    for (const std::string& line : ServerLines("$GPRMC")) {
        const GeoPoint at = RmcPosition(line);
        const double done = HaversineMiles(start.longitude, start.latitude, at.longitude, at.latitude);
        const double left = HaversineMiles(at.longitude, at.latitude, end.longitude, end.latitude);
        EXPECT_NEAR(done + left, total, 0.5) << line;
        EXPECT_GT(done, last) << line;
        last = done;
    }
    // The page showed them, and the main window had the status texts.
    EXPECT_NE(Page().find(lines.back()), std::string::npos);
    const std::vector<PostedCommand> status = Posted(ID_SIMULATION_INFO);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back().caption, m_connection.m_sCaption);
    EXPECT_EQ(std::count(status.back().bytes.begin(), status.back().bytes.end(), '|'), 14);
    EXPECT_EQ(status.back().value, -1);
    EXPECT_GT(panel.m_oWorldMap->State().Points().size(), 1u) << "the track grew";
}

TEST_F(SimulationPanelGui, ARouteRunsToItsEndAndClosingTheWorkspaceStopsARun)
{
    CGPSSimulationPanel& panel = OpenPanel();
    // From Canada to Madagascar at full speed and without pauses: about
    // 10000 steps.
    LeftDoubleClick(100, 50);
    LeftClick(300, 150);
    Slide(panel.m_oSpeedSlider, 3000);
    Slide(panel.m_oPeriodSlider, 0);
    PumpFor(100ms);
    ASSERT_TRUE(StartStop());
    // The server is read on a thread of its own while the route runs, as a
    // program that keeps up reads it (the window's thread is busy showing
    // the run).
    std::string received;
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        while (reading.load())
            received += m_server->Receive(20);
    });
    const bool ended = PumpUntil([&] { return ButtonLabel() == kStartSimulationLabel; }, 60000ms);
    reading = false;
    reader.join();
    m_serverBytes += received;
    ASSERT_TRUE(ended) << "waited 60 s for the route to end";
    EXPECT_FALSE(panel.IsSimulationRunning());
    // What the run sent may still be on its way to the reader.
    const MapPosition end = panel.GetEndLatLon();
    const auto lastStepAtTheEnd = [&] {
        const auto lines = ServerLines("$GPRMC");
        if (lines.empty())
            return false;
        const GeoPoint last = RmcPosition(lines.back());
        return HaversineMiles(last.longitude, last.latitude, end.longitude, end.latitude) < 1.0;
    };
    EXPECT_TRUE(GatherUntil(lastStepAtTheEnd, 10000ms)) << "the last step is within a step of the end";
    const std::size_t steps = ServerLines("$GPRMC").size();
    EXPECT_GT(steps, 9000u);
    PumpFor(100ms);
    EXPECT_TRUE(SaveScreenshot(panel.m_oWorldMap, ScreenshotPath("simulation-map-track")));

    // Forever at the start, until the workspace closes.
    Click(panel.m_oTrackingCheck, false);
    Slide(panel.m_oPeriodSlider, 20);
    ASSERT_TRUE(StartStop());
    Click(panel.m_oTrackingCheck, true);
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].text, "Tracking Mode cannot be changed during simulation.\nPlease stop the "
                                           "simulation to change the Tracking Mode.");
    EXPECT_FALSE(panel.m_oTrackingCheck->GetValue());
    ASSERT_TRUE(GatherUntil([&] { return ServerLines("$GPRMC").size() >= steps + 5; }));
    m_workspace->Close(true);
    ASSERT_TRUE(PumpUntil([this] { return !m_workspace; }));
    EXPECT_TRUE(NothingFollows());
}

TEST_F(SimulationPanelGui, AMapsFirstPaintPostsTheZeroPickAndKeepsATrackLoadedBefore)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Track", wxPoint(0, 0), wxSize(520, 300));
    auto* holder = new wxPanel(frame);
    auto* side = new wxPanel(holder, wxID_ANY, wxPoint(10, 10), wxSize(483, 239));
    auto* map = new CWorldMapCtrl(side, ID_WORLD_MAP, TheContext().GetBitmap("worldmap_blue_483x239"),
                                  WorldMapView::Track);
    side->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { m_picks.push_back(Utf8(event.GetString())); },
               ID_MAP_PICK);
    // A log's fixes, loaded while the map was never shown.
    map->SetTrack({51.5, 48.85, 41.9, 40.4, 38.7}, {-0.1, 2.35, 12.5, -3.7, -9.1});
    ASSERT_EQ(map->State().Points().size(), 5u);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return m_picks.size() == 2; }));
    EXPECT_EQ(m_picks, (std::vector<std::string>{kZeroPickText, kZeroPickText})) << "the track's and the paint's";
    EXPECT_EQ(map->State().Points().size(), 5u) << "the first paint keeps the loaded track";
    map->SetCurrentPoint(45.0, 5.0, false);
    PumpFor(100ms);
    EXPECT_EQ(map->State().Points().size(), 6u);
    EXPECT_TRUE(SaveScreenshot(map, ScreenshotPath("world-map-track-view")));
    frame->Destroy();
}

TEST_F(SimulationPanelGui, TheConnectionManagerStopsTheRunOfItsConnection)
{
    CWindowDispatcher dispatcher(*wxTheApp);
    CConnectionManager manager(dispatcher);
    auto record = std::make_unique<CConnection>();
    record->m_sName = "Plotter";
    record->m_nType = CONN_TCP_CLIENT;
    record->SetServerIp("127.0.0.1");
    record->SetPortText(loopback::PortText(m_listener.LocalPort()));
    record->m_sCaption = MakeConnectionCaption(*record);
    record->m_oSentences.m_bRmc = true;
    ConnectionTransports transports;
    transports.socket = std::make_unique<CConnSocket>();
    ASSERT_TRUE(loopback::ConnectClient(*transports.socket, "127.0.0.1", record->m_sPort, SOCK_STREAM));
    CConnection* connection = manager.Add(std::move(record), std::move(transports));
    ASSERT_NE(connection, nullptr);
    connection->m_bConnected = true;
    m_server.emplace(m_listener.Accept());

    auto* workspace = new CConnWorkspaceFrame(m_parent, connection, &manager);
    m_workspace = workspace;
    CGPSSimulationPanel& panel = *workspace->m_oSimulationPanel;
    Click(panel.m_oTrackingCheck, false);
    Slide(panel.m_oPeriodSlider, 10);
    ASSERT_TRUE(StartStop());
    ASSERT_TRUE(GatherUntil([&] { return ServerLines("$GPRMC").size() >= 3; }));

    // Taking the connection apart stops its senders first.
    manager.StopSenders(*connection);
    ASSERT_TRUE(PumpUntil([&] { return ButtonLabel() == kStartSimulationLabel; }));
    EXPECT_FALSE(panel.IsSimulationRunning());

    // A closed workspace has left the manager: removing the connection later
    // touches no simulation.
    workspace->Close(true);
    ASSERT_TRUE(PumpUntil([this] { return !m_workspace; }));
    manager.StopSenders(*connection);
    EXPECT_TRUE(manager.Remove(connection));
}

TEST_F(SimulationPanelGui, SendToAllConnectionsPassesEveryLineToTheMainWindow)
{
    CGPSSimulationPanel& panel = OpenPanel();
    Click(m_workspace->m_oSendToAllCheck, true);
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].caption, "Important Warning");
    EXPECT_FALSE(m_workspace->m_oSendToThisCheck->GetValue());
    EXPECT_FALSE(panel.GetInputs().sendToConnection);
    Click(panel.m_oTrackingCheck, false);
    Slide(panel.m_oPeriodSlider, 10);
    ASSERT_TRUE(StartStop());
    ASSERT_TRUE(PumpUntil([&] { return Posted(ID_SEND_TO_ALL_CONNECTIONS).size() >= 10; }));
    ASSERT_TRUE(StartStop());
    PumpFor(100ms);

    // Each line once, in the order the page shows them; the connection itself
    // got nothing (the main window writes to every connection).
    std::string passed;
    for (const PostedCommand& command : Posted(ID_SEND_TO_ALL_CONNECTIONS)) {
        EXPECT_EQ(command.value, ID_WORKSPACE_WINDOW);
        EXPECT_EQ(Lines(command.bytes).size(), 1u) << command.bytes;
        passed += command.bytes;
    }
    EXPECT_EQ(Page(), passed);
    Gather(100ms);
    EXPECT_TRUE(m_serverBytes.empty());
}
