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
    const char* description;   // after a success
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
        {"$GPAAM,A,A,0.10,N,WPTNME*43\r\n", 0, "AAM, Invalid Checksum", nullptr,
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
        {"$GPAPB,A,A,0.10,R,N,V,V,011,M,DEST,011,M,011,M*82\r\n", 0, "APB, Invalid Checksum", nullptr,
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
        {rmb + "\r\n", 0, "RMB, Missing Checksum", nullptr,
         WithChecksum("$--RMB,,0.000,,,,0000.0000,,00000.0000,,0.000,0.000,0.000,")},
        {rmb + "*21\r\n", 0, "RMB, Invalid Checksum", nullptr,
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
        {"$GPXTR,0.25,R,N*00\r\n", 0, "XTR, Invalid Checksum", nullptr, WithChecksum("$--XTR,0.000,,N")},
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
         "ALM, Invalid Checksum", nullptr,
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
