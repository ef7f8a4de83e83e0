#include "WevelConfController.h"

#include "AtomicFile.h"
#include "ByteText.h"
#include "FolderField.h"
#include "FieldAccessible.h"
#include "FieldEventFilter.h"
#include "MessageLabel.h"
#include "PopupAccessible.h"
#include "ScriptReader.h"
#include "SessionWords.h"
#include "SettingsPanel.h"
#include "UndoActions.h"
#include "WheelGuard.h"
#include "WindowFit.h"
#include "WindowQuestions.h"
#include "WorldEditor.h"
#include "WorldListPanel.h"
#include "WorldLineCheck.h"
#include "WorldNameCheck.h"
#include "ui_WevelConfWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QScrollArea>
#include <algorithm>

using ByteText::toDisplay;
using wevel::WorldRecord;

// ---------------------------------------------------------------- State and table

WevelConfController::WevelConfController(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::WevelConfWindow>())
{
    // The template is compiled into a static library, whose resources must
    // be registered by hand.
    Q_INIT_RESOURCE(wevelconf);
    // Before any widget is asked about: Qt keeps the first interface made.
    static const bool interfacesMade = (QAccessible::installFactory(&PopupAccessible::create),
                                        QAccessible::installFactory(&FieldAccessible::create), true);
    Q_UNUSED(interfacesMade);
    FieldEventFilter::install();
    init();
    ui->setupUi(this);
    settings_ = new SettingsPanel(ui->scrollSettingsContents);
    folder_ = std::make_unique<FolderField>(ui->textScriptFolder, ui->labelFolderWarning);
    session_.setObserver(this);
    model_ = new WorldTableModel(*this, this);
    ui->tableWorlds->setModel(model_);
    list_ = new WorldListPanel(session_, ui->tableWorlds, model_, ui->textFilter, ui->labelFilterCount, this);
    connect(ui->actionFilter, &QAction::triggered, list_, &WorldListPanel::focusFilter);
    connect(list_, &WorldListPanel::editRequested, this, &WevelConfController::editWorld);
    connect(list_, &WorldListPanel::nothingPasted, this, [this] {
        showStatus(tr("Nothing pasted: the clipboard holds no world line the client would read, such as "
                      "\"/addworld Name host.example.org 4000\"."),
                   ui->tableWorlds, [this, before = session_.changeCount()] { return session_.changeCount() == before; });
    });
    // Keys the layout cannot express: Delete and Ctrl+Up/Down act on the
    // table only, so they still edit text in the fields; Insert adds like Ctrl+N.
    ui->tableWorlds->addActions({ui->actionDeleteWorld, ui->actionMoveUp, ui->actionMoveDown});
    ui->actionAddWorld->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_Insert)});
    list_->setMenuActions({ui->actionDuplicateWorld, ui->actionDeleteWorld}, {ui->actionMoveUp, ui->actionMoveDown});
    list_->setWorldControls({{ui->actionDuplicateWorld, ui->buttonEditWorld, ui->buttonDuplicateWorld},
                             {ui->actionDeleteWorld, ui->buttonDeleteWorld},
                             {ui->actionMoveUp, ui->buttonMoveUp},
                             {ui->actionMoveDown, ui->buttonMoveDown}});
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
            [this](int from, int to) { moveWorld(from, to, wevel::SessionStep::Origin::Drag); });
    // A message about the folder or a world goes as soon as what it is
    // about is put right, by typing or by an undo.
    connect(ui->textScriptFolder, &QLineEdit::textChanged, this, &WevelConfController::recheckStatus);
    connect(ui->textScriptFolder, &QLineEdit::textChanged, this, [this] { folder_->updateWarning(isVisible()); });
    connect(model_, &QAbstractItemModel::dataChanged, this, &WevelConfController::recheckStatus);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &WevelConfController::recheckStatus);
    connect(model_, &QAbstractItemModel::modelReset, this, &WevelConfController::recheckStatus);
    // The wheel scrolls the window; it changes a pop-up only once the
    // pop-up has the focus.
    WheelGuard::guard(this);
    fit_ = std::make_unique<WindowFit>(this, ui->scrollSettings, ui->tableWorlds);
    fit_->fitTableColumns();
    ui->textStatus->hide();
    // The note of changes said aloud, under the message of problems.
    announcement_ = new MessageLabel(ui->textStatus->parentWidget());
    announcement_->setObjectName(QStringLiteral("labelAnnouncement"));
    announcement_->setTone(MessageLabel::Tone::Note);
    announcement_->setAccessibleName(tr("Last change"));
    for (QBoxLayout* layout : findChildren<QBoxLayout*>())
        if (const int at = layout->indexOf(ui->textStatus); at >= 0) {
            layout->insertWidget(at + 1, announcement_);
            break;
        }
    announcement_->setMessage({});
    // The keys start on the worlds, unless reading the script has something
    // to say first.
    ui->tableWorlds->setFocus();
    awakeFromNib();
    folder_->updateWarning(false);
    undo_ = new UndoActions(session_, this);
    ui->buttonUndo->setDefaultAction(undo_->undo());
    ui->buttonRedo->setDefaultAction(undo_->redo());
    connect(undo_, &UndoActions::stepAnnounced, this, &WevelConfController::announce);
    updateUndoActions();
    // From here on, every change of a setting is the user's.
    settings_->onEdited([this](wevel::SettingKey key, const std::string& value) { session_.setSetting(key, value); });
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

std::vector<std::string> WevelConfController::rowProblems(int rowIndex) const
{
    std::vector<std::string> problems;
    for (wevel::RefusedWorld& refused : wevel::refusedWorlds({session_.worlds()[static_cast<std::size_t>(rowIndex)]}))
        for (wevel::ClientWarning& warning : refused.warnings)
            problems.push_back(std::move(warning.text));
    return problems;
}

bool WevelConfController::startWorldUncertain() const
{
    return wevel::startWorldUncertain(session_.document());
}

std::string WevelConfController::scriptPath()
{
    return wevel::expandTilde("~/.wevelrc");
}

int WevelConfController::selectedRow() const
{
    return list_->selectedRow();
}

void WevelConfController::showRow(int row)
{
    list_->showRow(row);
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
    // A Save of several files that was stopped midway is finished before
    // anything is read, so that the window shows the files whole.
    const QString finished = SessionWords::interruptedSave(wevel::finishInterruptedSave(scriptPath()));
    const auto problem = session_.openScript(scriptPath());
    removeLeftovers();
    showSession();
    if (problem && stopLineMessage().isEmpty())
        showStatus(SessionWords::openProblem(*problem, scriptPath()));
    else if (!finished.isEmpty())
        showStatus(finished);
    // Worlds the client cannot connect to are said at each start until
    // mended; the keys stay on the worlds.
    else if (const QString refused = SessionWords::refusedWorlds(session_.worlds());
             !refused.isEmpty() && stopLineMessage().isEmpty())
        showStatus(refused, ui->tableWorlds,
                   [this] { return !SessionWords::refusedWorlds(session_.worlds()).isEmpty(); });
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

// ---------------------------------------------------------------- The session's changes

void WevelConfController::updateUndoActions()
{
    if (!undo_)
        return;
    undo_->update();
    setWindowModified(!session_.isClean());
}

void WevelConfController::settingChanged(wevel::SettingKey key)
{
    settings_->show(key, session_.settings()[key]);
    // Triggers written for one matching style may not be patterns of another:
    // the lines the client would refuse are named before Save, while that
    // style stays chosen.
    if (key == wevel::SettingKey::Matching) {
        const std::string style = session_.settings()[key];
        if (const QString refused = SessionWords::refusedPatterns(session_.document(), style); !refused.isEmpty())
            showStatus(refused, settings_->control(key),
                       [this, style] { return session_.settings()[wevel::SettingKey::Matching] == style; });
    }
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

void WevelConfController::announce(const QString& words)
{
    announcement_->setMessage(words);
    if (!words.isEmpty())
        announcement_->announce();
}

void WevelConfController::historyChanged()
{
    // A note of the last change is about that change only.
    if (announcement_)
        announcement_->setMessage({});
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
        QMetaObject::invokeMethod(this, [this] { fit_->fitSettingsHeight(); }, Qt::QueuedConnection);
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
    // The desktop session ended, or the link to the display dropped: what
    // the user has not saved is kept for the next start.
    keepUnsaved();
    // Ended as Cancel ends it, with the status a shell gives a process that
    // a signal ended.
    terminate(128 + signalNumber);
}

// ---------------------------------------------------------------- World editor

WorldEditor* WevelConfController::worldEditor()
{
    if (editor_)
        return editor_;
    editor_ = new WorldEditor(this);
    // The editor warns of what the client makes of the name among the other
    // worlds; the world edited is not another world.
    editor_->setNameCheck([this](const WorldRecord& world) {
        return wevel::nameWarnings(world, session_.worlds(), bAddWorld ? -1 : editorRow_);
    });
    connect(editor_, &WorldEditor::okClicked, this, &WevelConfController::onWorldOK);
    connect(editor_, &WorldEditor::cancelClicked, this, &WevelConfController::onWorldCancel);
    connect(editor_, &WorldEditor::browseFileClicked, this, &WevelConfController::browseForWorldFile);
    return editor_;
}

void WevelConfController::addWorld()
{
    bAddWorld = true;
    editorRow_ = numberOfRowsInTableView();
    worldEditor()->setWorld(WorldRecord(), WorldEditor::Mode::Add);
    editor_->setStoredIn(toDisplay(session_.fileOfNewWorld(static_cast<std::size_t>(editorRow_))));
    runWorldEditor();
}

void WevelConfController::addWorldFromLink(const wevel::WorldLink& link)
{
    std::string name = wevel::worldNameFromHost(link.host);
    for (const WorldRecord& world : session_.worlds())
        if (wevel::equalsIgnoreCase(world.value(wevel::WorldKey::World), name)) {
            name = session_.unusedWorldName(name);
            break;
        }
    bAddWorld = true;
    editorRow_ = numberOfRowsInTableView();
    worldEditor()->setWorld(wevel::worldFromLink(link, name), WorldEditor::Mode::Add);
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
    const WorldRecord copy = session_.duplicateOf(static_cast<std::size_t>(row));
    // After the original, or, for a world of a file the user cannot change,
    // after that file's worlds: the copy goes into the script after the
    // line that loads the file, and the list shows it where the client will.
    editorRow_ = static_cast<int>(session_.rowForNewWorldAfter(static_cast<std::size_t>(row)));
    worldEditor()->setWorld(copy, WorldEditor::Mode::Duplicate);
    editor_->setStoredIn(toDisplay(session_.fileOfNewWorld(static_cast<std::size_t>(editorRow_))));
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
    worldEditor()->setWorld(session_.worlds()[static_cast<std::size_t>(row)], WorldEditor::Mode::Edit);
    editor_->setStoredIn(toDisplay(session_.fileOf(static_cast<std::size_t>(row))));
    if (isRowReadOnly(row))
        editor_->setReadOnly(tr("This world is defined in %1, which you cannot change (it belongs to another "
                                "user or to the system), so it is shown here, not edited. Duplicate… copies "
                                "it into ~/.wevelrc, where you can change the copy.")
                                 .arg(toDisplay(objectValueForTableColumn("Source", row))));
    runWorldEditor();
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
    if (editor_)
        editor_->chooseFile(folder_->path());
}

void WevelConfController::onWorldOK()
{
    if (!editor_)
        return;
    if (editor_->isReadOnly()) {
        editor_->reject();
        return;
    }
    if (!editor_->check())
        return;
    const WorldRecord world = editor_->world();
    const auto row = static_cast<std::size_t>(editorRow_);
    // The list never holds two worlds the client holds as one: a name
    // another world has, in any letter case, replaces that world, or the
    // user chooses another name (the default).
    const std::optional<std::size_t> self = bAddWorld ? std::nullopt : std::optional<std::size_t>(row);
    if (const std::optional<std::size_t> twin = session_.twinOf(world.value(wevel::WorldKey::World), self)) {
        const std::string_view file = session_.isReadOnly(*twin) ? session_.fileOf(*twin) : std::string_view();
        WindowQuestions questions(editor_, scriptPath(), [this] { return terminating_; });
        const int answer = questions.ask(
            SessionWords::caseTwin(session_.worlds()[*twin], session_.redefinitionOf(*twin, world), file));
        if (answer != 0 || !file.empty()) {
            editor_->chooseAnotherName();
            return;
        }
        session_.redefineWorld(*twin, world, self);
        editor_->accept();
        return;
    }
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
    if (editor_)
        editor_->reject();
}

