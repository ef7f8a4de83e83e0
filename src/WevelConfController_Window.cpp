// The main window's own actions: deleting and moving worlds, the script
// folder and its chooser, the messages and warnings under the settings and
// the worlds, the window's size, and quitting. A section of
// WevelConfController kept in a file of its own for its length.

#include "WevelConfController.h"

#include "AtomicFile.h"
#include "ByteLineEdit.h"
#include "ByteText.h"
#include "FolderField.h"
#include "MessageLabel.h"
#include "ScriptReader.h"
#include "WindowFit.h"
#include "WindowQuestions.h"
#include "WorldListPanel.h"
#include "WorldTableView.h"
#include "ui_WevelConfWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

using ByteText::markLineBreaks;
using ByteText::toDisplay;
using wevel::WorldRecord;

void WevelConfController::moveWorldUp()
{
    const int row = selectedRow();
    if (row > 0 && !list_->isFiltered())
        moveWorld(row, row - 1, wevel::SessionStep::Origin::Up);
}

void WevelConfController::moveWorldDown()
{
    const int row = selectedRow();
    if (row >= 0 && row + 1 < numberOfRowsInTableView() && !list_->isFiltered())
        moveWorld(row, row + 1, wevel::SessionStep::Origin::Down);
}

bool WevelConfController::canMoveWorld(int from, int to) const
{
    return session_.canMove(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
}

void WevelConfController::moveWorld(int from, int to, wevel::SessionStep::Origin origin)
{
    if (canMoveWorld(from, to))
        session_.moveWorld(static_cast<std::size_t>(from), static_cast<std::size_t>(to), origin);
}

void WevelConfController::updateWorldActions()
{
    // A button that would do nothing is off: no world selected (none at
    // all, or none the filter shows). Moving is off while a filter is on: a
    // world would jump over worlds the user cannot see.
    const int row = selectedRow();
    const bool selected = row >= 0;
    // A world of a file the user cannot change is shown (Edit…) and copied,
    // never deleted or moved.
    const bool changeable = selected && !isRowReadOnly(row);
    ui->actionDuplicateWorld->setEnabled(selected);
    if (actionTestConnection_)
        actionTestConnection_->setEnabled(selected);
    ui->actionDeleteWorld->setEnabled(changeable);
    for (QPushButton* button : {ui->buttonEditWorld, ui->buttonDuplicateWorld})
        button->setEnabled(selected);
    ui->buttonDeleteWorld->setEnabled(changeable);
    const bool movable = selected && !list_->isFiltered();
    const bool up = movable && row > 0 && canMoveWorld(row, row - 1);
    const bool down = movable && row + 1 < numberOfRowsInTableView() && canMoveWorld(row, row + 1);
    ui->actionMoveUp->setEnabled(up);
    ui->buttonMoveUp->setEnabled(up);
    ui->actionMoveDown->setEnabled(down);
    ui->buttonMoveDown->setEnabled(down);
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
    session_.deleteWorld(static_cast<std::size_t>(row));
}

QString WevelConfController::scriptFolderPath() const
{
    return folder_->path();
}

void WevelConfController::browseForFolder()
{
    auto* panel = new QFileDialog(this, tr("Choose the script folder"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Open at the folder the field names, when there is one.
    if (const QString folder = scriptFolderPath(); !folder.isEmpty() && QFileInfo(folder).isDir())
        panel->setDirectory(folder);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setWindowModality(Qt::WindowModal);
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
        terminate(0);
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
