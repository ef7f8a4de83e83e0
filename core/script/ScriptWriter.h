#pragma once

#include "ByteSink.h"
#include "ScriptDocument.h"
#include "ScriptSettings.h"
#include "WorldRecord.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wevel {

// Replaces every occurrence of `placeholder` in `text`, ignoring the case of
// ASCII letters, scanning once from start to end: text it inserts is not
// searched again by this call.
void replaceAllIgnoreCase(std::string& text, std::string_view placeholder, std::string_view value);

// Appends the world line "/addworld -T<type> <world> <char> <pass> <host> <port>\n".
// The world's flag words go before "-T", a file after the port, each after
// one blank; a world without a type gets no "-T", and one without character
// and password (or, the default world, without host and port) leaves them
// out. The type is quoted only when it needs to be. The reader takes every
// such line back as the same world.
void appendWorldLine(std::string& out, const WorldRecord& world);

// A world's line to hand on (to a script, or to a friend): its password,
// unless `withPassword`, left out together with the character, which the
// client cannot read without one. The default world, which names no host,
// then keeps only its type.
std::string sharedWorldLine(const WorldRecord& world, bool withPassword);

// All world lines, in list order.
std::string worldLines(const std::vector<WorldRecord>& worlds);

// Where the template gets the world lines.
inline constexpr std::string_view kWorldListPlaceholder = "%%WORLDLIST%%";
inline constexpr std::size_t kPlaceholderCount = kSettingCount + 1;

// The placeholders a template is filled at: each setting's, in the order of
// the settings, then the world list's.
std::array<std::string_view, kPlaceholderCount> templatePlaceholders();

// Makes a new script from the template, for a user who has none: fills the
// placeholders (in any letter case) in one pass from the start, so that text
// a placeholder is replaced by is never read as a placeholder. With no
// folder, the template's line that would set it ("/lcd %%SCRIPTFOLDER%%")
// is left out.
std::string fillTemplate(std::string text, const ScriptSettings& settings, const std::vector<WorldRecord>& worlds);

// The same, handed to `sink` in pieces of about a megabyte, so a large world
// list is written without the whole script ever being held. False as soon
// as the sink fails.
bool fillTemplateInto(std::string text, const ScriptSettings& settings, const std::vector<WorldRecord>& worlds,
                      const ByteSink& sink);

// The last of the lines a Save prints: the client shows it.
inline constexpr std::string_view kSavedEcho = "/echo -aCyellow +++ Saved Configuration to ~/.wevelrc\n";

// The lines that announce a Save on the client command channel: one per
// setting, then kSavedEcho.
std::string channelLines(const ScriptSettings& settings);

// A value holding CR or LF would end its line early and add commands of its
// own to the script and to the client. Names the first such value among
// those a Save writes, or nothing.
std::optional<std::string> findLineBreak(const ScriptSettings& settings, const std::vector<WorldRecord>& worlds,
                                         const ValuesToWrite& written);

// Every setting and every world: what a new script made from the template holds.
ValuesToWrite allValues(const std::vector<WorldRecord>& worlds);

bool holdsLineBreak(std::string_view text);

// A folder ending in a backslash would join the "/lcd" line to the next one.
bool joinsNextLine(std::string_view folder);

} // namespace wevel
