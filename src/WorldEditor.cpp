#include "WorldEditor.h"

#include "ByteLineEdit.h"
#include "ByteText.h"
#include "FallbackIcons.h"
#include "PasswordEventFilter.h"
#include "WorldLineCheck.h"
#include "ui_WorldEditor.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QKeySequence>
#include <QScreen>
#include <algorithm>

using ByteText::markLineBreaks;
using ByteText::toDisplay;
using wevel::WorldKey;
using wevel::WorldRecord;

WorldEditor::WorldEditor(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::WorldEditor>())
{
    // What is typed in a password field reaches assistive technology masked.
    PasswordEventFilter::install();
    ui->setupUi(this);

    // The type is bytes like every other field. It is stored as typed:
    // without a completer the type box neither completes inline nor, on
    // Return, swaps "TINY" for its listed "tiny".
    textType_ = new ByteLineEdit(ui->comboType);
    textType_->setPalette(ui->comboType->palette());
    ui->comboType->setLineEdit(textType_);
    ui->comboType->setCompleter(nullptr);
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

    // Every field of text is a byte-exact field, the type box's included:
    // a field added to the form is warned about and fitted without a word here.
    for (ByteLineEdit* field : findChildren<ByteLineEdit*>())
        connect(field, &QLineEdit::textChanged, this, &WorldEditor::updateWarning);
    for (QCheckBox* box : {ui->checkSecure, ui->checkDirect, ui->checkEcho})
        connect(box, &QCheckBox::toggled, this, &WorldEditor::updateWarning);

    connect(ui->buttonWorldOK, &QPushButton::clicked, this, &WorldEditor::okClicked);
    connect(ui->buttonWorldCancel, &QPushButton::clicked, this, &WorldEditor::cancelClicked);
    connect(ui->buttonBrowseFile, &QPushButton::clicked, this, &WorldEditor::browseFileClicked);
}

WorldEditor::~WorldEditor() = default;

void WorldEditor::setNameCheck(NameCheck check)
{
    nameCheck_ = std::move(check);
}

void WorldEditor::setWorld(const WorldRecord& base, Mode mode)
{
    mode_ = mode;
    if (mode == Mode::Add)
        base_.reset();
    else
        base_ = base;
    fill(base);

    ui->labelWorldError->setMessage({});
    errorField_ = nullptr;
    warning_.clear();
    // The password is hidden again whenever the editor opens. (The icon is
    // drawn only now, when it is first needed, not at start-up.)
    setPasswordShown(false);
    updateWarning();
    setWindowTitle(mode == Mode::Edit ? tr("Edit World") : mode == Mode::Duplicate ? tr("Duplicate World")
                                                                                  : tr("Add World"));
    fitToContents();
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
            showError(tr("The file \"%1\" was not taken: the world's line holds its file as one word, "
                         "so its name may hold no blank or line break, and must be valid UTF-8.")
                          .arg(markLineBreaks(file)),
                      ui->buttonBrowseFile);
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

    if (!base_) {
        WorldRecord world = entered;
        if (const std::string flags = wevel::worldOptionFlags(options); !flags.empty())
            world.set(WorldKey::UseProxy, flags);
        if (!file.empty())
            world.set(WorldKey::UseFile, file);
        return world;
    }
    // On the world the editor opened with: a key keeps its value, and
    // whether the line had it, unless the user changed it.
    WorldRecord world = *base_;
    for (WorldKey key : {WorldKey::World, WorldKey::Character, WorldKey::Pass, WorldKey::Host, WorldKey::Port})
        if (entered.value(key) != world.value(key))
            world.set(key, entered.value(key));
    // An empty type read as "-T''" stays so; one the user emptied goes.
    if (entered.value(WorldKey::Type) != world.value(WorldKey::Type)) {
        if (entered.has(WorldKey::Type))
            world.set(WorldKey::Type, entered.value(WorldKey::Type));
        else
            world.remove(WorldKey::Type);
    }
    // Flag words the user left alone stay as written; changed options are
    // written in one form.
    if (!(options == baseOptions_)) {
        if (const std::string flags = wevel::worldOptionFlags(options); !flags.empty())
            world.set(WorldKey::UseProxy, flags);
        else
            world.remove(WorldKey::UseProxy);
    }
    if (file != world.value(WorldKey::UseFile)) {
        if (!file.empty())
            world.set(WorldKey::UseFile, file);
        else
            world.remove(WorldKey::UseFile);
    }
    return world;
}

bool WorldEditor::check()
{
    if (ui->textPassword->text() != ui->textConfPass->text()) {
        showError(tr("The two passwords differ. Type the same password in both fields."), ui->textConfPass);
        return false;
    }
    // The local address and the file are one word each of the world's line.
    wevel::WorldOptions address;
    address.localAddress = ui->textLocalAddress->bytes();
    if (const auto problem = wevel::worldOptionsProblem(address, {})) {
        showError(toDisplay(*problem), ui->textLocalAddress);
        return false;
    }
    if (const auto problem = wevel::worldOptionsProblem({}, ui->textFile->bytes())) {
        showError(toDisplay(*problem), ui->textFile);
        return false;
    }
    // Checked as it will be saved, with the flags and file it keeps.
    WorldKey at = WorldKey::World;
    if (const auto problem = wevel::worldEntryProblem(world(), &at)) {
        showError(markLineBreaks(QString::fromStdString(*problem)), fieldFor(at));
        return false;
    }
    return true;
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
    default: return nullptr;
    }
}

void WorldEditor::updateWarning()
{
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
            lines << QString::fromStdString(warning.text);
            for (WorldKey key : warning.fields)
                about[fieldFor(key)] << lines.last();
        }
        // What the client makes of the name among the other worlds.
        if (nameCheck_)
            for (const std::string& warning : nameCheck_(world)) {
                lines << toDisplay(warning);
                about[ui->textWorldName] << lines.last();
            }
    }
    for (QLineEdit* field : {textType_, ui->textWorldName, ui->textCharacter, ui->textPassword, ui->textConfPass,
                             ui->textHost, ui->textPort})
        field->setAccessibleDescription(about.value(field).join(QLatin1Char(' ')));

    const QString text = lines.join(QLatin1Char(' '));
    ui->labelWorldWarning->setMessage(text);
    // A new warning is announced as it appears, not again at each key.
    if (text != warning_) {
        warning_ = text;
        if (!text.isEmpty() && isVisible()) {
            ui->labelWorldWarning->announce();
            fitToContents();
        }
    }
}

void WorldEditor::showError(const QString& message, QWidget* field)
{
    ui->labelWorldError->setMessage(message);
    errorField_ = field;
    updateWarning();
    fitToContents();
    ui->labelWorldError->announce();
    ui->scrollWorldFields->ensureWidgetVisible(field);
    field->setFocus(Qt::OtherFocusReason);
}

void WorldEditor::fitToContents()
{
    const QScreen* screen = this->screen() ? this->screen() : parentWidget() ? parentWidget()->screen() : nullptr;
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // As wide as the longest value needs, so it can be read whole.
    int wanted = 0;
    for (const ByteLineEdit* field : findChildren<ByteLineEdit*>()) {
        const int needs = field->fontMetrics().horizontalAdvance(field->displayText())
                          + 4 * field->fontMetrics().averageCharWidth();
        wanted = std::max(wanted, needs - field->sizeHint().width());
    }
    layout()->activate();
    const int width = std::min(std::max(this->width(), sizeHint().width() + wanted), room.width());
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    resize(width, std::min(std::max(height, minimumSizeHint().height()), room.height()));
}
