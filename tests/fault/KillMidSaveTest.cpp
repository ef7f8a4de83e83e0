// A Save killed with SIGKILL at any moment leaves ~/.wevelrc whole: either
// all of the former script or all of the new one, and ~/.wevelrc.bak either
// the backup that was there or all of the former script. The kill points
// are reached through the Save's hook points, not guessed by timing: the
// harness stands still at the chosen step and is killed there, at each
// step of the Save in turn (the lock taken, the backup half written, whole,
// put in place, the script half written, whole before its check, put in
// place, all done before the client is told). Two sizes matter: a script
// written in one piece, and one of more pieces than one, which stands half
// written at the "writing" step.
//
// While a Save runs, the former backup keeps a second, hidden name, so that
// a Save that fails can put it back; a kill leaves that name, and named
// temporaries a part of the file being written. The next start removes
// them all, so that the home folder holds the script and its backup and
// nothing else.
//
// A killed Save never leaves its lock held: the next window saves at once.
//
// SIGTERM, SIGINT and SIGHUP during a Save let it finish and then end the
// tool; while the window waits for the user they end it like Cancel.

#include "ChildProcess.h"
#include "HarnessRun.h"
#include "ScratchFiles.h"

#include <gtest/gtest.h>

#include <vector>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace fault;
using namespace std::chrono;

namespace {

// Enough for the signal tests' file events to come one by one.
constexpr int kWorldLines = 60'000;

std::string largeFormerScript(int worldLines = kWorldLines)
{
    std::string s;
    s.reserve(static_cast<std::size_t>(worldLines) * 64 + 4096);
    s += "; written by hand; Save keeps only what it understands\n"
         "/visual on\n/set isize=4\n/more on\n/redef on\n/set matching=regexp\n"
         "/lcd /srv/wevel scripts\n";
    char line[160];
    for (int i = 0; i < worldLines; ++i) {
        if (i % 1000 == 0)
            s += "; group " + std::to_string(i / 1000) + "\n";
        std::snprintf(line, sizeof line,
                      "/addworld -T'tiny.mush' World%d char%d secret%d host%d.example.org %d\n", i,
                      i, i, i % 977, 4000 + i % 1000);
        s += line;
    }
    return s;
}

// Counts the file events of a Save in one folder: a name holding ".wevelrc"
// created, closed after writing, or renamed into the folder.
class SaveEvents {
public:
    explicit SaveEvents(const std::string& folder)
    {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SaveEvents()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SaveEvents(const SaveEvents&) = delete;
    SaveEvents& operator=(const SaveEvents&) = delete;

    int fd() const { return fd_; }

    // Reads what is queued; returns how many of the events were the Save's.
    int drain()
    {
        alignas(inotify_event) char buf[8192];
        int count = 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                return count;
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                if (ev->len > 0 && std::string_view(ev->name).find(".wevelrc") != std::string_view::npos)
                    ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
    }

private:
    int fd_ = -1;
};

// Where the first differing byte is, for messages about 12 MB strings.
std::string howItDiffers(const std::string& got, const std::string& former, const std::string& fresh)
{
    auto firstDiff = [&](const std::string& want) {
        std::size_t i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i])
            ++i;
        return i;
    };
    return "it holds " + std::to_string(got.size()) + " bytes; former script " +
           std::to_string(former.size()) + " bytes (first difference at " +
           std::to_string(firstDiff(former)) + "), new script " + std::to_string(fresh.size()) +
           " bytes (first difference at " + std::to_string(firstDiff(fresh)) + ")";
}

} // namespace

// The two ways a Save writes: an unnamed file that gets its name last, and
// the named temporary file of file systems without unnamed ones.
struct WriteWay {
    const char* name;
    bool named;
};

void PrintTo(const WriteWay& w, std::ostream* os)
{
    *os << w.name;
}

SpawnOptions harnessFor(const std::string& home, const WriteWay& way)
{
    SpawnOptions options = waitingHarness(home);
    if (way.named)
        options.args.push_back("--named-temporaries");
    return options;
}

const std::string kOlderBackup = "; the backup of an earlier Save\n/visual off\n";

class KillMidSave : public ::testing::TestWithParam<WriteWay> {};

// The sizes that matter: a script the Save writes in one piece, and one of
// more than one (pieces are 1 MiB), which stands half written at "writing".
struct ScriptSize {
    const char* name;
    int worldLines;
    bool severalPieces;
};

void PrintTo(const ScriptSize& s, std::ostream* os)
{
    *os << s.name;
}

// A step of the Save to be killed at, and what stands on disk then.
struct KillPoint {
    const char* name;
    const char* pauseAt; // the harness's --pause-at
    bool onlyInPieces;   // reached only by a script of several pieces
    bool scriptIsNew;
    bool backupIsFormer;
    // Left beside them: the former backup's hidden name while the Save
    // runs, and with named temporaries the file being written.
    std::size_t leftUnnamed, leftNamed;
};

constexpr KillPoint kKillPoints[] = {
    {"LockTaken", "lock-taken", false, false, false, 0, 0},
    {"BackupHalfWritten", "writing:.wevelrc.bak", true, false, false, 1, 2},
    {"BackupWritten", "backup-written", false, false, false, 1, 2},
    {"BackupInPlace", "replaced:.wevelrc.bak", false, false, true, 1, 1},
    {"ScriptHalfWritten", "writing:.wevelrc", true, false, true, 1, 2},
    {"BeforeRename", "before-rename", false, false, true, 1, 2},
    {"ScriptInPlace", "replaced:.wevelrc", false, true, true, 1, 1},
    {"Saved", "saved", false, true, true, 0, 0},
};

struct KillCase {
    WriteWay way;
    ScriptSize size;
    KillPoint point;
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.way.name << " " << c.size.name << " " << c.point.pauseAt;
}

// Every step for both ways and both sizes, but the half-written steps only
// for the script of several pieces, the only one that has them.
std::vector<KillCase> killCases()
{
    std::vector<KillCase> cases;
    for (const WriteWay way : {WriteWay{"Unnamed", false}, WriteWay{"Named", true}})
        for (const ScriptSize size : {ScriptSize{"OnePiece", 200, false}, ScriptSize{"SeveralPieces", 14'000, true}})
            for (const KillPoint& point : kKillPoints)
                if (size.severalPieces || !point.onlyInPieces)
                    cases.push_back({way, size, point});
    return cases;
}

class KillAtEachStep : public ::testing::TestWithParam<KillCase> {};

// One kill per test, so that each stays short however slow the machine:
// two starts of the window, the killed one and the next.
TEST_P(KillAtEachStep, ScriptIsAlwaysTheWholeFormerOrTheWholeNewOne)
{
    const auto& [way, size, point] = GetParam();
    const auto testStart = steady_clock::now();
    const std::string former = largeFormerScript(size.worldLines);
    ASSERT_EQ(former.size() > (std::size_t(1) << 20), size.severalPieces) << former.size() << " bytes";
    // The harness's one change, the folder, touches only its own line.
    const std::string folderLine = "/lcd /srv/wevel scripts\n";
    std::string fresh = former;
    fresh.replace(fresh.find(folderLine), folderLine.size(), "/lcd /srv/wevel scripts/edited\n");
    const std::string& olderBackup = kOlderBackup;

    ScratchDir home;
    const std::string script = home / ".wevelrc";
    const std::string backup = home / ".wevelrc.bak";
    writeFile(script, former);
    writeFile(backup, olderBackup);
    {
        SpawnOptions options = harnessFor(home.path(), way);
        options.args.insert(options.args.end(), {"--pause-at", point.pauseAt});
        ChildProcess child(harnessPath(), options);
        ASSERT_TRUE(child.readStderrUntil("ready\n")) << child.err();
        ASSERT_TRUE(child.sendByte());
        ASSERT_TRUE(child.readStderrUntil("paused at ")) << "the Save never reached the step:\n" << child.err();
        child.kill(SIGKILL);
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << ChildProcess::describe(status);
        ASSERT_FALSE(saveLockHeld(home.path())) << "the killed Save left its lock held";
        // The client hears of a Save only once it is done, after all steps.
        EXPECT_EQ(child.out(), "");
    }

    ASSERT_TRUE(exists(script)) << "~/.wevelrc is gone";
    const std::string nowScript = readFile(script);
    EXPECT_TRUE(nowScript == (point.scriptIsNew ? fresh : former))
        << "~/.wevelrc is not the whole " << (point.scriptIsNew ? "new" : "former")
        << " script: " << howItDiffers(nowScript, former, fresh);
    ASSERT_TRUE(exists(backup)) << "~/.wevelrc.bak is gone";
    const std::string nowBackup = readFile(backup);
    EXPECT_TRUE(nowBackup == (point.backupIsFormer ? former : olderBackup))
        << "~/.wevelrc.bak is not the " << (point.backupIsFormer ? "former script" : "earlier backup") << ": "
        << howItDiffers(nowBackup, former, fresh);

    // What is left is private (it may hold passwords). An unnamed file gets
    // its name only once it is whole, so only a named one can be left with
    // a part; the former backup's hidden name holds it whole.
    const std::vector<std::string> left = saveTemporaries(home.path());
    EXPECT_EQ(left.size(), way.named ? point.leftNamed : point.leftUnnamed);
    for (const std::string& name : left) {
        struct stat st;
        ASSERT_EQ(::stat((home / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << name << " is open to others";
        const std::string held = readFile(home / name);
        if (!way.named) {
            EXPECT_TRUE(held == olderBackup) << name << " holds " << howItDiffers(held, former, fresh);
        }
    }

    // The next start removes what is left, and its Save runs at once: no
    // lock is left held.
    writeFile(script, former);
    ChildProcess next(harnessPath(), harnessFor(home.path(), way));
    ASSERT_TRUE(next.readStderrUntil("ready\n")) << next.err();
    EXPECT_EQ(saveTemporaries(home.path()), std::vector<std::string>{}) << "the start did not remove the leftovers";
    ASSERT_TRUE(next.sendByte());
    const int status = next.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ChildProcess::describe(status) << next.err();
    EXPECT_EQ(next.err().find("waiting for the lock"), std::string::npos) << next.err();
    EXPECT_EQ(countLines(next.out()), kPrintedLines) << next.out();
    EXPECT_TRUE(readFile(script) == fresh) << howItDiffers(readFile(script), former, fresh);
    EXPECT_TRUE(readFile(backup) == former);

    const double seconds = duration<double>(steady_clock::now() - testStart).count();
    std::printf("%s temporaries, %s script of %zu bytes, killed at %s: %.2f s\n", way.name, size.name,
                former.size(), point.pauseAt, seconds);
    RecordProperty("seconds", std::to_string(seconds));
}

INSTANTIATE_TEST_SUITE_P(Ways, KillAtEachStep, ::testing::ValuesIn(killCases()), [](const auto& info) {
    return std::string(info.param.way.name) + "_" + info.param.size.name + "_" + info.param.point.name;
});

TEST_P(KillMidSave, KilledAtTheCheckBeforeTheRenameLeavesTheFormerScriptAndNoLock)
{
    const WriteWay& way = GetParam();
    const std::string former = "; by hand\n/visual on\n/addworld -T'tiny' Alpha alice pw1 alpha.example.org 4000\n";
    const CompletedSave full = saveToCompletion(former);
    ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.err;

    ScratchDir home;
    writeFile(home / ".wevelrc", former);
    writeFile(home / ".wevelrc.bak", kOlderBackup);
    SpawnOptions options = harnessFor(home.path(), way);
    options.args.push_back("--pause-before-rename");
    ChildProcess child(harnessPath(), options);
    ASSERT_TRUE(child.readStderrUntil("ready\n")) << child.err();
    ASSERT_TRUE(child.sendByte());
    ASSERT_TRUE(child.readStderrUntil("before rename\n")) << child.err();
    EXPECT_TRUE(saveLockHeld(home.path())) << "the Save stands before its rename without the lock";
    child.kill(SIGKILL);
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << ChildProcess::describe(status);

    EXPECT_FALSE(saveLockHeld(home.path())) << "the killed Save left its lock held";
    EXPECT_EQ(child.out(), "");
    EXPECT_EQ(readFile(home / ".wevelrc"), former);
    EXPECT_EQ(readFile(home / ".wevelrc.bak"), former) << "the backup is written before the check";
    // An unnamed file has no name before its rename; a named one is whole
    // by then. Beside it, the former backup's hidden name, kept until the
    // script is in place.
    const std::vector<std::string> left = saveTemporaries(home.path());
    ASSERT_EQ(left.size(), way.named ? 2u : 1u);
    std::size_t whole = 0, olderBackups = 0;
    for (const std::string& name : left) {
        const std::string held = readFile(home / name);
        whole += held == full.script;
        olderBackups += held == kOlderBackup;
    }
    EXPECT_EQ(whole, way.named ? 1u : 0u);
    EXPECT_EQ(olderBackups, 1u);

    // The next window finds the lock free and saves at once.
    ChildProcess next(harnessPath(), harnessFor(home.path(), way));
    ASSERT_TRUE(next.readStderrUntil("ready\n")) << next.err();
    EXPECT_EQ(saveTemporaries(home.path()), std::vector<std::string>{}) << "the start did not remove the leftover";
    ASSERT_TRUE(next.sendByte());
    const int nextStatus = next.wait();
    ASSERT_TRUE(WIFEXITED(nextStatus) && WEXITSTATUS(nextStatus) == 0)
        << ChildProcess::describe(nextStatus) << "\n" << next.err();
    EXPECT_EQ(next.err().find("waiting for the lock"), std::string::npos) << next.err();
    EXPECT_EQ(next.out(), full.out);
    EXPECT_EQ(readFile(home / ".wevelrc"), full.script);
    EXPECT_EQ(readFile(home / ".wevelrc.bak"), former);
}

INSTANTIATE_TEST_SUITE_P(Ways, KillMidSave,
                         ::testing::Values(WriteWay{"Unnamed", false}, WriteWay{"Named", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ end signals

namespace {

struct EndSignal {
    const char* name;
    int number;
};

void PrintTo(const EndSignal& s, std::ostream* os)
{
    *os << s.name;
}

const auto kEndSignals = ::testing::Values(EndSignal{"TERM", SIGTERM}, EndSignal{"INT", SIGINT},
                                           EndSignal{"HUP", SIGHUP});

class SignalMidSave : public ::testing::TestWithParam<EndSignal> {};

} // namespace

// The signal comes after the k-th file event of the Save, for every k: the
// Save runs to its end all the same, tells the client and ends the tool as
// an undisturbed one does, and leaves nothing but the script and its backup.
TEST_P(SignalMidSave, SaveFinishesThenTheToolEnds)
{
    const EndSignal& sig = GetParam();
    const std::string former = largeFormerScript();
    const CompletedSave full = saveToCompletion(former);
    ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.err;

    ScratchDir home;
    const WriteWay unnamed{"Unnamed", false};
    // The former backup's hidden name given, then for the backup and the
    // script each a name given and a rename.
    constexpr int kEvents = 5;
    for (int k = 1; k <= kEvents; ++k) {
        SCOPED_TRACE("signal after file event " + std::to_string(k));
        writeFile(home / ".wevelrc", former);
        writeFile(home / ".wevelrc.bak", kOlderBackup);
        ChildProcess child(harnessPath(), harnessFor(home.path(), unnamed));
        ASSERT_TRUE(child.readStderrUntil("ready\n")) << child.err();
        SaveEvents events(home.path());
        ASSERT_GE(events.fd(), 0);
        ASSERT_TRUE(child.sendByte());
        for (int seen = 0; seen < k;) {
            ASSERT_TRUE(child.waitReadable(events.fd())) << "the Save ended after " << seen << " events";
            seen += events.drain();
        }
        child.kill(sig.number);
        const int status = child.wait();

        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << ChildProcess::describe(status) << "\n" << child.err();
        EXPECT_EQ(child.out(), full.out);
        EXPECT_EQ(readFile(home / ".wevelrc"), full.script);
        EXPECT_EQ(readFile(home / ".wevelrc.bak"), former);
        EXPECT_EQ(saveTemporaries(home.path()), std::vector<std::string>{});
        if (HasFailure())
            break;
    }
}

// Before any Save, with the window waiting for the user, the signal ends it
// as Cancel does: nothing written, nothing told, and the status a shell
// gives a process that the signal ended.
TEST_P(SignalMidSave, IdleWindowEndsLikeCancel)
{
    const EndSignal& sig = GetParam();
    ScratchDir home;
    const std::string former = "/visual on\n/addworld -T'tiny' Alpha alice pw1 alpha.example.org 4000\n";
    writeFile(home / ".wevelrc", former);
    writeFile(home / ".wevelrc.bak", kOlderBackup);
    ChildProcess child(harnessPath(), waitingHarness(home.path()));
    ASSERT_TRUE(child.readStderrUntil("ready\n")) << child.err();
    child.kill(sig.number);
    // Its stdin stays open: closed, it would end the harness by itself.
    ASSERT_TRUE(child.readToEnd()) << child.err();
    const int status = child.wait();

    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig.number)
        << ChildProcess::describe(status) << "\n" << child.err();
    EXPECT_EQ(child.out(), "");
    EXPECT_EQ(readFile(home / ".wevelrc"), former);
    EXPECT_EQ(readFile(home / ".wevelrc.bak"), kOlderBackup);
    EXPECT_EQ(saveTemporaries(home.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalMidSave, kEndSignals,
                         [](const auto& info) { return std::string(info.param.name); });
