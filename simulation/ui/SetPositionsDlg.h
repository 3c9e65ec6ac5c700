#pragma once
// The two "Set Positions" dialogs: the start and end positions of a route
// typed instead of clicked on the world map, each coordinate as a magnitude
// and a hemisphere choice ("N"/"S", "E"/"W").
//
// CSetPositionsDecDlg takes decimal degrees (0 to 90 and 0 to 180);
// CSetPositionsDmsDlg takes whole degrees, minutes and seconds and refuses,
// with an error box that leaves the dialog open, minutes or seconds above
// 59 and a latitude above 90 or a longitude above 180 degrees.
//
// The opener constructs a dialog with the current positions, shows it
// modally and, when it ends with wxID_OK (5100), reads GetStartLatLon and
// GetEndLatLon (north and east positive). Cancel, Escape and the close box
// end it with wxID_CANCEL (5101) and hand back nothing.
//
// Threads: GUI thread only.

#include <array>
#include <string>

#include "DialogHandlers.h"
#include "WorldMap.h"

class wxChoice;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSizer;

enum SetPositionsId : int {
    ID_POSITIONS_DMS_LAT_DEGREES = 6145,
    ID_POSITIONS_DMS_LAT_MINUTES = 6146,
    ID_POSITIONS_DMS_LON_DEGREES = 6147,
    ID_POSITIONS_DMS_LON_MINUTES = 6148,
    ID_POSITIONS_LAT_HEMISPHERE = 6246,
    ID_POSITIONS_LON_HEMISPHERE = 6247,
    ID_POSITIONS_START_LAT = 6295,
    ID_POSITIONS_START_LON = 6296,
    ID_POSITIONS_END_LAT = 6297,
    ID_POSITIONS_END_LON = 6298,
};

// The four coordinates in their order: start latitude, start longitude, end
// latitude, end longitude.
enum PositionSlot : int { SLOT_START_LAT, SLOT_START_LON, SLOT_END_LAT, SLOT_END_LON, SLOT_COUNT };

class CSetPositionsDlgBase : public CQuarnDialog {
public:
    MapPosition GetStartLatLon() const { return {m_aValues[SLOT_START_LAT], m_aValues[SLOT_START_LON]}; }
    MapPosition GetEndLatLon() const { return {m_aValues[SLOT_END_LAT], m_aValues[SLOT_END_LON]}; }

    // The hemisphere choices, by slot.
    std::array<wxChoice*, SLOT_COUNT> m_aHemispheres{};

protected:
    CSetPositionsDlgBase(wxWindow* parent, const MapPosition& start, const MapPosition& end);

    // Builds the header (its title), the two groups with a grid of one row
    // per coordinate (label, the magnitude controls that AddCoordinate adds,
    // hemisphere: columns in all), the lines and the buttons, then fills the
    // controls (InitCoordinate).
    void CreateControls(const wxString& title, int lineWidth, int columns);
    virtual void AddCoordinate(wxWindow* parent, wxSizer& row, PositionSlot slot) = 0;
    virtual void InitCoordinate(PositionSlot slot, double value) = 0;
    // The signed value of a coordinate from its controls, or false with an
    // error text.
    virtual bool ReadCoordinate(PositionSlot slot, bool negative, double& value, std::string& error) = 0;

    static bool IsLatitude(PositionSlot slot) { return slot == SLOT_START_LAT || slot == SLOT_END_LAT; }
    static const char* SlotLabel(PositionSlot slot);

    std::array<double, SLOT_COUNT> m_aValues{};

private:
    void OnOK(wxCommandEvent& event);
};

class CSetPositionsDecDlg : public CSetPositionsDlgBase {
public:
    CSetPositionsDecDlg(wxWindow* parent, const MapPosition& start, const MapPosition& end);

    std::array<wxSpinCtrlDouble*, SLOT_COUNT> m_aMagnitudes{};

private:
    void AddCoordinate(wxWindow* parent, wxSizer& row, PositionSlot slot) override;
    void InitCoordinate(PositionSlot slot, double value) override;
    bool ReadCoordinate(PositionSlot slot, bool negative, double& value, std::string& error) override;
};

class CSetPositionsDmsDlg : public CSetPositionsDlgBase {
public:
    CSetPositionsDmsDlg(wxWindow* parent, const MapPosition& start, const MapPosition& end);

    // Degrees, minutes and seconds of each slot.
    std::array<std::array<wxSpinCtrl*, 3>, SLOT_COUNT> m_aDms{};

private:
    void AddCoordinate(wxWindow* parent, wxSizer& row, PositionSlot slot) override;
    void InitCoordinate(PositionSlot slot, double value) override;
    bool ReadCoordinate(PositionSlot slot, bool negative, double& value, std::string& error) override;
};
