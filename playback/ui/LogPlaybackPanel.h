#pragma once
// The "Logfiles Playback" page of a connection's workspace window: the user
// chooses an NMEA log file, loads it (its counts, its track on the plot and
// on the world map), reads its statistics, chooses the plot's unit, and
// plays it on the connection at a rate of 1 to 11 lines a second (1 to 6 on
// Bluetooth), once or in a loop, optionally re-stamped with the current
// time.
//
// Buttons: the load button reads "Load File" -> (pressed) "Stop Loading" ->
// "Unload File" when the load ends with a track, else "Load File";
// "Stop Loading" and "Unload File" go back to "Load File". The play button
// reads "Start Playback" -> "Stop Playback" while the playback runs. While
// a load runs the play button is disabled; while playing, the load button.
//
// The panel owns one loader (CLogLoadThread) and one playback
// (CLogPlaybackThread) for its life and keeps the playback's inputs
// (CPlaybackInputs) current on every change of a control. Their reports
// come through ILogLoadSink and IPlaybackSink and are applied on the GUI
// thread: played lines go to the host (ShowSimulatedLines: the "NMEA
// Output" page and "Send to all connections"), multiplexed lines and the
// status text to the main window, fixes to the world map and the plot's
// marker.
//
// The plot's points of a long track in another unit are made on a worker
// (CTrackPointsMaker): meanwhile the plot shows its scales in the new unit,
// fitted to the track, and the line comes once its points are handed over.
// A newer unit, an unload, a load's end or the panel closing stops them.
//
// The panel fits the width its window gives it, between its full width
// (the plot side beside the controls) and its least width (its window's
// max and min size): narrower than its full width, the plot side goes
// below the controls, whose file and playback panels then stand side by
// side, so that the plot and the world map keep their size and the play
// button stays near the top. The window is told the width first
// (InformFirstDirection), since the panel's height follows from it. The
// mouse wheel over the rate slider scrolls the page while the page scrolls
// (WheelScrollsThePage), so that scrolling past it does not change the
// rate.
//
// The panel's files, one job each: LogPlaybackPanel.cpp (construction,
// ending, events), LogPlaybackPanelControls.cpp (the controls, their layout
// and the switch between the plot and the world map),
// LogPlaybackPanelFile.cpp (the file's choice, load, unload and
// statistics), LogPlaybackPanelPlay.cpp (the playback's settings, start and
// stop, and its output) and LogPlaybackPanelPlot.cpp (the track plot, its
// unit and the position marker).
//
// Threads: the window belongs to the GUI thread. The loader's and the
// playback's threads call the sink entries only, which return at once (the
// reports go to the GUI thread with CallAfter), and the plot points' worker
// hands its points over the same way. The threads are stopped, and the
// playback detached from the connection manager, before the panel goes.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "LogLoadThread.h"
#include "LogPlaybackThread.h"
#include "PlaybackInputs.h"
#include "TrackPlot.h"
#include "TrackPointsMaker.h"
#include "ui/WindowDispatcher.h"

class CConnection;
class CConnectionManager;
class CPlotCoordinatesLayer;
class CPlotLineLayer;
class CPlotPolygonLayer;
class CPlotScaleLayer;
class CPlotTextLayer;
class CPlotWindow;
class CWorldMapCtrl;
class ISourcePanelHost;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxGauge;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

enum LogPlaybackPanelId : int {
    ID_PLAYBACK_PATH_TEXT = 2002,
    ID_PLAYBACK_LOAD_GAUGE = 6180,
    ID_PLAYBACK_CHOOSE_BUTTON = 6181,
    ID_PLAYBACK_LOAD_BUTTON = 6182,
    ID_PLAYBACK_PLAY_GAUGE = 6183,
    ID_PLAYBACK_PLAY_BUTTON = 6184,
    ID_PLAYBACK_SHOW_PLOT_RADIO = 6254,
    ID_PLAYBACK_SHOW_MAP_RADIO = 6255,
    ID_PLAYBACK_LATLON_RADIO = 6256,
    ID_PLAYBACK_NM_RADIO = 6257,
    ID_PLAYBACK_MILES_RADIO = 6258,
    ID_PLAYBACK_KM_RADIO = 6259,
    ID_PLAYBACK_M_RADIO = 6260,
    ID_PLAYBACK_STATISTICS_BUTTON = 6261,
    ID_PLAYBACK_RATE_SLIDER = 6263,
    ID_PLAYBACK_CENTRE_CHECK = 6264,
    ID_PLAYBACK_LOOP_CHECK = 6301,
    ID_PLAYBACK_REAL_TIME_CHECK = 6302,
};

class CLogPlaybackPanel : public wxPanel, private ILogLoadSink, private IPlaybackSink {
public:
    // The panel of the connection (which must outlive it). host may be null
    // (played lines are then not shown); manager, when given, has the
    // panel's playback attached as a sender of the connection while the
    // panel lives.
    CLogPlaybackPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, CConnection& connection,
                      ISourcePanelHost* host, CConnectionManager* manager);
    ~CLogPlaybackPanel() override;

    // "...": asks for a log file; on OK the file becomes the chosen one.
    // The workspace's "Open NMEA File" comes here too. Nothing while a file
    // cannot be chosen.
    void ChooseFile();
    // The file becomes the chosen one (a loaded file is unloaded); false,
    // with nothing changed, while a file cannot be chosen.
    bool UseFile(const std::string& path);
    // A file can be chosen unless a load is under way (from "Load File"
    // until the panel has taken its result, which may come after the
    // loader's thread has ended) or the playback's thread runs: the loaded
    // data and a playback belong to the file chosen when they began. The
    // "..." button is disabled meanwhile; the workspace's and the main
    // window's "Open NMEA File" ask here.
    bool CanChooseFile() const;
    // Arranges the panel for the width it is to have (direction
    // wxHORIZONTAL); true when that changed the arrangement, and so the
    // panel's best size. The panel lays itself out again from the event
    // loop.
    bool InformFirstDirection(int direction, int size, int availableOtherDir) override;

    // Stop a running playback or load and wait for its thread; safe when
    // nothing runs.
    void StopPlayback();
    void StopLoading();
    // The workspace's "Send to this connection" box.
    void SetSendToConnection(bool send);

    bool IsPlaying() const { return m_pPlayback->IsRunning(); }
    // The loader's thread runs (its result may still be on its way after).
    bool IsLoading() const { return m_pLoader->IsLoading(); }
    bool IsPlotBuilt() const { return m_bPlotBuilt; }
    // The plot is built and its line's points are being made on a worker.
    bool IsMakingTrackPoints() const { return m_oPointsMaker.IsMaking(); }
    bool IsMarkerCreated() const { return m_bMarkerCreated; }
    const FileNmeaCounters& Counters() const { return m_oCounters; }
    const std::vector<GeoPoint>& Track() const { return *m_pTrack; }
    PlaybackInputs GetInputs() const { return m_pInputs->Get(); }
    const std::string& FilePath() const { return m_sFilePath; }
    // Where the loader reports, for tests that end a load as the loader's
    // thread does (with a track longer than a test can write to a file).
    ILogLoadSink& LoadSink() { return *this; }

    // The plot's layers while they exist (else null), for tests.
    CPlotTextLayer* m_pNoticeLayer = nullptr;
    CPlotScaleLayer* m_pScaleX = nullptr;
    CPlotScaleLayer* m_pScaleY = nullptr;
    CPlotCoordinatesLayer* m_pCoordinatesLayer = nullptr;
    CPlotLineLayer* m_pTrackLayer = nullptr;
    CPlotPolygonLayer* m_pMarkerLayer = nullptr;

    // The controls, for the window's tests.
    wxTextCtrl* m_oPathText = nullptr;
    wxButton* m_oChooseButton = nullptr;
    wxGauge* m_oLoadGauge = nullptr;
    wxButton* m_oLoadButton = nullptr;
    wxRadioButton* m_oLatLonRadio = nullptr;
    wxRadioButton* m_oNmRadio = nullptr;
    wxRadioButton* m_oMilesRadio = nullptr;
    wxRadioButton* m_oKmRadio = nullptr;
    wxRadioButton* m_oMRadio = nullptr;
    wxButton* m_oStatisticsButton = nullptr;
    wxCheckBox* m_oRealTimeCheck = nullptr;
    wxCheckBox* m_oGsaCheck = nullptr;
    wxCheckBox* m_oGsvCheck = nullptr;
    wxStaticText* m_oLinesLabel = nullptr;
    wxGauge* m_oPlayGauge = nullptr;
    wxStaticText* m_oRateLabel = nullptr;
    wxSlider* m_oRateSlider = nullptr;
    wxCheckBox* m_oLoopCheck = nullptr;
    wxButton* m_oPlayButton = nullptr;
    wxRadioButton* m_oShowPlotRadio = nullptr;
    wxRadioButton* m_oShowMapRadio = nullptr;
    wxCheckBox* m_oCentreCheck = nullptr;
    CWorldMapCtrl* m_oWorldMap = nullptr; // null when the map picture is missing
    CPlotWindow* m_oPlot = nullptr;
    wxStaticText* m_oLatitudeValue = nullptr;
    wxStaticText* m_oLongitudeValue = nullptr;

private:
    // The gauges show thousandths (ProgressPerMille).
    static constexpr int kGaugeRange = 1000;

    // Construction and events (LogPlaybackPanel.cpp).
    void BindEvents();

    // The controls and the switch between the plot and the world map
    // (LogPlaybackPanelControls.cpp).
    void BuildControls();
    // The controls on two panels: the file's (its path, its load and the
    // plot's unit) and the playback's (its settings and the play button).
    wxWindow* BuildFileSide(wxWindow* parent);
    wxWindow* BuildPlaySide(wxWindow* parent);
    wxWindow* BuildPlotSide(wxWindow* parent);
    // The plot side beside the controls (their two panels one below the
    // other) or below them (side by side).
    void Arrange(bool beside);
    // Arranged for the panel's width; true when the arrangement changed.
    bool ArrangeForWidth(int width);
    void ShowMapOrPlot(bool showMap);
    void OnShowPlot(wxCommandEvent& event);
    void OnShowWorldMap(wxCommandEvent& event);
    void OnMapPick(wxCommandEvent& event);

    // The file (LogPlaybackPanelFile.cpp). ILogLoadSink, on the loader's
    // thread:
    void PostLoadProgress(std::uint64_t bytesRead, std::uint64_t fileSize) override;
    void PostLoadFinished(std::shared_ptr<LogLoadResult> result) override;
    // Takes the result's track and the drawing prepared from it on the
    // loading thread (so that a long track does not hold up the window when
    // the load ends).
    void ApplyLoadResult(LogLoadResult& result, PreparedTrack& prepared);
    // Enables "..." as CanChooseFile says; after every change of the load
    // or the playback.
    void UpdateChooseButton();
    // The chosen file's load: none, under way or loaded.
    enum class FileLoad { None, Loading, Loaded };
    // The load becomes load; the load button shows it with label.
    void SetFileLoad(FileLoad load, const char* label);
    void UnloadFile();
    void OnChooseFile(wxCommandEvent& event);
    void OnLoadFile(wxCommandEvent& event);
    void OnFileStatistics(wxCommandEvent& event);

    // The playback (LogPlaybackPanelPlay.cpp). IPlaybackSink, on the
    // playback's thread:
    void PostPlaybackOutput(std::shared_ptr<CPlaybackOutbox> outbox) override;
    void TakeOutput(const std::shared_ptr<CPlaybackOutbox>& outbox);
    void OnPlaybackEnded();
    // The playback's inputs take a change of a control (or of the file).
    template <typename Change>
    void ChangeInputs(Change change)
    {
        m_pInputs->Update(change);
    }
    void OnRealTime(wxCommandEvent& event);
    void OnSentenceBox(wxCommandEvent& event);
    void OnRateSlider(wxScrollEvent& event);
    void OnLoopMode(wxCommandEvent& event);
    void OnStartPlayback(wxCommandEvent& event);

    // The track plot (LogPlaybackPanelPlot.cpp).
    PlotUnit SelectedUnit() const;
    void ClearTrackPlot(bool noNotice);
    // A loaded file without a fix: the plot shows kNoTrackText and no track
    // (it is not built, so no marker is made and a unit change keeps it).
    void ShowNoTrack();
    // Draws the loaded track in the selected unit: with the points given
    // when they are in that unit, with those drawn already when they are
    // (only the scales change), else with points made by m_oPointsMaker.
    void RebuildTrackPlot(TrackPlotPoints* prepared = nullptr, PlotUnit preparedUnit = PLOT_UNIT_M);
    // The line's points in m_nPlotUnit, made for the rebuild.
    void ShowTrackPoints(TrackPlotPoints points);
    void CreatePositionMarker();
    void MovePositionMarker(double latitude, double longitude);
    void OnPlotUnit(wxCommandEvent& event);

    // The "Logfiles Playback Mode" group, whose orientation puts the plot
    // side beside or below the controls; the controls' two panels.
    wxBoxSizer* m_pModeSizer = nullptr;
    wxBoxSizer* m_pControlColumns = nullptr;

    CConnection& m_rConnection;
    ISourcePanelHost* m_pHost;
    CConnectionManager* m_pManager;
    std::string m_sFilePath;
    std::string m_sFileName;
    // The loaded log data, shared with the plot points' worker; the bounds
    // of its fixes in degrees (x the longitude, y the latitude).
    CTrackPointsMaker::Track m_pTrack = std::make_shared<const std::vector<GeoPoint>>();
    PlotBounds m_oTrackDegrees;
    FileNmeaCounters m_oCounters;
    // The unit selected when the running load started; read by the loading
    // thread.
    std::atomic<int> m_nLoadPlotUnit{PLOT_UNIT_M};
    bool m_bPlotBuilt = false;
    bool m_bMarkerCreated = false;
    // The unit of the built plot, and its line's points once there.
    PlotUnit m_nPlotUnit = PLOT_UNIT_LATLON;
    std::shared_ptr<const std::vector<double>> m_pPlotXs, m_pPlotYs;
    // Loading from the start of a load until its result is taken or the load
    // is stopped; Loaded while the panel holds a loaded file's data.
    FileLoad m_eFileLoad = FileLoad::None;
    // Counts the loads started; a report of an earlier load is not applied.
    unsigned m_nLoadNumber = 0;
    std::shared_ptr<CPlaybackInputs> m_pInputs;
    std::unique_ptr<CLogLoadThread> m_pLoader;
    std::unique_ptr<CLogPlaybackThread> m_pPlayback;
    // Before the maker, whose worker posts to it until it is joined.
    CWindowDispatcher m_oDispatcher{*this};
    CTrackPointsMaker m_oPointsMaker;
};
