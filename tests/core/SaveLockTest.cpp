// One Save at a time per script: where the lock is, and what a Save does
// when another holds it. Two descriptors of one lock file conflict even in
// one process, so a second window is played by a second SaveLock here.

#include "AtomicFile.h"
#include "SaveLock.h"
#include "SaveStepHook.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wevel;
using std::chrono::milliseconds;

namespace {

int g_waits = 0;

void countWaits(SaveStep step, const std::string&)
{
    g_waits += step == SaveStep::WaitingForLock;
}

class RuntimeDir {
public:
    explicit RuntimeDir(const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            old_ = old;
        if (value)
            ::setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeDir()
    {
        if (old_)
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> old_;
};

bool sessionFolderExists()
{
    struct stat st;
    return ::stat(("/run/user/" + std::to_string(::geteuid())).c_str(), &st) == 0;
}

class SaveLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/wevel-lock-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir = templ;
        ASSERT_EQ(::mkdir((dir + "/home").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((dir + "/run").c_str(), 0700), 0);
        script = dir + "/home/.wevelrc";
        setSaveStepHook(countWaits);
        g_waits = 0;
    }
    void TearDown() override
    {
        setSaveStepHook(nullptr);
        setSaveLockWait(milliseconds(10'000));
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    std::string dir;
    std::string script;
};

TEST_F(SaveLockTest, LockIsInThePrivateRuntimeFolderNamedAfterTheRealPath)
{
    const RuntimeDir runtime(dir + "/run");
    const std::string at = saveLockPath(script);
    EXPECT_EQ(at.rfind(dir + "/run/wevelconf-", 0), 0u) << at;
    EXPECT_NE(at.find("%2Fhome%2F.wevelrc.lock"), std::string::npos) << at;
    // Reached through a linked folder, the script has the same lock.
    ASSERT_EQ(::symlink("home", (dir + "/linked").c_str()), 0);
    EXPECT_EQ(saveLockPath(dir + "/linked/.wevelrc"), at);
    // A path too long for one file name still gets a name of its own.
    const std::string deep = dir + "/home/" + std::string(300, 'd') + "/.wevelrc";
    const std::string deepLock = saveLockPath(deep);
    EXPECT_LT(deepLock.size() - deepLock.rfind('/'), 256u) << deepLock;
    EXPECT_NE(deepLock, saveLockPath(dir + "/home/" + std::string(301, 'd') + "/.wevelrc"));
}

// A runtime folder others can enter, or a relative one, is not used: a lock
// file there could be taken away or planted by someone else.
TEST_F(SaveLockTest, RuntimeFolderThatIsNotPrivateIsPassedOver)
{
    if (sessionFolderExists())
        GTEST_SKIP() << "the session's runtime folder is used instead";
    ASSERT_EQ(::chmod((dir + "/run").c_str(), 0755), 0);
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(dir + "/run"), std::optional<std::string>("run"), std::optional<std::string>()}) {
        SCOPED_TRACE(value.value_or("unset"));
        const RuntimeDir runtime(value);
        // The script's folder is locked instead: nothing is made anywhere.
        EXPECT_EQ(saveLockPath(script), dir + "/home");
    }
}

class SaveLockPlaceTest : public SaveLockTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveLockPlaceTest, SecondTakerWaitsBoundedThenGetsItOnceFree)
{
    if (!GetParam() && sessionFolderExists())
        GTEST_SKIP() << "the session's runtime folder is used instead of the script's folder";
    const RuntimeDir runtime(GetParam() ? std::optional<std::string>(dir + "/run") : std::nullopt);

    SaveLock first;
    ASSERT_EQ(SaveLock::take(script, milliseconds(0), first), SaveLock::Outcome::Taken);
    EXPECT_TRUE(first.held());

    SaveLock second;
    EXPECT_EQ(SaveLock::take(script, milliseconds(0), second), SaveLock::Outcome::Busy);
    EXPECT_EQ(g_waits, 0) << "a try without a wait is no wait";
    EXPECT_EQ(SaveLock::take(script, milliseconds(30), second), SaveLock::Outcome::Busy);
    EXPECT_EQ(g_waits, 1);
    EXPECT_FALSE(second.held());

    // A Save finds it held: it writes nothing and says why.
    {
        const int fd = ::open(script.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "former\n", 7), 7);
        ::close(fd);
    }
    setSaveLockWait(milliseconds(20));
    const FileResult error = saveWithBackup(script, "generated\n");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, EWOULDBLOCK);
    EXPECT_EQ(error->message, "waited 20 ms for another wevelconf window to finish saving " + script);
    struct stat st;
    EXPECT_NE(::lstat((script + ".bak").c_str(), &st), 0) << "a backup was written without the lock";

    // Leftovers are not swept while another window's Save may be mid-rename.
    const std::string leftover = dir + "/home/.wevelrc.wevelconf-Ab12Cd";
    ASSERT_EQ(::close(::open(leftover.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)), 0);
    const auto later = std::chrono::system_clock::now() + std::chrono::hours(1);
    ASSERT_FALSE(removeLeftoverTemporaries(script, later));
    EXPECT_EQ(::lstat(leftover.c_str(), &st), 0) << "removed while the lock was held";

    first = SaveLock();
    EXPECT_EQ(SaveLock::take(script, milliseconds(0), second), SaveLock::Outcome::Taken);
    second = SaveLock();
    ASSERT_FALSE(removeLeftoverTemporaries(script, later));
    EXPECT_NE(::lstat(leftover.c_str(), &st), 0);
    ASSERT_FALSE(saveWithBackup(script, "generated\n"));
}

// Something at the lock file's name that cannot be opened as the lock (a
// folder, a named pipe, a link) never lets a Save go unlocked: the script's
// folder is locked instead, which every window falls back to alike.
TEST_F(SaveLockTest, LockFileThatCannotBeOpenedFallsBackToTheScriptsFolder)
{
    const RuntimeDir runtime(dir + "/run");
    const std::string lockFile = saveLockPath(script);
    ASSERT_EQ(lockFile.rfind(dir + "/run/", 0), 0u) << lockFile;
    struct Blocker {
        const char* what;
        int (*make)(const std::string& at, const std::string& dir);
    };
    const Blocker blockers[] = {
        {"a folder", [](const std::string& at, const std::string&) { return ::mkdir(at.c_str(), 0700); }},
        {"a named pipe", [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0600); }},
        {"a link", [](const std::string& at, const std::string& d) { return ::symlink((d + "/elsewhere").c_str(), at.c_str()); }},
    };
    for (const Blocker& blocker : blockers) {
        SCOPED_TRACE(blocker.what);
        std::system(("rm -rf '" + lockFile + "'").c_str());
        ASSERT_EQ(blocker.make(lockFile, dir), 0);
        EXPECT_EQ(saveLockPath(script), dir + "/home");

        SaveLock lock;
        ASSERT_EQ(SaveLock::take(script, milliseconds(0), lock), SaveLock::Outcome::Taken);
        // The folder is what is held: another open of it cannot lock it.
        const int folder = ::open((dir + "/home").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        EXPECT_NE(::flock(folder, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(errno, EWOULDBLOCK);
        // A second window waits for it, as for the file.
        SaveLock second;
        EXPECT_EQ(SaveLock::take(script, milliseconds(0), second), SaveLock::Outcome::Busy);
        lock = SaveLock();
        EXPECT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
        ::close(folder);
        struct stat st;
        EXPECT_NE(::stat((dir + "/elsewhere").c_str(), &st), 0) << "the link was followed";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SaveLockPlaceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "RuntimeFolder" : "ScriptFolder"; });

} // namespace
