// The log playback panel on a real display, inside a real workspace window
// whose connection is a TCP server on 127.0.0.1 with a loopback client: a
// real receiver log chosen, loaded, plotted and shown on the world map, its
// statistics, played at rate 11 to the client, stopped, looped, and the
// Real Time question; the button labels, the rate label and the plot units;
// no file chosen while a load or a playback runs; a file without a fix; the
// marker during playback; the panel as the screen shows it after a load,
// clicked with the mouse in a small workspace; the map of a looped playback;
// a change of unit with millions of fixes while the window keeps answering.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "ui/FileNmeaStatsDlg.h"
#include "GuiPixels.h"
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
    return std::string(QUARN_TESTDATA_DIR) + "/nmea-logs/" + name;
}

void SlideRate(wxSlider* slider, int value)
{
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

// Holds what is handed to a window's GUI thread (CallAfter: the panel's
// dispatcher, the loader's reports) from the moment holding() says so, for
// as long as it lives: the test then sees the window as it is before any of
// it comes, however slowly its event loop runs. Then it is handed to the
// window again, in its order.
class HeldWindowTasks : public wxEventFilter {
public:
    HeldWindowTasks(wxEvtHandler& window, std::function<bool()> holding)
        : m_rWindow(window), m_holding(std::move(holding))
    {
        wxEvtHandler::AddFilter(this);
    }
    ~HeldWindowTasks() override
    {
        wxEvtHandler::RemoveFilter(this);
        for (std::unique_ptr<wxEvent>& task : m_held)
            m_rWindow.QueueEvent(task.release());
    }
    HeldWindowTasks(const HeldWindowTasks&) = delete;
    HeldWindowTasks& operator=(const HeldWindowTasks&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_ASYNC_METHOD_CALL || event.GetEventObject() != &m_rWindow ||
            !m_holding())
            return Event_Skip;
        m_held.emplace_back(event.Clone());
        return Event_Processed;
    }

private:
    wxEvtHandler& m_rWindow;
    std::function<bool()> m_holding;
    std::vector<std::unique_ptr<wxEvent>> m_held;
};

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
        const loopback::Peer held = loopback::Peer::Reserve();
        const std::uint16_t port = held.LocalPort();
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

    // A track of count fixes: the real logs' fixes again and again.
    static std::vector<GeoPoint> RealFixes(std::size_t count)
    {
        std::vector<GeoPoint> fixes;
        for (const auto& entry : std::filesystem::directory_iterator(ReceiverLog(""))) {
            const std::vector<GeoPoint> track = LoadLogFile(entry.path().string()).track;
            fixes.insert(fixes.end(), track.begin(), track.end());
        }
        std::vector<GeoPoint> track;
        if (fixes.empty())
            return track;
        track.reserve(count);
        while (track.size() < count)
            track.insert(track.end(), fixes.begin(), fixes.begin() + std::min(fixes.size(), count - track.size()));
        return track;
    }

    // The end of a load of the track, as the loader's thread reports it
    // (the points prepared there in the unit of the last "Load File"); back
    // once the report waits for the GUI thread.
    static void PostLoadEnd(CLogPlaybackPanel& panel, std::vector<GeoPoint> track)
    {
        auto result = std::make_shared<LogLoadResult>();
        result->status = LOG_LOADED;
        result->fileSize = 1;
        result->counters.total = result->counters.rmc = track.size();
        result->track = std::move(track);
        std::thread loader([&] { panel.LoadSink().PostLoadFinished(result); });
        loader.join();
    }

    // Waits until the track's points are made and the plot shows its line.
    // The screen is looked at every 100 ms: looked at more often, a slow
    // (sanitizer) build would leave the window no time to paint.
    static bool WaitForLine(CLogPlaybackPanel& panel)
    {
        auto next = std::chrono::steady_clock::now();
        return RunEventLoopUntil(
            [&] {
                if (panel.IsMakingTrackPoints() || std::chrono::steady_clock::now() < next)
                    return false;
                next = std::chrono::steady_clock::now() + 100ms;
                return LineShown(panel);
            },
            60000ms);
    }

    // Whether the plot shows any of the track's blue line.
    static bool LineShown(CLogPlaybackPanel& panel)
    {
        wxImage shown;
        if (!CaptureShown(*panel.m_oPlot, shown))
            return false;
        const CPlotTransform& view = panel.m_oPlot->Transform();
        for (int y = view.AreaTop(); y < view.AreaBottom(); ++y)
            for (int x = view.AreaLeft(); x < view.AreaRight(); ++x)
                if (shown.GetBlue(x, y) > 200 && shown.GetRed(x, y) < 100 && shown.GetGreen(x, y) < 100)
                    return true;
        return false;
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
    EXPECT_EQ(panel.m_oRateLabel->GetLabel(), "1.1 NMEA per second");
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
        {CONN_TCP_SERVER, 11, {{6, "2.2 NMEA per second"}, {11, "Maximum NMEA per second"}, {1, "1.1 NMEA per second"}}},
        {CONN_ANDROID, 6, {{6, "Maximum NMEA per second (2.2)"}, {5, "1.8 NMEA per second"}}},
        {CONN_UDP_CLIENT, 11, {{11, "Maximum NMEA per second"}, {6, "2.2 NMEA per second"}}},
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

TEST_F(PlaybackPanelGui, AMultiSystemReceiversLogPlaysOnlyItsGpsSatelliteLines)
{
    // A receiver of several satellite systems writes its fixes with the
    // talker GN ($GNRMC, $GNGGA, $GNGSA, ...) and its GPS satellites as
    // $GPGSV: with every kind selected and both boxes checked, only those
    // $GPGSV lines go out, and without $GPGSV the file has nothing to play.
    CLogPlaybackPanel& panel = OpenPanel();
    SentenceSelection& selection = m_connection.m_oSentences;
    selection.m_bRmc = selection.m_bHdt = selection.m_bGll = selection.m_bGga = selection.m_bVtg =
        selection.m_bZda = true;
    Click(panel.m_oGsaCheck, true);
    Click(panel.m_oGsvCheck, true);
    const std::string path = ReceiverLog("neo-m8n.log");
    std::string expected;
    int gnFixes = 0;
    {
        std::ifstream in(path, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("$GNRMC", 0) == 0 || line.rfind("$GNGGA", 0) == 0)
                ++gnFixes;
            if (line.rfind("$GPGSV", 0) == 0)
                expected += line + "\r\n";
        }
    }
    ASSERT_GT(gnFixes, 0) << "the log's fixes, as the test expects them";
    ASSERT_NE(expected.find("$GPGSV"), std::string::npos);
    ASSERT_TRUE(panel.UseFile(path));
    SlideRate(panel.m_oRateSlider, 11);
    ASSERT_TRUE(Play());
    ASSERT_TRUE(PumpUntil([&] { return !panel.IsPlaying(); }, 20000ms)) << "waited 20 s for the end of the file";
    EXPECT_EQ(ClientBytes(expected.size()), expected);
    EXPECT_TRUE(MessageBoxesShown().empty());

    Click(panel.m_oGsvCheck, false);
    ASSERT_TRUE(Play());
    ASSERT_TRUE(PumpUntil([&] { return !MessageBoxesShown().empty(); }, 20000ms))
        << "waited 20 s for the end of the file";
    ASSERT_EQ(MessageBoxesShown().size(), 1u);
    EXPECT_EQ(MessageBoxesShown()[0].text, kNoPlayableSentenceText);
    PumpFor(100ms);
    EXPECT_EQ(ClientBytes(0), expected) << "nothing more went out";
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
        std::fputs("$GPRMC,123519,A,0100.000,N,00100.000,E,022.4,084.4,230394,003.1,W*68\r\n", file);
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
        // On 48.1173 N 11.5167 E, or never placed.
        EXPECT_EQ(panel.m_pMarkerLayer->HasCoordinateBase(), c.moves);
        const wxRealPoint base = panel.m_pMarkerLayer->GetCoordinateBase();
        EXPECT_EQ(std::abs(base.x - 48.1173) < 1e-3, c.moves) << base.x;
        EXPECT_EQ(std::abs(base.y - 11.516667) < 1e-3, c.moves) << base.y;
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

namespace {

// The red of the marker of the fix played.
bool MarkerRed(int r, int g, int b)
{
    return r > 180 && g < 90 && b < 90;
}

// Whether the screen showed, in the given parts of window, what the window
// draws when asked afresh: a change that was never drawn shows as a
// difference. shown is what the screen showed of the window before.
// A loaded machine may take a while to draw: the screen is looked at until
// the fresh drawing has reached it, for at most the harness's wait.
bool ShownAsDrawn(wxWindow& window, const wxImage& shown, const std::vector<wxRect>& parts)
{
    window.Refresh();
    window.Update();
    const auto same = [&] {
        wxImage fresh;
        if (!CaptureShown(window, fresh) || fresh.GetSize() != shown.GetSize())
            return false;
        return std::all_of(parts.begin(), parts.end(), [&](wxRect part) {
            part.Intersect(wxRect(wxPoint(0, 0), shown.GetSize()));
            return part.IsEmpty() || PixelsDiffering(fresh, part, shown.GetSubImage(part)) == 0;
        });
    };
    return RunEventLoopUntil(same, 5000ms);
}

// Captures what the screen shows of window until it shows what holds asks
// for, for at most the harness's wait; the last capture stays in image. A
// change the window never draws still fails what the caller then checks.
// What holds asks for is the drawing's own look, which a window not drawn
// yet (dark, or anything at all) cannot have.
bool CaptureWhen(wxWindow& window, wxImage& image, const std::function<bool(const wxImage&)>& holds)
{
    return RunEventLoopUntil([&] { return CaptureShown(window, image) && holds(image); }, 5000ms);
}

std::string WriteLog(const std::string& name, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteFile(name, text);
    return name;
}

} // namespace

// What the panel does follows its load and its playback, not the words its
// buttons show (a translation, say): while the loader runs and after its
// thread has ended with the result still on its way to the window, no other
// file is chosen, and the result is the chosen file's; while playing, no
// file is chosen; once loaded, the statistics are shown, and a new file or
// the load button unloads.
TEST_F(PlaybackPanelGui, TheLoadAndThePlaybackDecideNotTheButtonsWords)
{
    CLogPlaybackPanel& panel = OpenPanel();
    const std::string path = ReceiverLog("bu353s4.log"), other = ReceiverLog("mt3339.log");
    ASSERT_TRUE(panel.UseFile(path));
    auto translate = [&] {
        panel.m_oLoadButton->SetLabel("Datei laden");
        panel.m_oPlayButton->SetLabel("Wiedergabe starten");
    };
    auto refused = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(panel.CanChooseFile());
        EXPECT_FALSE(panel.UseFile(other));
        EXPECT_EQ(panel.FilePath(), path);
    };

    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
    translate();
    refused("loading");
    // The window handles nothing meanwhile: the result waits for it.
    ASSERT_TRUE(WaitUntil([&] { return !panel.IsLoading(); })) << "the loader's thread ended";
    refused("the result on its way");
    ASSERT_TRUE(PumpUntil([&] { return !panel.Track().empty(); })) << "the result taken";
    EXPECT_EQ(panel.Counters(), LoadLogFile(path).counters) << "the counts are the chosen file's";
    EXPECT_TRUE(panel.CanChooseFile());

    translate();
    ASSERT_TRUE(Play());
    translate();
    refused("playing");
    ASSERT_TRUE(Play());
    EXPECT_FALSE(panel.IsPlaying());

    translate();
    ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_STATISTICS_BUTTON));
    const auto boxes = Dialogs().Records();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().className, "CFileNmeaStatsDlg") << "the statistics of the loaded file";
    // Unloaded by a new file, and by the load button.
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "the load button" : "a new file");
        if (button) {
            Load();
            ASSERT_FALSE(panel.Track().empty());
            translate();
            ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
            EXPECT_FALSE(panel.IsLoading()) << "no new load";
        } else {
            ASSERT_TRUE(panel.UseFile(other));
        }
        EXPECT_TRUE(panel.Track().empty());
        EXPECT_FALSE(panel.IsPlotBuilt());
        EXPECT_EQ(LoadLabel(), kLoadFileLabel);
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(PlaybackPanelGui, AFileWithoutAFixSaysThereIsNoTrackToDraw)
{
    CLogPlaybackPanel& panel = OpenPanel();
    // A receiver whose positions are all in $GNRMC lines (its satellites in
    // $GPGSV), and a log whose $GPRMC positions all lie off the earth.
    const std::string offTheEarth =
        WriteLog("off-the-earth.nmea", {"$GPRMC,123520,A,1e99900.0,N,01131.000,E,022.4,084.4,230394,003.1,W",
                                        "$GPRMC,123521,A,4807.038,N,nan00.0,E,022.4,084.4,230394,003.1,W",
                                        "$GPRMC,123522,A,1e1200.0,S,01131.000,W,022.4,084.4,230394,003.1,W"});
    for (const std::string& path : {ReceiverLog("neo-m8n.log"), offTheEarth}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(panel.UseFile(path));
        Load();
        EXPECT_EQ(LoadLabel(), kUnloadFileLabel) << "loaded: its counts can be read";
        EXPECT_GT(panel.Counters().total, 0u);
        EXPECT_TRUE(panel.Track().empty());
        EXPECT_FALSE(panel.IsPlotBuilt());
        ASSERT_NE(panel.m_pNoticeLayer, nullptr);
        EXPECT_EQ(Utf8(panel.m_pNoticeLayer->GetText()), kNoTrackText);
        EXPECT_EQ(panel.m_oPlot->CountLayers(), 1u) << "no scales and no empty track";
        // A change of unit keeps the word; a playback makes no marker.
        Click(panel.m_oKmRadio);
        Click(panel.m_oLatLonRadio);
        ASSERT_NE(panel.m_pNoticeLayer, nullptr);
        EXPECT_EQ(Utf8(panel.m_pNoticeLayer->GetText()), kNoTrackText);

        // The words stand in the plot, within its width: a few dark pixels
        // on a light plot (one not drawn yet may be dark all over).
        wxImage plot;
        CaptureWhen(*panel.m_oPlot, plot, [](const wxImage& image) {
            const wxRect inside(4, 4, image.GetWidth() - 8, image.GetHeight() - 8);
            const int dark = CountPixels(image, inside, Dark);
            return dark > 0 && dark < inside.GetWidth() * inside.GetHeight() / 20;
        });
        ASSERT_TRUE(plot.IsOk());
        const wxRect inside(4, 4, plot.GetWidth() - 8, plot.GetHeight() - 8);
        const wxRect words = PixelExtent(plot, inside, Dark);
        ASSERT_FALSE(words.IsEmpty()) << "the words are drawn";
        EXPECT_LE(RowBands(plot, inside, Dark), 2) << "a line of text, or two";
        EXPECT_LT(words.GetRight(), inside.GetRight() - 2) << "nothing runs past the window's edge";
        if (path == offTheEarth) {
            EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("playback-panel-no-fix")));
        }

        // Unloading shows the usual notice again.
        ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
        ASSERT_NE(panel.m_pNoticeLayer, nullptr);
        EXPECT_EQ(Utf8(panel.m_pNoticeLayer->GetText()), kNoPlotDataText);
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(PlaybackPanelGui, DuringPlaybackTheMarkerStandsAtThePlayedFixAndLeavesTheTracksScale)
{
    CLogPlaybackPanel& panel = OpenPanel();
    // A real receiver's track: a few metres across, as most logs are.
    const std::string path = ReceiverLog("bu353s4.log");
    ASSERT_TRUE(panel.UseFile(path));
    Load();
    const std::vector<GeoPoint> track = LoadLogFile(path).track;
    ASSERT_GE(track.size(), 3u);
    ASSERT_TRUE(MarkerFollowsFixes(panel.Counters().rmc));
    CPlotWindow& plotWindow = *panel.m_oPlot;
    // Pixels of a capture of the plot window are its client's, moved by its
    // border.
    const wxPoint border = plotWindow.ClientToScreen(wxPoint(0, 0)) - plotWindow.GetScreenPosition();

    // The track as the load drew it: the view it set and where its line is.
    const CPlotTransform loaded = plotWindow.Transform();
    wxImage before;
    CaptureWhen(plotWindow, before, [](const wxImage& image) {
        return CountPixels(image, wxRect(wxPoint(0, 0), image.GetSize()), TrackBlue) > 100;
    });
    ASSERT_TRUE(before.IsOk());
    const wxRect trackBefore = PixelExtent(before, TrackBlue);
    ASSERT_GT(trackBefore.GetWidth(), 100) << "the track fills the plot";

    // Slow enough to look at the plot between two fixes, also on a loaded
    // machine: seconds between them.
    SlideRate(panel.m_oRateSlider, 1);
    ASSERT_TRUE(Play());
    ASSERT_NE(panel.m_pMarkerLayer, nullptr);
    EXPECT_EQ(plotWindow.FindLayer("Current Position"), panel.m_pMarkerLayer);
    // The marker stands on the played fix: the third one.
    auto at = [&](const GeoPoint& fix) {
        const LocalXY point = TrackPlotPoint(fix.latitude, fix.longitude, PLOT_UNIT_LATLON);
        const wxRealPoint base = panel.m_pMarkerLayer->GetCoordinateBase();
        return panel.m_pMarkerLayer->HasCoordinateBase() && std::abs(base.x - point.x) < 1e-9 &&
               std::abs(base.y - point.y) < 1e-9;
    };
    ASSERT_TRUE(RunEventLoopUntil([&] { return at(track[2]); }, 30000ms));
    EXPECT_TRUE(panel.IsPlaying());
    EXPECT_TRUE(plotWindow.Transform() == loaded) << "the marker changed the plot's scale";

    // The screen, with the marker held where it stands: the playback
    // stopped, and the fixes it had reported applied.
    ASSERT_TRUE(Play());
    EXPECT_FALSE(panel.IsPlaying());
    RunEventLoopFor(200ms);
    ASSERT_TRUE(panel.m_pMarkerLayer->HasCoordinateBase());
    EXPECT_TRUE(std::any_of(track.begin() + 2, track.end(), at)) << "on a played fix";
    EXPECT_TRUE(plotWindow.Transform() == loaded) << "the marker changed the plot's scale";
    // The screen shows the track as before, and a few red pixels around the
    // fix's pixel.
    const wxRealPoint base = panel.m_pMarkerLayer->GetCoordinateBase();
    const PlotPixel fixPixel = ToPlotPixel(loaded, base.x, base.y);
    const auto onTheFix = [&](const wxRect& marker) {
        return !marker.IsEmpty() && std::abs(marker.x + marker.width / 2 - (fixPixel.x + border.x)) <= 1 &&
               std::abs(marker.y + marker.height / 2 - (fixPixel.y + border.y)) <= 1;
    };
    wxImage plot;
    CaptureWhen(plotWindow, plot, [&](const wxImage& image) { return onTheFix(PixelExtent(image, MarkerRed)); });
    ASSERT_TRUE(plot.IsOk());
    const wxRect marker = PixelExtent(plot, MarkerRed);
    EXPECT_TRUE(onTheFix(marker)) << marker.x << "," << marker.y << " " << marker.width << "x" << marker.height
                                  << " for the fix at " << fixPixel.x << "," << fixPixel.y;
    EXPECT_LE(marker.width, 16);
    EXPECT_LE(marker.height, 16);
    // The marker may cover the line's end under it, no more.
    const wxRect trackAfter = PixelExtent(plot, TrackBlue);
    EXPECT_LE(std::abs(trackAfter.GetLeft() - trackBefore.GetLeft()), 8);
    EXPECT_LE(std::abs(trackAfter.GetRight() - trackBefore.GetRight()), 8);
    EXPECT_LE(std::abs(trackAfter.GetTop() - trackBefore.GetTop()), 8);
    EXPECT_LE(std::abs(trackAfter.GetBottom() - trackBefore.GetBottom()), 8);
    const wxRect whole(wxPoint(0, 0), plot.GetSize());
    EXPECT_TRUE(ShownAsDrawn(plotWindow, plot, {whole}));
    EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("playback-panel-marker-on-the-fix")));
    EXPECT_TRUE(MessageBoxesShown().empty());
}


TEST_F(PlaybackPanelGui, AfterALoadThePanelShowsItsNewStateEveryTime)
{
    // A workspace smaller than the panel's content, as on a small screen: the
    // panel is laid out again when it is first shown. Each round shows the
    // panel of a new workspace, clicked and loaded with the mouse while the
    // toolkit's own event loop runs.
    m_parent->SetSize(1000, 700);
    TcpServer();
    const std::string path = ReceiverLog("bu353s4.log");
    const wxImage picture = TheContext().GetBitmap("worldmap_blue_483x239").ConvertToImage();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        CConnWorkspaceFrame& workspace = Open();
        CLogPlaybackPanel& panel = *workspace.m_oPlaybackPanel;
        ClickWithMouse(*workspace.m_oPlaybackModeRadio);
        ASSERT_TRUE(RunEventLoopUntil([&] { return panel.IsShownOnScreen(); }));
        RunEventLoopFor(100ms);
        ASSERT_TRUE(panel.UseFile(path));
        ClickWithMouse(*panel.m_oLoadButton);
        ASSERT_TRUE(RunEventLoopUntil([&] { return LoadLabel() == kUnloadFileLabel; }));

        // The controls' state ...
        EXPECT_EQ(panel.m_oLoadGauge->GetValue(), panel.m_oLoadGauge->GetRange());
        EXPECT_TRUE(panel.IsPlotBuilt());
        ASSERT_NE(panel.m_oWorldMap, nullptr);
        EXPECT_FALSE(panel.m_oWorldMap->State().Points().empty());
        // ... and what the screen shows: the button's new label, a full
        // gauge, the track on the plot, each as the window draws it.
        const wxRect button = PartOf(workspace, *panel.m_oLoadButton);
        const wxRect gauge = PartOf(workspace, *panel.m_oLoadGauge);
        const wxRect plot = PartOf(workspace, *panel.m_oPlot);
        // A label is a few dark pixels on the button: a button not drawn yet
        // may be dark all over.
        const int labelMost = button.GetWidth() * button.GetHeight() / 3;
        wxImage shown;
        CaptureWhen(workspace, shown, [&](const wxImage& image) {
            const int label = CountPixels(image, button, Dark);
            return label > 40 && label < labelMost &&
                   ColumnsWith(image, gauge, ThemeBlue) > gauge.GetWidth() * 9 / 10 &&
                   CountPixels(image, plot, TrackBlue) > 100;
        });
        ASSERT_TRUE(shown.IsOk());
        EXPECT_GT(CountPixels(shown, button, Dark), 40) << "the label \"Unload File\" is drawn";
        EXPECT_LT(CountPixels(shown, button, Dark), labelMost) << "the button is drawn";
        EXPECT_GT(ColumnsWith(shown, gauge, ThemeBlue), gauge.GetWidth() * 9 / 10) << "the gauge is full";
        EXPECT_GT(CountPixels(shown, plot, TrackBlue), 100) << "the track is drawn";
        EXPECT_TRUE(ShownAsDrawn(workspace, shown, {button, gauge, plot}));
        if (round == 0) {
            EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("playback-panel-after-load")));
        }

        // The map shows its picture with the track's marks.
        ClickWithMouse(*panel.m_oShowMapRadio);
        ASSERT_TRUE(RunEventLoopUntil([&] { return panel.m_oWorldMap->IsShownOnScreen(); }));
        const auto differing = [&](const wxImage& map) {
            return PixelsDiffering(map, wxRect(wxPoint(0, 0), map.GetSize()), picture);
        };
        // The marks differ from the picture in a few pixels; a map not drawn
        // yet differs in nearly all.
        wxImage map;
        CaptureWhen(*panel.m_oWorldMap, map, [&](const wxImage& image) {
            const int differ = differing(image);
            return differ >= 4 && differ < image.GetWidth() * image.GetHeight() / 100;
        });
        ASSERT_TRUE(map.IsOk());
        ASSERT_EQ(map.GetSize(), picture.GetSize());
        const int differ = differing(map);
        EXPECT_GE(differ, 4) << "the track's marks";
        EXPECT_LT(differ, map.GetWidth() * map.GetHeight() / 100) << "the picture";
        ClickWithMouse(*panel.m_oShowPlotRadio);

        // The rate slider dragged to its right end: label and knob.
        {
            wxUIActionSimulator input;
            const wxRect slider = panel.m_oRateSlider->GetScreenRect();
            const int y = slider.GetTop() + slider.GetHeight() / 2;
            input.MouseMove(slider.GetLeft() + 12, y);
            RunEventLoopFor(50ms);
            input.MouseDown();
            for (int x = slider.GetLeft() + 12; x <= slider.GetRight() + 20; x += 8) {
                input.MouseMove(x, y);
                RunEventLoopFor(10ms);
            }
            input.MouseUp();
        }
        ASSERT_TRUE(RunEventLoopUntil([&] { return panel.m_oRateSlider->GetValue() == 11; }));
        EXPECT_EQ(panel.m_oRateLabel->GetLabel(), "Maximum NMEA per second");
        const wxRect slider = PartOf(workspace, *panel.m_oRateSlider);
        CaptureWhen(workspace, shown, [&](const wxImage& image) {
            return ColumnsWith(image, slider, ThemeBlue) > slider.GetWidth() * 3 / 4;
        });
        EXPECT_GT(ColumnsWith(shown, slider, ThemeBlue), slider.GetWidth() * 3 / 4) << "the knob at the right end";
        EXPECT_TRUE(ShownAsDrawn(workspace, shown, {slider, PartOf(workspace, *panel.m_oRateLabel)}));

        m_workspace->Close(true);
        ASSERT_TRUE(RunEventLoopUntil([this] { return !m_workspace; }));
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(PlaybackPanelGui, ALoopedPlaybackShowsTheLoadedTrackOnceOnTheMap)
{
    CLogPlaybackPanel& panel = OpenPanel();
    // Out and back over the same places.
    const std::string path = WriteLog("out-and-back.nmea", {"$GPRMC,120000,A,4807.038,N,01131.000,E,,,230394,,",
                                                            "$GPRMC,120001,A,4907.038,N,01331.000,E,,,230394,,",
                                                            "$GPRMC,120002,A,5007.038,N,01531.000,E,,,230394,,",
                                                            "$GPRMC,120003,A,4907.038,N,01331.000,E,,,230394,,"});
    ASSERT_TRUE(panel.UseFile(path));
    Load();
    const std::vector<MapPixel> loaded = panel.m_oWorldMap->State().Points();
    ASSERT_EQ(loaded.size(), 4u);
    Click(panel.m_oLoopCheck, true);
    SlideRate(panel.m_oRateSlider, 11);
    ASSERT_TRUE(Play());
    // Ten passes of four lines.
    const std::string bytes = ClientBytes(40 * 52, 20000ms);
    EXPECT_GE(bytes.size(), 40u * 52u);
    PumpFor(100ms);
    EXPECT_EQ(panel.m_oWorldMap->State().Points(), loaded);
    ASSERT_TRUE(Play());
    EXPECT_EQ(panel.m_oWorldMap->State().Points(), loaded);
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(PlaybackPanelGui, OnASmallScreenStartPlaybackCanBeScrolledToAndClicked)
{
    // The main window as large as a 1024 by 600 screen lets it be: the panel
    // is taller than the sender area.
    m_parent->SetSize(1024, 600);
    TcpServer();
    CConnWorkspaceFrame& workspace = Open();
    CLogPlaybackPanel& panel = *workspace.m_oPlaybackPanel;
    ClickWithMouse(*workspace.m_oPlaybackModeRadio);
    ASSERT_TRUE(RunEventLoopUntil([&] { return panel.IsShownOnScreen(); }));
    RunEventLoopFor(200ms);
    ASSERT_TRUE(panel.UseFile(ReceiverLog("bu353s4.log")));
    ClickWithMouse(*panel.m_oLoadButton);
    ASSERT_TRUE(RunEventLoopUntil([&] { return LoadLabel() == kUnloadFileLabel; }));

    wxScrolledWindow& area = *workspace.m_oSenderOpAreaScrolledWnd;
    const auto inView = [&](wxWindow& control) {
        const wxRect visible(area.GetScreenPosition() + area.GetClientAreaOrigin(), area.GetClientSize());
        return visible.Contains(control.GetScreenRect());
    };
    EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("playback-panel-small-screen-top")));
    ASSERT_FALSE(inView(*panel.m_oPlayButton)) << "the window is small enough to hide it";

    // Scrolled down to the end, as with the scroll bar: the button shows
    // whole and a click with the mouse starts the playback.
    area.Scroll(0, area.GetVirtualSize().y);
    RunEventLoopFor(200ms);
    EXPECT_TRUE(SaveScreenshot(m_workspace, ScreenshotPath("playback-panel-small-screen-scrolled")));
    ASSERT_TRUE(inView(*panel.m_oPlayButton));
    EXPECT_TRUE(inView(*panel.m_oLoopCheck));
    ClickWithMouse(*panel.m_oPlayButton);
    EXPECT_TRUE(RunEventLoopUntil([&] { return PlayLabel() == kStopPlaybackLabel; }));
    EXPECT_FALSE(ClientBytes(1).empty());
    EXPECT_TRUE(MessageBoxesShown().empty());
}

// The plot of a track of ten million fixes (a million in a sanitizer build; the real logs' fixes,
// again and again) in another unit: the window keeps answering while the points are
// made; meanwhile the scales show the new unit fitted to the track, a
// newer unit takes the place of one being made, an unload or the window's
// close stops them; once made, the line is that of the points made at once.
TEST_F(PlaybackPanelGui, AChangeOfUnitWithMillionsOfFixesKeepsTheWindowAnswering)
{
    CLogPlaybackPanel& panel = OpenPanel(false);
#ifdef QUARN_SANITIZED_BUILD
    // Several times slower with its checks: a million fixes, still many
    // chunks.
    constexpr std::size_t kFixes = 1000000;
#else
    constexpr std::size_t kFixes = 10000000;
#endif
    const std::vector<GeoPoint> track = RealFixes(kFixes);
    ASSERT_EQ(track.size(), kFixes);
    // The end of a load of the first count fixes.
    auto load = [&](std::size_t count) {
        PostLoadEnd(panel, {track.begin(), track.begin() + static_cast<std::ptrdiff_t>(count)});
        AnswerWatch watch;
        ASSERT_TRUE(RunEventLoopUntil([&] { return LoadLabel() == kUnloadFileLabel && !panel.IsMakingTrackPoints(); },
                                      60000ms));
        RecordProperty("load-gap-ms-" + std::to_string(count), static_cast<int>(watch.LongestGap().count()));
        ASSERT_EQ(panel.Track().size(), count);
    };
    Click(panel.m_oMRadio);
    load(kFixes);
    // The view the plot fits to the points made at once.
    auto expectedView = [&](const TrackPlotPoints& points) {
        PlotBounds bounds;
        for (std::size_t i = 0; i < points.xs.size(); ++i)
            bounds.Include(points.xs[i], points.ys[i]);
        const wxSize size = panel.m_oPlot->GetClientSize();
        return CPlotTransform::Fit(bounds, size.GetWidth(), size.GetHeight(), panel.m_oPlot->GetMargins());
    };
    // The window's answers are timed while it works, not while the test
    // makes what it expects.
    std::chrono::milliseconds gap{};
    auto watched = [&](const std::function<void()>& work) {
        AnswerWatch watch;
        work();
        gap = std::max(gap, watch.LongestGap());
    };
    const struct {
        std::vector<wxRadioButton*> clicked; // at once, one after the other
        PlotUnit unit;                       // of the last
    } changes[] = {
        {{panel.m_oKmRadio, panel.m_oNmRadio}, PLOT_UNIT_NM},
        {{panel.m_oLatLonRadio}, PLOT_UNIT_LATLON},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(PlotUnitOf(change.unit).xCaption);
        const TrackPlotPoints points = MakeTrackPlotPoints(panel.Track(), change.unit);
        const CPlotTransform view = expectedView(points);
        watched([&] {
            for (wxRadioButton* radio : change.clicked)
                Click(radio);
            // At once: the scales in the new unit, fitted to the track; the
            // line follows.
            ASSERT_NE(panel.m_pTrackLayer, nullptr);
            EXPECT_EQ(panel.m_pScaleX->GetCaption(), PlotUnitOf(change.unit).xCaption);
            EXPECT_TRUE(panel.IsMakingTrackPoints());
            EXPECT_TRUE(panel.m_pTrackLayer->Xs().empty());
            EXPECT_EQ(panel.m_oPlot->Transform(), view);
            if (&change == &changes[0]) {
                EXPECT_TRUE(SaveScreenshot(panel.m_oPlot, ScreenshotPath("plot-unit-change-under-way")));
            }
            ASSERT_TRUE(WaitForLine(panel)) << "the line in the new unit";
        });
        ASSERT_NE(panel.m_pTrackLayer, nullptr);
        EXPECT_EQ(panel.m_pScaleX->GetCaption(), PlotUnitOf(change.unit).xCaption);
        EXPECT_TRUE(panel.m_pTrackLayer->Xs() == points.xs) << "the points of the unit clicked last";
        EXPECT_TRUE(panel.m_pTrackLayer->Ys() == points.ys);
        EXPECT_EQ(panel.m_oPlot->Transform(), view);
    }
    EXPECT_TRUE(SaveScreenshot(panel.m_oPlot, ScreenshotPath("plot-ten-million-fixes")));
    // Centred scales draw the same points again: nothing is made.
    const std::vector<double>* drawn = &panel.m_pTrackLayer->Xs();
    watched([&] { Click(panel.m_oCentreCheck, true); });
    EXPECT_FALSE(panel.IsMakingTrackPoints());
    EXPECT_EQ(panel.m_pScaleX->GetAlign(), PlotAxisAlign::Centre);
    EXPECT_EQ(&panel.m_pTrackLayer->Xs(), drawn);

    // An unload while the points are made stops them: nothing comes later.
    watched([&] {
        Click(panel.m_oKmRadio);
        EXPECT_TRUE(panel.IsMakingTrackPoints());
        ASSERT_TRUE(ClickButton(panel, ID_PLAYBACK_LOAD_BUTTON));
        EXPECT_FALSE(panel.IsMakingTrackPoints());
        RunEventLoopFor(300ms);
    });
    EXPECT_FALSE(panel.IsPlotBuilt());
    EXPECT_EQ(panel.m_pTrackLayer, nullptr);
    EXPECT_NE(panel.m_pNoticeLayer, nullptr);

    // Made on the GUI thread, the points of a change of unit keep the
    // window from answering for 0.5 to 2 s; made on a worker, the window
    // answers within its timer's 50 ms and the hand-over of the points.
    // Half a second tells the two apart on a loaded machine.
    EXPECT_LT(gap, 500ms) << "the window kept answering";
    RecordProperty("longest-gap-ms", static_cast<int>(gap.count()));

    // The window closed while the points of fewer fixes are made.
    load(kFixes / 5);
    Click(panel.m_oNmRadio);
    EXPECT_TRUE(panel.IsMakingTrackPoints());
    m_workspace->Close(true);
    ASSERT_TRUE(RunEventLoopUntil([this] { return !m_workspace; }));
    EXPECT_TRUE(MessageBoxesShown().empty());
}

// The points of a long track are drawn in the unit shown, whatever unit
// they were made in, and they are that track's: a unit chosen after the
// loader made them in its own (a load's end on its way to the window) draws
// the track in the chosen one; a load that ends while the points of the
// track before are made, or once they are drawn in the unit shown, draws its
// own track.
TEST_F(PlaybackPanelGui, ALongTrackIsDrawnInTheUnitShownAsALoadEnds)
{
    CLogPlaybackPanel& panel = OpenPanel(false);
    // Many chunks of fixes each, so that their points are made on a worker.
    const std::vector<GeoPoint> first = RealFixes(1000000);
    ASSERT_EQ(first.size(), 1000000u);
    const std::vector<GeoPoint> second(first.begin(), first.begin() + 300000);
    auto drawn = [&](const std::vector<GeoPoint>& track, PlotUnit unit) {
        ASSERT_TRUE(RunEventLoopUntil([&] { return panel.Track().size() == track.size(); }, 10000ms));
        ASSERT_TRUE(RunEventLoopUntil([&] { return !panel.IsMakingTrackPoints(); }, 60000ms)) << "the points made";
        // Whatever a worker of the track before still hands over is dropped.
        RunEventLoopFor(100ms);
        ASSERT_NE(panel.m_pTrackLayer, nullptr);
        EXPECT_EQ(panel.m_pScaleX->GetCaption(), PlotUnitOf(unit).xCaption);
        const TrackPlotPoints points = MakeTrackPlotPoints(track, unit);
        EXPECT_TRUE(panel.m_pTrackLayer->Xs() == points.xs) << panel.m_pTrackLayer->Xs().size() << " points";
        EXPECT_TRUE(panel.m_pTrackLayer->Ys() == points.ys);
    };

    // Made by the loader in metres; kilometres chosen before the window
    // takes them. What is handed to the window after the load's end waits,
    // the kilometres' points among it, so that the window is seen as the
    // load's end leaves it, however long the test takes to look.
    Click(panel.m_oMRadio);
    PostLoadEnd(panel, first);
    Click(panel.m_oKmRadio);
    {
        HeldWindowTasks afterTheLoad(panel, [&] { return LoadLabel() == kUnloadFileLabel; });
        ASSERT_TRUE(RunEventLoopUntil([&] { return LoadLabel() == kUnloadFileLabel; }, 10000ms));
        ASSERT_NE(panel.m_pTrackLayer, nullptr);
        EXPECT_EQ(panel.m_pScaleX->GetCaption(), PlotUnitOf(PLOT_UNIT_KM).xCaption);
        EXPECT_TRUE(panel.IsMakingTrackPoints());
        EXPECT_TRUE(panel.m_pTrackLayer->Xs().empty()) << "no line of the metres' points";
    }
    drawn(first, PLOT_UNIT_KM);

    // The second track's end waits for the window while the first's points
    // in nautical miles are made.
    PostLoadEnd(panel, second);
    Click(panel.m_oNmRadio);
    ASSERT_TRUE(panel.IsMakingTrackPoints());
    drawn(second, PLOT_UNIT_NM);
    // The first track again, with the second's points drawn in the unit
    // shown.
    PostLoadEnd(panel, first);
    drawn(first, PLOT_UNIT_NM);
    EXPECT_TRUE(MessageBoxesShown().empty());
}
