// The log playback panel's controls and their layout: the controls on two
// panels, the file's (its path, the load and the plot's unit) and the
// playback's (the simulation's boxes and counts, the rate, the loop and the
// play button), one below the other, and the plot side (the plot or the
// world map, with the position under the mouse) beside them or, on a
// narrow panel, the two side by side and the plot side below them; and the
// switch between the plot and the map.
//
// Threads: the GUI thread only.

#include "LogPlaybackPanel.h"

#include <algorithm>
#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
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
#include "GPSSimContext.h"
#include "MessageLayer.h"
#include "ui/LayoutAfterSize.h"
#include "ui/PlotWindow.h"
#include "ui/UiParts.h"
#include "ui/WheelScrollsPage.h"
#include "ui/WorldMapCtrl.h"

namespace {

constexpr char kPlaybackMapImage[] = "worldmap_blue_483x239";
const wxSize kPlotSize(483, 239);

// A part of the panel: a white panel of its own.
wxPanel* Side(wxWindow* parent)
{
    auto* side = new wxPanel(parent, wxID_ANY);
    side->SetBackgroundColour(*wxWHITE);
    return side;
}

// A control in the panel's small font.
template <typename Control>
Control* Small(Control* control)
{
    control->SetFont(SimulationFont());
    return control;
}

// A group of controls, its title in the panel's small font.
wxStaticBoxSizer* Group(wxWindow* parent, const wxString& title)
{
    auto* group = new wxStaticBoxSizer(wxVERTICAL, parent, title);
    group->GetStaticBox()->SetFont(SimulationFont());
    return group;
}

wxStaticText* PlaybackLabel(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, ID_STATIC_LABEL, text);
    label->SetFont(SimulationFont());
    return label;
}

} // namespace

void CLogPlaybackPanel::BuildControls()
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* mode = new wxStaticBoxSizer(wxHORIZONTAL, this, "Logfiles Playback Mode");
    m_pModeSizer = mode;
    mode->GetStaticBox()->SetFont(SimulationFont());
    // The controls stand on two panels of one width, as tall as their
    // controls need: the arrangements only move them.
    wxWindow* const sides[] = {BuildFileSide(mode->GetStaticBox()), BuildPlaySide(mode->GetStaticBox())};
    int width = 230;
    for (wxWindow* side : sides)
        width = std::max(width, side->GetBestSize().GetWidth());
    m_pControlColumns = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* side : sides) {
        side->SetMinSize(wxSize(width, -1));
        m_pControlColumns->Add(side, 0, 0, 0);
    }
    mode->Add(m_pControlColumns, 0, wxALL, 3);
    mode->Add(BuildPlotSide(mode->GetStaticBox()), 0, wxALL, 3);
    outer->Add(mode, 0, wxALL, 5);
    SetSizer(outer);

    // The least width: the plot side below the controls; the full width:
    // beside them. Then arranged for the width the panel is made at.
    Arrange(false);
    SetMinSize(wxSize(GetSizer()->CalcMin().GetWidth(), -1));
    Arrange(true);
    SetMaxSize(wxSize(GetSizer()->CalcMin().GetWidth(), -1));
    ArrangeForWidth(GetSize().GetWidth());
    Layout();
    // Its content is often larger than the workspace gives it: laid out
    // inside GTK's allocation it would stop its controls from being drawn
    // anew (see LayoutAfterSize.h).
    LayOutAfterSizeEvents(*this);
}

void CLogPlaybackPanel::Arrange(bool beside)
{
    m_pModeSizer->SetOrientation(beside ? wxHORIZONTAL : wxVERTICAL);
    m_pControlColumns->SetOrientation(beside ? wxVERTICAL : wxHORIZONTAL);
    // One below the other beside the plot, at least 230 x 330 together.
    m_pControlColumns->SetMinSize(beside ? wxSize(230, 330) : wxDefaultSize);
}

bool CLogPlaybackPanel::ArrangeForWidth(int width)
{
    // Beside the controls where the plot side has its room; else below them.
    const bool beside = width >= GetMaxSize().GetWidth();
    if (beside == (m_pModeSizer->GetOrientation() == wxHORIZONTAL))
        return false;
    Arrange(beside);
    InvalidateBestSize();
    // Laid out again from the event loop (LayOutAfterSizeEvents), also
    // where its size stays as it was.
    PostSizeEvent();
    return true;
}

bool CLogPlaybackPanel::InformFirstDirection(int direction, int size, int)
{
    return direction == wxHORIZONTAL && size > 0 && ArrangeForWidth(size);
}

wxWindow* CLogPlaybackPanel::BuildFileSide(wxWindow* parent)
{
    wxPanel* side = Side(parent);
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    m_oPathText = Small(new wxTextCtrl(side, ID_PLAYBACK_PATH_TEXT, "< Select NMEA File >", wxDefaultPosition,
                                       wxDefaultSize, wxTE_READONLY));
    pathRow->Add(m_oPathText, 1, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_oChooseButton = Small(
        new wxButton(side, ID_PLAYBACK_CHOOSE_BUTTON, "...", wxDefaultPosition, wxSize(30, -1), wxBU_EXACTFIT));
    pathRow->Add(m_oChooseButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    column->Add(pathRow, 0, wxEXPAND | wxALL, 2);

    auto* track = Group(side, "Track plotting and file NMEA statistics");
    wxWindow* box = track->GetStaticBox();
    m_oLoadGauge = new wxGauge(box, ID_PLAYBACK_LOAD_GAUGE, kGaugeRange, wxDefaultPosition, wxSize(-1, 12));
    track->Add(m_oLoadGauge, 0, wxEXPAND | wxALL, 2);
    m_oLoadButton = Small(new wxButton(box, ID_PLAYBACK_LOAD_BUTTON, kLoadFileLabel));
    track->Add(m_oLoadButton, 0, wxEXPAND | wxALL, 2);
    auto* units = new wxGridSizer(3, 2, 2);
    m_oLatLonRadio = Small(new wxRadioButton(box, ID_PLAYBACK_LATLON_RADIO, "LatLon", wxDefaultPosition,
                                             wxDefaultSize, wxRB_GROUP));
    m_oLatLonRadio->SetValue(true);
    m_oNmRadio = Small(new wxRadioButton(box, ID_PLAYBACK_NM_RADIO, "NM"));
    m_oMilesRadio = Small(new wxRadioButton(box, ID_PLAYBACK_MILES_RADIO, "miles"));
    m_oKmRadio = Small(new wxRadioButton(box, ID_PLAYBACK_KM_RADIO, "km"));
    m_oMRadio = Small(new wxRadioButton(box, ID_PLAYBACK_M_RADIO, "m"));
    for (wxRadioButton* radio : {m_oLatLonRadio, m_oNmRadio, m_oMilesRadio, m_oKmRadio, m_oMRadio})
        units->Add(radio, 0, wxALIGN_CENTER_VERTICAL);
    track->Add(units, 0, wxALL, 2);
    m_oStatisticsButton = Small(new wxButton(box, ID_PLAYBACK_STATISTICS_BUTTON, "File NMEA Statistics"));
    track->Add(m_oStatisticsButton, 0, wxEXPAND | wxALL, 2);
    column->Add(track, 0, wxEXPAND | wxALL, 2);

    side->SetSizer(column);
    return side;
}

wxWindow* CLogPlaybackPanel::BuildPlaySide(wxWindow* parent)
{
    wxPanel* side = Side(parent);
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* simulation = Group(side, "Simulation");
    wxWindow* box = simulation->GetStaticBox();
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    m_oRealTimeCheck = Small(new wxCheckBox(box, ID_PLAYBACK_REAL_TIME_CHECK, "Real Time"));
    boxes->Add(m_oRealTimeCheck, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    boxes->Add(new wxStaticLine(box, ID_STATIC_LINE, wxDefaultPosition, wxSize(-1, 14), wxLI_VERTICAL), 0,
               wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_oGsaCheck = Small(new wxCheckBox(box, wxID_ANY, "$GPGSA"));
    m_oGsaCheck->SetValue(true);
    boxes->Add(m_oGsaCheck, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_oGsvCheck = Small(new wxCheckBox(box, wxID_ANY, "$GPGSV"));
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

    auto* speed = Group(side, "Speed");
    box = speed->GetStaticBox();
    m_oRateLabel = PlaybackLabel(box, PlaybackRateLabel(1, m_rConnection.m_nType));
    speed->Add(m_oRateLabel, 0, wxEXPAND | wxALL, 2);
    m_oRateSlider = new wxSlider(box, ID_PLAYBACK_RATE_SLIDER, 1, 1, PlaybackRateMaximum(m_rConnection.m_nType));
    // Scrolling the page past the slider leaves the rate as it is.
    WheelScrollsThePage(*m_oRateSlider);
    speed->Add(m_oRateSlider, 0, wxEXPAND | wxALL, 2);
    column->Add(speed, 0, wxEXPAND | wxALL, 2);

    m_oLoopCheck = Small(new wxCheckBox(side, ID_PLAYBACK_LOOP_CHECK, "Replay file in loop"));
    column->Add(m_oLoopCheck, 0, wxALL, 3);
    m_oPlayButton = Small(new wxButton(side, ID_PLAYBACK_PLAY_BUTTON, kStartPlaybackLabel));
    column->Add(m_oPlayButton, 0, wxEXPAND | wxALL, 3);

    side->SetSizer(column);
    return side;
}

wxWindow* CLogPlaybackPanel::BuildPlotSide(wxWindow* parent)
{
    const wxFont font = SimulationFont();
    wxPanel* side = Side(parent);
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
    // At least 519 x 330, wider or taller where the theme's controls need
    // it, with room for one of the two, the plot shown first.
    column->SetMinSize(wxSize(519, 330));
    side->SetSizer(column);
    if (m_oWorldMap)
        m_oWorldMap->Hide();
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
