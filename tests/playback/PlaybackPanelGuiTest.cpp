// The log playback panel on a real display, inside a real workspace window
// whose connection is a TCP server on 127.0.0.1 with a loopback client: a
// real receiver log chosen, loaded, plotted and shown on the world map, its
// statistics, played at rate 11 to the client, stopped, looped, and the
// Real Time question; the button labels, the rate label and the plot units.
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "ui/FileNmeaStatsDlg.h"
#include "LogLoadThread.h"
#include "ThreadCount.h"
#include "WaitUntil.h"
#include "WorkspaceGuiFixture.h"
#include "ui/LogPlaybackPanel.h"
#include "ui/PlotWindow.h"
#include "ui/WorldMapCtrl.h"

using namespace workspace_test;

namespace {

std::string ReceiverLog(const char* name)
{
    return std::string(QUARN_SHARED_TESTDATA_DIR) + "/nmea-logs/" + name;
}

void SlideRate(wxSlider* slider, int value)
{
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

class PlaybackPanelGui : public WorkspaceGui {
protected:
    // A started TCP server connection on a free port of 127.0.0.1 with one
    // loopback client, which has been handed to a server socket.
    void TcpServer()
    {
        m_connection.m_sName = "Relay";
        m_connection.m_nType = CONN_TCP_SERVER;
        m_connection.m_bServerMode = true;
        m_connection.SetServerIp("127.0.0.1");
        const std::uint16_t port = loopback::FreePort();
        m_connection.SetPortText(loopback::PortText(port));
        m_connection.m_sCaption = MakeConnectionCaption(m_connection);
        m_connection.m_oSentences.m_bRmc = true;
        m_connection.m_oSentences.m_bGga = true;
        ASSERT_TRUE(m_connection.StartServer(true));
        m_connection.m_bConnected = true;
        m_client.emplace(loopback::Peer::Tcp(port));
        ASSERT_TRUE(PumpUntil([&] {
            for (const CConnSocket& socket : m_connection.m_aServerSockets)
                if (socket.IsOpen())
                    return true;
            return false;
        }));
    }

    void TearDown() override
    {
        WorkspaceGui::TearDown();
        m_connection.StopServers();
    }

    CLogPlaybackPanel& OpenPanel(bool server = true)
    {
        if (server)
            TcpServer();
        CConnWorkspaceFrame& workspace = Open();
        Click(workspace.m_oPlaybackModeRadio);
        CLogPlaybackPanel& panel = *workspace.m_oPlaybackPanel;
        PumpUntil([&] { return panel.IsShownOnScreen(); });
        PumpFor(100ms);
        return panel;
    }
    CLogPlaybackPanel& Panel() { return *m_workspace->m_oPlaybackPanel; }

    // "..." asks for a log file in the working folder; the choice is then
    // given to the panel as the dialog's OK would.
    void Choose(const std::string& path)
    {
        wxString message, directory, wildcard;
        long style = 0;
        WhileDialogOpen look([&](wxDialog& dialog) {
            if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
                message = files->GetMessage();
                directory = files->GetDirectory();
                wildcard = files->GetWildcard();
                style = files->GetWindowStyle();
            }
        });
        Dialogs().QueueAnswer(wxID_CANCEL);
        ASSERT_TRUE(ClickButton(Panel(), ID_PLAYBACK_CHOOSE_BUTTON));
        const auto boxes = Dialogs().Records();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().className, "wxFileDialog");
        EXPECT_EQ(message, "Choose the file to send");
        EXPECT_EQ(directory, ".");
        EXPECT_EQ(wildcard, "NMEA and TXT files (*.nmea;*.txt)|*.nmea;*.txt");
        EXPECT_TRUE(style & wxFD_FILE_MUST_EXIST);
        EXPECT_EQ(Panel().m_oPathText->GetValue(), "< Select NMEA File >") << "a cancelled choice changes nothing";
        Panel().UseFile(path);
    }

    // Loads the chosen file and waits for the load's end.
    void Load()
    {
        ASSERT_EQ(LoadLabel(), kLoadFileLabel);
        ASSERT_TRUE(ClickButton(Panel(), ID_PLAYBACK_LOAD_BUTTON));
        ASSERT_TRUE(PumpUntil([&] { return LoadLabel() != kStopLoadingLabel; }));
    }

    wxString LoadLabel() { return Panel().m_oLoadButton->GetLabel(); }
    wxString PlayLabel() { return Panel().m_oPlayButton->GetLabel(); }
    bool Play() { return ClickButton(Panel(), ID_PLAYBACK_PLAY_BUTTON); }

    // Bytes at the loopback client, gathered while the GUI runs.
    std::string ClientBytes(std::size_t expected, std::chrono::milliseconds timeout = 10000ms)
    {
        PumpUntil(
            [&] {
                m_clientBytes += m_client->Receive(0);
                return m_clientBytes.size() >= expected;
            },
            timeout);
        return m_clientBytes;
    }

    std::optional<loopback::Peer> m_client;
    std::string m_clientBytes;
};

} // namespace

TEST_F(PlaybackPanelGui, ANewPanelShowsItsStartValues)
{
    CLogPlaybackPanel& panel = OpenPanel();
    EXPECT_TRUE(panel.IsShown());
    EXPECT_FALSE(m_workspace->m_oSimulationPanel->IsShown());
    EXPECT_EQ(panel.m_oPathText->GetValue(), "< Select NMEA File >");
    EXPECT_EQ(LoadLabel(), kLoadFileLabel);
    EXPECT_EQ(PlayLabel(), kStartPlaybackLabel);
    EXPECT_TRUE(panel.m_oLatLonRadio->GetValue());
    EXPECT_TRUE(panel.m_oGsaCheck->GetValue());
    EXPECT_TRUE(panel.m_oGsvCheck->GetValue());
    EXPECT_FALSE(panel.m_oRealTimeCheck->GetValue());
    EXPECT_FALSE(panel.m_oLoopCheck->GetValue());
    EXPECT_EQ(panel.m_oRateSlider->GetMin(), 1);
    EXPECT_EQ(panel.m_oRateSlider->GetMax(), 11);
    EXPECT_EQ(panel.m_oRateLabel->GetLabel(), "1 NMEA per second");
    EXPECT_TRUE(panel.m_oShowPlotRadio->GetValue());
    EXPECT_TRUE(panel.m_oPlot->IsShown());
    EXPECT_TRUE(panel.m_oCentreCheck->IsShown());
    ASSERT_NE(panel.m_oWorldMap, nullptr);
    EXPECT_FALSE(panel.m_oWorldMap->IsShown());
    EXPECT_EQ(panel.m_oPlot->GetSize(), wxSize(483, 239));
    // The plot holds the notice only.
    ASSERT_EQ(panel.m_oPlot->CountLayers(), 1u);
    ASSERT_NE(panel.m_pNoticeLayer, nullptr);
    EXPECT_EQ(panel.m_pNoticeLayer->GetText(), "No position data loaded to plot.");
    EXPECT_FALSE(panel.IsPlotBuilt());

    EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("playback-panel-new")));

    // Statistics of nothing loaded, and Start with no file chosen.
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_STATISTICS_BUTTON));
    ASSERT_TRUE(Play());
    ASSERT_TRUE(PumpUntil([&] { return !panel.IsPlaying() && PlayLabel() == kStartPlaybackLabel; }));
    PumpFor(100ms);
    const auto boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kNotLoadedText);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[1].text, kNoLogFileText);
    PumpFor(500ms); // the button's new label drawn
    EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("playback-panel-refused-start")));
}

TEST_F(PlaybackPanelGui, TheRateLabelAt6And11ForBluetoothAndTheOtherKinds)
{
    struct Case {
        ConnectionType type;
        int maximum;
        std::vector<std::pair<int, const char*>> labels;
    };
    const Case cases[] = {
        {CONN_TCP_SERVER, 11, {{6, "6 NMEA per second"}, {11, "Maximum NMEA per second"}, {1, "1 NMEA per second"}}},
        {CONN_ANDROID, 6, {{6, "Maximum NMEA per second (6)"}, {5, "5 NMEA per second"}}},
        {CONN_UDP_CLIENT, 11, {{11, "Maximum NMEA per second"}, {6, "6 NMEA per second"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        m_connection.m_sName = "Rate";
        m_connection.m_nType = c.type;
        m_connection.m_sCaption = MakeConnectionCaption(m_connection);
        CLogPlaybackPanel& panel = OpenPanel(false);
        EXPECT_EQ(panel.m_oRateSlider->GetMax(), c.maximum);
        for (const auto& [rate, label] : c.labels) {
            SlideRate(panel.m_oRateSlider, rate);
            EXPECT_EQ(panel.m_oRateLabel->GetLabel(), label) << rate;
            EXPECT_EQ(panel.GetInputs().rate, rate);
        }
        m_workspace->Close(true);
        ASSERT_TRUE(PumpUntil([this] { return !m_workspace; }));
    }
}

TEST_F(PlaybackPanelGui, ARealLogLoadsPlotsCountsAndPlaysAtRate11ToTheClient)
{
    CLogPlaybackPanel& panel = OpenPanel();
    const std::string path = ReceiverLog("bu353s4.log");
    Choose(path);
    EXPECT_EQ(panel.m_oPathText->GetValue(), wxString::FromUTF8(path));
    EXPECT_EQ(panel.GetInputs().filePath, path);

    // Load: "Load File" -> "Stop Loading" -> "Unload File".
    Load();
    EXPECT_EQ(LoadLabel(), kUnloadFileLabel);
    EXPECT_EQ(panel.m_oLoadGauge->GetValue(), panel.m_oLoadGauge->GetRange());
    const LogLoadResult direct = LoadLogFile(path);
    ASSERT_EQ(direct.status, LOG_LOADED);
    EXPECT_EQ(panel.Counters(), direct.counters);
    ASSERT_EQ(panel.Track().size(), direct.track.size());
    EXPECT_TRUE(panel.IsPlotBuilt());
    ASSERT_NE(panel.m_pTrackLayer, nullptr);
    EXPECT_EQ(panel.m_pTrackLayer->Xs().size(), direct.track.size());
    EXPECT_DOUBLE_EQ(panel.m_pTrackLayer->Xs().front(), direct.track.front().latitude) << "LatLon: latitude on x";
    EXPECT_EQ(panel.m_pScaleX->GetCaption(), "X - Latitude");
    EXPECT_EQ(panel.m_pScaleY->GetCaption(), "Y - Longitude");
    EXPECT_EQ(panel.m_pNoticeLayer, nullptr);
    PumpFor(200ms);
    EXPECT_TRUE(SaveScreenshot(panel.m_oPlot, ScreenshotPath("playback-track-plot")));
    EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("playback-panel-loaded")));

    // The statistics dialog shows the loader's counts.
    std::vector<wxString> shown;
    wxString title;
    OnNextDialog look([&](wxDialog& dialog) {
        auto& stats = dynamic_cast<CFileNmeaStatsDlg&>(dialog);
        title = stats.GetTitle();
        for (wxStaticText* value : stats.m_aValues)
            shown.push_back(value->GetLabel());
        SaveScreenshot(&stats, ScreenshotPath("playback-file-statistics"));
        ClickButton(stats, wxID_OK);
    });
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_STATISTICS_BUTTON));
    ASSERT_TRUE(look.Acted());
    EXPECT_EQ(title, "File NMEA Statistics");
    const auto expected = FileStatsValues(direct.counters);
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row)
        EXPECT_EQ(shown[row], std::to_string(expected[row])) << kFileStatsLabels[row];
    EXPECT_GT(direct.counters.rmc, 0u);

    // The first switch to the map keeps the loaded track.
    Click(panel.m_oShowMapRadio);
    PumpFor(300ms);
    EXPECT_TRUE(panel.m_oWorldMap->IsShown());
    EXPECT_FALSE(panel.m_oPlot->IsShown());
    EXPECT_FALSE(panel.m_oCentreCheck->IsShown());
    EXPECT_GT(panel.m_oWorldMap->State().Points().size(), 0u);
    EXPECT_TRUE(SaveScreenshot(panel.m_oWorldMap, ScreenshotPath("playback-track-map")));
    Click(panel.m_oShowPlotRadio);

    // Play at rate 11: "Start Playback" -> "Stop Playback", load locked.
    SlideRate(panel.m_oRateSlider, 11);
    ASSERT_TRUE(Play());
    EXPECT_EQ(PlayLabel(), kStopPlaybackLabel);
    EXPECT_FALSE(panel.m_oLoadButton->IsEnabled());
    EXPECT_TRUE(panel.IsMarkerCreated());
    const std::string bytes = ClientBytes(400);
    EXPECT_NE(bytes.find("$GPRMC,"), std::string::npos);
    EXPECT_EQ(bytes.rfind("$", 0), 0u);
    EXPECT_NE(Page().find("$GPRMC,"), std::string::npos);
    // The loop box is locked while playing.
    Click(panel.m_oLoopCheck, !panel.m_oLoopCheck->GetValue());
    EXPECT_FALSE(panel.m_oLoopCheck->GetValue());
    auto boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kLoopModeRefusalText);
    // Stop: back to "Start Playback", the load button free again.
    ASSERT_TRUE(Play());
    EXPECT_EQ(PlayLabel(), kStartPlaybackLabel);
    EXPECT_FALSE(panel.IsPlaying());
    EXPECT_TRUE(panel.m_oLoadButton->IsEnabled());
    PumpFor(100ms);
    EXPECT_EQ(panel.m_oLinesLabel->GetLabel(), "0");

    // Unload: "Unload File" -> "Load File"; the map keeps its points.
    const std::size_t mapPoints = panel.m_oWorldMap->State().Points().size();
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
    EXPECT_EQ(LoadLabel(), kLoadFileLabel);
    EXPECT_EQ(panel.Counters(), FileNmeaCounters());
    EXPECT_NE(panel.m_pNoticeLayer, nullptr);
    EXPECT_EQ(panel.m_oWorldMap->State().Points().size(), mapPoints);
}

TEST_F(PlaybackPanelGui, LoopModePlaysTheFileAgainUntilStopped)
{
    CLogPlaybackPanel& panel = OpenPanel();
    // A short log of its own: three RMC lines.
    const std::string path = "short.nmea";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < 3; ++i)
            std::fputs("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n", file);
        std::fclose(file);
    }
    panel.UseFile(path);
    Click(panel.m_oLoopCheck, !panel.m_oLoopCheck->GetValue());
    EXPECT_TRUE(panel.GetInputs().loop);
    SlideRate(panel.m_oRateSlider, 11);
    ASSERT_TRUE(Play());
    // Three passes and more arrive while the box stays checked.
    const std::string bytes = ClientBytes(8 * 73, 15000ms);
    EXPECT_GE(bytes.size(), 8u * 73u);
    EXPECT_TRUE(panel.IsPlaying());
    EXPECT_EQ(PlayLabel(), kStopPlaybackLabel);
    ASSERT_TRUE(Play());
    EXPECT_FALSE(panel.IsPlaying());
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(PlaybackPanelGui, RealTimeAsksAndCancelClearsTheBox)
{
    CLogPlaybackPanel& panel = OpenPanel();
    struct Case {
        int answer;
        bool checked;
    };
    std::size_t asked = 0;
    for (const Case& c : {Case{wxID_CANCEL, false}, Case{wxID_OK, true}}) {
        if (panel.m_oRealTimeCheck->GetValue())
            Click(panel.m_oRealTimeCheck, false); // clearing asks nothing
        EXPECT_EQ(MessageBoxesShown().size(), asked);
        Dialogs().QueueAnswer(c.answer);
        Click(panel.m_oRealTimeCheck, true);
        EXPECT_EQ(panel.m_oRealTimeCheck->GetValue(), c.checked);
        EXPECT_EQ(panel.GetInputs().realTime, c.checked);
        const auto boxes = MessageBoxesShown();
        ASSERT_EQ(boxes.size(), ++asked);
        EXPECT_EQ(boxes.back().text, kRealTimeQuestionText);
        EXPECT_EQ(boxes.back().caption, Utf8(TheContext().GetTitle()));
    }
    // The two sentence boxes never ask.
    Click(panel.m_oGsaCheck, !panel.m_oGsaCheck->GetValue());
    Click(panel.m_oGsvCheck, !panel.m_oGsvCheck->GetValue());
    EXPECT_FALSE(panel.GetInputs().gsa);
    EXPECT_FALSE(panel.GetInputs().gsv);
    EXPECT_EQ(MessageBoxesShown().size(), asked);
}

TEST_F(PlaybackPanelGui, UnitsChangeThePlotAndDropTheMarker)
{
    CLogPlaybackPanel& panel = OpenPanel();
    const std::string path = "one.nmea";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Latitude 1 and longitude 1.
        std::fputs("$GPRMC,123519,A,0100.000,N,00100.000,E,022.4,084.4,230394,003.1,W*6A\r\n", file);
        std::fclose(file);
    }
    panel.UseFile(path);
    Load();
    ASSERT_EQ(LoadLabel(), kUnloadFileLabel);
    struct Case {
        wxRadioButton* radio;
        const char* x;
        double px, py;
    };
    const Case cases[] = {
        {panel.m_oKmRadio, "X - Latitude (km)", 111.3207, 110.567238},
        {panel.m_oMRadio, "X - Latitude (m)", 111320.7, 110567.238},
        {panel.m_oLatLonRadio, "X - Latitude", 1.0, 1.0},
    };
    for (const Case& c : cases) {
        Click(c.radio);
        ASSERT_NE(panel.m_pTrackLayer, nullptr);
        EXPECT_EQ(panel.m_pScaleX->GetCaption(), c.x);
        EXPECT_NEAR(panel.m_pTrackLayer->Xs().at(0), c.px, 1e-6) << c.x;
        EXPECT_NEAR(panel.m_pTrackLayer->Ys().at(0), c.py, 1e-6) << c.x;
    }
    // Centred scales.
    Click(panel.m_oCentreCheck, !panel.m_oCentreCheck->GetValue());
    EXPECT_EQ(panel.m_pScaleX->GetAlign(), PlotAxisAlign::Centre);
    // A playback start makes the marker; a change of unit removes it.
    ASSERT_TRUE(Play());
    EXPECT_TRUE(panel.IsMarkerCreated());
    ASSERT_TRUE(PumpUntil([&] { return !panel.IsPlaying(); }));
    Click(panel.m_oKmRadio);
    EXPECT_FALSE(panel.IsMarkerCreated());
    EXPECT_EQ(panel.m_oPlot->FindLayer("Current Position"), nullptr);
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(PlaybackPanelGui, StopLoadingUnloadsAndStatisticsNeedALoadedFile)
{
    CLogPlaybackPanel& panel = OpenPanel();
    panel.UseFile(ReceiverLog("telit-he910.log"));
    // "Load File" -> "Stop Loading": the play button waits for the load.
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
    EXPECT_EQ(LoadLabel(), kStopLoadingLabel);
    EXPECT_FALSE(panel.m_oPlayButton->IsEnabled());
    // Statistics while "Stop Loading" is shown are refused.
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_STATISTICS_BUTTON));
    auto boxes = MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNotLoadedText);
    // "Stop Loading" -> "Load File", nothing kept, even when the load had
    // already ended and its result waits in the queue.
    ASSERT_TRUE(WaitUntil([&] { return !panel.IsLoading(); }));
    EXPECT_EQ(LoadLabel(), kStopLoadingLabel);
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
    EXPECT_EQ(LoadLabel(), kLoadFileLabel);
    EXPECT_FALSE(panel.IsLoading());
    EXPECT_TRUE(panel.m_oPlayButton->IsEnabled());
    PumpFor(200ms);
    EXPECT_EQ(LoadLabel(), kLoadFileLabel);
    EXPECT_EQ(panel.Counters(), FileNmeaCounters());
    EXPECT_TRUE(panel.Track().empty());
    EXPECT_FALSE(panel.IsPlotBuilt());
    ASSERT_NE(panel.m_pNoticeLayer, nullptr);
    EXPECT_EQ(panel.m_oLoadGauge->GetValue(), 0);

    // Loaded again, then a new file chosen: unloaded.
    Load();
    EXPECT_EQ(LoadLabel(), kUnloadFileLabel);
    EXPECT_FALSE(panel.Track().empty());
    panel.UseFile(ReceiverLog("bu353s4.log"));
    EXPECT_EQ(LoadLabel(), kLoadFileLabel);
    EXPECT_TRUE(panel.Track().empty());
    EXPECT_EQ(MessageBoxesShown().size(), 1u);
}

TEST_F(PlaybackPanelGui, AMapPickShowsDegreesMinutesAndSeconds)
{
    CLogPlaybackPanel& panel = OpenPanel();
    const struct {
        const char* pick;
        const char* latitude;
        const char* longitude;
    } cases[] = {
        {"-33.500000000000#151.250000000000", "33\xC2\xBA 30' 0\" S", "151\xC2\xBA 15' 0\" E"},
        {"48.117300000000#-11.516666666667", "48\xC2\xBA 7' 2\" N", "11\xC2\xBA 31' 0\" W"},
    };
    for (const auto& c : cases) {
        wxCommandEvent pick(wxEVT_MENU, ID_MAP_PICK);
        pick.SetString(c.pick);
        pick.SetInt(ID_WORLD_MAP);
        panel.m_oWorldMap->GetEventHandler()->ProcessEvent(pick); // rises to the panel
        EXPECT_EQ(Utf8(panel.m_oLatitudeValue->GetLabel()), c.latitude) << c.pick;
        EXPECT_EQ(Utf8(panel.m_oLongitudeValue->GetLabel()), c.longitude) << c.pick;
    }
}

TEST_F(PlaybackPanelGui, TheMarkerFollowsFilesOf100RmcOnly)
{
    CLogPlaybackPanel& panel = OpenPanel();
    struct Case {
        int rmc;
        bool moves;
    };
    for (const Case& c : {Case{100, true}, Case{101, false}}) {
        SCOPED_TRACE(c.rmc);
        const std::string path = "rmc" + std::to_string(c.rmc) + ".nmea";
        {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            for (int i = 0; i < c.rmc; ++i)
                std::fputs("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n", file);
            std::fclose(file);
        }
        panel.UseFile(path);
        Load();
        ASSERT_EQ(panel.Counters().rmc, static_cast<std::uint64_t>(c.rmc));
        SlideRate(panel.m_oRateSlider, 11);
        const std::size_t mapPoints = panel.m_oWorldMap->State().Points().size();
        ASSERT_TRUE(Play());
        ASSERT_NE(panel.m_pMarkerLayer, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !panel.IsPlaying(); }, 10000ms));
        PumpFor(100ms);
        // Around 48.1173 N 11.5167 E, or still around (0, 0).
        const wxRealPoint corner = panel.m_pMarkerLayer->Corners().at(0);
        EXPECT_EQ(std::abs(corner.x - (48.1173 - 0.5)) < 1e-3, c.moves) << corner.x;
        EXPECT_EQ(std::abs(corner.y - (11.516667 - 0.5)) < 1e-3, c.moves) << corner.y;
        // The world map has the fixes either way (on the pixel of the track).
        EXPECT_GE(panel.m_oWorldMap->State().Points().size(), mapPoints);
        EXPECT_EQ(panel.m_oWorldMap->State().CurrentPixel(), LatLonToPixel(48.1173, 11.516667));
        ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON)); // unload
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(PlaybackPanelGui, NoFileIsChosenWhileALoadOrAPlaybackRuns)
{
    CLogPlaybackPanel& panel = OpenPanel();
    const std::string path = ReceiverLog("bu353s4.log");
    ASSERT_TRUE(panel.UseFile(path));
    // The file the panel has, whether a file can be chosen, and whether
    // "...", the workspace's "Open NMEA File" tool and UseFile get a new one.
    auto check = [&](const char* when, bool free) {
        SCOPED_TRACE(when);
        EXPECT_EQ(panel.CanChooseFile(), free);
        EXPECT_EQ(panel.m_oChooseButton->IsEnabled(), free);
        wxUpdateUIEvent tool(ID_WORKSPACE_OPEN_NMEA_FILE_TOOL);
        m_workspace->ProcessWindowEvent(tool);
        EXPECT_EQ(tool.GetEnabled(), free);
        if (free)
            return;
        const std::size_t dialogs = Dialogs().Records().size();
        ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_CHOOSE_BUTTON));
        wxCommandEvent open(wxEVT_TOOL, ID_WORKSPACE_OPEN_NMEA_FILE_TOOL);
        m_workspace->ProcessWindowEvent(open);
        EXPECT_EQ(Dialogs().Records().size(), dialogs) << "no file dialog";
        EXPECT_FALSE(panel.UseFile(ReceiverLog("mt3339.log")));
        EXPECT_EQ(panel.FilePath(), path);
        EXPECT_EQ(panel.GetInputs().filePath, path);
        EXPECT_EQ(panel.m_oPathText->GetValue(), wxString::FromUTF8(path));
    };
    check("chosen", true);
    // From "Load File" until the load's result is shown.
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
    check("loading", false);
    ASSERT_TRUE(PumpUntil([&] { return LoadLabel() == kUnloadFileLabel; }));
    check("loaded", true);
    EXPECT_EQ(panel.Counters(), LoadLogFile(path).counters) << "the counts are the chosen file's";
    // From "Start Playback" until it reads so again: stopped ...
    ASSERT_TRUE(Play());
    check("playing", false);
    ASSERT_TRUE(Play());
    check("stopped", true);
    // ... or at its end.
    SlideRate(panel.m_oRateSlider, 11);
    ASSERT_TRUE(Play());
    check("playing to the end", false);
    ASSERT_TRUE(PumpUntil([&] { return PlayLabel() == kStartPlaybackLabel; }, 20000ms));
    check("ended", true);
    EXPECT_TRUE(MessageBoxesShown().empty());
}
