#pragma once

#include "AtomicFile.h"
#include "EditSession.h"
#include "SaveReview.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wevel {

// The changes a session held unsaved when the tool was ended without Save
// or Cancel (the terminal hung up, SIGHUP, SIGTERM), kept in a file beside
// the script until a later session recovers or discards them. They are the
// user's edits, step by step as the history has them, not a new script: a
// later session applies them to the script as it then is, as edits the
// user can undo, and saves them with the usual merge.
struct UnsavedChanges {
    std::int64_t keptAt = 0; // seconds since the epoch
    std::vector<SessionStep> steps;
};

// The file they are kept in: the script's path and ".unsaved".
std::string unsavedChangesPath(const std::string& scriptPath);

// The file's text, and back; nothing when the text is not such a file or
// not whole.
std::string unsavedChangesText(const UnsavedChanges& changes);
std::optional<UnsavedChanges> parseUnsavedChanges(std::string_view text);

// What `session` holds unsaved now, as kept at `now`.
UnsavedChanges unsavedChangesOf(const EditSession& session, std::int64_t now);

// Keeps what `session` holds unsaved in the file beside its script, readable
// by the user alone whatever the script's mode (its passwords are in it);
// nothing is written when nothing is unsaved. With `keepFormer` (the user
// left the file there for later), a file already there is first renamed
// with ".old" added, so that neither set of changes is lost.
FileResult keepUnsavedChanges(const EditSession& session, bool keepFormer = false);
// Removes the kept file; none there is no error.
FileResult dropUnsavedChanges(const std::string& scriptPath);

// What a start finds beside the script.
struct KeptChanges {
    enum class State { None, Found, Unreadable };
    State state = State::None;
    UnsavedChanges changes;
    FileError error; // Unreadable: why (a file that is not one of ours says so)
};
KeptChanges findUnsavedChanges(const std::string& scriptPath);

// Why kept changes no longer fit the session's script: the first step that
// does not find what it changed.
struct ChangesMisfit {
    enum class Kind { WorldGone, SettingChanged };
    Kind kind = Kind::WorldGone;
    std::string world;             // WorldGone: the world's name
    SettingKey setting = SettingKey::Visual;
};
// Nothing when every step finds the script as the step left it when made.
std::optional<ChangesMisfit> changesMisfit(const EditSession& session, const UnsavedChanges& changes);

// Applies fitting changes to `session` as the user's own, each undoable.
void applyUnsavedChanges(EditSession& session, const UnsavedChanges& changes);

// What a Save would change once the changes are applied, as the review of
// a Save shows it; `session` itself stays as it is.
std::vector<FileReview> reviewUnsavedChanges(const EditSession& session, const UnsavedChanges& changes);

} // namespace wevel
