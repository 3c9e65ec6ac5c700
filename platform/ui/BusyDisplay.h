#pragma once
// The busy display of a window whose work runs elsewhere, as a connect
// queue's does: while busy, the wait cursor shows and the controls the
// display holds are disabled. Busy spells nest (Begin and End are counted):
// overlapping ones show one display, which ends with the last.
//
// A held control comes back in the state its owner last asked for: the
// state it had itself when the display turned busy (a control disabled
// beforehand for another reason stays disabled), or the one the owner gave
// it meanwhile through Enable, which keeps it disabled until the end.
//
// A display that goes while busy (its owner closes with a connect under
// way) ends its wait cursor and gives the held controls that still exist
// their states back; a handler it gave out does nothing from then on.
//
// Threads: GUI thread only.

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <wx/weakref.h>
#include <wx/window.h>

class CBusyDisplay {
public:
    CBusyDisplay();
    ~CBusyDisplay();
    CBusyDisplay(const CBusyDisplay&) = delete;
    CBusyDisplay& operator=(const CBusyDisplay&) = delete;

    // Adds controls that are disabled while busy (null ones are passed over).
    void Hold(std::initializer_list<wxWindow*> controls);

    void Begin();
    // An End without a Begin changes nothing.
    void End();
    bool IsBusy() const { return m_nDepth > 0; }

    // The owner's own enabling of a control (null: nothing): at once, or for
    // a held control while busy, once the display ends.
    void Enable(wxWindow* control, bool enable);
    void Enable(std::initializer_list<wxWindow*> controls, bool enable);

    // Begin when told busy, End when told idle: a connect queue's busy
    // handler.
    std::function<void(bool busy)> Handler();

private:
    struct Held {
        wxWeakRef<wxWindow> control;
        // The state to give it back.
        bool enabled = true;
    };

    Held* Find(const wxWindow* control);
    void Show(bool busy);

    std::vector<Held> m_aHeld;
    int m_nDepth = 0;
    // What the handlers given out reach while the display lives.
    std::shared_ptr<CBusyDisplay*> m_pSelf;
};
