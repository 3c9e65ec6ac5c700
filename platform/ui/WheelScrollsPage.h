#pragma once
// A control that takes the mouse wheel (a slider or a number field) on a
// page that scrolls: a user who scrolls the page with the wheel passes over
// it, and the wheel would change the control's value instead of scrolling
// on.
//
// Threads: GUI thread only.

class wxWindow;

// From now on the mouse wheel over the control scrolls the nearest
// scrolled window the control lies in, where that window's page is larger
// than its view along the wheel's axis; elsewhere the control takes the
// wheel as before.
void WheelScrollsThePage(wxWindow& control);
