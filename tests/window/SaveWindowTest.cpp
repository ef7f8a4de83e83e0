/*
 * Tests Save through the window: what reaches the script, what is printed for the client, and
 * whether the window ends. Each test writes a script into the fixture's home and opens the window.
 * It then works the controls and presses Save while printedBy captures the printed text.
 * terminated gets one entry when the window ends, its first value 0 here; it stays empty when Save
 * fails, is refused or goes back. ChangedOnDiskTest covers a script rewritten by another program
 * after the window read it: changes merge silently when they do not meet, and otherwise the user
 * is asked.
 */
#include "ExpectedSettings.h"
#include "WindowFixture.h"

#include "ScriptDocument.h"
#include "ScriptReader.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <csignal>
#include <sys/resource.h>

namespace {

using wevel::SettingKey;

// The echo a completed Save prints, as a std::string so it can be searched for in captured output.
const std::string kEcho(wevel::kSavedEcho);

// Settings, a folder path with a space, a bind line and two worlds, the second with -p and a
// trailing file. Save must carry all of them.
const std::string kScript = "/visual on\n"
                            "/set isize=3\n"
                            "/set matching=simple\n"
                            "/lcd /home/me/my scripts\n"
                            "/bind ^X = /quit\n"
                            "/addworld -T'tiny' Elsewhere bob secret elsewhere.example.org 4201\n"
                            "/addworld -p -T'lp' Lands alice pw lands.example.net 2000 lands.tf\n";

using SaveWindowTest = WindowTest;

// Save pressed as a user would: the button, or Ctrl+S anywhere in the window.
class SaveTriggerTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveTriggerTest, WritesScriptPrintsTheClientLinesAndEnds)
{
    writeScript(kScript, 0640);
    open();
    // The parameter picks the trigger: true sends Ctrl+S to the window, false clicks the Save
    // button.
    const std::string out = printedBy([&] {
        if (GetParam())
            QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        else
            click("buttonSave");
    });
    // Only the matching and folder values are passed to printedFor, and the output must equal its
    // result exactly.
    EXPECT_EQ(out, printedFor({{SettingKey::Matching, "simple"}, {SettingKey::Folder, "/home/me/my scripts"}}));
    ASSERT_EQ(terminated->count(), 1);
    EXPECT_EQ(terminated->at(0).at(0).toInt(), 0);

    const std::string saved = readFile(scriptPath());
    // Reads the saved text back through the core's reader and compares that with the window's
    // state, not with the raw bytes.
    const wevel::ScriptRead back = wevel::readScriptText(saved);
    EXPECT_TRUE(back.doc.settings.on(SettingKey::Visual));
    EXPECT_EQ(back.doc.settings[SettingKey::ISize], "3");
    EXPECT_EQ(back.doc.settings[SettingKey::Matching], "simple");
    EXPECT_EQ(back.doc.settings[SettingKey::Folder], "/home/me/my scripts");
    EXPECT_EQ(back.worlds, window->worlds()) << "every world, proxy flag and file included";
    // The proxy world's line must come back byte for byte, its options in the same order.
    EXPECT_NE(saved.find("/addworld -p -T'lp' Lands alice pw lands.example.net 2000 lands.tf\n"),
              std::string::npos);
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kScript) << "hand-written lines are kept in the backup";

    struct stat st;
    ASSERT_EQ(::stat(scriptPath().c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits; the 0640 given by writeScript must survive the
    // rewrite.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "an existing script keeps its mode";
    // Exactly the script and its backup: any temporary file left behind fails here.
    EXPECT_EQ(homeEntries(), (std::set<std::string>{".wevelrc", ".wevelrc.bak"}));
}

// Names the two instances Button and CtrlS.
INSTANTIATE_TEST_SUITE_P(ButtonOrKey, SaveTriggerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CtrlS" : "Button"; });

TEST_F(SaveWindowTest, NewScriptIsPrivateAndMatchesTheTemplate)
{
    open();
    // A partially checked box must be written and printed as off, so printedFor gets no overrides.
    widget<QCheckBox>("checkUseMore")->setCheckState(Qt::PartiallyChecked); // mixed counts as off
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(out, printedFor({}));

    // The template filled with the client's defaults; with no folder, no
    // bare "/lcd" line.
    QFile templ(":/template.wevelrc");
    ASSERT_TRUE(templ.open(QIODevice::ReadOnly));
    std::string expected = templ.readAll().toStdString();
    // With no folder set, the whole "/lcd" line is removed rather than filled. The assertion
    // before the erase keeps it from being handed npos.
    const std::string folderLine = "/lcd %%SCRIPTFOLDER%%\n";
    ASSERT_NE(expected.find(folderLine), std::string::npos);
    expected.erase(expected.find(folderLine), folderLine.size());
    // Every other setting at the client's default, which the table gives.
    for (const wevel::SettingDescription& d : wevel::kSettings)
        if (d.key != wevel::SettingKey::Folder)
            expected.replace(expected.find(d.placeholder), d.placeholder.size(), d.defaultValue);
    // There are no worlds, so the world-list marker leaves nothing behind.
    expected.erase(expected.find("%%WORLDLIST%%"), std::string_view("%%WORLDLIST%%").size());
    EXPECT_EQ(readFile(scriptPath()), expected);

    struct stat st;
    ASSERT_EQ(::stat(scriptPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "passwords are readable by the owner only";
    EXPECT_EQ(homeEntries(), std::set<std::string>{".wevelrc"}) << "no former script, no backup";
}

TEST_F(SaveWindowTest, SymlinkedScriptKeepsItsLink)
{
    ASSERT_EQ(::mkdir((home + "/dotfiles").c_str(), 0700), 0);
    // The real file lives in a subfolder, and the script path is a relative symlink to it.
    const int fd = ::open((home + "/dotfiles/wevelrc").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::write(fd, "/visual on\n", 11), 11);
    ::close(fd);
    ASSERT_EQ(::symlink("dotfiles/wevelrc", scriptPath().c_str()), 0);
    open();
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(terminated->count(), 1);
    struct stat st;
    // lstat, not stat, so the check sees the link itself and not its target.
    ASSERT_EQ(::lstat(scriptPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Nothing was changed, so the target keeps its one line.
    EXPECT_EQ(readFile(home + "/dotfiles/wevelrc"), "/visual on\n") << "written through the link, unchanged";
}

TEST_F(SaveWindowTest, BytesThatAreNotUtf8ComeBackUnchanged)
{
    // Title, name, character and password carry bytes that are not UTF-8, as does the folder
    // below. Both must pass through byte for byte.
    const std::string line = "/addworld -T'\xff' N\xe9 c\x80 p\xc3 h 1\n";
    writeScript("/lcd /home/\xe9t\xe9\n" + line);
    open();
    const std::string out = printedBy([&] { click("buttonSave"); });
    // The folder reaches the client with the same bytes.
    EXPECT_NE(out.find("/lcd /home/\xe9t\xe9\n"), std::string::npos);
    const std::string saved = readFile(scriptPath());
    EXPECT_NE(saved.find(line), std::string::npos);
    EXPECT_NE(saved.find("/lcd /home/\xe9t\xe9\n"), std::string::npos);
}

// A failed save must say so, print nothing and keep the window and its state.
TEST_F(SaveWindowTest, WriteCutShortPrintsNothingAndKeepsTheFormerScript)
{
    // The 2000 extra worlds make the script big enough that 100 bytes over its size hold a
    // byte-for-byte backup. They do not hold the new script, which the 300-character folder
    // lengthens.
    std::string big = kScript;
    for (int i = 0; i < 2000; ++i)
        big += "/addworld -T'tiny' W" + std::to_string(i) + " c p host.example.org 4201\n";
    writeScript(big);
    open();

    // Room for the backup but not for the new script, which a longer folder makes larger.
    widget<QLineEdit>("textScriptFolder")->setText(QString(300, QLatin1Char('f')));
    // Only the soft limit is lowered; the hard limit stays infinite, so the former limit can be
    // restored.
    const rlimit limit{big.size() + 100, RLIM_INFINITY};
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG ("File too large") instead of
    // ending the process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string printed = printedBy([&] { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(printed, "");
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_TRUE(window->isVisible() && window->isEnabled());
    EXPECT_TRUE(status().contains("File too large")) << status().toStdString();
    EXPECT_TRUE(status().contains(QString::fromStdString(home))) << status().toStdString();
    // The former script is untouched after the failed write.
    EXPECT_EQ(readFile(scriptPath()), big);
    // Nor a backup: only a Save that puts its script in place makes one.
    EXPECT_EQ(homeEntries(), (std::set<std::string>{".wevelrc"})) << "no temporary file left";
    // 2 worlds from kScript plus the 2000 added.
    EXPECT_EQ(rows(), 2002) << "the window keeps its state";

    // The user can try again once the cause is gone.
    const std::string again = printedBy([&] { click("buttonSave"); });
    // With the limit gone, the same window saves, prints the echo and ends.
    EXPECT_NE(again.find(kEcho), std::string::npos);
    EXPECT_EQ(terminated->count(), 1);
}

TEST_F(SaveWindowTest, MissingHomeFolderIsReported)
{
    open();
    // Removed after open(), so the window read a script home but Save finds no folder.
    takeHomeAway();
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_TRUE(status().contains("No such file or directory")) << status().toStdString();
    EXPECT_TRUE(status().contains(QString::fromStdString("the folder " + home + " does not exist")))
        << status().toStdString();
    // Advice about making room does not belong with this error.
    EXPECT_FALSE(status().contains("Make room")) << status().toStdString();
    // Save must not recreate the folder or anything in it.
    EXPECT_TRUE(homeEntries().empty()) << "nothing made in its place";
}

TEST_F(SaveWindowTest, LineBreakInAValueIsRefused)
{
    writeScript("/addworld -T'tiny' Elsewhere bob secret elsewhere.example.org 4201\n");
    open();
    // Written as is, the line break would put "/quit" on a line of its own in the script.
    widget<QLineEdit>("textScriptFolder")->setText("/tmp\n/quit");
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(terminated->count(), 0);
    // The refusal names the field that holds the line break.
    EXPECT_TRUE(status().contains("script folder")) << status().toStdString();
    EXPECT_EQ(readFile(scriptPath()), "/addworld -T'tiny' Elsewhere bob secret elsewhere.example.org 4201\n");
}

TEST_F(SaveWindowTest, CancelWritesAndPrintsNothing)
{
    writeScript(kScript);
    open();
    // Makes the window modified, so Escape asks about unsaved changes; Discard ends it with code 0
    // and writes nothing.
    widget<QCheckBox>("checkUseMore")->setCheckState(Qt::Checked);
    std::string out;
    EXPECT_TRUE(answeringUnsaved(QMessageBox::Discard, [&] {
        out = printedBy([&] { QTest::keyClick(window.get(), Qt::Key_Escape); });
    }));
    EXPECT_EQ(out, "");
    ASSERT_EQ(terminated->count(), 1);
    EXPECT_EQ(terminated->at(0).at(0).toInt(), 0);
    EXPECT_EQ(readFile(scriptPath()), kScript);
    EXPECT_EQ(homeEntries(), std::set<std::string>{".wevelrc"});
}

} // namespace

namespace {

// A script someone else changed after the window read it.
class ChangedOnDiskTest : public WindowTest {
protected:
    // Presses Save and answers what it asks with `answer`. Gives the
    // questions asked.
    QStringList saveAnswering(const Answer& answer)
    {
        QStringList asked;
        // answering records every question asked while Save runs. The printed text is kept in the
        // member for the test to check.
        printed = printedBy([&] { asked = answering({answer}, [&] { click("buttonSave"); }); });
        return asked;
    }

    // Rewrites the script in place, as an editor would, with times that
    // surely differ from those the window saw.
    void changeScript(const std::string& text) const
    {
        writeScript(text);
        // The first entry leaves the access time alone. The second sets the modification time to a
        // fixed 1000000000 seconds, so it differs from the recorded one even when the rewrite
        // falls within the same clock tick.
        timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, scriptPath().c_str(), times, 0), 0);
    }

    // What the last saveAnswering printed; empty when Save went back.
    std::string printed;
};

// The two scripts differ only in the world's name and port.
const std::string kMine = "/visual on\n/addworld Mine h 1\n";
const std::string kTheirs = "/visual on\n/addworld Them h 2\n";

// Changes on both sides that do not meet are merged without a question:
// the other program's lines stay, the window's changes go in.
TEST_F(ChangedOnDiskTest, ChangesThatDoNotMeetAreMergedWithoutAQuestion)
{
    writeScript(kMine);
    open();
    pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space);
    selectRow(0);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        widget<QLineEdit>("textPort")->setText("7");
        click("buttonWorldOK");
    });
    // Theirs turns the setting off and adds a line; the window turned More on and changed the
    // port. No change touches another's line.
    const std::string theirs = "/visual off\n/addworld Mine h 1\n/def x = /echo theirs\n";
    changeScript(theirs);
    // goBack is given as the answer, so a question would stop the Save; none may be asked.
    EXPECT_TRUE(saveAnswering(goBack).isEmpty()) << "nothing asked";
    EXPECT_EQ(terminated->count(), 1);
    // The window's More line goes first, their lines stay, and the port becomes 7.
    EXPECT_EQ(readFile(scriptPath()), "/more on\n/visual off\n/addworld Mine h 7\n/def x = /echo theirs\n");
    EXPECT_EQ(readFile(scriptPath() + ".bak"), theirs) << "the backup is the script as it was on disk";
    EXPECT_EQ(printed, printedFor({{SettingKey::Visual, "off"}, {SettingKey::More, "on"}}))
        << "the client is told what the file now says";
}

// The same setting changed on both sides: asked, and each answer does what it says.
struct ConflictCase {
    const char* name;
    // An empty text answers by going back instead of clicking a button.
    const char* button;     // the answer's button text, "" to go back
    // An empty text means no Save takes place.
    const char* saved;      // the script after Save, "" for none
    const char* isizeShown; // what the window shows afterwards, when it stays
};

class SettingConflictTest : public ChangedOnDiskTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(SettingConflictTest, AsksAndDoesWhatTheAnswerSays)
{
    const ConflictCase& c = GetParam();
    writeScript("/set isize=2\n/addworld Mine h 1\n");
    open();
    // The window moves the size from 2 to 3 while theirs sets it to 5, so the same setting differs
    // on both sides.
    pressInWindow(widget<QComboBox>("popupISize"), Qt::Key_Down); // 2 -> 3
    // A change of the window's own that does not meet theirs; it must survive both Keep answers.
    pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space);
    const std::string theirs = "/set isize=5\n/addworld Mine h 1\n";
    changeScript(theirs);
    const QStringList asked = saveAnswering([&](QMessageBox* box) {
        if (!*c.button) {
            goBack(box);
            return;
        }
        // Button texts are compared with their mnemonic ampersands, as the cases give them.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == c.button) {
                EXPECT_TRUE(box->informativeText().contains("the input window size: yours 3, theirs 5"))
                    << box->informativeText().toStdString();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        // With no matching button, the test still goes back, so Save's question closes instead of
        // waiting.
        ADD_FAILURE() << "no button " << c.button;
        goBack(box);
    });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("changed by another program")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].startsWith("~/.wevelrc ")) << asked[0].toStdString();
    // A Save took place: the backup must be their script as it was on disk.
    if (*c.saved) {
        EXPECT_EQ(terminated->count(), 1);
        EXPECT_EQ(readFile(scriptPath()), c.saved);
        EXPECT_EQ(readFile(scriptPath() + ".bak"), theirs);
        return;
    }
    // No Save: going back leaves the window's 3, and reloading shows their 5.
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(readFile(scriptPath()), theirs);
    EXPECT_EQ(widget<QComboBox>("popupISize")->currentText(), c.isizeShown);
}

// Both Keep answers also write the window's "/more on" line.
INSTANTIATE_TEST_SUITE_P(
    Answers, SettingConflictTest,
    ::testing::Values(ConflictCase{"keepMine", "Keep &Mine", "/more on\n/set isize=3\n/addworld Mine h 1\n", ""},
                      ConflictCase{"keepTheirs", "Keep &Theirs", "/more on\n/set isize=5\n/addworld Mine h 1\n", ""},
                      ConflictCase{"back", "", "", "3"},
                      ConflictCase{"reload", "&Reload from Disk", "", "5"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ChangedOnDiskTest, ReloadShowsTheScriptOnDiskWithNothingUnsaved)
{
    writeScript(kMine);
    open();
    pressInWindow(widget<QComboBox>("popupISize"), Qt::Key_Down); // 3 -> 4
    // Their script sets the size with the "/isize" form, not "/set", and replaces the world.
    changeScript("/isize 5\n/visual off\n/addworld Them h 2\n");
    saveAnswering([&](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "&Reload from Disk")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_EQ(column(0), QStringList{"Them"});
    EXPECT_EQ(widget<QComboBox>("popupISize")->currentText(), "5");
    EXPECT_EQ(widget<QCheckBox>("checkUseVisual")->checkState(), Qt::Unchecked);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(action("actionUndo")->isEnabled()) << "the dropped changes cannot come back by undo";
    // The user is told the changes went, until changing something again.
    EXPECT_TRUE(status().contains("changes were dropped")) << status().toStdString();
    // Any change clears the note. The second press returns the box to what the file says, so the
    // next Save changes nothing.
    pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space);
    EXPECT_EQ(status(), "");
    pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space);
    // Saved now, it is that script, unchanged.
    EXPECT_TRUE(saveAnswering(goBack).isEmpty());
    // Their lines are written back as they were, the "/isize" form included.
    EXPECT_EQ(readFile(scriptPath()), "/isize 5\n/visual off\n/addworld Them h 2\n");
}

// The same world changed on both sides, or deleted on one and changed on the other.
TEST_F(ChangedOnDiskTest, AWorldChangedOnBothSidesIsNamed)
{
    // The window changes Mine's port to 7 and deletes Other. Theirs renames Mine in letter case,
    // sets its port to 9 and sets Other's port to 3.
    writeScript("/addworld Mine h 1\n/addworld Other h 2\n");
    open();
    selectRow(0);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        widget<QLineEdit>("textPort")->setText("7");
        click("buttonWorldOK");
    });
    selectRow(1);
    pressInWindow(table(), Qt::Key_Delete);
    changeScript("/addworld mine h 9\n/addworld Other h 3\n");
    QString listed;
    saveAnswering([&](QMessageBox* box) {
        listed = box->informativeText();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Keep &Theirs")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    // What each side did to it, field by field.
    EXPECT_TRUE(listed.contains("\u201cMine\u201d, changed by both: ")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("port yours \u201c7\u201d, theirs \u201c9\u201d")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("name yours \u201cMine\u201d, theirs \u201cmine\u201d")) << listed.toStdString();
    // The host was changed by neither side, so the question does not list it.
    EXPECT_FALSE(listed.contains("host")) << "a field neither changed is not listed";
    EXPECT_TRUE(listed.contains("\u201cOther\u201d: you deleted it, they changed it")) << listed.toStdString();
    // Keep Theirs writes their file unchanged.
    EXPECT_EQ(readFile(scriptPath()), "/addworld mine h 9\n/addworld Other h 3\n") << "theirs kept";
}

// A script that appeared where there was none is someone's work, kept with
// the window's changes; one that was removed holds nothing to lose, and is
// written anew.
TEST_F(ChangedOnDiskTest, CreatedScriptIsKeptRemovedOneIsWrittenAnew)
{
    open(); // on no script
    pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space);
    // The script appears after the window opened on none, so Save counts it as someone's work.
    writeScript(kTheirs);
    EXPECT_TRUE(saveAnswering(goBack).isEmpty()) << "nothing asked";
    // The window's one change goes in ahead of their lines, and their script becomes the backup.
    EXPECT_EQ(readFile(scriptPath()), "/more on\n" + kTheirs);
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kTheirs);
    EXPECT_EQ(terminated->count(), 1);

    writeScript(kMine);
    open();
    // Removing both files leaves nothing of anyone's to lose, so no question is asked and no
    // backup is made.
    ASSERT_EQ(::unlink(scriptPath().c_str()), 0);
    ASSERT_EQ(::unlink((scriptPath() + ".bak").c_str()), 0);
    EXPECT_TRUE(saveAnswering(goBack).isEmpty()) << "nothing asked";
    EXPECT_NE(printed.find("/echo"), std::string::npos);
    EXPECT_EQ(readFile(scriptPath()), kMine) << "the script read, written anew";
    EXPECT_EQ(homeEntries(), std::set<std::string>{".wevelrc"});
}

TEST_F(ChangedOnDiskTest, SameBytesWithNewTimesAreNoChange)
{
    writeScript(kMine);
    open();
    // Only the times change; the bytes are what the window read, so Save asks nothing and goes
    // through.
    changeScript(kMine);
    EXPECT_TRUE(saveAnswering(goBack).isEmpty()) << "nothing asked";
    EXPECT_EQ(terminated->count(), 1);
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kMine);
}

} // namespace
