// Saving the configuration file where the lock call fails: on a file system
// that keeps no locks (ENOLCK, EOPNOTSUPP, as some network and FUSE file
// systems answer) saves work, copies of a file that did not load whole are
// kept, and the clean-up removes what killed saves left; where it fails
// otherwise the save fails, says why and leaves no temporary file of its
// own. And keeping a copy where the rename that replaces nothing fails: on
// a file system that cannot rename so (EINVAL, or a kernel without the call,
// ENOSYS) the copy gets its name as a second link; on one that cannot link
// either (EPERM, EOPNOTSUPP, EXDEV) it is written under a name that nothing
// had; where a call fails otherwise the save fails and leaves nothing.
//
// The calls are made to fail through a link-time seam: this program defines
// flock, renameat2 and link, which the code under test then calls in place
// of the C library's. They pass every call on to the kernel unless a test of
// this file asks for a failure, so the other tests of the program see the
// system's own.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ConnectionConfig.h"
#include "FileContents.h"
#include "TempDir.h"

namespace {

// The error every lock call fails with; 0: the kernel's own flock.
std::atomic<int> g_nFlockError{0};
// Lock calls made while a failure was asked for.
std::atomic<int> g_nFailedFlocks{0};

// The error every rename call fails with; 0: the kernel's own renameat2.
std::atomic<int> g_nRenameError{0};
// Rename calls made while a failure was asked for.
std::atomic<int> g_nFailedRenames{0};

// The error every link call fails with; 0: the kernel's own link.
std::atomic<int> g_nLinkError{0};
// Link calls made while a failure was asked for.
std::atomic<int> g_nFailedLinks{0};
// When not 0, a failed link call first limits the size of the files the
// process writes to this many bytes (RLIMIT_FSIZE), so that a write beyond
// it kills the process (SIGXFSZ).
std::atomic<rlim_t> g_nFileLimitAtLink{0};

// Makes every call of the seam fail with the error for as long as it lives.
class Failing {
public:
    Failing(std::atomic<int>& error, std::atomic<int>& failed, int value) : m_error(error)
    {
        failed = 0;
        m_error = value;
    }
    ~Failing() { m_error = 0; }
    Failing(const Failing&) = delete;
    Failing& operator=(const Failing&) = delete;

private:
    std::atomic<int>& m_error;
};

} // namespace

extern "C" int flock(int fd, int operation) noexcept
{
    if (const int error = g_nFlockError.load()) {
        ++g_nFailedFlocks;
        errno = error;
        return -1;
    }
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    if (const int error = g_nRenameError.load()) {
        ++g_nFailedRenames;
        errno = error;
        return -1;
    }
    return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int link(const char* from, const char* to) noexcept
{
    if (const int error = g_nLinkError.load()) {
        ++g_nFailedLinks;
        if (const rlim_t limit = g_nFileLimitAtLink.load()) {
            const rlimit files{limit, limit};
            setrlimit(RLIMIT_FSIZE, &files);
        }
        errno = error;
        return -1;
    }
    return static_cast<int>(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace {

const char kOld[] = "<?xml version=\"1.0\" ?>\n<connections/>\n";
// A file that does not load whole: cut short.
const char kDamaged[] = "<?xml version=\"1.0\" ?>\n<connections>\n    <Gps>\n";

// The files beside the configuration file in dir that carry a save's
// temporary name: the file's name, ".quarn-save-" and six letters or digits.
std::vector<std::string> TemporariesIn(const TempDir& dir)
{
    const std::string prefix = std::string(kConnectionConfigFile) + ".quarn-save-";
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.size() == prefix.size() + 6 &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The names beside the configuration file in dir that a kept copy of it
// has: the file's name, ".bak-" and more.
std::vector<std::string> CopiesIn(const TempDir& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(std::string(kConnectionConfigFile) + ".bak-"))
            found.push_back(name);
    }
    return found;
}

// The one connection every save here writes: "Gps" on COM3.
struct GpsConnection {
    CConnection gps{"Gps"};
    GpsConnection()
    {
        gps.SetComSettings(3, 4800, 8, 1, 'N');
        gps.m_sCaption = "Gps@COM3";
    }
};

} // namespace

// Each save finds the temporary file a killed save left beside the file,
// and saves with every lock call failing; a file that did not load whole is
// copied first, through a temporary file of its own.
TEST(ConfigSaveWithoutLocks, NoLockingCountsAsUnlockedAndAFailedLockLeavesNoTemporary)
{
    const std::string leftover = std::string(kConnectionConfigFile) + ".quarn-save-Ab12Z9";
    const struct {
        const char* what;
        int error;
        bool saved;
        const char* old;
    } cases[] = {
        {"no locks kept (ENOLCK)", ENOLCK, true, kOld},
        {"no locks kept (ENOLCK), a damaged file", ENOLCK, true, kDamaged},
        {"locks not supported (EOPNOTSUPP)", EOPNOTSUPP, true, kOld},
        {"a lock that fails otherwise (EINVAL)", EINVAL, false, kOld},
        {"a lock that fails otherwise (EINVAL), a damaged file", EINVAL, false, kDamaged},
        {"a lock cut short every time (EINTR)", EINTR, false, kOld},
    };
    const GpsConnection connection;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File(kConnectionConfigFile);
        WriteFile(path, c.old);
        WriteFile(dir.File(leftover), "a killed save's copy, passwords and all");

        SaveConnectionsResult result;
        {
            Failing failing(g_nFlockError, g_nFailedFlocks, c.error);
            result = SaveConnections(path, {&connection.gps});
            EXPECT_GT(g_nFailedFlocks.load(), 0) << "the seam was not called";
        }
        EXPECT_EQ(result.m_bSaved, c.saved) << result.m_sError;
        if (c.saved) {
            EXPECT_NE(ReadFile(path).find("<Gps>"), std::string::npos);
            EXPECT_EQ(TemporariesIn(dir), std::vector<std::string>{})
                << "a file that nothing can lock is no save under way";
            EXPECT_EQ(result.m_bBackedUp, c.old == kDamaged);
            if (result.m_bBackedUp) {
                EXPECT_EQ(ReadFile(result.m_sBackup), kDamaged);
            }
        } else {
            EXPECT_EQ(ReadFile(path), c.old);
            EXPECT_NE(result.m_sError.find("no temporary file can be made beside it"), std::string::npos)
                << result.m_sError;
            // The leftover counts as locked by a save under way: it stays.
            EXPECT_EQ(TemporariesIn(dir), std::vector<std::string>{leftover}) << "the save's own are removed";
            EXPECT_EQ(CopiesIn(dir), std::vector<std::string>{});
        }
    }
}

namespace {

// The names a kept copy of the configuration file in dir would take in the
// seconds from `from` on, for `seconds` seconds: each taken by a file of
// the user's, and the name after it ("-2") by a link to a missing file. A
// copy kept then goes to the name after those ("-3").
std::vector<std::string> TakeCopyNames(const TempDir& dir, std::time_t from, int seconds)
{
    std::vector<std::string> taken;
    for (std::time_t when = from; when < from + seconds; ++when) {
        std::tm local{};
        localtime_r(&when, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const std::string name = std::string(kConnectionConfigFile) + ".bak-" + stamp;
        WriteFile(dir.File(name), "the user's");
        EXPECT_EQ(symlink(dir.File("missing").c_str(), dir.File(name + "-2").c_str()), 0);
        taken.push_back(name);
        taken.push_back(name + "-2");
    }
    std::sort(taken.begin(), taken.end());
    return taken;
}

// The names taken by TakeCopyNames are as they were made.
void ExpectUntouched(const TempDir& dir, const std::vector<std::string>& taken)
{
    for (const std::string& name : taken) {
        if (name.ends_with("-2")) {
            EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name))) << name;
            EXPECT_FALSE(std::filesystem::exists(dir.File("missing"))) << "a link is not followed";
        } else {
            EXPECT_EQ(ReadFile(dir.File(name)), "the user's") << name;
        }
    }
}

} // namespace

// A copy of a file that did not load whole gets its name without replacing
// anything: where the file system cannot rename so, as a second link of its
// temporary file, which then goes; where it can link no more than rename
// so, written whole under a name that nothing had; where a call fails
// otherwise, the save fails, says why, and leaves neither a copy nor a
// temporary file. The names a copy would take in the seconds around the
// save are taken, by the user's files and links, and stay as they are.
TEST(ConfigSaveWithoutLocks, ACopyGetsANameThatNothingHadWhereNoRenameKeepsWhatIsThere)
{
    const struct {
        const char* what;
        int renameError;
        int linkError; // 0: the kernel's link
        bool saved;
        const char* failure;
    } cases[] = {
        {"the file system refuses the flag (EINVAL)", EINVAL, 0, true, ""},
        {"a kernel without the call (ENOSYS)", ENOSYS, 0, true, ""},
        {"no flag and no hard links (EINVAL, EPERM)", EINVAL, EPERM, true, ""},
        {"neither call (ENOSYS, EOPNOTSUPP)", ENOSYS, EOPNOTSUPP, true, ""},
        {"a union of file systems (EXDEV)", EXDEV, EXDEV, true, ""},
        {"a rename that fails otherwise (EIO)", EIO, 0, false, "cannot be made (Input/output error)"},
        {"no flag, and a link that fails otherwise (ENOSPC)", EINVAL, ENOSPC, false,
         "cannot be made (No space left on device)"},
    };
    const GpsConnection connection;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File(kConnectionConfigFile);
        WriteFile(path, kDamaged);
        const std::vector<std::string> taken = TakeCopyNames(dir, std::time(nullptr), 30);

        SaveConnectionsResult result;
        {
            Failing renames(g_nRenameError, g_nFailedRenames, c.renameError);
            Failing links(g_nLinkError, g_nFailedLinks, c.linkError);
            result = SaveConnections(path, {&connection.gps});
            EXPECT_GT(g_nFailedRenames.load(), 0) << "the seam was not called";
            if (c.linkError != 0) {
                EXPECT_GT(g_nFailedLinks.load(), 0) << "the seam was not called";
            }
        }
        EXPECT_EQ(result.m_bSaved, c.saved) << result.m_sError;
        EXPECT_EQ(TemporariesIn(dir), std::vector<std::string>{});
        ExpectUntouched(dir, taken);
        std::vector<std::string> copies = CopiesIn(dir);
        std::sort(copies.begin(), copies.end());
        std::vector<std::string> expected = taken;
        EXPECT_EQ(result.m_bBackedUp, c.saved);
        if (result.m_bBackedUp) {
            const std::string name = std::filesystem::path(result.m_sBackup).filename();
            EXPECT_TRUE(name.ends_with("-3")) << name << ": taken names are passed over";
            EXPECT_EQ(ReadFile(result.m_sBackup), kDamaged);
            EXPECT_EQ(std::filesystem::status(result.m_sBackup).permissions(),
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            EXPECT_NE(ReadFile(path).find("<Gps>"), std::string::npos);
            expected.push_back(name);
            std::sort(expected.begin(), expected.end());
        }
        if (!c.saved) {
            EXPECT_EQ(ReadFile(path), kDamaged);
            EXPECT_NE(result.m_sError.find(c.failure), std::string::npos) << result.m_sError;
        }
        EXPECT_EQ(copies, expected);
    }
}

// A save killed while it writes a copy in place, on a file system that can
// neither rename without replacing nor link, leaves the file as it was and
// a partial copy under a copy's name. The next save keeps a new, whole copy
// under another name and removes the killed save's temporary file, but not
// the partial copy, which no save can tell from a file of the user's. The
// copy is cut by a size limit of 64 KiB, a quarter of the file, which the
// seam sets once the temporary file is written whole.
TEST(ConfigSaveWithoutLocks, AKillDuringACopyWrittenInPlaceKeepsTheFileAndTheNextSaveKeepsAWholeCopy)
{
    constexpr rlim_t kCopyLimit = 64 * 1024;
    std::string damaged = kDamaged;
    damaged.resize(256 * 1024, ' ');
    const GpsConnection connection;
    TempDir dir;
    const std::string path = dir.File(kConnectionConfigFile);
    WriteFile(path, damaged);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGXFSZ, SIG_DFL);
        g_nRenameError = EINVAL;
        g_nLinkError = EPERM;
        g_nFileLimitAtLink = kCopyLimit;
        SaveConnections(path, {&connection.gps});
        _exit(0); // not reached: the copy is killed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended without writing the copy in place";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadFile(path), damaged) << "the file is as it was";
    const std::vector<std::string> partial = CopiesIn(dir);
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(ReadFile(dir.File(partial[0])), damaged.substr(0, kCopyLimit));
    EXPECT_EQ(TemporariesIn(dir).size(), 1u) << "the temporary file the kill left";

    SaveConnectionsResult result;
    {
        Failing renames(g_nRenameError, g_nFailedRenames, EINVAL);
        Failing links(g_nLinkError, g_nFailedLinks, EPERM);
        result = SaveConnections(path, {&connection.gps});
    }
    ASSERT_TRUE(result.m_bSaved) << result.m_sError;
    ASSERT_TRUE(result.m_bBackedUp);
    EXPECT_EQ(ReadFile(result.m_sBackup), damaged);
    EXPECT_NE(ReadFile(path).find("<Gps>"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File(partial[0])), damaged.substr(0, kCopyLimit)) << "the partial copy stays";
    std::vector<std::string> copies = CopiesIn(dir);
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> expected{partial[0], std::filesystem::path(result.m_sBackup).filename()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copies, expected);
    EXPECT_EQ(TemporariesIn(dir), std::vector<std::string>{}) << "the next save removes it";
}
