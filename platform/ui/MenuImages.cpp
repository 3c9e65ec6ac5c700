#include "MenuImages.h"

#include <dlfcn.h>

void ShowImagesInMenus()
{
    // The window toolkit has loaded GTK and GObject into the process; their
    // two functions are looked up there, so the build needs no GTK headers.
    using GetDefaultSettings = void* (*)();
    using SetProperties = void (*)(void*, const char*, ...);
    auto getDefault = reinterpret_cast<GetDefaultSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto set = reinterpret_cast<SetProperties>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (!getDefault || !set)
        return;
    if (void* settings = getDefault())
        set(settings, "gtk-menu-images", 1, nullptr);
}
