#pragma once

#include "ScriptSettings.h"
#include "WorldRecord.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wevel {

// --- Text operations the reader is built on; all work on bytes. ---

// Bounds of one line: where it starts, where its content ends (its line
// feed begins) and where the next line begins. Only a line feed ends a line:
// the client keeps a carriage return before it as part of the line's text.
// The last line may end at the end of the text.
struct LineBounds {
    std::size_t start;
    std::size_t contentEnd;
    std::size_t end;
};

// Walks the lines of a text in order.
class LineScanner {
public:
    explicit LineScanner(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ >= text_.size(); }

    // Inline: it runs once a line, and a script may have millions.
    LineBounds next()
    {
        const std::size_t start = pos_;
        const void* hit = std::memchr(text_.data() + pos_, '\n', text_.size() - pos_);
        if (!hit) {
            pos_ = text_.size();
            return {start, pos_, pos_};
        }
        const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
        pos_ = lf + 1;
        return {start, lf, pos_};
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The number of LF bytes in `text`.
std::size_t countLineFeeds(std::string_view text);

// The bounds of the line that starts at `start`.
LineBounds lineBoundsAt(std::string_view text, std::size_t start);

// A blank, as the client cuts words: a space or a tab.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A blank where the client cuts a command into words, or reads a number or
// a folder: a carriage return counts as one there (a script saved on Windows
// has one before each line feed), though it stays part of a value taken whole.
inline bool isWordBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Whether `text` holds a blank where the client cuts words.
bool holdsWordBlank(std::string_view text);

// `text` without the blanks and carriage returns around it.
std::string_view trimWordBlanks(std::string_view text);

// `text` without its leading blanks.
std::string_view skipBlanks(std::string_view text);

// The client joins a line that ends in "\" to the next one; "%\" at the end
// keeps the backslash and ends the line there. A "\" followed by a carriage
// return is not at the end of the line, and joins nothing.
bool continuesOnNextLine(std::string_view content);

// A comment: its very first byte is ";" or "#", looked at before anything
// is stripped.
inline bool isCommentLine(std::string_view content)
{
    return !content.empty() && (content.front() == ';' || content.front() == '#');
}

// A line of blanks alone (spaces, tabs, and a carriage return, so that an
// empty line of a file with CR LF line ends is empty too).
bool isBlankLine(std::string_view content);

// One line of the script as the client reads it: a comment, a blank line,
// or a command, which is physical lines joined where they end in "\"
// (comment lines among them are skipped and the joining goes on past them).
// `text` is what the client reads of a command (leading blanks stripped,
// the backslashes taken out); `raw` is the line's bytes as they stand in
// the file, line feeds included. `open` says the command still asks to be
// joined when the file ends: the client is left waiting for the rest of it.
struct ScriptLine {
    enum class Kind { Comment, Blank, Command };
    std::string_view text;
    std::string_view raw;
    Kind kind = Kind::Command;
    bool joined = false; // more than one physical line
    bool open = false;
};

// Calls f(ScriptLine) for every line of `text`, in file order.
template <class F>
void forEachScriptLine(std::string_view text, F&& f)
{
    LineScanner lines(text);
    std::string joined;
    while (!lines.atEnd()) {
        const LineBounds b = lines.next();
        const std::string_view content = text.substr(b.start, b.contentEnd - b.start);
        const std::string_view raw = text.substr(b.start, b.end - b.start);
        if (isCommentLine(content)) {
            f(ScriptLine{content, raw, ScriptLine::Kind::Comment});
            continue;
        }
        if (isBlankLine(content)) {
            f(ScriptLine{content, raw, ScriptLine::Kind::Blank});
            continue;
        }
        const std::string_view stripped = skipBlanks(content);
        if (!continuesOnNextLine(stripped)) {
            f(ScriptLine{stripped, raw});
            continue;
        }
        // Rare: build the joined command aside.
        joined.assign(stripped.substr(0, stripped.size() - 1));
        std::size_t end = b.end;
        bool more = true;
        while (more && !lines.atEnd()) {
            const LineBounds n = lines.next();
            end = n.end;
            const std::string_view next = text.substr(n.start, n.contentEnd - n.start);
            if (isCommentLine(next))
                continue;
            const std::string_view part = skipBlanks(next);
            more = continuesOnNextLine(part);
            joined.append(more ? part.substr(0, part.size() - 1) : part);
        }
        f(ScriptLine{joined, text.substr(b.start, end - b.start), ScriptLine::Kind::Command, true, more});
    }
}

// An ASCII capital as its small letter; every other byte as it is. The
// client compares world names and command words this way.
inline char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Equal apart from the case of ASCII letters; other bytes compare exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// The world whose name is "default", in any letter case, lends its
// character, password, type and file to the others and has no host or port.
inline bool isDefaultWorldName(std::string_view name)
{
    return equalsIgnoreCase(name, "default");
}

// --- Commands ---

// What one command does, as the client reads it. The views point into the
// command's text.
struct CommandReading {
    // Load: a file whose commands the client runs at this point. Unfollowable:
    // a command that may bring worlds from a place only the running client
    // knows (a file named by a variable, an /eval). Definition: a macro
    // defined, which a later line may call.
    enum class Kind { Other, Setting, World, Load, Unfollowable, Definition };
    Kind kind = Kind::Other;
    // The command word as written ("/addworld").
    std::string_view command;

    // A setting: its value in the form a Save writes it, and as it stands
    // in the command (an empty view at the end of a bare "/cd", which goes
    // home, after any blanks that follow it).
    SettingKey setting = SettingKey::Visual;
    std::string value;
    std::string_view written;

    // A world line: the fields, the type absent when the line has none, and
    // the other flag words as written, joined by single blanks.
    std::string_view name, character, password, host, port, file;
    std::optional<std::string_view> type;
    std::string flags;
    // A world in the client's own saved form, /test addworld("…", …): its
    // values are unquoted, so the record holds them rather than the views.
    std::optional<WorldRecord> saved;

    // A load: what loads, and the file as named, blanks and a carriage
    // return around it left out. Empty for "/loadworld" alone, which loads
    // the client's own world file.
    enum class LoadKind { Load, Require, LoadWorld };
    LoadKind load = LoadKind::Load;
    std::string_view loadFile;

    // A definition: the macro's name, and whether its body loads a file or
    // defines a world, so that calling it may bring worlds.
    std::string_view macro;
    bool macroBringsWorlds = false;
};

// Where "/loadworld" alone reads from, and "/saveworld" alone writes to.
inline constexpr std::string_view kClientWorldFile = "~/tiny.world";

// The client's saved form of a world, as its /saveworld writes it:
// /test addworld("NAME", "TYPE", "HOST", "PORT", "CHARACTER", "PASSWORD", "FILE", "FLAGS")
// with trailing empty arguments left out. Appends the line and its line feed.
void appendSavedWorldLine(std::string& out, const WorldRecord& world);

// Reads one command (leading blanks allowed): a setting or a world line the
// client accepts, or something else: another command, or a setting or world
// line the client refuses, which changes nothing.
CommandReading readCommand(std::string_view strCmd);

// The reading of a value the client accepts for a setting, or nothing when
// the client refuses it, in the form a Save writes it: by the setting's kind.
std::optional<std::string> settingValue(const SettingDescription& setting, std::string_view value);
// "on"/"off"/"1"/"0" for a switch; a whole number from 1; one of `values`
// or its number.
std::optional<bool> switchValue(std::string_view value);
std::optional<std::string> numberValue(std::string_view value);
std::optional<std::string> choiceValue(std::span<const std::string_view> values, std::string_view value);

// The world record of the values a world line gives, the type absent when
// the line has none.
WorldRecord worldOf(const CommandReading& line);

// Appends to `worlds`, built in place, the world record of the values a
// world line gives, the type absent when the line has none.
void addReadWorld(std::vector<WorldRecord>& worlds, std::string_view strWorld,
                  std::optional<std::string_view> strType, std::string_view strChar, std::string_view strPass,
                  std::string_view strHost, std::string_view strPort, std::string_view strProxy,
                  std::string_view strFile);

// Reserves room, once, for as many worlds as `text` has line feeds (and at
// most one per ten bytes): regrowing the list while reading would copy it
// while the script is still held. Room never used is never touched, so it
// takes no memory.
void reserveWorlds(std::vector<WorldRecord>& worlds, std::string_view text);

} // namespace wevel
