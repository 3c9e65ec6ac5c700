#pragma once
// One per-connection log file: opened, written and closed again for every
// text, so the file is never held open between writes.

#include <string>

#include "RegularFile.h"

enum LogFileResult {
    LOGFILE_OK = 1,
    LOGFILE_SHORT_WRITE = 2,   // fewer bytes written than the text holds
    LOGFILE_READ_ONLY = 3,     // write refused: opened for reading only
    LOGFILE_CHECK_FAILED = 5,  // the path is not a disk file (device, pipe)
    LOGFILE_OPEN_FAILED = 6,   // the path cannot be opened
};

class CLogFile {
public:
    CLogFile() = default;
    ~CLogFile() { Close(); }
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }

    // Opens the path for reading ("r") when read-only, else for appending
    // ("a+"). The path is opened without blocking and must be a regular
    // file; anything else (a FIFO, a device) is closed again and gives
    // LOGFILE_CHECK_FAILED. A path in a missing folder fails and creates
    // nothing.
    LogFileResult Open(const std::string& path);
    // As Open, and closes the file again on LOGFILE_OK.
    LogFileResult Probe(const std::string& path);
    // Writes the text's bytes as they are at the end of the file.
    LogFileResult Write(const std::string& text);
    void Close();
    bool IsOpened() const { return m_oFile != nullptr; }

private:
    FilePtr m_oFile;
    bool m_bReadOnly = false;
};
