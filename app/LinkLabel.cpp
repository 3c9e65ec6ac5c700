/*
 * Makes a static text act as a hyperlink. Entering swaps in an underlined blue font and the hand
 * cursor, and leaving restores the saved font and the context's UI colour. A left press runs the
 * action chosen by the control's id in RunAction. Pages and the manual open through one
 * process-wide LinkOpeners, built on first use from DefaultLinkOpeners and replaceable with
 * SetLinkOpeners, so every label uses whatever openers were set last. The plot, map and
 * manual-position ids become menu commands queued to the parent. The auto-position id flips the
 * shared context's flag and calls the hooks given through SetLegacyViewLinks.
 */
#include "LinkLabel.h"

#include <filesystem>
#include <utility>

#include <wx/cursor.h>
#include <wx/filename.h>
#include <wx/splash.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "ImageResources.h"
#include "MessageLayer.h"
#include "UpdateCheck.h"

namespace {

// Passed with wxSPLASH_TIMEOUT, so the splash closes itself after 5000 ms, that is five seconds.
constexpr int kLinkSplashMs = 5000;
// Appended to kImageResourcePrefix in ShowSplash to form the XRC bitmap name.
constexpr char kLinkSplashImage[] = "splashscreen_450x260";

// A function-local static is built on the first call, so the default openers exist before any
// SetLinkOpeners and all labels share them.
LinkOpeners& CurrentOpeners()
{
    static LinkOpeners openers = DefaultLinkOpeners();
    return openers;
}

// Called on enter, on leave and on every bound mouse event, so the hand cursor is set again each
// time the pointer moves or clicks over the label.
void ShowHandPointer()
{
    wxSetCursor(wxCursor(wxCURSOR_HAND));
}

} // namespace

// Only these three ids post a command; any other id, for example ID_LINK_MANUAL, gives 0.
int LinkPostedCommand(int labelId)
{
    switch (labelId) {
    case ID_LINK_REFRESH_PLOT:
        return ID_REFRESH_VIEW_PLOT;
    case ID_LINK_REFRESH_MAP:
        return ID_REFRESH_VIEW_MAP;
    case ID_LINK_MANUAL_POSITION:
        return ID_VIEW_MANUAL_POSITION;
    default:
        return 0;
    }
}

std::optional<std::string> ManualInFolder(const std::string& folder)
{
    // For a folder "/opt/app" this gives "/opt/app/" followed by kManualFileName.
    const std::filesystem::path path = std::filesystem::path(folder) / kManualFileName;
    // The error_code overload does not throw; an unreadable path counts the same as a missing
    // file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    return path.string();
}

LinkOpeners DefaultLinkOpeners()
{
    LinkOpeners openers;
    // Converting from UTF-8 keeps non-ASCII characters in URLs and paths.
    openers.openWebPage = [](const std::string& url) { return wxLaunchDefaultBrowser(wxString::FromUTF8(url)); };
    openers.openFile = [](const std::string& path) {
        return wxLaunchDefaultApplication(wxString::FromUTF8(path));
    };
    return openers;
}

LinkOpeners SetLinkOpeners(LinkOpeners openers)
{
    // std::exchange installs the new openers and hands back the old ones, so a caller such as a
    // test can put them back afterwards.
    return std::exchange(CurrentOpeners(), std::move(openers));
}

CLinkLabel::CLinkLabel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       const wxString& label)
    : wxStaticText(parent, id, label, pos, size, 0, "staticText")
{
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& event) { OnEnter(event); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) { OnLeave(event); });
    // Every listed mouse event goes to OnMouse, which does not call Skip, so these events end at
    // the label.
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
          wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_MOUSEWHEEL})
        Bind(type, [this](wxMouseEvent& event) { OnMouse(event); });
}

void CLinkLabel::OnEnter(wxMouseEvent& event)
{
    // The font is saved before the hover font replaces it, so OnLeave has something to restore.
    m_oSavedFont = GetFont();
    // An 8-point Swiss font; the final true argument underlines it.
    wxFont font(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, true);
    SetFont(font);
    ShowHandPointer();
    SetForegroundColour(wxColour(0, 0, 255));
    Refresh();
    // Skip lets other handlers of the enter event run as well.
    event.Skip();
}

void CLinkLabel::OnLeave(wxMouseEvent& event)
{
    ShowHandPointer();
    // The colour is taken from the context rather than from what the label showed before the
    // pointer entered.
    SetForegroundColour(TheContext().GetUiColour());
    SetFont(m_oSavedFont);
    Refresh();
    event.Skip();
}

void CLinkLabel::OnMouse(wxMouseEvent& event)
{
    // Only a left press acts; releases, double clicks, wheel and motion just set the cursor again.
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
        RunAction();
    ShowHandPointer();
}

void CLinkLabel::RunAction()
{
    // Ids outside LinkLabelId reach the default case and do nothing.
    switch (GetId()) {
    case ID_LINK_WEB_PAGE:
        OpenWebPage();
        break;
    case ID_LINK_CONTACT_PAGE:
        OpenContactPage();
        break;
    case ID_LINK_MANUAL:
        OpenManual();
        break;
    case ID_LINK_SPLASH:
        ShowSplash();
        break;
    case ID_LINK_AUTO_POSITION:
        ToggleAutoPosition();
        break;
    case ID_LINK_REFRESH_PLOT:
        PostRefreshPlot();
        break;
    case ID_LINK_REFRESH_MAP:
        PostRefreshMap();
        break;
    case ID_LINK_MANUAL_POSITION:
        PostManualPosition();
        break;
    default:
        break;
    }
}

void CLinkLabel::ShowSplash()
{
    // The image set is registered before XRC is asked for the bitmap.
    RegisterImageSet();
    const wxBitmap picture =
        wxXmlResource::Get()->LoadBitmap(wxString(kImageResourcePrefix) + wxString(kLinkSplashImage));
    // A bitmap that fails to load shows nothing and no message.
    if (!picture.IsOk())
        return;
    // No pointer is kept: with wxSPLASH_TIMEOUT the splash removes itself after kLinkSplashMs, and
    // it has no parent window.
    new wxSplashScreen(picture, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, kLinkSplashMs, nullptr, wxID_ANY,
                       wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER | wxSTAY_ON_TOP);
    // Yielding lets the splash paint before the click handler returns.
    wxYield();
}

void CLinkLabel::OpenManual()
{
    // The manual is looked for only in the executable's own folder.
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    const std::optional<std::string> manual = ManualInFolder(executable.GetPath().utf8_string());
    const LinkOpeners& openers = CurrentOpeners();
    // One error box covers three cases: no manual file, no file opener set, and an opener that
    // reports failure.
    if (!manual || !openers.openFile || !openers.openFile(*manual))
        ShowMessageBox(nullptr, "Could not find the Quarn GPS Help File at specified location!", "Error",
                       wxOK | wxICON_ERROR);
}

void CLinkLabel::OpenPage(const std::string& url)
{
    const LinkOpeners& openers = CurrentOpeners();
    // An empty opener is treated the same as a failed launch.
    if (!openers.openWebPage || !openers.openWebPage(url))
        ShowMessageBox(nullptr, "Could not open page!", "Error", wxOK | wxICON_ERROR);
}

void CLinkLabel::OpenWebPage()
{
    OpenPage(ProductPageUrl());
}

void CLinkLabel::OpenContactPage()
{
    OpenPage(ContactPageUrl());
}

void CLinkLabel::ToggleAutoPosition()
{
    CGPSSimContext& context = TheContext();
    // Turning auto position off needs a live link. Without the isConnected hook the view counts as
    // not connected, so the flag stays true and only the message appears.
    if (context.m_bAutoPosition) {
        const bool connected = m_oLegacyView.isConnected && m_oLegacyView.isConnected();
        if (!connected) {
            ShowMessageBox(nullptr, "Please establish TCP IP Connection or COM Connection or Start TCP IP Server!!!",
                           "Message", wxOK);
            return;
        }
        context.m_bAutoPosition = false;
        SetLabel(wxGetTranslation("Auto Position OFF?"));
        // Both hooks are optional; without them only the flag and the label change.
        if (m_oLegacyView.enableAutoPositionControls)
            m_oLegacyView.enableAutoPositionControls(false);
    } else {
        context.m_bAutoPosition = true;
        SetLabel(wxGetTranslation("Auto Position - Send?"));
        if (m_oLegacyView.enableAutoPositionControls)
            m_oLegacyView.enableAutoPositionControls(true);
    }
}

void CLinkLabel::PostToParent(int command)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // wxQueueEvent takes ownership of the heap event and delivers it later on the parent's
    // handler, so this call returns before the command runs.
    auto* event = new wxCommandEvent(wxEVT_MENU, command);
    event->SetInt(-1);
    wxQueueEvent(parent->GetEventHandler(), event);
}

void CLinkLabel::PostRefreshPlot()
{
    // LinkPostedCommand turns ID_LINK_REFRESH_PLOT into ID_REFRESH_VIEW_PLOT for the parent.
    PostToParent(LinkPostedCommand(ID_LINK_REFRESH_PLOT));
}

void CLinkLabel::PostRefreshMap()
{
    PostToParent(LinkPostedCommand(ID_LINK_REFRESH_MAP));
}

void CLinkLabel::PostManualPosition()
{
    PostToParent(LinkPostedCommand(ID_LINK_MANUAL_POSITION));
}
