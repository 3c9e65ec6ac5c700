/*
 * Intercepts wheel events on a control and looks up its parents for the nearest wxScrollHelper.
 * When that window's virtual size exceeds its client size along the wheel's axis, the helper
 * scrolls. Otherwise the event goes on to the control.
 */
#include "WheelScrollsPage.h"

#include <wx/event.h>
#include <wx/scrolwin.h>
#include <wx/window.h>

void WheelScrollsThePage(wxWindow& control)
{
    control.Bind(wxEVT_MOUSEWHEEL, [&control](wxMouseEvent& event) {
        for (wxWindow* window = control.GetParent(); window; window = window->GetParent()) {
            auto* scrolled = dynamic_cast<wxScrollHelper*>(window);
            if (!scrolled)
                continue;
            const wxSize page = window->GetVirtualSize();
            const wxSize view = window->GetClientSize();
            const bool scrolls = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL ? page.x > view.x
                                                                                   : page.y > view.y;
            if (scrolls) {
                // Not passed on: the control's own handling would change
                // its value.
                scrolled->HandleOnMouseWheel(event);
                return;
            }
            // Only the nearest scrolled ancestor is consulted; outer ones are never tried.
            break;
        }
        event.Skip();
    });
}
