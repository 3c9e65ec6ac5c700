#pragma once
// Pictures in menus. GTK 3 draws the picture of a menu item only while its
// setting "gtk-menu-images" is on, and that setting is off by default; the
// toolkit gives no way to change it.

// Turns the setting on for this process, so that menu items show the
// pictures they are given. Call on the GUI thread after the window toolkit
// has started; does nothing where the setting does not exist.
void ShowImagesInMenus();
