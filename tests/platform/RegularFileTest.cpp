// Opening only regular files, for reading and for appending, without ever
// blocking on a FIFO or a device.
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "RegularFile.h"
#include "TempDir.h"

TEST(RegularFile, OpensOnlyARegularFileAndSaysWhyNot)
{
    TempDir dir;
    std::ofstream(dir.File("plain.txt")) << "x";
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        int flags;
        RegularFileResult expected;
    };
    const int append = O_WRONLY | O_CREAT | O_APPEND;
    const Case cases[] = {
        {dir.File("plain.txt"), O_RDONLY, REGULAR_FILE_OK},
        {dir.File("plain.txt"), append, REGULAR_FILE_OK},
        {dir.File("new.txt"), append, REGULAR_FILE_OK},
        {dir.File("absent.txt"), O_RDONLY, REGULAR_FILE_OPEN_FAILED},
        {dir.File("missing/new.txt"), append, REGULAR_FILE_OPEN_FAILED},
        {dir.File("pipe"), O_RDONLY, REGULAR_FILE_NOT_REGULAR},
        {dir.File("pipe"), O_RDWR, REGULAR_FILE_NOT_REGULAR},
        {"/dev/null", append, REGULAR_FILE_NOT_REGULAR},
        {dir.Path().string(), O_RDONLY, REGULAR_FILE_NOT_REGULAR},
    };
    for (const Case& c : cases) {
        RegularFileResult result = REGULAR_FILE_OK;
        const auto start = std::chrono::steady_clock::now();
        const CUniqueFd fd = OpenRegularFileFd(c.path, c.flags, 0600, &result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.path;
        EXPECT_EQ(result, c.expected) << c.path;
        EXPECT_EQ(fd.IsOpen(), c.expected == REGULAR_FILE_OK) << c.path;
        if (fd) { // the descriptor handed back blocks as usual
            EXPECT_EQ(fcntl(fd.Get(), F_GETFL) & O_NONBLOCK, 0) << c.path;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

TEST(RegularFile, AStreamAppendsAndOwnsItsDescriptor)
{
    TempDir dir;
    const std::string path = dir.File("log.txt");
    for (const char* text : {"one\n", "two\n"}) {
        FilePtr stream = OpenRegularFileStream(path, O_WRONLY | O_CREAT | O_APPEND, "a");
        ASSERT_TRUE(stream);
        ASSERT_GE(std::fputs(text, stream.get()), 0);
    }
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "one\ntwo\n");
}
