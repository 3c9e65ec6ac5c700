#pragma once
// Runs tasks on the GUI thread through a window's CallAfter: the GUI
// dispatcher of a window (GuiDispatcher.h). Tasks posted to a window that is
// destroyed before they run are dropped with its pending events, so a task
// may use the window it was posted to.
//
// Threads: Post from any thread.

#include "GuiDispatcher.h"

class wxEvtHandler;

class CWindowDispatcher : public IGuiDispatcher {
public:
    explicit CWindowDispatcher(wxEvtHandler& window) : m_rWindow(window) {}
    void Post(std::function<void()> task) override;

private:
    wxEvtHandler& m_rWindow;
};
