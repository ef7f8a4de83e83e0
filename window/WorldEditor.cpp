#include "WorldEditor.h"

#include "ByteLineEdit.h"
#include "ByteText.h"
#include "ConnectionTest.h"
#include "FallbackIcons.h"
#include "FieldEventFilter.h"
#include "ScriptDocument.h"
#include "WheelGuard.h"
#include "WorldLineCheck.h"
#include "ui_WorldEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <utility>

using ByteText::fromDisplay;
using ByteText::markLineBreaks;
using ByteText::toDisplay;
using wevel::WorldKey;
using wevel::WorldRecord;

WorldEditor::WorldEditor(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::WorldEditor>())
{
    // What is typed in a password field reaches assistive technology masked,
    // whoever opens the editor.
    FieldEventFilter::install();
    ui->setupUi(this);

    // The type is bytes like every other field. It is stored as typed:
    // without a completer the type box neither completes inline nor, on
    // Return, swaps "TINY" for its listed "tiny".
    textType_ = new ByteLineEdit(ui->comboType);
    textType_->setPalette(ui->comboType->palette());
    ui->comboType->setLineEdit(textType_);
    ui->comboType->setCompleter(nullptr);
    fillTypes();
    // The type box's line edit takes the focus; it is made here, so it is
    // named here.
    textType_->setAccessibleName(tr("Type"));
    textType_->setToolTip(ui->comboType->toolTip());

    // The eye on the password field shows the password in clear while it
    // is on, in both fields, so they can be compared.
    actionShowPassword_ = new QAction(this);
    actionShowPassword_->setObjectName(QStringLiteral("actionShowPassword"));
    actionShowPassword_->setCheckable(true);
    actionShowPassword_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    actionShowPassword_->setShortcutContext(Qt::WindowShortcut);
    ui->textPassword->addAction(actionShowPassword_, QLineEdit::TrailingPosition);
    addAction(actionShowPassword_);
    connect(actionShowPassword_, &QAction::toggled, this, &WorldEditor::showPassword);
    // Tab brings a field it reaches into view, but Alt and a letter does
    // not: at a large scale the focus would go to a field out of sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && ui->scrollWorldFieldsContents->isAncestorOf(now))
            ui->scrollWorldFields->ensureWidgetVisible(now);
    });

    // Every field of text is a byte-exact field, the type box's included:
    // a field added to the form is warned about and fitted without a word here.
    for (ByteLineEdit* field : findChildren<ByteLineEdit*>()) {
        connect(field, &QLineEdit::textChanged, this, &WorldEditor::updateWarning);
        field->installEventFilter(this);
    }
    WheelGuard::guard(this);
    for (QCheckBox* box : {ui->checkSecure, ui->checkDirect, ui->checkEcho})
        connect(box, &QCheckBox::toggled, this, &WorldEditor::updateWarning);

    connect(ui->buttonWorldOK, &QPushButton::clicked, this, &WorldEditor::okClicked);
    connect(ui->buttonWorldCancel, &QPushButton::clicked, this, &WorldEditor::cancelClicked);
    connect(ui->buttonBrowseFile, &QPushButton::clicked, this, &WorldEditor::browseFileClicked);

    connectionTest_ = new ConnectionTest(this);
    connectionTest_->setObjectName(QStringLiteral("connectionTest"));
    ui->labelConnectionTest->hide();
    connect(ui->buttonTestConnection, &QPushButton::clicked, this, &WorldEditor::toggleConnectionTest);
    connect(connectionTest_, &ConnectionTest::finished, this, [this](const ConnectionTest::Result& result) {
        showConnectionResult(tr("%1, port %2: %3")
                                 .arg(markLineBreaks(toDisplay(ui->textHost->bytes())),
                                      markLineBreaks(toDisplay(ui->textPort->bytes())), ConnectionTest::describe(result)));
    });
    // A result is about the host, the port and the secure option it was
    // found with: changing any of them makes it stale.
    for (ByteLineEdit* field : {ui->textHost, ui->textPort})
        connect(field, &QLineEdit::textChanged, this, &WorldEditor::dropConnectionTest);
    connect(ui->checkSecure, &QCheckBox::toggled, this, &WorldEditor::dropConnectionTest);
}

WorldEditor::~WorldEditor() = default;

void WorldEditor::fillTypes()
{
    // The client's own types, by its own names (stored as they are), each
    // with a line on what it is for; any other text may be typed.
    const std::pair<const char*, QString> types[] = {
        {"tiny", tr("TinyMUD-like worlds (MUSH, MUCK, MOO): logs in with \"connect character password\"")},
        {"tiny.mush", tr("a TinyMUSH world: logs in as tiny does")},
        {"tiny.muck", tr("a TinyMUCK world: logs in as tiny does")},
        {"lp", tr("LP and Diku worlds: sends the character and the password on lines of their own, and shows "
                  "prompts that end without a line break")},
        {"lpp", tr("LP worlds that mark the end of their prompts: logs in as lp does")},
        {"diku", tr("Diku worlds: logs in as lp does")},
        {"telnet", tr("a plain telnet service: no login by the client, telnet options answered")},
    };
    auto* model = new QStandardItemModel(0, 2, ui->comboType);
    // Hidden on screen, the headers still name the columns to a screen reader.
    model->setHorizontalHeaderLabels({tr("Type"), tr("What it is for")});
    for (const auto& [type, line] : types) {
        auto* name = new QStandardItem(QString::fromLatin1(type));
        auto* about = new QStandardItem(line);
        name->setToolTip(line);
        about->setToolTip(line);
        model->appendRow({name, about});
    }
    // The list shows both columns; the box, the type alone.
    auto* list = new QTreeView(ui->comboType);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setAllColumnsShowFocus(true);
    list->setAccessibleName(tr("World types"));
    ui->comboType->setModel(model);
    ui->comboType->setView(list);
    ui->comboType->setModelColumn(0);
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wide enough to show every line whole (the popup is otherwise only as
    // wide as the box).
    int typeWidth = 0;
    int lineWidth = 0;
    for (const auto& [type, line] : types) {
        typeWidth = std::max(typeWidth, list->fontMetrics().horizontalAdvance(QString::fromLatin1(type)));
        lineWidth = std::max(lineWidth, list->fontMetrics().horizontalAdvance(line));
    }
    // Never wider than about sixty characters: the longest line is cut
    // short with an ellipsis, and its tool tip says it whole.
    const int most = 60 * list->fontMetrics().averageCharWidth();
    list->setMinimumWidth(std::min(most, typeWidth + lineWidth + 6 * list->fontMetrics().averageCharWidth())
                          + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    list->setTextElideMode(Qt::ElideRight);
}

void WorldEditor::setNameCheck(NameCheck check)
{
    nameCheck_ = std::move(check);
}

void WorldEditor::setReadOnly(const QString& reason)
{
    readOnly_ = !reason.isEmpty();
    for (ByteLineEdit* field : findChildren<ByteLineEdit*>())
        field->setReadOnly(readOnly_);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->comboType, ui->checkSecure, ui->checkDirect, ui->checkEcho,
                                                      ui->buttonBrowseFile, ui->buttonWorldOK})
        w->setEnabled(!readOnly_);
    // The fields stay readable and reachable by Tab; Return, Escape or
    // Cancel closes. (Making one button the default takes it from the other.)
    ui->buttonWorldOK->setDefault(!readOnly_);
    ui->buttonWorldCancel->setDefault(readOnly_);
    if (readOnly_) {
        ui->labelWorldError->setMessage(reason);
        ui->textWorldName->setFocus();
        setWindowTitle(tr("World (Read-Only)"));
    }
}

void WorldEditor::setWorld(const WorldRecord& base, Mode mode)
{
    dropConnectionTest();
    setReadOnly({});
    mode_ = mode;
    if (mode == Mode::Add)
        base_.reset();
    else
        base_ = base;
    fill(base);

    ui->labelWorldError->setMessage({});
    errorField_ = nullptr;
    errorStands_ = {};
    warning_.clear();
    // A world read or copied has been filled in before: what the client
    // would make of it is said at once. A new one warns field by field.
    left_.clear();
    if (mode != Mode::Add)
        for (const ByteLineEdit* field : findChildren<ByteLineEdit*>())
            left_.insert(field);
    // The password is hidden again whenever the editor opens. (The icon is
    // drawn only now, when it is first needed, not at start-up.)
    setPasswordShown(false);
    updateWarning();
    setWindowTitle(mode == Mode::Edit ? tr("Edit World") : mode == Mode::Duplicate ? tr("Duplicate World")
                                                                                  : tr("Add World"));
    fitToContents();
    opened_ = world();
    ui->comboType->setFocus();
    // A duplicate differs from its original mostly in its name: it is ready to be typed over.
    if (mode == Mode::Duplicate) {
        ui->textWorldName->setFocus();
        ui->textWorldName->selectAll();
    }
}

void WorldEditor::fill(const WorldRecord& world)
{
    textType_->showBytes(world.value(WorldKey::Type));
    ui->textWorldName->showBytes(world.value(WorldKey::World));
    ui->textCharacter->showBytes(world.value(WorldKey::Character));
    ui->textPassword->showBytes(world.value(WorldKey::Pass));
    ui->textConfPass->showBytes(world.value(WorldKey::Pass));
    ui->textHost->showBytes(world.value(WorldKey::Host));
    ui->textPort->showBytes(world.value(WorldKey::Port));
    baseOptions_ = wevel::readWorldOptions(world.value(WorldKey::UseProxy));
    ui->checkSecure->setChecked(baseOptions_.secure);
    ui->checkDirect->setChecked(baseOptions_.direct);
    ui->checkEcho->setChecked(baseOptions_.echo);
    ui->textLocalAddress->showBytes(baseOptions_.localAddress);
    ui->textFile->showBytes(world.value(WorldKey::UseFile));
}

void WorldEditor::setPasswordShown(bool shown)
{
    actionShowPassword_->setChecked(shown);
    showPassword(shown);
}

void WorldEditor::showPassword(bool shown)
{
    const QLineEdit::EchoMode mode = shown ? QLineEdit::Normal : QLineEdit::Password;
    ui->textPassword->setEchoMode(mode);
    ui->textConfPass->setEchoMode(mode);
    actionShowPassword_->setIcon(shown ? FallbackIcons::passwordHidden() : FallbackIcons::passwordShown());
    actionShowPassword_->setText(shown ? tr("Hide the password") : tr("Show the password"));
    actionShowPassword_->setToolTip(
        tr("%1 (%2)").arg(actionShowPassword_->text(), actionShowPassword_->shortcut().toString(QKeySequence::NativeText)));
}

void WorldEditor::setStoredIn(const QString& file)
{
    ui->labelPasswordNote->setText(
        tr("Passwords are stored in clear in %1: keep it readable by you alone.").arg(markLineBreaks(file)));
}

void WorldEditor::chooseAnotherName()
{
    ui->scrollWorldFields->ensureWidgetVisible(ui->textWorldName);
    ui->textWorldName->setFocus(Qt::OtherFocusReason);
    ui->textWorldName->selectAll();
}

void WorldEditor::chooseFile(const QString& scriptFolder)
{
    const QDir scriptDir(scriptFolder.isEmpty() ? QDir::homePath() : scriptFolder);
    const bool inScriptFolder = !scriptFolder.isEmpty();
    auto* chooser = new QFileDialog(this, tr("Choose the file to load"), scriptDir.absolutePath());
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setWindowModality(Qt::WindowModal);
    connect(chooser, &QFileDialog::fileSelected, this, [this, scriptDir, inScriptFolder](const QString& file) {
        if (file.contains(QLatin1Char('\n')) || file.contains(QLatin1Char('\r')) || file.contains(QLatin1Char(' '))
            || file.contains(QLatin1Char('\t')) || file.contains(QChar::ReplacementCharacter)) {
            showError(tr("The file \"%1\" was not taken: a file name in a world's line cannot contain "
                         "spaces or line breaks, and must be valid UTF-8. Rename the file, or choose another.")
                          .arg(markLineBreaks(file)),
                      ui->buttonBrowseFile);
            // It stands until a file is named some other way.
            errorStands_ = [this, shown = ui->textFile->text()] { return ui->textFile->text() == shown; };
            return;
        }
        const QString relative = scriptDir.relativeFilePath(file);
        ui->textFile->setText(inScriptFolder && !relative.startsWith(QLatin1String("..")) ? relative : file);
    });
    chooser->open();
}

WorldRecord WorldEditor::world() const
{
    const WorldRecord entered = wevel::makeEditorWorld(
        textType_->bytes(), ui->textWorldName->bytes(),
        ui->textCharacter->bytes(), ui->textPassword->bytes(), ui->textHost->bytes(), ui->textPort->bytes());
    wevel::WorldOptions options;
    options.secure = ui->checkSecure->isChecked();
    options.direct = ui->checkDirect->isChecked();
    options.echo = ui->checkEcho->isChecked();
    options.localAddress = ui->textLocalAddress->bytes();
    const std::string file = ui->textFile->bytes();

    return wevel::editedWorld(base_, baseOptions_, entered, options, file);
}

bool WorldEditor::check()
{
    // Pressing OK is having seen every field: all their warnings show.
    for (const ByteLineEdit* field : findChildren<ByteLineEdit*>())
        left_.insert(field);
    const std::optional<Problem> found = problem();
    if (!found) {
        updateWarning();
        return true;
    }
    showError(found->message, found->field);
    // It stands while the same problem does; fixed, or another one, it goes.
    errorStands_ = [this, message = found->message] {
        const std::optional<Problem> now = problem();
        return now && now->message == message;
    };
    return false;
}

std::optional<WorldEditor::Problem> WorldEditor::problem() const
{
    if (ui->textPassword->text() != ui->textConfPass->text())
        return Problem{tr("The two passwords differ. Type the same password in both fields."), ui->textConfPass};
    // The local address and the file are one word each of the world's line.
    wevel::WorldOptions address;
    address.localAddress = ui->textLocalAddress->bytes();
    if (const auto found = wevel::worldOptionsProblem(address, {}))
        return Problem{toDisplay(*found), ui->textLocalAddress};
    if (const auto found = wevel::worldOptionsProblem({}, ui->textFile->bytes()))
        return Problem{toDisplay(*found), ui->textFile};
    // Checked as it will be saved, with the flags and file it keeps.
    WorldKey at = WorldKey::World;
    if (const auto found = wevel::worldEntryProblem(world(), &at))
        return Problem{markLineBreaks(QString::fromStdString(*found)), fieldFor(at)};
    return std::nullopt;
}

QLineEdit* WorldEditor::fieldFor(WorldKey key) const
{
    switch (key) {
    case WorldKey::Type: return textType_;
    case WorldKey::World: return ui->textWorldName;
    case WorldKey::Character: return ui->textCharacter;
    case WorldKey::Pass: return ui->textPassword;
    case WorldKey::Host: return ui->textHost;
    case WorldKey::Port: return ui->textPort;
    case WorldKey::UseFile: return ui->textFile;
    default: return nullptr;
    }
}

void WorldEditor::updateWarning()
{
    // An error goes the moment its problem does.
    if (errorField_ && errorStands_ && !errorStands_()) {
        ui->labelWorldError->setMessage({});
        errorField_ = nullptr;
        errorStands_ = {};
    }
    const WorldRecord world = this->world();
    // An empty form is not yet wrong: it warns once something is typed.
    bool untouched = true;
    for (WorldKey key : {WorldKey::Type, WorldKey::World, WorldKey::Character, WorldKey::Pass,
                         WorldKey::Host, WorldKey::Port})
        untouched = untouched && world.value(key).empty();
    untouched = untouched && ui->textConfPass->text().isEmpty();

    // Each field is described by the error and the warnings about it, so a
    // screen reader says what is wrong when the focus reaches it.
    QHash<QWidget*, QStringList> about;
    if (errorField_)
        about[errorField_] << ui->labelWorldError->text();
    QStringList lines;
    if (!untouched) {
        for (const wevel::ClientWarning& warning : wevel::clientWarnings(world)) {
            if (std::none_of(warning.fields.begin(), warning.fields.end(),
                             [this](WorldKey key) { return left_.contains(fieldFor(key)); }))
                continue;
            lines << markLineBreaks(toDisplay(warning.text));
            for (WorldKey key : warning.fields)
                about[fieldFor(key)] << lines.last();
        }
        // What the client makes of the name among the other worlds.
        if (nameCheck_ && left_.contains(ui->textWorldName))
            for (const std::string& warning : nameCheck_(world)) {
                lines << markLineBreaks(toDisplay(warning));
                about[ui->textWorldName] << lines.last();
            }
    }
    for (QLineEdit* field : {textType_, ui->textWorldName, ui->textCharacter, ui->textPassword, ui->textConfPass,
                             ui->textHost, ui->textPort})
        field->setAccessibleDescription(about.value(field).join(QLatin1Char(' ')));

    // Where the password goes matters only once there is one.
    ui->labelPasswordNote->setVisible(!ui->textPassword->text().isEmpty());

    const QString text = lines.join(QLatin1Char(' '));
    ui->labelWorldWarning->setMessage(text);
    // A new warning is announced as it appears, not again at each key.
    if (text != warning_) {
        warning_ = text;
        if (!text.isEmpty() && isVisible()) {
            growForMessages();
            ui->labelWorldWarning->announce();
            ui->scrollWorldFields->ensureWidgetVisible(ui->labelWorldWarning);
        }
    }
}

void WorldEditor::showError(const QString& message, QWidget* field)
{
    ui->labelWorldError->setMessage(message);
    errorField_ = field;
    errorStands_ = {};
    updateWarning();
    ui->labelWorldError->announce();
    // The message shows below the fields; the dialog grows for it while
    // the screen has room, and only then do the fields scroll.
    growForMessages();
    ui->scrollWorldFields->ensureWidgetVisible(field);
    field->setFocus(Qt::OtherFocusReason);
}

void WorldEditor::fitToContents()
{
    const QScreen* screen = this->screen() ? this->screen() : parentWidget() ? parentWidget()->screen() : nullptr;
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Fitted afresh to each world: as wide as its longest value needs, so it
    // can be read whole, and no wider than that (a long host of the last
    // world does not widen the next), with room below the fields for a
    // couple of lines of warning. Typing never resizes it.
    int wanted = 0;
    for (const ByteLineEdit* field : findChildren<ByteLineEdit*>()) {
        const int needs = field->fontMetrics().horizontalAdvance(field->displayText())
                          + 4 * field->fontMetrics().averageCharWidth();
        wanted = std::max(wanted, needs - field->sizeHint().width());
    }
    layout()->activate();
    const QSize fields = ui->scrollWorldFieldsContents->sizeHint();
    const int messageRoom = 3 * fontMetrics().lineSpacing();
    const int chrome = sizeHint().height() - ui->scrollWorldFields->sizeHint().height();
    // The fields' scroll bar, should the messages need it, takes no room
    // from the values.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Fields sized by Qt alone fit a dozen letters: room for a usual host
    // name or more, whatever the world holds.
    const int usual = 60 * fontMetrics().averageCharWidth();
    const int width = std::min(std::max({sizeHint().width(), fields.width() + 2 * layout()->contentsMargins().left(), usual})
                                   + wanted + scrollBar,
                               room.width());
    const int height = std::min(chrome + fields.height() + messageRoom, room.height());
    resize(width, std::max(height, minimumSizeHint().height()));
}

void WorldEditor::growForMessages()
{
    if (!isVisible())
        return;
    QWidget* contents = ui->scrollWorldFieldsContents;
    contents->layout()->activate();
    const int width = ui->scrollWorldFields->viewport()->width();
    const int needed = contents->hasHeightForWidth() ? contents->heightForWidth(width) : contents->sizeHint().height();
    const int missing = needed - ui->scrollWorldFields->viewport()->height();
    if (missing <= 0)
        return;
    const QScreen* screen = this->screen();
    const int room = screen ? screen->availableGeometry().height() * 9 / 10 : QWIDGETSIZE_MAX;
    // Only ever taller while the editor is open: a dialog that shrinks as a
    // warning goes moves its buttons under the mouse.
    const int height = std::min(this->height() + missing, std::max(room, this->height()));
    if (height > this->height())
        resize(this->width(), height);
}

bool WorldEditor::isChanged() const
{
    return !(world() == opened_);
}

void WorldEditor::keyPressEvent(QKeyEvent* event)
{
    // Escape throws away what was typed: asked first, going back being the
    // default, as the window asks before it quits.
    if (event->matches(QKeySequence::Cancel) && isChanged()) {
        QMessageBox question(QMessageBox::Question, tr("Discard the changes?"),
                             tr("Discard what you typed for this world?"), QMessageBox::Discard | QMessageBox::Cancel,
                             this);
        question.button(QMessageBox::Discard)->setText(tr("&Discard"));
        question.button(QMessageBox::Cancel)->setText(tr("&Back to the World"));
        question.setDefaultButton(QMessageBox::Cancel);
        question.setEscapeButton(QMessageBox::Cancel);
        if (question.exec() == QMessageBox::Discard)
            emit cancelClicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool WorldEditor::pasteWorldLine()
{
    // Only a clipboard that holds one whole world line, as the client reads
    // it, fills the form; any other text is pasted into the field as usual.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.trimmed().startsWith(QLatin1Char('/')))
        return false;
    std::vector<WorldRecord> worlds = wevel::readScriptText(fromDisplay(text)).worlds;
    if (worlds.size() != 1)
        return false;
    WorldRecord pasted = std::move(worlds.front());
    // Still the world the editor opened for: an edit stays an edit of it.
    pasted.setSource(base_ ? base_->source() : WorldRecord::kNoSource);
    base_ = pasted;
    fill(pasted);
    for (const ByteLineEdit* field : findChildren<ByteLineEdit*>())
        left_.insert(field);
    updateWarning();
    return true;
}

bool WorldEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)
        && pasteWorldLine())
        return true;
    // A field the user leaves (for another field or a button of the
    // editor, not for another window) may now be warned about.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* field = qobject_cast<QWidget*>(watched);
        if (field && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !left_.contains(field)) {
            left_.insert(field);
            updateWarning();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WorldEditor::toggleConnectionTest()
{
    if (connectionTest_->isRunning()) {
        connectionTest_->cancel();
        ui->buttonTestConnection->setText(tr("Test Co&nnection"));
        showConnectionResult(tr("The connection test was stopped."));
        return;
    }
    const bool secure = ui->checkSecure->isChecked();
    connectionTest_->start(QString::fromLocal8Bit(ui->textHost->bytes()), QString::fromLocal8Bit(ui->textPort->bytes()),
                           secure);
    ui->buttonTestConnection->setText(tr("Stop the Co&nnection Test"));
    const QString host = markLineBreaks(toDisplay(ui->textHost->bytes()));
    const QString port = markLineBreaks(toDisplay(ui->textPort->bytes()));
    ui->labelConnectionTest->setMessage(secure ? tr("Testing %1, port %2, through TLS…").arg(host, port)
                                               : tr("Testing %1, port %2…").arg(host, port),
                                        ui->buttonTestConnection);
    growForMessages();
}

void WorldEditor::showConnectionResult(const QString& text)
{
    ui->buttonTestConnection->setText(tr("Test Co&nnection"));
    // The button that was pressed describes the result too, so a screen
    // reader on it says it.
    ui->labelConnectionTest->setMessage(text, ui->buttonTestConnection);
    ui->labelConnectionTest->announce();
    growForMessages();
    ui->scrollWorldFields->ensureWidgetVisible(ui->labelConnectionTest);
}

void WorldEditor::dropConnectionTest()
{
    connectionTest_->cancel();
    ui->buttonTestConnection->setText(tr("Test Co&nnection"));
    ui->labelConnectionTest->setMessage({});
}

void WorldEditor::hideEvent(QHideEvent* event)
{
    // A closed editor tests nothing: its world may be gone by the time the
    // server answers.
    dropConnectionTest();
    QDialog::hideEvent(event);
}
