// The simulation panel's route: its start and end as the simulation reads
// them, taken from the world map's markers or typed in the "Set Positions"
// dialogs; and the map's picture and the point picked on it.
//
// Threads: the GUI thread only; the engine reads the route from the
// simulation's inputs, never from the controls.

#include "GPSSimulationPanel.h"

#include <memory>

#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "GPSSimContext.h"
#include "SetPositionsDlg.h"
#include "TextFormat.h"
#include "WorldMapCtrl.h"

MapPosition CGPSSimulationPanel::GetStartLatLon() const
{
    const SimulationInputs inputs = m_pInputs->Get();
    return {inputs.startLatitude, inputs.startLongitude};
}

MapPosition CGPSSimulationPanel::GetEndLatLon() const
{
    const SimulationInputs inputs = m_pInputs->Get();
    return {inputs.endLatitude, inputs.endLongitude};
}

void CGPSSimulationPanel::SetRouteStart(const MapPosition& start)
{
    ChangeInputs([&](SimulationInputs& inputs) {
        inputs.startLatitude = start.latitude;
        inputs.startLongitude = start.longitude;
    });
}

void CGPSSimulationPanel::SetRouteEnd(const MapPosition& end)
{
    ChangeInputs([&](SimulationInputs& inputs) {
        inputs.endLatitude = end.latitude;
        inputs.endLongitude = end.longitude;
    });
}

void CGPSSimulationPanel::TakeMapStartPoint()
{
    if (m_oWorldMap)
        SetRouteStart(m_oWorldMap->GetStartLatLon());
}

void CGPSSimulationPanel::TakeMapEndPoint()
{
    if (m_oWorldMap)
        SetRouteEnd(m_oWorldMap->GetEndLatLon());
}

void CGPSSimulationPanel::OnSetPositions(wxCommandEvent&)
{
    // Without a map the panel's own route is the one shown and changed.
    const MapPosition start = m_oWorldMap ? m_oWorldMap->GetStartLatLon() : GetStartLatLon();
    const MapPosition end = m_oWorldMap ? m_oWorldMap->GetEndLatLon() : GetEndLatLon();
    std::unique_ptr<CSetPositionsDlgBase> dialog;
    if (m_oDmsRadio->GetValue())
        dialog = std::make_unique<CSetPositionsDmsDlg>(this, start, end);
    else
        dialog = std::make_unique<CSetPositionsDecDlg>(this, start, end);
    dialog->Centre(wxBOTH);
    if (dialog->ShowModal() != wxID_OK)
        return;
    const MapPosition newStart = dialog->GetStartLatLon();
    const MapPosition newEnd = dialog->GetEndLatLon();
    SetRouteStart(newStart);
    SetRouteEnd(newEnd);
    if (m_oWorldMap) {
        m_oWorldMap->SetStartPoint(newStart.latitude, newStart.longitude, false);
        m_oWorldMap->SetEndPoint(newEnd.latitude, newEnd.longitude, false);
    }
    m_oLatitudeValue->SetLabel(StringFormat("%4.12lf", newStart.latitude));
    m_oLongitudeValue->SetLabel(StringFormat("%4.12lf", newStart.longitude));
}

void CGPSSimulationPanel::OnMapPick(wxCommandEvent& event)
{
    ShowMapPick(event.GetString(), m_oLatitudeValue, m_oLongitudeValue);
}

void CGPSSimulationPanel::OnSatelliteMap(wxCommandEvent&)
{
    if (m_oWorldMap)
        m_oWorldMap->SetMapBitmap(TheContext().GetBitmap(kSatelliteMapImage));
}

void CGPSSimulationPanel::OnRawMap(wxCommandEvent&)
{
    if (m_oWorldMap)
        m_oWorldMap->SetMapBitmap(TheContext().GetBitmap(kRawMapImage));
}
