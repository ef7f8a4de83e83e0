#include "WevelConfController.h"

#include "AtomicFile.h"
#include "ByteLineEdit.h"
#include "ByteText.h"
#include "FileStamp.h"
#include "MessageLabel.h"
#include "PopupAccessible.h"
#include "ScriptWriter.h"
#include "WorldEditor.h"
#include "WorldFilter.h"
#include "WorldListChange.h"
#include "WorldNameCheck.h"
#include "WheelGuard.h"
#include "ui_WevelConfWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QUndoStack>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

using ByteText::fromDisplay;
using ByteText::markLineBreaks;
using ByteText::toDisplay;
using wevel::WorldKey;
using wevel::WorldRecord;

namespace {

QString fromAscii(std::string_view s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Pop-ups select by exact title; a title naming no item keeps the selection.
void selectItemWithTitle(QComboBox* popup, std::string_view title)
{
    const int index = popup->findText(toDisplay(title), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        popup->setCurrentIndex(index);
}

template <std::size_t N>
void fillPopup(QComboBox* popup, const std::array<std::string_view, N>& items)
{
    popup->clear();
    for (std::string_view item : items)
        popup->addItem(fromAscii(item));
}

} // namespace

// ---------------------------------------------------------------- State and table

WevelConfController::WevelConfController(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::WevelConfWindow>())
{
    // The template is compiled into a static library, whose resources must
    // be registered by hand.
    Q_INIT_RESOURCE(wevelconf);
    // Before any widget is asked about: Qt keeps the first interface made.
    static const bool popupsNamed = (QAccessible::installFactory(&PopupAccessible::create), true);
    Q_UNUSED(popupsNamed);
    init();
    ui->setupUi(this);
    model_ = new WorldTableModel(*this, this);
    ui->tableWorlds->setModel(model_);
    // Keys the layout cannot express: Delete and Ctrl+Up/Down act on the
    // table only, so they still edit text in the fields; Insert adds like Ctrl+N.
    ui->tableWorlds->addActions({ui->actionDeleteWorld, ui->actionMoveUp, ui->actionMoveDown});
    ui->actionAddWorld->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_Insert)});
    connect(ui->actionFilter, &QAction::triggered, this, [this] {
        ui->textFilter->setFocus(Qt::ShortcutFocusReason);
        ui->textFilter->selectAll();
    });
    connect(ui->textFilter, &QLineEdit::textChanged, this, &WevelConfController::applyFilter);
    ui->textFilter->installEventFilter(this);
    // The filter's clear button is Qt's own, without a name to be read out.
    for (QToolButton* clear : ui->textFilter->findChildren<QToolButton*>()) {
        clear->setAccessibleName(tr("Clear the filter"));
        clear->setToolTip(tr("Clear the filter (Escape)"));
    }
    // A message among the settings changes the height they need.
    ui->scrollSettingsContents->installEventFilter(this);
    // Tab brings a setting it reaches into view, but Alt and a letter does
    // not: in a low window the focus would go to a field out of sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && ui->scrollSettingsContents->isAncestorOf(now))
            ui->scrollSettings->ensureWidgetVisible(now);
    });
    // A dragged row is moved like one moved by its buttons.
    connect(model_, &WorldTableModel::moveRequested, this,
            [this](int from, int to) {
                if (canMoveWorld(from, to))
                    moveWorld(from, to, tr("move the world %1"));
            });
    connect(model_, &QAbstractItemModel::modelReset, this, &WevelConfController::updateWorldActions);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &WevelConfController::updateWorldActions);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &WevelConfController::updateWorldActions);
    connect(model_, &QAbstractItemModel::rowsMoved, this, &WevelConfController::updateWorldActions);
    connect(ui->tableWorlds->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WevelConfController::updateWorldActions);
    // A message about the folder or a world goes as soon as what it is
    // about is put right, by typing or by an undo.
    connect(ui->textScriptFolder, &QLineEdit::textChanged, this, &WevelConfController::recheckStatus);
    connect(ui->textScriptFolder, &QLineEdit::textChanged, this, &WevelConfController::updateFolderWarning);
    connect(model_, &QAbstractItemModel::dataChanged, this, &WevelConfController::recheckStatus);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &WevelConfController::recheckStatus);
    connect(model_, &QAbstractItemModel::modelReset, this, &WevelConfController::recheckStatus);
    // The wheel scrolls the window; it changes a pop-up only once the
    // pop-up has the focus.
    WheelGuard::guard(this);
    ui->labelFolderWarning->hide();
    setUpWorldEditor();
    setUpWorldTools();
    ui->tableWorlds->setPlaceholderText(tr("No worlds yet. Press Add… or Ctrl+N to add one."));
    fitTableColumns();
    ui->textStatus->hide();
    ui->labelFilterCount->hide();
    // The keys start on the worlds, unless reading the script has something
    // to say first.
    ui->tableWorlds->setFocus();
    awakeFromNib();
    updateFolderWarning();
    setUpUndo();
    // Return, Delete and Edit… act on the first world right away.
    showRow(0);
}

WevelConfController::~WevelConfController()
{
    // The undo stack is a child, deleted after this class's part is gone,
    // and it announces its emptied state as it goes: those announcements
    // must not reach handlers of a controller that no longer exists.
    if (undoStack_)
        undoStack_->disconnect(this);
}

void WevelConfController::init()
{
    arrayWorlds.clear();
    bAddWorld = false;
}

int WevelConfController::numberOfRowsInTableView() const
{
    return static_cast<int>(arrayWorlds.size());
}

std::string_view WevelConfController::objectValueForTableColumn(std::string_view identifier,
                                                                int rowIndex) const
{
    if (identifier == "Source")
        return wevel::rowFile(script_, arrayWorlds, static_cast<std::size_t>(rowIndex));
    const auto key = wevel::worldKeyFromName(identifier);
    if (!key)
        return {};
    return arrayWorlds[static_cast<std::size_t>(rowIndex)].value(*key);
}

bool WevelConfController::isRowReadOnly(int rowIndex) const
{
    return wevel::rowReadOnly(script_, arrayWorlds, static_cast<std::size_t>(rowIndex));
}

std::string WevelConfController::scriptPath()
{
    return wevel::expandTilde("~/.wevelrc");
}

int WevelConfController::selectedRow() const
{
    // The table's row, while a filter is on, is not the world's place in the list.
    const QModelIndexList rows = ui->tableWorlds->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : model_->sourceRow(rows.first().row());
}

void WevelConfController::showRow(int row)
{
    QItemSelectionModel* selection = ui->tableWorlds->selectionModel();
    if (row < 0 || row >= numberOfRowsInTableView()) {
        selection->clear();
        return;
    }
    // A world the filter hides is shown by turning the filter off: the user
    // sees every world a change touches.
    if (model_->rowOf(row) < 0)
        ui->textFilter->clear();
    const QModelIndex index = model_->index(model_->rowOf(row), 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->tableWorlds->scrollTo(index);
}

void WevelConfController::applyFilter(const QString& text)
{
    const int selected = selectedRow();
    // An empty table says why it is empty, and what to do.
    ui->tableWorlds->setPlaceholderText(
        text.isEmpty() ? tr("No worlds yet. Press Add… or Ctrl+N to add one.")
                       : tr("No world matches the filter \"%1\". Escape in the filter clears it.").arg(text));
    if (text.isEmpty()) {
        model_->setFilter({});
    } else if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        // ASCII text is matched on the bytes, fast enough for a million worlds.
        model_->setFilter([this, filter = wevel::WorldFilter(fromDisplay(text))] {
            return filter.matchingRows(arrayWorlds);
        });
    } else {
        // Other letters have cases of their own, which only Qt knows.
        model_->setFilter([this, text] {
            std::vector<int> rows;
            for (std::size_t row = 0; row < arrayWorlds.size(); ++row)
                for (WorldKey key : {WorldKey::World, WorldKey::Character, WorldKey::Host, WorldKey::Type})
                    if (toDisplay(arrayWorlds[row].value(key)).contains(text, Qt::CaseInsensitive)) {
                        rows.push_back(static_cast<int>(row));
                        break;
                    }
            return rows;
        });
    }
    // The selected world stays selected while it is shown; otherwise the
    // first world shown is, so Return and Delete act on a world in sight.
    showRow(model_->rowOf(selected) >= 0 ? selected : model_->sourceRow(0));
}

wevel::ScriptSettings WevelConfController::currentSettings() const
{
    wevel::ScriptSettings s;
    // Only a fully checked box counts as on; a mixed state is off.
    s.setOn(wevel::SettingKey::Visual, ui->checkUseVisual->checkState() == Qt::Checked);
    s[wevel::SettingKey::ISize] = fromDisplay(ui->popupISize->currentText());
    s.setOn(wevel::SettingKey::More, ui->checkUseMore->checkState() == Qt::Checked);
    s.setOn(wevel::SettingKey::Redef, ui->checkAllowRedef->checkState() == Qt::Checked);
    s[wevel::SettingKey::Matching] = fromDisplay(ui->popupDefMatch->currentText());
    s[wevel::SettingKey::Folder] = ui->textScriptFolder->bytes();
    return s;
}

// ---------------------------------------------------------------- Reading

void WevelConfController::awakeFromNib()
{
    fillPopup(ui->popupISize, wevel::kISizeItems);
    fillPopup(ui->popupDefMatch, wevel::kMatchingItems);

    // A missing script reads as an empty one: the window opens with the
    // client's defaults. An unreadable one does too, but the user is told.
    std::string contents;
    if (const wevel::FileResult error = wevel::readStamped(scriptPath(), contents, readStamp_, &scriptMissing_)) {
        // A folder, pipe or device is never replaced by a Save: say what is
        // there, and what to do about it.
        if (const std::string kind = wevel::kindOfFileAt(scriptPath()); !kind.empty())
            showStatus(tr("%1 is %2, not a script: wevelconf cannot read it, and Save will not replace it. "
                          "The window shows the starting values. Cancel, move it out of the way (or make "
                          "~/.wevelrc a link to your script), and start wevelconf again.")
                           .arg(toDisplay(scriptPath()), QString::fromLatin1(kind.c_str())));
        else
            showStatus(tr("Could not read the startup script: %1. The window shows the starting values; "
                          "Save would replace the script with them, so Cancel unless that is what you want.")
                           .arg(toDisplay(error->message)));
    }
    removeLeftovers();
    // The first run: nothing to read, and the user should know that Save
    // makes the script rather than changes one.
    ui->labelScriptNote->setVisible(scriptMissing_);
    if (scriptMissing_)
        ui->labelScriptNote->setText(tr("~/.wevelrc does not exist yet: the window shows the client's "
                                        "defaults, and Save will create it, readable by you alone."));
    // The worlds of the files the script loads are the client's too.
    const wevel::FileAccess files = wevel::filesOnDisk();
    wevel::readScriptDocument(std::move(contents), script_, arrayWorlds, &files);
    showScriptSettings(script_.settings);
    // Where each world is defined matters only when some come from elsewhere.
    ui->tableWorlds->setColumnHidden(
        static_cast<int>(std::find(WorldTableModel::kColumnIdentifiers.begin(),
                                   WorldTableModel::kColumnIdentifiers.end(), "Source")
                         - WorldTableModel::kColumnIdentifiers.begin()),
        script_.loaded.empty());
    // What stops the client, and the loads it cannot follow, stand while the
    // script is as read.
    if (const QString standing = stopLineMessage(); !standing.isEmpty())
        showStatus(standing);
    model_->reloadData();
}

QString WevelConfController::stopLineMessage() const
{
    const QString notes = loadNotesText();
    if (!script_.stop)
        return notes;
    // Everything below that line is lost on the client; the user had
    // better know, and where to look.
    constexpr std::size_t kShown = 60;
    QString line = markLineBreaks(toDisplay(std::string_view(script_.stop->text).substr(0, kShown)));
    if (script_.stop->text.size() > kShown)
        line += QChar(0x2026);
    return tr("The client stops reading ~/.wevelrc at line %1, \"%2\", which is not a command "
              "(a comment must begin at the very start of its line). Nothing below it takes effect: "
              "the window shows what the client reads, and Save keeps the rest as it is.")
               .arg(script_.stop->lineNumber)
               .arg(line)
           + (notes.isEmpty() ? QString() : QLatin1Char('\n') + notes);
}

void WevelConfController::showScriptSettings(const wevel::ScriptSettings& settings)
{
    setSwitch(wevel::SettingKey::Visual, settings.on(wevel::SettingKey::Visual));
    setSwitch(wevel::SettingKey::More, settings.on(wevel::SettingKey::More));
    setSwitch(wevel::SettingKey::Redef, settings.on(wevel::SettingKey::Redef));
    selectChoice(wevel::SettingKey::ISize, settings[wevel::SettingKey::ISize]);
    selectChoice(wevel::SettingKey::Matching, settings[wevel::SettingKey::Matching]);
    setScriptFolder(settings[wevel::SettingKey::Folder]);
}

void WevelConfController::setScriptFolder(std::string_view folder)
{
    ui->textScriptFolder->showBytes(folder);
}

void WevelConfController::setSwitch(wevel::SettingKey which, bool on)
{
    const Qt::CheckState state = on ? Qt::Checked : Qt::Unchecked;
    switch (which) {
    case wevel::SettingKey::Visual: ui->checkUseVisual->setCheckState(state); break;
    case wevel::SettingKey::More: ui->checkUseMore->setCheckState(state); break;
    case wevel::SettingKey::Redef: ui->checkAllowRedef->setCheckState(state); break;
    default: break;
    }
}

void WevelConfController::selectChoice(wevel::SettingKey which, std::string_view title)
{
    // A value the client takes but the pop-up does not list ("/set isize=8")
    // becomes an item of its own, so Save writes it back as it was. Only the
    // value the script ends with keeps such an item.
    QComboBox* popup = which == wevel::SettingKey::ISize ? ui->popupISize : ui->popupDefMatch;
    const int listed = static_cast<int>(wevel::settingDescription(which).listed.size());
    while (popup->count() > listed)
        popup->removeItem(popup->count() - 1);
    if (popup->findText(toDisplay(title), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        popup->addItem(toDisplay(title));
    selectItemWithTitle(popup, title);
}

// ---------------------------------------------------------------- Undo

namespace {

// Ctrl+Z and Ctrl+Shift+Z, as on every Linux desktop, and the platform's
// own keys for the same, once each: a key given twice would be ambiguous.
QList<QKeySequence> keysFor(QKeySequence first, QKeySequence::StandardKey standard)
{
    QList<QKeySequence> keys{first};
    for (const QKeySequence& key : QKeySequence::keyBindings(standard))
        if (!keys.contains(key))
            keys << key;
    return keys;
}

} // namespace

void WevelConfController::setUpUndo()
{
    undoStack_ = new QUndoStack(this);
    actionUndo_ = undoStack_->createUndoAction(this, tr("Undo"));
    actionUndo_->setObjectName(QStringLiteral("actionUndo"));
    actionUndo_->setShortcuts(keysFor(QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence::Undo));
    actionUndo_->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    actionUndo_->setIconText(tr("&Undo"));
    actionRedo_ = undoStack_->createRedoAction(this, tr("Redo"));
    actionRedo_->setObjectName(QStringLiteral("actionRedo"));
    actionRedo_->setShortcuts(keysFor(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo));
    actionRedo_->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    actionRedo_->setIconText(tr("Red&o"));
    addActions({actionUndo_, actionRedo_});
    ui->buttonUndo->setDefaultAction(actionUndo_);
    ui->buttonRedo->setDefaultAction(actionRedo_);

    // The tool tips say what the keys would undo or redo.
    const auto tip = [](QAction* action, const QString& what, const QString& nothing) {
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        action->setToolTip(what.isEmpty() ? nothing : QStringLiteral("%1 (%2)").arg(what, key));
    };
    connect(undoStack_, &QUndoStack::undoTextChanged, this, [this, tip](const QString& text) {
        tip(actionUndo_, text.isEmpty() ? QString() : tr("Undo: %1").arg(text), tr("Nothing to undo"));
    });
    connect(undoStack_, &QUndoStack::redoTextChanged, this, [this, tip](const QString& text) {
        tip(actionRedo_, text.isEmpty() ? QString() : tr("Redo: %1").arg(text), tr("Nothing to redo"));
    });
    tip(actionUndo_, {}, tr("Nothing to undo"));
    tip(actionRedo_, {}, tr("Nothing to redo"));
    connect(undoStack_, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    // Any change or undo may put right what a message is about.
    connect(undoStack_, &QUndoStack::indexChanged, this, &WevelConfController::recheckStatus);

    // A field would undo its own typing on Ctrl+Z; the window's undo takes
    // the key in every field of the window (the filter too), so one key
    // undoes every kind of change wherever the focus is. A field's own undo
    // stays on its context menu.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        if (field->window() == this)
            field->installEventFilter(this);

    // From here on, every change of a setting is recorded.
    for (std::size_t i = 0; i < kSettingCount; ++i)
        recorded_[i] = settingValue(static_cast<Setting>(i + 1));
    const auto record = [this](Setting which) { return [this, which] { recordSetting(which); }; };
    connect(ui->checkUseVisual, &QCheckBox::stateChanged, this, record(Setting::Visual));
    connect(ui->checkUseMore, &QCheckBox::stateChanged, this, record(Setting::More));
    connect(ui->checkAllowRedef, &QCheckBox::stateChanged, this, record(Setting::Redef));
    connect(ui->popupISize, &QComboBox::currentIndexChanged, this, record(Setting::ISize));
    connect(ui->popupDefMatch, &QComboBox::currentIndexChanged, this, record(Setting::Matching));
    connect(ui->textScriptFolder, &QLineEdit::textChanged, this, record(Setting::Folder));
}

bool WevelConfController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->scrollSettingsContents && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &WevelConfController::fitSettingsHeight, Qt::QueuedConnection);
    // Escape in the filter clears it and gives the keys back to the worlds,
    // where Ctrl+Z undoes the window's last change rather than the typing in
    // the filter; in an empty filter Escape is Cancel.
    if (watched == ui->textFilter && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel) && !ui->textFilter->text().isEmpty()) {
        ui->textFilter->clear();
        ui->tableWorlds->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Down in the filter goes on to the worlds it shows, as in a search field.
    if (watched == ui->textFilter && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && model_->rowCount() > 0) {
        if (selectedRow() < 0)
            showRow(model_->sourceRow(0));
        ui->tableWorlds->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride && undoStack_ && qobject_cast<QLineEdit*>(watched)) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : {actionUndo_, actionRedo_})
            if (action->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
    }
    return QMainWindow::eventFilter(watched, event);
}

SettingChange::Value WevelConfController::settingValue(Setting which) const
{
    switch (which) {
    case Setting::Visual: return ui->checkUseVisual->checkState();
    case Setting::More: return ui->checkUseMore->checkState();
    case Setting::Redef: return ui->checkAllowRedef->checkState();
    case Setting::ISize: return ui->popupISize->currentIndex();
    case Setting::Matching: return ui->popupDefMatch->currentIndex();
    case Setting::Folder: return ui->textScriptFolder->bytes();
    }
    return {};
}

void WevelConfController::showSetting(Setting which, const SettingChange::Value& value)
{
    // Recorded first, so the control's change signal finds nothing new.
    recorded_[static_cast<std::size_t>(which) - 1] = value;
    switch (which) {
    case Setting::Visual: ui->checkUseVisual->setCheckState(Qt::CheckState(std::get<int>(value))); break;
    case Setting::More: ui->checkUseMore->setCheckState(Qt::CheckState(std::get<int>(value))); break;
    case Setting::Redef: ui->checkAllowRedef->setCheckState(Qt::CheckState(std::get<int>(value))); break;
    case Setting::ISize: ui->popupISize->setCurrentIndex(std::get<int>(value)); break;
    case Setting::Matching: ui->popupDefMatch->setCurrentIndex(std::get<int>(value)); break;
    case Setting::Folder: ui->textScriptFolder->showBytes(std::get<std::string>(value)); break;
    }
}

void WevelConfController::recordSetting(Setting which)
{
    if (reading_)
        return;
    SettingChange::Value& recorded = recorded_[static_cast<std::size_t>(which) - 1];
    SettingChange::Value now = settingValue(which);
    if (now == recorded)
        return;
    SettingChange::Value before = std::exchange(recorded, now);
    const QString text = settingChangeText(which, now);
    auto show = [this, which](const SettingChange::Value& value) { showSetting(which, value); };
    undoStack_->push(
        new SettingChange(static_cast<int>(which), text, std::move(before), std::move(now), std::move(show)));
}

QString WevelConfController::settingChangeText(Setting which, const SettingChange::Value& value) const
{
    const bool on = std::holds_alternative<int>(value) && std::get<int>(value) == Qt::Checked;
    switch (which) {
    case Setting::Visual: return on ? tr("turn on visual screen mode") : tr("turn off visual screen mode");
    case Setting::More:
        return on ? tr("turn on pausing at each screenful") : tr("turn off pausing at each screenful");
    case Setting::Redef: return on ? tr("allow redefining macros") : tr("forbid redefining macros");
    case Setting::ISize:
        return tr("set the input window size to %1").arg(ui->popupISize->itemText(std::get<int>(value)));
    case Setting::Matching:
        return tr("set the matching style to %1").arg(ui->popupDefMatch->itemText(std::get<int>(value)));
    case Setting::Folder: return tr("change the script folder");
    }
    return {};
}

void WevelConfController::pushWorldChange(const QString& text, std::function<void()> undo,
                                          std::function<void()> redo)
{
    undoStack_->push(new WorldListChange(text, std::move(undo), std::move(redo)));
}

void WevelConfController::insertWorldAt(int row, const WorldRecord& world)
{
    model_->insertRow(row, [&] { arrayWorlds.insert(arrayWorlds.begin() + row, world); });
    showRow(row);
}

void WevelConfController::removeWorldAt(int row)
{
    model_->deleteRow(row, [&] { arrayWorlds.erase(arrayWorlds.begin() + row); });
    // The row that took its place, or the new last one, of those shown.
    showRow(model_->sourceRow(model_->nearestRow(row)));
}

void WevelConfController::replaceWorldAt(int row, const WorldRecord& world)
{
    model_->replaceRow(row, [&] { arrayWorlds[static_cast<std::size_t>(row)] = world; });
    showRow(row);
}

void WevelConfController::moveWorldAt(int from, int to)
{
    model_->moveRow(from, to, [&] {
        const auto at = [this](int row) { return arrayWorlds.begin() + row; };
        if (from < to)
            std::rotate(at(from), at(from + 1), at(to + 1));
        else
            std::rotate(at(to), at(from), at(from + 1));
    });
    showRow(to);
}

QString WevelConfController::worldLabel(const WorldRecord& world)
{
    const std::string_view name = world.value(WorldKey::World);
    if (name.empty())
        return tr("without a name");
    constexpr std::size_t kShown = 40;
    QString shown = toDisplay(name.substr(0, kShown));
    if (name.size() > kShown)
        shown += QChar(0x2026);
    // Quotation marks differ from one language to the next.
    return tr("“%1”").arg(shown);
}

void WevelConfController::endBySignal(int signalNumber)
{
    if (terminating_)
        return;
    // Whatever asks the user (a Save's question, the world editor, the folder
    // chooser) is closed unanswered, so that it writes nothing.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
    // Ended as Cancel ends it, with the status a shell gives a process that
    // a signal ended.
    terminate(128 + signalNumber);
}

// ---------------------------------------------------------------- World editor

void WevelConfController::setUpWorldEditor()
{
    editor_ = new WorldEditor(this);
    // The editor warns of what the client makes of the name among the other
    // worlds; the world edited is not another world.
    editor_->setNameCheck([this](const WorldRecord& world) {
        return wevel::nameWarnings(world, arrayWorlds, bAddWorld ? -1 : editorRow_);
    });
    connect(editor_, &WorldEditor::okClicked, this, &WevelConfController::onWorldOK);
    connect(editor_, &WorldEditor::cancelClicked, this, &WevelConfController::onWorldCancel);
    connect(editor_, &WorldEditor::browseFileClicked, this, &WevelConfController::browseForWorldFile);
}

void WevelConfController::addWorld()
{
    bAddWorld = true;
    editorRow_ = numberOfRowsInTableView();
    editor_->setWorld(WorldRecord(), WorldEditor::Mode::Add);
    runWorldEditor();
}

QString WevelConfController::loadNotesText() const
{
    QStringList lines;
    const auto fileName = [this](std::uint32_t file) {
        return file == 0 ? QStringLiteral("~/.wevelrc") : toDisplay(script_.loaded[file - 1].shown);
    };
    constexpr std::size_t kShown = 60;
    for (const wevel::LoadNote& n : script_.loadNotes) {
        const QString where = tr("line %1 of %2").arg(n.lineNumber).arg(fileName(n.line.file));
        QString file = markLineBreaks(toDisplay(std::string_view(n.file).substr(0, kShown)));
        if (n.file.size() > kShown)
            file += QChar(0x2026);
        switch (n.kind) {
        case wevel::LoadNote::Kind::Missing:
            lines << tr("%1 (loaded at %2) does not exist: the client says so and goes on without it.")
                         .arg(file, where);
            break;
        case wevel::LoadNote::Kind::Unreadable:
            lines << tr("%1 (loaded at %2) cannot be read (%3): its worlds are not shown.")
                         .arg(file, where, toDisplay(n.reason));
            break;
        case wevel::LoadNote::Kind::Loop:
            lines << tr("%1 (loaded at %2) loads itself round a loop: the client loads it again and again "
                        "until it gives up; its worlds are shown once.")
                         .arg(file, where);
            break;
        case wevel::LoadNote::Kind::Unfollowable:
            lines << tr("Worlds may also come from \"%1\" (%2), which wevelconf cannot read: it names its "
                        "file only when the client runs it.")
                         .arg(file, where);
            break;
        }
    }
    // A loaded file stops where a line of it is no command; the script goes on.
    for (const wevel::LoadedFile& file : script_.loaded) {
        if (!file.stop)
            continue;
        QString line = markLineBreaks(toDisplay(std::string_view(file.stop->text).substr(0, kShown)));
        if (file.stop->text.size() > kShown)
            line += QChar(0x2026);
        lines << tr("The client stops reading %1 at line %2, \"%3\", which is not a command; the rest of that "
                    "file takes no effect.")
                     .arg(toDisplay(file.shown))
                     .arg(file.stop->lineNumber)
                     .arg(line);
    }
    return lines.join(QLatin1Char('\n'));
}

void WevelConfController::duplicateWorld()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // A copy with every field, option and file, under a name no world has;
    // OK adds it after the original.
    bAddWorld = true;
    WorldRecord copy = arrayWorlds[static_cast<std::size_t>(row)];
    copy.set(WorldKey::World, unusedWorldName(copy.value(WorldKey::World)));
    // A world of its own: Save gives it a line of its own.
    copy.setSource(WorldRecord::kNoSource);
    // After the original, or, for a world of a file the user cannot change,
    // after that file's worlds: the copy goes into the script after the
    // line that loads the file, and the list shows it where the client will.
    editorRow_ = static_cast<int>(wevel::newWorldRow(script_, arrayWorlds, static_cast<std::size_t>(row)));
    editor_->setWorld(copy, WorldEditor::Mode::Duplicate);
    runWorldEditor();
}

void WevelConfController::editWorld()
{
    bAddWorld = false;
    const int row = selectedRow();
    if (row < 0)
        return;
    editorRow_ = row;
    // The user sees which world the editor is for.
    showRow(row);
    editor_->setWorld(arrayWorlds[static_cast<std::size_t>(row)], WorldEditor::Mode::Edit);
    if (isRowReadOnly(row))
        editor_->setReadOnly(tr("This world is defined in %1, which you cannot change (it belongs to another "
                                "user or to the system), so it is shown here, not edited. Duplicate… copies "
                                "it into ~/.wevelrc, where you can change the copy.")
                                 .arg(toDisplay(objectValueForTableColumn("Source", row))));
    runWorldEditor();
}

std::string WevelConfController::unusedWorldName(std::string_view name,
                                                 const std::vector<WorldRecord>& alsoTaken) const
{
    // "Name" becomes "Name-2", "Name-7" becomes "Name-8": the first such
    // name that no world has, in any letter case.
    std::string base(name.empty() ? std::string_view("world") : name);
    long next = 2;
    if (const std::size_t dash = base.rfind('-'); dash != std::string::npos && dash + 1 < base.size()
                                                  && dash + 10 > base.size()
                                                  && base.find_first_not_of("0123456789", dash + 1) == std::string::npos) {
        next = std::stol(base.substr(dash + 1)) + 1;
        base.resize(dash);
    }
    for (;; ++next) {
        const std::string candidate = base + '-' + std::to_string(next);
        const auto named = [&](const WorldRecord& w) {
            return wevel::equalsIgnoreCase(w.value(WorldKey::World), candidate);
        };
        const bool taken = std::any_of(arrayWorlds.begin(), arrayWorlds.end(), named)
                           || std::any_of(alsoTaken.begin(), alsoTaken.end(), named);
        if (!taken)
            return candidate;
    }
}

void WevelConfController::runWorldEditor()
{
    // Window-modal: only the editor takes input until OK or Cancel, and this
    // call returns only then.
    editor_->exec();
    // Give the keys back to the window (not every window manager does), so
    // Ctrl+S and Escape work at once, with the focus drawn on the worlds.
    showFocusAt(ui->tableWorlds);
}

void WevelConfController::browseForWorldFile()
{
    editor_->chooseFile(scriptFolderPath());
}

void WevelConfController::onWorldOK()
{
    if (editor_->isReadOnly()) {
        editor_->reject();
        return;
    }
    if (!editor_->check())
        return;
    const WorldRecord world = editor_->world();
    const int row = editorRow_;
    if (bAddWorld) {
        const QString text = editor_->mode() == WorldEditor::Mode::Duplicate
                                 ? tr("duplicate the world as %1").arg(worldLabel(world))
                                 : tr("add the world %1").arg(worldLabel(world));
        pushWorldChange(text, [this, row] { removeWorldAt(row); }, [this, row, world] { insertWorldAt(row, world); });
    } else if (row >= 0 && row < numberOfRowsInTableView()) {
        const WorldRecord before = arrayWorlds[static_cast<std::size_t>(row)];
        // OK without a change is no change.
        if (!(world == before))
            pushWorldChange(tr("edit the world %1").arg(worldLabel(world)),
                            [this, row, before] { replaceWorldAt(row, before); },
                            [this, row, world] { replaceWorldAt(row, world); });
    }
    editor_->accept();
}

void WevelConfController::onWorldCancel()
{
    editor_->reject();
}
