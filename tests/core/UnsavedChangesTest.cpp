// Unsaved changes kept beside the script when the tool is ended without
// Save or Cancel: the file's text both ways, whether the changes still fit
// the script, and applying them as the user's own changes.

#include "ScriptReader.h"
#include "UnsavedChanges.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace wevel;

namespace {

// Four script lines: one setting, then worlds A, B and C at indexes 0, 1 and 2; only B carries the
// -Ttiny type, a character and a password.
const std::string kScript = "/set isize=4\n/addworld A a.org 1\n/addworld -Ttiny B bob secret b.org 2\n"
                            "/addworld C c.org 3\n";

// Every kind of change, with values that need care in a file of lines:
// blanks, "%", a lone "-", a line feed, bytes that are not UTF-8, empty.
void makeEveryKindOfChange(EditSession& s)
{
    s.setSetting(SettingKey::More, "on");
    s.setSetting(SettingKey::Folder, "~/my worlds/100% -");
    s.addWorld(1, makeEditorWorld("", "N é", "", "pa ss\n%41", "n.org", "9"), SessionStep::Origin::Duplicate);
    // After the add at index 1 the list is A, N é, B, C, so index 2 is still B.
    WorldRecord b = s.worlds()[2];
    b.set(WorldKey::Pass, std::string("-"));
    b.set(WorldKey::Character, std::string("\xff\x01 x"));
    s.editWorld(2, b);
    // Removing A shifts the rest down to N é, B, C, which makes index 3 on the next call the end
    // of the list, so P and Q are appended.
    s.deleteWorld(0);
    s.addWorlds(3, {makeEditorWorld("", "P", "", "", "p.org", "1"), makeEditorWorld("", "Q", "", "", "", "")},
                SessionStep::Origin::Paste);
    s.moveWorld(0, 2, SessionStep::Origin::Down);
}

TEST(UnsavedChanges, KeptChangesAppliedToTheScriptMakeWhatTheEditsMade)
{
    EditSession edited;
    edited.open(kScript, nullptr);
    makeEveryKindOfChange(edited);
    // The kept time is passed in rather than read from a clock, so the test can check that the
    // same number comes back.
    const std::string text = unsavedChangesText(unsavedChangesOf(edited, 1765650000));

    const auto read = parseUnsavedChanges(text);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->keptAt, 1765650000);
    // Writing out what was read gives the same bytes, so none of the awkward values in the changes
    // is altered by the file format.
    EXPECT_EQ(unsavedChangesText(*read), text);

    EditSession later;
    later.open(kScript, nullptr);
    // A second session opened from the same unchanged script is where the kept changes are meant
    // to fit.
    EXPECT_FALSE(changesMisfit(later, *read));
    applyUnsavedChanges(later, *read);
    // The sessions are compared by the script each would write, not by their internal state.
    EXPECT_EQ(editedScript(later.document(), later.settings(), later.worlds()),
              editedScript(edited.document(), edited.settings(), edited.worlds()));
    EXPECT_FALSE(later.isClean());
    // Each is a change of the user's: undone, the script is as read.
    while (later.canUndo())
        later.undo();
    // Undoing every applied step returns exactly the text that was read, so applying added only
    // undoable user steps.
    EXPECT_EQ(editedScript(later.document(), later.settings(), later.worlds()), kScript);
}

TEST(UnsavedChanges, AFileNotWholeOrNotOursIsRefused)
{
    EditSession edited;
    edited.open(kScript, nullptr);
    makeEveryKindOfChange(edited);
    const std::string text = unsavedChangesText(unsavedChangesOf(edited, 1));
    // Each case is damaged in one way: empty, cut short, an unknown format number, a kept time
    // that is not a number, an unknown setting name, a setting with too many values, a delete
    // without its world line, a malformed world line, and an add that promises two worlds but
    // gives one.
    const std::string cases[] = {
        "",
        text.substr(0, text.size() - 4),             // no "end": cut short
        text.substr(0, text.size() / 2),             // cut in the middle
        "wevelconf unsaved changes 2\nkept 1\nend\n", // a later format
        "wevelconf unsaved changes 1\nkept x\nend\n",
        "wevelconf unsaved changes 1\nkept 1\nsetting visual on\nend\n",
        "wevelconf unsaved changes 1\nkept 1\nsetting colour on off\nend\n",
        "wevelconf unsaved changes 1\nkept 1\ndelete 0\nend\n", // its world missing
        "wevelconf unsaved changes 1\nkept 1\ndelete 0\nworld 255 a b c d e f g %4\nend\n",
        "wevelconf unsaved changes 1\nkept 1\nadd 0 editor 2\nworld 1 a - - - - - - -\nend\n",
    };
    for (const std::string& bad : cases)
        EXPECT_FALSE(parseUnsavedChanges(bad)) << bad;
    // The smallest whole file, with header, kept time and end but no steps, is accepted, so the
    // refusals above come from the damage and not from having no steps.
    EXPECT_TRUE(parseUnsavedChanges("wevelconf unsaved changes 1\nkept 1\nend\n"));
}

TEST(UnsavedChanges, ChangesFitOnlyWhereTheyFindWhatTheyChanged)
{
    EditSession edited;
    edited.open(kScript, nullptr);
    // Index 1 is B; the changes are B's port set to 22 and isize set to 2.
    WorldRecord b = edited.worlds()[1];
    b.set(WorldKey::Port, "22");
    edited.editWorld(1, b);
    edited.setSetting(SettingKey::ISize, "2");
    const UnsavedChanges changes = unsavedChangesOf(edited, 1);

    struct Case {
        const char* script;
        std::optional<ChangesMisfit::Kind> misfit;
        const char* world;
    };
    // The first script drops C but keeps B and isize as they were, so it still fits. In the third,
    // B's port is 7 instead of 2, and that counts as B gone, just as in the second. In the fourth
    // only isize differs, giving SettingChanged with no world named.
    const Case cases[] = {
        {"/set isize=4\n/addworld A a.org 1\n/addworld -Ttiny B bob secret b.org 2\n/addworld D d.org 4\n", {}, ""},
        {"/set isize=4\n/addworld A a.org 1\n/addworld C c.org 3\n", ChangesMisfit::Kind::WorldGone, "B"},
        {"/set isize=4\n/addworld A a.org 1\n/addworld -Ttiny B bob secret b.org 7\n", ChangesMisfit::Kind::WorldGone,
         "B"},
        {"/set isize=5\n/addworld A a.org 1\n/addworld -Ttiny B bob secret b.org 2\n",
         ChangesMisfit::Kind::SettingChanged, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EditSession later;
        later.open(c.script, nullptr);
        const auto misfit = changesMisfit(later, changes);
        // Asserted rather than expected, so misfit is never dereferenced when the two disagree.
        ASSERT_EQ(misfit.has_value(), c.misfit.has_value());
        if (misfit) {
            EXPECT_EQ(misfit->kind, *c.misfit);
            EXPECT_EQ(misfit->world, c.world);
        }
        // Looking changes nothing.
        EXPECT_TRUE(later.isClean());
    }
}

// Each test gets its own temporary directory holding a .wevelrc with kScript at mode 0644.
class UnsavedChangesFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/wevel-unsaved-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so name then holds the created directory's path.
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        script_ = dir_ + "/.wevelrc";
        const int fd = ::open(script_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, kScript.data(), kScript.size()), static_cast<ssize_t>(kScript.size()));
        ::fchmod(fd, 0644);
        ::close(fd);
    }
    // Deleting the whole directory also removes the kept file and any .old beside it.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
    std::string script_;
};

TEST_F(UnsavedChangesFile, KeptForTheUserAloneFoundAtTheNextStartAndDropped)
{
    EditSession s;
    // A false result means no error, so the script opened.
    ASSERT_FALSE(s.openScript(script_));
    const std::string kept = unsavedChangesPath(script_);
    // Nothing unsaved: nothing kept.
    ASSERT_FALSE(keepUnsavedChanges(s));
    EXPECT_NE(::access(kept.c_str(), F_OK), 0);
    EXPECT_EQ(findUnsavedChanges(script_).state, KeptChanges::State::None);

    s.deleteWorld(1);
    // With the umask at zero, the 0600 checked below must come from the code that keeps the
    // changes, not from the process mask; the old mask is put back afterwards.
    const mode_t mask = ::umask(0);
    const auto error = keepUnsavedChanges(s);
    ::umask(mask);
    ASSERT_FALSE(error) << error->message;
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the passwords are no looser than the user's own";

    const KeptChanges found = findUnsavedChanges(script_);
    ASSERT_EQ(found.state, KeptChanges::State::Found);
    ASSERT_EQ(found.changes.steps.size(), 1u);
    EXPECT_EQ(found.changes.steps[0].kind, SessionStep::Kind::DeleteWorld);

    // Left for later, then kept again: the former file goes aside, whole.
    const auto first = unsavedChangesText(found.changes);
    s.setSetting(SettingKey::More, "on");
    // Passing true with a kept file already present must first move that file to the same path
    // plus ".old" unchanged.
    ASSERT_FALSE(keepUnsavedChanges(s, true));
    std::string oldText;
    ASSERT_FALSE(readWholeFile(kept + ".old", oldText));
    const auto old = parseUnsavedChanges(oldText);
    ASSERT_TRUE(old);
    EXPECT_EQ(unsavedChangesText(*old), first);
    // The new file holds both steps: the delete and the setting.
    EXPECT_EQ(findUnsavedChanges(script_).changes.steps.size(), 2u);

    ASSERT_FALSE(dropUnsavedChanges(script_));
    EXPECT_EQ(findUnsavedChanges(script_).state, KeptChanges::State::None);
    // Dropping again when no file exists must still report no error.
    ASSERT_FALSE(dropUnsavedChanges(script_)) << "none there is no error";

    // A file that is not whole is said, not taken.
    const int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Only the first 17 bytes of a header are written, with no kept time or end.
    ASSERT_EQ(::write(fd, "wevelconf unsaved", 17), 17);
    ::close(fd);
    // A damaged file is reported as Unreadable, kept apart from None, so it is neither ignored nor
    // applied.
    EXPECT_EQ(findUnsavedChanges(script_).state, KeptChanges::State::Unreadable);
}

} // namespace
