// The plain-English descriptions of the 29 described kinds, down to the
// byte: widths, decimals and rounding of the numbers, negative zero, NaN and
// infinities, huge values, empty fields and times that cannot be built.
#include <string>

#include <gtest/gtest.h>

#include "NmeaParser.h"
#include "NmeaText.h"

TEST(NmeaDescriptions, EveryDescribedKindToTheByte)
{
    const struct {
        std::string body; // the sentence without "*hh" and CR LF
        std::string description;
    } cases[] = {
        {"$GPAAM,A,V,0.125,N,WPTNME",
         "Way point arrival alarm: \nIs entered in Arrival Circle: Yes \nIs perpendicular: No \nCircle radius: 0.125000 and Waypoind ID is WPTNME"},
        {"$GPAAM,X,,-1e300,N,",
         "Way point arrival alarm: \nIs entered in Arrival Circle: Unknown \nIs perpendicular: Unknown \nCircle radius: -1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.000000 and Waypoind ID is "},
        {"$GPBOD,2.675,T,-0.0,M,DEST,START",
         "You are bearing  2.67 degrees true (-0.00 degrees magnetic)."},
        {"$GPBOD,nan,T,inf,M,,",
         "You are bearing   nan degrees true (  inf degrees magnetic)."},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
         "At 12:35.19 PM UTC, you were at Latitude 48  7.03800 North, Longitude 11 31.00000 East, based upon a GPS fix, 8 satellites are in use."},
        {"$GPGGA,000000,9959.99999,S,17959.999995,W,2,-5,,,,,,,",
         "At 12:00.00 AM UTC, you were at Latitude 99 59.99999 South, Longitude 179 59.99999 West, based upon a differential GPS fix, -5 satellites are in use."},
        {"$GPGLL,3751.65,S,14507.36,E,225444,A",
         "At 10:54.44 PM UTC, you were at Latitude 37 51.65000 South, Longitude 145  7.36000 East."},
        {"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1",
         "GPS DOP and active sattelites. Operating mode: Automatic Fix Mode: ThreeDimensional \nActive Satellites are: S1:4 S2:5 S3:0 S4:9 S5:12 S6:0 S7:0 S8:24 S9:0 S10:0 S11:0 S12:0 \n\nat Position DOP: 2.500000 Horizontal DOP: 1.300000 Vertical DOP: 2.100000 "},
        {"$GPGSA,X,7,1,2,3,4,5,6,7,8,9,10,11,12,1e20,-0.0000005,nan",
         "GPS DOP and active sattelites. Operating mode: Unknown Fix Mode: Unknown \nActive Satellites are: S1:1 S2:2 S3:3 S4:4 S5:5 S6:6 S7:7 S8:8 S9:9 S10:10 S11:11 S12:12 \n\nat Position DOP: 100000000000000000000.000000 Horizontal DOP: -0.000000 Vertical DOP: nan "},
        {"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00",
         "GPS Sattelite in view.Total No Of Sattelites: 11 \nSatellite No:3 ElevationDegrees: 3 ElevationDegrees: 111 ElevationDegrees: 0\nSatellite No:4 ElevationDegrees: 15 ElevationDegrees: 270 ElevationDegrees: 0\nSatellite No:6 ElevationDegrees: 1 ElevationDegrees: 10 ElevationDegrees: 0\nSatellite No:13 ElevationDegrees: 6 ElevationDegrees: 292 ElevationDegrees: 0\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\n"},
        {"$GPGSV,1,1,02,25,32,097,40,26,10,120",
         "GPS Sattelite in view.Total No Of Sattelites: 2 \nSatellite No:25 ElevationDegrees: 32 ElevationDegrees: 97 ElevationDegrees: 40\nSatellite No:26 ElevationDegrees: 10 ElevationDegrees: 120 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\nSatellite No:0 ElevationDegrees: 0 ElevationDegrees: 0 ElevationDegrees: -1\n"},
        {"$HCHCC,45",
         "The compass heading is  45.00 degrees."},
        {"$HCHCC,-999.995",
         "The compass heading is -1000.00 degrees."},
        {"$HCHDM,235.5,M",
         "The Magnetic heading is 235.50 degrees."},
        {"$HCHDM,1e300,M",
         "The Magnetic heading is 1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.00 degrees."},
        {"$HEHDT,274.07,T",
         "Your true heading is 274.07 degrees."},
        {"$HEHDT,-0.005,T",
         "Your true heading is  -0.01 degrees."},
        {"$WIMTA,23.45,C",
         "The air temperature is 23.4 C."},
        {"$WIMTA,-0.05,",
         "The air temperature is -0.1 ."},
        {"$YCMTW,-1.26,C",
         "The water temperature is -1.3 C."},
        {"$YCMTW,99.95,F",
         "The water temperature is 100.0 F."},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
         "At 12:35.19 PM UTC, you were at Latitude 48  7.03800 North, Longitude 11 31.00000 East, making 22.400000 knots, track made good 84.400000 degrees true."},
        {"$GPRMC,000001,V,0000.0000,N,00000.00001,E,-0.5,1e-7,,,",
         "At 12:00.01 AM UTC, you were at Latitude 0  0.00000 North, Longitude 0  0.00001 East, making -0.500000 knots, track made good 0.000000 degrees true."},
        {"$HEROT,-3.55,A",
         "The bow is turning to Port at a rate of  3.5 degrees per minute."},
        {"$HEROT,99.95,V",
         "The bow is turning to Starboard at a rate of 100.0 degrees per minute. However, this data is not valid."},
        {"$HEROT,nan,",
         "The bow is turning to Starboard at a rate of  nan degrees per minute. However, this data cannot be confirmed."},
        {"$GPRTE,2,1,c,0,PBRCPK,PBRTO,PTELGR,PPLAND",
         "Routes. Total No of Messages: 2.000000 Message No: 1.000000 Active Route Name: 0 Waypoints: PBRCPK PBRTO PTELGR PPLAND"},
        {"$GPRTE,1e10,-1,w,,",
         "Routes. Total No of Messages: 10000000000.000000 Message No: -1.000000 Active Route Name:  Waypoints: "},
        {"$TRTEP,5,D",
         "TRANSIT satellite predicted elevation is   5.00 degrees."},
        {"$TRTEP,-12.345,D",
         "TRANSIT satellite predicted elevation is -12.35 degrees."},
        {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K",
         "True cource made over ground at 54.700000 degrees \nMagnetic cource made over ground 34.400000 degrees \nat ground speed in knots 5.500000 and in kmph 10.200000"},
        {"$GPVTG,-inf,T,,M,0.0000005,N,1e15,K",
         "True cource made over ground at -inf degrees \nMagnetic cource made over ground 0.000000 degrees \nat ground speed in knots 0.000000 and in kmph 1000000000000000.000000"},
        {"$GPWPL,4917.16,N,12310.64,W,003",
         "Way point location at Latitude 49 17.16000 North, Longitude 123 10.64000 West."},
        {"$GPWPL,,,,,",
         "Way point location at Latitude 0  0.00000 South, Longitude 0  0.00000 West."},
        {"$GPZDA,201530.00,04,07,2002,00,00",
         "UTC Date Time and Local Time Zone Offset. Time: 08:15.30 PM UTC Date: Day 4 Month 7 Year 2002 UTC Local hour Deviation: 0 Local Minutes Deviation: 0\n"},
        {"$GPZDA,201530,31,02,1800,-13,99",
         "UTC Date Time and Local Time Zone Offset. Time: 201530 UTC Date: Day 31 Month 2 Year 1800 UTC Local hour Deviation: -13 Local Minutes Deviation: 99\n"},
        {"$GPGLA,143015,4916.45,N,12311.12,W,WPT1",
         "At 02:30.15 PM, you were at waypoint WPT1 located at Latitude 49 16.45000 North, Longitude 123 11.12000 West."},
        {"$GPGDA,000510,0000.001,S,00000.0005,E,",
         "At 12:05.10 AM, you were at waypoint  located at Latitude 0  0.00100 South, Longitude 0  0.00050 East."},
        {"$GPGDF,120000,1,N,1,E,A",
         "At 12:00.00 PM, you were at waypoint A located at Latitude 0  1.00000 North, Longitude 0  1.00000 East."},
        {"$GPGDP,235959,,,,,B",
         "At 11:59.59 PM, you were at waypoint B located at Latitude 0  0.00000 South, Longitude 0  0.00000 West."},
        {"$GPGLF,010203,4916.45,N,12311.12,W,C",
         "At 01:02.03 AM, you were at waypoint C located at Latitude 49 16.45000 North, Longitude 123 11.12000 West."},
        {"$GPGLP,010203,4916.45,N,12311.12,W,D",
         "At 01:02.03 AM, you were at waypoint D located at Latitude 49 16.45000 North, Longitude 123 11.12000 West."},
        {"$GPGOA,010203,4916.45,N,12311.12,W,E",
         "At 01:02.03 AM, you were at waypoint E located at Latitude 49 16.45000 North, Longitude 123 11.12000 West."},
        {"$GPGOF,010203,4916.45,N,12311.12,W,F",
         "At 01:02.03 AM, you were at waypoint F located at Latitude 49 16.45000 North, Longitude 123 11.12000 West."},
        {"$GPGOP,010203,4916.45,N,12311.12,W,G",
         "At 01:02.03 AM, you were at waypoint G located at Latitude 49 16.45000 North, Longitude 123 11.12000 West."},
        {"$GPGXF,010203,4916.45,N,12311.12,W,H",
         "At 01:02.03 AM, you were at waypoint H located at Latitude 49 16.45000 North, Longitude 123 11.12000 West."},
        {"$GPGXP,130000,4916.45,N,12311.12,W,I",
         "At 01:00.00 PM, you were at waypoint I located at Latitude 49 16.45000 North, Longitude 123 11.12000 West."},
    };
    CNmeaParser parser;
    for (const auto& c : cases) {
        parser.SetSentence(WithChecksum(c.body));
        ASSERT_EQ(parser.Parse(), 1) << c.body << parser.GetError();
        EXPECT_EQ(parser.GetPlainText(), c.description) << c.body;
    }
}
