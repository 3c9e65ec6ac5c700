#pragma once
// A static text that behaves like a hyperlink: blue and underlined with a
// hand pointer while the mouse is over it, and a left click runs the action
// of the label's id (a web page, the manual, a splash picture, a command for
// the legacy simulation view, the automatic position mode).
//
// The update dialog uses the ids ID_LINK_WEB_PAGE and ID_LINK_CONTACT_PAGE;
// the other actions are for the legacy simulation view, which hooks itself
// in through LegacyViewLinks and receives the posted commands as the
// label's parent.
//
// Pages and files are opened through the desktop's default browser or
// application, never through a shell command; a test replaces the openers
// with SetLinkOpeners.
//
// Threads: GUI thread only.

#include <functional>
#include <optional>
#include <string>

#include <wx/font.h>
#include <wx/stattext.h>

class wxMouseEvent;

enum LinkLabelId : int {
    ID_LINK_MANUAL = 5011,
    ID_LINK_SPLASH = 5012,
    ID_LINK_WEB_PAGE = 5013,
    ID_LINK_CONTACT_PAGE = 5041,
    ID_LINK_AUTO_POSITION = 6014,
    ID_LINK_REFRESH_PLOT = 6043,
    ID_LINK_REFRESH_MAP = 6046,
    ID_LINK_MANUAL_POSITION = 6129,
};

// The manual beside the program.
inline constexpr char kManualFileName[] = "Quarn GPS Simulator - Manual.pdf";

// The command a click on a label of this id posts to the label's parent
// (ID_REFRESH_VIEW_PLOT, ID_REFRESH_VIEW_MAP, ID_VIEW_MANUAL_POSITION); 0
// for every other id.
int LinkPostedCommand(int labelId);

// The manual in the folder when it is a regular file there; nothing for a
// missing file, a folder, a device or a FIFO of that name.
std::optional<std::string> ManualInFolder(const std::string& folder);

// How pages and files are opened; each returns whether it worked.
struct LinkOpeners {
    std::function<bool(const std::string& url)> openWebPage;
    std::function<bool(const std::string& path)> openFile;
};
// wxLaunchDefaultBrowser and wxLaunchDefaultApplication.
LinkOpeners DefaultLinkOpeners();
// Replaces the openers of every link label; returns those it replaced.
LinkOpeners SetLinkOpeners(LinkOpeners openers);

// What a label with ID_LINK_AUTO_POSITION asks of the legacy simulation
// view: whether its COM port, server or client link is open, and switching
// its two automatic-position controls. Without them the view counts as not
// connected.
struct LegacyViewLinks {
    std::function<bool()> isConnected;
    std::function<void(bool enable)> enableAutoPositionControls;
};

class CLinkLabel : public wxStaticText {
public:
    CLinkLabel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& label);

    void SetLegacyViewLinks(LegacyViewLinks links) { m_oLegacyView = std::move(links); }

    virtual void OnEnter(wxMouseEvent& event);
    virtual void OnLeave(wxMouseEvent& event);
    virtual void OnMouse(wxMouseEvent& event);
    virtual void ShowSplash();
    virtual void OpenManual();
    virtual void OpenWebPage();
    virtual void OpenContactPage();
    virtual void ToggleAutoPosition();
    virtual void PostRefreshPlot();
    virtual void PostRefreshMap();
    virtual void PostManualPosition();

private:
    // Runs the action of the label's id.
    void RunAction();
    void PostToParent(int command);
    void OpenPage(const std::string& url);

    wxFont m_oSavedFont;
    LegacyViewLinks m_oLegacyView;
};
