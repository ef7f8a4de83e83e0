// Writing the script: the checks before a Save, its questions, the merge of
// another program's changes, the write itself and the seven lines for the
// client. A section of WevelConfController kept in a file of its own for
// its length.

#include "WevelConfController.h"

#include "AtomicFile.h"
#include "ByteLineEdit.h"
#include "ByteText.h"
#include "ClientChannel.h"
#include "Diagnostics.h"
#include "FileStamp.h"
#include "SaveReview.h"
#include "SaveReviewDialog.h"
#include "ScriptWriter.h"
#include "TerminationSignals.h"
#include "WorldTableView.h"
#include "ui_WevelConfWindow.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QUndoStack>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using ByteText::markLineBreaks;
using ByteText::toDisplay;
using wevel::WorldKey;
using wevel::WorldRecord;

// ---------------------------------------------------------------- Writing

void WevelConfController::saveConfig()
{
    const wevel::ScriptSettings settings = currentSettings();
    const QString path = QString::fromLocal8Bit(scriptPath());

    // Only what Save writes is checked: a value read from the script and
    // left alone goes back as it stood, whatever it holds.
    const auto valuesWritten = [this](const wevel::ScriptSettings& now) {
        return scriptMissing_ ? wevel::allValues(arrayWorlds) : wevel::valuesToWrite(script_, now, arrayWorlds);
    };
    const wevel::ValuesToWrite written = valuesWritten(settings);
    const auto writes = [&](wevel::SettingKey key) {
        return std::find(written.settings.begin(), written.settings.end(), key) != written.settings.end();
    };

    // A line break in a value would end its line early and slip commands of
    // its own into the script and the client.
    if (const auto where = wevel::findLineBreak(settings, arrayWorlds, written)) {
        // Take the user to the value: the folder field, or the world's row.
        QWidget* actOn = nullptr;
        if (writes(wevel::SettingKey::Folder) && wevel::holdsLineBreak(settings.scriptFolder)) {
            actOn = ui->textScriptFolder;
        } else {
            for (std::size_t i : written.worlds)
                for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k)
                    if (!actOn && wevel::holdsLineBreak(arrayWorlds[i].value(static_cast<WorldKey>(k)))) {
                        ui->tableWorlds->selectRow(static_cast<int>(i));
                        actOn = ui->tableWorlds;
                        break;
                    }
        }
        showStatus(tr("Not saved: %1 holds a line break (shown as %2), which would add a command of its "
                      "own to %3. Remove it and save again.")
                       .arg(toDisplay(*where), QChar(ByteText::kLineBreakMark), path),
                   actOn, [this, valuesWritten] {
                       const wevel::ScriptSettings now = currentSettings();
                       return wevel::findLineBreak(now, arrayWorlds, valuesWritten(now)).has_value();
                   });
        return;
    }

    if (writes(wevel::SettingKey::Folder) && wevel::joinsNextLine(settings.scriptFolder)) {
        showStatus(tr("Not saved: the script folder ends in a backslash, which would join the "
                      "\"/lcd\" line of %1 to the line after it. Remove the backslash and save again.")
                       .arg(path),
                   ui->textScriptFolder, [this] { return wevel::joinsNextLine(ui->textScriptFolder->bytes()); });
        return;
    }

    // The client takes the folder from the first byte after the blanks that
    // follow "/lcd": a folder beginning with a blank would not be the one shown.
    const auto beginsWithBlank = [](std::string_view folder) {
        return !folder.empty() && wevel::isBlank(folder.front());
    };
    if (writes(wevel::SettingKey::Folder) && beginsWithBlank(settings.scriptFolder)) {
        showStatus(tr("Not saved: the script folder begins with a space, which the client would not read as "
                      "part of the folder in %1. Remove the space and save again.")
                       .arg(path),
                   ui->textScriptFolder,
                   [this, beginsWithBlank] { return beginsWithBlank(ui->textScriptFolder->bytes()); });
        return;
    }
    // Nor blanks after it: the client leaves them out as well.
    const auto endsWithBlank = [](std::string_view folder) {
        return !folder.empty() && wevel::isBlank(folder.back());
    };
    if (writes(wevel::SettingKey::Folder) && endsWithBlank(settings.scriptFolder)) {
        showStatus(tr("Not saved: the script folder ends with a space, which the client would not read as "
                      "part of the folder in %1. Remove the space and save again.")
                       .arg(path),
                   ui->textScriptFolder,
                   [this, endsWithBlank] { return endsWithBlank(ui->textScriptFolder->bytes()); });
        return;
    }

    // A user without a script gets one made from the template; every other
    // Save edits the script read, in place.
    std::string templateText;
    if (scriptMissing_) {
        QFile templateFile(QStringLiteral(":/template.wevelrc"));
        if (!templateFile.open(QIODevice::ReadOnly)) {
            showStatus(tr("Not saved: the template built into wevelconf cannot be read (%1), so %2 has not "
                          "been created. Reinstall wevelconf.")
                           .arg(templateFile.errorString(), path));
            return;
        }
        const QByteArray templateBytes = templateFile.readAll();
        templateText.assign(templateBytes.constData(), static_cast<std::size_t>(templateBytes.size()));
    }

    removeLeftovers();
    // Once another program has changed the script, the Save writes its
    // version with this window's changes merged in.
    std::optional<ScriptOnDisk> onDisk;
    const wevel::ByteSource script = [&](const wevel::ByteSink& sink) {
        if (onDisk)
            return wevel::writeEditedScript(onDisk->read.doc, onDisk->merged.settings, onDisk->merged.worlds, sink);
        if (scriptMissing_)
            return wevel::fillTemplateInto(templateText, settings, arrayWorlds, sink);
        return wevel::writeEditedScript(script_, settings, arrayWorlds, sink);
    };
    // The questions are asked with no lock held, so another window is never
    // kept waiting on this one's user. Should another program write the
    // script before or while it is saved, nothing is replaced: its version
    // is read again, the window's changes are merged into it, and that is saved.
    wevel::FileResult saved;
    QStringList savedElsewhere; // loaded files already saved with their changes
    // Whatever stops the Save once a loaded file was saved, the user learns
    // which files hold the change and which do not.
    const auto sayWhatWasSaved = qScopeGuard([&] {
        if (!savedElsewhere.isEmpty() && !terminating_)
            showStatus(ui->textStatus->text() + QLatin1Char('\n')
                       + tr("Saved in part: %1 already hold the changes that belong there; %2 does not yet.")
                             .arg(savedElsewhere.join(QStringLiteral(", ")), path));
    });
    for (bool changedOnDisk = false;; changedOnDisk = true) {
        if (changedOnDisk || !wevel::stillHolds(scriptPath(), onDisk ? onDisk->stamp : readStamp_)
            || !loadedFilesStillHold(onDisk ? onDisk->read.doc : script_)) {
            if (!mergeScriptOnDisk(onDisk, settings))
                return;
        }
        // The files the script loads that hold a change are checked before
        // any file is replaced, and saved before the script.
        const wevel::ScriptDocument& doc = onDisk ? onDisk->read.doc : script_;
        const std::vector<wevel::WorldRecord>& worlds = onDisk ? onDisk->merged.worlds : arrayWorlds;
        const wevel::ScriptSettings& now = onDisk ? onDisk->merged.settings : settings;
        std::vector<std::uint32_t> files;
        if (!scriptMissing_)
            for (std::uint32_t f : wevel::changedFiles(doc, now, worlds))
                if (f > 0)
                    files.push_back(f);
        if (!checkLoadedFiles(doc, files))
            return;
        std::optional<wevel::SaveOptions> how = askBeforeWriting();
        if (!how)
            return;
        if (!files.empty()) {
            const LoadedFilesSaved done = saveLoadedFiles(doc, files, now, worlds);
            if (done.changedOnDisk)
                continue;
            if (done.failed)
                return;
            savedElsewhere = done.saved;
        }
        // The script this window took in (or merged into): Save replaces only that.
        how->expected = onDisk ? onDisk->stamp : readStamp_;
        if (onDisk && onDisk->backup)
            how->backupContent = *onDisk->backup;
        std::unique_ptr<QProgressDialog> waiting;
        how->keepWaiting = [this, &waiting] { return keepWaitingForLock(waiting); };
        saved = wevel::saveWithBackup(scriptPath(), script, *how);
        waiting.reset();
        while (saved && !terminating_ && askToSaveAnyway(*saved, *how))
            saved = wevel::saveWithBackup(scriptPath(), script, *how);
        // A signal that came while the Save waited ends the tool as Cancel
        // does: nothing has been written.
        if (terminating_)
            return;
        if (!saved || !saved->changedOnDisk)
            break;
    }
    const wevel::ScriptSettings announced = onDisk ? onDisk->merged.settings : settings;
    if (const wevel::FileResult& error = saved) {
        if (error->replaced) {
            // The new script is in place: it is this window's own, and
            // saving again must not take it for another program's. (A merged
            // one is merged again, which changes nothing more.)
            if (!onDisk)
                rememberScriptOnDisk();
            showStatus(tr("Saved, but not for certain: %2 was written, but wevelconf %1, so the change "
                          "may be lost if the computer stops now. Save again, or Cancel to keep it as it is.")
                           .arg(toDisplay(error->message), path));
        } else {
            showStatus(tr("Not saved: wevelconf %1, so %2 has not been changed. %3; or Cancel to quit "
                          "without saving.")
                           .arg(toDisplay(error->message), path, whatToDoAbout(*error)));
        }
        return;
    }

    // Only now, with the script safely written, tell the client; one that
    // does not read is given a while, not the window for good.
    if (!wevel::writeWithin(STDOUT_FILENO, wevel::channelLines(announced), wevel::clientWait(),
                            [] { return TerminationSignals::lastReceived() != 0; })) {
        const int err = errno;
        if (const int signalNumber = TerminationSignals::lastReceived(); err == EINTR && signalNumber != 0) {
            wevel::say("saved " + scriptPath() + ", but ended by signal " + std::to_string(signalNumber)
                       + " before the client read it");
            terminate(128 + signalNumber);
            return;
        }
        const long long ms = wevel::clientWait().count();
        const std::string reason =
            err != ETIMEDOUT ? std::string(std::strerror(err))
                             : "it read nothing for "
                                   + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms");
        wevel::say("saved " + scriptPath() + ", but cannot tell the client: " + reason);
        terminate(1);
        return;
    }
    terminate(0);
}

void WevelConfController::reviewChanges()
{
    std::optional<std::string> templateText;
    if (scriptMissing_) {
        QFile templateFile(QStringLiteral(":/template.wevelrc"));
        if (templateFile.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = templateFile.readAll();
            templateText.emplace(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        }
    }
    // Save puts the window's changes into a script another program has
    // changed since: its lines may then differ from these.
    const bool changedOnDisk =
        !scriptMissing_ && (!wevel::stillHolds(scriptPath(), readStamp_) || !loadedFilesStillHold(script_));
    QWidget* focused = focusWidget();
    SaveReviewDialog review(this);
    review.setReviews(wevel::reviewSave(script_, currentSettings(), arrayWorlds, templateText),
                      changedOnDisk ? tr("Another program has changed ~/.wevelrc or a file it loads since the window "
                                         "read it: Save will put your changes into that version, so what it writes "
                                         "may differ from the lines below.")
                                    : QString());
    review.exec();
    // Back where the user was: Ctrl+R is pressed from anywhere in the window.
    showFocusAt(focused);
}

QString WevelConfController::whatToDoAbout(const wevel::FileError& error) const
{
    const std::string script = scriptPath();
    const QString folder = toDisplay(std::string_view(script).substr(0, script.rfind('/')));
    if (error.immutable)
        return tr("Remove the mark as root (chattr -i, or chattr -a), then save again");
    if (!error.attributesNotKept.empty())
        return tr("Save again and choose to save without them, or have them removed from the script first");
    switch (error.code) {
    case ENOSPC:
    case EDQUOT:
        return tr("Make room on the disk, then save again");
    case EFBIG:
        return tr("The script is larger than the file-size limit wevelconf runs under (ulimit -f): "
                  "raise the limit, then save again");
    case EACCES:
    case EPERM:
        return tr("Fix the permissions of %1, then save again").arg(folder);
    case EROFS:
        return tr("The disk that holds %1 is mounted read-only: save again once it can be written").arg(folder);
    case ENOENT:
    case ENOTDIR:
        return tr("Check that the folder %1 exists, then save again").arg(folder);
    case EWOULDBLOCK:
    case ECANCELED:
        return tr("Save again once the other window is done");
    default:
        return tr("Fix the cause, then save again");
    }
}

std::optional<wevel::SaveOptions> WevelConfController::askBeforeWriting()
{
    wevel::SaveFindings found;
    if (const wevel::FileResult error = wevel::checkBeforeSave(scriptPath(), found)) {
        showStatus(tr("Not saved: wevelconf %1, so %2 has not been changed. Fix the cause, then save "
                      "again; or Cancel to quit without saving.")
                       .arg(toDisplay(error->message), QString::fromLocal8Bit(scriptPath())));
        return std::nullopt;
    }
    // What no answer can get past is said before anything is asked.
    if (!found.scriptBlockedBy.empty()) {
        const QString kind = QString::fromLatin1(found.scriptBlockedBy.c_str());
        const QString what = found.script == scriptPath()
                                 ? tr("%1 is %2").arg(toDisplay(found.script), kind)
                                 : tr("%1 leads to %2, which is %3")
                                       .arg(toDisplay(scriptPath()), toDisplay(found.script), kind);
        showStatus(tr("Not saved: %1, not a script. Save replaces only a file, never a folder, pipe, "
                      "socket or device, so nothing has been changed. Move it out of the way (or make "
                      "~/.wevelrc a link to your script), then save again; or Cancel to quit without saving.")
                       .arg(what));
        return std::nullopt;
    }
    if (!found.missingFolder.empty()) {
        showStatus(tr("Not saved: the folder %1 does not exist, so %2 cannot be written (%3). Check that "
                      "HOME names your home folder, or create the folder, then save again; or Cancel to "
                      "quit without saving.")
                       .arg(toDisplay(found.missingFolder), toDisplay(found.script),
                            QString::fromLocal8Bit(std::strerror(ENOENT))));
        return std::nullopt;
    }
    wevel::SaveOptions options;
    if (found.readOnly && !askReplaceReadOnly(found))
        return std::nullopt;
    if (found.otherNames > 0 && !askBreakLinks(found))
        return std::nullopt;
    if (found.exists && !found.backupBlockedBy.empty()) {
        if (!askSaveWithoutBackup(found))
            return std::nullopt;
        options.keepBackup = false;
    }
    return options;
}

bool WevelConfController::mergeScriptOnDisk(std::optional<ScriptOnDisk>& onDisk,
                                             const wevel::ScriptSettings& settings)
{
    // Someone else wrote the script since it was read (another wevelconf,
    // an editor, the client's own /save): their version is kept, with this
    // window's changes put into it.
    const std::string path = scriptPath();
    // A program writing the script in place is given a moment to finish:
    // its version is read once it stands still.
    wevel::waitUntilSteady(path, std::chrono::milliseconds(100), std::chrono::seconds(2));
    wevel::FileStamp stamp;
    std::string text;
    bool missing = false;
    const wevel::FileResult error = wevel::readStamped(path, text, stamp, &missing);
    if (missing) {
        // A script removed meanwhile holds no one's work: it is written anew.
        onDisk.reset();
        return true;
    }
    if (error) {
        showStatus(tr("Not saved: %1 was changed by another program, and wevelconf %2, so it has not been "
                      "changed. Fix the cause, then save again; or Cancel to quit without saving.")
                       .arg(toDisplay(path), toDisplay(error->message)));
        return false;
    }
    // Merged into, an emptied or half-written version would take the rest
    // of the script with it: the user decides.
    if (const wevel::VersionOnDisk version = wevel::judgeVersionOnDisk(script_.text, text); version.partlyWritten()) {
        switch (askAboutPartialVersion(version)) {
        case PartialAnswer::Back: return false;
        case PartialAnswer::Merge: break;
        case PartialAnswer::KeepWindows:
            // The window's script as it stands, written over that version
            // while it is still the one on disk; the backup is the script
            // as read, not the fragment.
            onDisk = ScriptOnDisk{wevel::ScriptRead{script_, arrayWorlds}, {settings, arrayWorlds, {}}, stamp,
                                  script_.text};
            return true;
        }
    }
    const wevel::FileAccess files = wevel::filesOnDisk();
    wevel::ScriptRead theirs = wevel::readScriptText(std::move(text), &files);
    wevel::MergedScript merged =
        wevel::mergeChanges(script_, settings, arrayWorlds, theirs, wevel::ConflictChoice::Mine);
    if (!merged.conflicts.empty()) {
        switch (askAboutConflicts(merged.conflicts)) {
        case ConflictAnswer::Back: return false;
        case ConflictAnswer::Reload: reloadScript(); return false;
        case ConflictAnswer::KeepMine: break;
        case ConflictAnswer::KeepTheirs:
            merged = wevel::mergeChanges(script_, settings, arrayWorlds, theirs, wevel::ConflictChoice::Theirs);
            break;
        }
    }
    if (!acceptStopInTheirVersion(theirs.doc))
        return false;
    onDisk = ScriptOnDisk{std::move(theirs), std::move(merged), stamp};
    return true;
}

bool WevelConfController::acceptStopInTheirVersion(const wevel::ScriptDocument& theirs)
{
    // The window's new worlds go above the line where the client stops
    // reading; but a stop the other program put in means the client no
    // longer reads what lies below it, which the window still shows.
    if (!theirs.stop || (script_.stop && script_.stop->text == theirs.stop->text))
        return true;
    constexpr std::size_t kShown = 60;
    QString line = markLineBreaks(toDisplay(std::string_view(theirs.stop->text).substr(0, kShown)));
    if (theirs.stop->text.size() > kShown)
        line += QChar(0x2026);
    return ask(tr("Save a script the client stops reading early?"),
               tr("Another program changed %1, and the client now stops reading it at line %2, \"%3\", which "
                  "is not a command. Nothing below that line takes effect: worlds and settings the window "
                  "shows there are not read, and the client connects first to the first world above it.\n\n"
                  "Save puts your changes above that line all the same.")
                   .arg(toDisplay(scriptPath()))
                   .arg(theirs.stop->lineNumber)
                   .arg(line),
               tr("&Save"));
}

WevelConfController::PartialAnswer
WevelConfController::askAboutPartialVersion(const wevel::VersionOnDisk& version)
{
    const QString path = toDisplay(scriptPath());
    using Look = wevel::VersionOnDisk::Look;
    const auto n = [](std::size_t count) { return QString::number(count); };
    QString what;
    switch (version.look) {
    case Look::Empty:
        what = tr("%1 is empty now; wevelconf read %2 lines from it.").arg(path, n(version.linesRead));
        break;
    case Look::Prefix:
        what = tr("%1 now holds only the first %2 of the %3 lines wevelconf read from it (%4 of %5 bytes).")
                   .arg(path, n(version.linesNow), n(version.linesRead), n(version.bytesNow), n(version.bytesRead));
        break;
    case Look::EndsMidLine:
        what = tr("%1 now ends in the middle of a line, after %2 lines (%3 bytes; wevelconf read %4 lines, "
                  "%5 bytes).")
                   .arg(path, n(version.linesNow), n(version.bytesNow), n(version.linesRead), n(version.bytesRead));
        break;
    case Look::EndGone:
    case Look::Whole:
        what = tr("%1 now has %2 lines where wevelconf read %3 (%4 of %5 bytes), and the last line it read "
                  "is gone.")
                   .arg(path, n(version.linesNow), n(version.linesRead), n(version.bytesNow), n(version.bytesRead));
        break;
    }
    QMessageBox box(QMessageBox::Warning, tr("Script half written by another program?"),
                    what + QLatin1Char(' ')
                        + tr("Another program may be writing it right now, or have stopped halfway. Merging "
                             "your changes into it would lose the rest of your script."),
                    QMessageBox::Cancel, this);
    box.setInformativeText(tr("Keep the Window's Script saves the script as this window shows it, and keeps the "
                              "one wevelconf read as %1.bak. Merge into It keeps their version as it is now, "
                              "with your changes.")
                               .arg(path));
    QPushButton* keep = box.addButton(tr("&Keep the Window's Script"), QMessageBox::AcceptRole);
    QPushButton* merge = box.addButton(tr("Merge &into It"), QMessageBox::DestructiveRole);
    const QAbstractButton* clicked = askOrGoBack(box);
    if (clicked == keep)
        return PartialAnswer::KeepWindows;
    if (clicked == merge)
        return PartialAnswer::Merge;
    return PartialAnswer::Back;
}

bool WevelConfController::keepWaitingForLock(std::unique_ptr<QProgressDialog>& dialog)
{
    if (!dialog) {
        // Modal, so that nothing can be changed in the window while the Save
        // it is making waits: a change could not go into that Save.
        dialog = std::make_unique<QProgressDialog>(QString(), tr("&Stop Waiting"), 0, 0, this);
        // Wrapped, so that a long path or a large font never pushes the
        // button off the screen.
        auto* label = new QLabel(tr("Another wevelconf window is saving %1. This Save goes on once that one is done.")
                                     .arg(toDisplay(scriptPath())));
        label->setWordWrap(true);
        dialog->setLabel(label);
        dialog->setWindowTitle(tr("Waiting for Another Window"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumDuration(0);
        dialog->show();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !dialog->wasCanceled() && !terminating_;
}

bool WevelConfController::askToSaveAnyway(const wevel::FileError& error, wevel::SaveOptions& how)
{
    if (error.noLock && !how.allowUnlocked) {
        if (!ask(tr("Save without the lock?"),
                 tr("wevelconf %1.\n\nThe lock keeps the Saves of two wevelconf windows from running into "
                    "each other. Save without it only when no other wevelconf window is saving this script.")
                     .arg(toDisplay(error.message)),
                 tr("Save &Unlocked")))
            return false;
        how.allowUnlocked = true;
        return true;
    }
    if (!error.attributesNotKept.empty() && !how.allowLosingAttributes) {
        QStringList names;
        for (const std::string& name : error.attributesNotKept)
            names << toDisplay(name);
        const bool acl = std::find(error.attributesNotKept.begin(), error.attributesNotKept.end(),
                                   "system.posix_acl_access")
                         != error.attributesNotKept.end();
        if (!ask(tr("Save without the script's attributes?"),
                 tr("wevelconf %1.\n\nThe new script would lack %2.")
                     .arg(toDisplay(error.message), names.join(QStringLiteral(", ")))
                     + (acl ? QLatin1Char(' ')
                                  + tr("Its access list (ACL) would be gone: who may read the passwords in it "
                                       "would then follow its permissions alone.")
                            : QString()),
                 tr("Save &Without Them")))
            return false;
        how.allowLosingAttributes = true;
        return true;
    }
    return false;
}

WevelConfController::ConflictAnswer
WevelConfController::askAboutConflicts(const std::vector<wevel::MergeConflict>& conflicts)
{
    // The script as the user knows it, not the path the home folder expands to.
    const QString path = QStringLiteral("~/.wevelrc");
    QStringList lines;
    constexpr int kListed = 8;
    // A world's value as the question shows it; never a password.
    const auto shownValue = [](WorldKey key, std::string_view value) {
        if (value.empty())
            return tr("none");
        if (key == WorldKey::Pass)
            return tr("hidden");
        constexpr std::size_t kShown = 40;
        QString text = markLineBreaks(toDisplay(value.substr(0, kShown)));
        if (value.size() > kShown)
            text += QChar(0x2026);
        return tr("“%1”").arg(text);
    };
    const auto fieldName = [](WorldKey key) {
        switch (key) {
        case WorldKey::Type: return tr("type");
        case WorldKey::World: return tr("name");
        case WorldKey::Character: return tr("character");
        case WorldKey::Pass: return tr("password");
        case WorldKey::Host: return tr("host");
        case WorldKey::Port: return tr("port");
        case WorldKey::UseProxy: return tr("options");
        case WorldKey::UseFile: return tr("file");
        }
        return QString();
    };
    // Each field either side changed, with the value on each side, so the
    // user sees whether keeping one side loses the other's change.
    const auto worldValues = [&](const wevel::MergeConflict& c) {
        QStringList fields;
        for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k) {
            const auto key = static_cast<WorldKey>(k);
            const std::string_view mine = c.mineWorld->value(key);
            const std::string_view theirs = c.theirsWorld->value(key);
            if (mine == theirs)
                continue;
            fields << tr("%1 yours %2, theirs %3").arg(fieldName(key), shownValue(key, mine), shownValue(key, theirs));
        }
        return fields.join(QStringLiteral("; "));
    };
    for (const wevel::MergeConflict& c : conflicts) {
        if (lines.size() == kListed) {
            lines << tr("and %n more", nullptr, static_cast<int>(conflicts.size()) - kListed);
            break;
        }
        if (c.kind == wevel::MergeConflict::Kind::Setting) {
            static const char* const kNames[] = {QT_TR_NOOP("visual screen mode"), QT_TR_NOOP("the input window size"),
                                                 QT_TR_NOOP("pausing at each screenful"),
                                                 QT_TR_NOOP("redefining macros"), QT_TR_NOOP("the matching style"),
                                                 QT_TR_NOOP("the script folder")};
            lines << tr("%1: yours %2, theirs %3")
                         .arg(tr(kNames[static_cast<std::size_t>(c.setting)]), toDisplay(c.mine), toDisplay(c.theirs));
        } else {
            const QString name = worldLabel(wevel::makeEditorWorld({}, c.world, {}, {}, {}, {}));
            const QString values = c.mineWorld && c.theirsWorld ? worldValues(c) : QString();
            lines << (c.mineDeleted     ? tr("the world %1: you deleted it, they changed it").arg(name)
                      : c.theirsDeleted ? tr("the world %1: you changed it, they deleted it").arg(name)
                      : values.isEmpty() ? tr("the world %1: changed by both").arg(name)
                                         : tr("the world %1, changed by both: %2").arg(name, values));
        }
    }
    QMessageBox box(QMessageBox::Warning, tr("Changed by another program too"),
                    tr("%1 has been changed by another program since wevelconf read it. Your other changes "
                       "go into its version as they are; these were changed on both sides:")
                        .arg(path),
                    QMessageBox::Cancel, this);
    const QString bullet = QString(QChar(0x2022)) + QLatin1Char(' ');
    const QString paragraph(2, QLatin1Char('\n'));
    box.setInformativeText(bullet + lines.join(QLatin1Char('\n') + bullet) + paragraph
                           + tr("Keep Mine saves yours for these; Keep Theirs keeps theirs. Reload drops all of "
                                "this window's changes, and their undo, and shows the script as it is now. A Save "
                                "keeps the version now on disk as %1.bak.")
                                 .arg(path));
    QPushButton* mine = box.addButton(tr("Keep &Mine"), QMessageBox::AcceptRole);
    QPushButton* theirs = box.addButton(tr("Keep &Theirs"), QMessageBox::AcceptRole);
    QPushButton* reload = box.addButton(tr("&Reload from Disk"), QMessageBox::DestructiveRole);
    const QAbstractButton* clicked = askOrGoBack(box);
    if (clicked == mine)
        return ConflictAnswer::KeepMine;
    if (clicked == theirs)
        return ConflictAnswer::KeepTheirs;
    if (clicked == reload)
        return ConflictAnswer::Reload;
    return ConflictAnswer::Back;
}

void WevelConfController::reloadScript()
{
    // The script as it is now, as if the window had just opened on it.
    showStatus({});
    reading_ = true;
    awakeFromNib();
    for (std::size_t i = 0; i < kSettingCount; ++i)
        recorded_[i] = settingValue(static_cast<Setting>(i + 1));
    reading_ = false;
    undoStack_->clear();
    showRow(0);
    // The changes went without a trace in the window: say so, until the
    // user changes something again.
    showStatus(tr("Reloaded ~/.wevelrc as another program left it: this window's changes were dropped, "
                  "and cannot be undone. Make them again if you still want them."),
               ui->tableWorlds, [this] { return undoStack_->count() == 0; });
}

bool WevelConfController::loadedFilesStillHold(const wevel::ScriptDocument& doc) const
{
    for (const wevel::LoadedFile& file : doc.loaded)
        if (!wevel::stillHolds(file.path, file.stamp))
            return false;
    return true;
}

bool WevelConfController::checkLoadedFiles(const wevel::ScriptDocument& doc, const std::vector<std::uint32_t>& files)
{
    for (std::uint32_t f : files) {
        const wevel::LoadedFile& file = doc.loaded[f - 1];
        wevel::SaveFindings found;
        const wevel::FileResult error = wevel::checkBeforeSave(file.path, found);
        QString why;
        if (error)
            why = toDisplay(error->message);
        else if (!found.scriptBlockedBy.empty())
            why = tr("it is %1, not a file").arg(QString::fromLatin1(found.scriptBlockedBy.c_str()));
        else if (!found.missingFolder.empty())
            why = tr("the folder %1 does not exist").arg(toDisplay(found.missingFolder));
        else if (!found.exists)
            why = tr("it is no longer there");
        if (!why.isEmpty()) {
            showStatus(tr("Not saved: a change belongs in %1, which the script loads, but %2, so no file has "
                          "been changed. Fix the cause, then save again; or Cancel to quit without saving.")
                           .arg(toDisplay(file.shown), why));
            return false;
        }
    }
    return true;
}

WevelConfController::LoadedFilesSaved
WevelConfController::saveLoadedFiles(const wevel::ScriptDocument& doc, const std::vector<std::uint32_t>& files,
                                     const wevel::ScriptSettings& now, const std::vector<wevel::WorldRecord>& worlds)
{
    QStringList savedFiles;
    for (std::uint32_t f : files) {
        const wevel::LoadedFile& file = doc.loaded[f - 1];
        wevel::SaveOptions options;
        options.expected = file.stamp;
        const wevel::FileResult error = wevel::saveWithBackup(file.path, wevel::editedFile(doc, f, now, worlds), options);
        if (!error || error->replaced) {
            savedFiles << toDisplay(file.shown);
            continue;
        }
        if (error->changedOnDisk && savedFiles.isEmpty())
            return {false, true, {}}; // another program wrote it: read again and merge
        // Some files may hold the change already, the others not: the user
        // must know which.
        showStatus(savedFiles.isEmpty()
                       ? tr("Not saved: wevelconf %1, so no file has been changed. %2; or Cancel to quit "
                            "without saving.")
                             .arg(toDisplay(error->message), whatToDoAbout(*error))
                       : tr("Saved in part: %1 now hold your changes, but wevelconf %2, so %3 and ~/.wevelrc "
                            "have not been changed. %4; or Cancel, leaving the files as they are now.")
                             .arg(savedFiles.join(QStringLiteral(", ")), toDisplay(error->message),
                                  toDisplay(file.shown), whatToDoAbout(*error)));
        return {true, false, {}};
    }
    return {false, false, savedFiles};
}

void WevelConfController::rememberScriptOnDisk()
{
    std::string contents;
    wevel::readStamped(scriptPath(), contents, readStamp_);
}

bool WevelConfController::askReplaceReadOnly(const wevel::SaveFindings& found)
{
    // The user made it read-only on purpose, perhaps to keep this very tool
    // off it; the new file keeps that mode.
    return ask(tr("Replace a read-only script?"),
               tr("%1 is read-only: its owner has no permission to write it.\n\n"
                  "Save replaces it all the same, and the new script stays read-only.")
                   .arg(toDisplay(found.script)),
               tr("&Replace"));
}

bool WevelConfController::askBreakLinks(const wevel::SaveFindings& found)
{
    // Hard links are not updated: the script is replaced by a new file so
    // that a crash or a kill leaves it whole, old or new, and a file written
    // in place could be left half written. The other names keep the former
    // content, and the user learns so before anything changes.
    // One other name has words of its own; more take the plural forms of
    // the user's language, which may have several.
    const QString names = found.otherNames == 1
                              ? tr("1 other name (a hard link)")
                              : tr("%n other names (hard links)", nullptr, found.otherNames);
    return ask(tr("Save a script that has other names?"),
               tr("%1 has %2. Save writes the script as a new file, so that a crash can never "
                  "leave it half written; the other names will keep the former content.")
                   .arg(toDisplay(found.script), names),
               tr("&Save"));
}

bool WevelConfController::askSaveWithoutBackup(const wevel::SaveFindings& found)
{
    return ask(tr("Save without a backup?"),
               tr("The former script cannot be kept as %1: %2 stands there, and Save does not "
                  "replace it.\n\nSave without a backup, or go back to the window and move it "
                  "out of the way first.")
                   .arg(toDisplay(found.backup),
                        QCoreApplication::translate("wevel", found.backupBlockedBy.c_str())),
               tr("Save &Without Backup"));
}

// Asks through a standard message box; going back is the default, so that
// Return or Escape never writes.
bool WevelConfController::ask(const QString& title, const QString& text, const QString& proceed)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Cancel, this);
    QPushButton* proceedButton = box.addButton(proceed, QMessageBox::AcceptRole);
    const bool proceeds = askOrGoBack(box) == proceedButton;
    if (!terminating_)
        showFocusAt(nullptr);
    return proceeds;
}

QAbstractButton* WevelConfController::askOrGoBack(QMessageBox& box)
{
    box.button(QMessageBox::Cancel)->setText(tr("&Back to the Window"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // A signal that ends the tool closes the question first.
    if (terminating_ || box.clickedButton() == box.button(QMessageBox::Cancel))
        return nullptr;
    return box.clickedButton();
}

// What killed Saves left goes at the start and before each Save adds its own.
void WevelConfController::removeLeftovers()
{
    if (const wevel::FileResult error = wevel::removeLeftoverTemporaries(scriptPath()))
        wevel::say(error->message);
}

void WevelConfController::terminate(int exitCode)
{
    terminating_ = true;
    // Nothing more may happen in the window once the tool is ending.
    setEnabled(false);
    emit terminateRequested(exitCode);
}

