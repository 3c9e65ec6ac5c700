// The log playback panel's file: its choice ("..." and the workspace's
// "Open NMEA File"), its load on the loader's thread and the reports that
// come back from it, its unload, and its NMEA statistics.
//
// Threads: PostLoadProgress and PostLoadFinished run on the loader's thread
// (the latter also prepares the track's drawing there); they read the
// load's number, the unit taken when the load started and the loader's stop
// request, and hand the rest to the GUI thread with CallAfter. All else
// runs on the GUI thread.

#include "LogPlaybackPanel.h"

#include <memory>
#include <utility>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include "FileNmeaStatsDlg.h"
#include "GPSSimContext.h"
#include "ui/DisplayText.h"
#include "ui/UiParts.h"
#include "ui/WorldMapCtrl.h"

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
