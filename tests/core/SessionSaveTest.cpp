// The Save of an editing session without any face: what it writes, what it
// refuses and where, the questions it asks and what each answer does, on
// real files in a scratch folder.

#include "EditSession.h"
#include "ScriptWriter.h"
#include "SaveStepHook.h"
#include "SessionSave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace wevel;
using Outcome = SaveReport::Outcome;

namespace {

// Binary mode keeps carriage returns. "<missing>" stands for a file that cannot be opened, so a
// test can show that no file, such as a backup, was made.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// O_TRUNC rewrites an existing file in place, keeping its inode and its mode. The mode argument
// applies only when the file is created. A failed ASSERT here returns from this helper, not from
// the calling test.
void writeFile(const std::string& path, const std::string& text, mode_t mode = 0600)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// Answers set beforehand; every question asked is written down.
class Answers : public SaveQuestions {
public:
    // Tags of the questions in the order they were asked. Tests compare the whole vector, so an
    // extra question fails them.
    std::vector<std::string> asked;
    // The answer to every yes/no question and to partialVersion.
    bool proceed = true;
    ConflictAnswer conflict = ConflictAnswer::KeepMine;
    // The list passed to the last conflicts question, so a test can check which world and which
    // file it named.
    std::vector<MergeConflict> conflicts_;

    bool replaceReadOnly(const SaveFindings&) override { return note("read-only"); }
    bool breakLinks(const SaveFindings&) override { return note("links"); }
    bool saveWithoutBackup(const SaveFindings&) override { return note("no backup"); }
    // With proceed set, the answer keeps the session's version over the partly written one;
    // otherwise it goes back.
    PartialAnswer partialVersion(const VersionOnDisk&) override
    {
        asked.push_back("partial");
        return proceed ? PartialAnswer::KeepSessions : PartialAnswer::Back;
    }
    ConflictAnswer conflicts(const std::vector<MergeConflict>& c) override
    {
        asked.push_back("conflicts");
        conflicts_ = c;
        return conflict;
    }
    bool saveWithEarlyStop(const ScriptDocument&) override { return note("early stop"); }
    bool keepWaitingForLock() override { return note("wait"); }
    bool saveUnlocked(const FileError&) override { return note("unlocked"); }
    bool saveWithoutAttributes(const FileError&) override { return note("attributes"); }
    PasswordAnswer passwords = PasswordAnswer::OwnerOnly;
    // The files named by the last password question.
    std::vector<std::string> passwordFiles;
    PasswordAnswer passwordsReadable(const std::vector<std::string>& files) override
    {
        asked.push_back("passwords");
        passwordFiles = files;
        return passwords;
    }
    // Always false here, so no question is answered as if the program were closing.
    bool ending() const override { return false; }

private:
    // Records the tag and returns proceed, so a single flag answers every yes/no question alike.
    bool note(const char* what)
    {
        asked.emplace_back(what);
        return proceed;
    }
};

class SessionSave : public ::testing::Test {
protected:
    // mkdtemp replaces the X's and makes a fresh folder, so each test starts with no script,
    // backups or leftovers.
    void SetUp() override
    {
        char templ[] = "/tmp/wevel-session-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir = templ;
        script = dir + "/.wevelrc";
    }
    // The folder name comes from the mkdtemp template and holds no quote, so the quoting holds.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // openScript's result is falsy when the script opened. The template comes from the resources
    // folder; Save needs it only when there is no script to edit.
    void open(const std::string& text)
    {
        writeFile(script, text);
        ASSERT_FALSE(session.openScript(script));
        session.setTemplate(readFile(WEVEL_RESOURCES_DIR "/template.wevelrc"));
    }

    std::string dir, script;
    EditSession session;
    Answers answers;
};

// Visual is off, and two worlds sit at rows 0 and 1.
const std::string kScript = "; mine\n/visual off\n/addworld A a.org 1\n/addworld B b.org 2\n";

// The world of `row` with one field changed, as the editor gives it back.
WorldRecord changed(const EditSession& session, std::size_t row, WorldKey key, std::string value)
{
    // A copy: the session's world stays as it was until editWorld takes the changed one.
    WorldRecord world = session.worlds()[row];
    world.set(key, std::move(value));
    return world;
}

// With no edit the script keeps its bytes, and a .bak with the same bytes is made. The report
// announces the session's settings, with Visual off as the script sets it. No question is asked.
TEST_F(SessionSave, NoEditWritesTheSameBytesAndAnnouncesWhatTheClientReads)
{
    open(kScript);
    const SaveReport r = saveSession(session, answers);
    ASSERT_EQ(r.outcome, Outcome::Saved);
    EXPECT_EQ(readFile(script), kScript);
    EXPECT_EQ(readFile(script + ".bak"), kScript);
    EXPECT_EQ(r.announced, session.settings());
    EXPECT_FALSE(r.announced.on(SettingKey::Visual));
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(SessionSave, AnEditChangesOnlyItsLine)
{
    open(kScript);
    // Only the "/visual" line and A's line change; the comment and B's line stay as they were.
    session.setSetting(SettingKey::Visual, "on");
    session.deleteWorld(0);
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
    EXPECT_EQ(readFile(script), "; mine\n/visual on\n/addworld B b.org 2\n");
}

// The first Save has no template to build a missing script from, so it reports NoTemplate and
// makes no file. Once a template is set, the world added is found as its own line in the new
// script.
TEST_F(SessionSave, NoScriptYetIsMadeFromTheTemplate)
{
    ASSERT_FALSE(session.openScript(script));
    EXPECT_TRUE(session.scriptMissing());
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::NoTemplate) << "nothing to make it from";
    EXPECT_EQ(readFile(script), "<missing>");
    session.setTemplate(readFile(WEVEL_RESOURCES_DIR "/template.wevelrc"));
    session.addWorld(0, makeEditorWorld("", "New", "", "", "new.org", "23"));
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
    EXPECT_NE(readFile(script).find("/addworld New new.org 23\n"), std::string::npos) << readFile(script);
}

// A value that would not read back as shown is refused, nothing written,
// with the place the user must look at; the refusal goes when the value does.
struct Refusal {
    const char* name;
    const char* folder;
    const char* host;
    Outcome outcome;
};

class RefusedValue : public SessionSave, public ::testing::WithParamInterface<Refusal> {};

// The bad value is either the folder or row 1's host. Nothing is written and no backup is made.
// The report names the setting or the row, and saveProblemStands holds until undo takes the value
// back.
TEST_P(RefusedValue, NothingIsWrittenAndThePlaceIsNamed)
{
    const Refusal& c = GetParam();
    open(kScript);
    if (*c.folder)
        session.setSetting(SettingKey::Folder, c.folder);
    if (*c.host)
        session.editWorld(1, changed(session, 1, WorldKey::Host, c.host));
    const SaveReport r = saveSession(session, answers);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(readFile(script), kScript);
    EXPECT_EQ(readFile(script + ".bak"), "<missing>");
    if (*c.folder)
        EXPECT_EQ(r.setting, SettingKey::Folder);
    else
        EXPECT_EQ(r.row, 1u);
    EXPECT_TRUE(saveProblemStands(session, r));
    session.undo();
    EXPECT_FALSE(saveProblemStands(session, r)) << "gone with the value";
}

// Each value would not read back as typed. A line break splits the value into two lines; in the
// host case the second would be "/quit". A final backslash joins the next line, and blanks stand
// at the ends of the folder.
INSTANTIATE_TEST_SUITE_P(Values, RefusedValue,
                         ::testing::Values(Refusal{"lineBreakInFolder", "~/a\nb", "", Outcome::LineBreak},
                                           Refusal{"lineBreakInHost", "", "b.org\n/quit", Outcome::LineBreak},
                                           Refusal{"backslashEnd", "~/tf\\", "", Outcome::FolderJoinsNextLine},
                                           Refusal{"leadingBlank", " ~/tf", "", Outcome::FolderBeginsWithBlank},
                                           Refusal{"trailingBlank", "~/tf ", "", Outcome::FolderEndsWithBlank}),
                         [](const auto& info) { return info.param.name; });

// Mode 0400. Refusing the read-only question goes back after exactly that one question and leaves
// the bytes alone. Agreeing saves, and the script keeps mode 0400.
TEST_F(SessionSave, ReadOnlyScriptIsReplacedOnlyWhenTheUserSaysSo)
{
    open(kScript);
    ::chmod(script.c_str(), 0400);
    session.setSetting(SettingKey::More, "on");
    answers.proceed = false;
    EXPECT_EQ(saveSession(session, answers).outcome, Outcome::WentBack);
    EXPECT_EQ(answers.asked, std::vector<std::string>{"read-only"});
    EXPECT_EQ(readFile(script), kScript);
    answers.proceed = true;
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
    EXPECT_NE(readFile(script).find("/more on\n"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(script.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0400u) << "stays read-only";
}

// Mine turns Visual on and gives B a character and password; theirs changes B's port to 99 and
// adds "/more on". Only B was changed by both, so exactly one conflict, naming B, is asked.
TEST_F(SessionSave, AnotherProgramsChangeIsKeptAndBothChangesAsked)
{
    open(kScript);
    session.setSetting(SettingKey::Visual, "on");
    WorldRecord edited = changed(session, 1, WorldKey::Character, "me");
    edited.set(WorldKey::Pass, "pw");
    session.editWorld(1, edited);
    // Another program changes the same world and adds a line of its own.
    const std::string theirs = "; mine\n/visual off\n/addworld A a.org 1\n/addworld B b.org 99\n/more on\n";
    writeFile(script, theirs);

    answers.conflict = SaveQuestions::ConflictAnswer::Back;
    EXPECT_EQ(saveSession(session, answers).outcome, Outcome::WentBack);
    EXPECT_EQ(readFile(script), theirs) << "going back writes nothing";
    ASSERT_EQ(answers.conflicts_.size(), 1u);
    EXPECT_EQ(answers.conflicts_.front().world, "B");

    answers.conflict = SaveQuestions::ConflictAnswer::KeepMine;
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
    // Visual comes from mine and "/more on" from theirs. B is mine whole, port 2 included, not 99.
    EXPECT_EQ(readFile(script), "; mine\n/visual on\n/addworld A a.org 1\n/addworld B me pw b.org 2\n/more on\n");
    // The backup holds the text that was on disk at Save, their version, not the one first read.
    EXPECT_EQ(readFile(script + ".bak"), theirs) << "their version is the backup";
}

// Reload writes nothing. The session then shows their port 99 and loses the character "me", with
// no undo history and no unsaved change left.
TEST_F(SessionSave, ReloadDropsTheChangesAndShowsTheScriptAsItIsNow)
{
    open(kScript);
    session.editWorld(1, changed(session, 1, WorldKey::Character, "me"));
    const std::string theirs = "; mine\n/visual off\n/addworld A a.org 1\n/addworld B b.org 99\n";
    writeFile(script, theirs);
    answers.conflict = SaveQuestions::ConflictAnswer::Reload;
    EXPECT_EQ(saveSession(session, answers).outcome, Outcome::Reloaded);
    EXPECT_EQ(readFile(script), theirs);
    ASSERT_EQ(session.worlds().size(), 2u);
    EXPECT_EQ(session.worlds()[1].value(WorldKey::Port), "99");
    EXPECT_EQ(session.worlds()[1].value(WorldKey::Character), "");
    EXPECT_FALSE(session.canUndo());
    EXPECT_TRUE(session.isClean());
}

// The folder is renamed away before Save and back right after it, so the checks below read the
// real files. Save reports the folder itself, before any question.
TEST_F(SessionSave, MissingFolderIsReportedBeforeAnyQuestion)
{
    open(kScript);
    session.setSetting(SettingKey::More, "on");
    ASSERT_EQ(::rename(dir.c_str(), (dir + "-away").c_str()), 0);
    const SaveReport r = saveSession(session, answers);
    ASSERT_EQ(::rename((dir + "-away").c_str(), dir.c_str()), 0);
    EXPECT_EQ(r.outcome, Outcome::FolderMissing);
    EXPECT_EQ(r.found.missingFolder, dir);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(readFile(script), kScript);
}

// The /load comes before A, so row 0 is W from worlds.wvl. Editing W rewrites worlds.wvl and backs
// it up, while the script's bytes stay as they were.
TEST_F(SessionSave, AWorldIsSavedInTheFileThatDefinesIt)
{
    const std::string loaded = "; worlds\n/addworld W w.org 1\n";
    writeFile(dir + "/worlds.wvl", loaded);
    const std::string mine = "/lcd " + dir + "\n/load worlds.wvl\n/addworld A a.org 1\n";
    open(mine);
    ASSERT_EQ(session.worlds().size(), 2u);
    session.editWorld(0, changed(session, 0, WorldKey::Port, "2"));
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
    EXPECT_EQ(readFile(dir + "/worlds.wvl"), "; worlds\n/addworld W w.org 2\n");
    EXPECT_EQ(readFile(dir + "/worlds.wvl.bak"), loaded);
    EXPECT_EQ(readFile(script), mine) << "the script itself is as it was";
}

// Returns 0 when stat fails, which no expected mode in these tests equals.
mode_t modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A password goes into a file others may read only once the user says so:
// into the script and into a file it loads, with each answer.
TEST_F(SessionSave, APasswordForAFileOthersMayReadIsAskedAbout)
{
    using Answer = SaveQuestions::PasswordAnswer;
    struct Case {
        const char* what;
        bool inLoadedFile;
        Answer answer;
        mode_t modeAfter;
        bool saved;
    };
    // Each case runs for the script and for the loaded file. Keeping the file for the owner alone
    // ends at 0600, keeping it as it is leaves 0644, and going back writes nothing.
    const Case cases[] = {
        {"script, you alone", false, Answer::OwnerOnly, 0600, true},
        {"script, as it is", false, Answer::AsTheyAre, 0644, true},
        {"script, back", false, Answer::Back, 0644, false},
        {"loaded file, you alone", true, Answer::OwnerOnly, 0600, true},
        {"loaded file, as it is", true, Answer::AsTheyAre, 0644, true},
        {"loaded file, back", true, Answer::Back, 0644, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string loaded = "/addworld W w.org 1\n";
        // An earlier case may have made worlds.wvl 0600, and writeFile keeps an existing file's
        // mode, so the next call sets 0644 again.
        writeFile(dir + "/worlds.wvl", loaded, 0644);
        ::chmod((dir + "/worlds.wvl").c_str(), 0644);
        const std::string mine = "/lcd " + dir + "\n/load worlds.wvl\n/addworld A a.org 1\n";
        // A fresh session and fresh answers for each case; open rewrites the script, so no case
        // sees another's edits.
        session = EditSession();
        answers = Answers();
        open(mine);
        ::chmod(script.c_str(), 0644);
        // Added after W, the world goes into W's file; after A, into the script.
        const std::size_t row = c.inLoadedFile ? 1 : 2;
        const std::string file = c.inLoadedFile ? dir + "/worlds.wvl" : script;
        // Row 1 falls after W and belongs to worlds.wvl. Row 2 falls after A and belongs to the
        // script, which is named as "~/.wevelrc" and not by its scratch path.
        EXPECT_EQ(session.fileOfNewWorld(row), c.inLoadedFile ? dir + "/worlds.wvl" : "~/.wevelrc");
        session.addWorld(row, makeEditorWorld("", "P", "me", "pw", "p.org", "3"));
        answers.passwords = c.answer;
        const SaveReport r = saveSession(session, answers);
        EXPECT_EQ(answers.asked, std::vector<std::string>{"passwords"});
        ASSERT_EQ(answers.passwordFiles.size(), 1u);
        EXPECT_EQ(r.outcome, c.saved ? Outcome::Saved : Outcome::WentBack);
        EXPECT_EQ(modeOf(file), c.modeAfter);
        // The backup this Save makes keeps the file's former lines, and
        // gets the permissions the file now has.
        if (c.saved)
            EXPECT_EQ(modeOf(file + ".bak"), c.modeAfter);
        // The password reaches the file only when Save went ahead.
        EXPECT_EQ(readFile(file).find("pw") != std::string::npos, c.saved);
        // madePrivate and leftReadable each name the one file when their answer was given.
        EXPECT_EQ(r.madePrivate.size(), c.answer == Answer::OwnerOnly ? 1u : 0u);
        EXPECT_EQ(r.leftReadable.size(), c.answer == Answer::AsTheyAre ? 1u : 0u);
        // The other file is not touched.
        EXPECT_EQ(modeOf(c.inLoadedFile ? script : dir + "/worlds.wvl"), 0644u);
    }
}

// A question comes only when a password new to the file would land in a file others may read. Each
// case here lacks one of those conditions: no password, a password already there, a private file,
// or a change to a setting only. Each saves without a question and keeps the script's mode.
TEST_F(SessionSave, NoQuestionWithoutANewPasswordOrForAPrivateFile)
{
    struct Case {
        const char* what;
        mode_t mode;
        std::string script;
        std::function<void(EditSession&)> act;
    };
    const Case cases[] = {
        {"a world without a password", 0644, kScript,
         [](EditSession& s) { s.addWorld(0, makeEditorWorld("", "N", "me", "", "n.org", "3")); }},
        {"a password already there, another world changed", 0644,
         "/addworld P me pw p.org 1\n/addworld B b.org 2\n",
         [](EditSession& s) { s.editWorld(1, changed(s, 1, WorldKey::Port, "9")); }},
        {"a password already there, its own world's port changed", 0644, "/addworld P me pw p.org 1\n",
         [](EditSession& s) { s.editWorld(0, changed(s, 0, WorldKey::Port, "9")); }},
        {"a file for you alone", 0600, kScript,
         [](EditSession& s) { s.addWorld(0, makeEditorWorld("", "N", "me", "pw", "n.org", "3")); }},
        {"a setting", 0640, "/addworld P me pw p.org 1\n",
         [](EditSession& s) { s.setSetting(SettingKey::Visual, "on"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session = EditSession();
        answers = Answers();
        open(c.script);
        ::chmod(script.c_str(), c.mode);
        c.act(session);
        EXPECT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
        EXPECT_TRUE(answers.asked.empty());
        EXPECT_EQ(modeOf(script), c.mode);
    }
    // Given read by its group, as by its mode: asked.
    open(kScript);
    ::chmod(script.c_str(), 0640);
    // Group read (0640) counts as readable by others; 0600 does not.
    EXPECT_TRUE(othersMayRead(script));
    ::chmod(script.c_str(), 0600);
    EXPECT_FALSE(othersMayRead(script));
}

// An ACL that lets another user read the script counts as its mode does,
// and "readable by you alone" takes it away.
// A world's password changed in a file others may read is asked about.
TEST_F(SessionSave, ANewPasswordForAWorldOfAReadableFileIsAskedAbout)
{
    // Here the password itself changes, unlike the port-only case above, so it counts as new and
    // is asked about.
    open("/addworld P me pw p.org 1\n");
    ::chmod(script.c_str(), 0644);
    session.editWorld(0, changed(session, 0, WorldKey::Pass, "pw2"));
    answers.passwords = SaveQuestions::PasswordAnswer::Back;
    EXPECT_EQ(saveSession(session, answers).outcome, Outcome::WentBack);
    EXPECT_EQ(answers.asked, std::vector<std::string>{"passwords"});
}

TEST_F(SessionSave, AnACLThatLetsAnotherUserReadIsAskedAboutAndDropped)
{
    open(kScript);
    // The kernel's form: version 2, then (tag, permissions, id) entries.
    std::string acl("\x02\x00\x00\x00", 4);
    // Each entry takes eight bytes: tag and permissions as two-byte values, then the id in four
    // bytes, low byte first.
    const auto entry = [&](unsigned tag, unsigned perm, std::uint32_t id) {
        const unsigned char bytes[8] = {static_cast<unsigned char>(tag), 0, static_cast<unsigned char>(perm), 0,
                                        static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8),
                                        static_cast<unsigned char>(id >> 16), static_cast<unsigned char>(id >> 24)};
        acl.append(reinterpret_cast<const char*>(bytes), 8);
    };
    entry(0x01, 6, 0xffffffffu); // the owner: read and write
    entry(0x02, 4, 54321);       // another user: read
    entry(0x04, 0, 0xffffffffu); // the group: nothing
    entry(0x10, 4, 0xffffffffu); // the mask lets read through
    entry(0x20, 0, 0xffffffffu); // others: nothing
    // Filesystems without ACL support refuse the attribute, and the test is skipped there.
    if (::setxattr(script.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
    EXPECT_TRUE(othersMayRead(script));
    // The file's mode is 0600, yet the ACL lets another user read it, so a new password still
    // asks.
    session.addWorld(0, makeEditorWorld("", "N", "me", "pw", "n.org", "3"));
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
    EXPECT_EQ(answers.asked, std::vector<std::string>{"passwords"});
    EXPECT_FALSE(othersMayRead(script));
    // getxattr fails once the file carries no access ACL, so "you alone" removed it along with the
    // other reader.
    EXPECT_LT(::getxattr(script.c_str(), "system.posix_acl_access", nullptr, 0), 0) << "the ACL is gone";
}

} // namespace

// ---------------------------------------------------------------- A Save across files

namespace {

// Alpha, /load worlds.wvl (Beta, Gamma), Omega: moving Beta above Alpha
// puts Beta's line into the script and Alpha's into worlds.wvl.
const std::string kWorldsFile = "/addworld Beta b.org 2\n/addworld Gamma g.org 3\n";

// Starts with the names Alpha Beta Gamma Omega and moves Beta to the top. Beta's line then belongs
// in the script and Alpha's in worlds.wvl, so one Save must change both files.
class AcrossFiles : public SessionSave {
protected:
    void SetUp() override
    {
        SessionSave::SetUp();
        loaded = dir + "/worlds.wvl";
        writeFile(loaded, kWorldsFile);
        former = "/lcd " + dir + "\n/addworld Alpha a.org 1\n/load worlds.wvl\n/addworld Omega o.org 4\n";
        open(former);
        ASSERT_EQ(names(session), "Alpha Beta Gamma Omega");
        // Moves the world at row 1, Beta, to row 0.
        session.moveWorld(1, 0);
    }
    void TearDown() override
    {
        // Clears any hook a test set, so a throwing hook cannot reach a later test or the folder's
        // removal.
        setSaveStepHook(nullptr);
        SessionSave::TearDown();
    }

    static std::string names(const EditSession& s)
    {
        std::string all;
        for (const WorldRecord& w : s.worlds())
            all.append(all.empty() ? "" : " ").append(w.value(WorldKey::World));
        return all;
    }
    // The worlds as the next start reads them.
    std::string namesOnDisk() const
    {
        // A fresh session opens the script and follows its /load, as a new start would.
        EditSession next;
        next.openScript(script);
        return names(next);
    }
    // Names in the folder beside the two files and their backups.
    std::vector<std::string> others() const
    {
        std::vector<std::string> found;
        // closedir runs when d goes out of scope.
        std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
        while (const dirent* e = ::readdir(d.get())) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && name != ".wevelrc" && name != ".wevelrc.bak" && name != "worlds.wvl"
                && name != "worlds.wvl.bak")
                found.push_back(name);
        }
        return found;
    }

    std::string loaded, former;
};

TEST_F(AcrossFiles, AWorldMovedAcrossALoadIsSavedInBothFiles)
{
    // Beta's line replaces Alpha's in the script and Alpha's replaces Beta's in worlds.wvl. Each
    // file gets a backup of what it held before, and nothing else remains in the folder.
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
    EXPECT_EQ(namesOnDisk(), "Beta Alpha Gamma Omega");
    EXPECT_EQ(readFile(loaded), "/addworld Alpha a.org 1\n/addworld Gamma g.org 3\n");
    EXPECT_EQ(readFile(loaded + ".bak"), kWorldsFile);
    EXPECT_EQ(readFile(script + ".bak"), former);
    EXPECT_EQ(others(), std::vector<std::string>{}) << "the journal and the new files are gone";
}

// An immutable script is found before worlds.wvl is replaced; once the
// mark is gone, saving again keeps every world.
TEST_F(AcrossFiles, ARefusedScriptReplacesNoFileAndTheRetryKeepsEveryWorld)
{
    // The flags ioctls need an open descriptor; read access is enough for them.
    const int fd = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // Setting the immutable flag needs privileges a test run may lack, so the test is skipped
    // there.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
        ::close(fd);
        GTEST_SKIP() << "cannot mark a file immutable here: " << std::strerror(errno);
    }
    const SaveReport refused = saveSession(session, answers);
    // Cleared before any assertion, so a failing one still lets TearDown delete the file.
    flags &= ~FS_IMMUTABLE_FL;
    ASSERT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
    ASSERT_EQ(refused.outcome, Outcome::NotWritten);
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->immutable) << refused.error->message;
    // worlds.wvl must be untouched and have no backup: the refusal was found before either file
    // was replaced.
    EXPECT_EQ(readFile(loaded), kWorldsFile) << "worlds.wvl was replaced before the script was found refused";
    EXPECT_EQ(readFile(loaded + ".bak"), "<missing>");
    // After the refused Save a new start still sees the worlds in their old order.
    EXPECT_EQ(namesOnDisk(), "Alpha Beta Gamma Omega");

    // The retry writes both files and asks nothing, so files the first attempt left did not count
    // as another program's change.
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
    EXPECT_EQ(namesOnDisk(), "Beta Alpha Gamma Omega");
    EXPECT_EQ(answers.asked, std::vector<std::string>{}) << "the retry took its own files for another program's";
}

// A loaded file gets the script's questions: half written by another
// program, with another name, read-only. Going back writes no file.
struct LoadedFileCase {
    // Names the test case.
    const char* name;
    // The tag the one question must carry.
    const char* asked;
    // Changes worlds.wvl after the session read it and before Save.
    std::function<void(const std::string& loaded)> meddle;
};

void PrintTo(const LoadedFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadedFileAsks : public AcrossFiles, public ::testing::WithParamInterface<LoadedFileCase> {};

TEST_P(LoadedFileAsks, AndGoingBackWritesNoFile)
{
    // The script stays as read; only worlds.wvl is changed.
    GetParam().meddle(loaded);
    const std::string loadedNow = readFile(loaded);
    answers.proceed = false;
    // proceed is false, so the single question is answered "back".
    EXPECT_EQ(saveSession(session, answers).outcome, Outcome::WentBack);
    EXPECT_EQ(answers.asked, std::vector<std::string>{GetParam().asked});
    EXPECT_EQ(readFile(script), former);
    EXPECT_EQ(readFile(loaded), loadedNow);
    // No backup either: going back makes no file at all.
    EXPECT_EQ(readFile(loaded + ".bak"), "<missing>");
}

// HalfWritten ends mid line, and Emptied leaves no bytes; both ask "partial". HardLinked gives
// worlds.wvl a second name and asks about links. ReadOnly asks the read-only question.
INSTANTIATE_TEST_SUITE_P(
    Questions, LoadedFileAsks,
    ::testing::Values(
        LoadedFileCase{"HalfWritten", "partial",
                       [](const std::string& loaded) { writeFile(loaded, "/addworld Beta b.org 2\n/addw"); }},
        LoadedFileCase{"Emptied", "partial", [](const std::string& loaded) { writeFile(loaded, ""); }},
        LoadedFileCase{"HardLinked", "links",
                       [](const std::string& loaded) { ASSERT_EQ(::link(loaded.c_str(), (loaded + "2").c_str()), 0); }},
        LoadedFileCase{"ReadOnly", "read-only",
                       [](const std::string& loaded) { ASSERT_EQ(::chmod(loaded.c_str(), 0400), 0); }}),
    [](const ::testing::TestParamInfo<LoadedFileCase>& info) { return std::string(info.param.name); });

// Keeping the session's version over a half-written loaded file writes it
// whole, and its backup is the file as read, not the fragment.
TEST_F(AcrossFiles, AHalfWrittenLoadedFileKeptIsWrittenWholeWithTheReadOneAsBackup)
{
    // Only Beta's line remains, ending at a line feed: a cut version, so "partial" is asked.
    // proceed keeps the session's version.
    writeFile(loaded, "/addworld Beta b.org 2\n");
    ASSERT_EQ(saveSession(session, answers).outcome, Outcome::Saved);
    EXPECT_EQ(answers.asked, std::vector<std::string>{"partial"});
    EXPECT_EQ(namesOnDisk(), "Beta Alpha Gamma Omega");
    // The backup holds the file as the session read it, not the one line found on disk.
    EXPECT_EQ(readFile(loaded + ".bak"), kWorldsFile);
}

// Another program's change of a world in worlds.wvl that the session
// changed too: the question names worlds.wvl.
TEST_F(AcrossFiles, TheConflictNamesTheLoadedFileThatChanged)
{
    // After the move, row 2 is Gamma; its port is changed here to 30 and on disk to 33.
    session.editWorld(2, changed(session, 2, WorldKey::Port, "30"));
    writeFile(loaded, "/addworld Beta b.org 2\n/addworld Gamma g.org 33\n");
    answers.conflict = SaveQuestions::ConflictAnswer::Back;
    EXPECT_EQ(saveSession(session, answers).outcome, Outcome::WentBack);
    ASSERT_EQ(answers.conflicts_.size(), 1u);
    // The conflict names worlds.wvl, the file both sides changed, not the script.
    EXPECT_EQ(answers.conflicts_.front().file, loaded);
}

// What killed Saves left beside a loaded file and its backup goes at Save.
TEST_F(AcrossFiles, LeftoversBesideALoadedFileAreRemoved)
{
    // Named after the loaded file and its backup, the way a Save's temporaries are named, and
    // holding a password.
    for (const char* name : {"/.worlds.wvl.wevelconf-Ab12Cd", "/.worlds.wvl.bak.wevelconf-Xy34Zw"})
        writeFile(dir + name, "/addworld Secret s.org 1 password\n");
    // Older than this run: the leftovers of an earlier one.
    ASSERT_EQ(removeLeftoverTemporaries(script, std::chrono::system_clock::now() + std::chrono::seconds(1),
                                        {loaded}),
              std::nullopt);
    // Both leftovers beside the loaded file were removed.
    EXPECT_EQ(others(), std::vector<std::string>{});
}

// A Save stopped at each of its steps (here by the step hook throwing, as
// a kill would stop it; the fault tests kill real processes), then finished
// as the next start finishes it: both files old, or both new.
struct StopCase {
    // Names the test case.
    const char* name;
    SaveStep step;
    const char* file; // the file the step is about, by its last name; "" any
    // Whether a new start should find both files new (true) or both old.
    bool bothNew;
    bool loseANewFile; // a new file is gone before the next start
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoppedAcrossFiles : public AcrossFiles, public ::testing::WithParamInterface<StopCase> {};

struct Stop {};
// The hook lambda captures nothing; it reads the case to stop at through this pointer.
const StopCase* g_stopAt = nullptr;

TEST_P(StoppedAcrossFiles, TheNextStartLeavesBothOldOrBothNew)
{
    g_stopAt = &GetParam();
    setSaveStepHook([](SaveStep step, const std::string& file) {
        // When the path holds no '/', rfind gives npos, and npos + 1 is 0, so the whole string is
        // taken.
        const std::string last = file.substr(file.rfind('/') + 1);
        // An empty file name matches any file at that step.
        if (step == g_stopAt->step && (!*g_stopAt->file || last == g_stopAt->file))
            throw Stop{};
    });
    EXPECT_THROW(saveSession(session, answers), Stop);
    // Removed before finishing, so no later step can throw.
    setSaveStepHook(nullptr);
    // Deletes worlds.wvl's new temporaries, which start with ".worlds.wvl.wevelconf-", as if they
    // were gone by the next start.
    if (GetParam().loseANewFile)
        for (const std::string& name : others())
            if (name.rfind(".worlds.wvl.wevelconf-", 0) == 0)
                ::unlink((dir + "/" + name).c_str());

    // Finishes the stopped Save from what it left on disk, as the next start does.
    const FinishedSave finished = finishInterruptedSave(script);
    // A time one second ahead makes every temporary count as older, so all are removed, for the
    // script and for worlds.wvl alike.
    ASSERT_EQ(removeLeftoverTemporaries(script, std::chrono::system_clock::now() + std::chrono::seconds(1)), std::nullopt);
    ASSERT_EQ(removeLeftoverTemporaries(loaded, std::chrono::system_clock::now() + std::chrono::seconds(1)), std::nullopt);
    if (GetParam().bothNew) {
        EXPECT_EQ(namesOnDisk(), "Beta Alpha Gamma Omega");
        EXPECT_EQ(readFile(loaded), "/addworld Alpha a.org 1\n/addworld Gamma g.org 3\n");
    } else {
        EXPECT_EQ(namesOnDisk(), "Alpha Beta Gamma Omega");
        EXPECT_EQ(readFile(script), former);
        EXPECT_EQ(readFile(loaded), kWorldsFile);
    }
    EXPECT_EQ(others(), std::vector<std::string>{});
    // Only a Save stopped with its journal written had anything to finish.
    const bool journal = GetParam().step != SaveStep::BeforeRename && GetParam().step != SaveStep::BackupWritten;
    // With a journal, both new means the new files were put in place; both old means the former
    // files were put back.
    EXPECT_EQ(finished.outcome, !journal ? FinishedSave::Outcome::None
                                : GetParam().bothNew ? FinishedSave::Outcome::PutInPlace
                                                     : FinishedSave::Outcome::PutBack);
}

// The stops up to BeforeRename leave both files old. From JournalWritten on, both end new, unless
// a new file was lost, in which case both are put back.
INSTANTIATE_TEST_SUITE_P(
    Steps, StoppedAcrossFiles,
    ::testing::Values(StopCase{"BackupWritten", SaveStep::BackupWritten, "worlds.wvl.bak", false, false},
                      StopCase{"BeforeRename", SaveStep::BeforeRename, "worlds.wvl", false, false},
                      StopCase{"JournalWritten", SaveStep::JournalWritten, "", true, false},
                      StopCase{"FirstReplaced", SaveStep::Replaced, ".wevelrc", true, false},
                      StopCase{"LastReplaced", SaveStep::Replaced, "worlds.wvl", true, false},
                      StopCase{"JournalDone", SaveStep::JournalDone, "", true, false},
                      StopCase{"JournalWrittenThenANewFileLost", SaveStep::JournalWritten, "", false, true},
                      StopCase{"FirstReplacedThenANewFileLost", SaveStep::Replaced, ".wevelrc", false, true}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
