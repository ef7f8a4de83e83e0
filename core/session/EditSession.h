#pragma once

#include "AtomicFile.h"
#include "FileStamp.h"
#include "ScriptDocument.h"
#include "ScriptSettings.h"
#include "WorldRecord.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wevel {

// One change the user made, as the history keeps it: values, never the
// state of a control, so that any face can undo and redo it.
struct SessionStep {
    enum class Kind { Setting, AddWorld, EditWorld, DeleteWorld, MoveWorld, RedefineWorld };
    Kind kind = Kind::Setting;
    // How the user made it, for the face to name the step ("paste 3 worlds").
    enum class Origin { Editor, Duplicate, Paste, Up, Down, Drag };
    Origin origin = Origin::Editor;
    // Setting: the setting, and its value before and after.
    SettingKey setting = SettingKey::Visual;
    std::string before;
    std::string after;
    // Worlds: the row it happened at (Move: from `row` to `to`); the world
    // deleted or as edited, and the world before an edit; the worlds added
    // there, in their order.
    std::size_t row = 0;
    std::size_t to = 0;
    WorldRecord world;
    WorldRecord previous;
    std::vector<WorldRecord> added;
    // RedefineWorld: worlds of the list that a world of the user's takes
    // over, as the client's later line of the same name (in any letter
    // case) does; then the worlds `added` at `row` (a paste), or, for a
    // world renamed into another's name, the world `world` at `to`, which
    // goes, since it is now that other world.
    struct Redefinition {
        std::size_t row = 0;
        WorldRecord before;
        WorldRecord after;
    };
    std::vector<Redefinition> redefined;
    bool dropsRenamed = false;
};

// The editing session of one script: the files read (the script and those
// it loads), the settings and the worlds as the user now has them, and the
// history of the user's changes for undo and redo. Any face (the window, a
// terminal) shows the session, turns the user's actions into its calls and
// words what it reports; it holds no rule of its own.
class EditSession {
public:
    // Told of each change just as it is made, so that a face can keep its
    // views in step (a table model wraps `apply` in its notices).
    class Observer {
    public:
        virtual void settingChanged(SettingKey key) = 0;
        virtual void worldInserted(std::size_t row, const std::function<void()>& apply) = 0;
        virtual void worldRemoved(std::size_t row, const std::function<void()>& apply) = 0;
        virtual void worldReplaced(std::size_t row, const std::function<void()>& apply) = 0;
        virtual void worldMoved(std::size_t from, std::size_t to, const std::function<void()>& apply) = 0;
        // What can be undone or redone, or whether anything is unsaved, changed.
        virtual void historyChanged() = 0;
        // The session was read anew: everything may have changed.
        virtual void sessionReset() {}

    protected:
        ~Observer() = default;
    };

    void setObserver(Observer* observer) { observer_ = observer; }

    // Takes `text` as the script read, and the files it loads through
    // `files` (none: loads are passed over). The history starts empty.
    void open(std::string text, const FileAccess* files);

    // Reads the script at `path` and the files it loads from disk. A missing
    // script reads as an empty one (a Save makes it from the template); so
    // does one that cannot be read, and the error is returned for the face
    // to say. `blockedBy` then names what stands there (a folder, a pipe…).
    struct OpenProblem {
        FileError error;
        std::string blockedBy;
    };
    std::optional<OpenProblem> openScript(std::string path);
    // The script as it is on disk now, as if just opened; the changes and
    // their history go.
    std::optional<OpenProblem> reload();
    const std::string& scriptPath() const { return path_; }
    bool scriptMissing() const { return missing_; }
    // How the script stood when read, or when this session last wrote it:
    // any other content is another program's.
    const FileStamp& scriptStamp() const { return stamp_; }
    void setScriptStamp(const FileStamp& stamp) { stamp_ = stamp; }
    // Removes what killed Saves left beside the script, the files it loads
    // and their backups (see removeLeftoverTemporaries).
    FileResult removeLeftovers() const;
    // Whether another program changed the script or a file it loads since
    // the session read them.
    bool changedOnDisk() const;
    // What a new script is made from, when there is none yet.
    void setTemplate(std::string text) { template_ = std::move(text); }
    const std::string& templateText() const { return template_; }

    const ScriptDocument& document() const { return doc_; }
    ScriptDocument& document() { return doc_; }
    const ScriptSettings& settings() const { return settings_; }
    const std::vector<WorldRecord>& worlds() const { return arrayWorlds; }
    // The list the face shows as it stands; for reading it into the session
    // and for the worlds a merge brings.
    std::vector<WorldRecord>& worldList() { return arrayWorlds; }

    // A world of a file the user cannot change: shown and copied, never changed.
    bool isReadOnly(std::size_t row) const;
    // The file the world of `row` is defined in, as the user knows it.
    std::string_view fileOf(std::size_t row) const;
    // The file a world added at `row` is written into (see newWorldFile).
    std::string_view fileOfNewWorld(std::size_t row) const;
    // Where a world added after `row` goes (see newWorldRow).
    std::size_t rowForNewWorldAfter(std::size_t row) const;
    // Whether the world at `from` may end at `to`: it passes no world of a
    // file the user cannot change.
    bool canMove(std::size_t from, std::size_t to) const;

    // A copy of the world of `row` to add after it (Duplicate): every field,
    // option and file, under a name no world has, as a world of its own.
    WorldRecord duplicateOf(std::size_t row) const;
    // The worlds of the world lines in `text` (a paste), read as the client
    // reads a script, each under a name no other world has, so that none
    // redefines another; the default world stays one, whatever its case.
    // With `keepTwins`, a world whose name a world of the list has in
    // another letter case keeps its name (for pasteRedefining).
    std::vector<WorldRecord> worldsFromLines(std::string text, bool keepTwins = false) const;
    // "Name" becomes "Name-2", "Name-7" becomes "Name-8": the first such
    // name that no world has in any letter case, nor any of `alsoTaken`.
    std::string unusedWorldName(std::string_view name, const std::vector<WorldRecord>& alsoTaken = {}) const;

    // The world the client would hold as one with a world named `name`:
    // the row of a world with that name in any letter case, other than the
    // world at `self` (a world being edited); none when no other has it.
    std::optional<std::size_t> twinOf(std::string_view name, std::optional<std::size_t> self = {}) const;
    // What the client holds once `world`'s line follows the lines of the
    // world at `row`: the later line's name, host and port, the other
    // fields where it gives them, the flags of both.
    WorldRecord redefinitionOf(std::size_t row, const WorldRecord& world) const;

    // The user's changes; each is a step of the history.
    void setSetting(SettingKey key, std::string value);
    using Origin = SessionStep::Origin;
    void addWorld(std::size_t row, WorldRecord world, Origin origin = Origin::Editor);
    // Several worlds from `row` on, as one step (a paste).
    void addWorlds(std::size_t row, std::vector<WorldRecord> worlds, Origin origin);
    void editWorld(std::size_t row, WorldRecord world);
    // `world` takes over its twin at `twin`, merged as the client merges a
    // redefinition, where the twin stands. `renamed`: the world the user
    // renamed into the twin's name, which goes. Nothing happens to a twin
    // of a file the user cannot change.
    void redefineWorld(std::size_t twin, const WorldRecord& world, std::optional<std::size_t> renamed = {});
    // A paste whose worlds take over their twins in the list (see
    // redefineWorld), the others added from `row` on, as one step. A world
    // whose twin the user cannot change is added under a name of its own.
    void pasteRedefining(std::size_t row, std::vector<WorldRecord> worlds);
    void deleteWorld(std::size_t row);
    void moveWorld(std::size_t from, std::size_t to, Origin origin = Origin::Drag);

    // Undo and redo. Changes of one setting that follow each other are one
    // step, and a step that brings the setting back to where it was goes:
    // ticking a box twice leaves nothing to undo and nothing unsaved.
    bool canUndo() const { return done_ > 0; }
    // Grows with every change, undo and redo: a face notices that the user
    // did something since.
    std::size_t changeCount() const { return changes_; }
    bool canRedo() const { return done_ < steps_.size(); }
    const SessionStep* undoStep() const { return canUndo() ? &steps_[done_ - 1] : nullptr; }
    const SessionStep* redoStep() const { return canRedo() ? &steps_[done_] : nullptr; }
    void undo();
    void redo();
    // No unsaved changes: the session shows what it read (or last saved).
    bool isClean() const { return clean_ && *clean_ == done_; }
    // What the session shows now counts as saved.
    void markClean();
    // The steps that make what was read (or last saved) into what the
    // session shows now, in order.
    std::vector<SessionStep> unsavedSteps() const;

    // What a Save writes: the values to check, and the bytes of each file.
    ValuesToWrite valuesToWrite() const;
    std::vector<std::uint32_t> changedFiles() const;

private:
    void push(SessionStep step);
    void apply(const SessionStep& step, bool forward);
    void changeSetting(SettingKey key, const std::string& value);

    ScriptDocument doc_;
    std::string path_;
    bool missing_ = false;
    FileStamp stamp_;
    std::string template_;
    ScriptSettings settings_;
    std::vector<WorldRecord> arrayWorlds;
    std::vector<SessionStep> steps_;
    std::size_t done_ = 0;
    std::size_t changes_ = 0;
    // The number of steps done when the session was last clean; none once
    // that point was undone past and the steps after it replaced.
    std::optional<std::size_t> clean_ = 0;
    Observer* observer_ = nullptr;
};

} // namespace wevel
