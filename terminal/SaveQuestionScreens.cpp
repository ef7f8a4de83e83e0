#include "SaveQuestionScreens.h"

#include "EditSession.h"
#include "QuestionScreen.h"
#include "TerminalText.h"

#include <QStringList>

#include <cerrno>
#include <cstring>

using wevel::WorldKey;

namespace {

QString tw(const char* text)
{
    return QCoreApplication::translate("WevelConfController", text);
}

QString stopLine(const std::string& text)
{
    return term::shown(text, 60);
}

} // namespace

bool SaveQuestionScreens::ask(const QString& title, const QString& text, const QString& proceed)
{
    QuestionScreen question(terminal_, title, text, {backAnswer(), proceed}, 0);
    return question.ask() == 1;
}

bool SaveQuestionScreens::replaceReadOnly(const wevel::SaveFindings& found)
{
    return ask(QCoreApplication::translate("WevelConfController", "Replace a read-only script?"),
               QCoreApplication::translate("WevelConfController",
                                           "%1 is read-only: its owner has no permission to write it.\n\n"
                                           "Save replaces it all the same, and the new script stays read-only.")
                   .arg(term::shown(found.script)),
               QCoreApplication::translate("WevelConfController", "&Replace"));
}

bool SaveQuestionScreens::breakLinks(const wevel::SaveFindings& found)
{
    const int n = static_cast<int>(found.otherNames);
    const QString names =
        n == 1 ? QCoreApplication::translate("WevelConfController", "1 other name (a hard link)")
               : QCoreApplication::translate("WevelConfController", "%n other names (hard links)", nullptr, n);
    return ask(QCoreApplication::translate("WevelConfController", "Save a script that has other names?"),
               QCoreApplication::translate("WevelConfController",
                                           "%1 has %2. Save writes the script as a new file, so that a crash can "
                                           "never leave it half written; the other names will keep the former "
                                           "content.")
                   .arg(term::shown(found.script), names),
               QCoreApplication::translate("WevelConfController", "&Save"));
}

bool SaveQuestionScreens::saveWithoutBackup(const wevel::SaveFindings& found)
{
    return ask(QCoreApplication::translate("WevelConfController", "Save without a backup?"),
               QCoreApplication::translate("WevelConfController",
                                           "The former script cannot be kept as %1: %2 stands there, and Save "
                                           "does not replace it.\n\nSave without a backup, or go back to the "
                                           "window and move it out of the way first.")
                   .arg(term::shown(found.backup), QCoreApplication::translate("wevel", found.backupBlockedBy.c_str())),
               QCoreApplication::translate("WevelConfController", "Save &Without Backup"));
}

SaveQuestionScreens::PartialAnswer SaveQuestionScreens::partialVersion(const wevel::VersionOnDisk& version)
{
    const QString path = QStringLiteral("~/.wevelrc");
    using Look = wevel::VersionOnDisk::Look;
    const auto n = [](std::size_t count) { return QString::number(count); };
    QString what;
    switch (version.look) {
    case Look::Empty:
        what = QCoreApplication::translate("WevelConfController", "%1 is empty now; wevelconf read %2 lines from it.")
                   .arg(path, n(version.linesRead));
        break;
    case Look::Prefix:
        what = QCoreApplication::translate("WevelConfController",
                                           "%1 now holds only the first %2 of the %3 lines wevelconf read from it "
                                           "(%4 of %5 bytes).")
                   .arg(path, n(version.linesNow), n(version.linesRead), n(version.bytesNow), n(version.bytesRead));
        break;
    case Look::EndsMidLine:
        what = QCoreApplication::translate("WevelConfController",
                                           "%1 now ends in the middle of a line, after %2 lines (%3 bytes; "
                                           "wevelconf read %4 lines, %5 bytes).")
                   .arg(path, n(version.linesNow), n(version.bytesNow), n(version.linesRead), n(version.bytesRead));
        break;
    case Look::EndGone:
    case Look::Whole:
        what = QCoreApplication::translate("WevelConfController",
                                           "%1 now has %2 lines where wevelconf read %3 (%4 of %5 bytes), and the "
                                           "last line it read is gone.")
                   .arg(path, n(version.linesNow), n(version.linesRead), n(version.bytesNow), n(version.bytesRead));
        break;
    }
    const QString text =
        what + QLatin1Char(' ')
        + QCoreApplication::translate("WevelConfController",
                                      "Another program may be writing it right now, or have stopped halfway. "
                                      "Merging your changes into it would lose the rest of your script.")
        + QString(2, QLatin1Char('\n'))
        + QCoreApplication::translate("WevelConfController",
                                      "Keep the Window's Script saves the script as this window shows it, and "
                                      "keeps the one wevelconf read as %1.bak. Merge into It keeps their version "
                                      "as it is now, with your changes.")
              .arg(path);
    QuestionScreen question(
        terminal_, QCoreApplication::translate("WevelConfController", "Script half written by another program?"), text,
        {backAnswer(), QCoreApplication::translate("WevelConfController", "&Keep the Window's Script"),
         QCoreApplication::translate("WevelConfController", "Merge &into It")},
        0);
    switch (question.ask()) {
    case 1: return PartialAnswer::KeepSessions;
    case 2: return PartialAnswer::MergeIntoIt;
    default: return PartialAnswer::Back;
    }
}

SaveQuestionScreens::ConflictAnswer SaveQuestionScreens::conflicts(const std::vector<wevel::MergeConflict>& conflicts)
{
    const QString path = QStringLiteral("~/.wevelrc");
    constexpr int kListed = 8;
    // A world's value as the question shows it; never a password.
    const auto shownValue = [](WorldKey key, std::string_view value) {
        if (value.empty())
            return tw("none");
        if (key == WorldKey::Pass)
            return tw("hidden");
        return QCoreApplication::translate("WevelConfController", "“%1”").arg(term::shown(value, 40));
    };
    const auto fieldName = [](WorldKey key) {
        switch (key) {
        case WorldKey::Type: return QCoreApplication::translate("WevelConfController", "type");
        case WorldKey::World: return QCoreApplication::translate("WevelConfController", "name");
        case WorldKey::Character: return QCoreApplication::translate("WevelConfController", "character");
        case WorldKey::Pass: return QCoreApplication::translate("WevelConfController", "password");
        case WorldKey::Host: return QCoreApplication::translate("WevelConfController", "host");
        case WorldKey::Port: return QCoreApplication::translate("WevelConfController", "port");
        case WorldKey::UseProxy: return QCoreApplication::translate("WevelConfController", "options");
        case WorldKey::UseFile: return QCoreApplication::translate("WevelConfController", "file");
        }
        return QString();
    };
    static const char* const kSettingNames[] = {
        QT_TRANSLATE_NOOP("WevelConfController", "visual screen mode"),
        QT_TRANSLATE_NOOP("WevelConfController", "the input window size"),
        QT_TRANSLATE_NOOP("WevelConfController", "pausing at each screenful"),
        QT_TRANSLATE_NOOP("WevelConfController", "redefining macros"),
        QT_TRANSLATE_NOOP("WevelConfController", "the matching style"),
        QT_TRANSLATE_NOOP("WevelConfController", "the script folder")};
    // A dash, not a bullet sign: a screen reader reads it as a pause.
    const QString kBullet = QStringLiteral("- ");
    QStringList lines;
    for (const wevel::MergeConflict& c : conflicts) {
        if (lines.size() == kListed) {
            lines << QCoreApplication::translate("WevelConfController", "and %n more", nullptr,
                                                 static_cast<int>(conflicts.size()) - kListed);
            break;
        }
        if (c.kind == wevel::MergeConflict::Kind::Setting) {
            lines << QCoreApplication::translate("WevelConfController", "%1: yours %2, theirs %3")
                         .arg(tw(kSettingNames[static_cast<std::size_t>(c.setting)]), term::shown(c.mine),
                              term::shown(c.theirs));
            continue;
        }
        const QString name = c.world.empty()
                                 ? QCoreApplication::translate("WevelConfController", "without a name")
                                 : QCoreApplication::translate("WevelConfController", "“%1”").arg(term::shown(c.world, 60));
        QStringList fields;
        if (c.mineWorld && c.theirsWorld)
            for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k) {
                const auto key = static_cast<WorldKey>(k);
                const std::string_view mine = c.mineWorld->value(key);
                const std::string_view theirs = c.theirsWorld->value(key);
                if (mine != theirs)
                    fields << QCoreApplication::translate("WevelConfController", "%1 yours %2, theirs %3")
                                  .arg(fieldName(key), shownValue(key, mine), shownValue(key, theirs));
            }
        const QString values = fields.join(QStringLiteral("; "));
        lines << (c.mineDeleted ? QCoreApplication::translate("WevelConfController",
                                                              "the world %1: you deleted it, they changed it")
                                      .arg(name)
                  : c.theirsDeleted
                      ? QCoreApplication::translate("WevelConfController", "the world %1: you changed it, they deleted it")
                            .arg(name)
                  : values.isEmpty()
                      ? QCoreApplication::translate("WevelConfController", "the world %1: changed by both").arg(name)
                      : QCoreApplication::translate("WevelConfController", "the world %1, changed by both: %2")
                            .arg(name, values));
    }
    const QString text =
        QCoreApplication::translate("WevelConfController",
                                    "%1 has been changed by another program since wevelconf read it. Your other "
                                    "changes go into its version as they are; these were changed on both sides:")
            .arg(path)
        + QLatin1Char('\n') + kBullet + lines.join(QLatin1Char('\n') + kBullet) + QString(2, QLatin1Char('\n'))
        + QCoreApplication::translate("WevelConfController",
                                      "Keep Mine saves yours for these; Keep Theirs keeps theirs. Reload drops all "
                                      "of this window's changes, and their undo, and shows the script as it is now. "
                                      "A Save keeps the version now on disk as %1.bak.")
              .arg(path);
    QuestionScreen question(terminal_, QCoreApplication::translate("WevelConfController", "Changed by another program too"),
                            text,
                            {backAnswer(), QCoreApplication::translate("WevelConfController", "Keep &Mine"),
                             QCoreApplication::translate("WevelConfController", "Keep &Theirs"),
                             QCoreApplication::translate("WevelConfController", "&Reload from Disk")},
                            0);
    switch (question.ask()) {
    case 1: return ConflictAnswer::KeepMine;
    case 2: return ConflictAnswer::KeepTheirs;
    case 3: return ConflictAnswer::Reload;
    default: return ConflictAnswer::Back;
    }
}

bool SaveQuestionScreens::saveWithEarlyStop(const wevel::ScriptDocument& theirs)
{
    if (!theirs.stop || (sessionStop_ && *sessionStop_ == theirs.stop->text))
        return true;
    return ask(QCoreApplication::translate("WevelConfController", "Save a script the client stops reading early?"),
               QCoreApplication::translate("WevelConfController",
                                           "Another program changed %1, and the client now stops reading it at line "
                                           "%2, \"%3\", which is not a command. Nothing below that line takes effect: "
                                           "worlds and settings the window shows there are not read, and the client "
                                           "connects first to the first world above it.\n\nSave puts your changes "
                                           "above that line all the same.")
                   .arg(QStringLiteral("~/.wevelrc"))
                   .arg(theirs.stop->lineNumber)
                   .arg(stopLine(theirs.stop->text)),
               QCoreApplication::translate("WevelConfController", "&Save"));
}

bool SaveQuestionScreens::keepWaitingForLock()
{
    if (!waitShown_) {
        waitShown_ = true;
        terminal_.wipe();
        terminal_.put(0, 0, QCoreApplication::translate("WevelConfController", "Waiting for Another Window"));
        int row = 2;
        for (const QString& line :
             term::wrapped(QCoreApplication::translate("WevelConfController",
                                                       "Another wevelconf window is saving %1. This Save goes on "
                                                       "once that one is done.")
                               .arg(QStringLiteral("~/.wevelrc")),
                           terminal_.columns() - 1))
            terminal_.put(row++, 0, line);
        terminal_.put(terminal_.rows() - 1, 0,
                      QStringLiteral("Escape ")
                          + term::plainLabel(QCoreApplication::translate("WevelConfController", "&Stop Waiting")));
        terminal_.show(0, 0);
    }
    // Asked again and again: a short look for Escape each time.
    const Terminal::Key key = terminal_.readWithin(50);
    return !(key.kind == Terminal::Key::Kind::Ended || key.is(Terminal::kEscape));
}

bool SaveQuestionScreens::saveUnlocked(const wevel::FileError& error)
{
    return ask(QCoreApplication::translate("WevelConfController", "Save without the lock?"),
               QCoreApplication::translate("WevelConfController",
                                           "wevelconf %1.\n\nThe lock keeps the Saves of two wevelconf windows from "
                                           "running into each other. Save without it only when no other wevelconf "
                                           "window is saving this script.")
                   .arg(term::shown(error.message)),
               QCoreApplication::translate("WevelConfController", "Save &Unlocked"));
}

bool SaveQuestionScreens::saveWithoutAttributes(const wevel::FileError& error)
{
    QStringList names;
    bool acl = false;
    for (const std::string& name : error.attributesNotKept) {
        names << term::shown(name);
        acl = acl || name == "system.posix_acl_access";
    }
    QString text = QCoreApplication::translate("WevelConfController", "wevelconf %1.\n\nThe new script would lack %2.")
                       .arg(term::shown(error.message), names.join(QStringLiteral(", ")));
    if (acl)
        text += QLatin1Char(' ')
                + QCoreApplication::translate("WevelConfController",
                                              "Its access list (ACL) would be gone: who may read the passwords in it "
                                              "would then follow its permissions alone.");
    return ask(QCoreApplication::translate("WevelConfController", "Save without the script's attributes?"), text,
               QCoreApplication::translate("WevelConfController", "Save &Without Them"));
}

namespace {

QString whatToDoAbout(const wevel::EditSession& session, const wevel::FileError& error)
{
    const std::string& script = session.scriptPath();
    const QString folder = term::shown(std::string_view(script).substr(0, script.rfind('/')));
    if (error.immutable)
        return QCoreApplication::translate("WevelConfController", "Remove the mark as root (chattr -i, or chattr -a), then save again");
    if (!error.attributesNotKept.empty())
        return QCoreApplication::translate("WevelConfController",
                                           "Save again and choose to save without them, or have them removed from "
                                           "the script first");
    switch (error.code) {
    case ENOSPC:
    case EDQUOT: return QCoreApplication::translate("WevelConfController", "Make room on the disk, then save again");
    case EFBIG:
        return QCoreApplication::translate("WevelConfController",
                                           "The script is larger than the file-size limit wevelconf runs under "
                                           "(ulimit -f): raise the limit, then save again");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("WevelConfController", "Fix the permissions of %1, then save again").arg(folder);
    case EROFS:
        return QCoreApplication::translate("WevelConfController",
                                           "The disk that holds %1 is mounted read-only: save again once it can be "
                                           "written")
            .arg(folder);
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("WevelConfController", "Check that the folder %1 exists, then save again").arg(folder);
    case EWOULDBLOCK:
    case ECANCELED: return QCoreApplication::translate("WevelConfController", "Save again once the other window is done");
    default: return QCoreApplication::translate("WevelConfController", "Fix the cause, then save again");
    }
}

} // namespace

QString saveReportText(const wevel::EditSession& session, const wevel::SaveReport& report)
{
    using Outcome = wevel::SaveReport::Outcome;
    const QString path = term::shown(session.scriptPath());
    const QString errorText = report.error ? term::shown(report.error->message) : QString();
    QString text;
    switch (report.outcome) {
    case Outcome::Saved:
    case Outcome::WentBack:
    case Outcome::Ended:
        return {};
    case Outcome::LineBreak:
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: %1 holds a line break (shown as %2), which would add a "
                                           "command of its own to %3. Remove it and save again.")
                   .arg(term::shown(report.value), QString(QChar(0x21b5)), path);
        break;
    case Outcome::FolderJoinsNextLine:
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: the script folder ends in a backslash, which would join the "
                                           "\"/lcd\" line of %1 to the line after it. Remove the backslash and save "
                                           "again.")
                   .arg(path);
        break;
    case Outcome::FolderBeginsWithBlank:
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: the script folder begins with a space, which the client would "
                                           "not read as part of the folder in %1. Remove the space and save again.")
                   .arg(path);
        break;
    case Outcome::FolderEndsWithBlank:
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: the script folder ends with a space, which the client would "
                                           "not read as part of the folder in %1. Remove the space and save again.")
                   .arg(path);
        break;
    case Outcome::NoTemplate:
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: the template built into wevelconf cannot be read (%1), so %2 "
                                           "has not been created. Reinstall wevelconf.")
                   .arg(errorText, path);
        break;
    case Outcome::CannotCheck:
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: wevelconf %1, so %2 has not been changed. Fix the cause, then "
                                           "save again; or Cancel to quit without saving.")
                   .arg(errorText, path);
        break;
    case Outcome::NotAFile: {
        const QString kind = QString::fromLatin1(report.found.scriptBlockedBy.c_str());
        const QString what =
            report.found.script == session.scriptPath()
                ? QCoreApplication::translate("WevelConfController", "%1 is %2").arg(term::shown(report.found.script), kind)
                : QCoreApplication::translate("WevelConfController", "%1 leads to %2, which is %3")
                      .arg(path, term::shown(report.found.script), kind);
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: %1, not a script. Save replaces only a file, never a folder, "
                                           "pipe, socket or device, so nothing has been changed. Move it out of the "
                                           "way (or make ~/.wevelrc a link to your script), then save again; or "
                                           "Cancel to quit without saving.")
                   .arg(what);
        break;
    }
    case Outcome::FolderMissing:
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: the folder %1 does not exist, so %2 cannot be written (%3). "
                                           "Check that HOME names your home folder, or create the folder, then save "
                                           "again; or Cancel to quit without saving.")
                   .arg(term::shown(report.found.missingFolder), term::shown(report.found.script),
                        QString::fromLocal8Bit(std::strerror(ENOENT)));
        break;
    case Outcome::TheirsUnreadable:
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: %1 was changed by another program, and wevelconf %2, so it "
                                           "has not been changed. Fix the cause, then save again; or Cancel to quit "
                                           "without saving.")
                   .arg(path, errorText);
        break;
    case Outcome::LoadedFileBlocked: {
        QString why = errorText;
        if (why.isEmpty() && !report.found.scriptBlockedBy.empty())
            why = QCoreApplication::translate("WevelConfController", "it is %1, not a file")
                      .arg(QString::fromLatin1(report.found.scriptBlockedBy.c_str()));
        else if (why.isEmpty() && !report.found.missingFolder.empty())
            why = QCoreApplication::translate("WevelConfController", "the folder %1 does not exist")
                      .arg(term::shown(report.found.missingFolder));
        else if (why.isEmpty())
            why = QCoreApplication::translate("WevelConfController", "it is no longer there");
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: a change belongs in %1, which the script loads, but %2, so no "
                                           "file has been changed. Fix the cause, then save again; or Cancel to quit "
                                           "without saving.")
                   .arg(term::shown(report.file), why);
        break;
    }
    case Outcome::LoadedFileFailed: {
        QStringList saved;
        for (const std::string& file : report.savedElsewhere)
            saved << term::shown(file);
        const QString todo = report.error ? whatToDoAbout(session, *report.error) : QString();
        text = saved.isEmpty()
                   ? QCoreApplication::translate("WevelConfController",
                                                 "Not saved: wevelconf %1, so no file has been changed. %2; or Cancel "
                                                 "to quit without saving.")
                         .arg(errorText, todo)
                   : QCoreApplication::translate("WevelConfController",
                                                 "Saved in part: %1 now hold your changes, but wevelconf %2, so %3 and "
                                                 "~/.wevelrc have not been changed. %4; or Cancel, leaving the files "
                                                 "as they are now.")
                         .arg(saved.join(QStringLiteral(", ")), errorText, term::shown(report.file), todo);
        return text;
    }
    case Outcome::NotWritten:
        text = QCoreApplication::translate("WevelConfController",
                                           "Not saved: wevelconf %1, so %2 has not been changed. %3; or Cancel to quit "
                                           "without saving.")
                   .arg(errorText, path, report.error ? whatToDoAbout(session, *report.error) : QString());
        break;
    case Outcome::WrittenNotSure:
        text = QCoreApplication::translate("WevelConfController",
                                           "Saved, but not for certain: %2 was written, but wevelconf %1, so the "
                                           "change may be lost if the computer stops now. Save again, or Cancel to "
                                           "keep it as it is.")
                   .arg(errorText, path);
        break;
    case Outcome::Reloaded:
        text = QCoreApplication::translate("WevelConfController",
                                           "Reloaded ~/.wevelrc as another program left it: this window's changes "
                                           "were dropped, and cannot be undone. Make them again if you still want "
                                           "them.");
        break;
    }
    if (!report.savedElsewhere.empty()) {
        QStringList saved;
        for (const std::string& file : report.savedElsewhere)
            saved << term::shown(file);
        text += QLatin1Char('\n')
                + QCoreApplication::translate("WevelConfController",
                                              "Saved in part: %1 already hold the changes that belong there; %2 does "
                                              "not yet.")
                      .arg(saved.join(QStringLiteral(", ")), path);
    }
    return text;
}
