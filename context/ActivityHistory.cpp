#include "ActivityHistory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RegularFile.h"

namespace {

std::string FormatLocal(const char* format, const std::tm& parts)
{
    char buffer[256];
    const size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    return std::string(buffer, length);
}

// Opens the history only when it is a regular file, without ever blocking
// on a FIFO of that name.
CUniqueFd OpenHistory(const std::string& path, int flags)
{
    return OpenRegularFileFd(path, flags);
}

std::uint64_t FileSize(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Reads up to length bytes at offset; fewer when the file is shorter.
bool ReadAt(int fd, std::uint64_t offset, size_t length, std::string& out)
{
    out.resize(length);
    size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    out.resize(done);
    return true;
}

} // namespace

std::string FormatActivityEntry(const std::string& text, std::time_t when)
{
    std::tm parts{};
    localtime_r(&when, &parts);
    std::string entry = "[" + FormatLocal("%x", parts) + " " + FormatLocal("%X", parts) + "] ";
    entry += text;
    entry += '\n';
    return entry;
}

bool AppendActivityEntry(const std::string& path, const std::string& entry)
{
    const CUniqueFd file = OpenHistory(path, O_WRONLY | O_APPEND | O_CREAT);
    if (!file || FileSize(file.Get()) > kActivityHistoryLimit)
        return false;
    return WriteAll(file.Get(), entry.data(), entry.size());
}

bool CheckActivityHistorySize(const std::string& path)
{
    const CUniqueFd file = OpenHistory(path, O_WRONLY | O_APPEND | O_CREAT);
    return !file || FileSize(file.Get()) <= kActivityHistoryLimit;
}

bool ReadActivityHistoryTail(const std::string& path, std::string& text, std::size_t limit)
{
    text.clear();
    const CUniqueFd file = OpenHistory(path, O_RDONLY);
    const std::uint64_t size = file ? FileSize(file.Get()) : 0;
    if (size == 0)
        return false;

    if (size <= limit)
        return ReadAt(file.Get(), 0, static_cast<size_t>(size), text);

    // Read one byte more in front of the window: when it is a line feed the
    // window already starts at a line start.
    std::string window;
    if (!ReadAt(file.Get(), size - limit - 1, limit + 1, window))
        return false;
    const size_t lineStart = window.find('\n');
    if (lineStart != std::string::npos)
        text.assign(window, lineStart + 1, std::string::npos);
    return true;
}
