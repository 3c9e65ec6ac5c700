// Worked examples of the sentence kinds, one or more rows per kind: a line
// goes through a fresh parser, and the row says what the parse gives (result,
// error text, description) and what the parser's object of that kind then
// composes. A failed parse must leave the object as it was, so its row
// composes the fresh object.
#include <string>

#include <gtest/gtest.h>

#include "NmeaParser.h"
#include "NmeaText.h"

namespace {

struct Example {
    std::string line;          // framed, with CR LF
    int result;
    const char* error;         // "No Error" after a success
    std::string description;   // after a success; empty after a failure
    std::string composed;      // what the kind's object composes afterwards (talker "--")
};

void Check(const Example& e)
{
    CNmeaParser parser;
    parser.SetSentence(e.line);
    EXPECT_EQ(parser.Parse(), e.result) << e.line;
    EXPECT_EQ(parser.GetError(), e.error) << e.line;
    if (e.result == 1) {
        EXPECT_EQ(parser.GetPlainText(), e.description) << e.line;
    }
    const CNmeaMessage* message = parser.FindMessage(parser.GetSentenceId());
    ASSERT_NE(message, nullptr) << e.line;
    CNmeaSentence out;
    ASSERT_EQ(message->Compose(out), 1);
    EXPECT_EQ(out.GetText(), e.composed) << e.line;
}

const char* const kOk = "No Error";

} // namespace

TEST(NmeaSentenceExamples, WaypointArrivalAndBearing)
{
    const Example examples[] = {
        {"$GPBOD,045.,T,023.,M,DEST,START*01\r\n", 1, kOk,
         "You are bearing 45.00 degrees true (23.00 degrees magnetic).",
         WithChecksum("$--BOD,45.000,T,23.000,M,DEST,START")},
        {"$GPBOD,,T,,M,,*47\r\n", 1, kOk, "You are bearing  0.00 degrees true ( 0.00 degrees magnetic).",
         WithChecksum("$--BOD,0.000,T,0.000,M,,")},
        {"$GPAAM,A,A,0.10,N,WPTNME*43\r\n", 0, "AAM, Invalid Checksum", "",
         WithChecksum("$--AAM,,,0.000,N,")},
        // Without "*" the CR LF belong to the last field.
        {"$GPAAM,A,A,0.10,N,WPTNME\r\n", 1, kOk,
         "Way point arrival alarm: \nIs entered in Arrival Circle: Yes \nIs perpendicular: Yes \nCircle radius: "
         "0.100000 and Waypoind ID is WPTNME\r\n",
         WithChecksum("$--AAM,A,A,0.100,N,WPTNME\r\n")},
        {WithChecksum("$GPAAM,V,X,1.5,N,WP1"), 1, kOk,
         "Way point arrival alarm: \nIs entered in Arrival Circle: No \nIs perpendicular: Unknown \nCircle radius: "
         "1.500000 and Waypoind ID is WP1",
         WithChecksum("$--AAM,V,,1.500,N,WP1")},
        {"$GPAPB,A,A,0.10,R,N,V,V,011,M,DEST,011,M,011,M*82\r\n", 0, "APB, Invalid Checksum", "",
         WithChecksum("$--APB,,,0.000,,,,,0.000,,,0.000,,0.000,")},
        {WithChecksum("$GPAPB,A,A,0.10,R,N,V,V,011,M,DEST,011,M,011,M"), 1, kOk, "",
         WithChecksum("$--APB,A,A,0.100,R,N,V,V,11.000,M,DEST,11.000,M,11.000,M")},
        {WithChecksum("$GPAPB,V,V,2.5,X,N,A,A,1,T,D,2,T,3,T"), 1, kOk, "",
         WithChecksum("$--APB,V,V,2.500,,N,A,A,1.000,T,D,2.000,T,3.000,T")},
        {"$GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004*29\r\n", 1, kOk, "",
         WithChecksum("$--BWC,225444,4917.2400,N,12309.5700,W,51.900,T,31.600,M,1.300,N,004")},
        {WithChecksum("$GPBEC,081837,3910.2,N,07447.4,W,213.8,T,219.0,M,4.6,N,DEST"), 1, kOk, "",
         WithChecksum("$--BEC,081837,3910.2000,N,07447.4000,W,213.800,T,219.000,M,4.600,N,DEST")},
        {WithChecksum("$GPBWR,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004"), 1, kOk, "",
         WithChecksum("$--BWR,225444,4917.2400,N,12309.5700,W,51.900,T,31.600,M,1.300,N,004")},
        // Malformed position fields still parse.
        {WithChecksum("$GPBWR,,x,n,y,e,1,T,2,M,3,N,W"), 1, kOk, "",
         WithChecksum("$--BWR,,0000.0000,,00000.0000,,1.000,T,2.000,M,3.000,N,W")},
        {WithChecksum("$GPBWW,097.0,T,103.2,M,POINTB,POINTA"), 1, kOk, "",
         WithChecksum("$--BWW,97.000,T,103.200,M,POINTB,POINTA")},
    };
    for (const Example& e : examples)
        Check(e);
}

TEST(NmeaSentenceExamples, SteeringCrossTrackAndWaypointDistance)
{
    const std::string rmb = "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V";
    const Example examples[] = {
        {"$GPXTE,A,A,0.67,L,N*6F\r\n", 1, kOk, "", WithChecksum("$--XTE,A,A,0.670,L,N")},
        {"$GPXTE,V,V,1.5,l,N\r\n", 1, kOk, "", WithChecksum("$--XTE,V,V,1.500,,N\r\n")},
        {rmb + "*20\r\n", 1, kOk, "",
         WithChecksum("$--RMB,A,0.660,L,003,004,4917.2400,N,12309.5700,W,1.300,52.500,0.500,V")},
        {rmb + "\r\n", 0, "RMB, Missing Checksum", "",
         WithChecksum("$--RMB,,0.000,,,,0000.0000,,00000.0000,,0.000,0.000,0.000,")},
        {rmb + "*21\r\n", 0, "RMB, Invalid Checksum", "",
         WithChecksum("$--RMB,,0.000,,,,0000.0000,,00000.0000,,0.000,0.000,0.000,")},
        // NMEA 2.3 adds a mode letter after the arrival status; a receiver without a route.
        {"$GPRMB,V,,,,,,,,,,,,A,S*0E\r\n", 1, kOk, "",
         WithChecksum("$--RMB,V,0.000,,,,0000.0000,,00000.0000,,0.000,0.000,0.000,A")},
        {WithChecksum("$GPHSC,40.0,T,35.5,M"), 1, kOk, "", WithChecksum("$--HSC,40.000,T,35.500,M")},
        {WithChecksum("$GPWCV,5.2,N,DEST"), 1, kOk, "", WithChecksum("$--WCV,5.200,N,DEST")},
        {"$GPWDC,12.5,N,DEST\r\n", 1, kOk, "", WithChecksum("$--WDC,12.500,N,DEST\r\n")},
        {WithChecksum("$GPWDR,0.8,N,HOME"), 1, kOk, "", WithChecksum("$--WDR,0.800,N,HOME")},
        // The unit letters are written whatever was received.
        {WithChecksum("$GPWNC,200.0,X,370.4,Y,TO,FROM"), 1, kOk, "",
         WithChecksum("$--WNC,200.000,N,370.400,K,TO,FROM")},
        {WithChecksum("$GPXTR,0.25,R,N"), 1, kOk, "", WithChecksum("$--XTR,0.250,R,N")},
        {WithChecksum("$GPXTR,0.25,x,N"), 1, kOk, "", WithChecksum("$--XTR,0.250,,N")},
        {"$GPXTR,0.25,R,N*00\r\n", 0, "XTR, Invalid Checksum", "", WithChecksum("$--XTR,0.000,,N")},
    };
    for (const Example& e : examples)
        Check(e);
}

TEST(NmeaSentenceExamples, EquipmentRadarAndTargets)
{
    const Example examples[] = {
        // Health 00 composes as 0000; the eccentricity 1E5F2 keeps its low 16 bits.
        {WithChecksum("$GPALM,1,1,17,1159,00,1E5F2,4E,16BE,FD5E,A10CAB,B4E5A0,5855F9,6C2B7D,032,000"), 1, kOk, "",
         WithChecksum("$--ALM,1,1,17,1159,0000,E5F2,004E,16BE,FD5E,A10CAB,B4E5A0,5855F9,6C2B7D,0032,0000")},
        {"$GPALM,1,1,17,1159,00,441D,4E,16BE,FD5E,A10CAB,B4E5A0,5855F9,6C2B7D,032,000*00\r\n", 0,
         "ALM, Invalid Checksum", "",
         WithChecksum("$--ALM,0,0,0,0,0000,0000,0000,0000,0000,0000,0000,0000,0000,0000,0000")},
        {"$APASD,anything,at all*00\r\n", 1, kOk, "", WithChecksum("$--ASD")},
        {WithChecksum("$CTFSI,020230,026140,m,5"), 1, kOk, "", WithChecksum("$--FSI,20230.000,26140.000,m,5")},
        {WithChecksum("$CTFSI,1,2,M,70000"), 1, kOk, "", WithChecksum("$--FSI,1.000,2.000,,4464")},
        {WithChecksum("$GPIMA,SEA SPRAY,ABC1234,4917.24,N,12309.57,W,45.0,T,40.5,M,12.5,N"), 1, kOk, "",
         WithChecksum("$--IMA,SEA SPRAY,ABC1234,4917.2400,N,12309.5700,W,45.000,T,40.500,M,12.500,N")},
        {WithChecksum("$RARSD,1.5,45,2.5,90,0,0,0,0,3.2,120.5,6,N,N"), 1, kOk, "",
         WithChecksum("$--RSD,1.500,45.000,2.500,90.000,0.000,0.000,0.000,0.000,3.200,120.500,6.000,N,N")},
        {WithChecksum("$RARSD,,,,,,,,,,,,K,n"), 1, kOk, "",
         WithChecksum("$--RSD,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,K,")},
        {WithChecksum("$CXSFI,1,1,156025,d,156050,e"), 1, kOk, "",
         WithChecksum("$--SFI,1.000,1.000,156025.000,d,156050.000,e,0.000,,0.000,,0.000,,0.000,")},
        {WithChecksum("$GPSTN,5"), 1, kOk, "", WithChecksum("$--STN,5")},
        {WithChecksum("$GPSTN,"), 1, kOk, "", WithChecksum("$--STN,0")},
        {WithChecksum("$RATTM,11,1.5,45.2,T,12.5,180.0,T,0.2,4.5,N,FERRY,T,"), 1, kOk, "",
         WithChecksum("$--TTM,11,1.500,45.200,T,12.500,180.000,T,0.200,4.500,N,FERRY,T,")},
        {WithChecksum("$RATTM,2,,,R,,,R,,,K,,t,R"), 1, kOk, "",
         WithChecksum("$--TTM,2,0.000,0.000,R,0.000,0.000,R,0.000,0.000,K,,,R")},
    };
    for (const Example& e : examples)
        Check(e);
}

TEST(NmeaSentenceExamples, ProprietarySentences)
{
    const std::string pgrme = "$PGRME,15.0,M,45.0,M,25.0,M*1C\r\n";
    const Example examples[] = {
        {pgrme, 1, kOk, "", pgrme},
        // Any checksum, or none, is accepted; composing gives the sentence a fresh one.
        {"$PGRME,15.0,M,45.0,M,25.0,M*00\r\n", 1, kOk, "", pgrme},
        {"$PGRME,15.0,M,45.0,M,25.0,M\r\n", 1, kOk, "", pgrme},
        {"$PGRMZ,2282,f,3*21\r\n", 1, kOk, "", "$PGRMZ,2282,f,3*21\r\n"},
        {"$P\r\n", 1, kOk, "", WithChecksum("$P")},
    };
    for (const Example& e : examples)
        Check(e);

    CNmeaParser parser;
    parser.SetSentence(pgrme);
    ASSERT_EQ(parser.Parse(), 1);
    EXPECT_EQ(parser.GetSentenceId(), "P");
    EXPECT_EQ(parser.GetLastMnemonic(), "P");
    EXPECT_EQ(parser.GetTalkerId(), "PG");
    EXPECT_EQ(parser.GetTalkerDescription(), "Unknown - PG");
}

TEST(NmeaSentenceExamples, RadioNavigation)
{
    const Example examples[] = {
        // A fix data basis of 4 reads 0 and composes as an empty field; field 15 may hold anything.
        {WithChecksum("$DEDCN,1,RA,12.5,A,GB,34.2,V,PC,50.1,A,A,V,A,0.2,X,4"), 1, kOk, "",
         WithChecksum("$--DCN,1,RA,12.500,A,GB,34.200,V,PC,50.100,A,A,V,A,0.200,N,")},
        {WithChecksum("$DEDCN,1,,,,,,,,,,,,,,,2"), 1, kOk, "",
         WithChecksum("$--DCN,1,,0.000,,,0.000,,,0.000,,,,,0.000,N,2")},
        // Signal status letters: "S" 4, anything else not listed 0.
        {WithChecksum("$LCGLC,9960,1.5,A,2.5,B,3.5,C,4.5,S,5.5,s,6.5,AB"), 1, kOk, "",
         WithChecksum("$--GLC,9960,1.500,A,2.500,B,3.500,C,4.500,S,5.500,,6.500,")},
        {WithChecksum("$LCLCD,9960,1,2,3,4,5,6,7,8,9,10,11,12"), 1, kOk, "",
         WithChecksum("$--LCD,9960,1,2,3,4,5,6,7,8,9,10,11,12")},
        // Time differences stay as received, blanks included.
        {WithChecksum("$LCGTD, 12.5 ,2,,4.0,x"), 1, kOk, "", WithChecksum("$--GTD, 12.5 ,2,,4.0,x")},
        // The satellite number keeps its low 16 bits.
        {WithChecksum("$TRGXA,143015,4916.45,N,12311.12,W,WPT1,70000"), 1, kOk, "",
         WithChecksum("$--GXA,143015,4916.4500,N,12311.1200,W,WPT1,4464")},
        // The checksum is the field after the "*": the fields a short sentence lacks read empty.
        {WithChecksum("$OMOLN,AB,12,34"), 1, kOk, "", WithChecksum("$--OLN,AB,12,34,,0,0,,0,0")},
        {WithChecksum("$LCRMA,A,4916.45,N,12311.12,W,1.5,2.5,5.5,45.0,3.1,E"), 1, kOk, "",
         WithChecksum("$--RMA,A,4916.4500,N,12311.1200,W,1.500,2.500,5.500,45.000,3.100,E")},
        {"$LCRMA,A,4916.45,N,12311.12,W,1.5,2.5,5.5,45.0,3.1,E\r\n", 0, "RMA, Missing Checksum", "",
         WithChecksum("$--RMA,,0000.0000,,00000.0000,,0.000,0.000,0.000,0.000,0.000,")},
        {WithChecksum("$TRTEP,5,D"), 1, kOk, "TRANSIT satellite predicted elevation is   5.00 degrees.",
         WithChecksum("$--TEP,5.000,D")},
        {"$TRTEP,5,D*00\r\n", 0, "TEP, Invalid Checksum", "", WithChecksum("$--TEP,0.000,D")},
        {WithChecksum("$TRTRF,143015,210416,4916.45,N,12311.12,W,30.5,3,20,1.5,23,A"), 1, kOk, "",
         WithChecksum("$--TRF,143015,210416,4916.4500,N,12311.1200,W,30.500,3.000,20.000,1.500,23.000,A")},
    };
    for (const Example& e : examples)
        Check(e);
}

TEST(NmeaSentenceExamples, WaypointFixes)
{
    const std::string where = " located at Latitude 49 16.45000 North, Longitude 123 11.12000 West.";
    const Example examples[] = {
        {WithChecksum("$GPGLA,143015,4916.45,N,12311.12,W,WPT1"), 1, kOk,
         "At 02:30.15 PM, you were at waypoint WPT1" + where,
         WithChecksum("$--GLA,143015,4916.4500,N,12311.1200,W,WPT1")},
        {WithChecksum("$GPGXF,000510,4916.45,N,12311.12,W,"), 1, kOk, "At 12:05.10 AM, you were at waypoint " + where,
         WithChecksum("$--GXF,000510,4916.4500,N,12311.1200,W,")},
        // Without "*" the CR LF belong to the waypoint.
        {"$GPGDA,143015,4916.45,N,12311.12,W,WPT1\r\n", 1, kOk,
         "At 02:30.15 PM, you were at waypoint WPT1\r\n" + where,
         WithChecksum("$--GDA,143015,4916.4500,N,12311.1200,W,WPT1\r\n")},
        {"$GPGLA,143015,4916.45,N,12311.12,W,WPT1*00\r\n", 0, "GLA, Invalid Checksum", "",
         WithChecksum("$--GLA,,0000.0000,,00000.0000,,")},
    };
    for (const Example& e : examples)
        Check(e);

    // Every kind of the family reads the same fields and describes alike.
    for (const char* kind : {"GDA", "GDF", "GDP", "GLA", "GLF", "GLP", "GOA", "GOF", "GOP", "GXF", "GXP"}) {
        CNmeaParser parser;
        parser.SetSentence(WithChecksum(std::string("$GP") + kind + ",143015,4916.45,N,12311.12,W,WPT1"));
        ASSERT_EQ(parser.Parse(), 1) << kind;
        EXPECT_EQ(parser.GetLastMnemonic(), kind);
        EXPECT_EQ(parser.GetPlainText(), "At 02:30.15 PM, you were at waypoint WPT1" + where) << kind;
    }
}

TEST(NmeaSentenceExamples, VesselMotion)
{
    const Example examples[] = {
        {WithChecksum("$HCHCC,45"), 1, kOk, "The compass heading is  45.00 degrees.", WithChecksum("$--HCC,45.000")},
        {WithChecksum("$HCHCC,359.999"), 1, kOk, "The compass heading is 360.00 degrees.",
         WithChecksum("$--HCC,359.999")},
        {WithChecksum("$HEROT,-3.5,A"), 1, kOk, "The bow is turning to Port at a rate of  3.5 degrees per minute.",
         WithChecksum("$--ROT,-3.500,A")},
        {WithChecksum("$HEROT,12.5,V"), 1, kOk,
         "The bow is turning to Starboard at a rate of 12.5 degrees per minute. However, this data is not valid.",
         WithChecksum("$--ROT,12.500,V")},
        {WithChecksum("$HEROT,0,"), 1, kOk,
         "The bow is turning to Starboard at a rate of  0.0 degrees per minute. However, this data cannot be "
         "confirmed.",
         WithChecksum("$--ROT,0.000,")},
        // The status field absent: the checksum is not taken for it.
        {WithChecksum("$HEROT,1.5"), 1, kOk,
         "The bow is turning to Starboard at a rate of  1.5 degrees per minute. However, this data cannot be "
         "confirmed.",
         WithChecksum("$--ROT,1.500,")},
        {"$HEROT,1.5,A*00\r\n", 0, "ROT, Invalid Checksum", "", WithChecksum("$--ROT,0.000,")},
        // Reference letters: "R" reads 4, "X" 0.
        {WithChecksum("$RAOSD,45.5,A,50.2,R,12.5,X,10.0,0.5,N"), 1, kOk, "",
         WithChecksum("$--OSD,45.500,A,50.200,R,12.500,,10.000,0.500,N")},
        {WithChecksum("$ERRPM,E,2,1500.5,80,A"), 1, kOk, "", WithChecksum("$--RPM,E,2,1500.500,80.000,A")},
        {WithChecksum("$AGRSA,5.5,A,-4.5,V"), 1, kOk, "", WithChecksum("$--RSA,5.500,A,-4.500,V")},
        {WithChecksum("$VDVBW,12.5,0.5,A,12.0,0.2,V"), 1, kOk, "",
         WithChecksum("$--VBW,12.500,0.500,A,12.000,0.200,V")},
        {WithChecksum("$VDVDR,45,T,40,M,1.5,N"), 1, kOk, "", WithChecksum("$--VDR,45.000,T,40.000,M,1.500,N")},
        // The unit letters are not read; composing writes the right ones.
        {WithChecksum("$VWVHW,10,X,20,Y,5.5,Z,10.2,Q"), 1, kOk, "",
         WithChecksum("$--VHW,10.000,T,20.000,M,5.500,N,10.200,K")},
        {WithChecksum("$VWVLW,1024.5,N,12.5,N"), 1, kOk, "", WithChecksum("$--VLW,1024.500,N,12.500,N")},
        {WithChecksum("$VWVPW,"), 1, kOk, "", WithChecksum("$--VPW,0.000,N,0.000,M")},
    };
    for (const Example& e : examples)
        Check(e);
}

TEST(NmeaSentenceExamples, EnvironmentAndDepth)
{
    const Example examples[] = {
        {WithChecksum("$SDDBT,12.5,x,3.8,y,2.1,z"), 1, kOk, "", WithChecksum("$--DBT,12.500,f,3.800,M,2.100,F")},
        {WithChecksum("$SDDPT,3.8,-0.5"), 1, kOk, "", WithChecksum("$--DPT,3.800,-0.500")},
        {WithChecksum("$WIMHU,65.5,12.5,8.2,C"), 1, kOk, "", WithChecksum("$--MHU,65.500,12.500,8.200,C")},
        {WithChecksum("$WIMTA,23.5,C"), 1, kOk, "The air temperature is 23.5 C.", WithChecksum("$--MTA,23.500,C")},
        {WithChecksum("$WIMTA,5,C"), 1, kOk, "The air temperature is 5.0 C.", WithChecksum("$--MTA,5.000,C")},
        {WithChecksum("$WIMTA,23.5,"), 1, kOk, "The air temperature is 23.5 .", WithChecksum("$--MTA,23.500,")},
        {WithChecksum("$YCMTW,-1.26,C"), 1, kOk, "The water temperature is -1.3 C.",
         WithChecksum("$--MTW,-1.260,C")},
        {"$YCMTW,-1.26,C*00\r\n", 0, "MTW, Invalid Checksum", "", WithChecksum("$--MTW,0.000,")},
        {WithChecksum("$WIMWV,214.8,R,0.1,K,A"), 1, kOk, "", WithChecksum("$--MWV,214.800,R,0.100,K,A")},
        {WithChecksum("$WIVWE,85"), 1, kOk, "", WithChecksum("$--VWE,85")},
        // XDR: every group with a value field, an empty value read as 0; a
        // type letter not listed reads 0.
        {WithChecksum("$IIXDR,C,19.5,C,ENGINE,P,1.02,B,BARO"), 1, kOk, "",
         WithChecksum("$--XDR,C,19.500,C,ENGINE,P,1.020,B,BARO")},
        {WithChecksum("$IIXDR,C,,C,T1,P,1.0,B,T2"), 1, kOk, "", WithChecksum("$--XDR,C,0.000,C,T1,P,1.000,B,T2")},
        {WithChecksum("$IIXDR,X,7,U,T1"), 1, kOk, "", WithChecksum("$--XDR,,7.000,U,T1")},
        // An incomplete last group ends at the checksum.
        {WithChecksum("$IIXDR,C,19.5,C,T1,P"), 1, kOk, "", WithChecksum("$--XDR,C,19.500,C,T1")},
        {"$IIXDR,C,19.5,C,T1\r\n", 1, kOk, "", WithChecksum("$--XDR,C,19.500,C,T1\r\n")},
        {"$IIXDR,C,19.5,C,T1*00\r\n", 0, "XDR, Invalid Checksum", "", WithChecksum("$--XDR")},
    };
    for (const Example& e : examples)
        Check(e);
}

TEST(NmeaSentenceExamples, TimesOfDay)
{
    const Example examples[] = {
        {WithChecksum("$GPZLZ,123456,073456,5"), 1, kOk, "", WithChecksum("$--ZLZ,123456,073456,5")},
        {WithChecksum("$GPZLZ,123456,073456,+3"), 1, kOk, "", WithChecksum("$--ZLZ,123456,073456,3")},
        {WithChecksum("$GPZLZ,123456,073456,-5"), 1, kOk, "", WithChecksum("$--ZLZ,123456,073456,-5")},
        {WithChecksum("$GPZZU,235959.50"), 1, kOk, "", WithChecksum("$--ZZU,235959.50")},
        {WithChecksum("$GPZZU"), 1, kOk, "", WithChecksum("$--ZZU,")},
        {WithChecksum("$GPZFI,101500,,P1"), 1, kOk, "", WithChecksum("$--ZFI,101500,,P1")},
        {WithChecksum("$GPZPI,101500,1234,P1"), 1, kOk, "", WithChecksum("$--ZPI,101500,1234,P1")},
        {WithChecksum("$GPZTA,101500,121500,P1"), 1, kOk, "", WithChecksum("$--ZTA,101500,121500,P1")},
        {WithChecksum("$GPZTE,101500,121500,P1"), 1, kOk, "", WithChecksum("$--ZTE,101500,121500,P1")},
        {WithChecksum("$GPZTI,101500,121500,P1"), 1, kOk, "", WithChecksum("$--ZTI,101500,121500,P1")},
        {WithChecksum("$GPZWP,101500,121500,P1"), 1, kOk, "", WithChecksum("$--ZWP,101500,121500,P1")},
        {WithChecksum("$GPZTG,101500,003000,DEST"), 1, kOk, "", WithChecksum("$--ZTG,101500,003000,DEST")},
        {WithChecksum("$GPZFO,101500,003000,ORIG"), 1, kOk, "", WithChecksum("$--ZFO,101500,003000,ORIG")},
        {"$GPZLZ,123456,073456,5*00\r\n", 0, "ZLZ, Invalid Checksum", "", WithChecksum("$--ZLZ,,,0")},
    };
    for (const Example& e : examples)
        Check(e);
}
