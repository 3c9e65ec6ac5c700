#include "NmeaSentenceTable.h"

#include "NmeaBearingSentences.h"
#include "NmeaCourseSentences.h"
#include "NmeaEnvironmentSentences.h"
#include "NmeaEquipmentSentences.h"
#include "NmeaFixSentences.h"
#include "NmeaProprietarySentences.h"
#include "NmeaRadioNavigationSentences.h"
#include "NmeaRouteSentences.h"
#include "NmeaSatelliteSentences.h"
#include "NmeaSteeringSentences.h"
#include "NmeaTimeSentences.h"
#include "NmeaVesselMotionSentences.h"
#include "NmeaWaypointFixSentences.h"

namespace {

template <typename T>
std::unique_ptr<CNmeaMessage> Make()
{
    return std::make_unique<T>();
}

// One line per sentence class, in any order: the parser sorts them by mnemonic.
const NmeaMessageFactory kKinds[] = {
    // position fix and time
    Make<CNmeaGGA>,
    Make<CNmeaGLL>,
    Make<CNmeaRMC>,
    Make<CNmeaZDA>,
    // course and heading
    Make<CNmeaHDG>,
    Make<CNmeaHDM>,
    Make<CNmeaHDT>,
    Make<CNmeaVTG>,
    // satellites
    Make<CNmeaGSA>,
    Make<CNmeaGSV>,
    // route and waypoint location
    Make<CNmeaRTE>,
    Make<CNmeaWPL>,
    // proprietary sentences, whatever their manufacturer
    Make<CNmeaP>,
    // waypoint arrival and bearing
    Make<CNmeaAAM>,
    Make<CNmeaAPB>,
    Make<CNmeaBEC>,
    Make<CNmeaBOD>,
    Make<CNmeaBWC>,
    Make<CNmeaBWR>,
    Make<CNmeaBWW>,
    // steering, cross-track and waypoint distance
    Make<CNmeaHSC>,
    Make<CNmeaRMB>,
    Make<CNmeaWCV>,
    Make<CNmeaWDC>,
    Make<CNmeaWDR>,
    Make<CNmeaWNC>,
    Make<CNmeaXTE>,
    Make<CNmeaXTR>,
    // equipment, radar and targets
    Make<CNmeaALM>,
    Make<CNmeaASD>,
    Make<CNmeaFSI>,
    Make<CNmeaIMA>,
    Make<CNmeaRSD>,
    Make<CNmeaSFI>,
    Make<CNmeaSTN>,
    Make<CNmeaTTM>,
    // radio navigation
    Make<CNmeaDCN>,
    Make<CNmeaGLC>,
    Make<CNmeaLCD>,
    Make<CNmeaGTD>,
    Make<CNmeaGXA>,
    Make<CNmeaOLN>,
    Make<CNmeaRMA>,
    Make<CNmeaTEP>,
    Make<CNmeaTRF>,
    // waypoint fixes
    Make<CNmeaGDA>,
    Make<CNmeaGDF>,
    Make<CNmeaGDP>,
    Make<CNmeaGLA>,
    Make<CNmeaGLF>,
    Make<CNmeaGLP>,
    Make<CNmeaGOA>,
    Make<CNmeaGOF>,
    Make<CNmeaGOP>,
    Make<CNmeaGXF>,
    Make<CNmeaGXP>,
    // vessel motion
    Make<CNmeaHCC>,
    Make<CNmeaOSD>,
    Make<CNmeaROT>,
    Make<CNmeaRPM>,
    Make<CNmeaRSA>,
    Make<CNmeaVBW>,
    Make<CNmeaVDR>,
    Make<CNmeaVHW>,
    Make<CNmeaVLW>,
    Make<CNmeaVPW>,
    // environment and depth
    Make<CNmeaDBT>,
    Make<CNmeaDPT>,
    Make<CNmeaMHU>,
    Make<CNmeaMTA>,
    Make<CNmeaMTW>,
    Make<CNmeaMWV>,
    Make<CNmeaVWE>,
    Make<CNmeaXDR>,
    // times of day
    Make<CNmeaZFI>,
    Make<CNmeaZFO>,
    Make<CNmeaZLZ>,
    Make<CNmeaZPI>,
    Make<CNmeaZTA>,
    Make<CNmeaZTE>,
    Make<CNmeaZTG>,
    Make<CNmeaZTI>,
    Make<CNmeaZWP>,
    Make<CNmeaZZU>,
};

} // namespace

std::span<const NmeaMessageFactory> NmeaSentenceKinds()
{
    return kKinds;
}
