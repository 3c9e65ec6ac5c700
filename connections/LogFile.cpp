#include "LogFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

LogFileResult CLogFile::Open(const std::string& path)
{
    Close();
    const wxString name(path.c_str(), wxConvFile);
    // Non-blocking, so that a FIFO without a writer or a device can never
    // hold up the caller; the type check follows before anything is written.
    const int flags = (m_bReadOnly ? O_RDONLY : (O_RDWR | O_CREAT | O_APPEND)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        wxLogSysError("can't open file '%s'", name);
        return LOGFILE_OPEN_FAILED;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return LOGFILE_CHECK_FAILED;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return LOGFILE_OPEN_FAILED;
    }
    FILE* stream = fdopen(fd, m_bReadOnly ? "r" : "a+");
    if (!stream) {
        ::close(fd);
        wxLogSysError("can't open file '%s'", name);
        return LOGFILE_OPEN_FAILED;
    }
    m_oFile.Attach(stream, name);
    return LOGFILE_OK;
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
    if (!m_oFile.IsOpened())
        return text.empty() ? LOGFILE_OK : LOGFILE_SHORT_WRITE;
    if (text.empty())
        return LOGFILE_OK;
    return m_oFile.Write(text.data(), text.size()) == text.size() ? LOGFILE_OK : LOGFILE_SHORT_WRITE;
}

void CLogFile::Close()
{
    if (m_oFile.IsOpened())
        m_oFile.Close();
}
