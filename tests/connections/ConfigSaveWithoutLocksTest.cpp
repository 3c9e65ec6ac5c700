// Saving the configuration file where the lock call fails: on a file system
// that keeps no locks (ENOLCK, EOPNOTSUPP, as some network and FUSE file
// systems answer) saves work, copies of a file that did not load whole are
// kept, and the clean-up removes what killed saves left; where it fails
// otherwise the save fails, says why and leaves no temporary file of its
// own. And keeping a copy where the rename that replaces nothing fails: on
// a file system that cannot rename so (EINVAL, or a kernel without the call,
// ENOSYS) the copy gets its name as a second link; where it fails otherwise
// the save fails and leaves nothing.
//
// The calls are made to fail through a link-time seam: this program defines
// flock and renameat2, which the code under test then calls in place of the
// C library's. They pass every call on to the kernel unless a test of this
// file asks for a failure, so the other tests of the program see the
// system's own.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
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

// A copy of a file that did not load whole gets its name without replacing
// anything: where the file system cannot rename so, as a second link of its
// temporary file, which then goes; where the rename fails otherwise, the
// save fails, says why, and leaves neither a copy nor a temporary file.
TEST(ConfigSaveWithoutLocks, ACopyGetsItsNameAsALinkWhereNoRenameKeepsWhatIsThere)
{
    const struct {
        const char* what;
        int error;
        bool saved;
    } cases[] = {
        {"the file system refuses the flag (EINVAL)", EINVAL, true},
        {"a kernel without the call (ENOSYS)", ENOSYS, true},
        {"a rename that fails otherwise (EIO)", EIO, false},
    };
    const GpsConnection connection;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File(kConnectionConfigFile);
        WriteFile(path, kDamaged);

        SaveConnectionsResult result;
        {
            Failing failing(g_nRenameError, g_nFailedRenames, c.error);
            result = SaveConnections(path, {&connection.gps});
            EXPECT_GT(g_nFailedRenames.load(), 0) << "the seam was not called";
        }
        EXPECT_EQ(result.m_bSaved, c.saved) << result.m_sError;
        EXPECT_EQ(TemporariesIn(dir), std::vector<std::string>{});
        if (c.saved) {
            ASSERT_TRUE(result.m_bBackedUp);
            EXPECT_EQ(CopiesIn(dir), std::vector<std::string>{std::filesystem::path(result.m_sBackup).filename()});
            EXPECT_EQ(ReadFile(result.m_sBackup), kDamaged);
            EXPECT_NE(ReadFile(path).find("<Gps>"), std::string::npos);
        } else {
            EXPECT_EQ(ReadFile(path), kDamaged);
            EXPECT_NE(result.m_sError.find("cannot be made (Input/output error)"), std::string::npos)
                << result.m_sError;
            EXPECT_EQ(CopiesIn(dir), std::vector<std::string>{});
        }
    }
}
