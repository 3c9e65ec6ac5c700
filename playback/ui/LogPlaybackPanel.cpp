// The log playback panel's construction and ending: its controls built, its
// loader and playback made (the playback attached to the connection manager
// as a sender of the connection), which handler each control's events go
// to, and the workers stopped before the panel goes.
//
// Threads: the GUI thread; the ending stops the loader's and the playback's
// threads and calls off the points being made, so that no report comes to
// the panel once it goes.

#include "LogPlaybackPanel.h"

#include <memory>

#include <wx/checkbox.h>
#include <wx/event.h>

#include "CommandIds.h"
#include "ConnectionManager.h"
#include "GPSSimContext.h"

CLogPlaybackPanel::CLogPlaybackPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size,
                                     CConnection& connection, ISourcePanelHost* host,
                                     CConnectionManager* manager)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL, "panel"), m_rConnection(connection), m_pHost(host),
      m_pManager(manager), m_pInputs(std::make_shared<CPlaybackInputs>())
{
    SetBackgroundColour(*wxWHITE);
    BuildControls();
    BindEvents();
    ILogLoadSink& loadSink = *this;
    IPlaybackSink& playSink = *this;
    m_pLoader = std::make_unique<CLogLoadThread>(loadSink);
    // The playback reads the routing state, never the context itself.
    m_pPlayback = std::make_unique<CLogPlaybackThread>(m_rConnection, m_pInputs, TheContext().Routing(), playSink);
    if (m_pManager)
        m_pManager->AttachSender(m_rConnection, *m_pPlayback);
    ShowMapOrPlot(false);
}

CLogPlaybackPanel::~CLogPlaybackPanel()
{
    // The threads report to this panel: they end before it.
    m_pLoader->Stop();
    m_pPlayback->Stop();
    m_oPointsMaker.Cancel();
    if (m_pManager)
        m_pManager->DetachSender(m_rConnection, *m_pPlayback);
}

void CLogPlaybackPanel::BindEvents()
{
    Bind(wxEVT_BUTTON, &CLogPlaybackPanel::OnChooseFile, this, ID_PLAYBACK_CHOOSE_BUTTON);
    Bind(wxEVT_BUTTON, &CLogPlaybackPanel::OnLoadFile, this, ID_PLAYBACK_LOAD_BUTTON);
    for (int id = ID_PLAYBACK_LATLON_RADIO; id <= ID_PLAYBACK_M_RADIO; ++id)
        Bind(wxEVT_RADIOBUTTON, &CLogPlaybackPanel::OnPlotUnit, this, id);
    Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnPlotUnit, this, ID_PLAYBACK_CENTRE_CHECK);
    Bind(wxEVT_BUTTON, &CLogPlaybackPanel::OnFileStatistics, this, ID_PLAYBACK_STATISTICS_BUTTON);
    Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnRealTime, this, ID_PLAYBACK_REAL_TIME_CHECK);
    m_oGsaCheck->Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnSentenceBox, this);
    m_oGsvCheck->Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnSentenceBox, this);
    for (const auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                            wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                            wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &CLogPlaybackPanel::OnRateSlider, this, ID_PLAYBACK_RATE_SLIDER);
    Bind(wxEVT_CHECKBOX, &CLogPlaybackPanel::OnLoopMode, this, ID_PLAYBACK_LOOP_CHECK);
    Bind(wxEVT_BUTTON, &CLogPlaybackPanel::OnStartPlayback, this, ID_PLAYBACK_PLAY_BUTTON);
    Bind(wxEVT_RADIOBUTTON, &CLogPlaybackPanel::OnShowPlot, this, ID_PLAYBACK_SHOW_PLOT_RADIO);
    Bind(wxEVT_RADIOBUTTON, &CLogPlaybackPanel::OnShowWorldMap, this, ID_PLAYBACK_SHOW_MAP_RADIO);
    Bind(wxEVT_MENU, &CLogPlaybackPanel::OnMapPick, this, ID_MAP_PICK);
}
