// The check a Save makes under its lock: the script on disk must still be
// the one the window took in, both before the backup is written and right
// before the rename. Another program's change is made at that last moment
// through the Save's hook point, in this process.

#include "AtomicFile.h"
#include "SaveStepHook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace wevel;

namespace {

// The bytes the window takes in. replaceByRename and rewriteSameBytes start from them too, so only
// kTheirLine tells the other program's content apart from the window's.
const std::string kFormer = "; mine\n/visual on\n";
const std::string kTheirLine = "/addworld Theirs tom pw their.example.org 4100\n";

// Set by each AtRename case and cleared in TearDown. onStep calls it at the BeforeRename step, so
// the change lands after the check made before the backup and before the rename's own check.
std::function<void(const std::string& script)> g_atRename;
int g_renames = 0;

// Installed as the Save's hook in SetUp. Every step other than BeforeRename is ignored, so
// g_renames counts only the Saves that got as far as the rename.
void onStep(SaveStep step, const std::string& script)
{
    if (step != SaveStep::BeforeRename)
        return;
    ++g_renames;
    if (g_atRename)
        g_atRename(script);
}

// The default O_TRUNC replaces the contents and O_APPEND adds to them. Mode 0600 applies only when
// the file is created. A failed ASSERT returns from this helper alone, not from the calling test.
void writeBytes(const std::string& path, const std::string& data, int flags = O_TRUNC)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::close(fd);
}

class SaveCheckTest : public ::testing::Test {
protected:
    // Each test gets a fresh mkdtemp folder with the script inside it, the hook installed and the
    // rename count at zero.
    void SetUp() override
    {
        char templ[] = "/tmp/wevel-check-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir = templ;
        script = dir + "/.wevelrc";
        setSaveStepHook(onStep);
        g_renames = 0;
    }
    // Undoes everything a test may have set: the hook, the rename callback and the temporaries
    // setting that AtRenameTest changes. Then the whole folder is removed.
    void TearDown() override
    {
        setSaveStepHook(nullptr);
        g_atRename = nullptr;
        allowUnnamedTemporaries(true);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Reading must itself succeed. An absent file yields "<missing>", so it never compares equal
    // to an empty one.
    std::string read(const std::string& path) const
    {
        std::string data;
        bool missing = false;
        EXPECT_FALSE(readWholeFile(path, data, &missing));
        return missing ? "<missing>" : data;
    }
    // The folder's names are compared whole, which catches a temporary or a backup that should not
    // be there.
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }
    // The stamp as the window takes it when it reads the script.
    FileStamp stampAsRead() const
    {
        // The hash is taken over the bytes actually read, so the stamp describes the content as
        // well as what stampOf reports.
        FileStamp s = stampOf(script);
        std::string data;
        readWholeFile(script, data);
        s.hash = hashBytes(data);
        return s;
    }

    std::string dir;
    std::string script;
};

// ------------------------------------------------------------ at the rename

struct AtRename {
    const char* name;
    // When false, the script does not exist when its stamp is taken.
    bool scriptAtStart;
    void (*change)(const std::string& script); // what another program does at the last moment
    // Passed as the first field of SaveOptions.
    bool keepBackup;
    // The case runs with allowUnnamedTemporaries(!named), so true means unnamed temporaries are
    // not allowed.
    bool named;
    bool replaced; // the Save goes through
};

// Lets gtest print the case name instead of the struct's raw bytes.
void PrintTo(const AtRename& c, std::ostream* os)
{
    *os << c.name;
}

void nothing(const std::string&) {}

void append(const std::string& script)
{
    writeBytes(script, kTheirLine, O_APPEND);
}

// After the rename, the script's path names a different file holding kFormer plus kTheirLine.
void replaceByRename(const std::string& script)
{
    writeBytes(script + ".tmp", kFormer + kTheirLine);
    ASSERT_EQ(::rename((script + ".tmp").c_str(), script.c_str()), 0);
}

// The same bytes written anew, with times that surely differ: no change of
// content, so no one's work is at stake.
void rewriteSameBytes(const std::string& script)
{
    writeBytes(script, kFormer);
    // The access time is left as it is, and the modification time is set to 1000000000 seconds
    // after the epoch. The content stays kFormer, and the case expects the Save to go through.
    timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, script.c_str(), times, 0), 0);
}

// The case expects a removed script to be written anew, not refused.
void removeIt(const std::string& script)
{
    ASSERT_EQ(::unlink(script.c_str()), 0);
}

// Used where no script existed when the stamp was taken; the case expects a refusal.
void create(const std::string& script)
{
    writeBytes(script, kTheirLine);
}

class AtRenameTest : public SaveCheckTest, public ::testing::WithParamInterface<AtRename> {};

TEST_P(AtRenameTest, OnlyTheScriptReadIsReplaced)
{
    const AtRename& c = GetParam();
    // Without this write, the stamp below is taken of an absent script.
    if (c.scriptAtStart)
        writeBytes(script, kFormer);
    const FileStamp read = stampAsRead();
    allowUnnamedTemporaries(!c.named);
    std::string theirs;
    // Checks that the hook is given the script's own path, makes the change, and records what is
    // on disk right after it, for comparison when the Save is refused.
    g_atRename = [&](const std::string& at) {
        ASSERT_EQ(at, script);
        c.change(at);
        theirs = this->read(at);
    };

    const FileResult error = saveWithBackup(script, "generated\n", SaveOptions{c.keepBackup, read});

    // Exactly one rename step, even for a refused Save, because the change is made inside that
    // step.
    EXPECT_EQ(g_renames, 1);
    // Only a Save that replaced the script leaves a backup of it: one
    // refused leaves no backup where there was none.
    const bool backup = c.scriptAtStart && c.keepBackup && c.replaced;
    if (c.replaced) {
        ASSERT_FALSE(error) << error->message;
        EXPECT_EQ(this->read(script), "generated\n");
    } else {
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->changedOnDisk) << error->message;
        EXPECT_FALSE(error->replaced);
        // The message is compared whole; for example, it is "<dir>/.wevelrc was changed by another
        // program during the Save".
        EXPECT_EQ(error->message, script + " was changed by another program during the Save");
        // For Appended, theirs is kFormer + kTheirLine, and the Save must have left it there.
        EXPECT_EQ(this->read(script), theirs) << "the other program's version was replaced";
    }
    if (backup) {
        EXPECT_EQ(this->read(script + ".bak"), kFormer);
    }
    std::set<std::string> expected{".wevelrc"};
    if (backup)
        expected.insert(".wevelrc.bak");
    EXPECT_EQ(entries(), expected) << "a temporary file was left";
}

// Traced for one case: Appended has a script, appends, keeps a backup and is unnamed; it is
// refused, so backup is false and only .wevelrc may remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtRenameTest,
    ::testing::Values(AtRename{"Untouched", true, nothing, true, false, true},
                      AtRename{"Appended", true, append, true, false, false},
                      AtRename{"AppendedNamed", true, append, true, true, false},
                      AtRename{"AppendedWithoutBackup", true, append, false, false, false},
                      AtRename{"ReplacedByRename", true, replaceByRename, true, false, false},
                      AtRename{"ReplacedByRenameNamed", true, replaceByRename, true, true, false},
                      AtRename{"SameBytesNewTimes", true, rewriteSameBytes, true, false, true},
                      AtRename{"RemovedIsWrittenAnew", true, removeIt, true, false, true},
                      AtRename{"CreatedWhereNoneWas", false, create, true, false, false},
                      AtRename{"CreatedWhereNoneWasNamed", false, create, true, true, false},
                      AtRename{"NoneBeforeNoneAfter", false, nothing, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Changed before the Save even began: refused before the backup, which
// still holds the Save before's; nothing is written at all.
TEST_F(SaveCheckTest, ChangedBeforeTheSaveLeavesTheBackupAlone)
{
    writeBytes(script, kFormer);
    writeBytes(script + ".bak", "an earlier backup\n");
    // The stamp is taken before the append, so it describes kFormer alone.
    const FileStamp read = stampAsRead();
    append(script);

    // Both settings are refused. g_renames stays 0 through both rounds, since the check refuses
    // before any rename step.
    for (const bool keepBackup : {true, false}) {
        const FileResult error = saveWithBackup(script, "generated\n", SaveOptions{keepBackup, read});
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->changedOnDisk) << error->message;
        EXPECT_EQ(g_renames, 0) << "a new script was written before the check";
        EXPECT_EQ(this->read(script), kFormer + kTheirLine);
        EXPECT_EQ(this->read(script + ".bak"), "an earlier backup\n");
    }
    // Without a stamp to hold to, the Save replaces what is there.
    ASSERT_FALSE(saveWithBackup(script, "generated\n"));
    // The backup now holds the appended script, the content this Save replaced.
    EXPECT_EQ(this->read(script + ".bak"), kFormer + kTheirLine);
}

// ------------------------------------------------------------ what is no file

TEST_F(SaveCheckTest, NoFileAtTheScriptsPlaceIsNeverReplaced)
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
        c.make(script);
        struct stat before;
        // The mode and inode taken here prove later that nothing replaced the folder or pipe.
        ASSERT_EQ(::stat(script.c_str(), &before), 0);

        SaveFindings found;
        // The check itself returns no error; what blocks the script is reported in the findings.
        ASSERT_FALSE(checkBeforeSave(script, found));
        EXPECT_EQ(found.scriptBlockedBy, c.kind);
        EXPECT_EQ(found.otherNames, 0u) << "a folder's own entries taken for hard links";
        EXPECT_EQ(kindOfFileAt(script), c.kind);

        for (const bool keepBackup : {true, false}) {
            // An empty stamp, so no content check is involved; the kind of file alone refuses the
            // Save.
            const FileResult error = saveWithBackup(script, "generated\n", SaveOptions{keepBackup, {}});
            ASSERT_TRUE(error);
            EXPECT_NE(error->message.find(script + ": it is " + c.kind), std::string::npos) << error->message;
        }
        // The direct atomic write, without a backup, must also refuse.
        const FileResult direct = writeFileAtomically(script, "generated\n");
        ASSERT_TRUE(direct);
        struct stat after;
        ASSERT_EQ(::stat(script.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(entries(), std::set<std::string>{".wevelrc"});
        // Removes the folder or pipe so the next case can make its own at the same path.
        std::system(("rm -rf '" + script + "'").c_str());
    }
    writeBytes(script, kFormer);
    // A regular file and an absent path both give an empty kind.
    EXPECT_EQ(kindOfFileAt(script), "");
    EXPECT_EQ(kindOfFileAt(dir + "/absent"), "");
}

TEST_F(SaveCheckTest, MissingFolderIsFoundBeforeSaving)
{
    SaveFindings found;
    // The parent folder does not exist, so it is reported as missing and the script as absent.
    ASSERT_FALSE(checkBeforeSave(dir + "/gone/.wevelrc", found));
    EXPECT_FALSE(found.exists);
    EXPECT_EQ(found.missingFolder, dir + "/gone");
    // The same findings object is reused, so missingFolder must be cleared, not left over from the
    // first call.
    ASSERT_FALSE(checkBeforeSave(script, found));
    EXPECT_EQ(found.missingFolder, "") << "a folder that is there, with no script in it";
}

} // namespace
