#include "FolderField.h"

#include "AtomicFile.h"
#include "ByteLineEdit.h"
#include "ByteText.h"
#include "MessageLabel.h"
#include "ScriptReader.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using ByteText::markLineBreaks;
using ByteText::toDisplay;

FolderField::FolderField(ByteLineEdit* field, MessageLabel* warning) : field_(field), warning_(warning)
{
    warning_->hide();
}

QString FolderField::path() const
{
    // A relative name is taken from the home folder, where the client starts.
    const QString named = QString::fromLocal8Bit(wevel::expandTilde(field_->bytes()));
    return named.isEmpty() ? QString() : QFileInfo(QDir::home(), named).absoluteFilePath();
}

void FolderField::updateWarning(bool announce)
{
    // The client changes to the folder at every start, and says so each
    // time it is not there: worth a word, though the user may be about to
    // create it, so Save still goes ahead.
    const QString folder = path();
    const std::string typed = field_->bytes();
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
    if (warning == warning_->text() && warning_->isVisibleTo(warning_->parentWidget()) == !warning.isEmpty())
        return;
    warning_->setMessage(warning);
    if (!warning.isEmpty() && announce)
        warning_->announce();
    // The field says it too, for a screen reader that reaches it.
    field_->setAccessibleDescription(warning);
}

QString FolderField::take(const QString& folder)
{
    const auto refuse = [&](const QString& why) {
        return tr("The folder \"%1\" was not taken: %2").arg(markLineBreaks(folder), why);
    };
    if (folder.contains(QLatin1Char('\n')) || folder.contains(QLatin1Char('\r'))) {
        return refuse(tr("its name holds a line break (shown as %1), which would add a command of its own "
                  "to the startup script. Rename the folder, or choose another.")
                   .arg(QChar(ByteText::kLineBreakMark)));
    }
    // Qt hands file names over as UTF-8 text; a name in another encoding
    // arrives with its odd bytes replaced, and would be saved as a wrong path.
    if (folder.contains(QChar::ReplacementCharacter)) {
        return refuse(tr("its name is not valid UTF-8, and would be saved changed. Type the path into "
                  "the field instead."));
    }
    // The folder already shown is no change, however it is written.
    const QString current = path();
    if (!current.isEmpty()
        && (QFileInfo(current).canonicalFilePath() == QFileInfo(folder).canonicalFilePath()
            || QDir::cleanPath(current) == QDir::cleanPath(folder)))
        return {};
    // A folder in the home folder is named from it ("~/worlds"), as the
    // client reads it, unless the field already named its folder another
    // way: the script then works for the same user on any machine.
    QString shown = folder;
    const std::string typed = field_->bytes();
    const QString home = QDir::cleanPath(QDir::homePath());
    if (typed.empty() || typed == "~" || typed.rfind("~/", 0) == 0) {
        const QString clean = QDir::cleanPath(folder);
        if (clean == home)
            shown = QStringLiteral("~");
        else if (clean.startsWith(home + QLatin1Char('/')))
            shown = QStringLiteral("~/") + clean.mid(home.size() + 1);
    }
    field_->setText(shown);
    field_->setFocus(Qt::OtherFocusReason);
    return {};
}

QFileDialog* FolderField::chooser(QWidget* parent) const
{
    auto* panel = new QFileDialog(parent, tr("Choose the script folder"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    if (const QString folder = path(); !folder.isEmpty() && QFileInfo(folder).isDir())
        panel->setDirectory(folder);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setWindowModality(Qt::WindowModal);
    return panel;
}
