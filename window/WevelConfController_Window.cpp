// The main window's own actions: deleting and moving worlds, the script
// folder and its chooser, the messages and warnings under the settings and
// the worlds, the window's size, and quitting. A section of
// WevelConfController kept in a file of its own for its length.

#include "WevelConfController.h"

#include "Announcement.h"
#include "FolderField.h"
#include "SessionWords.h"
#include "WindowFit.h"
#include "WindowQuestions.h"
#include "WorldListPanel.h"
#include "ui_WevelConfWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScrollArea>

using wevel::WorldRecord;

void WevelConfController::moveWorldUp()
{
    if (const int to = list_->moveTarget(-1); to >= 0)
        moveWorld(selectedRow(), to, wevel::SessionStep::Origin::Up);
}

void WevelConfController::moveWorldDown()
{
    if (const int to = list_->moveTarget(1); to >= 0)
        moveWorld(selectedRow(), to, wevel::SessionStep::Origin::Down);
}

void WevelConfController::moveWorld(int from, int to, wevel::SessionStep::Origin origin)
{
    if (session_.canMove(static_cast<std::size_t>(from), static_cast<std::size_t>(to)))
        session_.moveWorld(static_cast<std::size_t>(from), static_cast<std::size_t>(to), origin);
}

void WevelConfController::showStatus(const QString& message, QWidget* actOn, std::function<bool()> stands)
{
    statusStands_ = message.isEmpty() ? std::function<bool()>() : std::move(stands);
    if (message.isEmpty()) {
        // The stop line is still in the script whatever was done since:
        // its message comes back, quietly, once another has gone.
        ui->textStatus->setMessage(stopLineMessage());
        return;
    }
    ui->textStatus->setMessage(message, actOn);
    ui->textStatus->announce();
    if (actOn && ui->scrollSettings->isAncestorOf(actOn))
        ui->scrollSettings->ensureWidgetVisible(actOn);
    (actOn ? actOn : ui->textStatus)->setFocus(Qt::OtherFocusReason);
}

void WevelConfController::recheckStatus()
{
    if (statusStands_ && !statusStands_()) {
        // The focus stays where the user is working; only a message that
        // had it hands it to the worlds.
        const bool hadFocus = ui->textStatus->hasFocus();
        showStatus({});
        if (hadFocus)
            ui->tableWorlds->setFocus(Qt::OtherFocusReason);
    }
}

void WevelConfController::showFocusAt(QWidget* widget)
{
    activateWindow();
    if (widget)
        widget->setFocus(Qt::OtherFocusReason);
    // Styles draw the focus frame only after a key has moved the focus; the
    // user coming back from a dialog must see where the keys are now.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focused = focusWidget())
        focused->update();
}

void WevelConfController::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fit_->fitToScreen();
    // Over the window, once it stands.
    if (!offered_) {
        offered_ = true;
        QMetaObject::invokeMethod(this, &WevelConfController::offerKeptChanges, Qt::QueuedConnection);
    }
}

void WevelConfController::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The first run's notice is read at start, though the keys are on the
    // worlds: once the window is active and its focus told, which a screen
    // reader would otherwise read over it.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || noticeSaid_)
        return;
    noticeSaid_ = true;
    if (ui->labelScriptNote->isVisible())
        QMetaObject::invokeMethod(
            this, [this] { Announcement::say(ui->labelScriptNote, ui->labelScriptNote->text()); },
            Qt::QueuedConnection);
}

void WevelConfController::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fit_->fitSettingsHeight();
}

void WevelConfController::deleteWorld()
{
    const int row = selectedRow();
    if (row < 0 || isRowReadOnly(row))
        return;
    const WorldRecord gone = session_.worlds()[static_cast<std::size_t>(row)];
    session_.deleteWorld(static_cast<std::size_t>(row));
    // The focus moves to the next world, which is all a screen reader would say.
    announce(SessionWords::worldDeleted(gone, session_.worlds().size()));
}

void WevelConfController::browseForFolder()
{
    QFileDialog* panel = folder_->chooser(this);
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        openPanelDidEnd(panel, result == QDialog::Accepted ? 1 : 0);
    });
    panel->open();
}

void WevelConfController::openPanelDidEnd(QFileDialog* sheet, int returnCode)
{
    // The keys come back to the window: to the field that shows the chosen
    // folder, or to the button that opened the chooser.
    showFocusAt(ui->buttonBrowseFolder);
    if (returnCode != 1)
        return;
    const QStringList chosen = sheet->selectedFiles();
    if (chosen.isEmpty())
        return;
    // The refusal stands until the user names a folder some other way.
    if (const QString refused = folder_->take(chosen.first()); !refused.isEmpty()) {
        showStatus(refused, ui->buttonBrowseFolder,
                   [this, shown = ui->textScriptFolder->bytes()] { return ui->textScriptFolder->bytes() == shown; });
        return;
    }
    showStatus({});
}

void WevelConfController::cancelConfig()
{
    if (mayQuitWithoutSaving())
        quitWithoutSaving();
}

void WevelConfController::quitWithoutSaving()
{
    // Cancel: the changes were let go, and so is what kept them.
    if (!keptForLater_)
        dropKept();
    terminate(0);
}

void WevelConfController::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        cancelConfig();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void WevelConfController::closeEvent(QCloseEvent* event)
{
    if (!terminating_ && mayQuitWithoutSaving())
        quitWithoutSaving();
    if (terminating_)
        event->accept();
    else
        event->ignore();
}

bool WevelConfController::mayQuitWithoutSaving()
{
    if (session_.isClean())
        return true;
    if (asking_)
        return false;
    asking_ = true;
    QWidget* focused = focusWidget();
    const WindowQuestions::Unsaved answer = WindowQuestions::askUnsaved(this);
    asking_ = false;
    if (answer == WindowQuestions::Unsaved::Discard)
        return true;
    if (answer == WindowQuestions::Unsaved::Save)
        saveConfig();
    // Back in the window: where the user was, or where a failed Save's
    // message sent the focus.
    if (!terminating_)
        showFocusAt(answer == WindowQuestions::Unsaved::Back ? focused : nullptr);
    return false;
}
