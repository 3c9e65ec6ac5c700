#include "LogFile.h"

#include <fcntl.h>

LogFileResult CLogFile::Open(const std::string& path)
{
    Close();
    RegularFileResult result = REGULAR_FILE_OPEN_FAILED;
    m_oFile = m_bReadOnly ? OpenRegularFileStream(path, O_RDONLY, "r", 0666, &result)
                          : OpenRegularFileStream(path, O_RDWR | O_CREAT | O_APPEND, "a+", 0666, &result);
    switch (result) {
    case REGULAR_FILE_OK:
        return LOGFILE_OK;
    case REGULAR_FILE_NOT_REGULAR:
        return LOGFILE_CHECK_FAILED;
    default:
        return LOGFILE_OPEN_FAILED;
    }
}

LogFileResult CLogFile::Probe(const std::string& path)
{
    const LogFileResult result = Open(path);
    if (result == LOGFILE_OK)
        Close();
    return result;
}

LogFileResult CLogFile::Write(const std::string& text)
{
    if (m_bReadOnly)
        return LOGFILE_READ_ONLY;
    if (!m_oFile)
        return text.empty() ? LOGFILE_OK : LOGFILE_SHORT_WRITE;
    if (text.empty())
        return LOGFILE_OK;
    const bool whole = std::fwrite(text.data(), 1, text.size(), m_oFile.get()) == text.size();
    return whole && std::fflush(m_oFile.get()) == 0 ? LOGFILE_OK : LOGFILE_SHORT_WRITE;
}

void CLogFile::Close()
{
    m_oFile.reset();
}
