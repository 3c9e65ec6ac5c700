// The log playback panel's track plot: the unit chosen, the plot cleared,
// the notice of a file without a track, the track drawn in the unit (its
// points made on a worker when none serve), and the position marker.
//
// Threads: the GUI thread; the points made on the worker come back to it
// through the window's dispatcher.

#include "LogPlaybackPanel.h"

#include <memory>
#include <utility>
#include <vector>

#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include "ui/PlotWindow.h"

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
