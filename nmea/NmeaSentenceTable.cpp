#include "NmeaSentenceTable.h"

#include "NmeaCourseSentences.h"
#include "NmeaFixSentences.h"
#include "NmeaRouteSentences.h"
#include "NmeaSatelliteSentences.h"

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
};

} // namespace

std::span<const NmeaMessageFactory> NmeaSentenceKinds()
{
    return kKinds;
}
