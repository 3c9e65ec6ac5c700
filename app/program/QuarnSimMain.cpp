// The entry point of quarnsim: the toolkit's entry function creates the one
// CGPSSimApp and runs the program.

#include "GPSSimApp.h"
#include "ui/DesktopLeakSuppressions.h"

wxIMPLEMENT_APP(CGPSSimApp);
