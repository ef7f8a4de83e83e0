#include "WorldListPanel.h"

#include "Announcement.h"
#include "ByteText.h"
#include "ConnectionTestDialog.h"
#include "EditSession.h"
#include "ScriptWriter.h"
#include "SessionWords.h"
#include "WindowQuestions.h"
#include "WorldFilter.h"
#include "WorldTableModel.h"
#include "WorldTableView.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QToolButton>
#include <algorithm>

using ByteText::fromDisplay;
using ByteText::toDisplay;
using wevel::WorldKey;
using wevel::WorldRecord;

namespace {

void enable(const QList<QObject*>& controls, bool on)
{
    for (QObject* control : controls) {
        if (auto* action = qobject_cast<QAction*>(control))
            action->setEnabled(on);
        else if (auto* widget = qobject_cast<QWidget*>(control))
            widget->setEnabled(on);
    }
}

// The lines as bytes, for a paste into this tool that keeps every byte,
// beside the text every other program reads.
const QString kLinesMimeType = QStringLiteral("application/x-wevelconf-world-lines");

} // namespace

WorldListPanel::WorldListPanel(wevel::EditSession& session, WorldTableView* table, WorldTableModel* model,
                               QLineEdit* filter, QLabel* count, QObject* parent)
    : QObject(parent), session_(session), table_(table), model_(model), filter_(filter), count_(count)
{
    connect(filter_, &QLineEdit::textChanged, this, &WorldListPanel::applyFilter);
    filter_->installEventFilter(this);
    // The filter's clear button is Qt's own, without a name to be read out.
    for (QToolButton* clear : filter_->findChildren<QToolButton*>()) {
        clear->setAccessibleName(tr("Clear the filter"));
        clear->setToolTip(tr("Clear the filter (Escape)"));
    }
    connect(model_, &QAbstractItemModel::modelReset, this, &WorldListPanel::updateCount);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &WorldListPanel::updateCount);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &WorldListPanel::updateCount);
    connect(model_, &QAbstractItemModel::modelReset, this, &WorldListPanel::updateControls);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &WorldListPanel::updateControls);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &WorldListPanel::updateControls);
    connect(model_, &QAbstractItemModel::rowsMoved, this, &WorldListPanel::updateControls);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &WorldListPanel::updateControls);
    count_->hide();
    updatePlaceholder({});

    // Keys of the table alone: in a field, Ctrl+C and Ctrl+V copy and paste text.
    const auto tableAction = [this](const char* name, const QString& text, const QKeySequence& key) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        table_->addAction(action);
        return action;
    };
    copy_ = tableAction("actionCopyWorld", tr("&Copy"), QKeySequence::Copy);
    copy_->setToolTip(tr("Copy the world as its line of the script, without its password (Ctrl+C)"));
    copyWithPassword_ =
        tableAction("actionCopyWorldWithPassword", tr("Copy with &Password"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copyWithPassword_->setToolTip(tr("Copy the world as its line of the script, its password included (Ctrl+Shift+C)"));
    paste_ = tableAction("actionPasteWorld", tr("P&aste"), QKeySequence::Paste);
    paste_->setToolTip(tr("Add the worlds of the world lines on the clipboard (Ctrl+V)"));
    connect(copy_, &QAction::triggered, this, [this] { copyWorlds(false); });
    connect(copyWithPassword_, &QAction::triggered, this, [this] { copyWorlds(true); });
    connect(paste_, &QAction::triggered, this, &WorldListPanel::pasteWorlds);

    testConnection_ = new QAction(tr("Test Co&nnection…"), this);
    testConnection_->setObjectName(QStringLiteral("actionTestConnection"));
    testConnection_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    testConnection_->setToolTip(tr("Test whether the selected world's server answers (Ctrl+T)"));
    table_->window()->addAction(testConnection_);
    connect(testConnection_, &QAction::triggered, this, &WorldListPanel::testConnection);

    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showMenu(at, false); });
    // The Menu key reaches the table as a context menu event (see
    // eventFilter). Shift+F10 opens the menu as elsewhere on the desktop:
    // Qt itself knows only the Menu key, which many laptops lack.
    table_->installEventFilter(this);
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), table_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(shiftF10, &QShortcut::activated, this, &WorldListPanel::showMenuFromKeyboard);
}

int WorldListPanel::selectedRow() const
{
    // The table's row, while a filter is on, is not the world's place in the list.
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : model_->sourceRow(rows.first().row());
}

int WorldListPanel::moveTarget(int step) const
{
    const int row = selectedRow();
    const int to = row + step;
    if (row < 0 || model_->isFiltered() || to < 0 || to >= static_cast<int>(session_.worlds().size())
        || !session_.canMove(static_cast<std::size_t>(row), static_cast<std::size_t>(to)))
        return -1;
    return to;
}

void WorldListPanel::showRow(int row)
{
    QItemSelectionModel* selection = table_->selectionModel();
    if (row < 0 || row >= static_cast<int>(session_.worlds().size())) {
        selection->clear();
        return;
    }
    // A world the filter hides is shown by turning the filter off: the user
    // sees every world a change touches.
    if (model_->rowOf(row) < 0)
        filter_->clear();
    const QModelIndex index = model_->index(model_->rowOf(row), 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(index);
}

void WorldListPanel::focusFilter()
{
    filter_->setFocus(Qt::ShortcutFocusReason);
    filter_->selectAll();
}

void WorldListPanel::applyFilter(const QString& text)
{
    const int selected = selectedRow();
    updatePlaceholder(text);
    if (text.isEmpty()) {
        model_->setFilter({});
    } else if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        // ASCII text is matched on the bytes, fast enough for a million worlds.
        model_->setFilter([this, filter = wevel::WorldFilter(fromDisplay(text))] {
            return filter.matchingRows(session_.worlds());
        });
    } else {
        // Other letters have cases of their own, which only Qt knows.
        model_->setFilter([this, text] {
            std::vector<int> rows;
            const std::vector<WorldRecord>& worlds = session_.worlds();
            for (std::size_t row = 0; row < worlds.size(); ++row)
                for (WorldKey key : {WorldKey::World, WorldKey::Character, WorldKey::Host, WorldKey::Type})
                    if (toDisplay(worlds[row].value(key)).contains(text, Qt::CaseInsensitive)) {
                        rows.push_back(static_cast<int>(row));
                        break;
                    }
            return rows;
        });
    }
    // The selected world stays selected while it is shown; otherwise the
    // first world shown is, so Return and Delete act on a world in sight.
    showRow(model_->rowOf(selected) >= 0 ? selected : model_->sourceRow(0));
    // How many worlds the filter leaves is said as it changes: the focus
    // stays in the field, and nothing else there would say it. A letter
    // that leaves the count as it was says nothing more than the letter.
    const QString count = model_->isFiltered() ? count_->text() : QString();
    if (!count.isEmpty() && count != saidCount_)
        Announcement::say(count_, count);
    saidCount_ = count;
}

void WorldListPanel::updatePlaceholder(const QString& filterText)
{
    table_->setPlaceholderText(
        filterText.isEmpty()
            ? tr("No worlds yet. Press Add… or Ctrl+N to add one.")
            : tr("No world matches the filter \"%1\". Escape in the filter clears it.").arg(filterText));
}

void WorldListPanel::setWorldControls(WorldControls controls)
{
    controls_ = std::move(controls);
    updateControls();
}

void WorldListPanel::updateControls()
{
    // A control that would do nothing is off: no world selected (none at
    // all, or none the filter shows). A world of a file the user cannot
    // change is shown (Edit…), copied and tested, never deleted or moved.
    const int row = selectedRow();
    const bool selected = row >= 0;
    enable(controls_.selected, selected);
    for (QAction* action : {copy_, copyWithPassword_, testConnection_})
        action->setEnabled(selected);
    enable(controls_.changeable, selected && !session_.isReadOnly(static_cast<std::size_t>(row)));
    enable(controls_.up, moveTarget(-1) >= 0);
    enable(controls_.down, moveTarget(1) >= 0);
}

void WorldListPanel::updateCount()
{
    // How many worlds the filter shows, of how many.
    count_->setVisible(model_->isFiltered());
    if (model_->isFiltered())
        count_->setText(tr("%1 of %n worlds", nullptr, static_cast<int>(session_.worlds().size()))
                            .arg(model_->rowCount()));
}

bool WorldListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        showMenuFromKeyboard();
        return true;
    }
    if (watched != filter_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape in the filter clears it and gives the keys back to the worlds,
    // where Ctrl+Z undoes the window's last change rather than the typing in
    // the filter; in an empty filter Escape is Cancel.
    if (key->matches(QKeySequence::Cancel) && !filter_->text().isEmpty()) {
        filter_->clear();
        table_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Down in the filter goes on to the worlds it shows, as in a search field.
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && model_->rowCount() > 0) {
        if (selectedRow() < 0)
            showRow(model_->sourceRow(0));
        table_->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void WorldListPanel::copyWorlds(bool withPassword)
{
    std::vector<int> chosen;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        chosen.push_back(model_->sourceRow(index.row()));
    std::sort(chosen.begin(), chosen.end());
    std::string lines;
    for (int row : chosen)
        lines += wevel::sharedWorldLine(session_.worlds()[static_cast<std::size_t>(row)], withPassword);
    if (lines.empty())
        return;
    auto* data = new QMimeData;
    data->setText(toDisplay(lines));
    data->setData(kLinesMimeType, QByteArray(lines.data(), static_cast<qsizetype>(lines.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

void WorldListPanel::pasteWorlds()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    std::string text;
    if (data->hasFormat(kLinesMimeType)) {
        const QByteArray bytes = data->data(kLinesMimeType);
        text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } else {
        text = fromDisplay(data->text());
    }
    // Read as the client reads a script: its world lines, in any of the
    // forms it takes, and nothing else of it.
    std::vector<WorldRecord> pasted = session_.worldsFromLines(text, true);
    if (pasted.empty()) {
        emit nothingPasted();
        return;
    }
    // New worlds, after the selected one (or at the end).
    const int selected = selectedRow();
    const std::size_t at = selected >= 0 ? static_cast<std::size_t>(selected) + 1 : session_.worlds().size();
    // A pasted world with the name of a world of the list (in any letter
    // case) is that world to the client: the user decides whether it
    // replaces it, or comes in under a name of its own.
    std::vector<WorldRecord> twins;
    std::vector<WorldRecord> merged;
    for (const WorldRecord& world : pasted)
        if (const auto twin = session_.twinOf(world.value(wevel::WorldKey::World)); twin && !session_.isReadOnly(*twin)) {
            twins.push_back(session_.worlds()[*twin]);
            merged.push_back(session_.redefinitionOf(*twin, world));
        }
    if (twins.empty()) {
        session_.addWorlds(at, session_.worldsFromLines(std::move(text)), wevel::SessionStep::Origin::Paste);
        return;
    }
    WindowQuestions questions(table_->window(), {}, [] { return false; });
    const int answer = questions.ask(SessionWords::pastedTwins(twins, merged));
    // The keys back on the worlds (not every window manager gives them back).
    table_->window()->activateWindow();
    table_->setFocus(Qt::OtherFocusReason);
    switch (answer) {
    case 0: session_.pasteRedefining(at, std::move(pasted)); break;
    case 1: session_.addWorlds(at, session_.worldsFromLines(std::move(text)), wevel::SessionStep::Origin::Paste); break;
    default: break;
    }
}

void WorldListPanel::setMenuActions(QList<QAction*> rowActions, QList<QAction*> moveActions)
{
    rowActions_ = std::move(rowActions);
    moveActions_ = std::move(moveActions);
}

void WorldListPanel::showMenu(const QPoint& position, bool fromKeyboard)
{
    // The row under the pointer is the one the menu acts on.
    const QModelIndex index = table_->indexAt(position);
    if (index.isValid() && !table_->selectionModel()->isRowSelected(index.row(), {}))
        showRow(model_->sourceRow(index.row()));
    auto* menu = new QMenu(table_);
    menu->setObjectName(QStringLiteral("menuWorld"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool selected = selectedRow() >= 0;
    QAction* edit = menu->addAction(tr("&Edit…"), this, &WorldListPanel::editRequested);
    edit->setShortcut(QKeySequence(Qt::Key_Return));
    edit->setEnabled(selected);
    menu->addActions(rowActions_);
    menu->addSeparator();
    menu->addActions({copy_, copyWithPassword_, paste_});
    menu->addSeparator();
    menu->addAction(testConnection_);
    menu->addSeparator();
    menu->addActions(moveActions_);
    if (fromKeyboard)
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isEnabled()) {
                menu->setActiveAction(action);
                break;
            }
    menu->popup(table_->viewport()->mapToGlobal(position));
}

void WorldListPanel::showMenuFromKeyboard()
{
    // At the current cell, or at the edge of the table nearest to it when it
    // is scrolled out of sight, with its first item highlighted, so that
    // Return takes it.
    const QRect cell = table_->visualRect(table_->currentIndex());
    const QRect shown = table_->viewport()->rect();
    const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
    showMenu({std::clamp(at.x(), shown.left(), shown.right()), std::clamp(at.y(), shown.top(), shown.bottom())}, true);
}

void WorldListPanel::testConnection()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!connectionDialog_)
        connectionDialog_ = new ConnectionTestDialog(table_->window());
    connectionDialog_->test(session_.worlds()[static_cast<std::size_t>(row)]);
}
