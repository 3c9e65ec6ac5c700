#pragma once
// The program-wide context: one object for the whole run (TheContext()) that
// holds what many windows and threads share, and small services every window
// uses: the error and notice boxes, the help contents, the numeric text
// filters and the trimming of long text views, the activity history.
//
// Threads: TheContext() belongs to the GUI thread; no worker reaches for the
// context. A worker gets what it needs of it handed over on the GUI thread:
// a reference to a thread-safe part (the routing state, the satellite and
// DOP settings, an atomic flag) or a copy. The toolkit's debug check (on in
// the program and in the tests) reports a call of TheContext() on any other
// thread. Of a context in hand, the entries marked "any thread" and the
// thread-safe parts may be used on any thread; everything else belongs to
// the GUI thread.

#include <array>
#include <atomic>
#include <map>
#include <string>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "RoutingState.h"
#include "SatelliteDopSettings.h"
#include "TextFilter.h"

class CHelpViewer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

inline constexpr char kProductName[] = "Quarn GPS Simulator";
inline constexpr char kVersionText[] = "4.0.0.100";

// A text view holding more than this many characters is cleared by
// CGPSSimContext::TrimTextView.
inline constexpr long kTextViewLimit = 10000;

class CGPSSimContext {
public:
    CGPSSimContext();
    CGPSSimContext(const CGPSSimContext&) = delete;
    CGPSSimContext& operator=(const CGPSSimContext&) = delete;

    // The main window: the target of commands that threads and controls
    // post. Set it at the start of the main window's start-up and set it
    // back to null before that window is destroyed.
    void SetMainFrame(wxWindow* mainFrame) { m_oMainFrame.store(mainFrame); }
    wxWindow* GetMainFrame() const { return m_oMainFrame.load(); }

    // Posts a command event (wxEVT_MENU, id, text, integer value) into the
    // main window's queue; any thread. False when no main window is set.
    bool PostToMainFrame(int id, const wxString& text, int value) const;

    // The same for a command about one connection (see ConnectionEvent.h):
    // the event also carries the connection's caption. Any thread.
    bool PostConnectionEvent(int id, const std::string& caption, const std::string& text, int value) const;

    wxColour GetUiColour() const { return m_oUiColour; }

    // The product title "Quarn GPS Simulator 4.0.0.100": the main window's
    // title and the caption of notices and confirmations.
    const wxString& GetTitle() const { return m_sTitle; }

    // An error box: the message, the caption "Error", the error icon and an
    // OK button, as a child of parent (may be null). Returns when the box is
    // closed; from a worker thread it returns at once (the box is posted).
    void ShowError(wxWindow* parent, const wxString& message) const;

    // A notice box with an OK button, centred; callers pass GetTitle() as
    // caption. Same thread rule as ShowError.
    void ShowMessageDialog(wxWindow* parent, const wxString& text, const wxString& caption) const;

    // The help viewer that ShowHelpContents opens; owned by the main window.
    void SetHelpController(CHelpViewer* helpController) { m_pHelpController = helpController; }

    // Opens the help book's contents page; does nothing without a help
    // viewer.
    void ShowHelpContents() const;

    // Opens a page of the help book by its file name (an anchor may follow
    // after "#"); does nothing without a help viewer.
    void ShowHelpPage(const std::string& page) const;

    // Filters for the text-changed handlers of numeric fields, called with
    // the event's text and the field. When the text holds a character that
    // is not allowed (integer: anything but digits; decimal: anything but
    // digits and full stops), one character is taken out of the field as
    // soon as the toolkit has finished updating it (see FilterNumericText:
    // the one before the caret, or the last one), and the shorter text is
    // written back, which raises the field's text event again; a handler
    // that filters every change so goes on until only allowed characters
    // remain. FilterIntegerText returns FILTER_EMPTY, FILTER_CHANGED or
    // FILTER_UNCHANGED; FilterDecimalText returns FILTER_EMPTY or
    // FILTER_UNCHANGED only. GUI thread only.
    TextFilterResult FilterIntegerText(const wxString& text, wxTextCtrl* field) const;
    TextFilterResult FilterDecimalText(const wxString& text, wxTextCtrl* field) const;

    // Clears a text view that holds more than kTextViewLimit characters.
    // Always returns false.
    bool TrimTextView(wxTextCtrl* view) const;

    // Appends "[date time] text" and a line feed to "ActivityHistory.txt"
    // (see ActivityHistory.h) and posts the entry to the main window as
    // ID_STATUS_TEXT with the integer -1. An empty text, a file that cannot
    // be opened or written and a file over 1 GiB write and post nothing.
    void AppendActivityHistory(const std::string& text) const;

    // Registers the toolkit's image handlers and loads every image of the
    // embedded set but the two splash pictures into m_aBitmaps. Call after
    // RegisterImageSet.
    void LoadImages();

    // The loaded bitmap of an image name (for example "connect_16x16"); an
    // empty bitmap for a name that was not loaded.
    const wxBitmap& GetBitmap(const std::string& name) const;

    // A map position written by the legacy simulation view.
    std::array<double, 2> m_aMapPosition{0.0, 0.0};
    // Controls of the legacy simulation view and its track map; nothing sets
    // them.
    wxWindow* m_pViewLongitudeText = nullptr;
    wxWindow* m_pViewLatitudeText = nullptr;
    wxWindow* m_pViewMapLongitudeText = nullptr;
    wxWindow* m_pViewMapLatitudeText = nullptr;
    // Auto-position switch: the world map adds a generated point to its
    // track only while it is false.
    bool m_bAutoPosition = true;
    // The legacy simulation view's display (send) mode.
    int m_nLegacyDisplayMode = -1;
    // A label of the playback panel created last (its counter).
    wxStaticText* m_pPlaybackLabel = nullptr;
    // The fix quality (GpsFixQuality) of the main toolbar's "GPS Quality
    // Indicator": every simulation's GGA carries it, a workspace opened later
    // too, and the toolbar shows it again when it is rebuilt. A receiver
    // with a fix to begin with.
    int m_nGpsFixQuality = GPS_FIX_GPS;
    // The satellite and DOP settings of the whole run; the simulations read
    // them while they run.
    CSharedSatelliteDop& SatelliteDop() { return m_oSatelliteDop; }
    const CSharedSatelliteDop& SatelliteDop() const { return m_oSatelliteDop; }
    // Waypoint names of the legacy view's waypoint dialog.
    wxArrayString m_aWaypointNames;
    // The legacy raw NMEA view is open; its two text controls (raw, parsed).
    std::atomic<bool> m_bRawViewOpen{false};
    std::array<wxTextCtrl*, 2> m_aRawViewTexts{nullptr, nullptr};
    // Whether data forwarding [IMUX] and data multiplexing [MUX] run: set
    // by the main window's routing commands alone, read anywhere (the
    // simulation and playback threads through the reference their panels
    // hand them).
    CRoutingState& Routing() { return m_oRouting; }
    const CRoutingState& Routing() const { return m_oRouting; }
    // Network functions are usable.
    std::atomic<bool> m_bNetworkAvailable{false};
    // Set once when the main window closes; the update check stops on it
    // (through the reference the main window hands it).
    std::atomic<bool> m_bClosing{false};

private:
    std::map<std::string, wxBitmap> m_aBitmaps;
    CRoutingState m_oRouting;
    CSharedSatelliteDop m_oSatelliteDop;
    std::atomic<wxWindow*> m_oMainFrame{nullptr};
    wxColour m_oUiColour;
    wxString m_sTitle;
    CHelpViewer* m_pHelpController = nullptr;
};

// The one context of the program. GUI thread only.
CGPSSimContext& TheContext();

// RegisterImageHandlers (ImageResources.h) for the whole process: the image
// set is placed in the toolkit's in-memory file system on the first call
// only (a second placement would fail for every file); later calls return
// the first call's result. GUI thread only.
bool RegisterImageSet();
