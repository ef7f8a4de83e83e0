#include "SessionSave.h"

#include "Diagnostics.h"
#include "EditSession.h"
#include "FileStamp.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <unordered_set>

namespace wevel {

namespace {

// The script as another program left it, and the session's changes merged in.
struct ScriptOnDisk {
    ScriptRead read;
    MergedScript merged;
    FileStamp stamp;
    // The backup a Save keeps in place of that version, when it is not kept.
    std::optional<std::string> backup{};
    // The same for loaded files half written by another program, which the
    // user chose to replace with the session's version: by file number.
    std::map<std::uint32_t, std::string> loadedBackups{};
};

using Outcome = SaveReport::Outcome;

SaveReport report(Outcome outcome)
{
    SaveReport r;
    r.outcome = outcome;
    return r;
}

SaveReport report(Outcome outcome, const FileError& error)
{
    SaveReport r = report(outcome);
    r.error = error;
    return r;
}

// The first problem of the values a Save writes that would not read back
// as the session shows them; none when all is well.
std::optional<SaveReport> checkValues(const EditSession& session)
{
    const ScriptSettings& settings = session.settings();
    const std::vector<WorldRecord>& worlds = session.worlds();
    // Only what Save writes is checked: a value read from the script and
    // left alone goes back as it stood, whatever it holds.
    const ValuesToWrite written = session.valuesToWrite();
    const bool writesFolder = std::find(written.settings.begin(), written.settings.end(), SettingKey::Folder)
                              != written.settings.end();
    const std::string& folder = settings[SettingKey::Folder];

    // A line break in a value would end its line early and slip commands of
    // its own into the script and the client.
    if (std::optional<std::string> where = findLineBreak(settings, worlds, written)) {
        SaveReport r = report(Outcome::LineBreak);
        r.value = std::move(*where);
        if (writesFolder && holdsLineBreak(folder)) {
            r.setting = SettingKey::Folder;
        } else {
            for (std::size_t i : written.worlds)
                for (std::size_t k = 0; k < kWorldKeyCount && !r.row; ++k)
                    if (holdsLineBreak(worlds[i].value(static_cast<WorldKey>(k))))
                        r.row = i;
        }
        return r;
    }
    if (!writesFolder || folder.empty())
        return std::nullopt;
    // A backslash at the end would join the "/lcd" line to the next.
    if (joinsNextLine(folder)) {
        SaveReport r = report(Outcome::FolderJoinsNextLine);
        r.setting = SettingKey::Folder;
        return r;
    }
    // The client takes the folder from the first byte after the blanks that
    // follow "/lcd", and leaves blanks after it out.
    if (isBlank(folder.front()) || isBlank(folder.back())) {
        SaveReport r = report(isBlank(folder.front()) ? Outcome::FolderBeginsWithBlank : Outcome::FolderEndsWithBlank);
        r.setting = SettingKey::Folder;
        return r;
    }
    return std::nullopt;
}

// The checks of the script's place before anything is asked or written,
// then the questions only the user can answer.
std::optional<SaveReport> askBeforeWriting(const std::string& path, SaveQuestions& questions, SaveOptions& options)
{
    SaveFindings found;
    if (const FileResult error = checkBeforeSave(path, found))
        return report(Outcome::CannotCheck, *error);
    // What no answer can get past is said before anything is asked.
    if (!found.scriptBlockedBy.empty() || !found.missingFolder.empty()) {
        SaveReport r = report(found.scriptBlockedBy.empty() ? Outcome::FolderMissing : Outcome::NotAFile);
        r.found = found;
        return r;
    }
    if (found.readOnly && !questions.replaceReadOnly(found))
        return report(Outcome::WentBack);
    if (found.otherNames > 0 && !questions.breakLinks(found))
        return report(Outcome::WentBack);
    if (found.exists && !found.backupBlockedBy.empty()) {
        if (!questions.saveWithoutBackup(found))
            return report(Outcome::WentBack);
        options.keepBackup = false;
    }
    return std::nullopt;
}

bool loadedFilesStillHold(const ScriptDocument& doc)
{
    for (const LoadedFile& file : doc.loaded)
        if (!stillHolds(file.path, file.stamp))
            return false;
    return true;
}

// Someone else wrote the script since it was read (another wevelconf, an
// editor, the client's own /save): their version is kept, with the
// session's changes put into it. Nothing returned: `onDisk` is what to save.
std::optional<SaveReport> mergeScriptOnDisk(EditSession& session, SaveQuestions& questions,
                                            std::optional<ScriptOnDisk>& onDisk)
{
    const std::string& path = session.scriptPath();
    const ScriptDocument& script = session.document();
    // A program writing the script in place is given a moment to finish:
    // its version is read once it stands still.
    waitUntilSteady(path, std::chrono::milliseconds(100), std::chrono::seconds(2));
    FileStamp stamp;
    std::string text;
    bool missing = false;
    const FileResult error = readStamped(path, text, stamp, &missing);
    if (missing) {
        // A script removed meanwhile holds no one's work: it is written anew.
        onDisk.reset();
        return std::nullopt;
    }
    if (error)
        return report(Outcome::TheirsUnreadable, *error);
    // A loaded file emptied or half written by another program is met as
    // the script is: merged into, it would take its worlds with it.
    std::map<std::uint32_t, std::pair<FileStamp, std::string>> keptLoaded; // the user keeps the session's
    std::string changedLoaded; // a loaded file another program changed whole, as the user knows it
    for (std::size_t i = 0; i < script.loaded.size(); ++i) {
        const LoadedFile& file = script.loaded[i];
        if (!file.writable || stillHolds(file.path, file.stamp))
            continue;
        waitUntilSteady(file.path, std::chrono::milliseconds(100), std::chrono::seconds(2));
        std::string now;
        FileStamp nowStamp;
        bool gone = false;
        if (readStamped(file.path, now, nowStamp, &gone) || gone) {
            changedLoaded = file.shown;
            continue;
        }
        VersionOnDisk version = judgeVersionOnDisk(file.text, now);
        if (!version.partlyWritten()) {
            if (changedLoaded.empty())
                changedLoaded = file.shown;
            continue;
        }
        version.file = file.shown;
        switch (questions.partialVersion(version)) {
        case SaveQuestions::PartialAnswer::Back: return report(Outcome::WentBack);
        case SaveQuestions::PartialAnswer::MergeIntoIt:
            if (changedLoaded.empty())
                changedLoaded = file.shown;
            break;
        case SaveQuestions::PartialAnswer::KeepSessions:
            keptLoaded[static_cast<std::uint32_t>(i + 1)] = {nowStamp, file.text};
            break;
        }
    }
    // Merged into, an emptied or half-written version would take the rest
    // of the script with it: the user decides.
    bool keepScript = false;
    if (const VersionOnDisk version = judgeVersionOnDisk(script.text, text); version.partlyWritten()) {
        switch (questions.partialVersion(version)) {
        case SaveQuestions::PartialAnswer::Back: return report(Outcome::WentBack);
        case SaveQuestions::PartialAnswer::MergeIntoIt: break;
        case SaveQuestions::PartialAnswer::KeepSessions: keepScript = true; break;
        }
    }
    if (keepScript || !keptLoaded.empty()) {
        // The session's files as they stand, written over those versions
        // while they are still the ones on disk; each backup is the file
        // as read, not the fragment. Another program's whole change of
        // some other file cannot be kept beside them: nothing is written.
        const bool scriptSame = stamp.hash == session.scriptStamp().hash;
        if (!changedLoaded.empty() || !(keepScript || scriptSame))
            return report(Outcome::WentBack);
        onDisk = ScriptOnDisk{ScriptRead{script, session.worlds()}, {session.settings(), session.worlds(), {}},
                              stamp};
        if (keepScript)
            onDisk->backup = script.text;
        for (const auto& [f, kept] : keptLoaded) {
            onDisk->read.doc.loaded[f - 1].stamp = kept.first;
            onDisk->loadedBackups[f] = kept.second;
        }
        return std::nullopt;
    }
    const FileAccess files = filesOnDisk();
    ScriptRead theirs = readScriptText(std::move(text), &files);
    MergedScript merged = mergeChanges(script, session.settings(), session.worlds(), theirs, ConflictChoice::Mine);
    // The question names the file the other program changed.
    if (stamp.hash == session.scriptStamp().hash)
        for (MergeConflict& conflict : merged.conflicts)
            conflict.file = changedLoaded;
    if (!merged.conflicts.empty()) {
        switch (questions.conflicts(merged.conflicts)) {
        case SaveQuestions::ConflictAnswer::Back: return report(Outcome::WentBack);
        case SaveQuestions::ConflictAnswer::Reload:
            if (const auto problem = session.reload())
                return report(Outcome::TheirsUnreadable, problem->error);
            return report(Outcome::Reloaded);
        case SaveQuestions::ConflictAnswer::KeepMine: break;
        case SaveQuestions::ConflictAnswer::KeepTheirs:
            merged = mergeChanges(script, session.settings(), session.worlds(), theirs, ConflictChoice::Theirs);
            break;
        }
    }
    // The session's new worlds go above the line where the client stops
    // reading; but a stop the other program put in means the client no
    // longer reads what lies below it, which the user still sees.
    if (theirs.doc.stop && !(script.stop && script.stop->text == theirs.doc.stop->text)
        && !questions.saveWithEarlyStop(theirs.doc))
        return report(Outcome::WentBack);
    onDisk = ScriptOnDisk{std::move(theirs), std::move(merged), stamp};
    return std::nullopt;
}

// Each loaded file that holds a change must be writable before any file
// is replaced.
std::optional<SaveReport> checkLoadedFiles(const ScriptDocument& doc, const std::vector<std::uint32_t>& files)
{
    for (std::uint32_t f : files) {
        const LoadedFile& file = doc.loaded[f - 1];
        SaveReport r = report(Outcome::LoadedFileBlocked);
        const FileResult error = checkBeforeSave(file.path, r.found);
        if (error || !r.found.scriptBlockedBy.empty() || !r.found.missingFolder.empty() || !r.found.exists) {
            r.error = error;
            r.file = file.shown;
            return r;
        }
    }
    return std::nullopt;
}

// The files just put in place are the session's own: saving again must
// not take them for another program's and merge the session's changes
// into its own work. (A merged script is merged again, which changes
// nothing more.)
void takeAsOwn(EditSession& session, const std::vector<std::uint32_t>& loaded, bool merged)
{
    if (merged)
        return;
    std::string contents;
    FileStamp stamp;
    if (!readStamped(session.scriptPath(), contents, stamp))
        session.setScriptStamp(stamp);
    for (std::uint32_t f : loaded) {
        LoadedFile& file = session.document().loaded[f - 1];
        if (!readStamped(file.path, contents, stamp))
            file.stamp = stamp;
    }
}

// The file as the user knows it: "~/" for the home folder.
std::string shownPath(const std::string& path)
{
    const std::string home = expandTilde("~/");
    return home.size() > 1 && path.starts_with(home) ? "~/" + path.substr(home.size()) : path;
}

} // namespace

bool givesPassword(const ScriptDocument& doc, std::uint32_t file, const ScriptSettings& now,
                   const std::vector<WorldRecord>& worlds)
{
    // Only the lines this Save changes can bring a password: the lines of
    // the file as read are looked up, the others read as the client does.
    const std::string_view before = fileText(doc, file);
    std::unordered_set<std::string_view> had;
    for (std::size_t at = 0; at < before.size();) {
        const std::size_t end = std::min(before.find('\n', at), before.size());
        had.insert(before.substr(at, end - at));
        at = end + 1;
    }
    const std::string after = editedFile(doc, file, now, worlds);
    const std::string_view text = after;
    // The passwords the file held already, by world: a line rewritten for
    // another field brings none of its own.
    std::optional<std::vector<WorldRecord>> before_;
    const auto heldBefore = [&](const WorldRecord& world) {
        if (!before_)
            before_ = readScriptText(std::string(before)).worlds;
        return std::any_of(before_->begin(), before_->end(), [&](const WorldRecord& w) {
            return equalsIgnoreCase(w.value(WorldKey::World), world.value(WorldKey::World))
                   && w.value(WorldKey::Pass) == world.value(WorldKey::Pass);
        });
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (had.contains(line))
            continue;
        const std::vector<WorldRecord> read = readScriptText(std::string(line)).worlds;
        if (read.size() == 1 && !read.front().value(WorldKey::Pass).empty() && !heldBefore(read.front()))
            return true;
    }
    return false;
}

SaveReport saveSession(EditSession& session, SaveQuestions& questions)
{
    if (std::optional<SaveReport> problem = checkValues(session))
        return *problem;
    const std::string path = session.scriptPath();
    const bool missing = session.scriptMissing();
    // A user without a script gets one made from the template; every other
    // Save edits the script read, in place.
    if (missing && session.templateText().empty())
        return report(Outcome::NoTemplate);

    // What killed Saves left goes before this one adds its own: a Save of
    // several files is finished first, then the files left beside them.
    if (const FinishedSave finished = finishInterruptedSave(path); finished.error)
        say(finished.error->message);
    if (const FileResult error = session.removeLeftovers())
        say(error->message);

    // Once another program has changed the script, the Save writes its
    // version with the session's changes merged in.
    std::optional<ScriptOnDisk> onDisk;
    const ByteSource script = [&](const ByteSink& sink) {
        if (onDisk)
            return writeEditedScript(onDisk->read.doc, onDisk->merged.settings, onDisk->merged.worlds, sink);
        if (missing)
            return fillTemplateInto(session.templateText(), session.settings(), session.worlds(), sink);
        return writeEditedScript(session.document(), session.settings(), session.worlds(), sink);
    };
    // The questions are asked with no lock held, so another Save is never
    // kept waiting on this one's user. Should another program write the
    // script before or while it is saved, nothing is replaced: its version
    // is read again, the session's changes are merged into it, and that is saved.
    FileResult saved;
    std::vector<std::uint32_t> written; // the loaded files of the last try
    // Files given passwords that others may read, by path and as the user
    // knows them, once the user said what becomes of them.
    std::optional<std::vector<std::pair<std::string, std::string>>> ownerOnly;
    std::vector<std::string> leftReadable;
    for (bool changedOnDisk = false;; changedOnDisk = true) {
        if (changedOnDisk || !stillHolds(path, onDisk ? onDisk->stamp : session.scriptStamp())
            || !loadedFilesStillHold(onDisk ? onDisk->read.doc : session.document())) {
            if (std::optional<SaveReport> problem = mergeScriptOnDisk(session, questions, onDisk))
                return *problem;
        }
        // The files the script loads that hold a change are checked before
        // any file is replaced, and saved before the script.
        const ScriptDocument& doc = onDisk ? onDisk->read.doc : session.document();
        const std::vector<WorldRecord>& worlds = onDisk ? onDisk->merged.worlds : session.worlds();
        const ScriptSettings& now = onDisk ? onDisk->merged.settings : session.settings();
        std::vector<std::uint32_t> files;
        if (!missing)
            for (std::uint32_t f : changedFiles(doc, now, worlds))
                if (f > 0)
                    files.push_back(f);
        if (std::optional<SaveReport> problem = checkLoadedFiles(doc, files))
            return *problem;
        // Passwords the Save writes go where only the user may read them,
        // unless the user says otherwise: asked once, before anything is written.
        if (!ownerOnly && !missing) {
            std::vector<std::pair<std::string, std::string>> readable;
            std::vector<std::string> shown;
            for (std::uint32_t f : changedFiles(doc, now, worlds)) {
                const std::string& filePath = f == 0 ? path : doc.loaded[f - 1].path;
                if (!othersMayRead(filePath) || !givesPassword(doc, f, now, worlds))
                    continue;
                shown.push_back(f == 0 ? shownPath(path) : doc.loaded[f - 1].shown);
                readable.emplace_back(filePath, shown.back());
            }
            if (!readable.empty()) {
                switch (questions.passwordsReadable(shown)) {
                case SaveQuestions::PasswordAnswer::Back: return report(Outcome::WentBack);
                case SaveQuestions::PasswordAnswer::OwnerOnly: ownerOnly = readable; break;
                case SaveQuestions::PasswordAnswer::AsTheyAre:
                    ownerOnly.emplace();
                    leftReadable = shown;
                    break;
                }
            }
        }
        const auto privateFile = [&](const std::string& filePath) {
            return ownerOnly && std::any_of(ownerOnly->begin(), ownerOnly->end(),
                                            [&](const auto& file) { return file.first == filePath; });
        };
        SaveOptions how;
        how.ownerOnly = privateFile(path);
        if (std::optional<SaveReport> problem = askBeforeWriting(path, questions, how))
            return *problem;
        // Each loaded file the Save replaces is asked about as the script is.
        std::vector<SaveOptions> loadedHow;
        for (std::uint32_t f : files) {
            const LoadedFile& file = doc.loaded[f - 1];
            SaveOptions& options = loadedHow.emplace_back(true, file.stamp);
            options.ownerOnly = privateFile(file.path);
            if (std::optional<SaveReport> problem = askBeforeWriting(file.path, questions, options))
                return *problem;
            if (onDisk)
                if (const auto kept = onDisk->loadedBackups.find(f); kept != onDisk->loadedBackups.end())
                    options.backupContent = kept->second;
        }
        // The script the session took in (or merged into): Save replaces only that.
        how.expected = onDisk ? onDisk->stamp : session.scriptStamp();
        if (onDisk && onDisk->backup)
            how.backupContent = *onDisk->backup;
        bool waited = false;
        how.keepWaiting = [&] {
            waited = true;
            return questions.keepWaitingForLock();
        };
        // The script and the loaded files that hold a change are one Save:
        // all of them replaced, or none.
        std::vector<std::string> contents;
        contents.reserve(files.size());
        std::vector<FileToSave> together{FileToSave{path, script, how}};
        for (std::size_t k = 0; k < files.size(); ++k) {
            const LoadedFile& file = doc.loaded[files[k] - 1];
            const std::string_view content = contents.emplace_back(editedFile(doc, files[k], now, worlds));
            together.push_back(
                FileToSave{file.path, [content](const ByteSink& sink) { return sink(content); }, loadedHow[k]});
        }
        written = files;
        saved = saveFilesTogether(together, how);
        if (waited)
            questions.lockWaitOver();
        while (saved && !questions.ending()) {
            if (saved->noLock && !how.allowUnlocked) {
                if (!questions.saveUnlocked(*saved))
                    break;
                how.allowUnlocked = true;
            } else if (!saved->attributesNotKept.empty() && !how.allowLosingAttributes) {
                if (!questions.saveWithoutAttributes(*saved))
                    break;
                how.allowLosingAttributes = true;
            } else {
                break;
            }
            saved = saveFilesTogether(together, how);
        }
        // A signal that came while the Save waited ends the tool as Cancel
        // does: nothing more is written.
        if (questions.ending())
            return report(Outcome::Ended);
        if (!saved || !saved->changedOnDisk)
            break;
    }
    if (const FileResult& error = saved) {
        if (!error->replaced) {
            // Nothing is replaced; the user learns which file refused.
            const ScriptDocument& doc = onDisk ? onDisk->read.doc : session.document();
            for (const LoadedFile& file : doc.loaded) {
                if (!error->file.empty() && file.path == error->file) {
                    SaveReport r = report(Outcome::LoadedFileFailed, *error);
                    r.file = file.shown;
                    return r;
                }
            }
            return report(Outcome::NotWritten, *error);
        }
        takeAsOwn(session, written, onDisk.has_value());
        return report(Outcome::WrittenNotSure, *error);
    }
    takeAsOwn(session, written, onDisk.has_value());
    SaveReport done = report(Outcome::Saved);
    done.announced = onDisk ? onDisk->merged.settings : session.settings();
    if (ownerOnly)
        for (const auto& [made, shown] : *ownerOnly)
            done.madePrivate.push_back(shown);
    done.leftReadable = leftReadable;
    return done;
}

bool saveProblemStands(const EditSession& session, const SaveReport& report)
{
    switch (report.outcome) {
    case Outcome::LineBreak:
    case Outcome::FolderJoinsNextLine:
    case Outcome::FolderBeginsWithBlank:
    case Outcome::FolderEndsWithBlank: {
        const std::optional<SaveReport> now = checkValues(session);
        return now && now->outcome == report.outcome;
    }
    default:
        return true;
    }
}

} // namespace wevel
