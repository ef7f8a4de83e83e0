// The main window's own actions: deleting and moving worlds, the script
// folder and its chooser, the messages and warnings under the settings and
// the worlds, the window's size, and quitting. A section of
// WevelConfController kept in a file of its own for its length.

#include "WevelConfController.h"

#include "AtomicFile.h"
#include "ByteLineEdit.h"
#include "ByteText.h"
#include "MessageLabel.h"
#include "ScriptReader.h"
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
    if (row > 0 && !model_->isFiltered() && canMoveWorld(row, row - 1))
        moveWorld(row, row - 1, wevel::SessionStep::Origin::Up);
}

void WevelConfController::moveWorldDown()
{
    const int row = selectedRow();
    if (row >= 0 && row + 1 < numberOfRowsInTableView() && !model_->isFiltered() && canMoveWorld(row, row + 1))
        moveWorld(row, row + 1, wevel::SessionStep::Origin::Down);
}

bool WevelConfController::canMoveWorld(int from, int to) const
{
    return session_.canMove(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
}

void WevelConfController::moveWorld(int from, int to, wevel::SessionStep::Origin origin)
{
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
    ui->actionDeleteWorld->setEnabled(changeable);
    for (QPushButton* button : {ui->buttonEditWorld, ui->buttonDuplicateWorld})
        button->setEnabled(selected);
    ui->buttonDeleteWorld->setEnabled(changeable);
    const bool movable = selected && !model_->isFiltered();
    const bool up = movable && row > 0 && canMoveWorld(row, row - 1);
    const bool down = movable && row + 1 < numberOfRowsInTableView() && canMoveWorld(row, row + 1);
    ui->actionMoveUp->setEnabled(up);
    ui->buttonMoveUp->setEnabled(up);
    ui->actionMoveDown->setEnabled(down);
    ui->buttonMoveDown->setEnabled(down);
    updateFilterCount();
}

void WevelConfController::updateFilterCount()
{
    const int total = numberOfRowsInTableView();
    ui->labelFilterCount->setVisible(model_->isFiltered());
    if (model_->isFiltered())
        ui->labelFilterCount->setText(tr("%1 of %n worlds", nullptr, total).arg(model_->rowCount()));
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

void WevelConfController::updateFolderWarning()
{
    // The client changes to the folder at every start, and says so each
    // time it is not there: worth a word, though the user may be about to
    // create it, so Save still goes ahead.
    const QString folder = scriptFolderPath();
    const std::string typed = ui->textScriptFolder->bytes();
    // A message names a folder of a line or two: one of megabytes would be
    // laid out whole at every paint.
    const auto shown = [](std::string_view bytes) {
        constexpr std::size_t kShown = 200;
        QString text = markLineBreaks(toDisplay(bytes.substr(0, kShown)));
        if (bytes.size() > kShown)
            text += QChar(0x2026);
        return text;
    };
    QString warning;
    // The client skips the blanks after "/lcd", so such a folder is not the
    // one typed, whether or not it exists; Save refuses it for that.
    if (!typed.empty() && wevel::isBlank(typed.front()))
        warning = tr("The folder begins with a space, which the client skips: it would look for %1 instead. "
                     "Remove the space.")
                      .arg(shown(wevel::skipBlanks(typed)));
    else if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        warning = tr("The folder %1 does not exist: the client will complain about it at every start. "
                     "Create it, or choose another.")
                      .arg(shown(typed));
    if (warning == ui->labelFolderWarning->text() && ui->labelFolderWarning->isVisibleTo(this) == !warning.isEmpty())
        return;
    ui->labelFolderWarning->setMessage(warning);
    if (!warning.isEmpty() && isVisible())
        ui->labelFolderWarning->announce();
    // The field says it too, for a screen reader that reaches it.
    ui->textScriptFolder->setAccessibleDescription(warning);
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

void WevelConfController::fitTableColumns()
{
    // The host and the name take the room, the host most; every column is
    // at least as wide as a usual value, wider when its values are.
    QList<WorldTableView::ColumnFit> fits;
    for (std::string_view id : WorldTableModel::kColumnIdentifiers) {
        if (id == "Host")
            fits.append({QStringLiteral("elsewhere.example.org"), 2});
        else if (id == "World") // with room for the mark of a secure world
            fits.append({QStringLiteral("Elsewhere"), 1, style()->pixelMetric(QStyle::PM_SmallIconSize) + 4});
        else if (id == "Type")
            fits.append({QStringLiteral("tiny.mush"), 0});
        else if (id == "Port")
            fits.append({QStringLiteral("65535"), 0});
        else if (id == "Character")
            fits.append({QStringLiteral("character"), 0});
        else if (id == "UseFile")
            fits.append({QStringLiteral("world.tf"), 0});
        else if (id == "Source")
            fits.append({QStringLiteral("~/worlds.wvl"), 0});
        else
            fits.append({QStringLiteral("secure, direct"), 0});
    }
    ui->tableWorlds->setColumnFits(fits);
}

void WevelConfController::fitToScreen()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // Before the window is shown its frame is not known: leave room for a
    // title bar and borders.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isEmpty())
        frame = QSize(2, 2) * style()->pixelMetric(QStyle::PM_DefaultFrameWidth)
                + QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // The first time, as large as the settings and a dozen worlds with
    // their values whole want (the table asks for that much); later the
    // size is the user's, only kept within the screen. The settings scroll
    // when there is too little room, so the window can always fit, and the
    // worlds, their buttons, the message and the end buttons stay in view.
    QSize wanted = size();
    if (!fitted_) {
        fitted_ = true;
        if (centralWidget()->layout())
            centralWidget()->layout()->activate();
        wanted = sizeHint().expandedTo(minimumSizeHint());
        // The settings side by side and whole: their scroll area asks for
        // a few dozen letters' width at most, which longer labels (German)
        // exceed, and a table of few worlds asks for little.
        const QMargins margins = centralWidget()->layout()->contentsMargins();
        const int settings = ui->scrollSettingsContents->sizeHint().width() + 2 * ui->scrollSettings->frameWidth()
                             + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins.left() + margins.right();
        wanted.setWidth(std::max(wanted.width(), settings));
    }
    resize(wanted.boundedTo(room.size() - frame));
}

void WevelConfController::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fitToScreen();
}

void WevelConfController::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitSettingsHeight();
}

void WevelConfController::fitSettingsHeight()
{
    // Left to the layout, a window lower than it asks for takes the room
    // from the settings and the worlds alike: at 1024x600 the script folder
    // scrolled out of sight above a table with empty rows. The settings are
    // a handful of controls and the worlds scroll anyway, so the worlds give
    // way first, down to a few rows; below that the settings scroll too.
    QScrollArea* settings = ui->scrollSettings;
    QWidget* contents = ui->scrollSettingsContents;
    const int frame = 2 * settings->frameWidth();
    const int width = settings->viewport()->width();
    const int whole = (contents->hasHeightForWidth() ? contents->heightForWidth(width)
                                                     : contents->sizeHint().height())
                      + frame;
    WorldTableView* table = ui->tableWorlds;
    constexpr int kLeastRows = 3;
    const int tableLeast = 2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height()
                           + kLeastRows * table->verticalHeader()->defaultSectionSize()
                           + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // What the rest of the window takes does not depend on these two.
    const int rest = centralWidget()->height() - settings->height() - table->height();
    const int room = centralWidget()->height() - rest - tableLeast;
    const int height = std::clamp(room, std::min(whole, settings->minimumSizeHint().height()), whole);
    if (settings->minimumHeight() != height)
        settings->setMinimumHeight(height);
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
    // A relative name is taken from the home folder, where the client starts.
    const QString named = QString::fromLocal8Bit(wevel::expandTilde(ui->textScriptFolder->bytes()));
    return named.isEmpty() ? QString() : QFileInfo(QDir::home(), named).absoluteFilePath();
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
    const QString folder = chosen.first();
    const auto refuse = [&](const QString& why) {
        // The refusal stands until the user names a folder some other way.
        showStatus(tr("The folder \"%1\" was not taken: %2").arg(markLineBreaks(folder), why),
                   ui->buttonBrowseFolder,
                   [this, shown = ui->textScriptFolder->bytes()] { return ui->textScriptFolder->bytes() == shown; });
    };
    if (folder.contains(QLatin1Char('\n')) || folder.contains(QLatin1Char('\r'))) {
        refuse(tr("its name holds a line break (shown as %1), which would add a command of its own "
                  "to the startup script. Rename the folder, or choose another.")
                   .arg(QChar(ByteText::kLineBreakMark)));
        return;
    }
    // Qt hands file names over as UTF-8 text; a name in another encoding
    // arrives with its odd bytes replaced, and would be saved as a wrong path.
    if (folder.contains(QChar::ReplacementCharacter)) {
        refuse(tr("its name is not valid UTF-8, and would be saved changed. Type the path into "
                  "the field instead."));
        return;
    }
    showStatus({});
    // The folder already shown is no change, however it is written.
    const QString current = scriptFolderPath();
    if (!current.isEmpty()
        && (QFileInfo(current).canonicalFilePath() == QFileInfo(folder).canonicalFilePath()
            || QDir::cleanPath(current) == QDir::cleanPath(folder)))
        return;
    // A folder in the home folder is named from it ("~/worlds"), as the
    // client reads it, unless the field already named its folder another
    // way: the script then works for the same user on any machine.
    QString shown = folder;
    const std::string typed = ui->textScriptFolder->bytes();
    const QString home = QDir::cleanPath(QDir::homePath());
    if (typed.empty() || typed == "~" || typed.rfind("~/", 0) == 0) {
        const QString clean = QDir::cleanPath(folder);
        if (clean == home)
            shown = QStringLiteral("~");
        else if (clean.startsWith(home + QLatin1Char('/')))
            shown = QStringLiteral("~/") + clean.mid(home.size() + 1);
    }
    ui->textScriptFolder->setText(shown);
    ui->textScriptFolder->setFocus(Qt::OtherFocusReason);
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
    QMessageBox question(QMessageBox::Warning, tr("Unsaved changes"),
                         tr("Save your changes to ~/.wevelrc before quitting?"),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    question.setInformativeText(tr("Discard quits and leaves ~/.wevelrc as it is. Back to the Window "
                                   "lets you go on working."));
    // Every answer has its key, and going back is worded as in every other
    // question of the window.
    question.button(QMessageBox::Save)->setText(tr("&Save"));
    question.button(QMessageBox::Discard)->setText(tr("&Discard"));
    question.button(QMessageBox::Cancel)->setText(tr("&Back to the Window"));
    question.setDefaultButton(QMessageBox::Cancel);
    question.setEscapeButton(QMessageBox::Cancel);
    question.setWindowModality(Qt::WindowModal);
    const int answer = question.exec();
    asking_ = false;
    if (answer == QMessageBox::Discard)
        return true;
    if (answer == QMessageBox::Save)
        saveConfig();
    // Back in the window: where the user was, or where a failed Save's
    // message sent the focus.
    if (!terminating_)
        showFocusAt(answer == QMessageBox::Cancel ? focused : nullptr);
    return false;
}
