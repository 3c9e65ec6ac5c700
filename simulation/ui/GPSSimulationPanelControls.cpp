// The simulation panel's controls and their layout: the settings side in
// two columns of groups, and the map side with its picture choice, the
// world map and the current position, beside the settings or, on a narrow
// panel, below them.
//
// Threads: the GUI thread only.

#include "GPSSimulationPanel.h"

#include <algorithm>
#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "MessageLayer.h"
#include "UiParts.h"
#include "WorldMapCtrl.h"
#include "ui/LayoutAfterSize.h"
#include "ui/WheelScrollsPage.h"

namespace {

// The least width of the map beside the settings: two thirds of its
// picture's. Where less room is left, the map goes below the settings.
constexpr int kLeastMapWidth = kWorldMapWidth * 2 / 3;

wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, ID_STATIC_LABEL, text);
}

// A label whose value changes, in the interface colour, wide enough for the
// widest value it shows.
wxStaticText* ValueLabel(wxWindow* parent, const wxString& text, const wxString& widest)
{
    // wxST_NO_AUTORESIZE keeps the label at the size set here, so a changing value does not resize
    // it and relayout the panel; the width comes from the widest text, not from the first value.
    auto* label = new wxStaticText(parent, ID_STATIC_LABEL, text, wxDefaultPosition, wxDefaultSize,
                                   wxST_NO_AUTORESIZE);
    label->SetFont(SimulationFont());
    label->SetForegroundColour(TheContext().GetUiColour());
    const wxSize extent = label->GetTextExtent(widest);
    // Two pixels of slack beyond the measured extent of the widest text, so that text is not
    // clipped.
    label->SetMinSize(wxSize(extent.GetWidth() + 2, extent.GetHeight()));
    return label;
}

} // namespace

// The settings side and the map side are children of the mode group's static box and sit in its
// sizer, whose orientation decides whether the map side is beside or below the settings.
void CGPSSimulationPanel::BuildControls()
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* mode = new wxStaticBoxSizer(wxHORIZONTAL, this, "World Map Mode");
    // Kept so ArrangeForWidth can flip the orientation later.
    m_pModeSizer = mode;
    mode->Add(BuildSettingsSide(mode->GetStaticBox()), 0, wxALL, 3);
    wxWindow* mapSide = BuildMapSide(mode->GetStaticBox());
    mode->Add(mapSide, 0, wxALL, 3);
    outer->Add(mode, 0, wxALL, 5);
    SetSizer(outer);

    // The least width: the map side below the settings, the map at its
    // least; the full width: side by side, the map whole. Then arranged
    // for the width the panel is made at.
    mode->SetOrientation(wxVERTICAL);
    if (m_oWorldMap)
        m_oWorldMap->SetShownWidth(kLeastMapWidth);
    SetMinSize(wxSize(NeededWidth(), -1));
    mode->SetOrientation(wxHORIZONTAL);
    if (m_oWorldMap)
        m_oWorldMap->SetShownWidth(kWorldMapWidth);
    SetMaxSize(wxSize(NeededWidth(), -1));
    // Only now are the min and max sizes there for ArrangeForWidth to clamp against. This call
    // leaves the orientation and map width that fit the panel's initial width.
    ArrangeForWidth(GetSize().GetWidth());
    Layout();
    // Laid out inside GTK's allocation they would stop their controls from
    // being drawn anew (see LayoutAfterSize.h); the map side changes its
    // size with the map's.
    LayOutAfterSizeEvents(*this);
    LayOutAfterSizeEvents(*mapSide);
}

// CalcMin reflects the orientation and the map width as they stand, so callers set both before
// asking.
int CGPSSimulationPanel::NeededWidth() const
{
    return GetSizer()->CalcMin().GetWidth();
}

// Tries arrangements by setting them and measuring, and leaves the last one tried in place.
// Example: with a full width of 900 and a given width of 850, spare is -50. 433 is not below 322,
// so the map is tried beside the settings at 433. If that needs at most 850 it stays; otherwise
// the map goes below at 483, shrunk by any shortfall but not under 322.
bool CGPSSimulationPanel::ArrangeForWidth(int width)
{
    const int orientationBefore = m_pModeSizer->GetOrientation();
    const int mapBefore = m_oWorldMap ? m_oWorldMap->GetMinSize().GetWidth() : 0;
    // The upper bound is kept no smaller than the lower one so std::clamp gets a valid range even
    // if the max width were below the min.
    width = std::clamp(width, GetMinSize().GetWidth(), std::max(GetMinSize().GetWidth(), GetMaxSize().GetWidth()));
    // The width the panel needs arranged so.
    const auto arranged = [this](int orientation, int mapWidth) {
        m_pModeSizer->SetOrientation(orientation);
        if (m_oWorldMap)
            m_oWorldMap->SetShownWidth(mapWidth);
        return NeededWidth();
    };

    // Beside the settings, the map as wide as the room leaves it; below
    // them, where that is less than its least width.
    const int spare = width - arranged(wxHORIZONTAL, kWorldMapWidth);
    // When spare is already non-negative, the short-circuit leaves the full horizontal arrangement
    // from the first call untouched.
    const bool beside = spare >= 0 || (kWorldMapWidth + spare >= kLeastMapWidth &&
                                       arranged(wxHORIZONTAL, kWorldMapWidth + spare) <= width);
    // Below the settings the map first gets its whole width; it is shrunk only when even that
    // arrangement is wider than the panel.
    if (!beside) {
        const int spareBelow = width - arranged(wxVERTICAL, kWorldMapWidth);
        if (spareBelow < 0)
            arranged(wxVERTICAL, std::max(kLeastMapWidth, kWorldMapWidth + spareBelow));
    }

    // The map's minimum width is what tells whether its shown width moved, compared with the value
    // read on entry.
    const bool changed = m_pModeSizer->GetOrientation() != orientationBefore ||
                         (m_oWorldMap && m_oWorldMap->GetMinSize().GetWidth() != mapBefore);
    if (changed) {
        // The panel's best size depends on the arrangement, so a cached one would be stale.
        InvalidateBestSize();
        // Laid out again from the event loop (LayOutAfterSizeEvents), also
        // where their sizes stay as they were.
        PostSizeEvent();
        // The map side's own size changes with the map's, so it is also posted a size event to lay
        // itself out again.
        if (m_oWorldMap)
            m_oWorldMap->GetParent()->PostSizeEvent();
    }
    return changed;
}

// Only a positive horizontal size is acted on; any other direction or size reports no change, and
// the third argument is ignored.
bool CGPSSimulationPanel::InformFirstDirection(int direction, int size, int)
{
    return direction == wxHORIZONTAL && size > 0 && ArrangeForWidth(size);
}

// The small lambda gives a control the simulation font and returns it for chaining into Add. The
// group lambda makes a titled vertical static box sizer with that font. Controls inside a group
// are created as children of its static box.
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

    // Two columns with a gap of 2 pixels each way: a label and its field on each row.
    auto* heights = new wxFlexGridSizer(2, 2, 2);
    heights->Add(small(Label(side, "Altitude ")), 0, wxALIGN_CENTER_VERTICAL);
    // Range kMinAltitude to kMaxAltitude, step 1.0, initial 100.0; the initial text agrees with
    // the initial value, and SetDigits(2) shows two decimals.
    m_oAltitudeSpin = new wxSpinCtrlDouble(side, wxID_ANY, "100.00", wxDefaultPosition, wxDefaultSize,
                                           wxSP_ARROW_KEYS, kMinAltitude, kMaxAltitude, 100.0, 1.0);
    m_oAltitudeSpin->SetDigits(2);
    heights->Add(small(m_oAltitudeSpin), 0, wxALIGN_CENTER_VERTICAL);
    heights->Add(small(Label(side, "Geoid Height ")), 0, wxALIGN_CENTER_VERTICAL);
    m_oGeoidSpin = new wxSpinCtrlDouble(side, wxID_ANY, "-34.00", wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS, kMinGeoidHeight, kMaxGeoidHeight, -34.0, 1.0);
    m_oGeoidSpin->SetDigits(2);
    heights->Add(small(m_oGeoidSpin), 0, wxALIGN_CENTER_VERTICAL);
    // The spin controls' events are bound here because the event table has no entries for them.
    m_oAltitudeSpin->Bind(wxEVT_SPINCTRLDOUBLE, &CGPSSimulationPanel::OnAltitude, this);
    m_oGeoidSpin->Bind(wxEVT_SPINCTRLDOUBLE, &CGPSSimulationPanel::OnGeoidHeight, this);
    first->Add(heights, 0, wxALL, 3);

    auto* positions = group("Manual Position Settings");
    wxWindow* box = positions->GetStaticBox();
    auto* positionRow = new wxBoxSizer(wxHORIZONTAL);
    m_oSetPositionsButton = new wxButton(box, ID_SIM_SET_POSITIONS_BUTTON, "Set Positions");
    positionRow->Add(small(m_oSetPositionsButton), 0, flags, 2);
    // wxRB_GROUP starts a new group, so only these two radios exclude each other.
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
    // Range 0 to 100, starting at 40. The constructor then applies the high speed range and the
    // unit texts to it.
    m_oSpeedSlider = new wxSlider(box, ID_SIM_SPEED_SLIDER, 40, 0, 100, wxDefaultPosition, wxSize(150, -1),
                                  wxSL_HORIZONTAL);
    sliderRow->Add(m_oSpeedSlider, 1, flags, 2);
    m_oSpeedValueLabel = ValueLabel(box, "40 knots  ", "0000 knots  ");
    sliderRow->Add(m_oSpeedValueLabel, 0, flags, 2);
    speed->Add(sliderRow, 0, wxEXPAND, 0);
    auto* unitRow = new wxBoxSizer(wxHORIZONTAL);
    // Mph is the initial unit of this three-button group.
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
    // Eight characters, the length of "00000.00", which also sets the box's least width. The box
    // starts disabled while Manual Speed is unchecked.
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
    // Period 0 to 1000, starting at 1000, shown with its label as "1000 msec".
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
    // Tracking Mode starts checked.
    m_oTrackingCheck->SetValue(true);
    simulation->Add(small(m_oTrackingCheck), 0, wxALL, 2);
    second->Add(simulation, 0, wxEXPAND | wxALL, 3);

    // Scrolling the page past them leaves their values as they are.
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_oAltitudeSpin, m_oGeoidSpin, m_oSpeedSlider,
                                                              m_oPeriodSlider})
        WheelScrollsThePage(*control);

    columns->Add(first, 0, wxALL, 0);
    columns->Add(second, 0, wxALL, 0);
    side->SetSizer(columns);
    // Fit sizes the side panel to its sizer, so the mode sizer sees its real size when measuring
    // widths.
    side->Fit();
    return side;
}

// The map side stacks the picture choice with its hint, the world map (when its picture loads) and
// the latitude and longitude labels in one column.
wxWindow* CGPSSimulationPanel::BuildMapSide(wxWindow* parent)
{
    const wxFont font = SimulationFont();
    auto* side = new wxPanel(parent, wxID_ANY);
    side->SetBackgroundColour(*wxWHITE);
    auto* column = new wxBoxSizer(wxVERTICAL);

    // The two pictures in a row, the hint under them: the group is no
    // wider than the map at its least.
    auto* io = new wxStaticBoxSizer(wxVERTICAL, side, "I/O from World Map");
    io->GetStaticBox()->SetFont(font);
    wxWindow* box = io->GetStaticBox();
    m_oSatelliteMapRadio = new wxRadioButton(box, ID_SIM_SATELLITE_MAP_RADIO, "Satellite World Map",
                                             wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_oSatelliteMapRadio->SetValue(true);
    m_oRawMapRadio = new wxRadioButton(box, ID_SIM_RAW_MAP_RADIO, "Raw World Map");
    auto* pictures = new wxBoxSizer(wxHORIZONTAL);
    for (wxRadioButton* radio : {m_oSatelliteMapRadio, m_oRawMapRadio}) {
        radio->SetFont(font);
        pictures->Add(radio, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    }
    io->Add(pictures, 0, 0, 0);
    auto* hint = Label(box, "Double click on map to get start point.");
    hint->SetFont(font);
    io->Add(hint, 0, wxALL, 3);
    column->Add(io, 0, wxEXPAND | wxALL, 2);

    // The satellite picture is the first one shown. Without it m_oWorldMap stays null, which every
    // use of it checks, and the route can only be typed in.
    const wxBitmap& picture = TheContext().GetBitmap(kSatelliteMapImage);
    if (picture.IsOk()) {
        m_oWorldMap = new CWorldMapCtrl(side, ID_WORLD_MAP, picture, WorldMapView::Markers);
        column->Add(m_oWorldMap, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 2);
    } else {
        // With no parent the box is not tied to the panel, which is still being built.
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
    // ShowStep replaces these texts on each step; the width is set from the widest position text.
    m_oLatitudeValue = ValueLabel(side, "0000000000", widest);
    strip->Add(m_oLatitudeValue, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    auto* longitude = Label(side, "Longitude:");
    longitude->SetFont(font);
    strip->Add(longitude, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    m_oLongitudeValue = ValueLabel(side, "000000000", widest);
    strip->Add(m_oLongitudeValue, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    column->Add(strip, 0, wxALL, 2);

    side->SetSizer(column);
    // Fit gives the map side the size its column needs. ArrangeForWidth later re-lays it out
    // through a posted size event when the map's width changes.
    side->Fit();
    return side;
}
