#pragma once

#include "ByteSink.h"
#include "ScriptSettings.h"
#include "WorldRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wevel {

// Bytes [begin, end) of the script: a whole line (or joined command) with
// its line feeds, or a value within one.
struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const LineSpan&) const = default;
};

// The line that decides a setting (the last one the client accepts).
struct SettingPlace {
    LineSpan line;
    // The value as it stands in the line, which a changed value replaces.
    // Empty at the end of the line of a bare "/cd". Unknown for a command joined over
    // several lines, which a changed value replaces whole.
    std::optional<LineSpan> value;
};

// The lines that define one world of the client's list.
struct WorldPlace {
    LineSpan first; // the line that put it in the list, and so its place there
    LineSpan last;  // the line that decides its values (the same when defined once)
};

// Where the client stops reading: a line that is no command.
struct ScriptStop {
    std::size_t lineNumber = 0; // from 1
    std::string text;           // the line, as it stands
};

// The script as the client reads it, and where in its bytes each thing the
// window shows stands. The script read is the template of its own Save:
// every byte is written back as it is unless it carries something the user
// changed (see writeEditedScript).
struct ScriptDocument {
    std::string text;
    // What the client ends up with: its own defaults where no line sets one.
    ScriptSettings settings;
    std::array<std::optional<SettingPlace>, kSettingCount> deciding;
    // Every line that sets the folder, in file order.
    std::vector<LineSpan> folderLines;
    // One per world, in the client's order (its first definition); the
    // records read from the script carry their index here as their source.
    std::vector<WorldPlace> worldPlaces;
    // Lines of a world defined three times or more, other than its first
    // and last: (world index, line). Rare.
    std::vector<std::pair<std::uint32_t, LineSpan>> otherDefinitions;
    // Where a new setting line goes: above the first line that is neither a
    // comment nor blank.
    std::size_t firstCommand = 0;
    // Where a new world line goes: after the last world line; npos when the
    // script has none.
    std::size_t worldsEnd = std::string::npos;
    // Where the client stops reading: the line that is no command, a command
    // still joined when the file ends, or the end. Nothing new goes after it.
    std::size_t readEnd = 0;
    std::optional<ScriptStop> stop;
};

// A script and the worlds the client reads from it.
struct ScriptRead {
    ScriptDocument doc;
    std::vector<WorldRecord> worlds;
};

// Reads `text` as the client does: from its defaults, line by line from the
// top until a line that is no command; the last accepted line of a setting
// decides it; world names compared without case, a later line redefining
// the world at the place of its first definition. Each world record's
// source is its index in doc.worldPlaces.
void readScriptDocument(std::string text, ScriptDocument& doc, std::vector<WorldRecord>& worlds);
ScriptRead readScriptText(std::string text);

// The world a line of `doc` defines, as the client reads it.
std::optional<WorldRecord> worldAt(const ScriptDocument& doc, LineSpan line);

// Hands `sink` the script `doc` read with the user's changes: settings as
// `now`, the world list as `worlds` (records carrying the source they were
// read from). Every byte is passed on as it is except:
// - a setting whose value differs from the one read: its deciding line's
//   value is replaced where it stands; a setting no line sets gets one new
//   line above the first command; an emptied folder removes the lines that
//   set one;
// - a world changed in the window: its deciding line is written anew; a
//   world deleted: every line that defines it goes; worlds moved: written
//   into the world lines' places in the list's order; a world added: a new
//   line next to the world the list shows before or after it, so that the
//   client's list has the list's order (shown last: after the last world
//   line, or, with none, where the client stops reading).
// A comment line inside a joined command stays where it stands, whatever
// becomes of the command. With nothing changed, the bytes are the script
// read. False as soon as the sink fails.
bool writeEditedScript(const ScriptDocument& doc, const ScriptSettings& now,
                       const std::vector<WorldRecord>& worlds, const ByteSink& sink);
std::string editedScript(const ScriptDocument& doc, const ScriptSettings& now,
                         const std::vector<WorldRecord>& worlds);

// The values a Save would write: those of the settings that changed, and of
// the worlds that are new or changed. Only they need to be checked (a value
// read from the script and left alone is written back as it stood).
struct ValuesToWrite {
    std::vector<SettingKey> settings;
    std::vector<std::size_t> worlds; // indices in the world list
};
ValuesToWrite valuesToWrite(const ScriptDocument& doc, const ScriptSettings& now,
                            const std::vector<WorldRecord>& worlds);

} // namespace wevel
