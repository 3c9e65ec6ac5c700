// The legacy view's control handlers: the send button and the send modes,
// the enable and repeat boxes, the bridges' boxes, the time overrides, the
// option panels, the output views' clearing, the file choosers and the
// buttons that open the view's dialogs, and the filtered number fields.

#include "GPSSimView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "ComPortCustomizeDlg.h"
#include "GPSSimContext.h"
#include "GPSSimViewControls.h"
#include "LegacyDialogs.h"
#include "LegacyFieldChecks.h"
#include "MessageLayer.h"
#include "ui/SatellitesDopDlg.h"

void CGPSSimView::ShowViewMessage(const wxString& text)
{
    ShowMessageBox(nullptr, text, "Message", wxOK | wxCENTRE);
}

void CGPSSimView::SelectSendMode(ViewSendMode mode)
{
    const int shown = PanelOfSendMode(mode);
    for (int i = 0; i < static_cast<int>(m_oModePanels.size()); ++i)
        if (m_oModePanels[static_cast<std::size_t>(i)])
            m_oModePanels[static_cast<std::size_t>(i)]->Show(i == shown);
    const SendModeControls controls = SendModeControlsOf(mode);
    ViewEnable(m_oSendOptionsCtrl, controls.sendOptionsEnabled);
    if (controls.sendButton != EnableChange::Keep)
        ViewEnable(m_oSendButton, controls.sendButton == EnableChange::Enable);
    m_nSendMode = mode;
    TheContext().m_nLegacyDisplayMode = mode;
    Layout();
    UpdateSendInputs();
}

void CGPSSimView::StartLogLoader()
{
    // Loading a log into the line lists is not settled; the loader ends at
    // once and the lists stay as they are.
}

void CGPSSimView::OnMinimizeButton(wxCommandEvent&)
{
    ShowViewMessage("TO DO - On Minimize");
}

// The send button works as a toggle keyed on its label. "Stop" means a send is running and this
// click stops it. Any other label starts a new send.
void CGPSSimView::OnSend(wxCommandEvent&)
{
    // When IsConnected is false, the click only shows this message and no state changes.
    if (!IsConnected()) {
        ShowViewMessage("Please establish TCP IP Connection or COM Connection or Start TCP IP Server!!!");
        return;
    }
    // Stopping unticks both repeat boxes and clears both repeat flags in the sender. It then stops
    // log or file sending only for the mode that runs it, and resets the label to "Send".
    if (ViewLabel(m_oSendButton) == "Stop") {
        ViewSetChecked(m_oComRepeatCheck, false);
        ViewSetChecked(m_oServerRepeatCheck, false);
        m_pSender->SetComRepeat(false);
        m_pSender->SetServerRepeat(false);
        if (m_nSendMode == VIEW_MODE_LOG) {
            m_bLogSending = false;
            m_pSender->StopLogSending();
        }
        if (m_nSendMode == VIEW_MODE_TEXT) {
            m_bFileSending = false;
            m_pSender->StopFileSending();
        }
        ViewSetLabel(m_oSendButton, "Send");
        return;
    }
    // Log sending, and text mode with the file box ticked, keep running after SendNow returns, so
    // the button reads "Stop". Every other send is a single shot: it shows "Sending" until SendNow
    // returns, then goes back to "Send".
    const bool running = m_nSendMode == VIEW_MODE_LOG || (m_nSendMode == VIEW_MODE_TEXT && ViewChecked(m_oSendFileCheck));
    ViewSetLabel(m_oSendButton, running ? "Stop" : "Sending");
    SendNow(std::string());
    if (!running)
        ViewSetLabel(m_oSendButton, "Send");
    // A ticked repeat box sets the label to "Stop" after the first send. With both boxes ticked,
    // both repeats are started.
    if (ViewChecked(m_oComRepeatCheck)) {
        ViewSetLabel(m_oSendButton, "Stop");
        m_pSender->StartRepeatSend();
    }
    if (ViewChecked(m_oServerRepeatCheck)) {
        ViewSetLabel(m_oSendButton, "Stop");
        m_pSender->StartServerRepeatSend();
    }
}

// The sender's server repeat flag follows the box as soon as it is clicked.
void CGPSSimView::OnServerRepeatCheck(wxCommandEvent&)
{
    m_pSender->SetServerRepeat(ViewChecked(m_oServerRepeatCheck));
    ShowSendAfterRepeatOff(m_oServerRepeatCheck);
}

// The sender's COM repeat flag follows the box as soon as it is clicked.
void CGPSSimView::OnComRepeatCheck(wxCommandEvent&)
{
    m_pSender->SetComRepeat(ViewChecked(m_oComRepeatCheck));
    ShowSendAfterRepeatOff(m_oComRepeatCheck);
}

// Unticking a repeat box while the button reads "Stop" puts the label back to "Send". A ticked
// box, or any other label, leaves the button alone.
void CGPSSimView::ShowSendAfterRepeatOff(const wxCheckBox* repeat)
{
    if (!ViewChecked(repeat) && ViewLabel(m_oSendButton) == "Stop")
        ViewSetLabel(m_oSendButton, "Send");
}

// LinkEnableAfterClick takes the clicked link's box first and the other link's box second. Its two
// results enable the TCP/IP group, and separately the send button and both bridge boxes.
void CGPSSimView::OnTcpIpCheck(wxCommandEvent&)
{
    const LinkEnableState state = LinkEnableAfterClick(ViewChecked(m_oTcpIpCheck), ViewChecked(m_oComCheck));
    ViewEnable({m_oLinkButton, m_oClientRadio, m_oServerRadio, m_oServerIpText, m_oServerRepeatCheck,
                m_oServerRepeatInterval},
               state.linkGroupEnabled);
    // Switching the TCP/IP group off while a client link is up drops that link. It then updates
    // the button, flag and output views exactly as a Disconnect click does.
    if (!state.linkGroupEnabled && m_bClientConnected) {
        DisconnectClient();
        ShowClientDisconnected();
    }
    ViewEnable({m_oSendButton, m_oComToTcpCheck, m_oTcpToComCheck}, state.sendAndBridgesEnabled);
}

void CGPSSimView::OnComCheck(wxCommandEvent&)
{
    const LinkEnableState state = LinkEnableAfterClick(ViewChecked(m_oComCheck), ViewChecked(m_oTcpIpCheck));
    ViewEnable({m_oComPortChoice, m_oComRepeatCheck, m_oComRepeatInterval, m_oBaudChoice, m_oStopBitsChoice,
                m_oDataBitsChoice, m_oComCustomizeButton, m_oParityChoice, m_oComConnectButton},
               state.linkGroupEnabled);
    // In the same way, switching the COM group off closes a port that is open.
    if (!state.linkGroupEnabled && m_bComConnected)
        CloseComPort();
    ViewEnable({m_oSendButton, m_oComToTcpCheck, m_oTcpToComCheck}, state.sendAndBridgesEnabled);
}

void CGPSSimView::OnComToTcpBridgeCheck(wxCommandEvent&)
{
    RefuseBridgeWithoutCom(m_oComToTcpCheck,
                           "Error : To make COM Port To TCP IP Bridge, COM Port should be in connected state!");
}

void CGPSSimView::OnTcpToComBridgeCheck(wxCommandEvent&)
{
    RefuseBridgeWithoutCom(m_oTcpToComCheck,
                           "Error : To make TCP IP To COM Port Bridge, COM Port should be in connected state!");
}

// A bridge box may only stay ticked while the COM port is connected; otherwise the message is
// shown and the tick is undone. Unticking always passes.
void CGPSSimView::RefuseBridgeWithoutCom(wxCheckBox* bridge, const char* message)
{
    if (ViewChecked(bridge) && !m_bComConnected) {
        ShowViewMessage(message);
        ViewSetChecked(bridge, false);
    }
}

void CGPSSimView::OnOptionCheck(wxCommandEvent&)
{
    ViewEnable(m_oOptionCtrl, ViewChecked(m_oOptionCheck));
}

// The logic is inverted: ticking the override box disables that time's choice and its hour, minute
// and second fields, and unticking enables them.
void CGPSSimView::OnTimeOverride1Check(wxCommandEvent&)
{
    ViewEnable({m_oTime1Choice, m_oTime1HourText, m_oTime1MinuteText, m_oTime1SecondText}, !ViewChecked(m_oTime1Check));
}

void CGPSSimView::OnTimeOverride2Check(wxCommandEvent&)
{
    ViewEnable({m_oTime2Choice, m_oTime2HourText, m_oTime2MinuteText, m_oTime2SecondText}, !ViewChecked(m_oTime2Check));
}

// SendModeOfRadio returns an empty optional for an id that belongs to no mode radio, so such a
// click changes nothing.
void CGPSSimView::OnSendModeRadio(wxCommandEvent& event)
{
    if (const auto mode = SendModeOfRadio(event.GetId()))
        SelectSendMode(*mode);
}

void CGPSSimView::OnShowPanelA(wxCommandEvent&)
{
    ShowOptionPanel(m_oOptionPanelA, m_oOptionPanelB);
}

void CGPSSimView::OnShowPanelB(wxCommandEvent&)
{
    ShowOptionPanel(m_oOptionPanelB, m_oOptionPanelA);
}

// The other panel is hidden before this one is shown, and either may be null. Layout then hands
// the freed space to the shown panel.
void CGPSSimView::ShowOptionPanel(wxPanel* shown, wxPanel* hidden)
{
    if (hidden)
        hidden->Hide();
    if (shown)
        shown->Show();
    Layout();
}

// The current mode picks at most two output views to clear, and null entries are skipped. Any mode
// without a case of its own clears only the receive view.
void CGPSSimView::OnClearOutput(wxCommandEvent&)
{
    std::array<wxTextCtrl*, 2> views{};
    switch (m_nSendMode) {
    case VIEW_MODE_TEXT:
        views = {m_oTextSentView, m_oTextMainView};
        break;
    case VIEW_MODE_SENTENCES:
        views = {m_oSentencesView, nullptr};
        break;
    case VIEW_MODE_BUILDER:
        views = {m_oBuilderView, nullptr};
        break;
    case VIEW_MODE_LOG:
        views = {m_oLogView, m_oReceiveView};
        break;
    default:
        views = {m_oReceiveView, nullptr};
        break;
    }
    for (wxTextCtrl* view : views)
        if (view)
            view->Clear();
}

namespace {

// The file-open dialog of both file choosers; the chosen path, or nothing.
bool ViewChooseFile(wxWindow* parent, wxTextCtrl* pathText)
{
    // The dialog opens in the current directory and lists only .txt files.
    wxFileDialog dialog(parent, "Choose the file to send", ".", "", "*.txt", wxFD_OPEN, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    // On cancel, the path field keeps its old text.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    if (pathText)
        pathText->SetValue(dialog.GetPath());
    return true;
}

} // namespace

void CGPSSimView::OnChooseSendFile(wxCommandEvent&)
{
    ViewChooseFile(this, m_oSendFilePath);
}

void CGPSSimView::OnChooseLogFile(wxCommandEvent&)
{
    ViewChooseFile(this, m_oLogFilePath);
}

// The load button is also a toggle keyed on its label. From any label other than "Stop Loading",
// it empties both line lists and starts the loader. From "Stop Loading", it only resets the label
// to "Load File". In both cases the send threads then receive the current lists.
void CGPSSimView::OnLoadFile(wxCommandEvent&)
{
    if (ViewLabel(m_oLoadFileButton) != "Stop Loading") {
        m_aLogLines.Clear();
        m_aLogLinesAlt.Clear();
        ViewSetLabel(m_oLoadFileButton, "Stop Loading");
        StartLogLoader();
    } else {
        ViewSetLabel(m_oLoadFileButton, "Load File");
    }
    UpdateSendInputs();
}

void CGPSSimView::OnRawNmeaView(wxCommandEvent&)
{
    // The dialog is modeless: it is created with new and shown without waiting.
    auto* dialog = new CRawNmeaViewDlg(this, "Real Time NMEA View");
    dialog->CentreOnParent();
    // The flag is set before the dialog shows. From then on, OnNmeaReceived copies each received
    // sentence into the raw view's texts.
    TheContext().m_bRawViewOpen = true;
    dialog->Show();
}

namespace {

void ViewShowSatellites(wxWindow* parent, const char* title)
{
    // The dialog is modal and lives on the stack, so this call returns only after it is closed.
    CSatellitesDopDlg dialog(parent, title);
    dialog.CentreOnParent();
    dialog.ShowModal();
}

} // namespace

void CGPSSimView::OnGsvSatellites(wxCommandEvent&)
{
    ViewShowSatellites(this, "Set Satellites for $GPGSV");
}

void CGPSSimView::OnGsaSatellites(wxCommandEvent&)
{
    ViewShowSatellites(this, "Set Satellites for $GPGSA");
}

void CGPSSimView::OnWaypointNames(wxCommandEvent&)
{
    auto* dialog = new CWaypointsDlg(this, "Set Waypoint Names");
    dialog->CentreOnParent();
    dialog->Show();
}

void CGPSSimView::ShowManualLatLonDlg(wxCommandEvent&)
{
    auto* dialog = new CManualLatLonDlg(this, "Manual Lat Lon Entry");
    dialog->Show();
}

void CGPSSimView::OnComCustomize(wxCommandEvent&)
{
    // The dialog's parent is the context's main frame rather than this view, so it centres on the
    // frame.
    auto* dialog = new CComPortCustomizeDlg(TheContext().GetMainFrame());
    dialog->CentreOnParent();
    dialog->Show();
}

// Hands the event's text, with the control that sent it, to HandleLegacyNumberText. The
// dynamic_cast yields null when the sender is not a text control.
void CGPSSimView::OnFilteredText(wxCommandEvent& event)
{
    HandleLegacyNumberText(event.GetString(), dynamic_cast<wxTextCtrl*>(event.GetEventObject()));
}

// The hour, minute and second fields all share the same number filter.
void CGPSSimView::OnHourText(wxCommandEvent& event)
{
    OnFilteredText(event);
}

void CGPSSimView::OnMinuteText(wxCommandEvent& event)
{
    OnFilteredText(event);
}

void CGPSSimView::OnSecondText(wxCommandEvent& event)
{
    OnFilteredText(event);
}
