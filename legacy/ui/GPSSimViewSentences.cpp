// The legacy view's sentences: what its send threads read of the controls,
// the send routine, the sentence builder's display, the data the COM port
// receives (assembled into sentences and bridged to the TCP/IP link), the
// received sentences shown in the output views, the raw view and the map,
// and the output views themselves. The work that needs no window is
// CLegacySender's and the sentence builder's (legacy/).

#include "GPSSimView.h"

#include <vector>

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "GPSSimContext.h"
#include "GPSSimViewControls.h"

namespace {

// The green used for received text that is not an assembled sentence.
const wxColour kViewReceivedGreen(0, 114, 41);

} // namespace

void CGPSSimView::StopSendThreads()
{
    // The null check covers calls made before InitLinks has built the sender.
    if (m_pSender)
        m_pSender->StopAll();
}

void CGPSSimView::UpdateSendInputs()
{
    // Before InitLinks there is no sender, so the control changes seen here are not copied.
    if (!m_pSender)
        return;
    // Builds a fresh snapshot of every control the send threads read, then replaces the shared
    // inputs with it in a single Update call.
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
    // Builder texts and checks are filled by index in step. The loop length comes from the view's
    // own arrays.
    for (std::size_t i = 0; i < m_oBuilderTexts.size(); ++i) {
        in.builderTexts[i] = ViewText(m_oBuilderTexts[i]);
        in.builderChecks[i] = ViewChecked(m_oBuilderChecks[i]);
    }
    for (std::size_t i = 0; i < m_oSetChecks.size(); ++i) {
        // Set sentences and their ready flags come from the view's members, not from controls;
        // only the check comes from a box.
        in.setTexts[i] = m_aszSetSentences[i];
        in.setChecks[i] = ViewChecked(m_oSetChecks[i]);
        in.setReady[i] = m_abSetReady[i];
    }
    m_pSender->Inputs().Update([&](LegacySendInputs& inputs) { inputs = in; });
    m_pSender->SetComRepeat(ViewChecked(m_oComRepeatCheck));
    m_pSender->SetServerRepeat(ViewChecked(m_oServerRepeatCheck));
    // On every call, both log line lists are converted to UTF-8 and handed over as new vectors.
    std::vector<std::string> lines, altLines;
    for (const wxString& line : m_aLogLines)
        lines.push_back(line.ToStdString(wxConvUTF8));
    for (const wxString& line : m_aLogLinesAlt)
        altLines.push_back(line.ToStdString(wxConvUTF8));
    m_pSender->SetLogLines(std::move(lines), std::move(altLines));
}

void CGPSSimView::SendNow(const std::string& text)
{
    // The inputs are refreshed first, so the send uses the controls exactly as they are now.
    UpdateSendInputs();
    m_pSender->SendNow(text);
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
    // Latitude and longitude are read from labels held by the context. A missing label leaves its
    // field empty.
    if (wxWindow* label = TheContext().m_pViewLatitudeText)
        in.latitude = label->GetLabel().ToStdString(wxConvUTF8);
    if (wxWindow* label = TheContext().m_pViewLongitudeText)
        in.longitude = label->GetLabel().ToStdString(wxConvUTF8);
    in.statusValid = ViewChecked(m_oStatusValidCheck);
    // Whether GGA is built depends on the first builder check box.
    in.buildGga = ViewChecked(m_oBuilderChecks[0]);
    const LegacyBuiltSentences built = BuildLegacySentences(in, m_oOutputSet);
    // Displays match results by index: 0 GGA, 1 GLL, 2 RMC, 3 WPL. A null display is skipped.
    const std::string* texts[] = {&built.gga, &built.gll, &built.rmc, &built.wpl};
    for (std::size_t i = 0; i < m_oBuiltDisplays.size(); ++i) {
        if (wxStaticText* display = m_oBuiltDisplays[i]) {
            display->SetLabel(wxString());
            display->SetLabel(ViewDisplay(*texts[i]));
        }
    }
}

void CGPSSimView::OnComDataReceived(wxCommandEvent& event)
{
    const std::string data = ViewEventTextBytes(event.GetString());
    // The bridge box is read once per event, so every piece of this event follows the same choice.
    const bool bridge = ViewChecked(m_oComToTcpCheck);
    // Each piece is fed to the assembler. A complete sentence is handled as received, and bridged
    // when the box is ticked. A loose piece is shown green and bridged as it is. Any other outcome
    // keeps the bytes for the next piece.
    for (const std::string& piece : SplitComPieces(data)) {
        switch (m_oComAssembler.Feed(piece)) {
        case CComSentenceAssembler::Outcome::Complete: {
            const std::string sentence = m_oComAssembler.Sentence();
            OnNmeaReceived(sentence);
            if (bridge)
                SendToTcpIpLink(sentence);
            break;
        }
        case CComSentenceAssembler::Outcome::Loose: {
            ShowReceivedText(piece);
            if (bridge)
                SendToTcpIpLink(piece);
            break;
        }
        default:
            break;
        }
    }
}

void CGPSSimView::SendToTcpIpLink(const std::string& text)
{
    // Sends to the server's clients and to the remote server when each link is up, so both can
    // receive the same text.
    if (m_bServerStarted)
        m_pLinks->SendToClients(text);
    if (m_bClientConnected)
        m_pLinks->SendToServer(text);
}

void CGPSSimView::ShowReceivedText(const std::string& text)
{
    // The same text goes in green to the receive view and to the main view, and the main view is
    // trimmed first.
    const wxString shown = ViewDisplay(text);
    ViewAppendColoured(m_oReceiveView, shown, kViewReceivedGreen);
    TheContext().TrimTextView(m_oTextMainView);
    ViewAppendColoured(m_oTextMainView, shown, kViewReceivedGreen);
}

bool CGPSSimView::OnNmeaReceived(const std::string& sentence)
{
    const LegacyParsedSentence parsed = ParseLegacySentence(sentence);
    CGPSSimContext& context = TheContext();
    // Sentences are copied into the raw view only while its flag is set. Text 0 gets the bare
    // sentence, and text 1 gets the sentence followed by its description.
    if (context.m_bRawViewOpen) {
        if (wxTextCtrl* raw = context.m_aRawViewTexts[0])
            raw->AppendText(ViewDisplay(sentence));
        if (wxTextCtrl* described = context.m_aRawViewTexts[1])
            described->AppendText(ViewDisplay(sentence + parsed.description));
    }
    const int mode = m_nSendMode;
    // In receive mode nothing is appended here. In other modes, the sentence goes uncoloured to
    // the shared views, followed by its description in blue or its parse error in red.
    if (mode != VIEW_MODE_RECEIVE) {
        AppendToNmeaViews(mode, 1, ViewDisplay(sentence), false);
        if (parsed.parsed)
            AppendToNmeaViews(mode, 1, ViewDisplay(parsed.description), true);
        else
            AppendToNmeaViews(mode, 2, ViewDisplay(parsed.error));
    }
    // The map is updated only when the sentence carries a position and the box for its mnemonic is
    // ticked. For example, a GLL with a position and the GLL box unticked leaves the map and both
    // labels unchanged.
    const bool toMap = parsed.hasPosition &&
                       ((parsed.mnemonic == "GGA" && ViewChecked(m_oMapGgaCheck)) ||
                        (parsed.mnemonic == "GLL" && ViewChecked(m_oMapGllCheck)) ||
                        (parsed.mnemonic == "RMC" && ViewChecked(m_oMapRmcCheck)) ||
                        (parsed.mnemonic == "WPL" && ViewChecked(m_oMapWplCheck)));
    if (toMap) {
        // The last received position: longitude, latitude.
        context.m_aMapPosition = {parsed.longitude, parsed.latitude};
        // The event is queued, not processed at once, so the map shows the new position after the
        // current handler returns.
        if (wxWindow* map = reinterpret_cast<wxWindow*>(m_oMapPanel))
            wxQueueEvent(map, new wxCommandEvent(wxEVT_MENU, ID_SHOW_MAP_POSITION));
        if (m_oReceivedSentenceLabel)
            m_oReceivedSentenceLabel->SetLabel(ViewDisplay(sentence));
        if (m_oReceivedDescriptionLabel)
            m_oReceivedDescriptionLabel->SetLabel(ViewDisplay(parsed.description));
    }
    // Returns true in every case.
    return true;
}

bool CGPSSimView::AppendToNmeaViews(int target, int kind, const wxString& text, bool highlight)
{
    // Every output view except the receive view is trimmed before anything is appended.
    CGPSSimContext& context = TheContext();
    for (wxTextCtrl* view : {m_oTextMainView, m_oTextSentView, m_oBuilderView, m_oSentencesView, m_oLogView})
        if (view)
            context.TrimTextView(view);
    // The shared views include the receive view but not the sent view or the log view.
    const std::initializer_list<wxTextCtrl*> shared{m_oTextMainView, m_oBuilderView, m_oSentencesView, m_oReceiveView};
    switch (kind) {
    case 0: {
        // Kind 0 writes to one view in blue, chosen by target. For example, target -1 picks the
        // sent view and target 2 the log view, while target 3 or more picks none and nothing is
        // shown.
        wxTextCtrl* view = target == -1  ? m_oTextSentView
                           : target == 0 ? m_oSentencesView
                           : target == 1 ? m_oBuilderView
                           : target == 2 ? m_oLogView
                                         : nullptr;
        ViewAppendColoured(view, text, *wxBLUE);
        break;
    }
    case 1:
        // Kind 1 goes to every shared view, blue when highlighted and otherwise in the current
        // default colour.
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
        // Kind 2 appends the text with a newline, in red, to each shared view.
        for (wxTextCtrl* view : shared)
            ViewAppendColoured(view, text + "\n", *wxRED);
        break;
    case -1:
        // Kind -1 appends the text with a newline, in black. Any other kind appends nothing.
        for (wxTextCtrl* view : shared)
            ViewAppendColoured(view, text + "\n", *wxBLACK);
        break;
    default:
        break;
    }
    return true;
}

void CGPSSimView::OnRefreshPlot(wxCommandEvent&)
{
    // Refresh(true) erases the background before the window is redrawn.
    if (m_oPlotWindow)
        m_oPlotWindow->Refresh(true);
}

void CGPSSimView::OnRefreshMap(wxCommandEvent&)
{
    // Redraws the map, erasing its background first.
    if (wxWindow* map = reinterpret_cast<wxWindow*>(m_oMapPanel))
        map->Refresh(true);
}
