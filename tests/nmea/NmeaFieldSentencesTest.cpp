// What the sentence classes built on a field layout share: Assign copies
// every member, Clear leaves the members its class keeps, and the checksum
// is the field after the "*" whatever the number of fields.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "NmeaBearingSentences.h"
#include "NmeaEnvironmentSentences.h"
#include "NmeaEquipmentSentences.h"
#include "NmeaRadioNavigationSentences.h"
#include "NmeaSteeringSentences.h"
#include "NmeaTimeSentences.h"
#include "NmeaVesselMotionSentences.h"
#include "NmeaWaypointFixSentences.h"
#include "NmeaText.h"

namespace {

// The composed text between the talker and the "*".
std::string Fields(const std::string& composed)
{
    return composed.substr(3, composed.find('*') - 3);
}

// Parses the line into one object, assigns it to a fresh one and returns
// the fields both compose, with the copy's talker and error text.
struct AssignOutcome {
    std::string original, copy, copyTalker, copyError;
};

template <class T>
AssignOutcome AssignFrom(const std::string& line)
{
    T original;
    original.SetTalker("GP");
    EXPECT_EQ(original.Parse(CNmeaSentence(line)), 1) << line;
    original.Parse(CNmeaSentence(WithStar(line.substr(0, line.find('*')), "00"))); // sets an error text
    T copy;
    copy.Assign(original);
    return {Fields(Composed(original)), Fields(Composed(copy)), copy.GetTalker(), copy.GetError()};
}

// Parses the line, clears the object and returns what it composes.
template <class T>
std::string ComposedAfterClear(const std::string& line)
{
    T message;
    EXPECT_EQ(message.Parse(CNmeaSentence(line)), 1) << line;
    message.Clear();
    return Composed(message);
}

} // namespace

TEST(NmeaFieldSentences, AssignCopiesEveryMemberButNotTalkerOrError)
{
    const struct {
        std::string line;
        AssignOutcome (*assign)(const std::string&);
    } cases[] = {
        {WithChecksum("$GPAAM,A,V,0.5,N,WP"), AssignFrom<CNmeaAAM>},
        {WithChecksum("$GPAPB,A,V,0.1,R,N,V,A,11,M,DEST,12,T,13,M"), AssignFrom<CNmeaAPB>},
        {WithChecksum("$GPBWR,225444,4917.24,N,12309.57,W,51.9,T,31.6,M,1.3,N,004"), AssignFrom<CNmeaBWR>},
        {WithChecksum("$GPBOD,45,T,23,M,DEST,START"), AssignFrom<CNmeaBOD>},
        {WithChecksum("$GPBWW,45,T,23,M,DEST,START"), AssignFrom<CNmeaBWW>},
        {WithChecksum("$GPHSC,40,T,35.5,M"), AssignFrom<CNmeaHSC>},
        {WithChecksum("$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,1.3,52.5,0.5,V"), AssignFrom<CNmeaRMB>},
        {WithChecksum("$GPWCV,5.2,N,DEST"), AssignFrom<CNmeaWCV>},
        {WithChecksum("$GPWDC,5.2,N,DEST"), AssignFrom<CNmeaWDC>},
        {WithChecksum("$GPWDR,5.2,N,DEST"), AssignFrom<CNmeaWDR>},
        {WithChecksum("$GPWNC,200,N,370.4,K,TO,FROM"), AssignFrom<CNmeaWNC>},
        {WithChecksum("$GPXTE,A,V,0.67,L,N"), AssignFrom<CNmeaXTE>},
        {WithChecksum("$GPXTR,0.25,R,N"), AssignFrom<CNmeaXTR>},
        {WithChecksum("$CTFSI,020230,026140,m,-3"), AssignFrom<CNmeaFSI>},
        {WithChecksum("$GPIMA,SEA SPRAY,ABC1234,4917.24,N,12309.57,W,45,T,40.5,M,12.5,N"), AssignFrom<CNmeaIMA>},
        {WithChecksum("$RARSD,1,2,3,4,5,6,7,8,9,10,11,K,C"), AssignFrom<CNmeaRSD>},
        {WithChecksum("$CXSFI,2,1,1,d,2,e,3,m,4,o,5,q,6,s"), AssignFrom<CNmeaSFI>},
        {WithChecksum("$GPSTN,7"), AssignFrom<CNmeaSTN>},
        {WithChecksum("$RATTM,11,1.5,45.2,T,12.5,180,T,0.2,4.5,N,FERRY,Q,REF"), AssignFrom<CNmeaTTM>},
        {WithChecksum("$DEDCN,1,RA,12.5,A,GB,34.2,V,PC,50.1,A,A,V,A,0.2,N,3"), AssignFrom<CNmeaDCN>},
        {WithChecksum("$LCGLC,9960,1.5,A,2.5,B,3.5,C,4.5,S,5.5,A,6.5,B"), AssignFrom<CNmeaGLC>},
        {WithChecksum("$LCLCD,9960,1,2,3,4,5,6,7,8,9,10,11,12"), AssignFrom<CNmeaLCD>},
        {WithChecksum("$LCGTD,1,2,3,4,5"), AssignFrom<CNmeaGTD>},
        {WithChecksum("$TRGXA,143015,4916.45,N,12311.12,W,WPT1,12"), AssignFrom<CNmeaGXA>},
        {WithChecksum("$OMOLN,AB,1,2,CD,3,4,EF,5,6"), AssignFrom<CNmeaOLN>},
        {WithChecksum("$LCRMA,A,4916.45,N,12311.12,W,1.5,2.5,5.5,45.0,3.1,E"), AssignFrom<CNmeaRMA>},
        {WithChecksum("$TRTEP,5,D"), AssignFrom<CNmeaTEP>},
        {WithChecksum("$TRTRF,143015,210416,4916.45,N,12311.12,W,30.5,3,20,1.5,23,A"), AssignFrom<CNmeaTRF>},
        {WithChecksum("$GPGOP,143015,4916.45,N,12311.12,W,WPT1"), AssignFrom<CNmeaGOP>},
        {WithChecksum("$HCHCC,45"), AssignFrom<CNmeaHCC>},
        {WithChecksum("$RAOSD,45.5,A,50.2,R,12.5,P,10.0,0.5,N"), AssignFrom<CNmeaOSD>},
        {WithChecksum("$HEROT,-3.5,A"), AssignFrom<CNmeaROT>},
        {WithChecksum("$ERRPM,E,2,1500.5,80,A"), AssignFrom<CNmeaRPM>},
        {WithChecksum("$AGRSA,5.5,A,-4.5,V"), AssignFrom<CNmeaRSA>},
        {WithChecksum("$VDVBW,12.5,0.5,A,12.0,0.2,V"), AssignFrom<CNmeaVBW>},
        {WithChecksum("$VDVDR,45,T,40,M,1.5,N"), AssignFrom<CNmeaVDR>},
        {WithChecksum("$VWVHW,10,T,20,M,5.5,N,10.2,K"), AssignFrom<CNmeaVHW>},
        {WithChecksum("$VWVLW,1024.5,N,12.5,N"), AssignFrom<CNmeaVLW>},
        {WithChecksum("$VWVPW,4.5,N,2.3,M"), AssignFrom<CNmeaVPW>},
        {WithChecksum("$SDDPT,3.8,-0.5"), AssignFrom<CNmeaDPT>},
        {WithChecksum("$WIMHU,65.5,12.5,8.2,C"), AssignFrom<CNmeaMHU>},
        {WithChecksum("$WIMTA,23.5,C"), AssignFrom<CNmeaMTA>},
        {WithChecksum("$YCMTW,-1.26,C"), AssignFrom<CNmeaMTW>},
        {WithChecksum("$WIMWV,214.8,R,0.1,K,A"), AssignFrom<CNmeaMWV>},
        {WithChecksum("$WIVWE,85"), AssignFrom<CNmeaVWE>},
        {WithChecksum("$GPZTA,101500,121500,P1"), AssignFrom<CNmeaZTA>},
        {WithChecksum("$GPZTG,101500,003000,DEST"), AssignFrom<CNmeaZTG>},
        {WithChecksum("$GPZLZ,123456,073456,5"), AssignFrom<CNmeaZLZ>},
        {WithChecksum("$GPZZU,235959.50"), AssignFrom<CNmeaZZU>},
    };
    for (const auto& c : cases) {
        const AssignOutcome got = c.assign(c.line);
        EXPECT_EQ(got.copy, got.original) << c.line;
        EXPECT_EQ(got.copyTalker, "--") << c.line;
        EXPECT_EQ(got.copyError, "") << c.line;
    }
}

TEST(NmeaFieldSentences, ClearLeavesWhatItsClassKeeps)
{
    const struct {
        std::string line;
        std::string (*clear)(const std::string&);
        std::string composed;
    } cases[] = {
        // the two warnings, the bearings, the heading and their references
        {WithChecksum("$GPAPB,A,V,0.1,R,N,V,A,11,M,DEST,12,T,13,M"), ComposedAfterClear<CNmeaAPB>,
         WithChecksum("$--APB,A,V,0.000,,,,,11.000,M,,12.000,T,13.000,M")},
        {WithChecksum("$GPXTE,A,V,0.67,L,N"), ComposedAfterClear<CNmeaXTE>, WithChecksum("$--XTE,A,V,0.000,,")},
        // the position of the waypoint
        {WithChecksum("$GPBEC,081837,3910.2,N,07447.4,W,213.8,T,219,M,4.6,N,DEST"), ComposedAfterClear<CNmeaBEC>,
         WithChecksum("$--BEC,,3910.2000,N,07447.4000,W,0.000,T,0.000,M,0.000,N,")},
        {WithChecksum("$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,1.3,52.5,0.5,V"), ComposedAfterClear<CNmeaRMB>,
         WithChecksum("$--RMB,,0.000,,,,4917.2400,N,12309.5700,W,0.000,0.000,0.000,")},
        {WithChecksum("$GPIMA,SEA SPRAY,ABC1234,4917.24,N,12309.57,W,45,T,40.5,M,12.5,N"),
         ComposedAfterClear<CNmeaIMA>, WithChecksum("$--IMA,,,4917.2400,N,12309.5700,W,0.000,T,0.000,M,0.000,N")},
        // the reference target
        {WithChecksum("$RATTM,11,1.5,45.2,T,12.5,180,T,0.2,4.5,N,FERRY,Q,REF"), ComposedAfterClear<CNmeaTTM>,
         WithChecksum("$--TTM,0,0.000,0.000,,0.000,0.000,,0.000,0.000,,,,REF")},
        // everything
        {WithChecksum("$GPAAM,A,V,0.5,N,WP"), ComposedAfterClear<CNmeaAAM>, WithChecksum("$--AAM,,,0.000,N,")},
        {WithChecksum("$RARSD,1,2,3,4,5,6,7,8,9,10,11,K,C"), ComposedAfterClear<CNmeaRSD>,
         WithChecksum("$--RSD,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,,")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.clear(c.line), c.composed) << c.line;

    // The calendar time stays too.
    CNmeaBWC bwc;
    ASSERT_EQ(bwc.Parse(CNmeaSentence(WithChecksum("$GPBWC,225444,4917.24,N,12309.57,W,51.9,T,31.6,M,1.3,N,004"))), 1);
    EXPECT_EQ(bwc.m_oTime.Format("%H%M%S"), "225444");
    bwc.Clear();
    EXPECT_EQ(bwc.m_sTime, "");
    EXPECT_EQ(bwc.m_oTime.Format("%H%M%S"), "225444");
}

TEST(NmeaFieldSentences, TheChecksumIsTheFieldAfterTheStar)
{
    // Short sentences: the checksum is tested, and the fields that the
    // sentence lacks read empty instead of the checksum digits.
    CNmeaWDC wdc;
    ASSERT_EQ(wdc.Parse(CNmeaSentence(WithChecksum("$GPWDC,12.5"))), 1);
    EXPECT_EQ(wdc.m_sWaypoint, "");
    EXPECT_EQ(wdc.Parse(CNmeaSentence(WithStar("$GPWDC,7.5", "00"))), 0);
    EXPECT_EQ(wdc.GetError(), "WDC, Invalid Checksum");
    EXPECT_DOUBLE_EQ(wdc.m_dValue, 12.5);

    CNmeaBOD bod;
    ASSERT_EQ(bod.Parse(CNmeaSentence(WithChecksum("$GPBOD,45,T"))), 1);
    EXPECT_EQ(bod.m_sDestination, "");
    EXPECT_EQ(bod.m_sOrigin, "");

    // Longer sentences (a newer version's extra fields) keep their checksum too.
    CNmeaXTE xte;
    ASSERT_EQ(xte.Parse(CNmeaSentence(WithChecksum("$GPXTE,A,A,0.67,L,N,D"))), 1);
    EXPECT_EQ(xte.m_sCrossTrackUnits, "N");
    EXPECT_EQ(xte.Parse(CNmeaSentence(WithStar("$GPXTE,A,A,0.67,L,N,D", "00"))), 0);

    // RMB wants its checksum even when the sentence is short.
    CNmeaRMB rmb;
    EXPECT_EQ(rmb.Parse(CNmeaSentence("$GPRMB,A\r\n")), 0);
    EXPECT_EQ(rmb.GetError(), "RMB, Missing Checksum");
    EXPECT_EQ(rmb.Parse(CNmeaSentence(WithChecksum("$GPRMB,A"))), 1);
}

TEST(NmeaFieldSentences, TimeFieldsAreKeptAsTextAndAsTodaysClockTime)
{
    const CalendarTime now = CalendarTime::Now();
    CNmeaZLZ zlz;
    ASSERT_EQ(zlz.Parse(CNmeaSentence(WithChecksum("$GPZLZ,123456,073456.25,5"))), 1);
    EXPECT_EQ(zlz.m_sLocal, "073456.25");
    EXPECT_EQ(zlz.m_oUtc.Format("%Y%m%d %H%M%S"), now.Format("%Y%m%d") + " 123456");
    EXPECT_EQ(zlz.m_oLocal.Format("%H%M%S"), "073456");

    // A short or empty time field gives the time of parsing.
    CNmeaZFI zfi;
    ASSERT_EQ(zfi.Parse(CNmeaSentence(WithChecksum("$GPZFI,1234,,P1"))), 1);
    EXPECT_EQ(zfi.m_sUtc, "1234");
    EXPECT_LE(std::abs(zfi.m_oUtc.GetTime() - now.GetTime()), 5);
    EXPECT_LE(std::abs(zfi.m_oSecond.GetTime() - now.GetTime()), 5);

    // Only Parse sets the clock times; a failed Parse keeps them and the texts.
    CNmeaGXA gxa;
    ASSERT_EQ(gxa.Parse(CNmeaSentence(WithChecksum("$TRGXA,101500,4916.45,N,12311.12,W,WPT1,12"))), 1);
    EXPECT_EQ(gxa.Parse(CNmeaSentence(WithStar("$TRGXA,111111,4916.45,N,12311.12,W,WPT2,13", "00"))), 0);
    EXPECT_EQ(gxa.m_sTime, "101500");
    gxa.Clear();
    EXPECT_EQ(gxa.m_sTime, "");
    EXPECT_EQ(gxa.m_oTime.Format("%H%M%S"), "101500");
}
