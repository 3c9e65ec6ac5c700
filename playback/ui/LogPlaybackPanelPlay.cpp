// The log playback panel's playback: its settings (the connection box of
// the workspace, Real Time, the satellite sentences, the rate and the
// loop), its start and stop, and the output it hands over, taken on the
// GUI thread.
//
// Threads: PostPlaybackOutput runs on the playback's thread and only hands
// the outbox to the GUI thread with CallAfter; all else runs on the GUI
// thread.

#include "LogPlaybackPanel.h"

#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "Connection.h"
#include "GPSSimContext.h"
#include "MessageLayer.h"
#include "SourcePanelHost.h"
#include "ui/DisplayText.h"
#include "ui/WorldMapCtrl.h"

// Each settings handler copies its control's value into the playback inputs through ChangeInputs.
// A click on the play button checks for a start error first, then stops a running playback or
// starts a new one. Output travels from the playback thread through PostPlaybackOutput and
// CallAfter to TakeOutput on the GUI thread. TakeOutput passes the lines on to the host, moves the
// world map and the marker for each fix, and updates the line count and the gauge.
void CLogPlaybackPanel::SetSendToConnection(bool send)
{
    ChangeInputs([send](PlaybackInputs& inputs) { inputs.sendToConnection = send; });
}

void CLogPlaybackPanel::OnRealTime(wxCommandEvent&)
{
    // Turning Real Time on asks for confirmation first. Cancelling unticks the box again, so the
    // inputs always get the box's final value.
    if (m_oRealTimeCheck->GetValue()) {
        const int answer = ShowMessageBox(this, kRealTimeQuestionText, TheContext().GetTitle(),
                                          wxOK | wxCANCEL | wxICON_QUESTION);
        if (answer == wxID_CANCEL)
            m_oRealTimeCheck->SetValue(false);
    }
    const bool on = m_oRealTimeCheck->GetValue();
    ChangeInputs([on](PlaybackInputs& inputs) { inputs.realTime = on; });
}

void CLogPlaybackPanel::OnSentenceBox(wxCommandEvent&)
{
    const bool gsa = m_oGsaCheck->GetValue(), gsv = m_oGsvCheck->GetValue();
    ChangeInputs([gsa, gsv](PlaybackInputs& inputs) {
        inputs.gsa = gsa;
        inputs.gsv = gsv;
    });
}

void CLogPlaybackPanel::OnRateSlider(wxScrollEvent& event)
{
    const int rate = event.GetPosition();
    m_oRateLabel->SetLabel(PlaybackRateLabel(rate, m_rConnection.m_nType));
    ChangeInputs([rate](PlaybackInputs& inputs) { inputs.rate = rate; });
}

void CLogPlaybackPanel::OnLoopMode(wxCommandEvent&)
{
    if (IsPlaying()) {
        // The click has already toggled the box, so while playing it is set back to its previous
        // value and the inputs stay unchanged.
        m_oLoopCheck->SetValue(!m_oLoopCheck->GetValue());
        TheContext().ShowError(this, kLoopModeRefusalText);
        return;
    }
    const bool loop = m_oLoopCheck->GetValue();
    ChangeInputs([loop](PlaybackInputs& inputs) { inputs.loop = loop; });
}

void CLogPlaybackPanel::OnStartPlayback(wxCommandEvent&)
{
    const CGPSSimContext& context = TheContext();
    // This check comes before the IsPlaying test, so while a start error holds, a click neither
    // starts nor stops playback.
    const std::string error =
        PlaybackStartError(m_rConnection, context.Routing().ForwardRunning(), context.Routing().MuxRunning());
    if (!error.empty()) {
        context.ShowError(this, ToDisplayText(error));
        return;
    }
    if (IsPlaying()) {
        StopPlayback();
        return;
    }
    // ClearTrackPlot resets m_bMarkerCreated, so each newly built plot gets its marker at the
    // first start.
    if (m_bPlotBuilt && !m_bMarkerCreated)
        CreatePositionMarker();
    // If the thread fails to start, the labels and buttons keep their stopped state.
    if (!m_pPlayback->Start()) {
        context.ShowError(this, kPlaybackThreadFailedText);
        return;
    }
    m_oPlayButton->SetLabel(kStopPlaybackLabel);
    m_oLoadButton->Disable();
    UpdateChooseButton();
}

void CLogPlaybackPanel::StopPlayback()
{
    // The controls return to their stopped state at once, without waiting for a finished report.
    m_pPlayback->Stop();
    OnPlaybackEnded();
}

void CLogPlaybackPanel::OnPlaybackEnded()
{
    m_oPlayButton->SetLabel(kStartPlaybackLabel);
    m_oLoadButton->Enable();
    UpdateChooseButton();
}

void CLogPlaybackPanel::PostPlaybackOutput(std::shared_ptr<CPlaybackOutbox> outbox)
{
    CallAfter([this, outbox] { TakeOutput(outbox); });
}

void CLogPlaybackPanel::TakeOutput(const std::shared_ptr<CPlaybackOutbox>& outbox)
{
    PlaybackOutput output = outbox->Take();
    PassOnSourceOutput(m_pHost, m_rConnection.m_sCaption, output.lines, output.multiplexed, output.status);
    for (const GeoPoint& fix : output.trackPoints) {
        if (m_oWorldMap)
            m_oWorldMap->FollowTrack(fix.latitude, fix.longitude);
        MovePositionMarker(fix.latitude, fix.longitude);
    }
    if (output.progress) {
        m_oLinesLabel->SetLabel(wxString::Format("%llu", static_cast<unsigned long long>(output.progress->linesPlayed)));
        m_oPlayGauge->SetValue(ProgressPerMille(output.progress->bytes, output.progress->fileSize));
    }
    // Only the outbox the playback holds now may end it. Output from any other outbox still has
    // its lines, fixes and messages passed on, but it leaves the controls as they are.
    const bool current = outbox == m_pPlayback->Outbox();
    if (output.finished && current)
        OnPlaybackEnded();
    for (const std::string& message : output.messages)
        TheContext().ShowError(this, ToDisplayText(message));
}
