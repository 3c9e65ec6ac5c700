#pragma once
// The activity history file: one time-stamped line for every major
// connection activity, appended to "ActivityHistory.txt" in the working
// directory. The file is opened for appending only and never truncated or
// rewritten; it stops growing once it is larger than 1 GiB.
//
// This part needs no window toolkit; CGPSSimContext::AppendActivityHistory
// adds the status-bar echo and CActivityHistoryDlg shows the file.

#include <cstdint>
#include <ctime>
#include <string>

inline constexpr char kActivityHistoryFile[] = "ActivityHistory.txt";

// An entry is written only while the file is at most this long.
inline constexpr std::uint64_t kActivityHistoryLimit = 1073741824;

// The viewer shows at most this much of the file's end.
inline constexpr std::size_t kActivityHistoryViewLimit = 4 * 1024 * 1024;

// "[" date " " time "] " text "\n", the date and time of when in local time,
// formatted "%x" and "%X" in the current locale. The text is kept byte for
// byte.
std::string FormatActivityEntry(const std::string& text, std::time_t when);

// Appends entry to the file at path (created with mode 0666 when missing)
// when the file is no longer than kActivityHistoryLimit. Returns true when
// the whole entry was written; false when the file could not be opened, was
// over the limit or the write failed.
bool AppendActivityEntry(const std::string& path, const std::string& entry);

// Opens the file for appending (which creates it, empty, when missing).
// False when it is longer than kActivityHistoryLimit; true otherwise, also
// when it cannot be opened.
bool CheckActivityHistorySize(const std::string& path = kActivityHistoryFile);

// Reads the end of the file for display: the whole file when it is at most
// limit bytes long, otherwise at most its last limit bytes, starting at the
// first line start inside them (empty when they hold no line start).
// Returns true and fills text when the file could be read and is not empty;
// false (text empty) when it is missing, empty or unreadable.
bool ReadActivityHistoryTail(const std::string& path, std::string& text,
                             std::size_t limit = kActivityHistoryViewLimit);
