#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CUniqueFd& CUniqueFd::operator=(CUniqueFd&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int CUniqueFd::Release()
{
    const int fd = m_nFd;
    m_nFd = -1;
    return fd;
}

void CUniqueFd::Reset(int fd)
{
    if (m_nFd >= 0 && m_nFd != fd) {
        const int error = errno;
        ::close(m_nFd);
        errno = error;
    }
    m_nFd = fd;
}

CUniqueFd OpenRegularFileFd(const std::string& path, int flags, mode_t mode, RegularFileResult* result)
{
    RegularFileResult ignored;
    RegularFileResult& outcome = result ? *result : ignored;
    outcome = REGULAR_FILE_OPEN_FAILED;

    // Non-blocking, so that a FIFO without a writer or a device can never
    // hold up the caller; the type check follows before any use.
    CUniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!fd)
        return CUniqueFd();
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return CUniqueFd();
    if (!S_ISREG(info.st_mode)) {
        outcome = REGULAR_FILE_NOT_REGULAR;
        return CUniqueFd();
    }
    const int status = ::fcntl(fd.Get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return CUniqueFd();
    outcome = REGULAR_FILE_OK;
    return fd;
}

FilePtr OpenRegularFileStream(const std::string& path, int flags, const char* streamMode, mode_t mode,
                              RegularFileResult* result)
{
    CUniqueFd fd = OpenRegularFileFd(path, flags, mode, result);
    if (!fd)
        return nullptr;
    FilePtr stream(::fdopen(fd.Get(), streamMode));
    if (!stream) {
        if (result)
            *result = REGULAR_FILE_OPEN_FAILED;
        return nullptr;
    }
    fd.Release(); // the stream owns it now
    return stream;
}

FilePtr OpenRegularFile(const std::string& path)
{
    return OpenRegularFileStream(path, O_RDONLY, "rb");
}
