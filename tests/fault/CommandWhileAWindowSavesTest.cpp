// A command of the command line while a window's Save holds the lock: the
// window stops right before its rename ("before rename"), the command says
// it waits, and what happens next is ordered by the window's go byte.
// Nothing here waits on the clock but the command's own --wait, which is
// what is tested.

#include "ChildProcess.h"
#include "HarnessRun.h"
#include "ScratchFiles.h"

#include "ScriptDocument.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

using namespace fault;

namespace {

const std::string kFormer = "/visual on\n/lcd /tmp\n/addworld Alpha alice pw1 alpha.example.org 4000\n";

struct Window {
    explicit Window(const std::string& home)
        : process(harnessPath(), [&] {
              SpawnOptions o = waitingHarness(home);
              o.args.push_back("--pause-before-rename");
              return o;
          }())
    {
    }
    // The window's Save, holding the lock, stops before its rename.
    bool holdsTheLock()
    {
        return process.readStderrUntil("ready\n") && process.sendByte() && process.readStderrUntil("before rename\n");
    }
    ChildProcess process;
};

SpawnOptions command(const std::string& home, std::vector<std::string> args)
{
    SpawnOptions o;
    o.home = home;
    o.args = std::move(args);
    o.env = {{"LANGUAGE", ""}, {"LC_ALL", "C.UTF-8"}};
    return o;
}

bool exitedWith(int status, int code)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

class CommandWhileAWindowSaves : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
        writeFile(home / ".wevelrc", kFormer);
    }
    ScratchDir home;
    ScratchDir runtime;
    EnvironmentSetting xdg{"XDG_RUNTIME_DIR", runtime.path()};
};

// The window keeps the lock for the whole wait: the command says that it
// waits, then that it waited, and writes nothing.
TEST_F(CommandWhileAWindowSaves, TheCommandWaitsThenSaysTheLockWasNotHad)
{
    Window window(home.path());
    ASSERT_TRUE(window.holdsTheLock()) << window.process.err();
    ChildProcess cli(WEVELCONF, command(home.path(), {"set", "more", "on", "--wait", "1"}));
    const int status = cli.wait();
    EXPECT_TRUE(exitedWith(status, 5)) << ChildProcess::describe(status) << "\n" << cli.err();
    EXPECT_NE(cli.err().find("Another wevelconf window is saving"), std::string::npos) << cli.err();
    EXPECT_NE(cli.err().find("waited 1 seconds"), std::string::npos) << cli.err();
    EXPECT_EQ(readFile(home / ".wevelrc"), kFormer);

    ASSERT_TRUE(window.process.sendByte());
    EXPECT_TRUE(exitedWith(window.process.wait(), 0)) << window.process.err();
    const wevel::ScriptRead read = wevel::readScriptText(readFile(home / ".wevelrc"));
    EXPECT_EQ(read.doc.settings[wevel::SettingKey::Folder], "/tmp/edited");
    EXPECT_EQ(read.doc.settings[wevel::SettingKey::More], "off");
}

// The window finishes while the command waits: the command then finds the
// window's script, puts its change into it, and both changes stand.
TEST_F(CommandWhileAWindowSaves, TheCommandSavesIntoTheWindowsScriptOnceItIsDone)
{
    Window window(home.path());
    ASSERT_TRUE(window.holdsTheLock()) << window.process.err();
    ChildProcess cli(WEVELCONF, command(home.path(), {"set", "more", "on", "--wait", "100"}));
    ASSERT_TRUE(cli.readStderrUntil("Another wevelconf window is saving")) << cli.err();
    ASSERT_TRUE(window.process.sendByte());
    EXPECT_TRUE(exitedWith(window.process.wait(), 0)) << window.process.err();
    const int status = cli.wait();
    EXPECT_TRUE(exitedWith(status, 0)) << ChildProcess::describe(status) << "\n" << cli.err();
    const wevel::ScriptRead read = wevel::readScriptText(readFile(home / ".wevelrc"));
    EXPECT_EQ(read.doc.settings[wevel::SettingKey::Folder], "/tmp/edited");
    EXPECT_EQ(read.doc.settings[wevel::SettingKey::More], "on");
}

} // namespace
