// save_harness: wevelconf as main builds it, which presses Ctrl+S by itself
// once its event loop runs and then ends with the window's exit status.
// The fault tests start it with HOME pointing at a scratch folder, then kill
// it midway or make its writes fail.
//
//   save_harness [--wait] [--report] [--edit] [--named-temporaries]
//
//   --wait    Once the window is up and active, write "shown: <status
//             label text>\n" and "ready\n" to stderr
//             and press Ctrl+S only after one byte arrives on stdin, so the
//             caller knows the script is loaded and picks the moment. The
//             window waits idle in its event loop meanwhile, as for a user.
//   --report  When the window is still open and usable after Ctrl+S (the
//             Save failed and said why), write "status: <label text>\n" to
//             stderr and exit with kStillOpen instead of waiting for a user.
//   --edit    Before Save, add "/edited" to the script folder: a Save that
//             changes nothing writes the script read back as it was, and
//             the tests need a new script longer than the former one.
//   --named-temporaries
//             Write through named temporary files, as on a file system
//             without unnamed ones.
//   --answer back|go-ahead
//             How every question a Save asks is answered (back to the
//             window unless told). Each is reported first on stderr as
//             "question: <its title>\n".
//   --pause-before-rename
//             Each time a Save reaches the check before its rename (the
//             lock held, the new script written and synced), write "before
//             rename\n" to stderr and go on only after one more byte on
//             stdin: the caller can change the script or start another
//             window meanwhile.
//   --pause-at STEP[:FILE]
//             The first time a Save reaches STEP (lock-taken, writing,
//             backup-written, before-rename, replaced, journal-written,
//             journal-done, saved), for the file named FILE (".wevelrc",
//             ".wevelrc.bak", "worlds.wvl") when given, write
//             "paused at STEP\n" to stderr and stand still there: the
//             caller kills it at that very point of the Save.
//   --stop-waiting
//             Stop waiting for another window's lock as soon as the wait is
//             shown, as a user would with its button. Either way the wait
//             is reported on stderr as "wait shown: <its text>\n".
//   --folder TEXT
//             Type TEXT into the script folder field before pressing Save,
//             so that two windows save two different scripts.
//   --move-up ROW
//             Before Save, move the world of row ROW (from 0) one row up,
//             as its button does: a move across a /load line changes two
//             files.
//   --lock-wait MS, --client-wait MS
//             How long a Save waits for another window's lock, and for the
//             client to read the Save's lines.
//
// A Save that finds the lock held writes "waiting for the lock\n" to stderr.
// The process starts as main starts it (closed standard descriptors,
// SIGPIPE, SIGXFSZ), and SIGTERM, SIGINT and SIGHUP are watched as main
// watches them.
//
// Standard output carries only what the window writes there.

#include "AtomicFile.h"
#include "ClientChannel.h"
#include "ProcessStart.h"
#include "SaveHarnessCodes.h"
#include "SaveLock.h"
#include "SaveStepHook.h"
#include "TerminationSignals.h"
#include "WevelConfController.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSocketNotifier>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <string_view>
#include <utility>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// One byte from stdin: 1, end of input: 0, not yet: -1.
int readGoByte()
{
    char byte = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n == 1)
            return 1;
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0 ? 0 : -1;
    }
}

bool g_pauseBeforeRename = false;
std::optional<wevel::SaveStep> g_pauseAt;
std::string g_pauseAtName;
std::string g_pauseAtFile;

std::optional<wevel::SaveStep> stepNamed(std::string_view name)
{
    using wevel::SaveStep;
    static const std::pair<std::string_view, SaveStep> kSteps[] = {
        {"lock-taken", SaveStep::LockTaken},   {"writing", SaveStep::Writing},
        {"backup-written", SaveStep::BackupWritten}, {"before-rename", SaveStep::BeforeRename},
        {"replaced", SaveStep::Replaced},      {"saved", SaveStep::Saved},
        {"journal-written", SaveStep::JournalWritten}, {"journal-done", SaveStep::JournalDone},
    };
    for (const auto& [n, step] : kSteps)
        if (n == name)
            return step;
    return std::nullopt;
}

void reportSaveStep(wevel::SaveStep step, const std::string& file)
{
    if (g_pauseAt && step == *g_pauseAt
        && (g_pauseAtFile.empty() || file.substr(file.rfind('/') + 1) == g_pauseAtFile)) {
        g_pauseAt.reset();
        std::fprintf(stderr, "paused at %s\n", g_pauseAtName.c_str());
        std::fflush(stderr);
        // Stands still until killed, or until its stdin ends.
        while (readGoByte() != 0) {
        }
    }
    if (step == wevel::SaveStep::WaitingForLock) {
        std::fputs("waiting for the lock\n", stderr);
        std::fflush(stderr);
        return;
    }
    if (step != wevel::SaveStep::BeforeRename || !g_pauseBeforeRename)
        return;
    std::fputs("before rename\n", stderr);
    std::fflush(stderr);
    // Blocking: the Save stands still, the lock held, until the caller is done.
    readGoByte();
}

// Answers each question a Save asks as soon as it shows, from inside its
// own loop, as a user would click.
class QuestionAnswerer : public QObject {
public:
    QuestionAnswerer(bool goAhead, bool stopWaiting) : goAhead_(goAhead), stopWaiting_(stopWaiting) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* wait = qobject_cast<QProgressDialog*>(watched); wait && event->type() == QEvent::Show) {
            std::fprintf(stderr, "wait shown: %s\n", wait->labelText().toUtf8().constData());
            std::fflush(stderr);
            if (stopWaiting_)
                QTimer::singleShot(0, wait, [wait] { wait->cancel(); });
            return false;
        }
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box || event->type() != QEvent::Show)
            return false;
        std::fprintf(stderr, "question: %s\n", box->windowTitle().toUtf8().constData());
        std::fflush(stderr);
        QTimer::singleShot(0, box, [box, goAhead = goAhead_] {
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == (goAhead ? QMessageBox::AcceptRole : QMessageBox::RejectRole)) {
                    button->click();
                    return;
                }
            box->reject();
        });
        return false;
    }

private:
    bool goAhead_;
    bool stopWaiting_;
};

} // namespace

int main(int argc, char** argv)
{
    // As main starts.
    wevel::prepareProcess();
    bool wait = false;
    bool report = false;
    bool edit = false;
    bool goAhead = false;
    bool stopWaiting = false;
    std::optional<QString> folder;
    std::optional<int> moveUp;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wait") == 0) {
            wait = true;
        } else if (std::strcmp(argv[i], "--report") == 0) {
            report = true;
        } else if (std::strcmp(argv[i], "--edit") == 0) {
            edit = true;
        } else if (std::strcmp(argv[i], "--named-temporaries") == 0) {
            wevel::allowUnnamedTemporaries(false);
        } else if (std::strcmp(argv[i], "--answer") == 0 && i + 1 < argc
                   && (std::strcmp(argv[i + 1], "back") == 0 || std::strcmp(argv[i + 1], "go-ahead") == 0)) {
            goAhead = std::strcmp(argv[++i], "go-ahead") == 0;
        } else if (std::strcmp(argv[i], "--stop-waiting") == 0) {
            stopWaiting = true;
        } else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            folder = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--move-up") == 0 && i + 1 < argc) {
            moveUp = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--pause-before-rename") == 0) {
            g_pauseBeforeRename = true;
        } else if (std::strcmp(argv[i], "--pause-at") == 0 && i + 1 < argc) {
            const std::string_view arg(argv[++i]);
            const std::size_t colon = arg.find(':');
            g_pauseAtName = std::string(arg.substr(0, colon));
            g_pauseAtFile = colon == std::string_view::npos ? std::string() : std::string(arg.substr(colon + 1));
            g_pauseAt = stepNamed(g_pauseAtName);
            if (!g_pauseAt) {
                std::fprintf(stderr, "save_harness: no step %s\n", g_pauseAtName.c_str());
                return harness::kUsage;
            }
        } else if (std::strcmp(argv[i], "--lock-wait") == 0 && i + 1 < argc) {
            wevel::setSaveLockWait(std::chrono::milliseconds(std::atoi(argv[++i])));
        } else if (std::strcmp(argv[i], "--client-wait") == 0 && i + 1 < argc) {
            wevel::setClientWait(std::chrono::milliseconds(std::atoi(argv[++i])));
        } else {
            std::fprintf(stderr, "save_harness: unknown option %s\n", argv[i]);
            return harness::kUsage;
        }
    }

    wevel::setSaveStepHook(reportSaveStep);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QuestionAnswerer answerer(goAhead, stopWaiting);
    app.installEventFilter(&answerer);
    TerminationSignals endSignals;
    WevelConfController controller;
    QObject::connect(&controller, &WevelConfController::terminateRequested, &app,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    QObject::connect(&endSignals, &TerminationSignals::received, &controller,
                     &WevelConfController::endBySignal);
    controller.show();

    const auto save = [&] {
        if (edit) {
            auto* field = controller.findChild<QLineEdit*>(QStringLiteral("textScriptFolder"));
            field->setText(field->text() + QStringLiteral("/edited"));
        }
        if (folder) {
            if (auto* field = controller.findChild<QLineEdit*>(QStringLiteral("textScriptFolder")))
                field->setText(*folder);
        }
        if (moveUp) {
            auto* table = controller.findChild<QTableView*>(QStringLiteral("tableWorlds"));
            table->setCurrentIndex(table->model()->index(*moveUp, 0));
            controller.moveWorldUp();
        }
        // The shortcut runs saveConfig() before keyClick returns.
        QTest::keyClick(&controller, Qt::Key_S, Qt::ControlModifier);
        if (report && controller.isVisible() && controller.isEnabled()) {
            const auto* status = controller.findChild<QLabel*>(QStringLiteral("textStatus"));
            const QByteArray text = status ? status->text().toUtf8() : QByteArray("<no textStatus label>");
            std::fprintf(stderr, "status: %s\n", text.constData());
            std::fflush(stderr);
            QCoreApplication::exit(harness::kStillOpen);
        }
    };

    QSocketNotifier goByte(STDIN_FILENO, QSocketNotifier::Read);
    goByte.setEnabled(false);
    QObject::connect(&goByte, &QSocketNotifier::activated, &controller, [&] {
        const int got = readGoByte();
        if (got < 0)
            return;
        goByte.setEnabled(false);
        if (got == 0) {
            std::fprintf(stderr, "save_harness: stdin closed before the go byte\n");
            QCoreApplication::exit(harness::kUsage);
            return;
        }
        save();
    });

    QTimer::singleShot(0, &controller, [&] {
        // Ctrl+S is a window shortcut: it fires only in the active window.
        if (!QTest::qWaitForWindowActive(&controller)) {
            std::fprintf(stderr, "save_harness: the window never became active\n");
            QCoreApplication::exit(harness::kNotActive);
            return;
        }
        if (!wait) {
            save();
            return;
        }
        // What the window said as it opened, for the tests of a start.
        if (const auto* status = controller.findChild<QLabel*>(QStringLiteral("textStatus")))
            std::fprintf(stderr, "shown: %s\n", status->text().toUtf8().constData());
        std::fputs("ready\n", stderr);
        std::fflush(stderr);
        goByte.setEnabled(true);
    });
    const int status = app.exec();
    TerminationSignals::ignoreFromNowOn();
    return status;
}
