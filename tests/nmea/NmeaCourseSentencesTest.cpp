#include <string>

#include <gtest/gtest.h>

#include "NmeaCourseSentences.h"
#include "NmeaText.h"

TEST(NmeaVTG, ParsesDescribesAndComposes)
{
    CNmeaVTG vtg;
    ASSERT_EQ(vtg.Parse(CNmeaSentence("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n")), 1);
    EXPECT_DOUBLE_EQ(vtg.m_dTrueTrack, 54.7);
    EXPECT_DOUBLE_EQ(vtg.m_dMagneticTrack, 34.4);
    EXPECT_DOUBLE_EQ(vtg.m_dSpeedKnots, 5.5);
    EXPECT_DOUBLE_EQ(vtg.m_dSpeedKmh, 10.2);
    EXPECT_EQ(vtg.Describe(), "True cource made over ground at 54.700000 degrees \nMagnetic cource made over ground "
                              "34.400000 degrees \nat ground speed in knots 5.500000 and in kmph 10.200000");
    vtg.SetTalker("GP");
    EXPECT_EQ(Composed(vtg), "$GPVTG,54.700,T,34.400,M,5.500,N,10.200,K*78\r\n");

    // NMEA 2.3 adds a mode letter after the "K": ignored.
    ASSERT_EQ(vtg.Parse(CNmeaSentence(WithChecksum("$GNVTG,,T,,M,0.117,N,0.216,K,A"))), 1);
    EXPECT_DOUBLE_EQ(vtg.m_dTrueTrack, 0.0);
    EXPECT_DOUBLE_EQ(vtg.m_dSpeedKmh, 0.216);
}

TEST(NmeaHeadings, DescribeWithSixCharacterNumbers)
{
    CNmeaHDT hdt;
    ASSERT_EQ(hdt.Parse(CNmeaSentence(WithChecksum("$HEHDT,5,T"))), 1);
    EXPECT_EQ(hdt.Describe(), "Your true heading is   5.00 degrees.");

    CNmeaHDM hdm;
    ASSERT_EQ(hdm.Parse(CNmeaSentence(WithChecksum("$HCHDM,45.5,M"))), 1);
    EXPECT_EQ(hdm.Describe(), "The Magnetic heading is  45.50 degrees.");

    CNmeaHDG hdg;
    ASSERT_EQ(hdg.Parse(CNmeaSentence(WithChecksum("$HCHDG,101.1,2.5,W,7.1,E"))), 1);
    EXPECT_DOUBLE_EQ(hdg.m_dHeading, 101.1);
    EXPECT_DOUBLE_EQ(hdg.m_dDeviation, 2.5);
    EXPECT_EQ(hdg.m_nDeviationDirection, 2);
    EXPECT_DOUBLE_EQ(hdg.m_dVariation, 7.1);
    EXPECT_EQ(hdg.m_nVariationDirection, 1);
    EXPECT_EQ(hdg.Describe(), "");
}

TEST(NmeaHeadings, ComposeWithTheirUnitLetters)
{
    CNmeaHDT hdt;
    hdt.SetTalker("GP");
    hdt.m_dHeading = 274.07;
    EXPECT_EQ(Composed(hdt), "$GPHDT,274.070,T*33\r\n");

    CNmeaHDM hdm;
    hdm.SetTalker("HC");
    hdm.m_dHeading = 12.5;
    EXPECT_EQ(Composed(hdm), WithChecksum("$HCHDM,12.500,M"));

    CNmeaHDG hdg;
    hdg.SetTalker("HC");
    hdg.m_dHeading = 1;
    hdg.m_nDeviationDirection = 1;
    hdg.m_nVariationDirection = 2;
    EXPECT_EQ(Composed(hdg), WithChecksum("$HCHDG,1.000,0.000,E,0.000,W"));
}

TEST(NmeaHeadings, UnitLettersAreNeverRead)
{
    CNmeaHDT hdt;
    ASSERT_EQ(hdt.Parse(CNmeaSentence("$GPHDT,90.0,X*00\r\n")), 1);
    EXPECT_DOUBLE_EQ(hdt.m_dHeading, 90.0);
}

TEST(NmeaCourseSentences, AssignCopiesEveryField)
{
    CNmeaVTG vtg;
    ASSERT_EQ(vtg.Parse(CNmeaSentence("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n")), 1);
    CNmeaVTG vtgCopy;
    vtgCopy.Assign(vtg);
    EXPECT_EQ(Composed(vtgCopy), Composed(vtg));

    CNmeaHDT hdt;
    hdt.m_dHeading = 3;
    CNmeaHDT hdtCopy;
    hdtCopy.Assign(hdt);
    EXPECT_EQ(Composed(hdtCopy), Composed(hdt));

    CNmeaHDM hdm;
    hdm.m_dHeading = 4;
    CNmeaHDM hdmCopy;
    hdmCopy.Assign(hdm);
    EXPECT_EQ(Composed(hdmCopy), Composed(hdm));

    CNmeaHDG hdg;
    ASSERT_EQ(hdg.Parse(CNmeaSentence(WithChecksum("$HCHDG,101.1,2.5,W,7.1,E"))), 1);
    CNmeaHDG hdgCopy;
    hdgCopy.Assign(hdg);
    EXPECT_EQ(Composed(hdgCopy), Composed(hdg));
}
