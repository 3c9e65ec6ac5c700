// The main window's own commands besides the connection operations: the
// tool dialogs that act on the selected connection and the CRC calculator,
// opening an NMEA file, the reaction to a new tree selection, the fix
// quality of the toolbar, the Help menu, the update check and the status
// texts.

#include <atomic>

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/splash.h>
#include <wx/xrc/xmlres.h>

#include "ActivityHistoryDlg.h"
#include "CheckUpdateDlg.h"
#include "CommandIds.h"
#include "ConnTreeCtrl.h"
#include "ConnWorkspaceFrame.h"
#include "Connection.h"
#include "ConnectionDisplay.h"
#include "CrcCalculatorDlg.h"
#include "GPSSimContext.h"
#include "GPSSimMainFrame.h"
#include "ui/GPSSimulationPanel.h"
#include "ImageResources.h"
#include "LoggerSettingsDlg.h"
#include "MenuIds.h"
#include "NetworkStatus.h"
#include "SelectNmeaSentencesDlg.h"

namespace {

// Appended to kImageResourcePrefix in OnAbout to form the About picture's XRC name.
constexpr char kAboutImage[] = "cross_splashscreen_450x260";

// The network may be used (the context's flag) and the computer is online.
// Any thread.
bool NetworkUsable(const std::atomic<bool>& networkAvailable)
{
    // Short-circuit: when the flag is false, NetworkStatus is never queried.
    return networkAvailable.load() && NetworkStatus().IsOnline();
}

} // namespace

// Each tool button and its matching menu item are bound to one shared handler, so both behave the
// same.
void CGPSSimMainFrame::BindCommandEvents()
{
    for (int id : {int(ID_TOOL_LOGGER), int(ID_MENU_LOGGER)})
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnLogger, this, id);
    for (int id : {int(ID_TOOL_SELECT_NMEA_SENTENCES), int(ID_MENU_SELECT_NMEA_SENTENCES)})
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnSelectNmeaSentences, this, id);
    for (int id : {int(ID_TOOL_ACTIVITY_HISTORY), int(ID_MENU_ACTIVITY_HISTORY)})
        Bind(wxEVT_MENU, &CGPSSimMainFrame::OnActivityHistory, this, id);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnOpenNmeaFile, this, ID_MENU_OPEN_NMEA_FILE);
    Bind(wxEVT_UPDATE_UI, &CGPSSimMainFrame::OnUpdateOpenNmeaFile, this, ID_MENU_OPEN_NMEA_FILE);
    // A tree selection change arrives as a menu command with ID_TREE_SELECTION_CHANGED, not as a
    // tree event.
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnTreeSelectionChanged, this, ID_TREE_SELECTION_CHANGED);
    Bind(wxEVT_CHOICE, &CGPSSimMainFrame::OnGpsQualityChoice, this, ID_TOOL_GPS_QUALITY_CHOICE);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnHelp, this, ID_MENU_HELP);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnCheckForUpdates, this, ID_MENU_CHECK_FOR_UPDATES);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnAbout, this, ID_MENU_ABOUT);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnNewVersion, this, ID_NEW_VERSION);
    Bind(wxEVT_MENU, &CGPSSimMainFrame::OnStatusTextCommand, this, ID_STATUS_TEXT);
}

void CGPSSimMainFrame::OnLogger(wxCommandEvent&)
{
    // The front workspace's connection first becomes the selected tree item, so the dialog works
    // on the connection the user sees and not on a stale tree selection.
    SelectActiveWorkspaceConnection();
    CConnection* connection = SelectedConnection();
    if (!connection)
        return;
    // The dialog lives on the stack and is destroyed when ShowModal returns.
    CLoggerSettingsDlg dialog(this, *connection);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void CGPSSimMainFrame::OnSelectNmeaSentences(wxCommandEvent&)
{
    SelectActiveWorkspaceConnection();
    CConnection* connection = SelectedConnection();
    if (!connection)
        return;
    // The dialog receives the connection's sentence set itself together with its caption for
    // display.
    CSelectNmeaSentencesDlg dialog(this, connection->m_oSentences, connection->GetCaption());
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void CGPSSimMainFrame::OnActivityHistory(wxCommandEvent&)
{
    // The activity history needs no connection, so no selection step comes first.
    CActivityHistoryDlg dialog(this);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void CGPSSimMainFrame::OnUpdateOpenNmeaFile(wxUpdateUIEvent& event)
{
    const CConnection* connection = SelectedConnection();
    const CConnWorkspaceFrame* workspace = connection ? connection->m_pWorkspace : nullptr;
    // Enabled when a connection is selected and it either has no workspace yet or its workspace
    // can open a file; with no selection it is disabled.
    event.Enable(connection && (!workspace || workspace->CanOpenNmeaFile()));
}

void CGPSSimMainFrame::OnOpenNmeaFile(wxCommandEvent& event)
{
    CConnection* connection = SelectedConnection();
    if (!connection)
        return;
    // Without an open workspace one is opened first, and the workspace menu items swap, so the
    // workspace's own handler can take the file.
    if (!connection->m_bWorkspaceOpen || !connection->m_pWorkspace) {
        OpenWorkspace(connection, false);
        EnableMenuItem(ID_MENU_CLOSE_WORKSPACE, true);
        EnableMenuItem(ID_MENU_OPEN_WORKSPACE, false);
    }
    // If OpenWorkspace left no workspace, the request ends here without a message.
    if (CConnWorkspaceFrame* workspace = connection->m_pWorkspace)
        workspace->OnOpenNmeaFile(event);
}

void CGPSSimMainFrame::OnTreeSelectionChanged(wxCommandEvent&)
{
    CConnTreeCtrl* tree = GetConnectionTree();
    const wxTreeItemId item = tree->GetCurrentItem();
    if (!item.IsOk())
        return;
    // Selecting the root switches the commands to root state and skips every per-connection step.
    if (item == tree->GetRootItem()) {
        UpdateCommandState(CConnTreeItemData::KIND_ROOT);
        return;
    }
    CConnection* connection = tree->GetItemConnection(item);
    if (!connection)
        return;
    UpdateCommandState(CConnTreeItemData::KIND_CONNECTION);
    SetConnectCommandLabels(connection->m_bConnected, connection->m_nType, connection->m_bMarvosk);
    // A workspace counts as open only when the flag is set and the pointer is non-null.
    const bool open = connection->m_bWorkspaceOpen && connection->m_pWorkspace;
    EnableMenuItem(ID_MENU_CLOSE_WORKSPACE, open);
    EnableMenuItem(ID_MENU_OPEN_WORKSPACE, !open);
    if (open) {
        connection->m_pWorkspace->Activate();
        connection->m_pWorkspace->SetFocus();
    }
    // With its workspace closed another may stay in front, whose connection
    // the Connect command acts on.
    UpdateConnectCommand();
}

void CGPSSimMainFrame::OnGpsQualityChoice(wxCommandEvent& event)
{
    // A choice with nothing selected reports -1, which is ignored.
    const int quality = event.GetSelection();
    if (quality < 0)
        return;
    // Stored on the shared context and pushed to the simulation panel of each open workspace;
    // closed workspaces and workspaces without a panel are skipped.
    TheContext().m_nGpsFixQuality = quality;
    for (CConnection* connection : m_oConnections.Connections()) {
        CConnWorkspaceFrame* workspace = connection->m_bWorkspaceOpen ? connection->m_pWorkspace : nullptr;
        if (workspace && workspace->m_oSimulationPanel)
            workspace->m_oSimulationPanel->SetFixQuality(quality);
    }
}

void CGPSSimMainFrame::OnHelp(wxCommandEvent&)
{
    m_oHelpController.DisplayContents();
}

void CGPSSimMainFrame::OnCheckForUpdates(wxCommandEvent&)
{
    // With no usable network the user gets an error that names the support address instead of the
    // dialog.
    if (!NetworkUsable(TheContext().m_bNetworkAvailable)) {
        TheContext().ShowError(this, wxString("Internet connection is not available. Please write to us at ") +
                                         UpdateCheck::kSupportAddress + ".");
        return;
    }
    // The wait message appears only while no version is known yet; once a version has arrived the
    // dialog opens even if the worker is still running.
    if (m_sNewVersion.empty() && IsUpdateCheckInProcess()) {
        TheContext().ShowError(this,
                               "Quarn GPS Simulator is in process to get the information. Please try after some time.");
        return;
    }
    // A check that failed says why, when its server's name gave no address.
    const wxString failureDetail =
        m_sNewVersion.empty() && m_pUpdateThread ? wxString::FromUTF8(m_pUpdateThread->FailureDetail()) : wxString();
    // The failure detail is read from the thread only when no new version was found and a thread
    // object exists; otherwise it is empty.
    CCheckUpdateDlg dialog(this, m_sNewVersion, failureDetail);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void CGPSSimMainFrame::OnAbout(wxCommandEvent&)
{
    const wxBitmap picture =
        wxXmlResource::Get()->LoadBitmap(wxString(kImageResourcePrefix) + wxString(kAboutImage));
    if (!picture.IsOk())
        return;
    // Any earlier About splash is destroyed first, so m_pAbout holds one splash at most.
    DestroyAbout();
    // With wxSPLASH_NO_TIMEOUT the splash stays up until DestroyAbout runs, and m_pAbout is the
    // only handle to it.
    m_pAbout = new wxSplashScreen(picture, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT, 0, nullptr, wxID_ANY,
                                  wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER | wxSTAY_ON_TOP);
    // Yielding lets the splash paint before the menu handler returns.
    wxYield();
}

void CGPSSimMainFrame::DestroyAbout()
{
    // Destroy is used instead of delete so wx removes the window safely; the pointer is cleared
    // whether or not a splash existed.
    if (wxSplashScreen* about = m_pAbout.get())
        about->Destroy();
    m_pAbout = nullptr;
}

void CGPSSimMainFrame::OnNewVersion(wxCommandEvent& event)
{
    // The version comes from the worker's onNewVersion, which places it in the event string; the
    // update message goes to status field 1.
    m_sNewVersion = event.GetString();
    SetStatusText(UpdateMessageFor(m_sNewVersion), 1);
}

void CGPSSimMainFrame::OnStatusTextCommand(wxCommandEvent& event)
{
    // Field 1 holds the update message once a version is known, so other status text moves to
    // field 2.
    SetStatusText(wxGetTranslation(event.GetString()), m_sNewVersion.empty() ? 1 : 2);
}

void CGPSSimMainFrame::StartUpdateCheck()
{
    // The check's worker reads the context's two flags through these
    // references, never the context itself.
    const CGPSSimContext& context = TheContext();
    // The worker's hooks capture these atomics by reference, so the context has to outlive the
    // update thread.
    const std::atomic<bool>& closing = context.m_bClosing;
    const std::atomic<bool>& networkAvailable = context.m_bNetworkAvailable;
    CUpdateCheckThread::Hooks hooks;
    hooks.isClosing = [&closing] { return closing.load(); };
    hooks.networkUsable = [&networkAvailable] { return NetworkUsable(networkAvailable); };
    // Runs on the worker thread. It touches only an atomic and queues an event, and OnNewVersion
    // then stores the version on the GUI thread.
    hooks.onNewVersion = [this](const std::string& version) {
        // Set before queueing, so IsUpdateCheckInProcess still reports a check in process while
        // the event waits in the queue.
        m_bNewVersionPosted = true;
        auto* event = new wxCommandEvent(wxEVT_MENU, ID_NEW_VERSION);
        event->SetString(wxString::FromUTF8(version));
        event->SetInt(-1);
        wxQueueEvent(this, event);
    };
    m_pUpdateThread = std::make_unique<CUpdateCheckThread>(m_oSettings.updateCheck, std::move(hooks));
    // If the thread fails to start it is dropped and the program continues without an update
    // check, after showing an error.
    if (!m_pUpdateThread->Start()) {
        m_pUpdateThread.reset();
        context.ShowError(
            this, "Error: Quarn GPS Simulator Check for Update thread creation failed. Continuing without this.");
    }
}

// Example: the worker has posted a version and finished, but OnNewVersion has not run yet. The
// first clause is false and the second is true, so the check is still reported as in process.
bool CGPSSimMainFrame::IsUpdateCheckInProcess() const
{
    // A notice on its way counts as a check still in process.
    return (m_pUpdateThread && !m_pUpdateThread->IsFinished()) ||
           (m_bNewVersionPosted.load() && m_sNewVersion.empty());
}

void CGPSSimMainFrame::StopUpdateCheck()
{
    // Does nothing if the thread was never created or was dropped after a failed start.
    if (m_pUpdateThread)
        m_pUpdateThread->Stop();
}

void CGPSSimMainFrame::OnToolCrcCalculator(wxCommandEvent&)
{
    CCrcCalculatorDlg dialog(this);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void CGPSSimMainFrame::OnMenuCrcCalculator(wxCommandEvent& event)
{
    // The menu item and the toolbar tool open the same calculator dialog.
    OnToolCrcCalculator(event);
}
