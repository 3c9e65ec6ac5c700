#include "LayoutAfterSize.h"

#include <memory>

#include <wx/window.h>

void LayOutAfterSizeEvents(wxWindow& window)
{
    auto pending = std::make_shared<bool>(false);
    window.Bind(wxEVT_SIZE, [&window, pending](wxSizeEvent&) {
        // Not passed on: the window's own handling would lay out now.
        if (*pending)
            return;
        *pending = true;
        window.CallAfter([&window, pending] {
            *pending = false;
            window.Layout();
        });
    });
}
