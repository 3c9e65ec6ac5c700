#pragma once
// The GPS simulation page of a connection's workspace window ("Map" input
// mode): the route picked on the world map or typed in the "Set Positions"
// dialogs, the speed in mph, kph or knots, the period, the altitude and
// geoid height, the satellites and DOP and the "$GPGSV" / "$GPGSA" choice,
// "Tracking Mode", and the button that starts and stops the simulation.
//
// The panel owns its simulation (CSimulationEngine) and keeps the engine's
// inputs (CSimulationInputs) current on every change of a control. The
// engine hands its output back through the panel (ISimulationSink): on the
// GUI thread the panel shows the generated lines through its host (which
// also passes them to all connections when asked), posts the lines for the
// multiplexer (ID_MULTIPLEX_DATA) and the status text (ID_SIMULATION_INFO,
// with the connection's caption) to the main window, moves the current
// position on the map and in its labels, and restores its button when the
// run ends.
//
// Stopping is never refused. Starting is refused with an error box when the
// connection is a destination of running data forwarding or multiplexing,
// when no sentence is selected, or when tracking is asked for with all four
// route coordinates 0.
//
// The panel fits the width its window gives it, between its full width
// (the settings and the map side by side, the map at its picture's size)
// and its least width (its window's max and min size): a little narrower,
// the map is shown smaller beside the settings, down to two thirds of its
// size; narrower still, the map and its read-outs go below the settings,
// where the map has its room again. The window is told the width first
// (InformFirstDirection), since the panel's height follows from it. The
// mouse wheel over the speed and period sliders and the altitude and geoid
// height fields scrolls the page while the page scrolls
// (WheelScrollsThePage), so that scrolling past them does not change them.
//
// The panel's files, one job each: GPSSimulationPanel.cpp (its life, the
// start and stop of a run and the engine's output),
// GPSSimulationPanelControls.cpp (the controls and their layout),
// GPSSimulationPanelRoute.cpp (the route, the map's picture and picks) and
// GPSSimulationPanelSettings.cpp (the speed and the other settings).
//
// Threads: the window belongs to the GUI thread. The engine's thread calls
// the ISimulationSink entries only, which return at once (the output goes
// to the GUI thread with CallAfter). The engine is stopped, and detached
// from the connection manager, before the panel goes.

#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "SimulationInputs.h"
#include "SimulationOutbox.h"
#include "WorldMap.h"

class CConnection;
class CConnectionManager;
class CSimulationEngine;
class CWorldMapCtrl;
class ISourcePanelHost;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxStaticText;
class wxTextCtrl;

enum SimulationPanelId : int {
    ID_SIM_MANUAL_SPEED_TEXT = 2002,
    ID_SIM_SPEED_SLIDER = 6149,
    ID_SIM_HIGH_SPEED_CHECK = 6152,
    ID_SIM_MANUAL_SPEED_CHECK = 6153,
    ID_SIM_START_STOP_BUTTON = 6154,
    ID_SIM_SET_SATELLITES_BUTTON = 6231,
    ID_SIM_GSV_CHECK = 6233,
    ID_SIM_GSA_CHECK = 6234,
    ID_SIM_KNOTS_RADIO = 6243,
    ID_SIM_KPH_RADIO = 6244,
    ID_SIM_MPH_RADIO = 6245,
    ID_SIM_RAW_MAP_RADIO = 6251,
    ID_SIM_SATELLITE_MAP_RADIO = 6252,
    ID_SIM_PERIOD_SLIDER = 6291,
    ID_SIM_SET_POSITIONS_BUTTON = 6292,
    ID_SIM_DMS_RADIO = 6293,
    ID_SIM_DECIMALS_RADIO = 6294,
    ID_SIM_TRACKING_CHECK = 6299,
};

inline constexpr char kStartSimulationLabel[] = "Start GPS Simulation";
inline constexpr char kStopSimulationLabel[] = "Stop GPS Simulation";

class CGPSSimulationPanel : public wxPanel, private ISimulationSink {
public:
    // The panel of the connection (which must outlive it). host may be null
    // (the lines are then not shown); manager, when given, has the panel's
    // engine attached as a sender of the connection while the panel lives.
    CGPSSimulationPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, CConnection& connection,
                        ISourcePanelHost* host, CConnectionManager* manager);
    ~CGPSSimulationPanel() override;

    // The fix quality the "$GPGGA" sentences carry (GpsFixQuality).
    void SetFixQuality(int quality);
    // The workspace's "Send to this connection" box.
    void SetSendToConnection(bool send);
    // The start or end marker of the map becomes the route's start or end.
    void TakeMapStartPoint();
    void TakeMapEndPoint();
    // Stops a running simulation and waits for its end; the button reads
    // "Start GPS Simulation" again. Safe when nothing runs.
    void StopSimulation();
    bool IsSimulationRunning() const { return m_bRunning; }

    // Arranges the panel for the width it is to have (direction
    // wxHORIZONTAL), within its least and full width; true when that
    // changed the arrangement, and so the panel's best size. The panel
    // lays itself out again from the event loop.
    bool InformFirstDirection(int direction, int size, int availableOtherDir) override;

    // The route as the panel holds it.
    MapPosition GetStartLatLon() const;
    MapPosition GetEndLatLon() const;
    // A copy of the inputs the simulation reads.
    SimulationInputs GetInputs() const { return m_pInputs->Get(); }

    // The controls, for the window's tests.
    CWorldMapCtrl* m_oWorldMap = nullptr; // null when the map picture is missing
    wxRadioButton* m_oSatelliteMapRadio = nullptr;
    wxRadioButton* m_oRawMapRadio = nullptr;
    wxStaticText* m_oLatitudeValue = nullptr;
    wxStaticText* m_oLongitudeValue = nullptr;
    wxSpinCtrlDouble* m_oAltitudeSpin = nullptr;
    wxSpinCtrlDouble* m_oGeoidSpin = nullptr;
    wxButton* m_oSetPositionsButton = nullptr;
    wxRadioButton* m_oDecimalsRadio = nullptr;
    wxRadioButton* m_oDmsRadio = nullptr;
    wxSlider* m_oSpeedSlider = nullptr;
    wxStaticText* m_oSpeedValueLabel = nullptr;
    wxRadioButton* m_oMphRadio = nullptr;
    wxRadioButton* m_oKphRadio = nullptr;
    wxRadioButton* m_oKnotsRadio = nullptr;
    wxStaticText* m_oKnotsLabel = nullptr;
    wxCheckBox* m_oHighSpeedCheck = nullptr;
    wxCheckBox* m_oManualSpeedCheck = nullptr;
    wxTextCtrl* m_oManualSpeedText = nullptr;
    wxButton* m_oSetSatellitesButton = nullptr;
    wxCheckBox* m_oGsvCheck = nullptr;
    wxCheckBox* m_oGsaCheck = nullptr;
    wxSlider* m_oPeriodSlider = nullptr;
    wxStaticText* m_oPeriodLabel = nullptr;
    wxButton* m_oStartStopButton = nullptr;
    wxCheckBox* m_oTrackingCheck = nullptr;

private:
    // The world map's pictures: the satellite one first, the raw one on
    // the user's choice.
    static constexpr char kSatelliteMapImage[] = "worldmap_satellite_483x239";
    static constexpr char kRawMapImage[] = "worldmap_blue_483x239";

    // Every control's change reaches the simulation's inputs here.
    template <typename Change>
    void ChangeInputs(Change change)
    {
        m_pInputs->Update(change);
    }

    // The run (GPSSimulationPanel.cpp). PostSimulationOutput is the
    // ISimulationSink entry, on the engine's thread; TakeOutput takes what
    // an outbox holds, on the GUI thread.
    void PostSimulationOutput(std::shared_ptr<CSimulationOutbox> outbox) override;
    void TakeOutput(const std::shared_ptr<CSimulationOutbox>& outbox);
    void ShowStep(const SimulationStep& step);
    void OnSimulationEnded();
    void OnStartStopSimulation(wxCommandEvent& event);

    // The controls (GPSSimulationPanelControls.cpp).
    void BuildControls();
    wxWindow* BuildSettingsSide(wxWindow* parent);
    wxWindow* BuildMapSide(wxWindow* parent);
    // The settings and the map side by side or one below the other, and
    // the map's width, for the panel's width; true when they changed.
    bool ArrangeForWidth(int width);
    // The least width the panel's content needs now.
    int NeededWidth() const;

    // The route and the map (GPSSimulationPanelRoute.cpp).
    void SetRouteStart(const MapPosition& start);
    void SetRouteEnd(const MapPosition& end);
    void OnSatelliteMap(wxCommandEvent& event);
    void OnRawMap(wxCommandEvent& event);
    void OnMapPick(wxCommandEvent& event);
    void OnSetPositions(wxCommandEvent& event);

    // The speed and the other settings (GPSSimulationPanelSettings.cpp).
    void UpdateSpeedUnits(int value);
    void SetSpeedRange(bool high);
    SpeedUnit SelectedUnit() const;
    void ShowManualSpeed();
    void OnSpeedSlider(wxScrollEvent& event);
    void OnSpeedUnit(wxCommandEvent& event);
    void OnHighSpeed(wxCommandEvent& event);
    void OnManualSpeed(wxCommandEvent& event);
    void OnManualSpeedText(wxCommandEvent& event);
    void OnAltitude(wxSpinDoubleEvent& event);
    void OnGeoidHeight(wxSpinDoubleEvent& event);
    void OnPeriodSlider(wxScrollEvent& event);
    void OnSetSatellites(wxCommandEvent& event);
    void OnGsvBox(wxCommandEvent& event);
    void OnGsaBox(wxCommandEvent& event);
    void OnTrackingMode(wxCommandEvent& event);

    CConnection& m_rConnection;
    ISourcePanelHost* m_pHost;
    CConnectionManager* m_pManager;
    std::shared_ptr<CSimulationInputs> m_pInputs;
    std::unique_ptr<CSimulationEngine> m_pEngine;
    bool m_bRunning = false;
    bool m_bSatellitesSet = false;
    // The "World Map Mode" group, whose orientation puts the map side
    // beside or below the settings side.
    wxBoxSizer* m_pModeSizer = nullptr;

    wxDECLARE_EVENT_TABLE();
};
