/*
 * Turns the state and results of an editing session into the sentences the window shows: questions
 * asked before a Save, reports after one, notes on how the client reads the script, and the names
 * of undo and redo steps. Every sentence goes through tr(), and every byte string from the script
 * or a path goes through toDisplay, so text in any encoding still shows. Small helpers quote
 * values and name worlds and settings the same way for every builder. A Question is filled in the
 * order title, text, details, answers, and some builders then set back or preferred on it.
 */
#include "SessionWords.h"

#include "ByteText.h"
#include "PatternCheck.h"
#include "WorldLineCheck.h"
#include "WorldRecord.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>

using ByteText::markLineBreaks;
using ByteText::toDisplay;
using wevel::WorldKey;
using Outcome = wevel::SaveReport::Outcome;

QString SessionWords::shortened(std::string_view text, std::size_t shown)
{
    // Only the first `shown` bytes are decoded and marked, and an ellipsis follows when bytes were
    // cut: 50 bytes with shown 40 give the text of 40 bytes and "…". A cut inside a multibyte
    // character leaves lead bytes that toDisplay shows as escaped bytes.
    QString line = markLineBreaks(toDisplay(text.substr(0, shown)));
    if (text.size() > shown)
        line += QChar(0x2026);
    return line;
}

QString SessionWords::worldLabel(const wevel::WorldRecord& world)
{
    const std::string_view name = world.value(WorldKey::World);
    // An empty name gets words of its own, not a pair of empty quotation marks.
    if (name.empty())
        return tr("without a name");
    // Names are cut at 40 bytes, so a 45-byte name shows its first 40 bytes and an ellipsis.
    constexpr std::size_t kShown = 40;
    QString shown = toDisplay(name.substr(0, kShown));
    if (name.size() > kShown)
        shown += QChar(0x2026);
    // Quotation marks differ from one language to the next.
    return tr("“%1”").arg(shown);
}

QString SessionWords::settingTitle(wevel::SettingKey key)
{
    // Setting titles come from the core library's description table and are translated in its
    // "wevel" context, not in this class's.
    return QCoreApplication::translate("wevel", wevel::settingDescription(key).title);
}

// ---------------------------------------------------------------- Questions

SessionWords::Question SessionWords::replaceReadOnly(const wevel::SaveFindings& found)
{
    // The user made it read-only on purpose, perhaps to keep this very tool
    // off it; the new file keeps that mode.
    return {tr("Replace a read-only script?"),
            tr("%1 is read-only: its owner has no permission to write it.\n\n"
               "Save replaces it all the same, and the new script stays read-only.")
                .arg(toDisplay(found.script)),
            {},
            {tr("&Replace")}};
}

SessionWords::Question SessionWords::breakLinks(const wevel::SaveFindings& found)
{
    // Hard links are not updated: the script is replaced by a new file so
    // that a crash or a kill leaves it whole, old or new. One other name has
    // words of its own; more take the plural forms of the user's language.
    const QString names = found.otherNames == 1 ? tr("1 other name (a hard link)")
                                                : tr("%n other names (hard links)", nullptr, found.otherNames);
    // The details stay empty, and the one answer is Save.
    return {tr("Save a script that has other names?"),
            tr("%1 has %2. Save writes the script as a new file, so that a crash can never "
               "leave it half written; the other names will keep the former content.")
                .arg(toDisplay(found.script), names),
            {},
            {tr("&Save")}};
}

SessionWords::Question SessionWords::saveWithoutBackup(const wevel::SaveFindings& found)
{
    // What stands in the backup's place is a phrase from the core library, so it is translated in
    // the "wevel" context before it goes into the sentence.
    return {tr("Save without a backup?"),
            tr("The former script cannot be kept as %1: %2 stands there, and Save does not "
               "replace it.\n\nSave without a backup, or go back to the window and move it "
               "out of the way first.")
                .arg(toDisplay(found.backup), QCoreApplication::translate("wevel", found.backupBlockedBy.c_str())),
            {},
            {tr("Save &Without Backup")}};
}

SessionWords::Question SessionWords::partialVersion(const wevel::VersionOnDisk& version, const std::string& path)
{
    const QString shown = toDisplay(path);
    using Look = wevel::VersionOnDisk::Look;
    // The multi-argument QString::arg takes only strings, so the counts are turned into text
    // first.
    const auto n = [](std::size_t count) { return QString::number(count); };
    QString what;
    // Each Look picks the sentence that fits what is on disk now. For Prefix, with linesNow 12 and
    // linesRead 40, the text says the file holds only the first 12 of the 40 lines. EndGone and
    // Whole share one sentence.
    switch (version.look) {
    case Look::Empty: what = tr("%1 is empty now; wevelconf read %2 lines from it.").arg(shown, n(version.linesRead)); break;
    case Look::Prefix:
        what = tr("%1 now holds only the first %2 of the %3 lines wevelconf read from it (%4 of %5 bytes).")
                   .arg(shown, n(version.linesNow), n(version.linesRead), n(version.bytesNow), n(version.bytesRead));
        break;
    case Look::EndsMidLine:
        what = tr("%1 now ends in the middle of a line, after %2 lines (%3 bytes; wevelconf read %4 lines, "
                  "%5 bytes).")
                   .arg(shown, n(version.linesNow), n(version.bytesNow), n(version.linesRead), n(version.bytesRead));
        break;
    case Look::EndGone:
    case Look::Whole:
        what = tr("%1 now has %2 lines where wevelconf read %3 (%4 of %5 bytes), and the last line it read "
                  "is gone.")
                   .arg(shown, n(version.linesNow), n(version.linesRead), n(version.bytesNow), n(version.bytesRead));
        break;
    }
    // The Look sentence and the warning are joined by a space. The first answer keeps the window's
    // script, and the second merges into the file as it stands.
    return {tr("Script half written by another program?"),
            what + QLatin1Char(' ')
                + tr("Another program may be writing it right now, or have stopped halfway. Merging "
                     "your changes into it would lose the rest of your script."),
            tr("Keep the Window's Script saves the script as this window shows it, and keeps the "
               "one wevelconf read as %1.bak. Merge into It keeps their version as it is now, "
               "with your changes.")
                .arg(shown),
            {tr("&Keep the Window's Script"), tr("Merge &into It")}};
}

QString SessionWords::fieldValue(WorldKey key, std::string_view value)
{
    // Never a password.
    if (value.empty())
        return tr("none");
    if (key == WorldKey::Pass)
        return tr("hidden");
    // Other values are quoted after being cut to 40 bytes, with line breaks marked.
    return tr("“%1”").arg(shortened(value, 40));
}

QString SessionWords::fieldName(WorldKey key)
{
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
    // This is reached only for a value outside the listed keys, and it gives an empty name.
    return QString();
}

QString SessionWords::worldFields(const wevel::WorldRecord& world)
{
    QStringList fields;
    // Fields come in WorldKey order, and empty ones are left out, so a world with only a name and
    // a host gives its name, then its host, joined by a comma.
    for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k) {
        const auto key = static_cast<WorldKey>(k);
        if (!world.value(key).empty())
            fields << tr("%1 %2").arg(fieldName(key), fieldValue(key, world.value(key)));
    }
    return fields.join(QStringLiteral(", "));
}

SessionWords::Question SessionWords::caseTwin(const wevel::WorldRecord& twin, const wevel::WorldRecord& merged,
                                              std::string_view readOnlyFile)
{
    Question q;
    q.title = tr("Two worlds the client holds as one");
    q.text = tr("A world named %1 is already in the list. The client does not tell capital from small letters "
                "in world names: it keeps one world of the two, with the later line's host and port and the "
                "other fields merged.")
                 .arg(worldLabel(twin));
    // The way back is set before the branch, so both forms of the question have it.
    q.back = tr("&Choose Another Name");
    // When the twin lives in a file the user cannot change, the question returns with no answers,
    // so choosing another name is the only way on.
    if (!readOnlyFile.empty()) {
        q.details = tr("%1 is defined in %2, which you cannot change: choose another name for this world.")
                        .arg(worldLabel(twin), toDisplay(readOnlyFile));
        return q;
    }
    // Otherwise the details show the merged world field by field, so the user sees what Replace
    // would leave.
    q.details = tr("Replace the World makes %1 this world, as the client would hold it: %2.")
                    .arg(worldLabel(twin), worldFields(merged));
    q.answers = QStringList{tr("&Replace the World")};
    return q;
}

SessionWords::Question SessionWords::pastedTwins(const std::vector<wevel::WorldRecord>& twins,
                                                 const std::vector<wevel::WorldRecord>& merged)
{
    constexpr std::size_t kListed = 8;
    const QString bullet = QString(QChar(0x2022)) + QLatin1Char(' ');
    QStringList lines;
    // twins[i] pairs with merged[i], and the loop stops at the shorter list. At most 8 are listed:
    // 10 twins give 8 lines and "and 2 more", while exactly 8 give no such line.
    for (std::size_t i = 0; i < twins.size() && i < merged.size(); ++i) {
        if (i == kListed) {
            lines << tr("and %n more", nullptr, static_cast<int>(twins.size() - kListed));
            break;
        }
        lines << bullet + tr("%1 becomes: %2").arg(worldLabel(twins[i]), worldFields(merged[i]));
    }
    Question q;
    q.title = tr("Two worlds the client holds as one");
    q.text = tr("Pasted worlds have the names of worlds in the list, in the same or another letter case. "
                "The client does not tell capital from small letters in world names: it keeps one world of "
                "two, with the later line's host and port and the other fields merged.");
    // A blank line parts the list from the sentence on the two answers.
    q.details = lines.join(QLatin1Char('\n')) + QString(2, QLatin1Char('\n'))
                + tr("Replace the Worlds merges them into the worlds of the list, as above. Paste under New "
                     "Names adds them as worlds of their own, each under a name no world has.");
    q.answers = QStringList{tr("&Replace the Worlds"), tr("Paste under &New Names")};
    q.back = tr("&Back to the Window");
    return q;
}

namespace {

QString fileList(const std::vector<std::string>& files)
{
    QStringList shown;
    // Paths are decoded one by one and joined with commas; no files give an empty string.
    for (const std::string& file : files)
        shown << toDisplay(file);
    return shown.join(QStringLiteral(", "));
}

} // namespace

SessionWords::Question SessionWords::passwordsReadable(const std::vector<std::string>& files)
{
    Question question{tr("Passwords in a file others can read?"),
                      tr("This Save writes a password into a file that other users of this computer may read: %1.")
                          .arg(fileList(files)),
                      tr("The client itself warns of a file that holds passwords and is readable by others. Readable "
                         "by You Alone takes the permission to read it, and the backup this Save makes of it, from "
                         "your group and from everyone else; Save as It Is leaves its permissions alone."),
                      {tr("Readable by &You Alone"), tr("Save as It &Is")}};
    // Return keeps the passwords from the others: the safe way on.
    question.preferred = 0;
    return question;
}

QString SessionWords::refusedPatterns(const wevel::ScriptDocument& doc, const std::string& style)
{
    // When the style equals the script's current matching setting, nothing is checked and the
    // warning is empty.
    if (style == doc.settings[wevel::SettingKey::Matching])
        return {};
    // The client's regular expressions are PCRE, as Qt's are.
    const auto regexpError = [](std::string_view pattern) -> std::optional<std::string> {
        // The pattern's bytes are read as UTF-8. A pattern Qt rejects yields Qt's error text,
        // which becomes the reason shown beside its line.
        const QRegularExpression re(QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size())));
        if (re.isValid())
            return std::nullopt;
        return re.errorString().toStdString();
    };
    const std::vector<wevel::RefusedPattern> refused = wevel::refusedPatterns(doc, style, regexpError);
    if (refused.empty())
        return {};
    // At most 4 triggers are listed, each with its line number and its line cut to 60 bytes, so 6
    // refused give 4 entries and "and 2 more".
    constexpr std::size_t kListed = 4;
    QStringList lines;
    for (std::size_t i = 0; i < refused.size() && i < kListed; ++i)
        lines << tr("line %1, \"%2\" (%3)")
                     .arg(refused[i].at.lineNumber)
                     .arg(shortened(refused[i].at.line, 60), toDisplay(refused[i].reason));
    if (refused.size() > kListed)
        lines << tr("and %n more", nullptr, static_cast<int>(refused.size() - kListed));
    return tr("With the matching style %1 the client would refuse these triggers of ~/.wevelrc at its next start: "
              "%2. Give them a style of their own (-mglob), or keep the style.")
        .arg(toDisplay(style), lines.join(QStringLiteral("; ")));
}

QString SessionWords::refusedWorlds(const std::vector<wevel::WorldRecord>& worlds)
{
    // Each refused entry names its world by row, an index into the same `worlds` the check ran on.
    // Only the first warning of each world is quoted, with its line breaks marked.
    const std::vector<wevel::RefusedWorld> refused = wevel::refusedWorlds(worlds);
    if (refused.empty())
        return {};
    // At most 3 worlds are named, so 5 refused give 3 names and "and 2 more".
    constexpr std::size_t kListed = 3;
    QStringList named;
    for (std::size_t i = 0; i < refused.size() && i < kListed; ++i)
        named << tr("%1 (%2)").arg(worldLabel(worlds[refused[i].row]),
                                   markLineBreaks(toDisplay(refused[i].warnings.front().text)));
    if (refused.size() > kListed)
        named << tr("and %n more", nullptr, static_cast<int>(refused.size() - kListed));
    return tr("The client cannot connect to these worlds as they stand: %1.").arg(named.join(QStringLiteral("; ")));
}

QString SessionWords::passwordFiles(const wevel::SaveReport& report)
{
    QStringList said;
    // Either list may be empty. With both empty the result is an empty string, and with both set
    // the two sentences are joined by a space.
    if (!report.madePrivate.empty())
        said << tr("Holds passwords, so now readable by you alone: %1.").arg(fileList(report.madePrivate));
    if (!report.leftReadable.empty())
        said << tr("Holds passwords and stays readable by other users, as you chose: %1.")
                    .arg(fileList(report.leftReadable));
    return said.join(QLatin1Char(' '));
}

SessionWords::Question SessionWords::conflicts(const std::vector<wevel::MergeConflict>& conflicts)
{
    // The file another program changed as the user knows it (the script:
    // not the path the home folder expands to).
    const QString path = conflicts.empty() || conflicts.front().file.empty()
                             ? QStringLiteral("~/.wevelrc")
                             : toDisplay(conflicts.front().file);
    QStringList lines;
    // The count is checked before each entry is added, so at most 8 are listed: 11 conflicts give
    // 8 entries and "and 3 more".
    constexpr int kListed = 8;
    // Each field either side changed, with the value on each side, so the
    // user sees whether keeping one side loses the other's change.
    const auto worldValues = [&](const wevel::MergeConflict& c) {
        QStringList fields;
        for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k) {
            const auto key = static_cast<WorldKey>(k);
            // Both sides are read through their pointers, and the lambda is called only when both
            // are set.
            const std::string_view mine = c.mineWorld->value(key);
            const std::string_view theirs = c.theirsWorld->value(key);
            // Only fields that differ are listed, and fieldValue keeps password values hidden.
            if (mine != theirs)
                fields << tr("%1 yours %2, theirs %3").arg(fieldName(key), fieldValue(key, mine), fieldValue(key, theirs));
        }
        return fields.join(QStringLiteral("; "));
    };
    for (const wevel::MergeConflict& c : conflicts) {
        if (lines.size() == kListed) {
            lines << tr("and %n more", nullptr, static_cast<int>(conflicts.size()) - kListed);
            break;
        }
        // A setting conflict shows the setting's title and the raw value on each side.
        if (c.kind == wevel::MergeConflict::Kind::Setting) {
            lines << tr("%1: yours %2, theirs %3").arg(settingTitle(c.setting), toDisplay(c.mine), toDisplay(c.theirs));
        } else {
            // A record is made from the conflict's world so that worldLabel can name it as it
            // names worlds everywhere else.
            const QString name = worldLabel(wevel::makeEditorWorld({}, c.world, {}, {}, {}, {}));
            const QString values = c.mineWorld && c.theirsWorld ? worldValues(c) : QString();
            // A deletion on either side is told first. After that comes the field list, or a plain
            // "changed by both" when the field list is empty or a side is missing.
            lines << (c.mineDeleted     ? tr("the world %1: you deleted it, they changed it").arg(name)
                      : c.theirsDeleted ? tr("the world %1: you changed it, they deleted it").arg(name)
                      : values.isEmpty() ? tr("the world %1: changed by both").arg(name)
                                         : tr("the world %1, changed by both: %2").arg(name, values));
        }
    }
    // The details start with a bullet, each further line gets one, and a blank line comes before
    // the sentence on the answers.
    const QString bullet = QString(QChar(0x2022)) + QLatin1Char(' ');
    const QString paragraph(2, QLatin1Char('\n'));
    return {tr("Changed by another program too"),
            tr("%1 has been changed by another program since wevelconf read it. Your other changes "
               "go into its version as they are; these were changed on both sides:")
                .arg(path),
            bullet + lines.join(QLatin1Char('\n') + bullet) + paragraph
                + tr("Keep Mine saves yours for these; Keep Theirs keeps theirs. Reload drops all of "
                     "this window's changes, and their undo, and shows the script as it is now. A Save "
                     "keeps the version now on disk as %1.bak.")
                      .arg(path),
            {tr("Keep &Mine"), tr("Keep &Theirs"), tr("&Reload from Disk")},
            {1, 2}};
}

SessionWords::Question SessionWords::saveWithEarlyStop(const wevel::ScriptDocument& theirs, const std::string& path)
{
    // theirs.stop is dereferenced, so this question applies only to a document whose reading
    // stopped early. The quoted line is cut by shortened().
    return {tr("Save a script the client stops reading early?"),
            tr("Another program changed %1, and the client now stops reading it at line %2, \"%3\", which "
               "is not a command. Nothing below that line takes effect: worlds and settings the window "
               "shows there are not read, and the client connects first to the first world above it.\n\n"
               "Save puts your changes above that line all the same.")
                .arg(toDisplay(path))
                .arg(theirs.stop->lineNumber)
                .arg(shortened(theirs.stop->text)),
            {},
            {tr("&Save")}};
}

SessionWords::Question SessionWords::saveUnlocked(const wevel::FileError& error)
{
    // The error's message is worded as the rest of a sentence that begins with "wevelconf", as in
    // the other Save messages.
    return {tr("Save without the lock?"),
            tr("wevelconf %1.\n\nThe lock keeps the Saves of two wevelconf windows from running into "
               "each other. Save without it only when no other wevelconf window is saving this script.")
                .arg(toDisplay(error.message)),
            {},
            {tr("Save &Unlocked")}};
}

SessionWords::Question SessionWords::saveWithoutAttributes(const wevel::FileError& error)
{
    QStringList names;
    for (const std::string& name : error.attributesNotKept)
        names << toDisplay(name);
    // system.posix_acl_access is the extended attribute that holds a file's POSIX access list. The
    // sentence on passwords is added only when it is among the attributes not kept.
    const bool acl = std::find(error.attributesNotKept.begin(), error.attributesNotKept.end(),
                               "system.posix_acl_access")
                     != error.attributesNotKept.end();
    return {tr("Save without the script's attributes?"),
            tr("wevelconf %1.\n\nThe new script would lack %2.")
                    .arg(toDisplay(error.message), names.join(QStringLiteral(", ")))
                + (acl ? QLatin1Char(' ')
                             + tr("Its access list (ACL) would be gone: who may read the passwords in it "
                                  "would then follow its permissions alone.")
                       : QString()),
            {},
            {tr("Save &Without Them")}};
}

QString SessionWords::waitingForLock(const std::string& path)
{
    return tr("Another wevelconf window is saving %1. This Save goes on once that one is done.").arg(toDisplay(path));
}

QString SessionWords::waitingTitle()
{
    return tr("Waiting for Another Window");
}

QString SessionWords::stopWaiting()
{
    return tr("&Stop Waiting");
}

// ---------------------------------------------------------------- Reports

QString SessionWords::whatToDoAbout(const wevel::FileError& error, const std::string& path)
{
    // The folder is the path up to its last slash, so /home/u/.wevelrc gives /home/u. A path with
    // no slash is kept whole, since substr up to npos takes everything.
    const QString folder = toDisplay(std::string_view(path).substr(0, path.rfind('/')));
    // The immutable mark, then attributes that cannot be kept, are checked before the error code,
    // so either one wins over the errno the failure set.
    if (error.immutable)
        return tr("Remove the mark as root (chattr -i, or chattr -a), then save again");
    if (!error.attributesNotKept.empty())
        return tr("Save again and choose to save without them, or have them removed from the script first");
    switch (error.code) {
    case ENOSPC:
    case EDQUOT: return tr("Make room on the disk, then save again");
    case EFBIG:
        return tr("The script is larger than the file-size limit wevelconf runs under (ulimit -f): "
                  "raise the limit, then save again");
    case EACCES:
    case EPERM: return tr("Fix the permissions of %1, then save again").arg(folder);
    case EROFS: return tr("The disk that holds %1 is mounted read-only: save again once it can be written").arg(folder);
    case ENOENT:
    case ENOTDIR: return tr("Check that the folder %1 exists, then save again").arg(folder);
    // Both codes are told as another window holding the lock, so the advice is only to wait.
    case EWOULDBLOCK:
    case ECANCELED: return tr("Save again once the other window is done");
    // Any other code gets general advice, while saveReport's sentence shows the error message
    // itself.
    default: return tr("Fix the cause, then save again");
    }
}

QString SessionWords::saveReport(const wevel::SaveReport& report, const std::string& scriptPath)
{
    const QString path = toDisplay(scriptPath);
    const auto message = [&](const wevel::FileError& error) { return toDisplay(error.message); };
    QString text;
    // Saved, WentBack and Ended leave the text empty, because there is nothing to report.
    switch (report.outcome) {
    case Outcome::Saved:
    case Outcome::WentBack:
    case Outcome::Ended: break;
    case Outcome::Reloaded: text = reloaded(); break;
    case Outcome::LineBreak:
        text = tr("Not saved: %1 holds a line break (shown as %2), which would add a command of its "
                  "own to %3. Remove it and save again.")
                   .arg(toDisplay(report.value), QChar(ByteText::kLineBreakMark), path);
        break;
    case Outcome::FolderJoinsNextLine:
        text = tr("Not saved: the script folder ends in a backslash, which would join the "
                  "\"/lcd\" line of %1 to the line after it. Remove the backslash and save again.")
                   .arg(path);
        break;
    case Outcome::FolderBeginsWithBlank:
        text = tr("Not saved: the script folder begins with a space, which the client would not read as "
                  "part of the folder in %1. Remove the space and save again.")
                   .arg(path);
        break;
    case Outcome::FolderEndsWithBlank:
        text = tr("Not saved: the script folder ends with a space, which the client would not read as "
                  "part of the folder in %1. Remove the space and save again.")
                   .arg(path);
        break;
    case Outcome::NoTemplate:
        text = tr("Not saved: the template built into wevelconf cannot be read, so %1 has not "
                  "been created. Reinstall wevelconf.")
                   .arg(path);
        break;
    // This outcome and the others that quote message(*report.error) need report.error to be set;
    // only LoadedFileBlocked checks it first.
    case Outcome::CannotCheck:
        text = tr("Not saved: wevelconf %1, so %2 has not been changed. Fix the cause, then save "
                  "again; or Cancel to quit without saving.")
                   .arg(message(*report.error), path);
        break;
    case Outcome::NotAFile: {
        // The kind of thing standing in the way is read from the report as Latin-1.
        const QString kind = QString::fromLatin1(report.found.scriptBlockedBy.c_str());
        // When the found path differs from the script path, the script path led elsewhere, and
        // both paths are named.
        const QString what = report.found.script == scriptPath
                                 ? tr("%1 is %2").arg(toDisplay(report.found.script), kind)
                                 : tr("%1 leads to %2, which is %3").arg(path, toDisplay(report.found.script), kind);
        text = tr("Not saved: %1, not a script. Save replaces only a file, never a folder, pipe, "
                  "socket or device, so nothing has been changed. Move it out of the way (or make "
                  "~/.wevelrc a link to your script), then save again; or Cancel to quit without saving.")
                   .arg(what);
        break;
    }
    case Outcome::FolderMissing:
        // The reason given is the C library's text for ENOENT, decoded from the local 8-bit
        // encoding.
        text = tr("Not saved: the folder %1 does not exist, so %2 cannot be written (%3). Check that "
                  "HOME names your home folder, or create the folder, then save again; or Cancel to "
                  "quit without saving.")
                   .arg(toDisplay(report.found.missingFolder), toDisplay(report.found.script),
                        QString::fromLocal8Bit(std::strerror(ENOENT)));
        break;
    case Outcome::TheirsUnreadable:
        text = tr("Not saved: %1 was changed by another program, and wevelconf %2, so it has not been "
                  "changed. Fix the cause, then save again; or Cancel to quit without saving.")
                   .arg(path, message(*report.error));
        break;
    case Outcome::LoadedFileBlocked: {
        // The reason falls back in turn to the error's message, what is in the file's place, a
        // missing folder, and last that the file is gone.
        QString why;
        if (report.error)
            why = message(*report.error);
        else if (!report.found.scriptBlockedBy.empty())
            why = tr("it is %1, not a file").arg(QString::fromLatin1(report.found.scriptBlockedBy.c_str()));
        else if (!report.found.missingFolder.empty())
            why = tr("the folder %1 does not exist").arg(toDisplay(report.found.missingFolder));
        else
            why = tr("it is no longer there");
        text = tr("Not saved: a change belongs in %1, which the script loads, but %2, so no file has "
                  "been changed. Fix the cause, then save again; or Cancel to quit without saving.")
                   .arg(toDisplay(report.file), why);
        break;
    }
    // This returns at once with no single file in the sentence, and whatToDoAbout still takes its
    // folder from the script path.
    case Outcome::LoadedFileFailed:
        // A Save of several files replaces all of them or none.
        return tr("Not saved: wevelconf %1, so no file has been changed. %2; or Cancel to quit "
                  "without saving.")
            .arg(message(*report.error), whatToDoAbout(*report.error, scriptPath));
    case Outcome::NotWritten:
        text = tr("Not saved: wevelconf %1, so %2 has not been changed. %3; or Cancel to quit "
                  "without saving.")
                   .arg(message(*report.error), path, whatToDoAbout(*report.error, scriptPath));
        break;
    case Outcome::WrittenNotSure:
        // The message is %1 and the path %2, and arg fills the markers by number, so the message
        // is given first in the call.
        text = tr("Saved, but not for certain: %2 was written, but wevelconf %1, so the change "
                  "may be lost if the computer stops now. Save again, or Cancel to keep it as it is.")
                   .arg(message(*report.error), path);
        break;
    }
    return text;
}

QString SessionWords::reloaded()
{
    return tr("Reloaded ~/.wevelrc as another program left it: this window's changes were dropped, "
              "and cannot be undone. Make them again if you still want them.");
}

// ---------------------------------------------------------------- Reading

QString SessionWords::openProblem(const wevel::EditSession::OpenProblem& problem, const std::string& path)
{
    // A folder, pipe or device is never replaced by a Save: say what is
    // there, and what to do about it.
    if (!problem.blockedBy.empty())
        return tr("%1 is %2, not a script: wevelconf cannot read it, and Save will not replace it. "
                  "The window shows the starting values. Cancel, move it out of the way (or make "
                  "~/.wevelrc a link to your script), and start wevelconf again.")
            .arg(toDisplay(path), QString::fromLatin1(problem.blockedBy.c_str()));
    // On any other failure to read, the window falls back to starting values, which a Save would
    // write over the script.
    return tr("Could not read the startup script: %1. The window shows the starting values; "
              "Save would replace the script with them, so Cancel unless that is what you want.")
        .arg(toDisplay(problem.error.message));
}

QString SessionWords::interruptedSave(const wevel::FinishedSave& finished)
{
    // Files in the home folder as the user knows them: "~/worlds.wvl".
    const std::string home = wevel::expandTilde("~") + "/";
    QStringList files;
    for (const std::string& file : finished.files)
        files << toDisplay(file.compare(0, home.size(), home) == 0 ? "~/" + file.substr(home.size()) : file);
    const QString named = files.join(QStringLiteral(", "));
    // None yields an empty string, meaning there is nothing to tell. The error is dereferenced
    // only for Failed.
    switch (finished.outcome) {
    case wevel::FinishedSave::Outcome::None:
        return {};
    case wevel::FinishedSave::Outcome::PutInPlace:
        return tr("A Save stopped midway has been finished: %1 now hold all of its changes.").arg(named);
    case wevel::FinishedSave::Outcome::PutBack:
        return tr("A Save stopped midway could not be finished, so %1 have been put back as they were before it, "
                  "from its backups. Make its changes again if you still want them.")
            .arg(named);
    case wevel::FinishedSave::Outcome::Failed:
        return tr("A Save stopped midway could not be finished, and not every file could be put back: wevelconf "
                  "%1. Compare %2 with their backups (.bak) before saving.")
            .arg(toDisplay(finished.error->message), named);
    }
    return {};
}

// The file as the user knows it: beside ~/.wevelrc, by the same short name.
static QString keptFile(const std::string& path)
{
    const std::string home = wevel::expandTilde("~/");
    // The path comes from unsavedChangesPath for this script, and a home-folder prefix is
    // shortened to ~/ as in interruptedSave.
    std::string shown = wevel::unsavedChangesPath(path);
    if (shown.rfind(home, 0) == 0)
        shown = "~/" + shown.substr(home.size());
    return toDisplay(shown);
}

QString SessionWords::keptTitle()
{
    return tr("Unsaved Changes Kept");
}

QString SessionWords::keptWhen(const wevel::UnsavedChanges& changes)
{
    // keptAt counts seconds since the epoch, and it shows as a date and time in the user's locale,
    // in short format.
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(changes.keptAt), QLocale::ShortFormat);
}

QString SessionWords::keptOffer(const wevel::UnsavedChanges& changes, const std::string& path)
{
    // The sentence on when and the sentence on the three answers are joined by a space. The
    // answers are named in the same order keptAnswers gives them.
    return tr("Unsaved changes from %1 were kept when wevelconf was ended.").arg(keptWhen(changes))
           + QLatin1Char(' ')
           + tr("Recover makes them again here, as changes you can undo; Save then writes them. Discard "
                "deletes them. Later keeps them in %1 for the next start.")
                 .arg(keptFile(path));
}

QStringList SessionWords::keptAnswers()
{
    // Only Recover and Later carry a shortcut letter.
    return {tr("&Recover"), tr("Discard"), tr("&Later")};
}

QString SessionWords::keptMisfit(const wevel::UnsavedChanges& changes, const wevel::ChangesMisfit& misfit,
                                 const std::string& path)
{
    // A changed setting is named by its title, and a world by a record that carries only its name.
    const QString why =
        misfit.kind == wevel::ChangesMisfit::Kind::SettingChanged
            ? tr("the %1 has been changed since by another program").arg(settingTitle(misfit.setting))
            : tr("the world %1 they change is no longer there as they found it")
                  .arg(worldLabel([&] {
                      wevel::WorldRecord world;
                      world.set(WorldKey::World, misfit.world);
                      return world;
                  }()));
    return tr("Unsaved changes from %1 were kept when wevelconf was ended, but they no longer fit ~/.wevelrc: %2. "
              "They were not applied, and stay in %3 for you to look at.")
        .arg(keptWhen(changes), why, keptFile(path));
}

QString SessionWords::keptUnreadable(const wevel::KeptChanges& kept)
{
    return tr("Unsaved changes were kept when wevelconf was ended, but they cannot be read (%1). They were not "
              "applied, and the file stays as it is.")
        .arg(toDisplay(kept.error.message));
}

QString SessionWords::keptRecovered(const wevel::UnsavedChanges& changes)
{
    return tr("The unsaved changes from %1 are made again: look them over, then Save, or undo them.")
        .arg(keptWhen(changes));
}

QString SessionWords::firstRun()
{
    return tr("~/.wevelrc does not exist yet: the window shows the client's "
              "defaults, and Save will create it, readable by you alone.");
}

QString SessionWords::standingMessage(const wevel::ScriptDocument& doc)
{
    // Sentences collect in this order: where the script stops, each load note, then where each
    // loaded file stops. They come one per line, and the result is an empty string when there are
    // none.
    QStringList lines;
    // Everything below the stop line is lost on the client; the user had
    // better know, and where to look.
    if (doc.stop)
        lines << tr("The client stops reading ~/.wevelrc at line %1, \"%2\", which is not a command "
                    "(a comment must begin at the very start of its line). Nothing below it takes effect: "
                    "the window shows what the client reads, and Save keeps the rest as it is.")
                     .arg(doc.stop->lineNumber)
                     .arg(shortened(doc.stop->text));
    const auto fileName = [&doc](std::uint32_t file) {
        // File 0 is ~/.wevelrc itself. Any other number counts loaded files from 1, so file 3 is
        // doc.loaded[2].
        return file == 0 ? QStringLiteral("~/.wevelrc") : toDisplay(doc.loaded[file - 1].shown);
    };
    for (const wevel::LoadNote& n : doc.loadNotes) {
        const QString where = tr("line %1 of %2").arg(n.lineNumber).arg(fileName(n.line.file));
        const QString file = shortened(n.file);
        switch (n.kind) {
        case wevel::LoadNote::Kind::Missing:
            lines << tr("%1 (loaded at %2) does not exist: the client says so and goes on without it.").arg(file, where);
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
        case wevel::LoadNote::Kind::TooDeep:
            lines << tr("%1 (loaded at %2) is nested deeper than the client goes: it refuses its commands "
                        "(\"recursion count exceeded\"), so neither its worlds nor those of the files it loads "
                        "are defined.")
                         .arg(file, where);
            break;
        case wevel::LoadNote::Kind::Stream:
            lines << tr("%1 (loaded at %2) is a stream the client reads as it runs, which wevelconf does not "
                        "follow: its worlds are not shown, and Save never writes it.")
                         .arg(file, where);
            break;
        case wevel::LoadNote::Kind::Unfollowable:
            // notRun separates a command wevelconf does not run from a file it cannot read, and
            // each gets its own sentence.
            if (n.notRun)
                lines << tr("Worlds may also come from \"%1\" (%2), which wevelconf does not run: the client "
                            "defines them only as it runs the script, so the world it connects to first may be "
                            "another than the one marked.")
                             .arg(file, where);
            else
                lines << tr("Worlds may also come from \"%1\" (%2), which wevelconf cannot read: it names its "
                            "file only when the client runs it.")
                             .arg(file, where);
            break;
        }
    }
    // A loaded file stops where a line of it is no command; the script goes on.
    for (const wevel::LoadedFile& file : doc.loaded)
        if (file.stop)
            lines << tr("The client stops reading %1 at line %2, \"%3\", which is not a command; the rest of that "
                        "file takes no effect.")
                         .arg(toDisplay(file.shown))
                         .arg(file.stop->lineNumber)
                         .arg(shortened(file.stop->text));
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- History

QString SessionWords::stepResult(const wevel::SessionStep& step, bool forward)
{
    using Kind = wevel::SessionStep::Kind;
    if (step.kind == Kind::Setting) {
        // Redo shows the value after the step, and undo the value before it.
        const std::string& now = forward ? step.after : step.before;
        QString value;
        switch (wevel::settingDescription(step.setting).kind) {
        // Only the exact value "on" reads as on; anything else reads as off.
        case wevel::SettingKind::OnOff: value = now == "on" ? tr("on") : tr("off"); break;
        // An empty folder reads as none.
        case wevel::SettingKind::Folder: value = now.empty() ? tr("none") : toDisplay(now); break;
        default: value = toDisplay(now); break;
        }
        return tr("%1, now %2").arg(settingTitle(step.setting), value);
    }
    // Undoing a deletion says the world is back. Every other step gives the same text both ways,
    // from stepText.
    if (step.kind == Kind::DeleteWorld && !forward)
        return tr("the world %1 back").arg(worldLabel(step.world));
    return stepText(step);
}

QString SessionWords::worldDeleted(const wevel::WorldRecord& world, std::size_t worldsLeft)
{
    // tr fills %n with worldsLeft and picks the plural form, then arg puts the deleted world's
    // label in %1.
    return tr("%1 deleted, %n worlds", nullptr, static_cast<int>(worldsLeft)).arg(worldLabel(world));
}

QString SessionWords::stepText(const wevel::SessionStep& step)
{
    using Kind = wevel::SessionStep::Kind;
    using Origin = wevel::SessionStep::Origin;
    const QString world = worldLabel(step.world);
    switch (step.kind) {
    case Kind::Setting: {
        const QString title = settingTitle(step.setting);
        switch (wevel::settingDescription(step.setting).kind) {
        case wevel::SettingKind::OnOff:
            // The text names the state the step turns the setting to, taken from step.after.
            return step.after == "on" ? tr("turn on %1").arg(title) : tr("turn off %1").arg(title);
        case wevel::SettingKind::Number:
        case wevel::SettingKind::Choice: return tr("set %1 to %2").arg(title, toDisplay(step.after));
        case wevel::SettingKind::Folder: return tr("change %1").arg(title);
        }
        // This is reached only for a setting kind outside the listed ones.
        return {};
    }
    case Kind::AddWorld:
        switch (step.origin) {
        case Origin::Duplicate: return tr("duplicate the world as %1").arg(world);
        case Origin::Paste:
            // A paste of one world names it, and a larger paste counts its worlds.
            return step.added.size() == 1 ? tr("paste the world %1").arg(world)
                                          : tr("paste %n worlds", nullptr, static_cast<int>(step.added.size()));
        default: return tr("add the world %1").arg(world);
        }
    case Kind::EditWorld: return tr("edit the world %1").arg(world);
    case Kind::RedefineWorld:
        // A paste that redefines worlds counts both those added and those redefined, so 2 added
        // and 3 redefined give "paste 5 worlds".
        return step.origin == Origin::Paste
                   ? tr("paste %n worlds", nullptr, static_cast<int>(step.added.size() + step.redefined.size()))
                   : tr("replace the world %1").arg(world);
    case Kind::DeleteWorld: return tr("delete the world %1").arg(world);
    case Kind::MoveWorld:
        switch (step.origin) {
        case Origin::Up: return tr("move the world %1 up").arg(world);
        case Origin::Down: return tr("move the world %1 down").arg(world);
        default: return tr("move the world %1").arg(world);
        }
    }
    return {};
}
