#include "ConfigFileStore.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "RegularFile.h"
#include "SystemError.h"
#include "TextFormat.h"

namespace {

// Writes count bytes, going on after short writes; the error text or empty.
std::string WriteAll(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return SystemErrorText(errno);
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return {};
}

std::string FolderOf(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

// Flushes the folder that holds path, so that a rename in it lasts.
void SyncFolder(const std::string& path)
{
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Replaces target through a temporary file that fill writes.
std::string ReplaceFileThrough(const std::string& target, const std::function<std::string(int fd)>& fill,
                               const std::function<void()>& beforeRename)
{
    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return StringFormat("no temporary file can be made beside it (%s)", SystemErrorText(errno).c_str());
    std::string failure;
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        failure = SystemErrorText(errno);
    if (failure.empty())
        failure = fill(fd);
    if (failure.empty() && fsync(fd) != 0)
        failure = SystemErrorText(errno);
    if (close(fd) != 0 && failure.empty())
        failure = SystemErrorText(errno);
    if (!failure.empty()) {
        unlink(temporary.c_str());
        return StringFormat("writing %s failed (%s)", temporary.c_str(), failure.c_str());
    }
    if (beforeRename)
        beforeRename();
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        failure = SystemErrorText(errno);
        unlink(temporary.c_str());
        return StringFormat("it cannot be replaced (%s)", failure.c_str());
    }
    SyncFolder(target);
    return {};
}

} // namespace

FileReadOutcome ReadWholeRegularFile(const std::string& path, std::uintmax_t limit, std::string& text,
                                     std::string& reason)
{
    text.clear();
    RegularFileResult opened = REGULAR_FILE_OPEN_FAILED;
    const CUniqueFd fd = OpenRegularFileFd(path, O_RDONLY, 0, &opened);
    if (opened == REGULAR_FILE_NOT_REGULAR) {
        reason = "it is not a regular file";
        return FileReadOutcome::Failed;
    }
    if (!fd) {
        reason = SystemErrorText(errno);
        return errno == ENOENT ? FileReadOutcome::Missing : FileReadOutcome::Failed;
    }
    const std::string tooLarge = StringFormat("it is larger than %ju bytes", limit);
    struct stat info {};
    if (fstat(fd.Get(), &info) == 0) {
        if (static_cast<std::uintmax_t>(info.st_size) > limit) {
            reason = tooLarge;
            return FileReadOutcome::TooLarge;
        }
        text.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            return FileReadOutcome::Read;
        if (got < 0 || text.size() + static_cast<std::size_t>(got) > limit) {
            reason = got < 0 ? SystemErrorText(errno) : tooLarge;
            text.clear();
            return got < 0 ? FileReadOutcome::Failed : FileReadOutcome::TooLarge;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string ReplaceFileWith(const std::string& target, std::string_view bytes,
                            const std::function<void()>& beforeRename)
{
    return ReplaceFileThrough(
        target, [bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); }, beforeRename);
}

std::string CopyFileAtomically(const std::string& source, const std::string& copy)
{
    const CUniqueFd in = OpenRegularFileFd(source, O_RDONLY);
    if (!in)
        return SystemErrorText(errno);
    return ReplaceFileThrough(copy, [&in](int out) -> std::string {
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(in.Get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return SystemErrorText(errno);
            if (got == 0)
                return {};
            std::string error = WriteAll(out, buffer, static_cast<std::size_t>(got));
            if (!error.empty())
                return error;
        }
    }, {});
}

std::string WriteTargetOf(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::canonical(path, error);
        if (!error)
            return target.string();
    }
    return path;
}
