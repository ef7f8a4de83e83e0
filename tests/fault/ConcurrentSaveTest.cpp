// Two windows saving one script, and another program writing the script
// while a Save runs. The steps are ordered by the harness's hook points: a
// Save stops right before its rename with the lock held ("before rename"),
// and one that finds the lock taken says "waiting for the lock" before it
// waits. Nothing here waits on the clock.

#include "ChildProcess.h"
#include "HarnessRun.h"
#include "SaveHarnessCodes.h"
#include "ScratchFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fault;

namespace {

const std::string kFormer = "; mine\n/visual on\n/addworld Alpha alice pw1 alpha.example.org 4000\n";
const std::string kTheirLine = "/addworld Theirs tom pw9 their.example.org 4100\n";
const std::string kBothChangedQuestion = "question: Changed by another program too\n";

std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::size_t count(const std::string& in, const std::string& text)
{
    std::size_t n = 0;
    for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
        ++n;
    return n;
}

bool exitedWith(int status, int code)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// ------------------------------------------------------------ two windows

struct TwoWindowsCase {
    const char* name;
    bool runtimeFolder; // XDG_RUNTIME_DIR set; else the script's folder is locked
    bool goAhead;       // the second window's answer to its question
};

void PrintTo(const TwoWindowsCase& c, std::ostream* os)
{
    *os << c.name;
}

class TwoWindows : public ::testing::TestWithParam<TwoWindowsCase> {};

// The first window's Save holds the lock; the second one's waits for it,
// then finds the first one's script on disk. Both changed the script
// folder, so it asks which to keep ("go ahead" keeps its own). Neither
// window's change is lost without the user being asked.
TEST_P(TwoWindows, SecondWaitsForTheLockThenAsksAboutTheFirstOnesScript)
{
    const TwoWindowsCase& c = GetParam();
    ScratchDir home;
    ScratchDir runtime;
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
    const EnvironmentSetting xdg("XDG_RUNTIME_DIR", c.runtimeFolder ? runtime.path() : "");
    writeFile(home / ".wevelrc", kFormer);

    SpawnOptions firstOptions = waitingHarness(home.path());
    firstOptions.args.insert(firstOptions.args.end(), {"--pause-before-rename", "--folder", "/first"});
    SpawnOptions secondOptions = waitingHarness(home.path());
    // A wait long enough never to run out here: the order is the hook's.
    secondOptions.args.insert(secondOptions.args.end(), {"--report", "--answer", c.goAhead ? "go-ahead" : "back",
                                                         "--folder", "/second", "--lock-wait", "600000",
                                                         "--pause-before-rename"});
    ChildProcess first(harnessPath(), firstOptions);
    ChildProcess second(harnessPath(), secondOptions);
    ASSERT_TRUE(first.readStderrUntil("ready\n")) << first.err();
    ASSERT_TRUE(second.readStderrUntil("ready\n")) << second.err();

    ASSERT_TRUE(first.sendByte());
    ASSERT_TRUE(first.readStderrUntil("before rename\n")) << first.err();
    EXPECT_TRUE(saveLockHeld(home.path())) << "the first window saves without holding the lock";
    ASSERT_TRUE(second.sendByte());
    ASSERT_TRUE(second.readStderrUntil("waiting for the lock\n")) << second.err();
    ASSERT_TRUE(first.sendByte());

    const int firstStatus = first.wait();
    ASSERT_TRUE(exitedWith(firstStatus, 0)) << ChildProcess::describe(firstStatus) << "\n" << first.err();
    // The second window stops before writing anything, at its question, or
    // (told to go ahead) at the rename of its second try: only there can it
    // have written, so the first one's script is read before that.
    if (c.goAhead) {
        ASSERT_TRUE(second.readStderrUntil("before rename\n")) << second.err();
        EXPECT_EQ(count(second.err(), "before rename\n"), 1u) << "the second window's first try got to its rename";
    }
    const std::string firstScript = readFile(home / ".wevelrc");
    ASSERT_NE(firstScript.find("\n/lcd /first\n"), std::string::npos);
    if (c.goAhead) {
        ASSERT_TRUE(second.sendByte());
    }

    const int secondStatus = second.wait();
    EXPECT_EQ(count(second.err(), "question: "), 1u) << second.err();
    EXPECT_NE(second.err().find(kBothChangedQuestion), std::string::npos) << second.err();
    if (c.goAhead) {
        ASSERT_TRUE(exitedWith(secondStatus, 0)) << ChildProcess::describe(secondStatus) << "\n" << second.err();
        EXPECT_EQ(countLines(second.out()), kPrintedLines);
        EXPECT_NE(second.out().find("/lcd /second\n"), std::string::npos);
        EXPECT_NE(readFile(home / ".wevelrc").find("\n/lcd /second\n"), std::string::npos);
        EXPECT_EQ(readFile(home / ".wevelrc.bak"), firstScript) << "the first window's Save is not in the backup";
    } else {
        EXPECT_TRUE(exitedWith(secondStatus, harness::kStillOpen)) << ChildProcess::describe(secondStatus);
        EXPECT_EQ(second.out(), "");
        EXPECT_EQ(count(second.err(), "before rename\n"), 0u) << "the second window wrote a script";
        EXPECT_EQ(readFile(home / ".wevelrc"), firstScript);
        EXPECT_EQ(readFile(home / ".wevelrc.bak"), kFormer);
    }
    EXPECT_FALSE(saveLockHeld(home.path()));
    EXPECT_EQ(entriesOf(home.path()), (std::set<std::string>{".wevelrc", ".wevelrc.bak"}))
        << "the lock left something in the home folder";
    if (c.runtimeFolder) {
        const std::set<std::string> locks = entriesOf(runtime.path());
        ASSERT_EQ(locks.size(), 1u);
        EXPECT_EQ(locks.begin()->rfind("wevelconf-", 0), 0u) << *locks.begin();
        EXPECT_NE(locks.begin()->find(".wevelrc.lock"), std::string::npos) << *locks.begin();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoWindows,
                         ::testing::Values(TwoWindowsCase{"RuntimeFolderGoBack", true, false},
                                           TwoWindowsCase{"RuntimeFolderOverwrite", true, true},
                                           TwoWindowsCase{"ScriptFolderGoBack", false, false},
                                           TwoWindowsCase{"ScriptFolderOverwrite", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window whose Save finds the lock held past its wait writes nothing and
// says so, instead of freezing until the other window is done.
TEST(LockWait, HeldPastTheWaitLeavesAllAsItWasWithAPlainMessage)
{
    ScratchDir home;
    writeFile(home / ".wevelrc", kFormer);
    SpawnOptions holderOptions = waitingHarness(home.path());
    holderOptions.args.insert(holderOptions.args.end(), {"--pause-before-rename", "--report"});
    ChildProcess holder(harnessPath(), holderOptions);
    ASSERT_TRUE(holder.readStderrUntil("ready\n")) << holder.err();
    ASSERT_TRUE(holder.sendByte());
    ASSERT_TRUE(holder.readStderrUntil("before rename\n")) << holder.err();
    const std::string backupOfTheHolder = readFile(home / ".wevelrc.bak");

    // The holder stands still until told: this wait runs out whatever the
    // machine's speed.
    SpawnOptions options;
    options.args = {"--lock-wait", "200", "--folder", "/late"};
    const FailedSave late = saveExpectingFailure(home.path(), options);

    EXPECT_TRUE(exitedWith(late.status, harness::kStillOpen)) << ChildProcess::describe(late.status) << "\n" << late.err;
    EXPECT_NE(late.err.find("waiting for the lock\n"), std::string::npos) << late.err;
    EXPECT_EQ(late.out, "");
    EXPECT_NE(late.statusText.find("another wevelconf window to finish saving " + home / ".wevelrc"), std::string::npos)
        << late.statusText;
    EXPECT_NE(late.statusText.find("Save again once the other window is done"), std::string::npos) << late.statusText;
    EXPECT_EQ(readFile(home / ".wevelrc"), kFormer);
    EXPECT_EQ(readFile(home / ".wevelrc.bak"), backupOfTheHolder);
    EXPECT_TRUE(saveLockHeld(home.path()));

    ASSERT_TRUE(holder.sendByte());
    const int status = holder.wait();
    EXPECT_TRUE(exitedWith(status, 0)) << ChildProcess::describe(status) << "\n" << holder.err();
    EXPECT_EQ(countLines(holder.out()), kPrintedLines);
}

// The wait for another window's lock is shown, and the window stays alive
// through it: the user can stop waiting, which writes nothing and says so,
// and a signal ends the tool as Cancel does. The holder stands still at its
// rename until told, so the wait lasts whatever the machine's speed.
struct WaitEnd {
    const char* name;
    bool byUser; // else SIGTERM
};

void PrintTo(const WaitEnd& c, std::ostream* os)
{
    *os << c.name;
}

class LockWaitShown : public ::testing::TestWithParam<WaitEnd> {};

TEST_P(LockWaitShown, CanBeStoppedAndWritesNothing)
{
    const WaitEnd& c = GetParam();
    ScratchDir home;
    writeFile(home / ".wevelrc", kFormer);
    SpawnOptions holderOptions = waitingHarness(home.path());
    holderOptions.args.insert(holderOptions.args.end(), {"--pause-before-rename", "--report"});
    ChildProcess holder(harnessPath(), holderOptions);
    ASSERT_TRUE(holder.readStderrUntil("ready\n")) << holder.err();
    ASSERT_TRUE(holder.sendByte());
    ASSERT_TRUE(holder.readStderrUntil("before rename\n")) << holder.err();
    const std::string backupOfTheHolder = readFile(home / ".wevelrc.bak");

    // Far longer than the test could ever take: only the user or the
    // signal ends this wait.
    SpawnOptions options = waitingHarness(home.path());
    options.args.insert(options.args.end(), {"--report", "--lock-wait", "600000", "--folder", "/late"});
    if (c.byUser)
        options.args.push_back("--stop-waiting");
    ChildProcess late(harnessPath(), options);
    ASSERT_TRUE(late.readStderrUntil("ready\n")) << late.err();
    ASSERT_TRUE(late.sendByte());
    ASSERT_TRUE(late.readStderrUntil("wait shown: ")) << late.err();
    EXPECT_NE(late.err().find("wait shown: Another wevelconf window is saving " + home / ".wevelrc"),
              std::string::npos)
        << late.err();
    if (!c.byUser)
        late.kill(SIGTERM);
    const int status = late.wait();
    if (c.byUser) {
        EXPECT_TRUE(exitedWith(status, harness::kStillOpen)) << ChildProcess::describe(status) << "\n" << late.err();
        EXPECT_NE(late.err().find("status: Not saved: wevelconf stopped waiting for another wevelconf window to "
                                  "finish saving " + home / ".wevelrc"),
                  std::string::npos)
            << late.err();
    } else {
        EXPECT_TRUE(exitedWith(status, 128 + SIGTERM)) << ChildProcess::describe(status) << "\n" << late.err();
    }
    EXPECT_EQ(late.out(), "");
    EXPECT_EQ(readFile(home / ".wevelrc"), kFormer);
    EXPECT_EQ(readFile(home / ".wevelrc.bak"), backupOfTheHolder);

    ASSERT_TRUE(holder.sendByte());
    const int holderStatus = holder.wait();
    EXPECT_TRUE(exitedWith(holderStatus, 0)) << ChildProcess::describe(holderStatus) << "\n" << holder.err();
    EXPECT_EQ(countLines(holder.out()), kPrintedLines);
    EXPECT_EQ(saveTemporaries(home.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ends, LockWaitShown,
                         ::testing::Values(WaitEnd{"StoppedByTheUser", true}, WaitEnd{"EndedBySignal", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ another program at the rename

struct OutsideChange {
    const char* name;
    bool scriptAtStart;        // the window opens on a script, or on none
    void (*change)(const std::string& script);
    bool retried;              // the Save stops at the rename and is made again
    bool named = false;        // named temporaries, as without O_TMPFILE
};

void PrintTo(const OutsideChange& c, std::ostream* os)
{
    *os << c.name;
}

void appendTheirLine(const std::string& script)
{
    const int fd = ::open(script.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, kTheirLine.data(), kTheirLine.size()), static_cast<ssize_t>(kTheirLine.size()));
    ::close(fd);
}

void replaceByRename(const std::string& script)
{
    writeFile(script + ".editor-tmp", kFormer + kTheirLine);
    ASSERT_EQ(::rename((script + ".editor-tmp").c_str(), script.c_str()), 0);
}

void removeScript(const std::string& script)
{
    ASSERT_EQ(::unlink(script.c_str()), 0);
}

void createScript(const std::string& script)
{
    writeFile(script, kTheirLine);
}

class AtTheRename : public ::testing::TestWithParam<OutsideChange> {};

// Another program writes the script after the window's Save read it for
// the backup and wrote the new one: the check right before the rename
// finds it, nothing is replaced, and the Save is made again on the other
// program's version, with the window's change (the folder) merged in and
// the other program's line kept. Nothing was changed on both sides, so
// nothing is asked.
TEST_P(AtTheRename, ScriptChangedDuringTheSaveIsMergedNotReplaced)
{
    const OutsideChange& c = GetParam();
    ScratchDir home;
    const std::string script = home / ".wevelrc";
    if (c.scriptAtStart)
        writeFile(script, kFormer);

    SpawnOptions options = waitingHarness(home.path());
    options.args.insert(options.args.end(), {"--report", "--pause-before-rename", "--folder", "/mine"});
    if (c.named)
        options.args.push_back("--named-temporaries");
    ChildProcess child(harnessPath(), options);
    ASSERT_TRUE(child.readStderrUntil("ready\n")) << child.err();
    ASSERT_TRUE(child.sendByte());
    ASSERT_TRUE(child.readStderrUntil("before rename\n")) << child.err();
    c.change(script);
    const std::string theirs = exists(script) ? readFile(script) : std::string();
    ASSERT_TRUE(child.sendByte());
    if (c.retried) {
        ASSERT_TRUE(child.readStderrUntil("before rename\n", 2)) << child.err();
        ASSERT_TRUE(child.sendByte());
    }
    const int status = child.wait();

    EXPECT_EQ(saveTemporaries(home.path()), std::vector<std::string>{});
    EXPECT_EQ(count(child.err(), "question: "), 0u) << child.err();
    ASSERT_TRUE(exitedWith(status, 0)) << ChildProcess::describe(status) << "\n" << child.err();
    EXPECT_EQ(countLines(child.out()), kPrintedLines);
    const std::string saved = readFile(script);
    EXPECT_NE(saved.find("/lcd /mine\n"), std::string::npos) << saved;
    if (!theirs.empty()) {
        EXPECT_NE(saved.find(kTheirLine), std::string::npos) << "the other program's line was lost:\n" << saved;
        EXPECT_EQ(readFile(script + ".bak"), theirs) << "the backup is not the script as it was just before";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtTheRename,
    ::testing::Values(OutsideChange{"Appended", true, appendTheirLine, true},
                      OutsideChange{"AppendedNamed", true, appendTheirLine, true, true},
                      OutsideChange{"ReplacedByRename", true, replaceByRename, true},
                      // Nobody's work is lost by writing a removed script anew.
                      OutsideChange{"RemovedIsWrittenAnew", true, removeScript, false},
                      OutsideChange{"Created", false, createScript, true},
                      OutsideChange{"CreatedNamed", false, createScript, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A program that writes the script in place (a shell's ">", an editor that
// writes in place, one that ran out of room) empties it, then writes it. A
// Save that meets it in between, at the check before its rename, never
// merges into the fragment: it asks. Keeping the window's script saves the
// whole script the window shows, with the one it read as the backup; going
// back leaves the fragment and the earlier backup as they were.
struct InPlaceCase {
    const char* name;
    std::string fragment;
    bool goAhead;
};

void PrintTo(const InPlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class InPlaceWriter : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceWriter, HalfWrittenScriptIsNeverMergedSilently)
{
    const InPlaceCase& c = GetParam();
    ScratchDir home;
    const std::string script = home / ".wevelrc";
    const std::string olderBackup = "; an earlier backup\n";
    writeFile(script, kFormer);
    writeFile(script + ".bak", olderBackup);

    SpawnOptions options = waitingHarness(home.path());
    options.args.insert(options.args.end(), {"--report", "--pause-before-rename", "--folder", "/mine", "--answer",
                                             c.goAhead ? "go-ahead" : "back"});
    ChildProcess child(harnessPath(), options);
    ASSERT_TRUE(child.readStderrUntil("ready\n")) << child.err();
    ASSERT_TRUE(child.sendByte());
    ASSERT_TRUE(child.readStderrUntil("before rename\n")) << child.err();
    // Emptied and written in place: the same file, cut short.
    {
        const int fd = ::open(script.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, c.fragment.data(), c.fragment.size()), static_cast<ssize_t>(c.fragment.size()));
        ::close(fd);
    }
    ASSERT_TRUE(child.sendByte());
    if (c.goAhead) {
        ASSERT_TRUE(child.readStderrUntil("before rename\n", 2)) << child.err();
        ASSERT_TRUE(child.sendByte());
    }
    const int status = child.wait();

    EXPECT_EQ(count(child.err(), "question: Script half written by another program?\n"), 1u) << child.err();
    EXPECT_EQ(count(child.err(), "question: "), 1u) << child.err();
    EXPECT_EQ(saveTemporaries(home.path()), std::vector<std::string>{});
    if (c.goAhead) {
        ASSERT_TRUE(exitedWith(status, 0)) << ChildProcess::describe(status) << "\n" << child.err();
        EXPECT_EQ(countLines(child.out()), kPrintedLines);
        const std::string saved = readFile(script);
        EXPECT_EQ(saved, "; mine\n/lcd /mine\n/visual on\n/addworld Alpha alice pw1 alpha.example.org 4000\n")
            << "not the window's whole script";
        EXPECT_EQ(readFile(script + ".bak"), kFormer) << "the backup is not the script as the window read it";
    } else {
        ASSERT_TRUE(exitedWith(status, harness::kStillOpen)) << ChildProcess::describe(status) << "\n" << child.err();
        EXPECT_EQ(child.out(), "");
        EXPECT_EQ(readFile(script), c.fragment);
        EXPECT_EQ(readFile(script + ".bak"), olderBackup) << "a Save that did not happen replaced the backup";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceWriter,
    ::testing::Values(InPlaceCase{"EmptiedKeepWindows", "", true}, InPlaceCase{"EmptiedBack", "", false},
                      InPlaceCase{"CutMidLineKeepWindows", "; mine\n/visual on\n/addworld Alpha alice pw1", true},
                      InPlaceCase{"CutMidLineBack", "; mine\n/visual on\n/addworld Alpha alice pw1", false},
                      InPlaceCase{"TheirsCutAtALineKeepWindows", "/more on\n; mine\n", true},
                      InPlaceCase{"TheirsCutAtALineBack", "/more on\n; mine\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program puts a line that is no command above the worlds: the
// client would stop reading there, and connect first to whatever world is
// above it. The window says so before merging into that version.
class StopInTheirVersion : public ::testing::TestWithParam<bool> {};

TEST_P(StopInTheirVersion, IsToldBeforeTheMerge)
{
    const bool goAhead = GetParam();
    ScratchDir home;
    const std::string script = home / ".wevelrc";
    writeFile(script, kFormer);
    SpawnOptions options = waitingHarness(home.path());
    options.args.insert(options.args.end(), {"--report", "--pause-before-rename", "--folder", "/mine", "--answer",
                                             goAhead ? "go-ahead" : "back"});
    ChildProcess child(harnessPath(), options);
    ASSERT_TRUE(child.readStderrUntil("ready\n")) << child.err();
    ASSERT_TRUE(child.sendByte());
    ASSERT_TRUE(child.readStderrUntil("before rename\n")) << child.err();
    const std::string theirs = "; mine\n/visual on\nconnect bob pw\n/addworld Alpha alice pw1 alpha.example.org 4000\n";
    writeFile(script + ".editor-tmp", theirs);
    ASSERT_EQ(::rename((script + ".editor-tmp").c_str(), script.c_str()), 0);
    ASSERT_TRUE(child.sendByte());
    if (goAhead) {
        ASSERT_TRUE(child.readStderrUntil("before rename\n", 2)) << child.err();
        ASSERT_TRUE(child.sendByte());
    }
    const int status = child.wait();

    EXPECT_EQ(count(child.err(), "question: Save a script the client stops reading early?\n"), 1u) << child.err();
    if (goAhead) {
        ASSERT_TRUE(exitedWith(status, 0)) << ChildProcess::describe(status) << "\n" << child.err();
        const std::string saved = readFile(script);
        EXPECT_LT(saved.find("/lcd /mine\n"), saved.find("connect bob pw\n")) << saved;
        EXPECT_EQ(readFile(script + ".bak"), theirs);
    } else {
        ASSERT_TRUE(exitedWith(status, harness::kStillOpen)) << ChildProcess::describe(status) << "\n" << child.err();
        EXPECT_EQ(readFile(script), theirs);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, StopInTheirVersion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Save" : "Back"; });

} // namespace
