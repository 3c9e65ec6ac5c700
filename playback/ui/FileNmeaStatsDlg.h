#pragma once
// "File NMEA Statistics": the nine counts of a loaded log file (the total
// and each of the eight kinds the loader counts) under the file's name. It
// only shows values; "Ok" ends it with wxID_OK, a close with wxID_CANCEL.
//
// Threads: GUI thread only.

#include <array>
#include <string>

#include "DialogHandlers.h"
#include "LogLines.h"

class wxStaticText;

// The labels of the nine rows, in the counters' order.
inline constexpr std::array<const char*, 9> kFileStatsLabels{
    "Total Number of NMEA Sentences", "Total Number of $GPRMC", "Total Number of $GPHDT",
    "Total Number of $GPGLL",         "Total Number of $GPGGA", "Total Number of $GPVTG",
    "Total Number of $GPZDA",         "Total Number of $GPGSV", "Total Number of $GPGSA"};

// The nine counts in the rows' order.
std::array<std::uint64_t, 9> FileStatsValues(const FileNmeaCounters& counters);

class CFileNmeaStatsDlg : public CQuarnDialog {
public:
    CFileNmeaStatsDlg(wxWindow* parent, const FileNmeaCounters& counters, const std::string& fileName);

    // The value labels, in the rows' order, for tests.
    std::array<wxStaticText*, 9> m_aValues{};
    std::string m_sFileName;

private:
    void OnOk(wxCommandEvent& event);
};
