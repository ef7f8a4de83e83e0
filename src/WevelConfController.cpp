#include "WevelConfController.h"

#include "AtomicFile.h"
#include "ByteLineEdit.h"
#include "ByteText.h"
#include "MessageLabel.h"
#include "ScriptReader.h"
#include "PopupAccessible.h"
#include "ScriptWriter.h"
#include "WorldEditor.h"
#include "WorldFilter.h"
#include "SessionWords.h"
#include "SettingsPanel.h"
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
#include <QFile>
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
    settings_ = new SettingsPanel(ui->scrollSettingsContents);
    session_.setObserver(this);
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
                    moveWorld(from, to, wevel::SessionStep::Origin::Drag);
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
    session_.setObserver(nullptr);
}

void WevelConfController::init()
{
    bAddWorld = false;
}

int WevelConfController::numberOfRowsInTableView() const
{
    return static_cast<int>(session_.worlds().size());
}

std::string_view WevelConfController::objectValueForTableColumn(std::string_view identifier,
                                                                int rowIndex) const
{
    if (identifier == "Source")
        return session_.fileOf(static_cast<std::size_t>(rowIndex));
    const auto key = wevel::worldKeyFromName(identifier);
    if (!key)
        return {};
    return session_.worlds()[static_cast<std::size_t>(rowIndex)].value(*key);
}

bool WevelConfController::isRowReadOnly(int rowIndex) const
{
    return session_.isReadOnly(static_cast<std::size_t>(rowIndex));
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
}

// ---------------------------------------------------------------- Reading

void WevelConfController::awakeFromNib()
{
    // The template a first Save makes the script from.
    QFile templateFile(QStringLiteral(":/template.wevelrc"));
    if (templateFile.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = templateFile.readAll();
        session_.setTemplate(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    // A missing script reads as an empty one: the window opens with the
    // client's defaults. An unreadable one does too, but the user is told.
    const auto problem = session_.openScript(scriptPath());
    removeLeftovers();
    showSession();
    if (problem && stopLineMessage().isEmpty())
        showStatus(SessionWords::openProblem(*problem, scriptPath()));
}

void WevelConfController::showSession()
{
    // The first run: nothing to read, and the user should know that Save
    // makes the script rather than changes one.
    ui->labelScriptNote->setVisible(session_.scriptMissing());
    if (session_.scriptMissing())
        ui->labelScriptNote->setText(SessionWords::firstRun());
    settings_->showAll(session_.settings());
    // Where each world is defined matters only when some come from elsewhere.
    ui->tableWorlds->setColumnHidden(
        static_cast<int>(std::find(WorldTableModel::kColumnIdentifiers.begin(),
                                   WorldTableModel::kColumnIdentifiers.end(), "Source")
                         - WorldTableModel::kColumnIdentifiers.begin()),
        session_.document().loaded.empty());
    model_->reloadData();
    // What stops the client, and the loads it cannot follow, stand while the
    // script is as read.
    if (const QString standing = stopLineMessage(); !standing.isEmpty())
        showStatus(standing);
    updateUndoActions();
}

QString WevelConfController::stopLineMessage() const
{
    return SessionWords::standingMessage(session_.document());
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
    actionUndo_ = new QAction(tr("Undo"), this);
    actionUndo_->setObjectName(QStringLiteral("actionUndo"));
    actionUndo_->setShortcuts(keysFor(QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence::Undo));
    actionUndo_->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    actionUndo_->setIconText(tr("&Undo"));
    connect(actionUndo_, &QAction::triggered, this, [this] { session_.undo(); });
    actionRedo_ = new QAction(tr("Redo"), this);
    actionRedo_->setObjectName(QStringLiteral("actionRedo"));
    actionRedo_->setShortcuts(keysFor(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo));
    actionRedo_->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    actionRedo_->setIconText(tr("Red&o"));
    connect(actionRedo_, &QAction::triggered, this, [this] { session_.redo(); });
    addActions({actionUndo_, actionRedo_});
    ui->buttonUndo->setDefaultAction(actionUndo_);
    ui->buttonRedo->setDefaultAction(actionRedo_);
    updateUndoActions();

    // A field would undo its own typing on Ctrl+Z; the window's undo takes
    // the key in every field of the window (the filter too), so one key
    // undoes every kind of change wherever the focus is. A field's own undo
    // stays on its context menu.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        if (field->window() == this)
            field->installEventFilter(this);

    // From here on, every change of a setting is the user's.
    settings_->onEdited([this](wevel::SettingKey key, const std::string& value) { session_.setSetting(key, value); });
}

void WevelConfController::updateUndoActions()
{
    if (!actionUndo_)
        return;
    // The tool tips say what the keys would undo or redo.
    const auto tip = [](QAction* action, const wevel::SessionStep* step, const QString& doing, const QString& nothing) {
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        action->setEnabled(step != nullptr);
        action->setToolTip(step ? QStringLiteral("%1 (%2)").arg(doing.arg(SessionWords::stepText(*step)), key) : nothing);
    };
    tip(actionUndo_, session_.undoStep(), tr("Undo: %1"), tr("Nothing to undo"));
    tip(actionRedo_, session_.redoStep(), tr("Redo: %1"), tr("Nothing to redo"));
    setWindowModified(!session_.isClean());
}

void WevelConfController::settingChanged(wevel::SettingKey key)
{
    settings_->show(key, session_.settings()[key]);
}

void WevelConfController::worldInserted(std::size_t row, const std::function<void()>& apply)
{
    model_->insertRow(static_cast<int>(row), apply);
    showRow(static_cast<int>(row));
}

void WevelConfController::worldRemoved(std::size_t row, const std::function<void()>& apply)
{
    model_->deleteRow(static_cast<int>(row), apply);
    // The row that took its place, or the new last one, of those shown.
    showRow(model_->sourceRow(model_->nearestRow(static_cast<int>(row))));
}

void WevelConfController::worldReplaced(std::size_t row, const std::function<void()>& apply)
{
    model_->replaceRow(static_cast<int>(row), apply);
    showRow(static_cast<int>(row));
}

void WevelConfController::worldMoved(std::size_t from, std::size_t to, const std::function<void()>& apply)
{
    model_->moveRow(static_cast<int>(from), static_cast<int>(to), apply);
    showRow(static_cast<int>(to));
}

void WevelConfController::historyChanged()
{
    updateUndoActions();
    // Any change or undo may put right what a message is about.
    recheckStatus();
}

void WevelConfController::sessionReset()
{
    showStatus({});
    showSession();
    showRow(0);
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
    if (event->type() == QEvent::ShortcutOverride && actionUndo_ && qobject_cast<QLineEdit*>(watched)) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : {actionUndo_, actionRedo_})
            if (action->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
    }
    return QMainWindow::eventFilter(watched, event);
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
        return wevel::nameWarnings(world, session_.worlds(), bAddWorld ? -1 : editorRow_);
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

void WevelConfController::duplicateWorld()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // A copy with every field, option and file, under a name no world has;
    // OK adds it after the original.
    bAddWorld = true;
    WorldRecord copy = session_.worlds()[static_cast<std::size_t>(row)];
    copy.set(WorldKey::World, unusedWorldName(copy.value(WorldKey::World)));
    // A world of its own: Save gives it a line of its own.
    copy.setSource(WorldRecord::kNoSource);
    // After the original, or, for a world of a file the user cannot change,
    // after that file's worlds: the copy goes into the script after the
    // line that loads the file, and the list shows it where the client will.
    editorRow_ = static_cast<int>(session_.rowForNewWorldAfter(static_cast<std::size_t>(row)));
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
    editor_->setWorld(session_.worlds()[static_cast<std::size_t>(row)], WorldEditor::Mode::Edit);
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
        const bool taken = std::any_of(session_.worlds().begin(), session_.worlds().end(), named)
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
    const auto row = static_cast<std::size_t>(editorRow_);
    if (bAddWorld)
        session_.addWorld(row, world,
                          editor_->mode() == WorldEditor::Mode::Duplicate ? wevel::SessionStep::Origin::Duplicate
                                                                          : wevel::SessionStep::Origin::Editor);
    else
        session_.editWorld(row, world); // OK without a change is no change
    editor_->accept();
}

void WevelConfController::onWorldCancel()
{
    editor_->reject();
}
