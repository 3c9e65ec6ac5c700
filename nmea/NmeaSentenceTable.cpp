#include "NmeaSentenceTable.h"

#include "NmeaBearingSentences.h"
#include "NmeaCourseSentences.h"
#include "NmeaEquipmentSentences.h"
#include "NmeaFixSentences.h"
#include "NmeaProprietarySentences.h"
#include "NmeaRouteSentences.h"
#include "NmeaSatelliteSentences.h"
#include "NmeaSteeringSentences.h"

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
};

} // namespace

std::span<const NmeaMessageFactory> NmeaSentenceKinds()
{
    return kKinds;
}
