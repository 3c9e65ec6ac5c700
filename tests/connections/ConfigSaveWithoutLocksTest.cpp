// Saving the configuration file where the lock call fails: on a file system
// that keeps no locks (ENOLCK, EOPNOTSUPP, as some network and FUSE file
// systems answer) saves work and the clean-up removes what killed saves
// left; where it fails otherwise the save fails, says why and leaves no
// temporary file of its own.
//
// The lock call is made to fail through a link-time seam: this program
// defines flock, which the code under test then calls in place of the C
// library's. It passes every call on to the kernel unless a test of this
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

// Makes every lock call fail with the error for as long as it lives.
class FailingFlock {
public:
    explicit FailingFlock(int error)
    {
        g_nFailedFlocks = 0;
        g_nFlockError = error;
    }
    ~FailingFlock() { g_nFlockError = 0; }
    FailingFlock(const FailingFlock&) = delete;
    FailingFlock& operator=(const FailingFlock&) = delete;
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

namespace {

const char kOld[] = "<?xml version=\"1.0\" ?>\n<connections/>\n";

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

} // namespace

// Each save finds the temporary file a killed save left beside the file,
// and saves with every lock call failing.
TEST(ConfigSaveWithoutLocks, NoLockingCountsAsUnlockedAndAFailedLockLeavesNoTemporary)
{
    const std::string leftover = std::string(kConnectionConfigFile) + ".quarn-save-Ab12Z9";
    const struct {
        const char* what;
        int error;
        bool saved;
    } cases[] = {
        {"no locks kept (ENOLCK)", ENOLCK, true},
        {"locks not supported (EOPNOTSUPP)", EOPNOTSUPP, true},
        {"a lock that fails otherwise (EINVAL)", EINVAL, false},
        {"a lock cut short every time (EINTR)", EINTR, false},
    };
    CConnection gps("Gps");
    gps.SetComSettings(3, 4800, 8, 1, 'N');
    gps.m_sCaption = "Gps@COM3";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File(kConnectionConfigFile);
        WriteFile(path, kOld);
        WriteFile(dir.File(leftover), "a killed save's copy, passwords and all");

        SaveConnectionsResult result;
        {
            FailingFlock failing(c.error);
            result = SaveConnections(path, {&gps});
            EXPECT_GT(g_nFailedFlocks.load(), 0) << "the seam was not called";
        }
        EXPECT_EQ(result.m_bSaved, c.saved) << result.m_sError;
        if (c.saved) {
            EXPECT_NE(ReadFile(path).find("<Gps>"), std::string::npos);
            EXPECT_EQ(TemporariesIn(dir), std::vector<std::string>{})
                << "a file that nothing can lock is no save under way";
        } else {
            EXPECT_EQ(ReadFile(path), kOld);
            EXPECT_NE(result.m_sError.find("no temporary file can be made beside it"), std::string::npos)
                << result.m_sError;
            // The leftover counts as locked by a save under way: it stays.
            EXPECT_EQ(TemporariesIn(dir), std::vector<std::string>{leftover}) << "the save's own are removed";
        }
    }
}
