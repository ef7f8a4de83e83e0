// A Save that changes the script and a file it loads, killed at each of its
// steps: the world moved from worlds.wvl above the first world of the
// script has its line put into the script, and the first world's line into
// worlds.wvl. After the next start both files are old or both new, so every
// world is defined once, nothing a Save left lies beside either file, and
// the window says what it finished. The kill points are the Save's own
// hook points, never a guess at timing.

#include "ChildProcess.h"
#include "EditSession.h"
#include "HarnessRun.h"
#include "ScratchFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <memory>
#include <sys/wait.h>

using namespace fault;

namespace {

struct AcrossKill {
    const char* name;
    const char* pauseAt; // the harness's --pause-at
    bool bothNew;
    const char* said; // what the next start's window says, "" for nothing
    bool named;       // named temporary files, as without unnamed ones
};

void PrintTo(const AcrossKill& k, std::ostream* os)
{
    *os << k.name;
}

std::vector<AcrossKill> acrossKills()
{
    const AcrossKill points[] = {
        {"BackupWritten", "backup-written:worlds.wvl.bak", false, "", false},
        {"BeforeRename", "before-rename:worlds.wvl", false, "", false},
        {"JournalWritten", "journal-written", true, "has been finished", false},
        {"FirstReplaced", "replaced:.wevelrc", true, "has been finished", false},
        {"LastReplaced", "replaced:worlds.wvl", true, "has been finished", false},
        {"JournalDone", "journal-done", true, "has been finished", false},
    };
    std::vector<AcrossKill> all;
    for (const bool named : {false, true})
        for (AcrossKill point : points) {
            point.named = named;
            all.push_back(point);
        }
    return all;
}

class KillAcrossFiles : public ::testing::TestWithParam<AcrossKill> {};

std::string worldNames(const std::string& script)
{
    wevel::EditSession session;
    session.openScript(script);
    std::string names;
    for (const wevel::WorldRecord& world : session.worlds())
        names.append(names.empty() ? "" : " ").append(world.value(wevel::WorldKey::World));
    return names;
}

// What lies in the folder besides the two files and their backups.
std::vector<std::string> strayNames(const std::string& folder)
{
    std::vector<std::string> found;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != ".wevelrc" && name != ".wevelrc.bak" && name != "worlds.wvl"
            && name != "worlds.wvl.bak")
            found.push_back(name);
    }
    return found;
}

TEST_P(KillAcrossFiles, TheNextStartLeavesBothFilesOldOrBothNew)
{
    const AcrossKill& point = GetParam();
    ScratchDir home;
    const std::string script = home / ".wevelrc";
    const std::string worlds = home / "worlds.wvl";
    const std::string former =
        "/addworld Alpha a.example.org 1\n/load " + worlds + "\n/addworld Omega o.example.org 4\n";
    const std::string formerWorlds = "/addworld Beta b.example.org 2\n/addworld Gamma g.example.org 3\n";
    const std::string fresh = "/addworld Beta b.example.org 2\n/load " + worlds + "\n/addworld Omega o.example.org 4\n";
    const std::string freshWorlds = "/addworld Alpha a.example.org 1\n/addworld Gamma g.example.org 3\n";
    writeFile(script, former);
    writeFile(worlds, formerWorlds);
    ASSERT_EQ(worldNames(script), "Alpha Beta Gamma Omega");
    {
        SpawnOptions options = waitingHarness(home.path());
        options.args = {"--wait", "--move-up", "1", "--pause-at", point.pauseAt};
        if (point.named)
            options.args.push_back("--named-temporaries");
        ChildProcess child(harnessPath(), options);
        ASSERT_TRUE(child.readStderrUntil("ready\n")) << child.err();
        ASSERT_TRUE(child.sendByte());
        ASSERT_TRUE(child.readStderrUntil("paused at ")) << "the Save never reached the step:\n" << child.err();
        child.kill(SIGKILL);
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << ChildProcess::describe(status);
        EXPECT_EQ(child.out(), "");
    }

    SpawnOptions options = waitingHarness(home.path());
    options.args = {"--wait"};
    ChildProcess next(harnessPath(), options);
    ASSERT_TRUE(next.readStderrUntil("ready\n")) << next.err();
    EXPECT_EQ(readFile(script), point.bothNew ? fresh : former);
    EXPECT_EQ(readFile(worlds), point.bothNew ? freshWorlds : formerWorlds);
    EXPECT_EQ(worldNames(script), point.bothNew ? "Beta Alpha Gamma Omega" : "Alpha Beta Gamma Omega");
    EXPECT_EQ(strayNames(home.path()), std::vector<std::string>{}) << "the start left what the Save left";
    if (*point.said)
        EXPECT_NE(next.err().find(point.said), std::string::npos) << next.err();
    else
        EXPECT_EQ(next.err().find("stopped midway"), std::string::npos) << next.err();
    next.kill(SIGKILL);
    next.wait();
}

INSTANTIATE_TEST_SUITE_P(Steps, KillAcrossFiles, ::testing::ValuesIn(acrossKills()), [](const auto& info) {
    return std::string(info.param.named ? "Named_" : "Unnamed_") + info.param.name;
});

} // namespace
