#include <set>
#include <string>

#include <gtest/gtest.h>

#include "NmeaProprietarySentences.h"
#include "NmeaText.h"

namespace {

const std::string kPgrme = "$PGRME,15.0,M,45.0,M,25.0,M*1C\r\n";

} // namespace

TEST(NmeaManufacturerList, FillsOnItsFirstLookUpAndStaysSorted)
{
    CNmeaManufacturerList list;
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Find("GRM"), "Garmin Corporation");
    EXPECT_EQ(list.Count(), 334u);
    EXPECT_EQ(list.Find(std::string("JRC")), "Japan Radio Company, Ltd.");
    EXPECT_EQ(list.Count(), 334u);

    std::set<std::string> codes;
    for (size_t i = 0; i < list.Count(); ++i) {
        const CNmeaManufacturer& m = list.Entry(i);
        EXPECT_EQ(m.GetCode().size(), 3u) << i;
        EXPECT_FALSE(m.GetCompany().empty()) << m.GetCode();
        if (i > 0) {
            EXPECT_LE(list.Entry(i - 1).GetCode(), m.GetCode());
        }
        codes.insert(m.GetCode());
    }
    EXPECT_EQ(codes.size(), 333u);
    EXPECT_EQ(list.Entry(0).GetCode(), "AAR");
    EXPECT_EQ(list.Entry(333).GetCode(), "YAS");

    // Every code is found, within nine comparisons.
    for (const std::string& code : codes) {
        EXPECT_FALSE(list.Find(code).empty()) << code;
        EXPECT_LE(list.LastComparisons(), 9) << code;
    }
}

TEST(NmeaManufacturerList, TheTwoCompaniesOfSrs)
{
    CNmeaManufacturerList list;
    list.Fill();
    size_t first = 0;
    while (first < list.Count() && list.Entry(first).GetCode() != "SRS")
        ++first;
    ASSERT_LT(first + 1, list.Count());
    ASSERT_EQ(list.Entry(first + 1).GetCode(), "SRS");
    EXPECT_NE(list.Entry(first).GetCompany(), list.Entry(first + 1).GetCompany());
    // The search meets the second entry first.
    EXPECT_EQ(list.Find("SRS"), list.Entry(first + 1).GetCompany());
    EXPECT_EQ(list.Find("SRS"), "Scientific Radio Systems, Inc.");
}

TEST(NmeaManufacturerList, UnknownCodesGiveTheEmptyTextWithinTheProbeBudget)
{
    const struct {
        const char* code;
        int maxComparisons;
    } cases[] = {
        {"grm", 170},  // lower case sorts after every code
        {"ZZZ", 170},  // after the last code
        {"GRN", 170},  // between two neighbours
        {"AAA", 9},    // before the first code
        {"", 9},
        {"GRMX", 170}, // longer than a code
    };
    CNmeaManufacturerList list;
    for (const auto& c : cases) {
        EXPECT_EQ(list.Find(c.code), "") << c.code;
        EXPECT_LE(list.LastComparisons(), c.maxComparisons) << c.code;
        EXPECT_GE(list.LastComparisons(), 1) << c.code;
    }
    EXPECT_EQ(list.Find(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(list.Count(), 334u);
}

TEST(NmeaManufacturerList, RemoveAllEmptiesTheListAndTheNextLookUpRefills)
{
    CNmeaManufacturerList list;
    list.Fill();
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0u);
    list.Add(std::make_unique<CNmeaManufacturer>("ZZZ", "Last"));
    list.Add(std::make_unique<CNmeaManufacturer>("AAA", "First"));
    list.Sort();
    EXPECT_EQ(list.Entry(0).GetCode(), "AAA");
    EXPECT_EQ(list.Find("ZZZ"), "Last");
}

TEST(NmeaP, KeepsTheSentenceAndNamesItsManufacturer)
{
    const struct {
        std::string line;
        const char* code;
        const char* company;
    } cases[] = {
        {kPgrme, "GRM", "Garmin Corporation"},
        {WithStar("$PGRME,15.0,M,45.0,M,25.0,M", "00"), "GRM", "Garmin Corporation"}, // wrong checksum
        {"$PGRME,15.0,M,45.0,M,25.0,M\r\n", "GRM", "Garmin Corporation"},             // none
        {WithChecksum("$PMGMWPL,1"), "MGM", "Magellan Corporation"},
        {WithChecksum("$PSTI,030"), "STI", "Sea-Temp Instrument Corporation"},
        {WithChecksum("$PFEC,GPatt"), "FEC", "Furuno Electric Company"},
        {WithChecksum("$PXYZQ,1"), "XYZ", ""},
        {WithChecksum("$PUB,1"), "UB", ""},
        {WithChecksum("$P,1"), "", ""},
    };
    for (const auto& c : cases) {
        CNmeaP p;
        ASSERT_EQ(p.Parse(CNmeaSentence(c.line)), 1) << c.line;
        EXPECT_EQ(p.m_sSentence, c.line);
        EXPECT_EQ(p.m_sCode, c.code) << c.line;
        EXPECT_EQ(p.m_sCompany, c.company) << c.line;
        EXPECT_EQ(p.GetError(), "");
        EXPECT_EQ(p.Describe(), "");
    }
}

TEST(NmeaP, ComposesTheKeptSentenceWithAFreshChecksum)
{
    const struct {
        std::string kept;
        std::string composed;
    } cases[] = {
        {kPgrme, kPgrme},
        {WithStar("$PGRME,15.0,M", "00"), WithChecksum("$PGRME,15.0,M")},
        {"$PGRMZ,2282,f,3\r\n", WithChecksum("$PGRMZ,2282,f,3")},
        {"$PGRMZ,2282,f,3", WithChecksum("$PGRMZ,2282,f,3")},
        {"!PSRF,1*00\r\n", WithChecksum("$PSRF,1")},
        {"", WithChecksum("$P")}, // nothing kept: the bare address
        {"$", WithChecksum("$P")},
    };
    for (const auto& c : cases) {
        CNmeaP p;
        p.m_sSentence = c.kept;
        p.SetTalker("GP"); // proprietary sentences have no talker
        EXPECT_EQ(Composed(p), c.composed) << c.kept;
    }
}

TEST(NmeaP, ClearKeepsTheCompanyAndAssignCopiesOnlyTheText)
{
    CNmeaP p;
    ASSERT_EQ(p.Parse(CNmeaSentence(kPgrme)), 1);
    CNmeaP copy;
    copy.Assign(p);
    EXPECT_EQ(copy.m_sSentence, kPgrme);
    EXPECT_EQ(copy.m_sCode, "");
    EXPECT_EQ(copy.m_sCompany, "");
    EXPECT_EQ(copy.m_oManufacturers.Count(), 0u);

    p.Clear();
    EXPECT_EQ(p.m_sSentence, "");
    EXPECT_EQ(p.m_sCode, "");
    EXPECT_EQ(p.m_sCompany, "Garmin Corporation");
}
