#pragma once
// Re-stamping a played sentence with the current time ("Real Time"): a
// "$GPGGA", "$GPGLL", "$GPRMC" or "$GPZDA" sentence gets the current UTC
// time hhmmss in its time field (RMC also the UTC date ddmmyy, ZDA the day
// and month in two digits and the four-digit year) and a fresh checksum and
// CR LF. Those fields are replaced in the recorded text: every other byte of
// the sentence stays as it was recorded, the address field included, but for
// a ZDA zone field of one digit, which gets its leading zero ("0" "00", "-5"
// "-05"), as the day and month have theirs. A sentence recorded without a
// checksum goes out without one (with CR LF). A sentence that lacks one of
// those fields (the zone fields may be missing), or whose time field is
// empty (a receiver that has no time yet), goes out as recorded.
//
// A re-stamped line (CR LF included) is never longer than 82 characters, or
// than the recorded line where that is already longer: a time with fraction
// digits gets as many as fit. A line that is longer even with a time of
// whole seconds (an RMC recorded with an empty date field gains the date)
// goes out with whole seconds, as long as that makes it. A sentence that
// fails to parse with its sentence class is not re-stamped: a wrong
// checksum, and for RMC also a missing one. A line of more than
// kMaxRestampBytes (terminator included) is not re-stamped either.
//
// A playback re-stamps through a CRecordedFixStamper, which gives every
// sentence of one recorded fix one new time, and every fix its own (below),
// with the fraction digits that every played line of the fix has room for
// (CRecordedFixRoom, over the fix's lines read ahead).
//
// Threads: the free functions work on local objects; any thread. A
// CRecordedFixStamper and a CRecordedFixRoom belong to one playback
// thread.
//
// This code needs no window toolkit.

#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

enum RestampKind : int {
    RESTAMP_GGA = -1,
    RESTAMP_GLL = 0,
    RESTAMP_RMC = 1,
    RESTAMP_ZDA = 2,
};

inline constexpr std::size_t kMaxRestampBytes = 255;
// The most fraction digits read from the clock: its milliseconds.
inline constexpr int kClockFractionDigits = 3;

// Re-stamps text as a sentence of the kind with the UTC time; true when out
// was set (to the text itself when it has no time field to replace), false
// (out unchanged) when the text does not parse as that kind or is longer
// than kMaxRestampBytes.
bool RestampNmeaSentence(std::string_view text, std::string& out, RestampKind kind, std::time_t utc);

// Re-stamps a played line (with its CR LF) by its first six characters,
// compared exactly with the four heads; for any other head, or when
// re-stamping fails, out is not changed.
void RestampByHead(std::string_view line, std::string& out, std::time_t utc);

// The recorded fix that re-stamped sentences are counted to (as
// CRecordedFixStamper tells it, below): whether one was begun, its recorded
// time (trimmed) and the kinds it holds (one bit each).
struct RecordedFixKey {
    bool begun = false;
    std::string time;
    unsigned kinds = 0;

    // Whether a sentence of the kind with the trimmed recorded time begins
    // another fix.
    bool BegunAnewBy(RestampKind kind, std::string_view trimmedTime) const;
    // Counts the sentence to the fix, beginning another where it does.
    void Take(RestampKind kind, std::string_view trimmedTime);
};

// The room of one recorded fix: told the lines a playback is to play (with
// their CR LF), from the fix's first on and in order, until one begins
// another fix, it gives the fewest fraction digits that those of them with
// a new time have room for: the digits their new time can have within
// their bound (above), at most kClockFractionDigits.
class CRecordedFixRoom {
public:
    // Counts a line to be played; false, counting nothing, when it begins
    // another fix. A line without a time to replace neither ends the fix
    // nor counts.
    bool Add(std::string_view line);
    // The fewest fraction digits the lines counted have room for;
    // kClockFractionDigits while none was.
    int Digits() const { return m_nDigits; }

private:
    RecordedFixKey m_oFix;
    int m_nDigits = kClockFractionDigits;
};

// The new times of one "Real Time" playback. A receiver stamps every
// sentence of one fix with the one time of that fix, and every fix with a
// time of its own, so a played fix gets one new time too: the clock is read
// when the first sentence of a recorded fix is re-stamped, and the fix's
// other sentences get that same time, however long the rate makes the fix
// take to play.
//
// A recorded fix is a run of re-stamped sentences (the four kinds above,
// each one that parses and has a time in its time field) with one recorded
// time: the text of the time field, trailing zeros of its fraction and a
// bare "." left out, so "030719.000", "030719.00" and "030719" are one time
// and "030719.500" another. The lines between them without a time (GSV,
// GSA, VTG, HDT, a GLL without its time field, a sentence whose time field
// is empty, a line that is not re-stamped) neither end nor join a fix; a
// sentence recorded with an empty time field goes out as recorded, as a
// receiver without a time yet sends it. A new fix begins with a sentence
// whose recorded time differs from the fix's, and also with one of a kind
// the fix already holds: a receiver sends each kind once per fix, so a
// second RMC of the same recorded second is a second report, as when a
// pass of loop mode plays a one-second file again. Recorded times that go
// back (past midnight of the recorded day, or a pass of loop mode that
// begins the file again) only begin a new fix.
//
// The fix's digits: none, whole seconds (hhmmss), while the recording has
// no fraction and its fixes are played a second or more apart; else the
// fewest fraction digits the recording's times have had so far (at most
// three). A fix those digits do not tell from the fix before it (its
// reading cut to them is not later than that fix's time, the clock not
// behind that time) takes one more digit, two at once from whole seconds,
// up to three, and the fixes after it keep them: new times are told apart
// by more digits, never by running ahead of the clock. The digits are also
// never more than every sentence of the fix can write: the fewest that the
// lines of the fix that the playback plays have room for within 82
// characters (or their recorded length, where longer), which the playback
// tells when the fix begins (fixRoom: it reads the fix's lines ahead, and
// counts those of the kinds it plays, CRecordedFixRoom), nor more than any
// fix of the recording played before had room for, or any line re-stamped
// since. So where a kind played has no room for a fraction (an RMC of 82
// characters), its fix is in whole seconds, its GGA too, and so is every
// fix of the recording after it: the digits fall once. A kind that is not
// played has no say.
//
// The fix's time is the clock's reading cut to the fix's digits, or, where
// that is not later than the time before it, the time before it with the
// digits it has: times never go back and never run ahead of the clock.
// Fixes share a time where the digits that fit cannot tell them apart (also
// after the digits fell, until the reading cut to the fewer digits is later
// than that time), or while the clock is behind the last time written (the
// system clock set back). So no written time is later than the clock, but
// where the clock went back, or where the time before has more digits than
// the fix has room for (the first fix with less room than the fixes before
// it): there the fix takes the next time on the step of the digits that
// fit, which the clock reaches within that step, a second at most; the
// playback holds the line until it has, and holds none further ahead (a
// clock set back).
//
// Every sentence of the fix writes that one instant, with the digits it was
// recorded with or those of the fix's time where those are more (a
// sentence recorded without a fraction, or with fewer digits than the
// fix's time has), so that all name the same instant. A line with less
// room than the fix's time has digits (one whose room was not told when
// the fix began) would write the fix's time cut to the digits that fit:
// so the playback plays a kind selected while a fix plays from the next
// fix on (InCurrentFix).
class CRecordedFixStamper {
public:
    using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;
    // The time a re-stamped sentence gets: an instant, and the number of
    // fraction digits its time field is written with (none: hhmmss).
    struct Stamp {
        UtcTime at{};
        int digits = 0;
    };

    // readClock gives the current UTC time; it is called once per recorded
    // fix, on the playback's thread.
    explicit CRecordedFixStamper(std::function<UtcTime()> readClock) : m_fReadClock(std::move(readClock)) {}

    // A recording begins to play (a pass of the playback): its first
    // sentence begins a fix. The room of the fixes played before is
    // forgotten when it is another recording than the one before.
    void BeginRecording(bool anotherRecording);

    // RestampByHead, with the time of the recorded fix the line belongs to;
    // that instant when the line got a new time. fixRoom is called when the
    // line begins a fix: the fewest fraction digits that the lines of that
    // fix to be played have room for, this one included (CRecordedFixRoom).
    std::optional<UtcTime> RestampByHead(std::string_view line, std::string& out,
                                         const std::function<int()>& fixRoom);
    // Whether the line would get the time of the fix being stamped (a fix
    // was begun, and the line has a time to replace that does not begin
    // another).
    bool InCurrentFix(std::string_view line) const;

private:
    // The stamp of a re-stamped sentence of the kind whose time field reads
    // recordedTime and whose line has room for roomDigits fraction digits;
    // reads the clock, and asks fixRoom, when the sentence begins a new fix.
    Stamp StampOfFix(RestampKind kind, std::string_view recordedTime, int roomDigits,
                     const std::function<int()>& fixRoom);
    // The fraction digits of the next fix's time.
    int DigitsOfFixes() const;

    std::function<UtcTime()> m_fReadClock;
    // Whether a fix was stamped; the current fix (begun anew with each
    // recording), its new time and the fraction digits that time is on.
    bool m_bStamped = false;
    RecordedFixKey m_oFix;
    UtcTime m_tTime{};
    int m_nFixDigits = 0;
    // The fewest fraction digits recorded so far (at most three, 0 while
    // none), the digits that fixes faster than those took (0 while none;
    // kept), and the fewest that every fix of the recording so far had room
    // for (at most three).
    int m_nRecordedDigits = 0;
    int m_nFasterDigits = 0;
    int m_nRoomDigits = 3;
};
