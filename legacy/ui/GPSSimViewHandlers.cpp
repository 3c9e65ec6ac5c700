// The legacy view's control handlers, its links and its sending side. The
// work that needs no window lives in legacy/ (CLegacyLinks, CLegacySender,
// the sentence builder and the COM assembly); the handlers here read and
// set the controls and wire them to it.

#include "GPSSimView.h"

#include <cerrno>
#include <sys/socket.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "CommandIds.h"
#include "ComPortCustomizeDlg.h"
#include "ConnectionEvent.h"
#include "GPSSimContext.h"
#include "LegacyDialogs.h"
#include "LegacyFieldChecks.h"
#include "MessageLayer.h"
#include "ui/SatellitesDopDlg.h"
#include "TextFormat.h"
#include "ServerStatusText.h"
#include "ui/DisplayText.h"

namespace {

const wxColour kViewReceivedGreen(0, 114, 41);
const char* const kViewClientLimitText =
    "The server has 10 clients, its limit: no further client is accepted until one leaves.";

bool ViewChecked(const wxCheckBox* box)
{
    return box && box->IsChecked();
}

void ViewSetChecked(wxCheckBox* box, bool checked)
{
    if (box)
        box->SetValue(checked);
}

void ViewEnable(wxWindow* window, bool enable)
{
    if (window)
        window->Enable(enable);
}

void ViewSetLabel(wxButton* button, const wxString& label)
{
    if (button)
        button->SetLabel(label);
}

wxString ViewLabel(const wxButton* button)
{
    return button ? button->GetLabel() : wxString();
}

std::string ViewText(const wxTextCtrl* text)
{
    return text ? text->GetValue().ToStdString(wxConvUTF8) : std::string();
}

std::string ViewSelection(const wxChoice* choice)
{
    return choice ? choice->GetStringSelection().ToStdString(wxConvUTF8) : std::string();
}

// The number at the start of a choice's selected entry; 0 without one.
int ViewChoiceNumber(const wxChoice* choice)
{
    return TextToInt(ViewSelection(choice).c_str());
}

// Appends in a colour and goes back to black.
void ViewAppendColoured(wxTextCtrl* view, const wxString& text, const wxColour& colour)
{
    if (!view)
        return;
    view->SetDefaultStyle(wxTextAttr(colour));
    view->AppendText(text);
    view->SetDefaultStyle(wxTextAttr(*wxBLACK));
}

wxString ViewDisplay(const std::string& bytes)
{
    return ToDisplayText(bytes);
}

// Received bytes travel to the GUI thread in a command event's text, one
// character per byte, and come back out unchanged.
wxString ViewBytesAsEventText(const std::string& bytes)
{
    wxString text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text += wxUniChar(static_cast<unsigned char>(byte));
    return text;
}

std::string ViewEventTextBytes(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text)
        bytes += static_cast<char>(c.GetValue() & 0xFF);
    return bytes;
}

} // namespace

// What the send side's threads report, handed to the view's GUI thread by
// value as calls after.
class CGPSSimViewReporter final : public ILegacySendOutput {
public:
    explicit CGPSSimViewReporter(CGPSSimView& view) : m_rView(view) {}

    void Show(int target, int kind, const std::string& text) override
    {
        const wxString shown = ViewDisplay(text);
        Run([this, target, kind, shown] { m_rView.AppendToNmeaViews(target, kind, shown); });
    }
    void ShowMessage(const std::string& text) override
    {
        const wxString shown = ViewDisplay(text);
        Run([shown] { ShowMessageBox(nullptr, shown, "Message", wxOK | wxCENTRE); });
    }
    void SetSendLabel(const std::string& label) override
    {
        const wxString shown = ViewDisplay(label);
        Run([this, shown] { ViewSetLabel(m_rView.m_oSendButton, wxGetTranslation(shown)); });
    }
    void SetCounterText(const std::string& text) override
    {
        const wxString shown = ViewDisplay(text);
        Run([shown] {
            if (TheContext().m_pPlaybackLabel)
                TheContext().m_pPlaybackLabel->SetLabel(shown);
        });
    }
    void EnableLoadButton(bool enable) override
    {
        Run([this, enable] { ViewEnable(m_rView.m_oLoadFileButton, enable); });
    }
    void UncheckServerRepeat() override
    {
        Run([this] { ViewSetChecked(m_rView.m_oServerRepeatCheck, false); });
    }

private:
    // At once on the GUI thread, else after the view's pending events.
    template <typename F>
    void Run(F action)
    {
        if (wxIsMainThread())
            action();
        else
            m_rView.CallAfter(action);
    }

    CGPSSimView& m_rView;
};

void CGPSSimView::InitLinks()
{
    m_pReporter = std::make_unique<CGPSSimViewReporter>(*this);
    // Told on a link's thread, once until the next take.
    m_pLinkInbox = std::make_unique<CLegacyLinkInbox>([this] { CallAfter([this] { TakeLinkReports(); }); });
    m_pLinks = std::make_unique<CLegacyLinks>(*m_pLinkInbox);
    m_pSender = std::make_unique<CLegacySender>(*m_pLinks, *m_pReporter, SystemLegacySendClock());
    // The send threads read a copy of the controls, kept current as they
    // change; the event table's own handlers still run afterwards.
    auto keepCurrent = [this](wxCommandEvent& event) {
        event.Skip();
        // Appends to the read-only output views change nothing sent.
        const auto* text = dynamic_cast<const wxTextCtrl*>(event.GetEventObject());
        if (!text || text->IsEditable())
            CallAfter([this] { UpdateSendInputs(); });
    };
    Bind(wxEVT_TEXT, keepCurrent);
    Bind(wxEVT_CHECKBOX, keepCurrent);
    Bind(wxEVT_CHOICE, keepCurrent);
    Bind(wxEVT_RADIOBUTTON, keepCurrent);
}

void CGPSSimView::TakeLinkReports()
{
    for (const LegacyLinkReport& report : m_pLinkInbox->Take()) {
        if (report.kind == LegacyLinkReport::Kind::Error) {
            AppendToNmeaViews(-1, 2, ViewDisplay(report.text));
            continue;
        }
        if (report.kind == LegacyLinkReport::Kind::SocketEvent) {
            // With the generation of the socket that reported it, so that an
            // event of a client that has left changes nothing for the next.
            CSocketStateEvent command(std::string(), report.text, report.event, report.slot, report.generation);
            command.SetId(ID_VIEW_SOCKET_EVENT);
            ProcessWindowEvent(command);
            continue;
        }
        wxCommandEvent command(wxEVT_MENU);
        switch (report.kind) {
        case LegacyLinkReport::Kind::TcpText:
            command.SetId(ID_VIEW_TCP_DATA);
            command.SetString(ViewBytesAsEventText(report.text));
            break;
        default:
            command.SetId(ID_VIEW_COM_DATA);
            command.SetString(ViewBytesAsEventText(report.text));
            break;
        }
        ProcessWindowEvent(command);
    }
}

void CGPSSimView::StopSendThreads()
{
    if (m_pSender)
        m_pSender->StopAll();
}

void CGPSSimView::UpdateSendInputs()
{
    if (!m_pSender)
        return;
    LegacySendInputs in;
    in.mode = m_nSendMode;
    in.text = ViewText(m_oTextToSend);
    in.appendCr = ViewChecked(m_oAppendCrCheck);
    in.sendFile = ViewChecked(m_oSendFileCheck);
    in.sendFilePath = ViewText(m_oSendFilePath);
    in.comRepeatInterval = ViewChoiceNumber(m_oComRepeatInterval);
    in.serverRepeatInterval = ViewChoiceNumber(m_oServerRepeatInterval);
    in.logInterval = ViewChoiceNumber(m_oLogInterval);
    in.useAltLines = ViewChecked(m_oUseAltLinesCheck);
    for (std::size_t i = 0; i < m_oBuilderTexts.size(); ++i) {
        in.builderTexts[i] = ViewText(m_oBuilderTexts[i]);
        in.builderChecks[i] = ViewChecked(m_oBuilderChecks[i]);
    }
    for (std::size_t i = 0; i < m_oSetChecks.size(); ++i) {
        in.setTexts[i] = m_aszSetSentences[i];
        in.setChecks[i] = ViewChecked(m_oSetChecks[i]);
        in.setReady[i] = m_abSetReady[i];
    }
    m_pSender->Inputs().Update([&](LegacySendInputs& inputs) { inputs = in; });
    m_pSender->SetComRepeat(ViewChecked(m_oComRepeatCheck));
    m_pSender->SetServerRepeat(ViewChecked(m_oServerRepeatCheck));
    std::vector<std::string> lines, altLines;
    for (const wxString& line : m_aLogLines)
        lines.push_back(line.ToStdString(wxConvUTF8));
    for (const wxString& line : m_aLogLinesAlt)
        altLines.push_back(line.ToStdString(wxConvUTF8));
    m_pSender->SetLogLines(std::move(lines), std::move(altLines));
}

void CGPSSimView::ShowViewMessage(const wxString& text)
{
    ShowMessageBox(nullptr, text, "Message", wxOK | wxCENTRE);
}

void CGPSSimView::SendNow(const std::string& text)
{
    UpdateSendInputs();
    m_pSender->SendNow(text);
}

// ---- Part of the controls: send, modes, enable boxes, fields ----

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

void CGPSSimView::OnSend(wxCommandEvent&)
{
    if (!IsConnected()) {
        ShowViewMessage("Please establish TCP IP Connection or COM Connection or Start TCP IP Server!!!");
        return;
    }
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
    const bool running = m_nSendMode == VIEW_MODE_LOG || (m_nSendMode == VIEW_MODE_TEXT && ViewChecked(m_oSendFileCheck));
    ViewSetLabel(m_oSendButton, running ? "Stop" : "Sending");
    SendNow(std::string());
    if (!running)
        ViewSetLabel(m_oSendButton, "Send");
    if (ViewChecked(m_oComRepeatCheck)) {
        ViewSetLabel(m_oSendButton, "Stop");
        m_pSender->StartRepeatSend();
    }
    if (ViewChecked(m_oServerRepeatCheck)) {
        ViewSetLabel(m_oSendButton, "Stop");
        m_pSender->StartServerRepeatSend();
    }
}

void CGPSSimView::OnServerRepeatCheck(wxCommandEvent&)
{
    m_pSender->SetServerRepeat(ViewChecked(m_oServerRepeatCheck));
    if (!ViewChecked(m_oServerRepeatCheck) && ViewLabel(m_oSendButton) == "Stop")
        ViewSetLabel(m_oSendButton, "Send");
}

void CGPSSimView::OnComRepeatCheck(wxCommandEvent&)
{
    m_pSender->SetComRepeat(ViewChecked(m_oComRepeatCheck));
    if (!ViewChecked(m_oComRepeatCheck) && ViewLabel(m_oSendButton) == "Stop")
        ViewSetLabel(m_oSendButton, "Send");
}

void CGPSSimView::OnTcpIpCheck(wxCommandEvent&)
{
    const LinkEnableState state = LinkEnableAfterClick(ViewChecked(m_oTcpIpCheck), ViewChecked(m_oComCheck));
    for (wxWindow* window : std::initializer_list<wxWindow*>{m_oLinkButton, m_oClientRadio, m_oServerRadio,
                                                             m_oServerIpText, m_oServerRepeatCheck,
                                                             m_oServerRepeatInterval})
        ViewEnable(window, state.linkGroupEnabled);
    if (!state.linkGroupEnabled && m_bClientConnected) {
        DisconnectClient();
        AppendToNmeaViews(-1, -1, "Client is disconnected.\n");
        ViewSetLabel(m_oLinkButton, "Connect");
        m_bClientConnected = false;
    }
    for (wxWindow* window : std::initializer_list<wxWindow*>{m_oSendButton, m_oComToTcpCheck, m_oTcpToComCheck})
        ViewEnable(window, state.sendAndBridgesEnabled);
}

void CGPSSimView::OnComCheck(wxCommandEvent&)
{
    const LinkEnableState state = LinkEnableAfterClick(ViewChecked(m_oComCheck), ViewChecked(m_oTcpIpCheck));
    for (wxWindow* window : std::initializer_list<wxWindow*>{
             m_oComPortChoice, m_oComRepeatCheck, m_oComRepeatInterval, m_oBaudChoice, m_oStopBitsChoice,
             m_oDataBitsChoice, m_oComCustomizeButton, m_oParityChoice, m_oComConnectButton})
        ViewEnable(window, state.linkGroupEnabled);
    if (!state.linkGroupEnabled && m_bComConnected)
        CloseComPort();
    for (wxWindow* window : std::initializer_list<wxWindow*>{m_oSendButton, m_oComToTcpCheck, m_oTcpToComCheck})
        ViewEnable(window, state.sendAndBridgesEnabled);
}

void CGPSSimView::OnComToTcpBridgeCheck(wxCommandEvent&)
{
    if (ViewChecked(m_oComToTcpCheck) && !m_bComConnected) {
        ShowViewMessage("Error : To make COM Port To TCP IP Bridge, COM Port should be in connected state!");
        ViewSetChecked(m_oComToTcpCheck, false);
    }
}

void CGPSSimView::OnTcpToComBridgeCheck(wxCommandEvent&)
{
    if (ViewChecked(m_oTcpToComCheck) && !m_bComConnected) {
        ShowViewMessage("Error : To make TCP IP To COM Port Bridge, COM Port should be in connected state!");
        ViewSetChecked(m_oTcpToComCheck, false);
    }
}

void CGPSSimView::OnOptionCheck(wxCommandEvent&)
{
    ViewEnable(m_oOptionCtrl, ViewChecked(m_oOptionCheck));
}

void CGPSSimView::OnTimeOverride1Check(wxCommandEvent&)
{
    const bool enable = !ViewChecked(m_oTime1Check);
    for (wxWindow* window :
         std::initializer_list<wxWindow*>{m_oTime1Choice, m_oTime1HourText, m_oTime1MinuteText, m_oTime1SecondText})
        ViewEnable(window, enable);
}

void CGPSSimView::OnTimeOverride2Check(wxCommandEvent&)
{
    const bool enable = !ViewChecked(m_oTime2Check);
    for (wxWindow* window :
         std::initializer_list<wxWindow*>{m_oTime2Choice, m_oTime2HourText, m_oTime2MinuteText, m_oTime2SecondText})
        ViewEnable(window, enable);
}

void CGPSSimView::OnSendModeRadio(wxCommandEvent& event)
{
    if (const auto mode = SendModeOfRadio(event.GetId()))
        SelectSendMode(*mode);
}

void CGPSSimView::OnShowPanelA(wxCommandEvent&)
{
    if (m_oOptionPanelB)
        m_oOptionPanelB->Hide();
    if (m_oOptionPanelA)
        m_oOptionPanelA->Show();
    Layout();
}

void CGPSSimView::OnShowPanelB(wxCommandEvent&)
{
    if (m_oOptionPanelA)
        m_oOptionPanelA->Hide();
    if (m_oOptionPanelB)
        m_oOptionPanelB->Show();
    Layout();
}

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
    wxFileDialog dialog(parent, "Choose the file to send", ".", "", "*.txt", wxFD_OPEN, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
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
    auto* dialog = new CRawNmeaViewDlg(this, "Real Time NMEA View");
    dialog->CentreOnParent();
    TheContext().m_bRawViewOpen = true;
    dialog->Show();
}

void CGPSSimView::OnGsvSatellites(wxCommandEvent&)
{
    CSatellitesDopDlg dialog(this, "Set Satellites for $GPGSV");
    dialog.CentreOnParent();
    dialog.ShowModal();
}

void CGPSSimView::OnGsaSatellites(wxCommandEvent&)
{
    CSatellitesDopDlg dialog(this, "Set Satellites for $GPGSA");
    dialog.CentreOnParent();
    dialog.ShowModal();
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
    auto* dialog = new CComPortCustomizeDlg(TheContext().GetMainFrame());
    dialog->CentreOnParent();
    dialog->Show();
}

void CGPSSimView::OnFilteredText(wxCommandEvent& event)
{
    HandleLegacyNumberText(event.GetString(), dynamic_cast<wxTextCtrl*>(event.GetEventObject()));
}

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

// ---- The links ----

void CGPSSimView::OnComConnect(wxCommandEvent&)
{
    if (m_bComConnected)
        CloseComPort();
    else
        OpenComPort();
}

bool CGPSSimView::OpenComPort()
{
    const bool open = m_pLinks->OpenComPort(ViewSelection(m_oComPortChoice),
                                            static_cast<unsigned>(ViewChoiceNumber(m_oBaudChoice)),
                                            static_cast<unsigned>(ViewChoiceNumber(m_oDataBitsChoice)),
                                            TextToDouble(ViewSelection(m_oStopBitsChoice).c_str()));
    m_bComConnected = m_pLinks->IsComConnected();
    if (!open) {
        ShowViewMessage("Error: Port not found!");
        return false;
    }
    ViewSetLabel(m_oComConnectButton, "Disconnect");
    return true;
}

void CGPSSimView::CloseComPort()
{
    m_pLinks->CloseComPort();
    m_bComConnected = false;
    m_oComAssembler = CComSentenceAssembler();
    ViewSetLabel(m_oComConnectButton, "Connect");
}

void CGPSSimView::ConnectToServer()
{
    const std::string ip = ViewText(m_oServerIpText);
    const std::string port = ViewText(m_oPortText);
    m_oConnects.Submit(
        this,
        [ip, port](CWorkerThread& worker) {
            CUniqueFd socket = ConnectSocket(ip, port, AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs, worker.WakeFd());
            const int error = socket ? 0 : errno;
            return std::make_pair(std::move(socket), error);
        },
        [this, ip, port](std::pair<CUniqueFd, int>& connected) {
            FinishConnectToServer(ip, port, std::move(connected.first), connected.second);
        });
}

void CGPSSimView::FinishConnectToServer(const std::string& ip, const std::string& port, CUniqueFd socket, int error)
{
    if (!m_pLinks->TakeServerLink(std::move(socket))) {
        AppendToNmeaViews(-1, 2,
                          "Error: Could not connect to server. Please check the ip and server status!!!" +
                              ConnectFailureDetail(error) + "\n");
        return;
    }
    AppendToNmeaViews(-1, -1, ViewDisplay("Connection established with server: " + ip + " on port " + port + "\r\n"));
    ViewSetLabel(m_oLinkButton, "Disconnect");
    ViewEnable(m_oServerRadio, false);
    m_bClientConnected = true;
}

void CGPSSimView::ShowConnecting(bool connecting)
{
    if (connecting)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
    ViewEnable(m_oLinkButton, !connecting);
    ViewEnable(m_oServerRadio, !connecting);
}

void CGPSSimView::DisconnectClient()
{
    m_pLinks->DisconnectClient();
}

bool CGPSSimView::StartServer()
{
    ViewEnable(m_oClientRadio, false);
    m_pLinks->FindFreeServerSocket();
    m_sServerPort = ViewText(m_oPortText);
    const std::string label = ServerStatusLabel("TCP/IP Simulation Server: ");
    if (!m_pLinks->StartListening(m_sServerPort)) {
        const int error = errno;
        ViewEnable(m_oClientRadio, true);
        AppendToNmeaViews(-1, 2, ViewDisplay(ServerStartFailedText(label, m_sServerPort, error) + "\r\n"));
        return false;
    }
    m_bServerStarted = true;
    AppendToNmeaViews(-1, -1, ViewDisplay(label + " is started on port " + m_sServerPort + "\r\n"));
    ViewSetLabel(m_oLinkButton, "Stop Server");
    return true;
}

void CGPSSimView::StopServer()
{
    m_pLinks->StopServer();
    m_bServerStarted = false;
}

void CGPSSimView::OnLinkButton(wxCommandEvent&)
{
    const bool clientMode = m_oClientRadio ? m_oClientRadio->GetValue() : !(m_oServerRadio && m_oServerRadio->GetValue());
    if (clientMode) {
        if (m_bClientConnected) {
            DisconnectClient();
            AppendToNmeaViews(-1, -1, "Client is disconnected.\n");
            ViewSetLabel(m_oLinkButton, "Connect");
            ViewEnable(m_oServerRadio, true);
            m_bClientConnected = false;
        } else if (ViewText(m_oPortText).empty()) {
            ShowViewMessage("Please Enter Port Number!");
        } else if (ViewText(m_oServerIpText).empty()) {
            ShowViewMessage("Please Enter Server IP!");
        } else {
            ConnectToServer();
        }
        return;
    }
    if (!m_bServerStarted) {
        StartServer();
        return;
    }
    StopServer();
    AppendToNmeaViews(-1, -1, "Server is stopped\n");
    ViewEnable(m_oClientRadio, true);
    ViewSetLabel(m_oLinkButton, "Start Server");
}

void CGPSSimView::OnClientRadio(wxCommandEvent&)
{
    ViewSetLabel(m_oLinkButton, m_bClientConnected ? "Disconnect" : "Connect");
    ViewEnable(m_oServerIpText, true);
    ViewEnable(m_oServerRepeatCheck, false);
    ViewEnable(m_oServerRepeatInterval, false);
}

void CGPSSimView::OnServerRadio(wxCommandEvent&)
{
    ViewSetLabel(m_oLinkButton, m_bServerStarted ? "Stop Server" : "Start Server");
    ViewEnable(m_oServerIpText, false);
    ViewEnable(m_oServerRepeatCheck, true);
    ViewEnable(m_oServerRepeatInterval, true);
}

void CGPSSimView::OnSocketEvent(wxCommandEvent& event)
{
    const auto outcome = m_pLinks->HandleSocketEvent(event.GetInt(), static_cast<int>(event.GetExtraLong()),
                                                     EventSocketGeneration(event));
    switch (outcome) {
    case CLegacyLinks::EventOutcome::LimitReached:
        AppendToNmeaViews(-1, 2, kViewClientLimitText);
        break;
    case CLegacyLinks::EventOutcome::ClientLost:
        AppendToNmeaViews(-1, -1, "Client is disconnected.\n");
        ViewSetLabel(m_oLinkButton, "Connect");
        ViewEnable(m_oServerRadio, true);
        m_bClientConnected = false;
        break;
    default:
        break;
    }
    AppendToNmeaViews(-1, -1, event.GetString());
}

void CGPSSimView::OnSocketText(wxCommandEvent& event)
{
    const std::string text = ViewEventTextBytes(event.GetString());
    if (text.empty())
        return;
    if (ViewChecked(m_oTcpToComCheck) && m_bComConnected)
        SendNow(text);
    if (text.front() == '$') {
        const std::string sentence = TakeReceivedSentence(text);
        OnNmeaReceived(sentence);
        TheContext().TrimTextView(m_oTextMainView);
        if (m_oTextMainView)
            m_oTextMainView->AppendText(ViewDisplay(sentence));
        return;
    }
    const wxString shown = ViewDisplay(text);
    ViewAppendColoured(m_oReceiveView, shown, kViewReceivedGreen);
    TheContext().TrimTextView(m_oTextMainView);
    ViewAppendColoured(m_oTextMainView, shown, kViewReceivedGreen);
}

// ---- The sending and received side ----

void CGPSSimView::OnRefreshPlot(wxCommandEvent&)
{
    if (m_oPlotWindow)
        m_oPlotWindow->Refresh(true);
}

void CGPSSimView::OnRefreshMap(wxCommandEvent&)
{
    if (wxWindow* map = reinterpret_cast<wxWindow*>(m_oMapPanel))
        map->Refresh(true);
}

void CGPSSimView::OnComDataReceived(wxCommandEvent& event)
{
    const std::string data = ViewEventTextBytes(event.GetString());
    const bool bridge = ViewChecked(m_oComToTcpCheck);
    for (const std::string& piece : SplitComPieces(data)) {
        switch (m_oComAssembler.Feed(piece)) {
        case CComSentenceAssembler::Outcome::Complete: {
            const std::string sentence = m_oComAssembler.Sentence();
            OnNmeaReceived(sentence);
            if (bridge) {
                if (m_bServerStarted)
                    m_pLinks->SendToClients(sentence);
                if (m_bClientConnected)
                    m_pLinks->SendToServer(sentence);
            }
            break;
        }
        case CComSentenceAssembler::Outcome::Loose: {
            const wxString shown = ViewDisplay(piece);
            ViewAppendColoured(m_oReceiveView, shown, kViewReceivedGreen);
            TheContext().TrimTextView(m_oTextMainView);
            ViewAppendColoured(m_oTextMainView, shown, kViewReceivedGreen);
            if (bridge) {
                if (m_bServerStarted)
                    m_pLinks->SendToClients(piece);
                if (m_bClientConnected)
                    m_pLinks->SendToServer(piece);
            }
            break;
        }
        default:
            break;
        }
    }
}

bool CGPSSimView::OnNmeaReceived(const std::string& sentence)
{
    const LegacyParsedSentence parsed = ParseLegacySentence(sentence);
    CGPSSimContext& context = TheContext();
    if (context.m_bRawViewOpen) {
        if (wxTextCtrl* raw = context.m_aRawViewTexts[0])
            raw->AppendText(ViewDisplay(sentence));
        if (wxTextCtrl* described = context.m_aRawViewTexts[1])
            described->AppendText(ViewDisplay(sentence + parsed.description));
    }
    const int mode = m_nSendMode;
    if (mode != VIEW_MODE_RECEIVE) {
        AppendToNmeaViews(mode, 1, ViewDisplay(sentence), false);
        if (parsed.parsed)
            AppendToNmeaViews(mode, 1, ViewDisplay(parsed.description), true);
        else
            AppendToNmeaViews(mode, 2, ViewDisplay(parsed.error));
    }
    const bool toMap = parsed.hasPosition &&
                       ((parsed.mnemonic == "GGA" && ViewChecked(m_oMapGgaCheck)) ||
                        (parsed.mnemonic == "GLL" && ViewChecked(m_oMapGllCheck)) ||
                        (parsed.mnemonic == "RMC" && ViewChecked(m_oMapRmcCheck)) ||
                        (parsed.mnemonic == "WPL" && ViewChecked(m_oMapWplCheck)));
    if (toMap) {
        // The last received position: longitude, latitude.
        context.m_aMapPosition = {parsed.longitude, parsed.latitude};
        if (wxWindow* map = reinterpret_cast<wxWindow*>(m_oMapPanel))
            wxQueueEvent(map, new wxCommandEvent(wxEVT_MENU, ID_SHOW_MAP_POSITION));
        if (m_oReceivedSentenceLabel)
            m_oReceivedSentenceLabel->SetLabel(ViewDisplay(sentence));
        if (m_oReceivedDescriptionLabel)
            m_oReceivedDescriptionLabel->SetLabel(ViewDisplay(parsed.description));
    }
    return true;
}

void CGPSSimView::BuildNmeaSentences(wxCommandEvent&)
{
    LegacyBuilderInputs in;
    in.quality = ViewSelection(m_oGgaQualityChoice);
    in.satellites = ViewSelection(m_oGgaSatellitesChoice);
    in.station = ViewText(m_oGgaStationText);
    in.hdop = ViewText(m_oGgaHdopText);
    in.altitude = ViewText(m_oGgaAltitudeText);
    in.geoid = ViewText(m_oGgaGeoidText);
    in.age = ViewText(m_oGgaAgeText);
    in.speed = ViewText(m_oRmcSpeedText);
    in.course = ViewText(m_oRmcCourseText);
    in.variation = ViewText(m_oRmcVariationText);
    in.waypointName = ViewText(m_oWplNameText);
    if (wxWindow* label = TheContext().m_pViewLatitudeText)
        in.latitude = label->GetLabel().ToStdString(wxConvUTF8);
    if (wxWindow* label = TheContext().m_pViewLongitudeText)
        in.longitude = label->GetLabel().ToStdString(wxConvUTF8);
    in.statusValid = ViewChecked(m_oStatusValidCheck);
    in.buildGga = ViewChecked(m_oBuilderChecks[0]);
    const LegacyBuiltSentences built = BuildLegacySentences(in, m_oOutputSet);
    const std::string* texts[] = {&built.gga, &built.gll, &built.rmc, &built.wpl};
    for (std::size_t i = 0; i < m_oBuiltDisplays.size(); ++i) {
        if (wxStaticText* display = m_oBuiltDisplays[i]) {
            display->SetLabel(wxString());
            display->SetLabel(ViewDisplay(*texts[i]));
        }
    }
}

bool CGPSSimView::AppendToNmeaViews(int target, int kind, const wxString& text, bool highlight)
{
    CGPSSimContext& context = TheContext();
    for (wxTextCtrl* view : {m_oTextMainView, m_oTextSentView, m_oBuilderView, m_oSentencesView, m_oLogView})
        if (view)
            context.TrimTextView(view);
    const std::initializer_list<wxTextCtrl*> shared{m_oTextMainView, m_oBuilderView, m_oSentencesView, m_oReceiveView};
    switch (kind) {
    case 0: {
        wxTextCtrl* view = target == -1  ? m_oTextSentView
                           : target == 0 ? m_oSentencesView
                           : target == 1 ? m_oBuilderView
                           : target == 2 ? m_oLogView
                                         : nullptr;
        ViewAppendColoured(view, text, *wxBLUE);
        break;
    }
    case 1:
        for (wxTextCtrl* view : shared) {
            if (!view)
                continue;
            if (highlight)
                ViewAppendColoured(view, text, *wxBLUE);
            else
                view->AppendText(text);
        }
        break;
    case 2:
        for (wxTextCtrl* view : shared)
            ViewAppendColoured(view, text + "\n", *wxRED);
        break;
    case -1:
        for (wxTextCtrl* view : shared)
            ViewAppendColoured(view, text + "\n", *wxBLACK);
        break;
    default:
        break;
    }
    return true;
}
