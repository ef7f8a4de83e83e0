#pragma once

#include "AtomicFile.h"
#include "ScriptMerge.h"
#include "ScriptSettings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace wevel {

class EditSession;

// The questions a Save may have to put to the user, asked by the face its
// own way. Going back to the editing is always the safe answer: nothing has
// been written when a question is asked.
class SaveQuestions {
public:
    // The script on disk looks half written by another program.
    enum class PartialAnswer { Back, KeepSessions, MergeIntoIt };
    // Another program changed what the user changed too.
    enum class ConflictAnswer { Back, KeepMine, KeepTheirs, Reload };

    // The script is read-only: replace it all the same (it stays read-only)?
    virtual bool replaceReadOnly(const SaveFindings& found) = 0;
    // The script has other names (hard links), which keep the former content.
    virtual bool breakLinks(const SaveFindings& found) = 0;
    // The backup cannot be kept (`found.backupBlockedBy` says why).
    virtual bool saveWithoutBackup(const SaveFindings& found) = 0;
    virtual PartialAnswer partialVersion(const VersionOnDisk& version) = 0;
    virtual ConflictAnswer conflicts(const std::vector<MergeConflict>& conflicts) = 0;
    // The other program's version makes the client stop reading at
    // `theirs.stop`, above lines the user still sees.
    virtual bool saveWithEarlyStop(const ScriptDocument& theirs) = 0;
    // Another Save holds the lock: asked again and again while it does,
    // quickly (the face shows that it waits and keeps itself responsive);
    // false stops waiting.
    virtual bool keepWaitingForLock() = 0;
    // The wait for the lock is over, however it ended.
    virtual void lockWaitOver() {}
    // The lock cannot be taken (`error`): save without it?
    virtual bool saveUnlocked(const FileError& error) = 0;
    // The new script cannot have the former one's attributes.
    virtual bool saveWithoutAttributes(const FileError& error) = 0;
    // Passwords would go into files that users other than the owner may
    // read (`files`, as the user knows them): make them readable by the
    // owner alone, save them as they are, or go back.
    enum class PasswordAnswer { Back, OwnerOnly, AsTheyAre };
    virtual PasswordAnswer passwordsReadable(const std::vector<std::string>& files) = 0;
    // A signal is ending the tool: the Save stops as Cancel does.
    virtual bool ending() const = 0;

protected:
    ~SaveQuestions() = default;
};

// How a Save ended, as data for the face to word.
struct SaveReport {
    enum class Outcome {
        Saved,                 // every file is written; `announced` is what to print
        LineBreak,             // `value` names the value; `setting` or `row` is where it is
        FolderJoinsNextLine,   // the folder ends in a backslash
        FolderBeginsWithBlank, // the client would leave the blank out
        FolderEndsWithBlank,
        NoTemplate,            // no script yet, and no template to make one from
        CannotCheck,           // `error`: the script cannot even be looked at
        NotAFile,              // `found.scriptBlockedBy`: a folder, pipe, …
        FolderMissing,         // `found.missingFolder`
        TheirsUnreadable,      // another program changed the script; `error` reading it
        LoadedFileBlocked,     // `file`; `error`, or `found` says why
        LoadedFileFailed,      // `file`, `error`; no file has been changed
        NotWritten,            // `error`; nothing of the script has changed
        WrittenNotSure,        // `error`: written, but not made certain on disk
        WentBack,              // the user went back at a question
        Reloaded,              // the user dropped the changes: the session shows the script as it is now
        Ended,                 // a signal ended the tool during the Save
    };
    Outcome outcome = Outcome::Saved;
    std::optional<FileError> error;
    SaveFindings found;
    std::string value;                       // LineBreak: the value, named
    std::optional<SettingKey> setting;       // where the user should look
    std::optional<std::size_t> row;          // the world, by its place in the list
    std::string file;                        // a loaded file, as the user knows it
    ScriptSettings announced;                // Saved: the settings for the client
    // Files given passwords that others could read, as the user knows
    // them: made readable by the owner alone, or left as they were.
    std::vector<std::string> madePrivate;
    std::vector<std::string> leftReadable;
};

// Whether a Save of these changes writes a password into file `file` of
// `doc` (0: the script) that the file did not hold: a new world's, or a
// world's new password. A line rewritten for another field is no news.
bool givesPassword(const ScriptDocument& doc, std::uint32_t file, const ScriptSettings& now,
                   const std::vector<WorldRecord>& worlds);

// Runs one Save of the session: the checks of what it writes, the questions,
// the merge with another program's version, the files the script loads and
// then the script, each replaced atomically with its backup.
SaveReport saveSession(EditSession& session, SaveQuestions& questions);

// Whether the problem a refused Save reported still stands in the session,
// so that a face can take its message down once the user has mended it.
bool saveProblemStands(const EditSession& session, const SaveReport& report);

} // namespace wevel
