#pragma once

#include "ScriptDocument.h"
#include "ScriptSettings.h"
#include "WorldRecord.h"

#include <optional>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wevel {

// Something both the window and another program changed since the script
// was read, each its own way.
struct MergeConflict {
    enum class Kind { Setting, World };
    Kind kind = Kind::Setting;
    SettingKey setting = SettingKey::Visual;
    std::string world; // the world's name as read
    std::string mine;  // the window's value ("" for a world: see the flags)
    std::string theirs;
    bool mineDeleted = false;   // the window deleted the world
    bool theirsDeleted = false; // the other program deleted it
    // A world both changed (or both added), as each side has it: so the
    // question can say what each side did.
    std::optional<WorldRecord> mineWorld, theirsWorld;
};

enum class ConflictChoice { Mine, Theirs };

// The window's changes applied to the script as another program left it.
struct MergedScript {
    ScriptSettings settings;
    // Records whose sources index `theirs.doc.worldPlaces`; new ones have none.
    std::vector<WorldRecord> worlds;
    std::vector<MergeConflict> conflicts;
};

// What the window changed since it read `base` (each setting changed, each
// world added, edited, deleted or moved) applied to `theirs`, the script as
// it now stands on disk, read afresh: a change the other program did not
// touch goes in as it is, theirs stays. Where both changed the same setting
// or world differently, `choice` decides, and the conflict is listed.
// Worlds are matched by name without regard to case, as the client does.
MergedScript mergeChanges(const ScriptDocument& base, const ScriptSettings& mine,
                          const std::vector<WorldRecord>& mineWorlds, const ScriptRead& theirs,
                          ConflictChoice choice);

// What a version of the script on disk looks like next to the one the
// window read: programs that write a file in place (a shell's ">", an
// editor that writes in place, one that ran out of room) first empty it,
// then write it, so a Save may meet it empty or half written. Such a
// version is never merged into without asking: the whole script would go.
struct VersionOnDisk {
    enum class Look {
        Whole,       // nothing points to a version still being written
        Empty,       // nothing in it, where the window read lines
        Prefix,      // the beginning of what the window read, the rest gone
        EndsMidLine, // its last line has no line feed, where the read one had
        EndGone,     // shorter, and the last line the window read is not in it
    };
    Look look = Look::Whole;
    std::size_t bytesRead = 0, bytesNow = 0;
    std::size_t linesRead = 0, linesNow = 0; // lines, a last one without a line feed counted
    bool partlyWritten() const { return look != Look::Whole; }
};
VersionOnDisk judgeVersionOnDisk(std::string_view read, std::string_view now);

} // namespace wevel
