#pragma once

#include "ByteSink.h"
#include "ScriptSettings.h"
#include "WorldRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wevel {

// Replaces every occurrence of `placeholder` in `text`, ignoring the case of
// ASCII letters, scanning once from start to end: text it inserts is not
// searched again by this call.
void replaceAllIgnoreCase(std::string& text, std::string_view placeholder, std::string_view value);

// Appends the world line "/addworld -T'<type>' <world> <char> <pass> <host> <port>\n".
// The world's flag words go before "-T", a file after the port, each after
// one blank; a world without a type gets no "-T". The reader takes every
// such line back as the same world.
void appendWorldLine(std::string& out, const WorldRecord& world);

// All world lines, in list order.
std::string worldLines(const std::vector<WorldRecord>& worlds);

// Fills the placeholders of the template, in the order VISUAL, ISIZE, MORE,
// REDEF, DEFMATCH, SCRIPTFOLDER, then WORLDLIST and KEPTLINES. Each setting's
// fill runs over the whole current text, so a value inserted earlier is
// searched by later fills; the world lines and the kept lines (the lines of
// the former script the tool does not manage, each ended by a line feed)
// go in last and are searched by nothing.
std::string fillTemplate(std::string text, const ScriptSettings& settings,
                         const std::vector<WorldRecord>& worlds, std::string_view keptLines = {});

// The same, handed to `sink` in pieces of about a megabyte, so a large world
// list is written without the whole script ever being held. False as soon
// as the sink fails.
bool fillTemplateInto(std::string text, const ScriptSettings& settings,
                      const std::vector<WorldRecord>& worlds, std::string_view keptLines,
                      const ByteSink& sink);

// A script saved from `templateText` holds the template's own comments among
// the lines the tool does not manage; read back, they are not the user's.
// Takes them out of `keptLines` where they stand together; false when they
// are not there (a script written by hand, or its comments edited).
bool dropTemplateLines(std::string& keptLines, std::string_view templateText);

// The seven lines that announce a Save on the client command channel.
std::string channelLines(const ScriptSettings& settings);

// A value holding CR or LF would end its line early and add commands of its
// own to the script and to the client. Names the first such value, or nothing.
std::optional<std::string> findLineBreak(const ScriptSettings& settings,
                                         const std::vector<WorldRecord>& worlds);

bool holdsLineBreak(std::string_view text);

// A folder ending in a backslash would join the "/lcd" line to the next one.
bool joinsNextLine(std::string_view folder);

} // namespace wevel
