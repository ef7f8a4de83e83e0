// The Save's lines go to the client within a bounded wait, whatever kind of
// descriptor standard output is, and without changing the flags of the
// description the tool shares with the client.

#include "ClientChannel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace wevel;
using std::chrono::milliseconds;

namespace {

const std::string kLines = "/visual on\n/set isize=3\n/more off\n/redef on\n/set matching=glob\n/lcd \n/echo\n";

// Two connected descriptors, [0] read and [1] written: a pipe or a socket pair.
struct Channel {
    const char* name;
    bool socket;
};

void PrintTo(const Channel& c, std::ostream* os)
{
    *os << c.name;
}

class ChannelTest : public ::testing::TestWithParam<Channel> {
protected:
    void SetUp() override
    {
        if (GetParam().socket)
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        else
            ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    }
    void TearDown() override
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    // Fills the channel until it takes no more; returns how much it holds.
    std::size_t fill() const
    {
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        std::size_t filled = 0;
        for (ssize_t n; (n = ::write(fds[1], block.data(), block.size())) > 0;)
            filled += static_cast<std::size_t>(n);
        ::fcntl(fds[1], F_SETFL, 0);
        return filled;
    }
    std::string drain() const
    {
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        std::string all;
        char buf[65536];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            all.append(buf, static_cast<std::size_t>(n));
        return all;
    }

    int fds[2] = {-1, -1};
};

TEST_P(ChannelTest, FullAndNeverReadGivesUpAfterTheWaitHavingWrittenNothing)
{
    const std::size_t filled = fill();
    errno = 0;
    EXPECT_FALSE(writeWithin(fds[1], kLines, milliseconds(50)));
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_EQ(drain(), std::string(filled, 'x'));
    EXPECT_EQ(::fcntl(fds[1], F_GETFL) & O_NONBLOCK, 0) << "the shared description was made non-blocking";
}

// A signal that ends the tool is seen at once, not after the wait.
TEST_P(ChannelTest, StopGivesUpAtOnce)
{
    fill();
    int asked = 0;
    errno = 0;
    EXPECT_FALSE(writeWithin(fds[1], kLines, milliseconds(24 * 3600 * 1000), [&] { return ++asked >= 2; }));
    EXPECT_EQ(errno, EINTR);
    EXPECT_EQ(asked, 2);
}

// A reader that reads as it pleases gets every byte, in order, through a
// channel far smaller than what is written.
TEST_P(ChannelTest, ReaderGetsEveryByteInOrder)
{
    std::string data;
    for (int i = 0; data.size() < (1u << 20); ++i)
        data += "/addworld W" + std::to_string(i) + " c p h 1\n";
    std::string received;
    std::thread reader([&] {
        char buf[1000];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            received.append(buf, static_cast<std::size_t>(n));
    });
    const bool written = writeWithin(fds[1], data, milliseconds(24 * 3600 * 1000));
    ::close(fds[1]);
    fds[1] = -1;
    reader.join();
    EXPECT_TRUE(written) << std::strerror(errno);
    EXPECT_EQ(received, data);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChannelTest,
                         ::testing::Values(Channel{"Pipe", false}, Channel{"Socket", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A standard output opened for reading only (the tool started with it
// closed) tells the client nothing: the write fails, so the tool says so.
TEST(ClientChannel, OutputOpenForReadingOnlyFails)
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_FALSE(writeWithin(fd, kLines, milliseconds(1000)));
    EXPECT_EQ(errno, EBADF);
    ::close(fd);

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full >= 0) {
        EXPECT_FALSE(writeWithin(full, kLines, milliseconds(1000)));
        EXPECT_EQ(errno, ENOSPC);
        ::close(full);
    }
}

} // namespace

#include "Diagnostics.h"

// Under the client's /quote, a message is a command that shows it, on one
// line: a line break in it would start a line the client sends to the game.
TEST(Diagnostics, AMessageIsOneLineAndACommandWhenTheClientReadsIt)
{
    EXPECT_EQ(wevel::diagnosticLine("cannot open its window: no display", false),
              "wevelconf: cannot open its window: no display\n");
    EXPECT_EQ(wevel::diagnosticLine("cannot read\nfile\r", true), "/echo -e -- wevelconf: cannot read file \n");
}
