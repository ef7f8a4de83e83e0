/*
 * Drives the settings window's Save (the button, Ctrl+S or Escape) in a scratch home and checks
 * three results together: the client commands printed, whether the window ends and with which
 * status, and the files left on disk with their modes, links and backups. The first suite covers
 * saving and its failures. ChangedOnDiskTest covers a script rewritten on disk after open() read
 * it, where Save asks a question that saveAnswering answers. Each test writes the script before
 * open(), because the window reads it then, and acts on the window only afterwards.
 */
#include "WindowFixture.h"

#include "ScriptDocument.h"
#include "ScriptReader.h"

#include <QFile>
#include <csignal>
#include <sys/resource.h>

namespace {

// The closing line of every successful save. Later tests search the output for it to tell that a
// save happened.
const std::string kEcho = "/echo -aCyellow +++ Saved Configuration to ~/wevelrc\n";

// Mixes settings, a folder with a space in it, a /bind line that the printed commands leave out,
// and two worlds, one with -p and a file. A save must therefore both rewrite lines and keep them.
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

// A false parameter presses the button and true sends Ctrl+S. Both must print the same lines, end
// once with status 0 and leave the same files.
TEST_P(SaveTriggerTest, WritesScriptPrintsSevenLinesAndEnds)
{
    // Mode 0640 lets the mode check below tell a kept mode apart from the 0600 that a new script
    // gets.
    writeScript(kScript, 0640);
    open();
    const std::string out = printedBy([&] {
        if (GetParam())
            QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        else
            click("buttonSave");
    });
    // The output carries /more off and /redef on, which kScript never sets: defaults are filled in
    // between isize and matching. Neither the /bind line nor any /addworld line is printed.
    EXPECT_EQ(out, "/visual on\n/set isize=3\n/more off\n/redef on\n/set matching=simple\n"
                          "/lcd /home/me/my scripts\n" + kEcho);
    // ASSERT rather than EXPECT, because at(0) below would index an empty list if the window had
    // not ended.
    ASSERT_EQ(terminated->count(), 1);
    EXPECT_EQ(terminated->at(0).at(0).toInt(), 0);

    // Reading the file back through the client's reader checks values rather than layout.
    const std::string saved = readFile(scriptPath());
    const wevel::ScriptRead back = wevel::readScriptText(saved);
    EXPECT_TRUE(back.doc.settings.visual);
    EXPECT_EQ(back.doc.settings.isize, "3");
    EXPECT_EQ(back.doc.settings.matching, "simple");
    EXPECT_EQ(back.doc.settings.scriptFolder, "/home/me/my scripts");
    EXPECT_EQ(back.worlds, window->worlds()) << "every world, proxy flag and file included";
    // The -p world line must come back byte for byte, including the order of its options.
    EXPECT_NE(saved.find("/addworld -p -T'lp' Lands alice pw lands.example.net 2000 lands.tf\n"),
              std::string::npos);
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kScript) << "hand-written lines are kept in the backup";

    struct stat st;
    ASSERT_EQ(::stat(scriptPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "an existing script keeps its mode";
    // Only the script and its backup are left in home, so no temporary file from the write
    // remains.
    EXPECT_EQ(homeEntries(), (std::set<std::string>{".wevelrc", ".wevelrc.bak"}));
}

// The name generator labels the two cases Button and CtrlS instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(ButtonOrKey, SaveTriggerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CtrlS" : "Button"; });

TEST_F(SaveWindowTest, NewScriptIsPrivateAndMatchesTheTemplate)
{
    open();
    widget<QCheckBox>("checkUseMore")->setCheckState(Qt::PartiallyChecked); // mixed counts as off
    const std::string out = printedBy([&] { click("buttonSave"); });
    // The output holds "/lcd " with a trailing blank, so an empty folder still prints a line. The
    // file written below drops that line instead.
    EXPECT_EQ(out, "/visual on\n/set isize=3\n/more off\n/redef on\n/set matching=glob\n/lcd \n" + kEcho);

    // The template filled with the client's defaults; with no folder, no
    // bare "/lcd" line.
    QFile templ(":/template.wevelrc");
    // The template is read from the Qt resource, so the expected file comes from the same text the
    // window fills in.
    ASSERT_TRUE(templ.open(QIODevice::ReadOnly));
    std::string expected = templ.readAll().toStdString();
    const std::string folderLine = "/lcd %%SCRIPTFOLDER%%\n";
    ASSERT_NE(expected.find(folderLine), std::string::npos);
    expected.erase(expected.find(folderLine), folderLine.size());
    // Each placeholder is replaced at its first occurrence. %%WORLDLIST%% becomes empty because no
    // script, and so no world, existed.
    for (auto [p, v] : {std::pair{"%%VISUAL%%", "on"}, {"%%ISIZE%%", "3"}, {"%%MORE%%", "off"},
                        {"%%REDEF%%", "on"}, {"%%DEFMATCH%%", "glob"}, {"%%WORLDLIST%%", ""}})
        expected.replace(expected.find(p), std::string(p).size(), v);
    EXPECT_EQ(readFile(scriptPath()), expected);

    struct stat st;
    ASSERT_EQ(::stat(scriptPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "passwords are readable by the owner only";
    EXPECT_EQ(homeEntries(), std::set<std::string>{".wevelrc"}) << "no former script, no backup";
}

TEST_F(SaveWindowTest, SymlinkedScriptKeepsItsLink)
{
    // The link target below is relative, so it resolves against home, the folder that holds the
    // link.
    ASSERT_EQ(::mkdir((home + "/dotfiles").c_str(), 0700), 0);
    const int fd = ::open((home + "/dotfiles/wevelrc").c_str(), O_WRONLY | O_CREAT, 0600);
    // 11 is the length of "/visual on\n".
    ASSERT_EQ(::write(fd, "/visual on\n", 11), 11);
    ::close(fd);
    ASSERT_EQ(::symlink("dotfiles/wevelrc", scriptPath().c_str()), 0);
    open();
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(terminated->count(), 1);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it to the target.
    ASSERT_EQ(::lstat(scriptPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(home + "/dotfiles/wevelrc"), "/visual on\n") << "written through the link, unchanged";
}

TEST_F(SaveWindowTest, BytesThatAreNotUtf8ComeBackUnchanged)
{
    // Each field of the world line holds bytes that do not form valid UTF-8, so a round trip that
    // altered them would change the line.
    const std::string line = "/addworld -T'\xff' N\xe9 c\x80 p\xc3 h 1\n";
    writeScript("/lcd /home/\xe9t\xe9\n" + line);
    open();
    const std::string out = printedBy([&] { click("buttonSave"); });
    // The folder must reach both the printed /lcd line and the saved file unchanged.
    EXPECT_NE(out.find("/lcd /home/\xe9t\xe9\n"), std::string::npos);
    const std::string saved = readFile(scriptPath());
    EXPECT_NE(saved.find(line), std::string::npos);
    EXPECT_NE(saved.find("/lcd /home/\xe9t\xe9\n"), std::string::npos);
}

// A failed save must say so, print nothing and keep the window and its state.
TEST_F(SaveWindowTest, WriteCutShortPrintsNothingAndKeepsTheFormerScript)
{
    // The 2000 extra worlds make the script large, so a margin of 100 bytes over its size leaves
    // room for the backup copy.
    std::string big = kScript;
    for (int i = 0; i < 2000; ++i)
        big += "/addworld -T'tiny' W" + std::to_string(i) + " c p host.example.org 4201\n";
    writeScript(big);
    open();

    // Room for the backup but not for the new script, which a longer folder makes larger.
    widget<QLineEdit>("textScriptFolder")->setText(QString(300, QLatin1Char('f')));
    // RLIMIT_FSIZE caps every file this process writes at big.size() + 100 bytes. The backup, a
    // copy of big, fits, but the new script with its 300-character folder does not.
    const rlimit limit{big.size() + 100, RLIM_INFINITY};
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignoring the
    // signal makes the write fail with EFBIG instead, which the status then reports as "File too
    // large".
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string printed = printedBy([&] { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(printed, "");
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_TRUE(window->isVisible() && window->isEnabled());
    EXPECT_TRUE(status().contains("File too large")) << status().toStdString();
    // Besides the system's error text, the status names the home folder where the write failed.
    EXPECT_TRUE(status().contains(QString::fromStdString(home))) << status().toStdString();
    EXPECT_EQ(readFile(scriptPath()), big);
    EXPECT_EQ(homeEntries(), (std::set<std::string>{".wevelrc", ".wevelrc.bak"})) << "no temporary file left";
    // 2002 rows are the two worlds of kScript plus the 2000 added, so the window still shows what
    // it read.
    EXPECT_EQ(rows(), 2002) << "the window keeps its state";

    // The user can try again once the cause is gone.
    const std::string again = printedBy([&] { click("buttonSave"); });
    // With the limit restored, the same window saves and ends.
    EXPECT_NE(again.find(kEcho), std::string::npos);
    EXPECT_EQ(terminated->count(), 1);
}

TEST_F(SaveWindowTest, MissingHomeFolderIsReported)
{
    open();
    ::setenv("HOME", (home + "/gone").c_str(), 1);
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_TRUE(status().contains("No such file or directory")) << status().toStdString();
    EXPECT_TRUE(status().contains(QString::fromStdString("the folder " + home + "/gone does not exist")))
        << status().toStdString();
    // The advice to make room is not given for a folder that does not exist.
    EXPECT_FALSE(status().contains("Make room")) << status().toStdString();
    EXPECT_TRUE(homeEntries().empty());
}

TEST_F(SaveWindowTest, LineBreakInAValueIsRefused)
{
    writeScript("/addworld -T'tiny' Elsewhere bob secret elsewhere.example.org 4201\n");
    open();
    // A line feed in the folder would add a /quit line of its own to the script. The save refuses
    // it and names the field.
    widget<QLineEdit>("textScriptFolder")->setText("/tmp\n/quit");
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_TRUE(status().contains("script folder")) << status().toStdString();
    EXPECT_EQ(readFile(scriptPath()), "/addworld -T'tiny' Elsewhere bob secret elsewhere.example.org 4201\n");
}

TEST_F(SaveWindowTest, CancelWritesAndPrintsNothing)
{
    writeScript(kScript);
    open();
    // Checking the box gives the window an unsaved change, so Escape asks about it, and the
    // question is answered with Discard.
    widget<QCheckBox>("checkUseMore")->setCheckState(Qt::Checked);
    std::string out;
    EXPECT_TRUE(answeringUnsaved(QMessageBox::Discard, [&] {
        out = printedBy([&] { QTest::keyClick(window.get(), Qt::Key_Escape); });
    }));
    EXPECT_EQ(out, "");
    // Discarding still ends the window with status 0, but it writes neither a script nor a backup.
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
        // The output is kept in the member so tests can check it after the call.
        printed = printedBy([&] { asked = answering({answer}, [&] { click("buttonSave"); }); });
        return asked;
    }

    // Rewrites the script in place, as an editor would, with times that
    // surely differ from those the window saw.
    void changeScript(const std::string& text) const
    {
        writeScript(text);
        // UTIME_OMIT leaves the access time alone. The modification time is set to 1000000000
        // seconds since the epoch, so a rewrite within the same second as the read still shows new
        // times.
        timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, scriptPath().c_str(), times, 0), 0);
    }

    // What the last saveAnswering printed. Each call overwrites it.
    std::string printed;
};

// The two scripts differ only in their one world, so the file's content shows which version won.
const std::string kMine = "/visual on\n/addworld Mine h 1\n";
const std::string kTheirs = "/visual on\n/addworld Them h 2\n";

TEST_F(ChangedOnDiskTest, GoBackWritesAndPrintsNothing)
{
    writeScript(kMine);
    open();
    changeScript(kTheirs);
    // The single question is answered by going back, so nothing is written.
    const QStringList asked = saveAnswering(goBack);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QString::fromStdString(scriptPath()))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains("changed by another program")) << asked[0].toStdString();
    EXPECT_EQ(printed, "");
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_TRUE(window->isVisible() && window->isEnabled());
    EXPECT_EQ(readFile(scriptPath()), kTheirs);
    EXPECT_EQ(homeEntries(), std::set<std::string>{".wevelrc"}) << "no backup, no temporary file";
    // Cell (0, 0) still shows the world from the script the window read, not the one now on disk.
    EXPECT_EQ(cell(0, 0), "Mine") << "the window keeps what it showed";

    // Asked again on the next Save; overwriting keeps the other version.
    EXPECT_EQ(saveAnswering(proceed).size(), 1);
    // Each Save checks the disk again, so the second Save asks again, and proceeding writes and
    // ends.
    EXPECT_NE(printed.find("/echo"), std::string::npos);
    EXPECT_EQ(terminated->count(), 1);
}

TEST_F(ChangedOnDiskTest, OverwriteKeepsTheOtherVersionAsBackup)
{
    writeScript(kMine);
    open();
    changeScript(kTheirs);
    const QStringList asked = saveAnswering(proceed);
    ASSERT_EQ(asked.size(), 1);
    // The question names the backup that will keep the other program's version.
    EXPECT_TRUE(asked[0].contains(".wevelrc.bak")) << asked[0].toStdString();
    EXPECT_EQ(printed, "/visual on\n/set isize=3\n/more off\n/redef on\n/set matching=glob\n/lcd \n" + kEcho);
    EXPECT_EQ(terminated->count(), 1);
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kTheirs);
    // The window's version, read at open(), replaces the one on disk.
    EXPECT_EQ(readFile(scriptPath()), kMine);
}

// A script that appeared where there was none is someone's work; one that
// was removed holds nothing to lose, and is written anew without a question.
TEST_F(ChangedOnDiskTest, CreatedScriptIsAskedAboutRemovedOneIsNot)
{
    // The window opens with no script, so a file that appears afterwards counts as a change.
    open(); // on no script
    writeScript(kTheirs);
    EXPECT_TRUE(saveAnswering(goBack).value(0).contains("changed by another program"));
    EXPECT_EQ(printed, "");
    EXPECT_EQ(readFile(scriptPath()), kTheirs);
    EXPECT_EQ(saveAnswering(proceed).size(), 1);
    // Proceeding moved the other version to the backup before writing.
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kTheirs);
    EXPECT_EQ(terminated->count(), 1);

    writeScript(kMine);
    open();
    // The backup is removed too, so that only the newly written script remains afterwards.
    ASSERT_EQ(::unlink(scriptPath().c_str()), 0);
    ASSERT_EQ(::unlink((scriptPath() + ".bak").c_str()), 0);
    // Nothing is asked, so the goBack answer is never used, and the save goes ahead.
    EXPECT_TRUE(saveAnswering(goBack).isEmpty()) << "nothing asked";
    EXPECT_NE(printed.find("/echo"), std::string::npos);
    EXPECT_EQ(readFile(scriptPath()), kMine) << "the script read, written anew";
    EXPECT_EQ(homeEntries(), std::set<std::string>{".wevelrc"});
}

TEST_F(ChangedOnDiskTest, SameBytesWithNewTimesAreNoChange)
{
    writeScript(kMine);
    open();
    // The bytes are the same and only the times differ, so the save asks nothing.
    changeScript(kMine);
    EXPECT_TRUE(saveAnswering(goBack).isEmpty()) << "nothing asked";
    EXPECT_EQ(terminated->count(), 1);
    // The save went ahead as usual and backed up the unchanged script.
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kMine);
}

} // namespace
