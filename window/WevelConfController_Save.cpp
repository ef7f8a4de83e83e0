// Writing the script: a Save of the session, the words of how it ended,
// and the Save's lines for the client. A section of WevelConfController kept
// in a file of its own.

#include "WevelConfController.h"

#include "AtomicFile.h"
#include "ClientChannel.h"
#include "Diagnostics.h"
#include "SaveReviewDialog.h"
#include "SessionWords.h"
#include "SettingsPanel.h"
#include "TerminationSignals.h"
#include "WindowQuestions.h"
#include "ui_WevelConfWindow.h"

void WevelConfController::saveConfig()
{
    // The questions are asked over the window, each going back by default.
    WindowQuestions questions(this, scriptPath(), [this] { return terminating_; });
    const wevel::SaveReport report = wevel::saveSession(session_, questions);
    if (report.outcome != wevel::SaveReport::Outcome::Saved) {
        showSaveReport(report);
        return;
    }
    if (!keptForLater_)
        dropKept();
    // What became of files that hold passwords others could read is said
    // where the player reads wevelconf's messages.
    if (const QString note = SessionWords::passwordFiles(report); !note.isEmpty())
        wevel::say(note.toStdString());
    // So are the worlds the client cannot connect to: saved as the user
    // wants them, but not forgotten.
    if (const QString refused = SessionWords::refusedWorlds(session_.worlds()); !refused.isEmpty())
        wevel::say(refused.toStdString());
    // Only now, with the script safely written, tell the client.
    terminate(wevel::tellClient(report.announced, scriptPath(), [] { return TerminationSignals::lastReceived(); }));
}

void WevelConfController::reviewChanges()
{
    QWidget* focused = focusWidget();
    SaveReviewDialog review(this);
    review.setSession(session_);
    review.exec();
    // Back where the user was: Ctrl+R is pressed from anywhere in the window.
    showFocusAt(focused);
}

void WevelConfController::offerKeptChanges()
{
    const wevel::KeptChanges kept = wevel::findUnsavedChanges(scriptPath());
    if (kept.state == wevel::KeptChanges::State::None || terminating_)
        return;
    if (kept.state == wevel::KeptChanges::State::Unreadable) {
        keptForLater_ = true;
        showStatus(SessionWords::keptUnreadable(kept));
        return;
    }
    if (const auto misfit = wevel::changesMisfit(session_, kept.changes)) {
        keptForLater_ = true;
        showStatus(SessionWords::keptMisfit(kept.changes, *misfit, scriptPath()));
        return;
    }
    QWidget* focused = focusWidget();
    SaveReviewDialog review(this);
    review.setReviews(wevel::reviewUnsavedChanges(session_, kept.changes));
    const int answer = review.ask(SessionWords::keptTitle(), SessionWords::keptOffer(kept.changes, scriptPath()),
                                  SessionWords::keptAnswers(), 2);
    if (terminating_)
        return;
    if (answer == 0) {
        wevel::applyUnsavedChanges(session_, kept.changes);
        showStatus(SessionWords::keptRecovered(kept.changes), ui->tableWorlds,
                   [this, before = session_.changeCount()] { return session_.changeCount() == before; });
        return;
    }
    if (answer == 1)
        dropKept();
    else
        keptForLater_ = true;
    showFocusAt(focused);
}

void WevelConfController::dropKept()
{
    if (const wevel::FileResult error = wevel::dropUnsavedChanges(scriptPath()))
        wevel::say(error->message);
}

void WevelConfController::keepUnsaved()
{
    if (const wevel::FileResult error = wevel::keepUnsavedChanges(session_, keptForLater_))
        wevel::say("cannot keep the unsaved changes: " + error->message);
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
    if (const wevel::FileResult error = session_.removeLeftovers())
        wevel::say(error->message);
}

void WevelConfController::terminate(int exitCode)
{
    terminating_ = true;
    // Nothing more may happen in the window once the tool is ending.
    setEnabled(false);
    emit terminateRequested(exitCode);
}

