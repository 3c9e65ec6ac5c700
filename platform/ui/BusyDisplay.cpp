/*
 * Counts nested busy spells, and Show switches the wait cursor and the held controls only on the
 * first Begin and the last End. m_aHeld keeps the states to restore, and Enable updates those
 * states while busy instead of the control. Handler's callbacks reach the display only through a
 * weak pointer to m_pSelf.
 */
#include "ui/BusyDisplay.h"

#include <algorithm>

#include <wx/utils.h>

// Handlers hold a weak pointer to this shared pointer, which dies with the display, so a late call
// finds nothing to lock.
CBusyDisplay::CBusyDisplay() : m_pSelf(std::make_shared<CBusyDisplay*>(this)) {}

CBusyDisplay::~CBusyDisplay()
{
    if (m_nDepth > 0) {
        // Depth drops straight to 0, so a single Show(false) ends the cursor however many spells
        // were open.
        m_nDepth = 0;
        Show(false);
    }
}

void CBusyDisplay::Hold(std::initializer_list<wxWindow*> controls)
{
    for (wxWindow* control : controls) {
        if (!control || Find(control))
            continue;
        m_aHeld.push_back({control, control->IsThisEnabled()});
        // A control that joins mid-spell gets back the state just recorded, and it is disabled
        // now.
        if (IsBusy())
            control->Disable();
    }
}

void CBusyDisplay::Begin()
{
    if (m_nDepth++ == 0)
        Show(true);
}

void CBusyDisplay::End()
{
    if (m_nDepth == 0)
        return;
    if (--m_nDepth == 0)
        Show(false);
}

void CBusyDisplay::Enable(wxWindow* control, bool enable)
{
    if (!control)
        return;
    Held* const held = IsBusy() ? Find(control) : nullptr;
    if (held)
        held->enabled = enable;
    else
        control->Enable(enable);
}

void CBusyDisplay::Enable(std::initializer_list<wxWindow*> controls, bool enable)
{
    for (wxWindow* control : controls)
        Enable(control, enable);
}

std::function<void(bool)> CBusyDisplay::Handler()
{
    return [self = std::weak_ptr<CBusyDisplay*>(m_pSelf)](bool busy) {
        const std::shared_ptr<CBusyDisplay*> display = self.lock();
        if (!display)
            return;
        if (busy)
            (*display)->Begin();
        else
            (*display)->End();
    };
}

CBusyDisplay::Held* CBusyDisplay::Find(const wxWindow* control)
{
    const auto it = std::find_if(m_aHeld.begin(), m_aHeld.end(),
                                 [control](const Held& held) { return held.control.get() == control; });
    // The pointer stays valid only until Hold adds to the vector.
    return it == m_aHeld.end() ? nullptr : &*it;
}

void CBusyDisplay::Show(bool busy)
{
    if (busy)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
    for (Held& held : m_aHeld) {
        wxWindow* const control = held.control.get();
        if (!control)
            continue;
        if (busy) {
            // The state is read at the start of each spell, so a control already disabled for
            // another reason comes back disabled.
            held.enabled = control->IsThisEnabled();
            control->Disable();
        } else {
            control->Enable(held.enabled);
        }
    }
}
