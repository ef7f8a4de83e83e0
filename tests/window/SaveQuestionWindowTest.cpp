// What a Save asks before it writes, asked through the window, and what
// SIGTERM, SIGINT and SIGHUP do to the window.

#include "WindowFixture.h"

#include "ScriptWriter.h"

#include "TerminationSignals.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// The script every test here starts from. The checks compare the file on disk against it byte for
// byte, so a Save that changes nothing must write back exactly this text.
const std::string kScript = "/visual on\n"
                            "/addworld -T'tiny' Elsewhere bob secret elsewhere.example.org 4201\n";
// Text that Save prints when it succeeds, copied from wevel::kSavedEcho. expectSaved looks for it
// in the captured output.
const std::string kEcho(wevel::kSavedEcho);

class SaveQuestionTest : public WindowTest {
protected:
    // Presses Save and answers its questions; returns what it printed.
    std::string save(const std::vector<Answer>& answers)
    {
        // answering hands each question box the answers in order while Save is clicked, and
        // returns the questions' texts into asked. printedBy returns what the Save printed.
        return printedBy([&] { asked = answering(answers, [&] { click("buttonSave"); }); });
    }
    // The state after going back: nothing printed, no end reported, the window still shown and
    // usable, and the script untouched.
    void expectNothingWritten(const std::string& printed) const
    {
        EXPECT_EQ(printed, "");
        EXPECT_EQ(terminated->count(), 0);
        EXPECT_TRUE(window->isVisible() && window->isEnabled());
        EXPECT_EQ(readFile(scriptPath()), kScript);
    }
    void expectSaved(const std::string& printed) const
    {
        EXPECT_NE(printed.find(kEcho), std::string::npos) << printed;
        // ASSERT rather than EXPECT, so that at(0) below never reads an empty list. Status 0 is
        // the end reported after a successful Save.
        ASSERT_EQ(terminated->count(), 1);
        EXPECT_EQ(terminated->at(0).at(0).toInt(), 0);
        // Nothing was changed in the window: the script read goes back as it was.
        EXPECT_EQ(readFile(scriptPath()), kScript);
    }
    // Uses lstat, so a symbolic link reports its own type rather than its target's.
    mode_t modeOf(const std::string& path) const
    {
        struct stat st;
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode;
    }

    // The question texts from the most recent save() call.
    QStringList asked;
};

// ------------------------------------------------------------ the backup's name taken

struct BlockedBackup {
    const char* name;
    // The phrase the question must contain, for example "a named pipe".
    const char* kind; // as the question names it
    // Builds whatever stands at the backup's path before the window opens.
    void (*make)(const std::string& at);
    // Chooses between the proceed answer and the goBack answer.
    bool saveAnyway;
};

// Lets googletest print a case by its name.
void PrintTo(const BlockedBackup& c, std::ostream* os)
{
    *os << c.name;
}

class BlockedBackupTest : public SaveQuestionTest, public ::testing::WithParamInterface<BlockedBackup> {};

// Puts a file inside the new folder, so the folder is not empty.
void makeFolder(const std::string& at)
{
    ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
    const int fd = ::open((at + "/inside").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
}

void makePipe(const std::string& at)
{
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
}

TEST_P(BlockedBackupTest, SaveAsksWhetherToGoOnWithoutABackup)
{
    const BlockedBackup& c = GetParam();
    writeScript(kScript);
    const std::string backup = scriptPath() + ".bak";
    c.make(backup);
    // Recorded before the window opens, so the check further down can confirm the same kind of
    // entry is still there.
    const mode_t kind = modeOf(backup) & S_IFMT;
    open();

    // Exactly one answer is given, so a second question would find none.
    const std::string printed = save({c.saveAnyway ? proceed : goBack});

    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QString::fromStdString(backup))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QLatin1String(c.kind))) << asked[0].toStdString();
    if (c.saveAnyway)
        expectSaved(printed);
    else
        expectNothingWritten(printed);
    EXPECT_EQ(modeOf(backup) & S_IFMT, kind) << "what stood there is left as it was";
    // No other entries (temporary files or the like) are left in the home folder.
    EXPECT_EQ(homeEntries(), (std::set<std::string>{".wevelrc", ".wevelrc.bak"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockedBackupTest,
    ::testing::Values(BlockedBackup{"FolderSaveAnyway", "a folder", makeFolder, true},
                      BlockedBackup{"FolderGoBack", "a folder", makeFolder, false},
                      BlockedBackup{"PipeSaveAnyway", "a named pipe", makePipe, true},
                      BlockedBackup{"PipeGoBack", "a named pipe", makePipe, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The backup name is a link to a file elsewhere. Save replaces the link with a regular file that
// holds the former script, leaves the link's target untouched, and asks nothing.
TEST_F(SaveQuestionTest, BackupLinkIsReplacedWithoutAQuestion)
{
    writeScript(kScript);
    ASSERT_EQ(::mkdir((home + "/keep").c_str(), 0700), 0);
    const int fd = ::open((home + "/keep/precious").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::write(fd, "precious\n", 9), 9);
    ::close(fd);
    ASSERT_EQ(::symlink("keep/precious", (scriptPath() + ".bak").c_str()), 0);
    open();

    expectSaved(save({}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(" | ").toStdString();
    EXPECT_EQ(readFile(home + "/keep/precious"), "precious\n");
    EXPECT_TRUE(S_ISREG(modeOf(scriptPath() + ".bak")));
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kScript);
}

// ------------------------------------------------------------ read-only and hard-linked scripts

struct ReplaceCase {
    const char* name;
    mode_t mode;
    bool hardLinked;
    std::vector<const char*> mentions; // in the questions' texts, in order
    bool saveAnyway;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceQuestionTest : public SaveQuestionTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceQuestionTest, SaveAsksBeforeReplacing)
{
    const ReplaceCase& c = GetParam();
    // chmod sets the mode exactly, since the mode given at creation is masked by the umask.
    writeScript(kScript, c.mode);
    ::chmod(scriptPath().c_str(), c.mode);
    const std::string otherName = home + "/wevelrc-copy";
    if (c.hardLinked) {
        // The second name gives the script a link count of 2, which the question reports as 1
        // other name.
        ASSERT_EQ(::link(scriptPath().c_str(), otherName.c_str()), 0);
    }
    open();

    // One answer for each expected question, all of them the same.
    const std::string printed =
        save(std::vector<Answer>(c.mentions.size(), c.saveAnyway ? proceed : goBack));

    // Going back at the first question asks no second one.
    ASSERT_EQ(asked.size(), c.saveAnyway ? static_cast<qsizetype>(c.mentions.size()) : 1);
    // Each question must name the script's path and its expected phrase, in the listed order.
    for (qsizetype i = 0; i < asked.size(); ++i) {
        EXPECT_TRUE(asked[i].contains(QString::fromStdString(scriptPath()))) << asked[i].toStdString();
        EXPECT_TRUE(asked[i].contains(QLatin1String(c.mentions[static_cast<std::size_t>(i)])))
            << asked[i].toStdString();
    }
    if (!c.saveAnyway) {
        expectNothingWritten(printed);
        EXPECT_EQ(modeOf(scriptPath()) & 07777, c.mode);
        return;
    }
    expectSaved(printed);
    EXPECT_EQ(modeOf(scriptPath()) & 07777, c.mode) << "the script keeps its mode";
    // The backup takes the script's mode as well.
    EXPECT_EQ(modeOf(scriptPath() + ".bak") & 07777, c.mode);
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kScript);
    // The other name still reads the former content after the script has been replaced.
    if (c.hardLinked) {
        EXPECT_TRUE(asked.last().contains("will keep the former content")) << asked.last().toStdString();
        EXPECT_EQ(readFile(otherName), kScript) << "the other name keeps the former content, as said";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceQuestionTest,
    ::testing::Values(
        ReplaceCase{"ReadOnlyReplace", 0444, false, {"read-only"}, true},
        ReplaceCase{"ReadOnlyGoBack", 0400, false, {"read-only"}, false},
        ReplaceCase{"HardLinkSave", 0600, true, {"has 1 other name (a hard link)"}, true},
        ReplaceCase{"HardLinkGoBack", 0600, true, {"has 1 other name (a hard link)"}, false},
        ReplaceCase{"BothSaveAnyway", 0444, true, {"read-only", "has 1 other name (a hard link)"}, true},
        ReplaceCase{"BothGoBack", 0444, true, {"read-only"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveQuestionTest, ReturnOrEscapeOnAQuestionWritesNothing)
{
    // Both keys must act as going back. The chmod back to 0600 at the end of each pass lets the
    // next pass write the script again.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        writeScript(kScript, 0444);
        ::chmod(scriptPath().c_str(), 0444);
        open();
        // This answer presses the key on the box instead of choosing a button.
        const std::string printed = save({[key](QMessageBox* box) { QTest::keyClick(box, key); }});
        ASSERT_EQ(asked.size(), 1);
        expectNothingWritten(printed);
        EXPECT_EQ(homeEntries(), std::set<std::string>{".wevelrc"});
        ::chmod(scriptPath().c_str(), 0600);
    }
}

// ------------------------------------------------------------ end signals

class SignalWindowTest : public SaveQuestionTest {
protected:
    // Called after open(), so the window exists to receive the connection. Each received signal
    // ends the tool through endBySignal.
    void watchSignals()
    {
        signals_ = std::make_unique<TerminationSignals>();
        QObject::connect(signals_.get(), &TerminationSignals::received, window.get(),
                         &WevelConfController::endBySignal);
    }
    void TearDown() override
    {
        // Destroys the signal watcher before the base fixture's own teardown runs.
        signals_.reset();
        SaveQuestionTest::TearDown();
    }
    bool endedWith(int status)
    {
        // Waits until an end is reported, then requires exactly one, with the given status. For a
        // signal that status is 128 plus the signal number, for example 143 for SIGTERM.
        return QTest::qWaitFor([&] { return terminated->count() > 0; }) && terminated->count() == 1 && terminated->at(0).at(0).toInt() == status;
    }

    std::unique_ptr<TerminationSignals> signals_;
};

TEST_F(SignalWindowTest, IdleWindowEndsLikeCancel)
{
    // Every pass starts clean: the .unsaved file is removed and the watcher is reset at the end of
    // each pass.
    for (const int sig : TerminationSignals::kSignals) {
        SCOPED_TRACE(strsignal(sig));
        writeScript(kScript);
        open();
        watchSignals();
        // An unsaved change, so the signal has something to keep beside the script.
        widget<QCheckBox>("checkUseMore")->setCheckState(Qt::Checked);
        const std::string printed = printedBy([&] {
            ::raise(sig);
            EXPECT_TRUE(endedWith(128 + sig));
        });
        EXPECT_EQ(printed, "");
        EXPECT_EQ(readFile(scriptPath()), kScript);
        // The change is kept for the next start, beside the script.
        EXPECT_EQ(homeEntries(), (std::set<std::string>{".wevelrc", ".wevelrc.unsaved"}));
        ::unlink((scriptPath() + ".unsaved").c_str());
        signals_.reset();
    }
}

TEST_F(SignalWindowTest, OpenQuestionIsClosedAndNothingWritten)
{
    writeScript(kScript, 0444);
    ::chmod(scriptPath().c_str(), 0444);
    open();
    watchSignals();
    QPointer<QMessageBox> question;
    // The signal is raised from inside the answer, while the question box is showing.
    const std::string printed = save({[&](QMessageBox* box) {
        question = box;
        ::raise(SIGTERM); // read by the question's own loop
    }});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(question.isNull() || !question->isVisible());
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(endedWith(128 + SIGTERM));
    EXPECT_EQ(readFile(scriptPath()), kScript);
    EXPECT_EQ(homeEntries(), std::set<std::string>{".wevelrc"});
}

TEST_F(SignalWindowTest, OpenWorldEditorIsClosedAndNothingWritten)
{
    writeScript(kScript);
    open();
    watchSignals();
    // Fills in a new world, then raises SIGINT while the editor is open. The editor must close by
    // itself.
    const EditorVisit visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        fillEditor("tiny", "Other", "c", "p", "p", "h.example.org", "1");
        ::raise(SIGINT);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }));
    });
    EXPECT_TRUE(visit.opened);
    EXPECT_FALSE(visit.leftOpen);
    EXPECT_TRUE(endedWith(128 + SIGINT));
    // Only the world from the script remains.
    EXPECT_EQ(rows(), 1) << "the world being added is dropped";
    EXPECT_EQ(readFile(scriptPath()), kScript);
}

// A signal that comes while a Save writes is read only once the Save is
// over: pending here, as it would be, while Save is pressed.
TEST_F(SignalWindowTest, SaveUnderWayRunsToItsEndFirst)
{
    writeScript(kScript);
    open();
    watchSignals();
    const std::string printed = printedBy([&] {
        ::raise(SIGHUP);
        click("buttonSave");
        // Lets the pending SIGHUP be delivered once the Save has returned.
        QCoreApplication::processEvents();
    });
    EXPECT_NE(printed.find(kEcho), std::string::npos);
    EXPECT_TRUE(endedWith(0)) << "the Save ended the tool, the signal added nothing";
    EXPECT_EQ(readFile(scriptPath() + ".bak"), kScript);
}

TEST_F(SignalWindowTest, FailedSaveLeavesTheScriptThenTheToolEnds)
{
    // 2000 extra worlds make the script large enough for the file-size limit below to matter.
    std::string big = kScript;
    for (int i = 0; i < 2000; ++i)
        big += "/addworld -T'tiny' W" + std::to_string(i) + " c p host.example.org 4201\n";
    writeScript(big);
    open();
    watchSignals();

    // Room for the backup but not for the new script, which a longer folder makes larger.
    widget<QLineEdit>("textScriptFolder")->setText(QString(300, QLatin1Char('f')));
    // Caps written files at the script's size plus 100 bytes. The backup copy fits under the cap;
    // the longer new script does not.
    const rlimit limit{big.size() + 100, RLIM_INFINITY};
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going over the cap makes the write fail with an error instead of
    // ending the test process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const std::string printed = printedBy([&] {
        ::raise(SIGTERM);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        click("buttonSave");
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(terminated->count(), 0) << "the failed Save ended nothing itself";
        EXPECT_TRUE(endedWith(128 + SIGTERM));
    });
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(printed, "");
    // The failed Save leaves the script exactly as it was.
    EXPECT_EQ(readFile(scriptPath()), big);
    // The backup made for the failed Save went with it; the unsaved folder
    // is kept for the next start.
    EXPECT_EQ(homeEntries(), (std::set<std::string>{".wevelrc", ".wevelrc.unsaved"}));
}

} // namespace
