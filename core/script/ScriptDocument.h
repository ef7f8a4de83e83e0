#pragma once

#include "AtomicFile.h"
#include "ByteSink.h"
#include "FileStamp.h"
#include "ScriptSettings.h"
#include "WorldRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wevel {

// Bytes [begin, end) of a file read: a whole line (or joined command) with
// its line feeds, or a value within one. File 0 is the script; file i is
// the i-th file it loads (ScriptDocument::loaded).
struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint32_t file = 0;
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

// A file the script loads (/load, /require, /loadworld), read as the client
// reads it: its own stop line, joins and carriage returns.
struct LoadedFile {
    std::string shown;    // as the user knows it, "~/" kept: "~/worlds.wvl"
    std::string path;     // where it was read: "~" expanded, a relative name taken from the folder in force
    std::string identity; // the file it is, links followed: loaded twice under two names, it is read once
    std::string text;
    FileStamp stamp;
    bool writable = true; // the user may replace it (not a system-wide file, not another's)
    std::size_t readEnd = 0;
    std::size_t worldsEnd = std::string::npos;
    std::optional<ScriptStop> stop;
    LineSpan loadedBy; // the first line that loads it
};

// A load the window could not follow all the way, for the user to know.
struct LoadNote {
    enum class Kind {
        Missing,      // the file is not there (the client says so and goes on)
        Unreadable,   // it is there but cannot be read: `reason` says why
        Loop,         // it loads itself, directly or round a loop
        Unfollowable, // a file named by a variable, an /eval, a macro call
        TooDeep,      // nested deeper than the client goes: none of its commands runs
        Stream,       // standard input or an open descriptor (/dev/stdin, /dev/fd/N):
                      // read by the client as it runs, never followed nor written
    };
    Kind kind = Kind::Missing;
    std::string file;  // the file as named, or the command for Unfollowable
    std::string reason;
    LineSpan line;            // the line that loads it
    std::size_t lineNumber = 0; // from 1, in the file of `line`
    // Unfollowable: a command wevelconf does not run (an /if, a macro the
    // script calls), which may define worlds or load files when the client runs it.
    bool notRun = false;
};


// How the files a script loads are found and read.
struct FileAccess {
    std::string home;        // what "~" stands for
    std::string startFolder; // the client's folder before any /lcd or /cd
    // Reads a whole file; a missing one sets `missing` and is no error.
    std::function<FileResult(const std::string& path, std::string& text, FileStamp& stamp, bool* missing)> read;
    // Whether the user may replace the file at `path`.
    std::function<bool(const std::string& path)> writable;
    // One name per file, however it is reached (links followed); the name
    // itself when none is given.
    std::function<std::string(const std::string& path)> identity;
    // The script itself, so that a script that loads itself is known as a loop.
    std::string scriptPath;
};

// The files of the disk as the user running wevelconf sees them, the
// client's start folder taken to be the home folder (where players start it,
// and where the script is).
FileAccess filesOnDisk();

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
    // The files the script loads, each once however often it is loaded; a
    // LineSpan's file i >= 1 is loaded[i - 1]. A deque: reading a file goes
    // on while the files it loads are added.
    std::deque<LoadedFile> loaded;
    // Loads missing, unreadable, looping or that cannot be followed.
    std::vector<LoadNote> loadNotes;
};

// Whether worlds the window cannot see may come before those it shows:
// some command that may bring worlds is not followed, so the first world
// of the list may not be the one the client connects to.
bool startWorldUncertain(const ScriptDocument& doc);

// The bytes of file `file` of `doc` (0: the script).
std::string_view fileText(const ScriptDocument& doc, std::uint32_t file);
// Whether a Save may change file `file`.
bool fileWritable(const ScriptDocument& doc, std::uint32_t file);
// How many files `doc` holds: the script and those it loads.
std::uint32_t fileCount(const ScriptDocument& doc);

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
// With `files`, the files it loads are read too, where the client runs
// them, and the worlds and settings they hold take part; a redefinition
// changes the fields it gives and keeps the others (flags add up). Without,
// load lines are passed over.
void readScriptDocument(std::string text, ScriptDocument& doc, std::vector<WorldRecord>& worlds,
                        const FileAccess* files = nullptr);
ScriptRead readScriptText(std::string text, const FileAccess* files = nullptr);

// The world a line of `doc` defines, as the client reads it.
std::optional<WorldRecord> worldAt(const ScriptDocument& doc, LineSpan line);

// World `index` of the client's list as the script defines it: all its
// lines, each changing the fields it gives.
WorldRecord worldAsRead(const ScriptDocument& doc, std::uint32_t index);

// Whether the client would have world `index` of `doc` from the files a
// Save may change alone: a world any of whose lines stands in a file the
// user cannot write is shown, and may be copied, but not changed.
bool worldWritable(const ScriptDocument& doc, std::uint32_t index);

// The rules of a world list shown from `doc`, row by row: whether the world
// of `row` lives in a file the user cannot change; whether the world at
// `from` may end at `to` (it passes no such world, whose file keeps its
// lines where they are); the file the world is defined in, as the user
// knows it (a world added in the window counts as the script's).
bool rowReadOnly(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t row);
bool rowMayMove(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t from, std::size_t to);
std::string_view rowFile(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t row);

// The file a world new in the list at `row` is written into, as the user
// knows it: the file of the world of the script before it (or, first in the
// list, after it), where Save puts its line; the script when that file
// cannot be changed, or no world is read from anywhere.
std::string_view newWorldFile(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t row);

// Where in `worlds` a world added after row `after` goes, so that the list
// is the client's: past the worlds that follow it from files the user cannot
// change, since the new line goes after the line that loads them.
std::size_t newWorldRow(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t after);

// `later` redefining `earlier`, as the client does it: the name, host and
// port are the later line's; the type, character, password and file the
// later line's where it gives them; the flags of both.
WorldRecord redefinedWorld(const WorldRecord& earlier, const WorldRecord& later);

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
// Each world is written in its own file, in the form of its line (the
// client's saved form stays that form); a file the user cannot write is
// never changed: what would go into it goes into the script, after the
// line that loads it.
bool writeEditedScript(const ScriptDocument& doc, const ScriptSettings& now,
                       const std::vector<WorldRecord>& worlds, const ByteSink& sink);
std::string editedScript(const ScriptDocument& doc, const ScriptSettings& now,
                         const std::vector<WorldRecord>& worlds);
// The same for file `file` of `doc`.
bool writeEditedFile(const ScriptDocument& doc, std::uint32_t file, const ScriptSettings& now,
                     const std::vector<WorldRecord>& worlds, const ByteSink& sink);
std::string editedFile(const ScriptDocument& doc, std::uint32_t file, const ScriptSettings& now,
                       const std::vector<WorldRecord>& worlds);
// The files a Save with these changes writes: those whose bytes change.
// The script (0) is among them only when it changes.
std::vector<std::uint32_t> changedFiles(const ScriptDocument& doc, const ScriptSettings& now,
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
