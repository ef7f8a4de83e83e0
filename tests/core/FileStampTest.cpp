#include "FileStamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace wevel;

namespace {

class FileStampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/wevel-stamp-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir = templ;
        path = dir + "/.wevelrc";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Writes in place, as an editor that truncates the file would.
    void write(const std::string& data) const
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        ::close(fd);
    }

    // The stamp as the window takes it when it reads the file.
    FileStamp stampAsRead(const std::string& data) const
    {
        FileStamp s = stampOf(path);
        s.hash = hashBytes(data);
        return s;
    }

    // Moves the file's times by `seconds`. File times follow a clock that
    // may not move between two quick writes; this makes them differ for sure.
    void shiftTimes(int seconds) const
    {
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        timespec times[2] = {st.st_atim, st.st_mtim};
        times[0].tv_sec += seconds;
        times[1].tv_sec += seconds;
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    std::string dir;
    std::string path;
};

TEST_F(FileStampTest, UnchangedFileStillHoldsWhatWasRead)
{
    write("/visual on\n");
    EXPECT_TRUE(stillHolds(path, stampAsRead("/visual on\n")));
}

TEST_F(FileStampTest, TouchedOrRewrittenWithTheSameBytesStillHolds)
{
    write("/visual on\n");
    const FileStamp read = stampAsRead("/visual on\n");
    shiftTimes(-1);
    EXPECT_TRUE(stillHolds(path, read)) << "new times alone are no change";
    ASSERT_EQ(::unlink(path.c_str()), 0);
    write("/visual on\n");
    EXPECT_TRUE(stillHolds(path, read)) << "a new file with the same bytes is no change";
}

TEST_F(FileStampTest, ChangedContentIsNoticed)
{
    write("/visual on\n");
    const FileStamp read = stampAsRead("/visual on\n");
    write("/visual no\n");
    shiftTimes(5);
    EXPECT_FALSE(stillHolds(path, read)) << "same size, other bytes";
    write("/visual off\n");
    EXPECT_FALSE(stillHolds(path, read)) << "another size";
}

TEST_F(FileStampTest, AppearingOrVanishingIsAChange)
{
    const FileStamp missing = stampAsRead("");
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(stillHolds(path, missing));
    write("");
    EXPECT_FALSE(stillHolds(path, missing)) << "a file that appeared, even empty";
    const FileStamp empty = stampAsRead("");
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_FALSE(stillHolds(path, empty));
}

TEST(HashBytes, TellsVersionsApart)
{
    // Every length around the 32- and 8-byte steps, and one byte changed at
    // every place, gives another hash.
    std::string text;
    for (int n = 0; n < 80; ++n) {
        const std::uint64_t h = hashBytes(text);
        EXPECT_NE(h, hashBytes(text + '\0'));
        for (std::size_t i = 0; i < text.size(); ++i) {
            std::string changed = text;
            changed[i] ^= 0x20;
            EXPECT_NE(hashBytes(changed), h) << n << " " << i;
        }
        text.push_back(static_cast<char>('a' + n % 26));
    }
    EXPECT_EQ(hashBytes("same bytes"), hashBytes(std::string("same bytes")));
}

} // namespace
