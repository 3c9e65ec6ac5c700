#include "GPSSimulationPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "CommandIds.h"
#include "Connection.h"
#include "ConnectionManager.h"
#include "GPSSimContext.h"
#include "GreatCircle.h"
#include "MessageLayer.h"
#include "SatellitesDopDlg.h"
#include "SetPositionsDlg.h"
#include "SimulationEngine.h"
#include "SourcePanelHost.h"
#include "TextFormat.h"
#include "UiParts.h"
#include "WorldMapCtrl.h"
#include "ui/DisplayText.h"

namespace {

constexpr char kSatelliteMapImage[] = "worldmap_satellite_483x239";
constexpr char kRawMapImage[] = "worldmap_blue_483x239";

wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, ID_STATIC_LABEL, text);
}

// A label whose value changes, in the interface colour, wide enough for the
// widest value it shows.
wxStaticText* ValueLabel(wxWindow* parent, const wxString& text, const wxString& widest)
{
    auto* label = new wxStaticText(parent, ID_STATIC_LABEL, text, wxDefaultPosition, wxDefaultSize,
                                   wxST_NO_AUTORESIZE);
    label->SetFont(SimulationFont());
    label->SetForegroundColour(TheContext().GetUiColour());
    const wxSize extent = label->GetTextExtent(widest);
    label->SetMinSize(wxSize(extent.GetWidth() + 2, extent.GetHeight()));
    return label;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CGPSSimulationPanel, wxPanel)
    EVT_RADIOBUTTON(ID_SIM_SATELLITE_MAP_RADIO, CGPSSimulationPanel::OnSatelliteMap)
    EVT_RADIOBUTTON(ID_SIM_RAW_MAP_RADIO, CGPSSimulationPanel::OnRawMap)
    EVT_MENU(ID_MAP_PICK, CGPSSimulationPanel::OnMapPick)
    EVT_BUTTON(ID_SIM_SET_POSITIONS_BUTTON, CGPSSimulationPanel::OnSetPositions)
    EVT_COMMAND_SCROLL(ID_SIM_SPEED_SLIDER, CGPSSimulationPanel::OnSpeedSlider)
    EVT_RADIOBUTTON(ID_SIM_MPH_RADIO, CGPSSimulationPanel::OnSpeedUnit)
    EVT_RADIOBUTTON(ID_SIM_KPH_RADIO, CGPSSimulationPanel::OnSpeedUnit)
    EVT_RADIOBUTTON(ID_SIM_KNOTS_RADIO, CGPSSimulationPanel::OnSpeedUnit)
    EVT_CHECKBOX(ID_SIM_HIGH_SPEED_CHECK, CGPSSimulationPanel::OnHighSpeed)
    EVT_CHECKBOX(ID_SIM_MANUAL_SPEED_CHECK, CGPSSimulationPanel::OnManualSpeed)
    EVT_TEXT(ID_SIM_MANUAL_SPEED_TEXT, CGPSSimulationPanel::OnManualSpeedText)
    EVT_BUTTON(ID_SIM_SET_SATELLITES_BUTTON, CGPSSimulationPanel::OnSetSatellites)
    EVT_CHECKBOX(ID_SIM_GSV_CHECK, CGPSSimulationPanel::OnGsvBox)
    EVT_CHECKBOX(ID_SIM_GSA_CHECK, CGPSSimulationPanel::OnGsaBox)
    EVT_COMMAND_SCROLL(ID_SIM_PERIOD_SLIDER, CGPSSimulationPanel::OnPeriodSlider)
    EVT_BUTTON(ID_SIM_START_STOP_BUTTON, CGPSSimulationPanel::OnStartStopSimulation)
    EVT_CHECKBOX(ID_SIM_TRACKING_CHECK, CGPSSimulationPanel::OnTrackingMode)
wxEND_EVENT_TABLE()
// clang-format on

CGPSSimulationPanel::CGPSSimulationPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size,
                                         CConnection& connection, ISourcePanelHost* host,
                                         CConnectionManager* manager)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"), m_rConnection(connection),
      m_pHost(host), m_pManager(manager), m_pInputs(std::make_shared<CSimulationInputs>())
{
    SetBackgroundColour(*wxWHITE);
    BuildControls();
    SetSpeedRange(true);
    UpdateSpeedUnits(m_oSpeedSlider->GetValue());
    ISimulationSink& sink = *this;
    // The engine reads the satellite settings and the routing state, never
    // the context itself.
    const CGPSSimContext& context = TheContext();
    m_pEngine =
        std::make_unique<CSimulationEngine>(m_rConnection, m_pInputs, context.SatelliteDop(), context.Routing(), sink);
    if (m_pManager)
        m_pManager->AttachSender(m_rConnection, *m_pEngine);
}

CGPSSimulationPanel::~CGPSSimulationPanel()
{
    // The engine's thread reports to this panel: it ends before the panel.
    m_pEngine->Stop();
    if (m_pManager)
        m_pManager->DetachSender(m_rConnection, *m_pEngine);
}

// Controls --------------------------------------------------------------------

void CGPSSimulationPanel::BuildControls()
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* mode = new wxStaticBoxSizer(wxHORIZONTAL, this, "World Map Mode");
    mode->Add(BuildSettingsSide(mode->GetStaticBox()), 0, wxALL, 3);
    mode->Add(BuildMapSide(mode->GetStaticBox()), 0, wxALL, 3);
    outer->Add(mode, 0, wxALL, 5);
    SetSizer(outer);
    Layout();
}

wxWindow* CGPSSimulationPanel::BuildSettingsSide(wxWindow* parent)
{
    const wxFont font = SimulationFont();
    auto* side = new wxPanel(parent, wxID_ANY);
    side->SetBackgroundColour(*wxWHITE);
    auto small = [&font](wxWindow* control) {
        control->SetFont(font);
        return control;
    };
    auto group = [side, &font](const wxString& title) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, side, title);
        box->GetStaticBox()->SetFont(font);
        return box;
    };
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;

    // Two columns: the height of the map side, with the groups in their order.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* first = new wxBoxSizer(wxVERTICAL);
    auto* second = new wxBoxSizer(wxVERTICAL);

    auto* heights = new wxFlexGridSizer(2, 2, 2);
    heights->Add(small(Label(side, "Altitude ")), 0, wxALIGN_CENTER_VERTICAL);
    m_oAltitudeSpin = new wxSpinCtrlDouble(side, wxID_ANY, "100.00", wxDefaultPosition, wxDefaultSize,
                                           wxSP_ARROW_KEYS, kMinAltitude, kMaxAltitude, 100.0, 1.0);
    m_oAltitudeSpin->SetDigits(2);
    heights->Add(small(m_oAltitudeSpin), 0, wxALIGN_CENTER_VERTICAL);
    heights->Add(small(Label(side, "Geoid Height ")), 0, wxALIGN_CENTER_VERTICAL);
    m_oGeoidSpin = new wxSpinCtrlDouble(side, wxID_ANY, "-34.00", wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS, kMinGeoidHeight, kMaxGeoidHeight, -34.0, 1.0);
    m_oGeoidSpin->SetDigits(2);
    heights->Add(small(m_oGeoidSpin), 0, wxALIGN_CENTER_VERTICAL);
    m_oAltitudeSpin->Bind(wxEVT_SPINCTRLDOUBLE, &CGPSSimulationPanel::OnAltitude, this);
    m_oGeoidSpin->Bind(wxEVT_SPINCTRLDOUBLE, &CGPSSimulationPanel::OnGeoidHeight, this);
    first->Add(heights, 0, wxALL, 3);

    auto* positions = group("Manual Position Settings");
    wxWindow* box = positions->GetStaticBox();
    auto* positionRow = new wxBoxSizer(wxHORIZONTAL);
    m_oSetPositionsButton = new wxButton(box, ID_SIM_SET_POSITIONS_BUTTON, "Set Positions");
    positionRow->Add(small(m_oSetPositionsButton), 0, flags, 2);
    m_oDecimalsRadio = new wxRadioButton(box, ID_SIM_DECIMALS_RADIO, "In Decimals ", wxDefaultPosition,
                                         wxDefaultSize, wxRB_GROUP);
    m_oDecimalsRadio->SetValue(true);
    positionRow->Add(small(m_oDecimalsRadio), 0, flags, 2);
    m_oDmsRadio = new wxRadioButton(box, ID_SIM_DMS_RADIO, "In DMS");
    positionRow->Add(small(m_oDmsRadio), 0, flags, 2);
    positions->Add(positionRow, 0, wxALL, 0);
    first->Add(positions, 0, wxEXPAND | wxALL, 3);

    auto* speed = group("Speed");
    box = speed->GetStaticBox();
    auto* sliderRow = new wxBoxSizer(wxHORIZONTAL);
    m_oSpeedSlider = new wxSlider(box, ID_SIM_SPEED_SLIDER, 40, 0, 100, wxDefaultPosition, wxSize(150, -1),
                                  wxSL_HORIZONTAL);
    sliderRow->Add(m_oSpeedSlider, 1, flags, 2);
    m_oSpeedValueLabel = ValueLabel(box, "40 knots  ", "0000 knots  ");
    sliderRow->Add(m_oSpeedValueLabel, 0, flags, 2);
    speed->Add(sliderRow, 0, wxEXPAND, 0);
    auto* unitRow = new wxBoxSizer(wxHORIZONTAL);
    m_oMphRadio = new wxRadioButton(box, ID_SIM_MPH_RADIO, "mph", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_oMphRadio->SetValue(true);
    m_oKphRadio = new wxRadioButton(box, ID_SIM_KPH_RADIO, "kph");
    m_oKnotsRadio = new wxRadioButton(box, ID_SIM_KNOTS_RADIO, "knots");
    for (wxRadioButton* radio : {m_oMphRadio, m_oKphRadio, m_oKnotsRadio})
        unitRow->Add(small(radio), 0, flags, 2);
    m_oKnotsLabel = ValueLabel(box, "40 knots ", "00000.00 knots ");
    unitRow->Add(m_oKnotsLabel, 0, flags, 2);
    speed->Add(unitRow, 0, wxALL, 0);
    auto* manualRow = new wxBoxSizer(wxHORIZONTAL);
    m_oHighSpeedCheck = new wxCheckBox(box, ID_SIM_HIGH_SPEED_CHECK, "High");
    m_oHighSpeedCheck->SetValue(true);
    manualRow->Add(small(m_oHighSpeedCheck), 0, flags, 2);
    m_oManualSpeedCheck = new wxCheckBox(box, ID_SIM_MANUAL_SPEED_CHECK, "Manual Speed");
    manualRow->Add(small(m_oManualSpeedCheck), 0, flags, 2);
    m_oManualSpeedText = new wxTextCtrl(box, ID_SIM_MANUAL_SPEED_TEXT, "40.00");
    m_oManualSpeedText->SetMaxLength(8);
    m_oManualSpeedText->SetMinSize(m_oManualSpeedText->GetSizeFromTextSize(GetTextExtent("00000.00")));
    m_oManualSpeedText->Disable();
    manualRow->Add(small(m_oManualSpeedText), 0, flags, 2);
    speed->Add(manualRow, 0, wxALL, 0);
    first->Add(speed, 0, wxEXPAND | wxALL, 3);

    auto* satellites = group("Satellite Constellation");
    box = satellites->GetStaticBox();
    auto* satelliteRow = new wxBoxSizer(wxHORIZONTAL);
    m_oSetSatellitesButton = new wxButton(box, ID_SIM_SET_SATELLITES_BUTTON, "Set Satellites");
    satelliteRow->Add(small(m_oSetSatellitesButton), 0, flags, 2);
    m_oGsvCheck = new wxCheckBox(box, ID_SIM_GSV_CHECK, "$GPGSV");
    satelliteRow->Add(small(m_oGsvCheck), 0, flags, 2);
    m_oGsaCheck = new wxCheckBox(box, ID_SIM_GSA_CHECK, "$GPGSA");
    satelliteRow->Add(small(m_oGsaCheck), 0, flags, 2);
    satellites->Add(satelliteRow, 0, wxALL, 0);
    second->Add(satellites, 0, wxEXPAND | wxALL, 3);

    auto* period = group("Position Creation Period");
    box = period->GetStaticBox();
    auto* periodRow = new wxBoxSizer(wxHORIZONTAL);
    m_oPeriodSlider = new wxSlider(box, ID_SIM_PERIOD_SLIDER, 1000, 0, 1000, wxDefaultPosition, wxSize(150, -1),
                                   wxSL_HORIZONTAL);
    periodRow->Add(m_oPeriodSlider, 1, flags, 2);
    m_oPeriodLabel = ValueLabel(box, "1000 msec", "0000 msec");
    periodRow->Add(m_oPeriodLabel, 0, flags, 2);
    period->Add(periodRow, 0, wxEXPAND, 0);
    second->Add(period, 0, wxEXPAND | wxALL, 3);

    auto* simulation = group("Simulation");
    box = simulation->GetStaticBox();
    m_oStartStopButton = new wxButton(box, ID_SIM_START_STOP_BUTTON, kStartSimulationLabel);
    simulation->Add(small(m_oStartStopButton), 0, wxALL | wxEXPAND, 2);
    m_oTrackingCheck = new wxCheckBox(box, ID_SIM_TRACKING_CHECK, "Tracking Mode");
    m_oTrackingCheck->SetValue(true);
    simulation->Add(small(m_oTrackingCheck), 0, wxALL, 2);
    second->Add(simulation, 0, wxEXPAND | wxALL, 3);

    columns->Add(first, 0, wxALL, 0);
    columns->Add(second, 0, wxALL, 0);
    side->SetSizer(columns);
    side->Fit();
    return side;
}

wxWindow* CGPSSimulationPanel::BuildMapSide(wxWindow* parent)
{
    const wxFont font = SimulationFont();
    auto* side = new wxPanel(parent, wxID_ANY);
    side->SetBackgroundColour(*wxWHITE);
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* io = new wxStaticBoxSizer(wxHORIZONTAL, side, "I/O from World Map");
    io->GetStaticBox()->SetFont(font);
    wxWindow* box = io->GetStaticBox();
    m_oSatelliteMapRadio = new wxRadioButton(box, ID_SIM_SATELLITE_MAP_RADIO, "Satellite World Map",
                                             wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_oSatelliteMapRadio->SetValue(true);
    m_oRawMapRadio = new wxRadioButton(box, ID_SIM_RAW_MAP_RADIO, "Raw World Map");
    auto* hint = Label(box, "Double click on map to get start point.");
    for (wxWindow* control : {static_cast<wxWindow*>(m_oSatelliteMapRadio), static_cast<wxWindow*>(m_oRawMapRadio),
                              static_cast<wxWindow*>(hint)}) {
        control->SetFont(font);
        io->Add(control, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    }
    column->Add(io, 0, wxEXPAND | wxALL, 2);

    const wxBitmap& picture = TheContext().GetBitmap(kSatelliteMapImage);
    if (picture.IsOk()) {
        m_oWorldMap = new CWorldMapCtrl(side, ID_WORLD_MAP, picture, WorldMapView::Markers);
        column->Add(m_oWorldMap, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 2);
    } else {
        ShowMessageBox(nullptr, "Could not load World Map Image", "Message", wxOK | wxCENTRE);
        m_oSatelliteMapRadio->Disable();
        m_oRawMapRadio->Disable();
        hint->SetLabel("Use Set Positions to give the start and end points.");
    }

    auto* strip = new wxBoxSizer(wxHORIZONTAL);
    // The widest value: a position of Set Positions, "%4.12lf".
    const wxString widest = "-000.000000000000";
    auto* latitude = Label(side, "Latitude:");
    latitude->SetFont(font);
    strip->Add(latitude, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    m_oLatitudeValue = ValueLabel(side, "0000000000", widest);
    strip->Add(m_oLatitudeValue, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    auto* longitude = Label(side, "Longitude:");
    longitude->SetFont(font);
    strip->Add(longitude, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    m_oLongitudeValue = ValueLabel(side, "000000000", widest);
    strip->Add(m_oLongitudeValue, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    column->Add(strip, 0, wxALL, 2);

    side->SetSizer(column);
    side->Fit();
    return side;
}

// The engine's output -------------------------------------------------------------

void CGPSSimulationPanel::PostSimulationOutput(std::shared_ptr<CSimulationOutbox> outbox)
{
    CallAfter([this, outbox] { TakeOutput(outbox); });
}

void CGPSSimulationPanel::TakeOutput(const std::shared_ptr<CSimulationOutbox>& outbox)
{
    SimulationOutput output = outbox->Take();
    PassOnSourceOutput(m_pHost, m_rConnection.m_sCaption, output.lines, output.multiplexed, output.status);
    if (output.step)
        ShowStep(*output.step);
    // A run stopped and started again may still report the end of the
    // earlier one: only the current run's end counts.
    if (output.finished && outbox == m_pEngine->Outbox())
        OnSimulationEnded();
}

void CGPSSimulationPanel::ShowStep(const SimulationStep& step)
{
    m_oLatitudeValue->SetLabel(ToDisplayText(step.position.latitude));
    m_oLongitudeValue->SetLabel(ToDisplayText(step.position.longitude));
    if (m_oWorldMap)
        m_oWorldMap->SetCurrentPoint(step.state.latitude, step.state.longitude, false);
    if (m_oManualSpeedCheck->GetValue())
        ShowManualSpeed();
}

void CGPSSimulationPanel::OnSimulationEnded()
{
    m_oStartStopButton->SetLabel(kStartSimulationLabel);
    m_bRunning = false;
}

void CGPSSimulationPanel::StopSimulation()
{
    m_pEngine->Stop();
    OnSimulationEnded();
}

// Route -------------------------------------------------------------------------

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

// Speed -------------------------------------------------------------------------

SpeedUnit CGPSSimulationPanel::SelectedUnit() const
{
    if (m_oKphRadio->GetValue())
        return SPEED_UNIT_KPH;
    if (m_oKnotsRadio->GetValue())
        return SPEED_UNIT_KNOTS;
    return SPEED_UNIT_MPH;
}

void CGPSSimulationPanel::UpdateSpeedUnits(int value)
{
    const SpeedUnit unit = SelectedUnit();
    const SliderSpeed speed = ConvertSliderSpeed(value, unit);
    m_oSpeedValueLabel->SetLabel(speed.valueLabel);
    m_oKnotsLabel->SetLabel(speed.knotsLabel);
    ChangeInputs([&](SimulationInputs& inputs) {
        inputs.speedUnit = unit;
        inputs.speedMph = speed.mph;
        inputs.knotsText = speed.knotsText;
    });
}

void CGPSSimulationPanel::SetSpeedRange(bool high)
{
    if (high) {
        m_oSpeedSlider->SetRange(0, 3000);
        m_oSpeedSlider->SetValue(1500);
    } else {
        m_oSpeedSlider->SetRange(0, 10);
    }
}

void CGPSSimulationPanel::ShowManualSpeed()
{
    const SimulationInputs inputs = m_pInputs->Get();
    m_oSpeedValueLabel->SetLabel(wxEmptyString);
    m_oKnotsLabel->SetLabel(StringFormat("%4.2lf", ManualSpeedKnots(inputs.manualSpeedText, inputs.speedUnit)) +
                            " knots");
}

void CGPSSimulationPanel::OnSpeedSlider(wxScrollEvent& event)
{
    UpdateSpeedUnits(event.GetPosition());
}

void CGPSSimulationPanel::OnSpeedUnit(wxCommandEvent&)
{
    UpdateSpeedUnits(m_oSpeedSlider->GetValue());
}

void CGPSSimulationPanel::OnHighSpeed(wxCommandEvent&)
{
    SetSpeedRange(m_oHighSpeedCheck->GetValue());
    // The speed follows the value the slider now shows.
    UpdateSpeedUnits(m_oSpeedSlider->GetValue());
}

void CGPSSimulationPanel::OnManualSpeed(wxCommandEvent&)
{
    const bool manual = m_oManualSpeedCheck->GetValue();
    m_oManualSpeedText->Enable(manual);
    ChangeInputs([manual](SimulationInputs& inputs) { inputs.manualSpeed = manual; });
    if (!manual)
        UpdateSpeedUnits(m_oSpeedSlider->GetValue());
}

void CGPSSimulationPanel::OnManualSpeedText(wxCommandEvent& event)
{
    if (!m_oManualSpeedText)
        return;
    // A character that is not allowed goes, and the shorter text comes back
    // here as a change of its own.
    TheContext().FilterDecimalText(event.GetString(), m_oManualSpeedText);
    const std::string text = Utf8Bytes(event.GetString());
    ChangeInputs([&text](SimulationInputs& inputs) { inputs.manualSpeedText = text; });
}

// Other settings ------------------------------------------------------------------

void CGPSSimulationPanel::SetFixQuality(int quality)
{
    ChangeInputs([quality](SimulationInputs& inputs) { inputs.fixQuality = quality; });
}

void CGPSSimulationPanel::SetSendToConnection(bool send)
{
    ChangeInputs([send](SimulationInputs& inputs) { inputs.sendToConnection = send; });
}

void CGPSSimulationPanel::OnAltitude(wxSpinDoubleEvent&)
{
    const double altitude = m_oAltitudeSpin->GetValue();
    ChangeInputs([altitude](SimulationInputs& inputs) { inputs.altitude = altitude; });
}

void CGPSSimulationPanel::OnGeoidHeight(wxSpinDoubleEvent&)
{
    const double height = m_oGeoidSpin->GetValue();
    ChangeInputs([height](SimulationInputs& inputs) { inputs.geoidHeight = height; });
}

void CGPSSimulationPanel::OnPeriodSlider(wxScrollEvent& event)
{
    const int period = event.GetPosition();
    m_oPeriodLabel->SetLabel(StringFormat("%d msec", period));
    ChangeInputs([period](SimulationInputs& inputs) { inputs.periodMs = period; });
}

void CGPSSimulationPanel::OnSetSatellites(wxCommandEvent&)
{
    // Allocated: a close that cannot be refused destroys the dialog itself.
    auto* dialog = new CSatellitesDopDlg(this, "Satellite Constellation");
    wxWeakRef<CSatellitesDopDlg> alive(dialog);
    dialog->Centre(wxBOTH);
    const int result = dialog->ShowModal();
    if (!alive)
        return;
    if (result == wxID_OK) {
        const int count = TheContext().SatelliteDop().Get().GsvSatellites().m_nCount; // those GSA reports
        const double pdop = dialog->m_dPdop, hdop = dialog->m_dHdop, vdop = dialog->m_dVdop;
        ChangeInputs([&](SimulationInputs& inputs) {
            inputs.satellitesInUse = count;
            inputs.pdop = pdop;
            inputs.hdop = hdop;
            inputs.vdop = vdop;
        });
        m_bSatellitesSet = true;
    }
    dialog->Destroy();
}

void CGPSSimulationPanel::OnGsvBox(wxCommandEvent&)
{
    if (m_oGsvCheck->GetValue() && !m_bSatellitesSet) {
        m_oGsvCheck->SetValue(false);
        TheContext().ShowError(this, "Please set satellite values to generate $GPGSV sentence.");
    }
    const bool on = m_oGsvCheck->GetValue();
    ChangeInputs([on](SimulationInputs& inputs) { inputs.gsv = on; });
}

void CGPSSimulationPanel::OnGsaBox(wxCommandEvent&)
{
    if (m_oGsaCheck->GetValue() && !m_bSatellitesSet) {
        m_oGsaCheck->SetValue(false);
        TheContext().ShowError(this, "Please set satellite values to generate $GPGSA sentence.");
    }
    const bool on = m_oGsaCheck->GetValue();
    ChangeInputs([on](SimulationInputs& inputs) { inputs.gsa = on; });
}

void CGPSSimulationPanel::OnTrackingMode(wxCommandEvent&)
{
    if (m_bRunning) {
        m_oTrackingCheck->SetValue(!m_oTrackingCheck->GetValue());
        TheContext().ShowError(this, "Tracking Mode cannot be changed during simulation.\nPlease stop the "
                                     "simulation to change the Tracking Mode.");
        return;
    }
    const bool tracking = m_oTrackingCheck->GetValue();
    ChangeInputs([tracking](SimulationInputs& inputs) { inputs.tracking = tracking; });
}

// Start and stop ------------------------------------------------------------------

void CGPSSimulationPanel::OnStartStopSimulation(wxCommandEvent&)
{
    if (m_bRunning || m_pEngine->IsRunning()) {
        StopSimulation();
        return;
    }
    const CGPSSimContext& context = TheContext();
    const std::string error = SimulationStartError(m_rConnection, m_pInputs->Get(), context.Routing().ForwardRunning(),
                                                   context.Routing().MuxRunning());
    if (!error.empty()) {
        context.ShowError(this, ToDisplayText(error));
        return;
    }
    if (!m_pEngine->Start()) {
        context.ShowError(this, "Error: GPS Simulation thread creation failed. Please retry");
        return;
    }
    m_oStartStopButton->SetLabel(kStopSimulationLabel);
    m_bRunning = true;
}
