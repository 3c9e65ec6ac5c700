#include <string>

#include <gtest/gtest.h>

#include "NmeaSentence.h"
#include "NmeaSamples.h"
#include "NmeaText.h"

namespace {


// The text a sentence gets from one appender call on an empty sentence.
template <typename F>
std::string Appended(F append)
{
    CNmeaSentence s;
    append(s);
    return s.GetText();
}

} // namespace

TEST(NmeaSentence, SplitsWaypointSentenceIntoFields)
{
    CNmeaSentence s(kWpl);
    EXPECT_EQ(s.FieldText(0), "GPWPL");
    EXPECT_EQ(s.FieldText(1), "4807.038");
    EXPECT_EQ(s.FieldText(5), "WPTNME");
    EXPECT_EQ(s.FieldText(6), "5C\r\n");
    EXPECT_EQ(s.FieldText(7), "");
    EXPECT_EQ(s.FieldText(-1), "");
    EXPECT_EQ(s.CountFields(), 5);
    EXPECT_EQ(s.ComputeChecksum(), 0x5C);
    EXPECT_EQ(s.ChecksumState(6), CHECKSUM_GOOD);
    EXPECT_DOUBLE_EQ(s.ReadDouble(3), 1131.0);
    EXPECT_EQ(s.ReadNorthSouth(2), 1);
    EXPECT_EQ(s.ReadEastWest(4), 1);
}

TEST(NmeaSentence, FieldsCanBeReadInAnyOrder)
{
    CNmeaSentence s("$GPXXX,a,b,c,d*00");
    EXPECT_EQ(s.FieldText(4), "d");
    EXPECT_EQ(s.FieldText(1), "a");
    EXPECT_EQ(s.FieldText(5), "00");
    s.AssignText("$GPYYY,x");
    EXPECT_EQ(s.FieldText(1), "x");
    EXPECT_EQ(s.FieldText(4), "");
    EXPECT_EQ(s.CountFields(), 1);
}

TEST(NmeaSentence, ChecksumStates)
{
    const struct {
        std::string text;
        int field;
        NmeaChecksumState state;
    } cases[] = {
        {"$GPWPL,4807.038,N,01131.000,E,WPTNME*5c\r\n", 6, CHECKSUM_GOOD}, // lower-case digits
        {"!GPWPL,4807.038,N,01131.000,E,WPTNME*5C\r\n", 6, CHECKSUM_GOOD}, // "!" frames alike
        {"$GPWPL,4807.038,N,01131.000,E,WPTNME*5D\r\n", 6, CHECKSUM_BAD},
        {"$GPWPL,4807.038,N,01131.000,E,WPTNME\r\n", 6, CHECKSUM_MISSING}, // no "*"
        {"$GPWPL,4807.038,N,01131.000,E,WPTNME*", 6, CHECKSUM_MISSING},     // nothing after "*"
        {"$GPWPL,4807.038,N,01131.000,E,WPTNME*\r\n", 6, CHECKSUM_BAD},     // CR LF reads 0
        {"$GPWPL,4807.038,N,01131.000,E,WPTNME*zz", 6, CHECKSUM_BAD},       // no digit reads 0
        {"$AA*zz", 1, CHECKSUM_GOOD},                                       // computed checksum is 0
        {"$AA*\r\n", 1, CHECKSUM_GOOD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNmeaSentence(c.text).ChecksumState(c.field), c.state) << c.text;
}

TEST(NmeaSentence, ChecksumCoversIndexOneUpToStarOrLineEnd)
{
    EXPECT_EQ(CNmeaSentence("").ComputeChecksum(), 0);
    EXPECT_EQ(CNmeaSentence("$").ComputeChecksum(), 0);
    EXPECT_EQ(CNmeaSentence("XA").ComputeChecksum(), 'A');
    EXPECT_EQ(CNmeaSentence("$AB\r\nCD").ComputeChecksum(), 'A' ^ 'B');
    EXPECT_EQ(CNmeaSentence("$AB\nCD").ComputeChecksum(), 'A' ^ 'B');
}

TEST(NmeaSentence, AppendChecksumTwiceRepeatsTheSameDigits)
{
    CNmeaSentence s("$GPWPL,4807.038,N,01131.000,E,WPTNME");
    s.AppendChecksum();
    EXPECT_EQ(s.GetText(), kWpl);
    s.AppendChecksum();
    EXPECT_EQ(s.GetText(), kWpl + "*5C\r\n");
}

TEST(NmeaSentence, LetterReadersCompareTheWholeField)
{
    CNmeaSentence s("$GPXXX,A,V,a,AA,N,S,E,W,L,R,B,M,W,R,P,Q,,d,|,x,z,A,C,V,T,G,A\r\n");
    EXPECT_EQ(s.ReadStatus(1), 1);
    EXPECT_EQ(s.ReadStatus(2), 2);
    EXPECT_EQ(s.ReadStatus(3), 0);
    EXPECT_EQ(s.ReadStatus(4), 0);
    EXPECT_EQ(s.ReadNorthSouth(5), 1);
    EXPECT_EQ(s.ReadNorthSouth(6), 2);
    EXPECT_EQ(s.ReadNorthSouth(7), 0);
    EXPECT_EQ(s.ReadEastWest(7), 1);
    EXPECT_EQ(s.ReadEastWest(8), 2);
    EXPECT_EQ(s.ReadLeftRight(9), 1);
    EXPECT_EQ(s.ReadLeftRight(10), 2);
    for (int f = 11, code = 1; f <= 15; ++f, ++code)
        EXPECT_EQ(s.ReadReference(f), code) << f;
    EXPECT_EQ(s.ReadReference(16), 0);
    EXPECT_EQ(s.ReadStatus(17), 0); // empty
    EXPECT_EQ(s.ReadMode(18), 'd');
    EXPECT_EQ(s.ReadMode(19), '|');
    EXPECT_EQ(s.ReadMode(20), 'x');
    EXPECT_EQ(s.ReadMode(21), 0);
    EXPECT_EQ(s.ReadTransducerType(22), 'A');
    EXPECT_EQ(s.ReadTransducerType(23), 'C');
    EXPECT_EQ(s.ReadTransducerType(24), 'V');
    EXPECT_EQ(s.ReadTransducerType(25), 'T');
    EXPECT_EQ(s.ReadTransducerType(26), 0);
    // Without a checksum the last field carries CR LF, so its letter reads 0.
    EXPECT_EQ(s.ReadStatus(27), 0);
}

TEST(NmeaSentence, NumberReaders)
{
    CNmeaSentence s("$GPXXX,12.5,-7,abc,,99999999999,3.9*00");
    EXPECT_DOUBLE_EQ(s.ReadDouble(1), 12.5);
    EXPECT_EQ(s.ReadInt(2), -7);
    EXPECT_DOUBLE_EQ(s.ReadDouble(3), 0.0);
    EXPECT_EQ(s.ReadInt(4), 0);
    EXPECT_EQ(s.ReadInt(5), 2147483647);
    EXPECT_EQ(s.ReadInt(6), 3);
    EXPECT_DOUBLE_EQ(s.ReadDouble(6), 3.9);
    EXPECT_DOUBLE_EQ(s.ReadDouble(40), 0.0);
}

TEST(NmeaSentence, AppendersWriteExactTexts)
{
    const struct {
        std::string expected;
        std::string actual;
    } cases[] = {
        {",1.000", Appended([](CNmeaSentence& s) { s.AppendDouble(1.0); })},
        {",-0.500", Appended([](CNmeaSentence& s) { s.AppendDouble(-0.5); })},
        {",-5", Appended([](CNmeaSentence& s) { s.AppendInt(-5); })},
        {",", Appended([](CNmeaSentence& s) { s.AppendMode(0); })},
        {",", Appended([](CNmeaSentence& s) { s.AppendStatus(3); })},
        {",A", Appended([](CNmeaSentence& s) { s.AppendStatus(1); })},
        {",V", Appended([](CNmeaSentence& s) { s.AppendStatus(2); })},
        {",N", Appended([](CNmeaSentence& s) { s.AppendNorthSouth(1); })},
        {",S", Appended([](CNmeaSentence& s) { s.AppendNorthSouth(2); })},
        {",", Appended([](CNmeaSentence& s) { s.AppendNorthSouth(0); })},
        {",E", Appended([](CNmeaSentence& s) { s.AppendEastWest(1); })},
        {",W", Appended([](CNmeaSentence& s) { s.AppendEastWest(2); })},
        {",d", Appended([](CNmeaSentence& s) { s.AppendMode('d'); })},
        {",", Appended([](CNmeaSentence& s) { s.AppendMode('A'); })},
        {",T", Appended([](CNmeaSentence& s) { s.AppendTransducerType('T'); })},
        {",", Appended([](CNmeaSentence& s) { s.AppendTransducerType('d'); })},
        {",", Appended([](CNmeaSentence& s) { s.AppendTransducerType(0); })},
        {",", Appended([](CNmeaSentence& s) { s.AppendText(""); })},
        {",a b", Appended([](CNmeaSentence& s) { s.AppendText("a b"); })},
        {",1,2", Appended([](CNmeaSentence& s) { s.AppendInt(1).AppendInt(2); })},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(NmeaSentence, AppendDoubleWritesTheWholeValue)
{
    CNmeaSentence s;
    s.AppendDouble(1e300);
    EXPECT_EQ(s.GetText().size(), 1u + 301u + 4u);
    EXPECT_EQ(s.GetText().substr(s.GetText().size() - 4), ".000");
}

TEST(NmeaSentence, ReadTimeIsTodayWithTheFieldsClock)
{
    CNmeaSentence s("$GPXXX,123456.78,1234,,235959,240000*00");
    const CalendarTime now = CalendarTime::Now();
    const CalendarTime t = s.ReadTime(1);
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.Format("%H%M%S"), "123456");
    EXPECT_EQ(t.GetYear(), now.GetYear());
    EXPECT_EQ(t.GetMonth(), now.GetMonth());
    EXPECT_EQ(t.GetDay(), now.GetDay());

    for (int field : {2, 3}) { // too short or empty: the current time
        const CalendarTime c = s.ReadTime(field);
        ASSERT_TRUE(c.IsValid());
        EXPECT_LE(c.GetTime() - now.GetTime(), 2);
    }

    // The time composes back to the same six digits.
    CNmeaSentence out;
    out.AppendTime(s.ReadTime(4));
    EXPECT_EQ(out.GetText(), ",235959");

    // Hour 24 carries into the next day instead of being rejected.
    const CalendarTime carried = s.ReadTime(5);
    ASSERT_TRUE(carried.IsValid());
    EXPECT_EQ(carried.Format("%H%M%S"), "000000");
    EXPECT_GT(carried.GetTime(), s.ReadTime(4).GetTime());
}

TEST(NmeaSentence, HexHelpers)
{
    EXPECT_EQ(NmeaHexText(0x5C), "005C");
    EXPECT_EQ(NmeaHexText(0x12345), "12345");
    EXPECT_EQ(NmeaHexValue("7F\r\n"), 127u);
    EXPECT_EQ(NmeaHexValue("7f"), 127u);
    EXPECT_EQ(NmeaHexValue("zz"), 0u);
}

TEST(NmeaSentence, AssignReplacesTheText)
{
    CNmeaSentence a(kWpl);
    ASSERT_EQ(a.FieldText(5), "WPTNME");
    CNmeaSentence b("$GPABC,1");
    a.AssignSentence(b);
    EXPECT_EQ(a.GetText(), "$GPABC,1");
    EXPECT_EQ(a.FieldText(5), "");
    EXPECT_EQ(a.FieldText(1), "1");
    a = CNmeaSentence(kWpl);
    EXPECT_EQ(a.FieldText(5), "WPTNME");
}

TEST(NmeaSentence, HostileTextNeverBreaksAReader)
{
    std::string withNul = "$GPXXX,ab";
    withNul += '\0';
    withNul += "cd,ef*00";
    const std::string texts[] = {
        "",
        "$",
        "*",
        ",",
        withNul,
        "$GP" + std::string(10000, ','),
        "$GPXXX," + std::string(1 << 20, '9') + ",N*00",
        "$GPXXX," + std::string(1 << 20, 'x'),
        std::string(5000, '*'),
    };
    for (const auto& text : texts) {
        CNmeaSentence s(text);
        for (int field : {-5, 0, 1, 2, 3, 5000, 10001, 20000}) {
            (void)s.FieldText(field);
            (void)s.ReadDouble(field);
            (void)s.ReadInt(field);
            (void)s.ReadStatus(field);
            (void)s.ReadTime(field);
            (void)s.ChecksumState(field);
        }
        (void)s.CountFields();
        (void)s.ComputeChecksum();
    }

    CNmeaSentence nul(withNul);
    EXPECT_EQ(nul.FieldText(1), "ab"); // a field ends at the NUL
    EXPECT_EQ(nul.FieldText(2), "ef");
    CNmeaSentence commas("$GP" + std::string(10000, ','));
    EXPECT_EQ(commas.CountFields(), 10000);
    EXPECT_EQ(commas.FieldText(9999), "");
    CNmeaSentence big("$GPXXX," + std::string(1 << 20, '9') + ",N*00");
    EXPECT_EQ(big.FieldText(1).size(), size_t(1) << 20);
    EXPECT_EQ(big.ReadInt(1), 2147483647);
    EXPECT_EQ(big.ReadNorthSouth(2), 1);
}

TEST(NmeaDataFields, FieldsAtOrBeyondTheChecksumReadEmpty)
{
    CNmeaSentence s("$GPXXX,1,2*3C\r\n");
    CNmeaDataFields f(s);
    EXPECT_EQ(f.Count(), 2);
    EXPECT_EQ(f.ReadInt(2), 2);
    EXPECT_EQ(f.ReadInt(3), 0); // the checksum field
    EXPECT_EQ(f.FieldText(3), "");
    EXPECT_EQ(f.ReadInt(9), 0);
    EXPECT_EQ(s.ReadInt(3), 3); // the sentence itself still reads it
}
