#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NmeaRouteSentences.h"
#include "NmeaSamples.h"
#include "NmeaText.h"

namespace {

const std::string kRte = "$GPRTE,2,1,c,0,PAPA3,DRIVWY,32CEDR,32-29,32BKLD,32-I95,32-US1,BW-32,BW-198*69\r\n";

} // namespace

TEST(NmeaRTE, ParsesARouteAndDescribesIt)
{
    CNmeaRTE rte;
    ASSERT_EQ(rte.Parse(CNmeaSentence(kRte)), 1);
    EXPECT_DOUBLE_EQ(rte.m_dTotalMessages, 2.0);
    EXPECT_DOUBLE_EQ(rte.m_dMessageNumber, 1.0);
    EXPECT_EQ(rte.m_nRouteType, 1);
    EXPECT_EQ(rte.m_sRouteId, "0");
    const std::vector<std::string> waypoints = {"PAPA3",  "DRIVWY", "32CEDR", "32-29", "32BKLD",
                                                "32-I95", "32-US1", "BW-32",  "BW-198"};
    EXPECT_EQ(rte.m_asWaypoints, waypoints);
    EXPECT_EQ(rte.Describe(), "Routes. Total No of Messages: 2.000000 Message No: 1.000000 Active Route Name: 0 "
                              "Waypoints: PAPA3 DRIVWY 32CEDR 32-29 32BKLD 32-I95 32-US1 BW-32 BW-198");
    rte.SetTalker("GP");
    EXPECT_EQ(Composed(rte), WithChecksum("$GPRTE,2.000,1.000,c,0,PAPA3,DRIVWY,32CEDR,32-29,32BKLD,32-I95,32-US1,"
                                          "BW-32,BW-198"));
}

TEST(NmeaRTE, EachParseHoldsOnlyItsOwnWaypoints)
{
    const struct {
        std::string line;
        std::vector<std::string> waypoints;
        int type;
    } cases[] = {
        {WithChecksum("$GPRTE,1,1,w,R1,ONE"), {"ONE"}, 2},
        {WithChecksum("$GPRTE,1,1,c,"), {}, 1},                       // four data fields: none
        {WithChecksum("$GPRTE,1,1,C,R"), {}, 0},                      // only "c" and "w" are types
        {"$GPRTE,1,1,c,R,A,B\r\n", {"A", "B\r\n"}, 1},                // no "*": the last name runs to the end
    };
    CNmeaRTE rte;
    ASSERT_EQ(rte.Parse(CNmeaSentence(kRte)), 1);
    for (const auto& c : cases) {
        ASSERT_EQ(rte.Parse(CNmeaSentence(c.line)), 1) << c.line;
        EXPECT_EQ(rte.m_asWaypoints, c.waypoints) << c.line;
        EXPECT_EQ(rte.m_nRouteType, c.type) << c.line;
    }
}

TEST(NmeaRTE, TestsItsChecksum)
{
    CNmeaRTE rte;
    ASSERT_EQ(rte.Parse(CNmeaSentence(kRte)), 1);
    EXPECT_EQ(rte.Parse(CNmeaSentence("$GPRTE,1,1,w,R1,ONE*00\r\n")), 0);
    EXPECT_EQ(rte.GetError(), "RTE, Invalid Checksum");
    EXPECT_EQ(rte.m_asWaypoints.size(), 9u); // kept
    EXPECT_EQ(rte.m_sRouteId, "0");
}

TEST(NmeaRTE, FreshRouteComposesEmpty)
{
    CNmeaRTE rte;
    rte.SetTalker("GP");
    EXPECT_EQ(Composed(rte), "$GPRTE,0.000,0.000,,*54\r\n");
}

TEST(NmeaWPL, ParsesDescribesComposesAndAssigns)
{
    CNmeaWPL wpl;
    ASSERT_EQ(wpl.Parse(CNmeaSentence(kWpl)), 1);
    EXPECT_EQ(wpl.m_sName, "WPTNME");
    EXPECT_EQ(wpl.Describe(), "Way point location at Latitude 48  7.03800 North, Longitude 11 31.00000 East.");
    wpl.SetTalker("GP");
    EXPECT_EQ(Composed(wpl), WithChecksum("$GPWPL,4807.0380,N,01131.0000,E,WPTNME"));

    CNmeaWPL copy;
    copy.Assign(wpl);
    copy.SetTalker("GP");
    EXPECT_EQ(Composed(copy), Composed(wpl));

    EXPECT_EQ(wpl.Parse(CNmeaSentence("$GPWPL,1.0,S,2.0,W,OTHER*00\r\n")), 0);
    EXPECT_EQ(wpl.GetError(), "WPL, Invalid Checksum");
    EXPECT_EQ(wpl.m_sName, "WPTNME");
}
