#pragma once
// A window that lays out its sizer after a size event, from the event loop,
// instead of inside the event.
//
// GTK 3 sends a window's size events while it allocates the window's
// widgets. A sizer laid out there moves and resizes the child widgets during
// that allocation; GTK drops the resize those children ask for then, but
// keeps them marked as waiting for one, and from that moment on nothing below
// them is laid out again: a button whose label changes shows no label, a
// gauge keeps its old fill, a slider its old knob, a window shown later
// stays blank. A panel whose content is larger than the room it is given
// (a workspace on a small screen) gets such size events when it is first
// shown. Laid out a moment later, from the event loop, the children's
// resizes take their normal course.
//
// Threads: GUI thread only.

class wxWindow;

// From now on the window's size events lay out its sizer once the event
// loop runs again (several size events in a row give one layout).
void LayOutAfterSizeEvents(wxWindow& window);
