#include "ConfigFileStore.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "RegularFile.h"
#include "SystemError.h"
#include "TextFormat.h"

namespace {

constexpr std::size_t kTemporarySuffix = 6; // the XXXXXX of mkstemp

// Whether name is one that a replacement of a file named base gives its
// temporary file: base, kTemporaryMarker, six letters or digits.
bool IsTemporaryNameOf(std::string_view name, std::string_view base)
{
    const std::size_t prefix = base.size() + std::string_view(kTemporaryMarker).size();
    if (name.size() != prefix + kTemporarySuffix || !name.starts_with(base) ||
        name.substr(base.size(), prefix - base.size()) != kTemporaryMarker)
        return false;
    for (const char c : name.substr(prefix)) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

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

// Whether a lock failed because the file system keeps no locks (some
// network and FUSE file systems): such a file counts as unlocked.
bool NoLockingHere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP;
}

// Locks the file for as long as it is open; true also where the file system
// keeps no locks. False with errno set when the lock failed otherwise.
bool LockOrNoLocking(int fd, int operation)
{
    if (flock(fd, operation) == 0)
        return true;
    return NoLockingHere(errno);
}

// Removes the file at path when it is still the one open as fd: not one made
// under its name since.
void RemoveIfSame(const std::string& path, int fd)
{
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        unlink(path.c_str());
}

// The temporary file of one replacement: closed on every way out, and
// removed unless it was renamed to its target's name.
class SaveTemporary {
public:
    SaveTemporary(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    ~SaveTemporary()
    {
        if (!m_bRenamed)
            RemoveIfSame(m_path, m_fd);
        close(m_fd);
    }
    SaveTemporary(const SaveTemporary&) = delete;
    SaveTemporary& operator=(const SaveTemporary&) = delete;

    void Renamed() { m_bRenamed = true; }

private:
    std::string m_path;
    int m_fd;
    bool m_bRenamed = false;
};

// Removes the regular files beside target that carry its temporary names:
// what earlier replacements left when they were killed. A link or anything
// else of such a name stays, and so does a temporary file that a save under
// way holds locked (another instance of the program saving the same file).
void RemoveStaleTemporaries(const std::string& target)
{
    const std::string base = std::filesystem::path(target).filename().string();
    const int folderFd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR* folder = fdopendir(folderFd);
    if (folder == nullptr) {
        close(folderFd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(folder)) {
        if (IsTemporaryNameOf(entry->d_name, base))
            stale.emplace_back(entry->d_name);
    }
    for (const std::string& name : stale) {
        // No link is followed, and nothing that is not a regular file (a
        // FIFO included) is waited on.
        const CUniqueFd file(openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (!file || fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        if (!LockOrNoLocking(file.Get(), LOCK_EX | LOCK_NB))
            continue; // a save under way
        // Only the file that was looked at goes, not one made under its
        // name since.
        struct stat named {};
        if (fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            unlinkat(folderFd, name.c_str(), 0);
    }
    closedir(folder); // closes folderFd as well
}

// Makes a temporary file for target, locked for as long as it is open (where
// the file system keeps locks), so that the clean-up of another save beside
// it leaves it alone; -1 with errno when none can be made, and then nothing
// made is left behind.
int MakeLockedTemporary(const std::string& target, std::string& temporary)
{
    // A clean-up that finds the file between its making and its lock
    // removes it; then a new one is made.
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = target + kTemporaryMarker + std::string(kTemporarySuffix, 'X');
        const int fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat info {};
        const bool locked = LockOrNoLocking(fd, LOCK_EX);
        // Locked but gone: removed by another save's clean-up.
        const int error = locked ? EAGAIN : errno;
        if (locked && fstat(fd, &info) == 0 && info.st_nlink > 0)
            return fd;
        RemoveIfSame(temporary, fd);
        close(fd);
        errno = error;
    }
    return -1;
}

// Replaces target through a temporary file that fill writes, after the
// temporary files that earlier replacements left are removed.
std::string ReplaceFileThrough(const std::string& target, const std::function<std::string(int fd)>& fill,
                               const std::function<void()>& beforeRename)
{
    RemoveStaleTemporaries(target);
    std::string path;
    const int fd = MakeLockedTemporary(target, path);
    if (fd < 0)
        return StringFormat("no temporary file can be made beside it (%s)", SystemErrorText(errno).c_str());
    // Removed on every way out but the rename, and held open, so locked,
    // until it has its target's name.
    SaveTemporary temporary(path, fd);
    std::string failure;
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        failure = SystemErrorText(errno);
    if (failure.empty())
        failure = fill(fd);
    if (failure.empty() && fsync(fd) != 0)
        failure = SystemErrorText(errno);
    if (!failure.empty())
        return StringFormat("writing %s failed (%s)", path.c_str(), failure.c_str());
    if (beforeRename)
        beforeRename();
    if (rename(path.c_str(), target.c_str()) != 0)
        return StringFormat("it cannot be replaced (%s)", SystemErrorText(errno).c_str());
    temporary.Renamed();
    SyncFolder(target);
    return {};
}

// Copies the rest of the file open as from to the file open as to; the
// error text or empty.
std::string CopyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SystemErrorText(errno);
        if (got == 0)
            return {};
        if (std::string failure = WriteAll(to, buffer, static_cast<std::size_t>(got)); !failure.empty())
            return failure;
    }
}

// How a file got a new name without replacing anything.
enum class Naming { Renamed, Linked, Written, Taken, Unsupported, Failed };

// Whether a call that names a file failed because this file system cannot
// name so, rather than for a reason that stops any way of naming: it
// refuses the flag or has no such call (EINVAL, ENOSYS, EOPNOTSUPP, which
// is ENOTSUP here: some FUSE and network file systems, old kernels), keeps
// no hard links (EPERM, as link(2) answers there; a file of our own is
// never refused a link for its owner), or cannot join two names of one
// folder (EXDEV: a union of file systems whose names lie on different
// members). A full disk, a quota, a failing device, a folder not ours to
// write or a read-only file system (ENOSPC, EDQUOT, EIO, EACCES, EROFS) are
// real failures: no other way of naming would do better.
bool NamingUnsupported(int error)
{
    static_assert(ENOTSUP == EOPNOTSUPP);
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM || error == EXDEV;
}

// Gives the file at from the name to, unless something has that name (a
// link included, which is not followed): then Taken. Where the file system
// cannot rename without replacing, the file gets to as a second name
// (Linked), and from is the caller's to remove; where it can do neither,
// Unsupported, and nothing is named. Failed with errno set otherwise.
Naming NameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Naming::Renamed;
    if (NamingUnsupported(errno)) {
        if (link(from.c_str(), to.c_str()) == 0)
            return Naming::Linked;
        if (NamingUnsupported(errno))
            return Naming::Unsupported;
    }
    return errno == EEXIST ? Naming::Taken : Naming::Failed;
}

// Writes the whole file open as from to a new file at name, mode 0600,
// flushed to the disk: the file is made there only when nothing has that
// name (O_EXCL: nothing is replaced and no link is followed), so Taken when
// something has. Failed with the reason otherwise, and then what this call
// made is removed.
Naming WriteInPlace(int from, const std::string& name, std::string& reason)
{
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST)
            return Naming::Taken;
        reason = StringFormat("%s cannot be made (%s)", name.c_str(), SystemErrorText(errno).c_str());
        return Naming::Failed;
    }
    struct stat made {};
    std::string failure;
    if (fstat(fd, &made) != 0 || lseek(from, 0, SEEK_SET) != 0)
        failure = SystemErrorText(errno);
    if (failure.empty())
        failure = CopyBytes(from, fd);
    if (failure.empty() && fsync(fd) != 0)
        failure = SystemErrorText(errno);
    if (close(fd) != 0 && failure.empty())
        failure = SystemErrorText(errno);
    if (failure.empty())
        return Naming::Written;
    // Only the file this call made goes, not one made under its name since.
    struct stat named {};
    if (lstat(name.c_str(), &named) == 0 && named.st_dev == made.st_dev && named.st_ino == made.st_ino)
        unlink(name.c_str());
    reason = StringFormat("writing %s failed (%s)", name.c_str(), failure.c_str());
    return Naming::Failed;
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

std::string KeepCopyUnderNewName(const std::string& source, const std::string& path, std::time_t when,
                                 std::string& written)
{
    written.clear();
    const CUniqueFd in = OpenRegularFileFd(source, O_RDONLY);
    if (!in)
        return SystemErrorText(errno);
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string first = StringFormat("%s%s%s", path.c_str(), kBackupMarker, stamp);

    // Written whole to a temporary file of path's own first, so that a copy
    // under its name is never partial, even when the program is killed.
    RemoveStaleTemporaries(path);
    std::string temporaryPath;
    const int fd = MakeLockedTemporary(path, temporaryPath);
    if (fd < 0)
        return StringFormat("no temporary file can be made beside it (%s)", SystemErrorText(errno).c_str());
    SaveTemporary temporary(temporaryPath, fd);
    std::string failure;
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        failure = SystemErrorText(errno);
    if (failure.empty())
        failure = CopyBytes(in.Get(), fd);
    if (failure.empty() && fsync(fd) != 0)
        failure = SystemErrorText(errno);
    if (!failure.empty())
        return StringFormat("writing %s failed (%s)", temporaryPath.c_str(), failure.c_str());

    // A name that is there already, as anything (a link too, which is not
    // followed), is passed over, never replaced. Where the file system can
    // neither rename without replacing nor link, the copy is written again
    // under its name, made there by this call alone.
    bool inPlace = false;
    for (int attempt = 1; attempt <= kBackupNameAttempts; ++attempt) {
        const std::string name = attempt == 1 ? first : StringFormat("%s-%d", first.c_str(), attempt);
        Naming named = inPlace ? Naming::Unsupported : NameWithoutReplacing(temporaryPath, name);
        if (named == Naming::Unsupported) {
            inPlace = true;
            named = WriteInPlace(fd, name, failure);
        }
        if (named == Naming::Taken)
            continue;
        if (named == Naming::Failed && inPlace)
            return failure;
        if (named == Naming::Failed)
            return StringFormat("%s cannot be made (%s)", name.c_str(), SystemErrorText(errno).c_str());
        // A second name or a second file: the temporary one goes with the
        // temporary file.
        if (named == Naming::Renamed)
            temporary.Renamed();
        SyncFolder(name);
        written = name;
        return {};
    }
    return StringFormat("%s and the %d names after it are taken", first.c_str(), kBackupNameAttempts - 1);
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
