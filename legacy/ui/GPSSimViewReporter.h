#pragma once
// What the legacy view's send side reports (ILegacySendOutput), handed to
// the view on its GUI thread.
//
// Threads: the send threads call it; every call reaches the view's
// controls on the GUI thread only, by value, as a call after the view's
// pending events (or at once when made on the GUI thread).

#include <string>

#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/thread.h>

#include "GPSSimContext.h"
#include "GPSSimView.h"
#include "GPSSimViewControls.h"
#include "LegacySender.h"
#include "MessageLayer.h"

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
