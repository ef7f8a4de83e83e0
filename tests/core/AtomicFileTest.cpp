#include "AtomicFile.h"
#include "SaveStepHook.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace wevel;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/wevel-atomic-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir = templ;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    void put(const std::string& name, const std::string& data, mode_t mode)
    {
        ASSERT_FALSE(writeFileAtomically(path(name), data, mode));
    }

    std::string read(const std::string& name) const
    {
        std::string data;
        EXPECT_FALSE(readWholeFile(path(name), data));
        return data;
    }

    mode_t modeOf(const std::string& name) const
    {
        struct stat st;
        EXPECT_EQ(::lstat(path(name).c_str(), &st), 0);
        return st.st_mode;
    }

    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        DIR* d = ::opendir(dir.c_str());
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        ::closedir(d);
        return names;
    }

    std::string dir;
};

TEST_F(AtomicFileTest, NewFileIsPrivate)
{
    ::umask(0);
    ASSERT_FALSE(writeFileAtomically(path("new"), "secret\n"));
    ::umask(022);
    EXPECT_EQ(read("new"), "secret\n");
    EXPECT_EQ(modeOf("new") & 07777, 0600u);
    EXPECT_EQ(entries(), std::set<std::string>{"new"});
}

TEST_F(AtomicFileTest, ExistingFileKeepsItsMode)
{
    put("rc", "old", 0640);
    ASSERT_FALSE(writeFileAtomically(path("rc"), "new"));
    EXPECT_EQ(read("rc"), "new");
    EXPECT_EQ(modeOf("rc") & 07777, 0640u);
}

TEST_F(AtomicFileTest, SymlinkIsKeptAndItsTargetWritten)
{
    ASSERT_EQ(::mkdir(path("dotfiles").c_str(), 0700), 0);
    put("dotfiles/wevelrc", "old", 0644);
    ASSERT_EQ(::symlink("dotfiles/wevelrc", path(".wevelrc").c_str()), 0);

    ASSERT_FALSE(writeFileAtomically(path(".wevelrc"), "new"));
    EXPECT_TRUE(S_ISLNK(modeOf(".wevelrc"))) << "the link is not replaced by a plain file";
    EXPECT_EQ(read("dotfiles/wevelrc"), "new");
    EXPECT_EQ(modeOf("dotfiles/wevelrc") & 07777, 0644u);
}

TEST_F(AtomicFileTest, DanglingSymlinkCreatesItsTarget)
{
    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);
    ASSERT_FALSE(writeFileAtomically(path("link"), "new"));
    EXPECT_TRUE(S_ISLNK(modeOf("link")));
    EXPECT_EQ(read("target"), "new");
}

TEST_F(AtomicFileTest, MissingFolderFailsWithReason)
{
    const FileResult error = writeFileAtomically(path("no/such/folder/rc"), "data");
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find(path("no/such/folder")), std::string::npos) << error->message;
    EXPECT_NE(error->message.find("No such file or directory"), std::string::npos) << error->message;
}

// A write cut short by the file size limit: this holds for root too, unlike
// permission bits. Run in a child so the limit does not reach the test runner.
TEST_F(AtomicFileTest, WriteCutShortLeavesFormerFileWholeAndNoTemporary)
{
    const std::string former(10000, 'o');
    put("rc", former, 0600);
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const FileResult error = writeFileAtomically(path("rc"), std::string(100000, 'n'));
        const std::string message = error ? error->message : "";
        (void)!::write(pipeFd[1], message.data(), message.size());
        ::_exit(error ? 0 : 1);
    }
    ::close(pipeFd[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;)
        message.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFd[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write is reported as a failure";
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(read("rc"), former);
    EXPECT_EQ(entries(), std::set<std::string>{"rc"}) << "no temporary file is left";
}

TEST_F(AtomicFileTest, SaveKeepsFormerContentAsBackupWithItsMode)
{
    put(".wevelrc", "former\n/bind hand-written\n", 0640);
    ASSERT_FALSE(saveWithBackup(path(".wevelrc"), "generated\n"));
    EXPECT_EQ(read(".wevelrc"), "generated\n");
    EXPECT_EQ(read(".wevelrc.bak"), "former\n/bind hand-written\n");
    EXPECT_EQ(modeOf(".wevelrc.bak") & 07777, 0640u);
    EXPECT_EQ(modeOf(".wevelrc") & 07777, 0640u);
}

TEST_F(AtomicFileTest, SaveWithoutFormerScriptMakesNoBackup)
{
    ASSERT_FALSE(saveWithBackup(path(".wevelrc"), "generated\n"));
    EXPECT_EQ(entries(), std::set<std::string>{".wevelrc"});
    EXPECT_EQ(modeOf(".wevelrc") & 07777, 0600u);
}

TEST_F(AtomicFileTest, SaveThroughSymlinkBacksUpTheTarget)
{
    put("real", "former", 0600);
    ASSERT_EQ(::symlink("real", path(".wevelrc").c_str()), 0);
    ASSERT_FALSE(saveWithBackup(path(".wevelrc"), "generated"));
    EXPECT_TRUE(S_ISLNK(modeOf(".wevelrc")));
    EXPECT_EQ(read("real"), "generated");
    EXPECT_EQ(read(".wevelrc.bak"), "former");
}

TEST_F(AtomicFileTest, ReadReportsMissingApartFromErrors)
{
    std::string data = "stale";
    bool missing = false;
    EXPECT_FALSE(readWholeFile(path("absent"), data, &missing));
    EXPECT_TRUE(missing);
    EXPECT_TRUE(data.empty());
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    EXPECT_TRUE(readWholeFile(path("folder"), data, &missing)) << "a folder is not a script";
}

TEST_F(AtomicFileTest, PipesAndDevicesAreRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", path("zeros").c_str()), 0);
    for (const char* name : {"pipe", "zeros"}) {
        std::string data;
        const FileResult error = readWholeFile(path(name), data);
        ASSERT_TRUE(error) << name;
        EXPECT_NE(error->message.find("not a regular file"), std::string::npos) << error->message;
    }
    // Saving over a pipe stops at the backup: the pipe stays.
    EXPECT_TRUE(saveWithBackup(path("pipe"), "new"));
    EXPECT_TRUE(S_ISFIFO(modeOf("pipe")));
}

// While the new content is being written, the folder shows no name for it
// where the file system has unnamed files; with named temporaries it shows
// one, of the pattern the leftover cleaning knows. Either way nothing stays.
class WriteWayTest : public AtomicFileTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        AtomicFileTest::SetUp();
        allowUnnamedTemporaries(!GetParam());
    }
    void TearDown() override
    {
        allowUnnamedTemporaries(true);
        AtomicFileTest::TearDown();
    }
};

TEST_P(WriteWayTest, NewContentHasANameOnlyWhenNamedTemporariesAreUsed)
{
    const bool named = GetParam();
    put(".wevelrc", "former", 0600);
    std::set<std::string> whileWriting;
    const ByteSource source = [&](const ByteSink& sink) {
        whileWriting = entries();
        return sink("new");
    };
    ASSERT_FALSE(saveWithBackup(path(".wevelrc"), source));
    EXPECT_EQ(read(".wevelrc"), "new");
    EXPECT_EQ(read(".wevelrc.bak"), "former");
    EXPECT_EQ(entries(), (std::set<std::string>{".wevelrc", ".wevelrc.bak"}));

    whileWriting.erase(".wevelrc");
    whileWriting.erase(".wevelrc.bak");
    if (!named) {
        EXPECT_TRUE(whileWriting.empty()) << *whileWriting.begin();
        return;
    }
    ASSERT_EQ(whileWriting.size(), 1u);
    const std::string name = *whileWriting.begin();
    EXPECT_EQ(name.rfind(".wevelrc.wevelconf-", 0), 0u) << name;
}

TEST_P(WriteWayTest, FailedWriteLeavesNothing)
{
    put(".wevelrc", "former", 0600);
    const ByteSource failing = [](const ByteSink& sink) {
        sink("half of it");
        errno = ENOSPC;
        return false;
    };
    const FileResult error = saveWithBackup(path(".wevelrc"), failing);
    ASSERT_TRUE(error);
    // Named after the file it was to replace, not after a temporary one.
    EXPECT_NE(error->message.find("cannot write the new " + path(".wevelrc") + ": No space left"), std::string::npos)
        << error->message;
    EXPECT_EQ(read(".wevelrc"), "former");
    // The backup made for it goes with it: there was none before.
    EXPECT_EQ(entries(), (std::set<std::string>{".wevelrc"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, WriteWayTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

// A symbolic link at the backup's name is replaced by the backup itself:
// what it points to is never written.
TEST_F(AtomicFileTest, BackupLinkIsReplacedNotFollowed)
{
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
        ASSERT_EQ(::mkdir(path("keep").c_str(), 0700), 0);
        if (!dangling)
            put("keep/precious", "precious\n", 0600);
        ASSERT_EQ(::symlink("keep/precious", path(".wevelrc.bak").c_str()), 0);
        put(".wevelrc", "former\n", 0600);

        SaveFindings found;
        ASSERT_FALSE(checkBeforeSave(path(".wevelrc"), found));
        EXPECT_EQ(found.backupBlockedBy, "");
        ASSERT_FALSE(saveWithBackup(path(".wevelrc"), "generated\n"));

        EXPECT_TRUE(S_ISREG(modeOf(".wevelrc.bak"))) << "the link itself is replaced";
        EXPECT_EQ(read(".wevelrc.bak"), "former\n");
        EXPECT_EQ(read(".wevelrc"), "generated\n");
        if (dangling) {
            EXPECT_EQ(entries().count("keep"), 1u);
            struct stat st;
            EXPECT_NE(::lstat(path("keep/precious").c_str(), &st), 0) << "the link's target was created";
        } else {
            EXPECT_EQ(read("keep/precious"), "precious\n");
        }
        std::system(("rm -rf '" + dir + "'/keep '" + dir + "'/.wevelrc*").c_str());
    }
}

// What stands at the backup's name and is not a file stays as it is: the
// Save either stops before touching the script or, told to, keeps no backup.
TEST_F(AtomicFileTest, BackupNameHeldByAFolderOrPipeIsLeftAlone)
{
    struct Case {
        const char* kind;
        void (*make)(const std::string& at);
    };
    const Case cases[] = {
        {"a folder", [](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); }},
        {"a named pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        put(".wevelrc", "former\n", 0600);
        c.make(path(".wevelrc.bak"));
        const mode_t kind = modeOf(".wevelrc.bak") & S_IFMT;

        SaveFindings found;
        ASSERT_FALSE(checkBeforeSave(path(".wevelrc"), found));
        EXPECT_EQ(found.backupBlockedBy, c.kind);
        EXPECT_EQ(found.backup, path(".wevelrc.bak"));

        const FileResult error = saveWithBackup(path(".wevelrc"), "generated\n");
        ASSERT_TRUE(error);
        EXPECT_NE(error->message.find(path(".wevelrc.bak") + ": it is " + c.kind), std::string::npos)
            << error->message;
        EXPECT_EQ(read(".wevelrc"), "former\n");

        ASSERT_FALSE(saveWithBackup(path(".wevelrc"), "generated\n", SaveOptions{false, {}}));
        EXPECT_EQ(read(".wevelrc"), "generated\n");
        EXPECT_EQ(modeOf(".wevelrc.bak") & S_IFMT, kind);
        EXPECT_EQ(entries(), (std::set<std::string>{".wevelrc", ".wevelrc.bak"}));
        std::system(("rm -rf '" + dir + "'/.wevelrc*").c_str());
    }
}

TEST_F(AtomicFileTest, CheckFindsReadOnlyScriptsAndOtherNames)
{
    SaveFindings found;
    ASSERT_FALSE(checkBeforeSave(path(".wevelrc"), found));
    EXPECT_FALSE(found.exists) << "no script, nothing in the way";

    put(".wevelrc", "former\n", 0444);
    ASSERT_EQ(::link(path(".wevelrc").c_str(), path("other-name").c_str()), 0);
    ASSERT_EQ(::link(path(".wevelrc").c_str(), path("third-name").c_str()), 0);
    ASSERT_FALSE(checkBeforeSave(path(".wevelrc"), found));
    EXPECT_TRUE(found.exists);
    EXPECT_TRUE(found.readOnly);
    EXPECT_EQ(found.otherNames, 2u);
    EXPECT_EQ(found.script, path(".wevelrc"));

    // Saved all the same (when asked to): the mode stays, the other names
    // keep the former content.
    ASSERT_FALSE(saveWithBackup(path(".wevelrc"), "generated\n"));
    EXPECT_EQ(read(".wevelrc"), "generated\n");
    EXPECT_EQ(modeOf(".wevelrc") & 07777, 0444u);
    EXPECT_EQ(modeOf(".wevelrc.bak") & 07777, 0444u);
    EXPECT_EQ(read("other-name"), "former\n");

    // Write permission for the owner is what counts, not for others.
    ::chmod(path(".wevelrc").c_str(), 0200);
    ASSERT_FALSE(checkBeforeSave(path(".wevelrc"), found));
    EXPECT_FALSE(found.readOnly);
    EXPECT_EQ(found.otherNames, 0u);
}

// Whoever runs the tool, the backup belongs to whom the script belongs, with
// its group and mode: root saving a user's script must not leave the user a
// backup they cannot read or remove. Giving files away needs root.
TEST_F(AtomicFileTest, BackupGetsTheScriptsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    put(".wevelrc", "former\n", 0640);
    ASSERT_EQ(::chown(path(".wevelrc").c_str(), 12345, 23456), 0);
    put(".wevelrc.bak", "an earlier backup\n", 0600); // root's own

    ASSERT_FALSE(saveWithBackup(path(".wevelrc"), "generated\n"));
    for (const char* name : {".wevelrc", ".wevelrc.bak"}) {
        SCOPED_TRACE(name);
        struct stat st;
        ASSERT_EQ(::lstat(path(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 12345u);
        EXPECT_EQ(st.st_gid, 23456u);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(read(".wevelrc.bak"), "former\n");
}

// Leftovers are removed only when every sign says they are a Save's own:
// the pattern, a regular file, the owner, and a change before the cutoff.
TEST_F(AtomicFileTest, LeftoverTemporariesAreRemovedOnlyWhenTheirOwn)
{
    ASSERT_EQ(::mkdir(path("dotfiles").c_str(), 0700), 0);
    put("dotfiles/wevelrc", "script\n", 0600);
    ASSERT_EQ(::symlink("dotfiles/wevelrc", path(".wevelrc").c_str()), 0);
    const std::set<std::string> leftovers = {
        "dotfiles/.wevelrc.wevelconf-Ab12Cd", // beside the file the link names
        ".wevelrc.bak.wevelconf-x9Y8z7",      // beside the backup
    };
    const std::set<std::string> kept = {
        ".wevelrc.wevelconf-Ab12Cd",   // the script is not in this folder
        ".wevelrc.backup",             // the user's own
        ".wevelrc.Ab12Cd",             // the user's, or of another program
        "dotfiles/.wevelrc.wevelconf-Ab12",
        "dotfiles/.wevelrc.wevelconf-Ab12Cd7",
        "dotfiles/.wevelrc.wevelconf-Ab.2Cd",
        "dotfiles/wevelrc.wevelconf-Ab12Cd",
    };
    for (const std::string& name : leftovers)
        put(name, "left\n", 0600);
    for (const std::string& name : kept)
        put(name, "kept\n", 0600);
    ASSERT_EQ(::mkdir(path("dotfiles/.wevelrc.wevelconf-Folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("wevelrc", path("dotfiles/.wevelrc.wevelconf-Linked").c_str()), 0);
    if (::geteuid() == 0) {
        // Neither the user's nor the script owner's.
        put("dotfiles/.wevelrc.wevelconf-Others", "someone else's\n", 0600);
        ASSERT_EQ(::chown(path("dotfiles/.wevelrc.wevelconf-Others").c_str(), 12345, 12345), 0);
    }
    const std::set<std::string> before = entries();

    // Changed after the cutoff: a Save of another window, under way.
    const auto past = std::chrono::system_clock::now() - std::chrono::minutes(1);
    ASSERT_FALSE(removeLeftoverTemporaries(path(".wevelrc"), past));
    EXPECT_EQ(entries(), before);

    // The process start is the cutoff the tool uses; these were made after it.
    ASSERT_FALSE(removeLeftoverTemporaries(path(".wevelrc")));
    EXPECT_EQ(entries(), before);

    const auto now = std::chrono::system_clock::now() + std::chrono::seconds(1);
    ASSERT_FALSE(removeLeftoverTemporaries(path(".wevelrc"), now));
    for (const std::string& name : leftovers) {
        struct stat st;
        EXPECT_NE(::lstat(path(name).c_str(), &st), 0) << name << " is still there";
    }
    for (const std::string& name : kept)
        EXPECT_EQ(read(name), "kept\n") << name;
    EXPECT_TRUE(S_ISDIR(modeOf("dotfiles/.wevelrc.wevelconf-Folder")));
    EXPECT_TRUE(S_ISLNK(modeOf("dotfiles/.wevelrc.wevelconf-Linked")));
    EXPECT_EQ(read("dotfiles/wevelrc"), "script\n");
    if (::geteuid() == 0) {
        EXPECT_EQ(read("dotfiles/.wevelrc.wevelconf-Others"), "someone else's\n");
    }

    // A home folder that is not there holds nothing to remove.
    EXPECT_FALSE(removeLeftoverTemporaries(path("gone/.wevelrc"), now));
}

TEST(ExpandTilde, ReplacesOnlyTheLeadingTilde)
{
    const char* saved = std::getenv("HOME");
    const std::string savedHome = saved ? saved : "";
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(expandTilde("~/.wevelrc"), "/home/someone/.wevelrc");
    EXPECT_EQ(expandTilde("/etc/~x"), "/etc/~x");
    ::setenv("HOME", savedHome.c_str(), 1);
}

// Where another program writes the script right before the rename: the
// hook of that moment plays it.
std::string g_writeAtRename;

void writeBeforeRename(SaveStep step, const std::string& script)
{
    if (step != SaveStep::BeforeRename)
        return;
    const int fd = ::open(script.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, g_writeAtRename.data(), g_writeAtRename.size()),
              static_cast<ssize_t>(g_writeAtRename.size()));
    ::close(fd);
}

class FailedSaveTest : public AtomicFileTest {
protected:
    void TearDown() override
    {
        setSaveStepHook(nullptr);
        AtomicFileTest::TearDown();
    }
};

// Only a Save that puts its script in place replaces the backup: one that
// fails, or finds the script changed at the last moment, leaves the backup
// there before it as it was, a link as a link, and no backup where there
// was none.
TEST_F(FailedSaveTest, BackupIsReplacedOnlyWhenTheScriptIs)
{
    struct Case {
        const char* name;
        void (*make)(const std::string& dir);
        std::set<std::string> entries;
    };
    const Case cases[] = {
        {"an earlier backup",
         [](const std::string& d) { ASSERT_FALSE(writeFileAtomically(d + "/.wevelrc.bak", "older backup\n")); },
         {".wevelrc", ".wevelrc.bak"}},
        {"a link at the backup's name",
         [](const std::string& d) {
             ASSERT_FALSE(writeFileAtomically(d + "/elsewhere", "older backup\n"));
             ASSERT_EQ(::symlink("elsewhere", (d + "/.wevelrc.bak").c_str()), 0);
         },
         {".wevelrc", ".wevelrc.bak", "elsewhere"}},
        {"no backup yet", [](const std::string&) {}, {".wevelrc"}},
    };
    g_writeAtRename = "/visual off\n";
    setSaveStepHook(writeBeforeRename);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -rf '" + dir + "'/.wevelrc* '" + dir + "'/elsewhere").c_str());
        put(".wevelrc", "former\n", 0600);
        c.make(dir);
        const mode_t backupKind = c.entries.count(".wevelrc.bak") ? modeOf(".wevelrc.bak") & S_IFMT : 0;
        FileStamp stamp;
        std::string text;
        ASSERT_FALSE(readStamped(path(".wevelrc"), text, stamp));
        SaveOptions options;
        options.expected = stamp;
        const FileResult error = saveWithBackup(path(".wevelrc"), "generated\n", options);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->changedOnDisk) << error->message;
        EXPECT_EQ(read(".wevelrc"), "/visual off\n");
        EXPECT_EQ(entries(), c.entries) << "nothing of the Save is left";
        if (backupKind != 0) {
            EXPECT_EQ(modeOf(".wevelrc.bak") & S_IFMT, backupKind);
            EXPECT_EQ(read(".wevelrc.bak"), "older backup\n");
        }
    }
    // Undisturbed, the same Save replaces both.
    setSaveStepHook(nullptr);
    put(".wevelrc", "former\n", 0600);
    put(".wevelrc.bak", "older backup\n", 0600);
    ASSERT_FALSE(saveWithBackup(path(".wevelrc"), "generated\n"));
    EXPECT_EQ(read(".wevelrc.bak"), "former\n");
    EXPECT_EQ(entries(), (std::set<std::string>{".wevelrc", ".wevelrc.bak"}));
}

// A script marked immutable cannot be replaced by anyone: the Save says
// that, not that permissions are wrong, and leaves the backup alone.
TEST_F(FailedSaveTest, ImmutableScriptIsNamedAsTheCause)
{
    put(".wevelrc", "former\n", 0600);
    put(".wevelrc.bak", "older backup\n", 0600);
    const int fd = ::open(path(".wevelrc").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        ::close(fd);
        GTEST_SKIP() << "this file system has no immutable mark: " << std::strerror(errno);
    }
    flags |= FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
        ::close(fd);
        GTEST_SKIP() << "cannot mark a file immutable here (it takes root): " << std::strerror(errno);
    }
    const FileResult error = saveWithBackup(path(".wevelrc"), "generated\n");
    flags &= ~FS_IMMUTABLE_FL;
    ASSERT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->immutable) << error->message;
    EXPECT_EQ(error->code, EPERM);
    EXPECT_NE(error->message.find("immutable"), std::string::npos) << error->message;
    EXPECT_EQ(read(".wevelrc"), "former\n");
    EXPECT_EQ(read(".wevelrc.bak"), "older backup\n");
    EXPECT_EQ(entries(), (std::set<std::string>{".wevelrc", ".wevelrc.bak"}));
}

// The backup can be given what the window read, when the script on disk
// is a fragment another program is still writing.
TEST_F(AtomicFileTest, BackupHoldsWhatItIsGiven)
{
    put(".wevelrc", "/more on\n/addw", 0600);
    SaveOptions options;
    options.backupContent = "/more on\n/addworld A a 1\n";
    ASSERT_FALSE(saveWithBackup(path(".wevelrc"), "/more off\n/addworld A a 1\n", options));
    EXPECT_EQ(read(".wevelrc.bak"), "/more on\n/addworld A a 1\n");
}

// An ACL that lets one user in and keeps the group out, and an attribute
// of the user's, stay on the new script and go to its backup: the group
// kept out must not be let in by a Save.
TEST_F(AtomicFileTest, AccessListAndAttributesAreKept)
{
    put(".wevelrc", "former\n", 0600);
    const std::string script = path(".wevelrc");
    if (::setxattr(script.c_str(), "user.wevel.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system refuses user attributes: " << std::strerror(errno);
    // u::rw, u:1234:r, g::-, m::r, o::- in the kernel's form of an access
    // list: a version, then tag, permissions and id per entry, in tag order.
    std::string acl;
    const auto add32 = [&acl](std::uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        acl.append(reinterpret_cast<const char*>(&tag), 2);
        acl.append(reinterpret_cast<const char*>(&perm), 2);
        add32(id);
    };
    add32(2);
    entry(0x01, 6, 0xFFFFFFFFu);
    entry(0x02, 4, 1234);
    entry(0x04, 0, 0xFFFFFFFFu);
    entry(0x10, 4, 0xFFFFFFFFu);
    entry(0x20, 0, 0xFFFFFFFFu);
    if (::setxattr(script.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system refuses access lists: " << std::strerror(errno);
    const auto attribute = [this](const std::string& name, const char* key) {
        std::string value(256, '\0');
        const ssize_t n = ::getxattr(path(name).c_str(), key, value.data(), value.size());
        value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return value;
    };
    const std::string aclBefore = attribute(".wevelrc", "system.posix_acl_access");
    ASSERT_FALSE(aclBefore.empty());
    const mode_t modeBefore = modeOf(".wevelrc") & 07777;
    EXPECT_EQ(modeBefore, 0640u) << "the group bits show the ACL's mask";

    ASSERT_FALSE(saveWithBackup(script, "generated\n"));
    for (const char* name : {".wevelrc", ".wevelrc.bak"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(attribute(name, "system.posix_acl_access"), aclBefore);
        EXPECT_EQ(attribute(name, "user.wevel.note"), "kept");
        EXPECT_EQ(modeOf(name) & 07777, modeBefore);
    }
    EXPECT_EQ(read(".wevelrc"), "generated\n");
}

} // namespace
