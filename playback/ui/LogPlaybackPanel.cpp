#include "LogPlaybackPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "Connection.h"
#include "ConnectionManager.h"
#include "FileNmeaStatsDlg.h"
#include "GPSSimContext.h"
#include "MessageLayer.h"
#include "SourcePanelHost.h"
#include "ui/UiParts.h"
#include "ui/WorldMapCtrl.h"
#include "ui/DisplayText.h"
#include "ui/LayoutAfterSize.h"
#include "ui/PlotWindow.h"

namespace {

constexpr char kPlaybackMapImage[] = "worldmap_blue_483x239";
constexpr int kGaugeRange = 1000;
const wxSize kPlotSize(483, 239);

wxStaticText* PlaybackLabel(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, ID_STATIC_LABEL, text);
    label->SetFont(SimulationFont());
    return label;
}

} // namespace

CLogPlaybackPanel::CLogPlaybackPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size,
                                     CConnection& connection, ISourcePanelHost* host,
                                     CConnectionManager* manager)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL, "panel"), m_rConnection(connection), m_pHost(host),
      m_pManager(manager), m_pInputs(std::make_shared<CPlaybackInputs>())
{
    SetBackgroundColour(*wxWHITE);
    BuildControls();
    ILogLoadSink& loadSink = *this;
    IPlaybackSink& playSink = *this;
    m_pLoader = std::make_unique<CLogLoadThread>(loadSink);
    // The playback reads the routing state, never the context itself.
    m_pPlayback = std::make_unique<CLogPlaybackThread>(m_rConnection, m_pInputs, TheContext().Routing(), playSink);
    if (m_pManager)
        m_pManager->AttachSender(m_rConnection, *m_pPlayback);
    ShowMapOrPlot(false);
}

CLogPlaybackPanel::~CLogPlaybackPanel()
{
    // The threads report to this panel: they end before it.
    m_pLoader->Stop();
    m_pPlayback->Stop();
    m_oPointsMaker.Cancel();
    if (m_pManager)
        m_pManager->DetachSender(m_rConnection, *m_pPlayback);
}

// Controls --------------------------------------------------------------------

void CLogPlaybackPanel::BuildControls()
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* mode = new wxStaticBoxSizer(wxHORIZONTAL, this, "Logfiles Playback Mode");
    mode->GetStaticBox()->SetFont(SimulationFont());
    mode->Add(BuildControlsSide(mode->GetStaticBox()), 0, wxALL, 3);
    mode->Add(BuildPlotSide(mode->GetStaticBox()), 0, wxALL, 3);
    outer->Add(mode, 0, wxALL, 5);
    SetSizer(outer);
    Layout();
    // Its content is often larger than the workspace gives it: laid out
    // inside GTK's allocation it would stop its controls from being drawn
    // anew (see LayoutAfterSize.h).
    LayOutAfterSizeEvents(*this);

    Bind(wxEVT_BUTTON, &CLogPlaybackPanel::OnChooseFile, this, ID_PLAYBACK_CHOOSE_BUTTON);
    Bind(wxEVT_BUTTON, &CLogPlaybackPanel::OnLoadFile, this, ID_PLAYBACK_LOAD_BUTTON);
    for (int id = ID_PLAYBACK_LATLON_RADIO; id <= ID_PLAYBACK_M_RADIO; ++id)
        Bind(wxEVT_RADIOBUTTON, &CLogPlaybackPanel::OnPlotUnit, this, id);
    Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnPlotUnit, this, ID_PLAYBACK_CENTRE_CHECK);
    Bind(wxEVT_BUTTON, &CLogPlaybackPanel::OnFileStatistics, this, ID_PLAYBACK_STATISTICS_BUTTON);
    Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnRealTime, this, ID_PLAYBACK_REAL_TIME_CHECK);
    m_oGsaCheck->Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnSentenceBox, this);
    m_oGsvCheck->Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnSentenceBox, this);
    for (const auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                            wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                            wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &CLogPlaybackPanel::OnRateSlider, this, ID_PLAYBACK_RATE_SLIDER);
    Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnLoopMode, this, ID_PLAYBACK_LOOP_CHECK);
    Bind(wxEVT_BUTTON, &CLogPlaybackPanel::OnStartPlayback, this, ID_PLAYBACK_PLAY_BUTTON);
    Bind(wxEVT_RADIOBUTTON, &CLogPlaybackPanel::OnShowPlot, this, ID_PLAYBACK_SHOW_PLOT_RADIO);
    Bind(wxEVT_RADIOBUTTON, &CLogPlaybackPanel::OnShowWorldMap, this, ID_PLAYBACK_SHOW_MAP_RADIO);
    Bind(wxEVT_MENU, &CLogPlaybackPanel::OnMapPick, this, ID_MAP_PICK);
}

wxWindow* CLogPlaybackPanel::BuildControlsSide(wxWindow* parent)
{
    const wxFont font = SimulationFont();
    auto* side = new wxPanel(parent, wxID_ANY);
    side->SetBackgroundColour(*wxWHITE);
    auto small = [&font](auto* control) {
        control->SetFont(font);
        return control;
    };
    auto group = [side, &font](const wxString& title) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, side, title);
        box->GetStaticBox()->SetFont(font);
        return box;
    };
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    m_oPathText = small(new wxTextCtrl(side, ID_PLAYBACK_PATH_TEXT, "< Select NMEA File >", wxDefaultPosition,
                                       wxDefaultSize, wxTE_READONLY));
    pathRow->Add(m_oPathText, 1, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_oChooseButton = small(
        new wxButton(side, ID_PLAYBACK_CHOOSE_BUTTON, "...", wxDefaultPosition, wxSize(30, -1), wxBU_EXACTFIT));
    pathRow->Add(m_oChooseButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    column->Add(pathRow, 0, wxEXPAND | wxALL, 2);

    auto* track = group("Track plotting and file NMEA statistics");
    wxWindow* box = track->GetStaticBox();
    m_oLoadGauge = new wxGauge(box, ID_PLAYBACK_LOAD_GAUGE, kGaugeRange, wxDefaultPosition, wxSize(-1, 12));
    track->Add(m_oLoadGauge, 0, wxEXPAND | wxALL, 2);
    m_oLoadButton = small(new wxButton(box, ID_PLAYBACK_LOAD_BUTTON, kLoadFileLabel));
    track->Add(m_oLoadButton, 0, wxEXPAND | wxALL, 2);
    auto* units = new wxGridSizer(3, 2, 2);
    m_oLatLonRadio = small(new wxRadioButton(box, ID_PLAYBACK_LATLON_RADIO, "LatLon", wxDefaultPosition,
                                             wxDefaultSize, wxRB_GROUP));
    m_oLatLonRadio->SetValue(true);
    m_oNmRadio = small(new wxRadioButton(box, ID_PLAYBACK_NM_RADIO, "NM"));
    m_oMilesRadio = small(new wxRadioButton(box, ID_PLAYBACK_MILES_RADIO, "miles"));
    m_oKmRadio = small(new wxRadioButton(box, ID_PLAYBACK_KM_RADIO, "km"));
    m_oMRadio = small(new wxRadioButton(box, ID_PLAYBACK_M_RADIO, "m"));
    for (wxRadioButton* radio : {m_oLatLonRadio, m_oNmRadio, m_oMilesRadio, m_oKmRadio, m_oMRadio})
        units->Add(radio, 0, wxALIGN_CENTER_VERTICAL);
    track->Add(units, 0, wxALL, 2);
    m_oStatisticsButton = small(new wxButton(box, ID_PLAYBACK_STATISTICS_BUTTON, "File NMEA Statistics"));
    track->Add(m_oStatisticsButton, 0, wxEXPAND | wxALL, 2);
    column->Add(track, 0, wxEXPAND | wxALL, 2);

    auto* simulation = group("Simulation");
    box = simulation->GetStaticBox();
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    m_oRealTimeCheck = small(new wxCheckBox(box, ID_PLAYBACK_REAL_TIME_CHECK, "Real Time"));
    boxes->Add(m_oRealTimeCheck, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    boxes->Add(new wxStaticLine(box, ID_STATIC_LINE, wxDefaultPosition, wxSize(-1, 14), wxLI_VERTICAL), 0,
               wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_oGsaCheck = small(new wxCheckBox(box, wxID_ANY, "$GPGSA"));
    m_oGsaCheck->SetValue(true);
    boxes->Add(m_oGsaCheck, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_oGsvCheck = small(new wxCheckBox(box, wxID_ANY, "$GPGSV"));
    m_oGsvCheck->SetValue(true);
    boxes->Add(m_oGsvCheck, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    simulation->Add(boxes, 0, wxALL, 0);
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(PlaybackLabel(box, "Simulated NMEA Lines: "), 0, wxALL, 2);
    m_oLinesLabel = PlaybackLabel(box, "0");
    countRow->Add(m_oLinesLabel, 1, wxALL, 2);
    simulation->Add(countRow, 0, wxEXPAND, 0);
    m_oPlayGauge = new wxGauge(box, ID_PLAYBACK_PLAY_GAUGE, kGaugeRange, wxDefaultPosition, wxSize(-1, 12));
    simulation->Add(m_oPlayGauge, 0, wxEXPAND | wxALL, 2);
    column->Add(simulation, 0, wxEXPAND | wxALL, 2);

    auto* speed = group("Speed");
    box = speed->GetStaticBox();
    m_oRateLabel = PlaybackLabel(box, PlaybackRateLabel(1, m_rConnection.m_nType));
    speed->Add(m_oRateLabel, 0, wxEXPAND | wxALL, 2);
    m_oRateSlider = new wxSlider(box, ID_PLAYBACK_RATE_SLIDER, 1, 1, PlaybackRateMaximum(m_rConnection.m_nType));
    speed->Add(m_oRateSlider, 0, wxEXPAND | wxALL, 2);
    column->Add(speed, 0, wxEXPAND | wxALL, 2);

    m_oLoopCheck = small(new wxCheckBox(side, ID_PLAYBACK_LOOP_CHECK, "Replay file in loop"));
    column->Add(m_oLoopCheck, 0, wxALL, 3);
    m_oPlayButton = small(new wxButton(side, ID_PLAYBACK_PLAY_BUTTON, kStartPlaybackLabel));
    column->Add(m_oPlayButton, 0, wxEXPAND | wxALL, 3);

    // At least 230 x 330; wider or taller where the theme's controls need it.
    side->SetMinSize(wxSize(230, 330));
    side->SetSizerAndFit(column);
    return side;
}

wxWindow* CLogPlaybackPanel::BuildPlotSide(wxWindow* parent)
{
    const wxFont font = SimulationFont();
    auto* side = new wxPanel(parent, wxID_ANY);
    side->SetBackgroundColour(*wxWHITE);
    auto* io = new wxStaticBoxSizer(wxVERTICAL, side, "I/O from World Map");
    io->GetStaticBox()->SetFont(font);
    wxWindow* box = io->GetStaticBox();

    auto* switches = new wxBoxSizer(wxHORIZONTAL);
    m_oShowPlotRadio = new wxRadioButton(box, ID_PLAYBACK_SHOW_PLOT_RADIO, "Position on XY", wxDefaultPosition,
                                         wxDefaultSize, wxRB_GROUP);
    m_oShowPlotRadio->SetValue(true);
    m_oShowMapRadio = new wxRadioButton(box, ID_PLAYBACK_SHOW_MAP_RADIO, "Satellite World Map");
    m_oCentreCheck = new wxCheckBox(box, ID_PLAYBACK_CENTRE_CHECK, "Center aligned plotting");
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_oShowPlotRadio, m_oShowMapRadio, m_oCentreCheck}) {
        control->SetFont(font);
        switches->Add(control, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    }
    io->Add(switches, 0, wxALL, 0);

    // The plot and the map share one place; one of them is shown.
    m_oPlot = new CPlotWindow(box, wxID_ANY, wxDefaultPosition, kPlotSize, wxSUNKEN_BORDER);
    m_oPlot->SetMinSize(kPlotSize);
    m_oPlot->SetMargins(30, 30, 50, 100);
    io->Add(m_oPlot, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 2);
    ClearTrackPlot(false);
    const wxBitmap& picture = TheContext().GetBitmap(kPlaybackMapImage);
    if (picture.IsOk()) {
        m_oWorldMap = new CWorldMapCtrl(box, ID_WORLD_MAP, picture, WorldMapView::Track);
        io->Add(m_oWorldMap, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 2);
    } else {
        ShowMessageBox(nullptr, "Could not load World Map Image.", "Message", wxOK | wxCENTRE);
        m_oShowMapRadio->Disable();
    }

    auto* strip = new wxBoxSizer(wxHORIZONTAL);
    const wxString widest = "000" + wxString::FromUTF8("\xC2\xBA") + " 00' 00\" W";
    auto value = [&](const char* caption, wxStaticText*& label) {
        strip->Add(PlaybackLabel(box, caption), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        label = new wxStaticText(box, ID_STATIC_LABEL, "00.0000000000000", wxDefaultPosition, wxDefaultSize,
                                 wxST_NO_AUTORESIZE);
        label->SetFont(font);
        label->SetForegroundColour(*wxRED);
        const wxSize extent = label->GetTextExtent("00.0000000000000");
        label->SetMinSize(wxSize(std::max(extent.GetWidth(), label->GetTextExtent(widest).GetWidth()) + 2,
                                 extent.GetHeight()));
        strip->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    };
    value("Latitude:", m_oLatitudeValue);
    value("Longitude:", m_oLongitudeValue);
    io->Add(strip, 0, wxALL, 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(io, 1, wxEXPAND | wxALL, 2);
    side->SetMinSize(wxSize(519, 330));
    side->SetSizerAndFit(column);
    return side;
}

void CLogPlaybackPanel::ShowMapOrPlot(bool showMap)
{
    if (!m_oWorldMap)
        showMap = false;
    if (m_oWorldMap)
        m_oWorldMap->Show(showMap);
    m_oPlot->Show(!showMap);
    m_oCentreCheck->Show(!showMap);
    m_oShowMapRadio->SetValue(showMap);
    m_oShowPlotRadio->SetValue(!showMap);
    m_oPlot->GetParent()->GetParent()->Layout();
    Layout();
}

void CLogPlaybackPanel::OnShowPlot(wxCommandEvent&)
{
    ShowMapOrPlot(false);
}

void CLogPlaybackPanel::OnShowWorldMap(wxCommandEvent&)
{
    ShowMapOrPlot(true);
}

void CLogPlaybackPanel::OnMapPick(wxCommandEvent& event)
{
    ShowMapPick(event.GetString(), m_oLatitudeValue, m_oLongitudeValue);
}

// File and load ------------------------------------------------------------------

void CLogPlaybackPanel::OnChooseFile(wxCommandEvent&)
{
    ChooseFile();
}

bool CLogPlaybackPanel::CanChooseFile() const
{
    return m_eFileLoad != FileLoad::Loading && !IsPlaying();
}

void CLogPlaybackPanel::UpdateChooseButton()
{
    m_oChooseButton->Enable(CanChooseFile());
}

void CLogPlaybackPanel::ChooseFile()
{
    if (!CanChooseFile())
        return;
    wxFileDialog dialog(this, kChooseLogFileMessage, ".", "", kLogFileWildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    UseFile(Utf8Bytes(dialog.GetPath()));
}

bool CLogPlaybackPanel::UseFile(const std::string& path)
{
    if (!CanChooseFile())
        return false;
    m_sFilePath = path;
    const std::size_t slash = path.find_last_of('/');
    m_sFileName = slash == std::string::npos ? path : path.substr(slash + 1);
    m_oPathText->SetValue(ToDisplayText(path));
    ChangeInputs([&path](PlaybackInputs& inputs) { inputs.filePath = path; });
    if (m_eFileLoad == FileLoad::Loaded)
        UnloadFile();
    return true;
}

void CLogPlaybackPanel::OnLoadFile(wxCommandEvent&)
{
    if (m_eFileLoad == FileLoad::Loading) {
        StopLoading();
        UnloadFile();
        return;
    }
    if (m_eFileLoad == FileLoad::Loaded) {
        UnloadFile();
        return;
    }
    SetFileLoad(FileLoad::Loading, kStopLoadingLabel);
    m_oLoadGauge->SetValue(0);
    m_oPlayButton->Disable();
    ++m_nLoadNumber;
    m_nLoadPlotUnit = SelectedUnit();
    if (!m_pLoader->Start(m_sFilePath)) {
        TheContext().ShowError(this, kLoadThreadFailedText);
        SetFileLoad(FileLoad::None, kLoadFileLabel);
        m_oPlayButton->Enable();
        UpdateChooseButton();
        return;
    }
    UpdateChooseButton();
}

void CLogPlaybackPanel::StopLoading()
{
    m_pLoader->Stop();
    // A load that ended before the stop took hold may have reported a
    // result that still waits in the queue: it no longer counts.
    ++m_nLoadNumber;
    if (m_eFileLoad == FileLoad::Loading)
        SetFileLoad(FileLoad::None, kLoadFileLabel);
    m_oPlayButton->Enable();
    UpdateChooseButton();
}

void CLogPlaybackPanel::SetFileLoad(FileLoad load, const char* label)
{
    m_eFileLoad = load;
    m_oLoadButton->SetLabel(label);
}

void CLogPlaybackPanel::UnloadFile()
{
    m_pTrack = std::make_shared<const std::vector<GeoPoint>>();
    m_oTrackDegrees = PlotBounds();
    m_oCounters = FileNmeaCounters();
    m_oLoadGauge->SetValue(0);
    ClearTrackPlot(false);
    SetFileLoad(FileLoad::None, kLoadFileLabel);
    // The world map keeps its points.
}

void CLogPlaybackPanel::PostLoadProgress(std::uint64_t bytesRead, std::uint64_t fileSize)
{
    const unsigned number = m_nLoadNumber;
    CallAfter([this, number, bytesRead, fileSize] {
        if (number == m_nLoadNumber && m_pLoader->IsLoading())
            m_oLoadGauge->SetValue(ProgressPerMille(bytesRead, fileSize));
    });
}

void CLogPlaybackPanel::PostLoadFinished(std::shared_ptr<LogLoadResult> result)
{
    const unsigned number = m_nLoadNumber;
    auto prepared = std::make_shared<PreparedTrack>();
    if (result->status == LOG_LOADED &&
        !PrepareTrack(result->track, static_cast<PlotUnit>(m_nLoadPlotUnit.load()), *prepared,
                      [this] { return m_pLoader->StopRequested(); })) {
        // Stopped while the drawing was made: nothing is kept.
        auto stopped = std::make_shared<LogLoadResult>();
        stopped->status = LOG_STOPPED;
        stopped->fileSize = result->fileSize;
        result = std::move(stopped);
    }
    CallAfter([this, number, result, prepared] {
        // A load stopped and started again may still report the earlier end.
        if (number == m_nLoadNumber)
            ApplyLoadResult(*result, *prepared);
    });
}

void CLogPlaybackPanel::ApplyLoadResult(LogLoadResult& result, PreparedTrack& prepared)
{
    SetFileLoad(result.status == LOG_LOADED ? FileLoad::Loaded : FileLoad::None, result.LoadButtonLabel());
    m_oLoadGauge->SetValue(result.GaugeFull() ? kGaugeRange : 0);
    m_oPlayButton->Enable();
    UpdateChooseButton();
    if (result.status == LOG_LOADED) {
        m_oCounters = result.counters;
        // A new track: nothing drawn or being made of the one before serves.
        ClearTrackPlot(true);
        m_pTrack = std::make_shared<const std::vector<GeoPoint>>(std::move(result.track));
        m_oTrackDegrees = prepared.degrees;
        if (m_pTrack->empty())
            ShowNoTrack();
        else
            RebuildTrackPlot(&prepared.points, prepared.unit);
        if (m_oWorldMap) {
            m_oWorldMap->ClearPoints();
            m_oWorldMap->SetTrack(prepared.latitudes, prepared.longitudes);
        }
    } else if (result.ClearsTrackPlot()) {
        ClearTrackPlot(false);
    }
    if (!result.message.empty())
        TheContext().ShowError(this, ToDisplayText(result.message));
}

void CLogPlaybackPanel::OnFileStatistics(wxCommandEvent&)
{
    if (m_eFileLoad != FileLoad::Loaded) {
        TheContext().ShowError(this, kNotLoadedText);
        return;
    }
    CFileNmeaStatsDlg dialog(this, m_oCounters, m_sFileName);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

// Playback settings -----------------------------------------------------------------

void CLogPlaybackPanel::SetSendToConnection(bool send)
{
    ChangeInputs([send](PlaybackInputs& inputs) { inputs.sendToConnection = send; });
}

void CLogPlaybackPanel::OnRealTime(wxCommandEvent&)
{
    if (m_oRealTimeCheck->GetValue()) {
        const int answer = ShowMessageBox(this, kRealTimeQuestionText, TheContext().GetTitle(),
                                          wxOK | wxCANCEL | wxICON_QUESTION);
        if (answer == wxID_CANCEL)
            m_oRealTimeCheck->SetValue(false);
    }
    const bool on = m_oRealTimeCheck->GetValue();
    ChangeInputs([on](PlaybackInputs& inputs) { inputs.realTime = on; });
}

void CLogPlaybackPanel::OnSentenceBox(wxCommandEvent&)
{
    const bool gsa = m_oGsaCheck->GetValue(), gsv = m_oGsvCheck->GetValue();
    ChangeInputs([gsa, gsv](PlaybackInputs& inputs) {
        inputs.gsa = gsa;
        inputs.gsv = gsv;
    });
}

void CLogPlaybackPanel::OnRateSlider(wxScrollEvent& event)
{
    const int rate = event.GetPosition();
    m_oRateLabel->SetLabel(PlaybackRateLabel(rate, m_rConnection.m_nType));
    ChangeInputs([rate](PlaybackInputs& inputs) { inputs.rate = rate; });
}

void CLogPlaybackPanel::OnLoopMode(wxCommandEvent&)
{
    if (IsPlaying()) {
        m_oLoopCheck->SetValue(!m_oLoopCheck->GetValue());
        TheContext().ShowError(this, kLoopModeRefusalText);
        return;
    }
    const bool loop = m_oLoopCheck->GetValue();
    ChangeInputs([loop](PlaybackInputs& inputs) { inputs.loop = loop; });
}

// Start and stop --------------------------------------------------------------------

void CLogPlaybackPanel::OnStartPlayback(wxCommandEvent&)
{
    const CGPSSimContext& context = TheContext();
    const std::string error =
        PlaybackStartError(m_rConnection, context.Routing().ForwardRunning(), context.Routing().MuxRunning());
    if (!error.empty()) {
        context.ShowError(this, ToDisplayText(error));
        return;
    }
    if (IsPlaying()) {
        StopPlayback();
        return;
    }
    if (m_bPlotBuilt && !m_bMarkerCreated)
        CreatePositionMarker();
    if (!m_pPlayback->Start()) {
        context.ShowError(this, kPlaybackThreadFailedText);
        return;
    }
    m_oPlayButton->SetLabel(kStopPlaybackLabel);
    m_oLoadButton->Disable();
    UpdateChooseButton();
}

void CLogPlaybackPanel::StopPlayback()
{
    m_pPlayback->Stop();
    OnPlaybackEnded();
}

void CLogPlaybackPanel::OnPlaybackEnded()
{
    m_oPlayButton->SetLabel(kStartPlaybackLabel);
    m_oLoadButton->Enable();
    UpdateChooseButton();
}

void CLogPlaybackPanel::PostPlaybackOutput(std::shared_ptr<CPlaybackOutbox> outbox)
{
    CallAfter([this, outbox] { TakeOutput(outbox); });
}

void CLogPlaybackPanel::TakeOutput(const std::shared_ptr<CPlaybackOutbox>& outbox)
{
    PlaybackOutput output = outbox->Take();
    PassOnSourceOutput(m_pHost, m_rConnection.m_sCaption, output.lines, output.multiplexed, output.status);
    for (const GeoPoint& fix : output.trackPoints) {
        if (m_oWorldMap)
            m_oWorldMap->FollowTrack(fix.latitude, fix.longitude);
        MovePositionMarker(fix.latitude, fix.longitude);
    }
    if (output.progress) {
        m_oLinesLabel->SetLabel(wxString::Format("%llu", static_cast<unsigned long long>(output.progress->linesPlayed)));
        m_oPlayGauge->SetValue(ProgressPerMille(output.progress->bytes, output.progress->fileSize));
    }
    const bool current = outbox == m_pPlayback->Outbox();
    if (output.finished && current)
        OnPlaybackEnded();
    for (const std::string& message : output.messages)
        TheContext().ShowError(this, ToDisplayText(message));
}

// Track plot ------------------------------------------------------------------------

PlotUnit CLogPlaybackPanel::SelectedUnit() const
{
    if (m_oLatLonRadio->GetValue())
        return PLOT_UNIT_LATLON;
    if (m_oNmRadio->GetValue())
        return PLOT_UNIT_NM;
    if (m_oMilesRadio->GetValue())
        return PLOT_UNIT_MILES;
    if (m_oKmRadio->GetValue())
        return PLOT_UNIT_KM;
    return PLOT_UNIT_M;
}

void CLogPlaybackPanel::OnPlotUnit(wxCommandEvent&)
{
    if (m_bPlotBuilt)
        RebuildTrackPlot();
}

void CLogPlaybackPanel::ClearTrackPlot(bool noNotice)
{
    // Points being made for the plot are no longer wanted.
    m_oPointsMaker.Cancel();
    m_pPlotXs.reset();
    m_pPlotYs.reset();
    m_oPlot->DelAllLayers();
    m_pNoticeLayer = nullptr;
    m_pScaleX = m_pScaleY = nullptr;
    m_pCoordinatesLayer = nullptr;
    m_pTrackLayer = nullptr;
    m_pMarkerLayer = nullptr;
    m_bPlotBuilt = false;
    m_bMarkerCreated = false;
    if (!noNotice)
        m_pNoticeLayer =
            static_cast<CPlotTextLayer*>(m_oPlot->AddLayer(std::make_unique<CPlotTextLayer>(kNoPlotDataText, 10, 10)));
    m_oPlot->Fit();
}

void CLogPlaybackPanel::ShowNoTrack()
{
    ClearTrackPlot(true);
    // From the window's left margin on: the words have the whole width.
    m_pNoticeLayer =
        static_cast<CPlotTextLayer*>(m_oPlot->AddLayer(std::make_unique<CPlotTextLayer>(kNoTrackText, -25, 10)));
    m_oPlot->Fit();
}

void CLogPlaybackPanel::RebuildTrackPlot(TrackPlotPoints* prepared, PlotUnit preparedUnit)
{
    const PlotUnit unit = SelectedUnit();
    // The points drawn already serve again when only the scales change.
    auto drawnXs = m_pPlotXs, drawnYs = m_pPlotYs;
    const bool drawn = drawnXs && m_nPlotUnit == unit;
    ClearTrackPlot(true);
    m_bPlotBuilt = true;
    m_nPlotUnit = unit;
    const PlotUnitInfo& info = PlotUnitOf(unit);
    const PlotAxisAlign align = m_oCentreCheck->GetValue() ? PlotAxisAlign::Centre : PlotAxisAlign::Border;
    const wxFont font(11, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    auto scaleX = std::make_unique<CPlotScaleLayer>(PlotAxis::X, info.xCaption, align, font);
    auto scaleY = std::make_unique<CPlotScaleLayer>(PlotAxis::Y, info.yCaption, align, font);
    auto coordinates = std::make_unique<CPlotCoordinatesLayer>(wxRect(303, 207, 164, 25), kPlotCoordinatesFormat);
    auto line = std::make_unique<CPlotLineLayer>(wxPen(*wxBLUE, 2, wxPENSTYLE_SOLID));
    m_pCoordinatesLayer = static_cast<CPlotCoordinatesLayer*>(m_oPlot->AddLayer(std::move(coordinates)));
    m_pScaleX = static_cast<CPlotScaleLayer*>(m_oPlot->AddLayer(std::move(scaleX)));
    m_pScaleY = static_cast<CPlotScaleLayer*>(m_oPlot->AddLayer(std::move(scaleY)));
    m_pTrackLayer = static_cast<CPlotLineLayer*>(m_oPlot->AddLayer(std::move(line)));
    if (prepared && preparedUnit == unit) {
        ShowTrackPoints(std::move(*prepared));
    } else if (drawn) {
        m_pPlotXs = std::move(drawnXs);
        m_pPlotYs = std::move(drawnYs);
        m_pTrackLayer->SetData(m_pPlotXs, m_pPlotYs, TrackPlotBounds(m_oTrackDegrees, unit));
        m_oPlot->Fit();
    } else {
        // Until the line comes, the scales show the track's extent in the
        // unit.
        m_oPlot->Fit(TrackPlotBounds(m_oTrackDegrees, unit));
        m_oPointsMaker.Make(m_pTrack, unit, &m_oDispatcher,
                            [this](TrackPlotPoints points) { ShowTrackPoints(std::move(points)); });
    }
}

void CLogPlaybackPanel::ShowTrackPoints(TrackPlotPoints points)
{
    if (!m_pTrackLayer)
        return;
    m_pPlotXs = std::make_shared<const std::vector<double>>(std::move(points.xs));
    m_pPlotYs = std::make_shared<const std::vector<double>>(std::move(points.ys));
    m_pTrackLayer->SetData(m_pPlotXs, m_pPlotYs, TrackPlotBounds(m_oTrackDegrees, m_nPlotUnit));
    m_oPlot->Fit();
}

void CLogPlaybackPanel::CreatePositionMarker()
{
    std::vector<wxPoint> shape;
    for (const MarkerCorner& corner : kPositionMarkerShape)
        shape.emplace_back(corner.dx, corner.dy);
    m_pMarkerLayer = static_cast<CPlotPolygonLayer*>(m_oPlot->AddLayer(
        std::make_unique<CPlotPolygonLayer>(kPositionMarkerName, wxPen(*wxRED, 3, wxPENSTYLE_SOLID), shape)));
    m_bMarkerCreated = true;
}

void CLogPlaybackPanel::MovePositionMarker(double latitude, double longitude)
{
    if (!m_bPlotBuilt || !MarkerFollowsFixes(m_oCounters.rmc))
        return;
    const LocalXY point = TrackPlotPoint(latitude, longitude, m_nPlotUnit);
    if (auto* marker = dynamic_cast<CPlotPolygonLayer*>(m_oPlot->FindLayer(kPositionMarkerName)))
        marker->SetCoordinateBase(point.x, point.y);
    m_oPlot->Refresh(false);
}
