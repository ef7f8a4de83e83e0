// Writing the script: a Save of the session, the words of how it ended,
// and the seven lines for the client. A section of WevelConfController kept
// in a file of its own.

#include "WevelConfController.h"

#include "AtomicFile.h"
#include "ClientChannel.h"
#include "Diagnostics.h"
#include "ScriptWriter.h"
#include "SessionWords.h"
#include "SettingsPanel.h"
#include "TerminationSignals.h"
#include "WindowQuestions.h"
#include "WorldTableView.h"
#include "ui_WevelConfWindow.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

void WevelConfController::saveConfig()
{
    // The questions are asked over the window, each going back by default.
    WindowQuestions questions(this, scriptPath(), [this] { return terminating_; });
    const wevel::SaveReport report = wevel::saveSession(session_, questions);
    if (report.outcome != wevel::SaveReport::Outcome::Saved) {
        showSaveReport(report);
        return;
    }
    const wevel::ScriptSettings& announced = report.announced;

    // Only now, with the script safely written, tell the client; one that
    // does not read is given a while, not the window for good.
    if (!wevel::writeWithin(STDOUT_FILENO, wevel::channelLines(announced), wevel::clientWait(),
                            [] { return TerminationSignals::lastReceived() != 0; })) {
        const int err = errno;
        if (const int signalNumber = TerminationSignals::lastReceived(); err == EINTR && signalNumber != 0) {
            wevel::say("saved " + scriptPath() + ", but ended by signal " + std::to_string(signalNumber)
                       + " before the client read it");
            terminate(128 + signalNumber);
            return;
        }
        const long long ms = wevel::clientWait().count();
        const std::string reason =
            err != ETIMEDOUT ? std::string(std::strerror(err))
                             : "it read nothing for "
                                   + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms");
        wevel::say("saved " + scriptPath() + ", but cannot tell the client: " + reason);
        terminate(1);
        return;
    }
    terminate(0);
}

void WevelConfController::showSaveReport(const wevel::SaveReport& report)
{
    using Outcome = wevel::SaveReport::Outcome;
    if (terminating_ || report.outcome == Outcome::Ended)
        return;
    const QString message = SessionWords::saveReport(report, scriptPath());
    if (report.outcome == Outcome::WentBack && message.isEmpty()) {
        showFocusAt(nullptr);
        return;
    }
    if (report.outcome == Outcome::Reloaded) {
        // The changes went without a trace in the window: say so, until the
        // user changes something again.
        showStatus(message, ui->tableWorlds, [this] { return !session_.canUndo() && !session_.canRedo(); });
        return;
    }
    // Take the user to the value: the setting's control, or the world's row.
    QWidget* actOn = nullptr;
    if (report.setting) {
        actOn = settings_->control(*report.setting);
    } else if (report.row) {
        showRow(static_cast<int>(*report.row));
        actOn = ui->tableWorlds;
    }
    std::function<bool()> stands;
    if (actOn)
        stands = [this, report] { return wevel::saveProblemStands(session_, report); };
    showStatus(message, actOn, stands);
}

// What killed Saves left goes at the start and before each Save adds its own.
void WevelConfController::removeLeftovers()
{
    if (const wevel::FileResult error = wevel::removeLeftoverTemporaries(scriptPath()))
        wevel::say(error->message);
}

void WevelConfController::terminate(int exitCode)
{
    terminating_ = true;
    // Nothing more may happen in the window once the tool is ending.
    setEnabled(false);
    emit terminateRequested(exitCode);
}

