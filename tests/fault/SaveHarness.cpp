// save_harness: wevelconf as main builds it, which presses Ctrl+S by itself
// once its event loop runs and then ends with the window's exit status.
// The fault tests start it with HOME pointing at a scratch folder, then kill
// it midway or make its writes fail.
//
//   save_harness [--wait] [--report] [--edit] [--named-temporaries]
//
//   --wait    Once the window is up and active, write "ready\n" to stderr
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
//
// SIGTERM, SIGINT and SIGHUP are watched as main watches them.
//
// Standard output carries only what the window writes there.

#include "AtomicFile.h"
#include "SaveHarnessCodes.h"
#include "TerminationSignals.h"
#include "WevelConfController.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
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

} // namespace

int main(int argc, char** argv)
{
    bool wait = false;
    bool report = false;
    bool edit = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wait") == 0) {
            wait = true;
        } else if (std::strcmp(argv[i], "--report") == 0) {
            report = true;
        } else if (std::strcmp(argv[i], "--edit") == 0) {
            edit = true;
        } else if (std::strcmp(argv[i], "--named-temporaries") == 0) {
            wevel::allowUnnamedTemporaries(false);
        } else {
            std::fprintf(stderr, "save_harness: unknown option %s\n", argv[i]);
            return harness::kUsage;
        }
    }

    // As main does: a reader that goes away must not kill the Save.
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    TerminationSignals endSignals;
    WevelConfController controller;
    QObject::connect(&controller, &WevelConfController::terminateRequested, &app,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    QObject::connect(&endSignals, &TerminationSignals::received, &controller,
                     &WevelConfController::endBySignal);
    controller.show();

    const auto save = [&] {
        if (edit) {
            auto* folder = controller.findChild<QLineEdit*>(QStringLiteral("textScriptFolder"));
            folder->setText(folder->text() + QStringLiteral("/edited"));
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
        std::fputs("ready\n", stderr);
        std::fflush(stderr);
        goByte.setEnabled(true);
    });
    const int status = app.exec();
    TerminationSignals::ignoreFromNowOn();
    return status;
}
