// The entry point of quarnsim: the toolkit's entry function creates the one
// CGPSSimApp and runs the program.

#include "GPSSimApp.h"
#include "GPSSimView.h"
#include "ui/DesktopLeakSuppressions.h"
#include "ui/DrawnScrollBars.h"

// The legacy simulation view is created only by name through the class
// registry; this reference keeps its registration in the program.
[[maybe_unused]] static const bool kLegacyViewLinked = (LinkGPSSimView(), true);

// Before the toolkit's entry function starts the toolkit.
[[maybe_unused]] static const bool kScrollBarsDrawn = (UseDrawnScrollBars(), true);

wxIMPLEMENT_APP(CGPSSimApp);
