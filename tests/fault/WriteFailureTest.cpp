// Saves whose writes fail, made to fail in ways that hold for root too (who
// ignores permission bits): a file size limit, a full file system, a home
// folder that is not there. Each time the window must stay open and say
// which file and why, print nothing for the client, and leave the former
// script byte for byte and no temporary file behind.

#include "ChildProcess.h"
#include "HarnessRun.h"
#include "SaveHarnessCodes.h"
#include "ScratchFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace fault;

namespace {

constexpr std::size_t kPage = 4096;

std::string smallFormerScript()
{
    return "; by hand\n/visual on\n/set isize=2\n/lcd /srv/scripts\n"
           "/addworld -T'tiny' Alpha alice pw1 alpha.example.org 4000\n"
           "/addworld -T'lp' Beta bob pw2 beta.example.org 4001\n"
           "/addworld Gamma gamma.example.org 4002\n";
}

// A script of exactly one page whose Save needs more than one: the template
// adds more than the comment padding it drops.
std::string onePageFormerScript()
{
    std::string s = "/visual on\n";
    for (int i = 0; s.size() < 3700; ++i)
        s += "/addworld -T'tiny' World" + std::to_string(i) + " char pw host" + std::to_string(i) +
             ".example.org 4000\n";
    const std::string opening = "; padding";
    s += opening + std::string(kPage - s.size() - opening.size() - 1, '.') + "\n";
    return s;
}

// The checks every failed Save must pass.
void expectRefusedSave(const FailedSave& run, const std::string& home, const std::string& reason)
{
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == harness::kStillOpen)
        << "expected the window still open after Save, got " << ChildProcess::describe(run.status)
        << "\nstderr:\n" << run.err;
    EXPECT_EQ(run.out, "") << "a failed Save told the client something";
    EXPECT_NE(run.statusText.find(home + "/.wevelrc"), std::string::npos)
        << "the message does not name the script: " << run.statusText;
    EXPECT_NE(run.statusText.find(reason), std::string::npos)
        << "the message does not give the reason \"" << reason << "\": " << run.statusText;
    if (exists(home)) {
        EXPECT_EQ(saveTemporaries(home), std::vector<std::string>{}) << "temporaries left behind";
    }
}

// ------------------------------------------------------------ file size limit

struct SizeLimitCase {
    const char* name;
    // The limit, from the sizes of the former script and of the new one.
    rlim_t (*limit)(std::size_t formerSize, std::size_t newSize);
    bool backupWritten; // whether the limit lets the backup through
    // Set by `prlimit --fsize` around the tool, as a user would, rather
    // than by the test between fork and exec. Either way SIGXFSZ keeps its
    // default action, which kills a tool that does not ignore it.
    bool throughPrlimit = false;
};

void PrintTo(const SizeLimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileSizeLimit : public ::testing::TestWithParam<SizeLimitCase> {};

TEST_P(FileSizeLimit, SaveFailsAndLeavesTheScript)
{
    const SizeLimitCase& c = GetParam();
    const std::string former = smallFormerScript();
    const CompletedSave full = saveToCompletion(former);
    ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.err;
    ASSERT_LT(former.size(), full.script.size());
    const rlim_t limit = c.limit(former.size(), full.script.size());
    ASSERT_EQ(limit >= former.size(), c.backupWritten);
    ASSERT_LT(limit, full.script.size());

    ScratchDir home;
    const std::string olderBackup = "; an earlier backup\n";
    writeFile(home / ".wevelrc", former);
    writeFile(home / ".wevelrc.bak", olderBackup);

    SpawnOptions options;
    std::vector<std::string> wrapper;
    if (c.throughPrlimit) {
        if (!exists("/usr/bin/prlimit"))
            GTEST_SKIP() << "no /usr/bin/prlimit";
        wrapper = {"/usr/bin/prlimit", "--fsize=" + std::to_string(limit)};
    } else {
        options.fileSizeLimit = limit;
    }
    const FailedSave run = saveExpectingFailure(home.path(), options, wrapper);

    expectRefusedSave(run, home.path(), "File too large");
    EXPECT_NE(run.statusText.find("ulimit -f"), std::string::npos) << run.statusText;
    EXPECT_EQ(readFile(home / ".wevelrc"), former);
    // Only a Save that succeeds replaces the backup, even one it could write.
    EXPECT_EQ(readFile(home / ".wevelrc.bak"), olderBackup);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileSizeLimit,
    ::testing::Values(
        SizeLimitCase{"BackupTooLarge", [](std::size_t f, std::size_t) { return rlim_t(f / 2); }, false},
        SizeLimitCase{"ScriptTooLarge",
                      [](std::size_t f, std::size_t n) { return rlim_t((f + n) / 2); }, true},
        SizeLimitCase{"ScriptTooLargeUnderPrlimit",
                      [](std::size_t f, std::size_t n) { return rlim_t((f + n) / 2); }, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ full file system

struct FullDiskCase {
    const char* name;
    std::size_t pagesLeft; // free pages left once the disk is filled
    bool backupWritten;
};

void PrintTo(const FullDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullFileSystem : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullFileSystem, SaveFailsAndLeavesTheScript)
{
    const FullDiskCase& c = GetParam();
    const std::string former = onePageFormerScript();
    ASSERT_EQ(former.size(), kPage);
    const CompletedSave full = saveToCompletion(former);
    ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.err;
    ASSERT_GT(full.script.size(), kPage) << "the new script must need a second page";

    ScratchDir outer;
    const std::string home = outer / "home";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    SmallTmpfs disk(home, 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();

    writeFile(home + "/.wevelrc", former);
    const std::string olderBackup = "; the backup of an earlier Save\n";
    writeFile(home + "/.wevelrc.bak", olderBackup);
    const std::string filler = fillFileSystem(home);
    const auto fillerSize = std::filesystem::file_size(filler);
    std::filesystem::resize_file(filler, (fillerSize / kPage - c.pagesLeft) * kPage);
    const unsigned long long room = freeBytes(home);
    // The room left decides which write fails; make sure it is as planned.
    ASSERT_EQ(room >= former.size(), c.backupWritten) << room << " bytes free";
    ASSERT_LT(room, full.script.size()) << room << " bytes free";

    SpawnOptions options;
    // Anything Qt or its libraries would cache goes elsewhere, not into the room left.
    options.env = {{"XDG_CACHE_HOME", outer / "cache"}, {"XDG_CONFIG_HOME", outer / "config"}};
    const FailedSave run = saveExpectingFailure(home, options);

    expectRefusedSave(run, home, "No space left on device");
    EXPECT_EQ(readFile(home + "/.wevelrc"), former);
    // Whether or not the new backup could be written, a Save that fails
    // leaves the backup before it.
    EXPECT_EQ(readFile(home + "/.wevelrc.bak"), olderBackup);
    EXPECT_EQ(saveTemporaries(home), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, FullFileSystem,
                         ::testing::Values(FullDiskCase{"NoRoomAtAll", 0, false},
                                           FullDiskCase{"RoomForTheBackupOnly", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ attributes that cannot be kept

// An attribute the user saving may not set (a file capability, which takes
// a privilege to give) cannot go to the new script: Save names it and asks
// before replacing the script without it. Going back leaves everything as
// it was; going ahead saves, without it. Played by root setting the
// attribute on a script of an unprivileged user's, who then saves.
class AttributeNotKept : public ::testing::TestWithParam<bool> {};

TEST_P(AttributeNotKept, IsNamedAndAskedAbout)
{
    const bool goAhead = GetParam();
    constexpr uid_t kUser = 65534; // nobody
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a script a file capability and save as another user";
    if (!exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "no /usr/bin/setpriv";
    ScratchDir outer;
    ASSERT_EQ(::chmod(outer.path().c_str(), 0711), 0);
    const std::string home = outer / "home";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::chown(home.c_str(), kUser, kUser), 0);
    const std::string script = home + "/.wevelrc";
    const std::string former = "/visual on\n/addworld A alice pw1 a.example.org 4000\n";
    const std::string olderBackup = "; an earlier backup\n";
    writeFile(script, former);
    writeFile(script + ".bak", olderBackup);
    for (const std::string& file : {script, script + ".bak"})
        ASSERT_EQ(::chown(file.c_str(), kUser, kUser), 0);
    // Version 2 of a capability set: cap_net_bind_service, permitted.
    const std::uint32_t capability[5] = {0x02000000u, 1u << 10, 0, 0, 0};
    if (::setxattr(script.c_str(), "security.capability", capability, sizeof capability, 0) != 0)
        GTEST_SKIP() << "this file system refuses file capabilities: " << std::strerror(errno);

    SpawnOptions options;
    options.args = {"--answer", goAhead ? "go-ahead" : "back"};
    options.env = {{"XDG_RUNTIME_DIR", ""}, {"XDG_CACHE_HOME", home + "/.cache"}, {"XDG_CONFIG_HOME", home + "/.config"}};
    const FailedSave run = saveExpectingFailure(
        home, options, {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});

    EXPECT_NE(run.err.find("question: Save without the script's attributes?\n"), std::string::npos) << run.err;
    char value[64];
    if (goAhead) {
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << ChildProcess::describe(run.status)
                                                                           << "\n" << run.err;
        EXPECT_EQ(countLines(run.out), kPrintedLines);
        EXPECT_NE(readFile(script), former);
        EXPECT_EQ(readFile(script + ".bak"), former);
        EXPECT_LT(::getxattr(script.c_str(), "security.capability", value, sizeof value), 0);
    } else {
        expectRefusedSave(run, home, "security.capability");
        EXPECT_EQ(readFile(script), former);
        EXPECT_EQ(readFile(script + ".bak"), olderBackup);
        EXPECT_EQ(::getxattr(script.c_str(), "security.capability", value, sizeof value),
                  static_cast<ssize_t>(sizeof capability));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, AttributeNotKept, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SaveWithoutThem" : "Back"; });

// ------------------------------------------------------------ missing home folder

TEST(MissingHome, SaveFailsAndCreatesNothing)
{
    ScratchDir outer;
    const std::string home = outer / "no-such-home";

    const FailedSave run = saveExpectingFailure(home);

    expectRefusedSave(run, home, "No such file or directory");
    EXPECT_FALSE(exists(home)) << "the Save made the missing home folder";
    // The words say what is missing and what to do, not to make room.
    EXPECT_NE(run.statusText.find("the folder " + home + " does not exist"), std::string::npos) << run.statusText;
    EXPECT_NE(run.statusText.find("HOME"), std::string::npos) << run.statusText;
    EXPECT_EQ(run.statusText.find("Make room"), std::string::npos) << run.statusText;
}

// ------------------------------------------------------------ no file at the script's place

struct NotAFileCase {
    const char* name;
    const char* kind; // as the message names it
    // Makes it at `at`; false when this process may not (a device node
    // needs root).
    bool (*make)(const std::string& at);
    bool throughLink = false; // ~/.wevelrc a link to it, elsewhere in home
};

void PrintTo(const NotAFileCase& c, std::ostream* os)
{
    *os << c.name;
}

bool makeFifo(const std::string& at)
{
    return ::mkfifo(at.c_str(), 0600) == 0;
}

bool makeFolder(const std::string& at)
{
    return ::mkdir(at.c_str(), 0700) == 0 && (writeFile(at + "/inside", "x\n"), true);
}

bool makeSocket(const std::string& at)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || at.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, at.c_str(), at.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd); // the socket file stays
    return bound;
}

bool makeDevice(const std::string& at)
{
    // The null device's numbers: were it replaced, nothing of the system's
    // would be touched, only this node in the scratch folder.
    return ::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

class NotAFile : public ::testing::TestWithParam<NotAFileCase> {};

// A folder, pipe, socket or device at ~/.wevelrc (or where its link leads)
// is never replaced, whatever the user answers: the backup's name is taken
// by a folder here, and every question would be answered "go ahead". The
// message names what is there.
TEST_P(NotAFile, IsNeverReplacedAndTheMessageSaysWhatIsThere)
{
    const NotAFileCase& c = GetParam();
    ScratchDir home;
    const std::string target = c.throughLink ? home / "elsewhere" : home / ".wevelrc";
    if (!c.make(target))
        GTEST_SKIP() << "cannot make " << c.kind << " here: " << std::strerror(errno);
    if (c.throughLink) {
        ASSERT_EQ(::symlink("elsewhere", (home / ".wevelrc").c_str()), 0);
    }
    ASSERT_EQ(::mkdir((home / ".wevelrc.bak").c_str(), 0700), 0);
    struct stat before;
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    SpawnOptions options;
    options.args = {"--answer", "go-ahead"};
    const FailedSave run = saveExpectingFailure(home.path(), options);

    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == harness::kStillOpen)
        << ChildProcess::describe(run.status) << "\n" << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("question: "), std::string::npos) << "asked, though no answer lets it save:\n" << run.err;
    EXPECT_NE(run.statusText.find("Not saved: "), std::string::npos) << run.statusText;
    EXPECT_NE(run.statusText.find(c.throughLink ? target + ", which is " + c.kind : target + " is " + c.kind),
              std::string::npos)
        << run.statusText;
    struct stat after;
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << "what was there was replaced";
    EXPECT_EQ(after.st_ino, before.st_ino) << "what was there was replaced";
    struct stat backup;
    ASSERT_EQ(::lstat((home / ".wevelrc.bak").c_str(), &backup), 0);
    EXPECT_TRUE(S_ISDIR(backup.st_mode));
    EXPECT_EQ(saveTemporaries(home.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, NotAFile,
                         ::testing::Values(NotAFileCase{"NamedPipe", "a named pipe", makeFifo},
                                           NotAFileCase{"Folder", "a folder", makeFolder},
                                           NotAFileCase{"Socket", "a socket", makeSocket},
                                           NotAFileCase{"Device", "a device", makeDevice},
                                           NotAFileCase{"LinkToANamedPipe", "a named pipe", makeFifo, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
