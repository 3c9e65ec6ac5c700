#pragma once
// Scroll bars that stay drawn. The desktop's overlay scroll bars show only
// while the pointer moves over a window, so that a list or a text that
// scrolls sideways looks as if its lines were cut off. A program asks for
// drawn ones first thing, before the window toolkit starts; a choice the
// user made in GTK_OVERLAY_SCROLLING stays as it is.

#include <cstdlib>

inline void UseDrawnScrollBars()
{
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
}
