// The lines of a Save and the tool's standard descriptors: started
// with some of them closed (`>&-`), or with an output nobody reads, the
// Save still writes the script whole, the tool says it cannot tell the
// client and ends, and an end signal still ends it.

#include "ChildProcess.h"
#include "HarnessRun.h"
#include "ScratchFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fault;

namespace {

const std::string kFormer = "/visual on\n/set isize=2\n/addworld -T'tiny' Alpha alice pw1 alpha.example.org 4000\n";

std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A pipe whose buffer is full and whose reader never reads: any write to
// it waits for good.
class FullPipe {
public:
    FullPipe()
    {
        if (::pipe2(fds_, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        for (;;) {
            const ssize_t n = ::write(fds_[1], block.data(), block.size());
            if (n <= 0)
                break;
            filled_ += static_cast<std::size_t>(n);
        }
        // What the tool gets is a pipe as a shell makes it: blocking.
        ::fcntl(fds_[1], F_SETFL, 0);
    }
    ~FullPipe()
    {
        closeWriteEnd();
        ::close(fds_[0]);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;

    int writeEnd() const { return fds_[1]; }
    void closeWriteEnd()
    {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }
    // All it holds; the writers must be gone.
    std::string drain()
    {
        std::string all;
        char buf[65536];
        for (ssize_t n; (n = ::read(fds_[0], buf, sizeof buf)) > 0;)
            all.append(buf, static_cast<std::size_t>(n));
        return all;
    }
    std::size_t filled() const { return filled_; }

private:
    int fds_[2] = {-1, -1};
    std::size_t filled_ = 0;
};

// ------------------------------------------------------------ closed descriptors

struct ClosedCase {
    const char* name;
    const char* redirections; // as a shell would start the tool
    bool stderrOpen;
};

void PrintTo(const ClosedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

// Left closed, the first files the tool opened (its display connection,
// its signal socket, even the script) would take those numbers, and the
// the Save's lines would go into them.
TEST_P(ClosedDescriptors, SaveWritesTheScriptAndEndsSayingTheClientCannotBeTold)
{
    const ClosedCase& c = GetParam();
    const CompletedSave full = saveToCompletion(kFormer);
    ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.err;

    ScratchDir home;
    writeFile(home / ".wevelrc", kFormer);
    SpawnOptions options;
    options.home = home.path();
    options.args = {"-c", std::string("exec \"$0\" --edit ") + c.redirections, harnessPath()};
    ChildProcess child("/bin/sh", options);
    const int status = child.wait();

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << ChildProcess::describe(status) << "\n" << child.err();
    if (c.stderrOpen) {
        EXPECT_NE(child.err().find("wevelconf: saved " + home / ".wevelrc" + ", but cannot tell the client: Bad file descriptor\n"),
                  std::string::npos)
            << child.err();
    }
    EXPECT_EQ(readFile(home / ".wevelrc"), full.script);
    EXPECT_EQ(readFile(home / ".wevelrc.bak"), kFormer);
    EXPECT_EQ(entriesOf(home.path()), (std::set<std::string>{".wevelrc", ".wevelrc.bak"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedDescriptors,
                         ::testing::Values(ClosedCase{"Stdout", ">&-", true},
                                           ClosedCase{"AllThree", "<&- >&- 2>&-", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ a client that does not read

// The window is not frozen for good: after the wait it says so and ends,
// the script saved, and nothing half written into the pipe.
TEST(OutputNobodyReads, SaveEndsAfterTheWaitSayingTheClientCannotBeTold)
{
    const CompletedSave full = saveToCompletion(kFormer);
    ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.err;

    ScratchDir home;
    writeFile(home / ".wevelrc", kFormer);
    FullPipe pipe;
    SpawnOptions options;
    options.home = home.path();
    options.stdoutFd = pipe.writeEnd();
    // The pipe never drains: the wait runs out however fast the machine is.
    options.args = {"--edit", "--client-wait", "300"};
    ChildProcess child(harnessPath(), options);
    pipe.closeWriteEnd();
    const int status = child.wait();

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << ChildProcess::describe(status) << "\n" << child.err();
    EXPECT_NE(child.err().find("cannot tell the client: it read nothing for 300 ms"), std::string::npos) << child.err();
    EXPECT_EQ(readFile(home / ".wevelrc"), full.script);
    const std::string inPipe = pipe.drain();
    EXPECT_EQ(inPipe, std::string(pipe.filled(), 'x')) << "part of the Save's lines went into the pipe";
}

struct EndSignal {
    const char* name;
    int number;
};

void PrintTo(const EndSignal& s, std::ostream* os)
{
    *os << s.name;
}

class SignalWhileNobodyReads : public ::testing::TestWithParam<EndSignal> {};

// Waits for the script's own name to be given (linked or renamed in): the
// Save is on disk, and the Save's lines come next.
bool waitForScriptInPlace(ChildProcess& child, int inotifyFd)
{
    alignas(inotify_event) char buf[8192];
    for (;;) {
        if (!child.waitReadable(inotifyFd))
            return false;
        const ssize_t n = ::read(inotifyFd, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
            if (ev->len > 0 && std::string_view(ev->name) == ".wevelrc")
                return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
    }
}

// A signal while the tool waits for a client that does not read ends it at
// once, as a signal ends an idle window, though the wait is far longer
// than the test could last.
TEST_P(SignalWhileNobodyReads, EndsTheToolWithTheScriptSaved)
{
    const EndSignal& sig = GetParam();
    const CompletedSave full = saveToCompletion(kFormer);
    ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.err;

    ScratchDir home;
    writeFile(home / ".wevelrc", kFormer);
    FullPipe pipe;
    SpawnOptions options = waitingHarness(home.path());
    options.stdoutFd = pipe.writeEnd();
    options.args.insert(options.args.end(), {"--client-wait", "100000000"});
    ChildProcess child(harnessPath(), options);
    pipe.closeWriteEnd();
    ASSERT_TRUE(child.readStderrUntil("ready\n")) << child.err();

    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, home.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    ASSERT_TRUE(child.sendByte());
    const bool inPlace = waitForScriptInPlace(child, watch);
    ::close(watch);
    ASSERT_TRUE(inPlace) << child.err();
    child.kill(sig.number);
    ASSERT_TRUE(child.readToEnd()) << "the tool did not end: " << child.err();
    const int status = child.wait();

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig.number)
        << ChildProcess::describe(status) << "\n" << child.err();
    EXPECT_NE(child.err().find("but ended by signal " + std::to_string(sig.number) + " before the client read it"),
              std::string::npos)
        << child.err();
    EXPECT_EQ(readFile(home / ".wevelrc"), full.script);
    EXPECT_EQ(pipe.drain(), std::string(pipe.filled(), 'x'));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileNobodyReads,
                         ::testing::Values(EndSignal{"TERM", SIGTERM}, EndSignal{"INT", SIGINT},
                                           EndSignal{"HUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
