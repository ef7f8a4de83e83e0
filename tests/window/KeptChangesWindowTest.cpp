#include "WindowFixture.h"

#include "SaveReviewDialog.h"
#include "TerminationSignals.h"

#include <csignal>

// Unsaved changes kept when the window is ended by a signal (the desktop
// session ends, the link to the display drops), and offered at the next
// start with the review of what they change.

namespace {

const std::string kScript = "/visual on\n"
                            "/addworld A a.example.org 1\n"
                            "/addworld B b.example.org 2\n"
                            "/addworld C c.example.org 3\n";
const std::string kWithoutB = "/visual on\n"
                              "/addworld A a.example.org 1\n"
                              "/addworld C c.example.org 3\n";

class KeptChangesTest : public WindowTest {
protected:
    std::string kept() const { return scriptPath() + ".unsaved"; }

    // A window that deletes B and is ended by SIGTERM before a Save.
    void keepBDeleted()
    {
        writeScript(kScript);
        open();
        selectRow(1);
        window->deleteWorld();
        ASSERT_EQ(rows(), 2);
        window->endBySignal(SIGTERM);
        ASSERT_EQ(terminated->count(), 1);
        window.reset();
        ASSERT_EQ(readFile(scriptPath()), kScript);
        ASSERT_NE(readFile(kept()), "<missing>");
    }

    // Opens the window and answers the offer of kept changes with the
    // answer at `answer` (Recover, Discard, Later); what it said, review and all.
    QString openAnswering(int answer)
    {
        QString offered;
        QTimer timer; // dies with this call, so it never fires into a later test
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<SaveReviewDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !offered.isEmpty())
                return;
            offered = dialog->windowTitle() + '\n' + dialog->findChild<QLabel*>("labelReviewSummary")->text() + '\n'
                      + dialog->reviewText();
            auto* button = dialog->findChild<QPushButton*>(QStringLiteral("buttonAnswer%1").arg(answer));
            EXPECT_NE(button, nullptr);
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
        });
        timer.start();
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }, 20000)) << "no offer";
        QCoreApplication::processEvents();
        return offered;
    }
};

TEST_F(KeptChangesTest, ASigtermWithChangesPendingKeepsThemForTheUserAlone)
{
    writeScript(kScript, 0644);
    TerminationSignals endSignals;
    open();
    QObject::connect(&endSignals, &TerminationSignals::received, window.get(), &WevelConfController::endBySignal);
    selectRow(1);
    window->deleteWorld();
    ::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return terminated->count() > 0; }, 20000));
    EXPECT_EQ(terminated->first().first().toInt(), 128 + SIGTERM);
    EXPECT_EQ(readFile(scriptPath()), kScript);
    struct stat st {};
    ASSERT_EQ(::stat(kept().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(KeptChangesTest, NothingPendingKeepsNothing)
{
    writeScript(kScript);
    open();
    window->endBySignal(SIGTERM);
    EXPECT_EQ(readFile(kept()), "<missing>");
}

TEST_F(KeptChangesTest, RecoverThenSaveWritesWhatTheEditsWould)
{
    keepBDeleted();
    const QString offered = openAnswering(0);
    EXPECT_TRUE(offered.contains("were kept when wevelconf was ended")) << offered.toStdString();
    EXPECT_TRUE(offered.contains("- /addworld B b.example.org 2")) << offered.toStdString();
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(window->isWindowModified());
    const std::string printed = printedBy([&] { window->saveConfig(); });
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(readFile(scriptPath()), kWithoutB);
    EXPECT_EQ(readFile(kept()), "<missing>");
}

TEST_F(KeptChangesTest, DiscardRemovesThemAndLaterKeepsThemPastACancel)
{
    keepBDeleted();
    const std::string keptText = readFile(kept());
    openAnswering(2);
    EXPECT_EQ(rows(), 3);
    window->cancelConfig();
    EXPECT_EQ(terminated->count(), 1);
    window.reset();
    EXPECT_EQ(readFile(kept()), keptText);

    openAnswering(1);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(readFile(kept()), "<missing>");
    EXPECT_EQ(readFile(scriptPath()), kScript);
}

TEST_F(KeptChangesTest, ChangesThatNoLongerFitAreSaidAndKept)
{
    keepBDeleted();
    const std::string keptText = readFile(kept());
    writeScript(kWithoutB);
    open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(status().contains("no longer fit")) << status().toStdString();
    window->cancelConfig();
    EXPECT_EQ(readFile(kept()), keptText);
}

} // namespace
