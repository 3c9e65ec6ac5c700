#pragma once
// The embedded image set, registered and loaded into the context once per
// test program, for dialogs that show its pictures.

#include "GPSSimContext.h"

inline void LoadDialogImages()
{
    static const bool loaded = [] {
        RegisterImageSet();
        TheContext().LoadImages();
        return true;
    }();
    (void)loaded;
}
