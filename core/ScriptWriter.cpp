#include "ScriptWriter.h"

#include "Message.h"
#include "ScriptReader.h"

#include <algorithm>
#include <cstring>

namespace wevel {

namespace {

std::string_view onOff(bool on)
{
    return on ? "on" : "off";
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Position of the next occurrence of `needle` at or after `from`, ignoring
// ASCII case, or npos.
std::size_t findIgnoreCase(std::string_view hay, std::string_view needle, std::size_t from)
{
    if (needle.empty() || hay.size() < needle.size())
        return std::string_view::npos;
    // A first byte that is no letter (every placeholder starts with "%") is
    // found with memchr; a letter, in either case, by looking at each byte.
    const char first = needle.front();
    const bool letter = lower(first) >= 'a' && lower(first) <= 'z';
    const std::size_t last = hay.size() - needle.size();
    while (from <= last) {
        std::size_t at;
        if (letter) {
            at = from;
            while (at <= last && lower(hay[at]) != lower(first))
                ++at;
        } else {
            const void* hit = std::memchr(hay.data() + from, first, last + 1 - from);
            at = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data())
                     : std::string_view::npos;
        }
        if (at == std::string_view::npos || at > last)
            return std::string_view::npos;
        if (equalsIgnoreCase(hay.substr(at, needle.size()), needle))
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

} // namespace

void replaceAllIgnoreCase(std::string& text, std::string_view placeholder, std::string_view value)
{
    std::size_t at = findIgnoreCase(text, placeholder, 0);
    if (at == std::string_view::npos)
        return;
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t from = 0;
    while (at != std::string_view::npos) {
        out.append(text, from, at - from);
        out.append(value);
        from = at + placeholder.size();
        at = findIgnoreCase(text, placeholder, from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

namespace {

// The type flag's text: quoted so that a type with blanks stays one word,
// with the quote the type does not hold. A type holding both quotes cannot
// hold a blank either (the reader gives none such), so it goes unquoted.
void appendTypeFlag(std::string& out, std::string_view type)
{
    out.append("-T");
    const char quote = type.find('\'') == std::string_view::npos   ? '\''
                       : type.find('"') == std::string_view::npos ? '"'
                                                                   : '\0';
    if (quote == '\0') {
        out.append(type);
        return;
    }
    out.push_back(quote);
    out.append(type);
    out.push_back(quote);
}

} // namespace

void appendWorldLine(std::string& out, const WorldRecord& world)
{
    const std::size_t start = out.size();
    out.append("/addworld ");
    if (const std::string_view flags = world.value(WorldKey::UseProxy); !flags.empty())
        out.append(flags).push_back(' ');
    // A world without a type flag takes the default world's type; an empty
    // one read from the script stays an empty one.
    if (world.has(WorldKey::Type) || !world.value(WorldKey::Type).empty()) {
        appendTypeFlag(out, world.value(WorldKey::Type));
        out.push_back(' ');
    }
    // Empty fields leave runs of blanks, which the client reads as one: a
    // world without character and password reads back as name, host, port,
    // and the default world's file follows its password whatever the blanks.
    for (WorldKey key : {WorldKey::World, WorldKey::Character, WorldKey::Pass, WorldKey::Host}) {
        out.append(world.value(key));
        out.push_back(' ');
    }
    out.append(world.value(WorldKey::Port));
    if (const std::string_view file = world.value(WorldKey::UseFile); !file.empty())
        out.append(" ").append(file);
    // A line ending in a backslash would be joined to the next one.
    if (continuesOnNextLine(std::string_view(out).substr(start)))
        out.push_back(' ');
    out.push_back('\n');
}

namespace {

// The size of all world lines: "/addworld -T'' ", five blanks and a line
// feed, the values, and one blank each for a proxy flag and a file argument.
std::size_t worldLinesSize(const std::vector<WorldRecord>& worlds)
{
    std::size_t size = 0;
    for (const WorldRecord& w : worlds) {
        size += 24;
        for (std::size_t k = 0; k < kWorldKeyCount; ++k)
            size += w.value(static_cast<WorldKey>(k)).size();
    }
    return size;
}

} // namespace

std::string worldLines(const std::vector<WorldRecord>& worlds)
{
    std::string strWorlds;
    strWorlds.reserve(worldLinesSize(worlds));
    for (const WorldRecord& w : worlds)
        appendWorldLine(strWorlds, w);
    return strWorlds;
}

bool fillTemplateInto(std::string text, const ScriptSettings& settings,
                      const std::vector<WorldRecord>& worlds, std::string_view keptLines,
                      const ByteSink& sink)
{
    replaceAllIgnoreCase(text, "%%VISUAL%%", onOff(settings.visual));
    replaceAllIgnoreCase(text, "%%ISIZE%%", settings.isize);
    replaceAllIgnoreCase(text, "%%MORE%%", onOff(settings.more));
    replaceAllIgnoreCase(text, "%%REDEF%%", onOff(settings.redef));
    replaceAllIgnoreCase(text, "%%DEFMATCH%%", settings.matching);
    replaceAllIgnoreCase(text, "%%SCRIPTFOLDER%%", settings.scriptFolder);

    // The world lines and the kept lines go in last, where
    // replaceAllIgnoreCase would put them, and are searched by nothing. They
    // are passed on a megabyte at a time: building the whole script first
    // cost more than writing it, most of it spent by the kernel clearing
    // fresh memory. The kept lines are passed as they are.
    constexpr std::string_view worldList = "%%WORLDLIST%%";
    constexpr std::string_view kept = "%%KEPTLINES%%";
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::string piece;
    piece.reserve(kPiece + 4096);
    auto pass = [&] {
        const bool ok = piece.empty() || sink(piece);
        piece.clear();
        return ok;
    };
    std::size_t from = 0;
    for (;;) {
        const std::size_t atWorlds = findIgnoreCase(text, worldList, from);
        const std::size_t atKept = findIgnoreCase(text, kept, from);
        const std::size_t at = std::min(atWorlds, atKept);
        if (at == std::string_view::npos)
            break;
        piece.append(text, from, at - from);
        if (at == atWorlds) {
            for (const WorldRecord& w : worlds) {
                appendWorldLine(piece, w);
                if (piece.size() >= kPiece && !pass())
                    return false;
            }
            from = at + worldList.size();
        } else {
            if (!keptLines.empty() && !(pass() && sink(keptLines)))
                return false;
            from = at + kept.size();
        }
    }
    piece.append(text, from, std::string::npos);
    return pass();
}

std::string fillTemplate(std::string text, const ScriptSettings& settings,
                         const std::vector<WorldRecord>& worlds, std::string_view keptLines)
{
    std::string out;
    fillTemplateInto(std::move(text), settings, worlds, keptLines, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

bool dropTemplateLines(std::string& keptLines, std::string_view templateText)
{
    // The template's own lines are what a Save from it keeps of nothing.
    const std::string own = loadScript(fillTemplate(std::string(templateText), {}, {}, {})).keptLines;
    if (own.empty())
        return false;
    for (std::size_t at = keptLines.find(own); at != std::string::npos; at = keptLines.find(own, at + 1)) {
        if (at == 0 || keptLines[at - 1] == '\n') {
            keptLines.erase(at, own.size());
            return true;
        }
    }
    return false;
}

std::string channelLines(const ScriptSettings& settings)
{
    std::string out;
    out.append("/visual ").append(onOff(settings.visual)).append("\n");
    out.append("/set isize=").append(settings.isize).append("\n");
    out.append("/more ").append(onOff(settings.more)).append("\n");
    out.append("/redef ").append(onOff(settings.redef)).append("\n");
    out.append("/set matching=").append(settings.matching).append("\n");
    out.append("/lcd ").append(settings.scriptFolder).append("\n");
    out.append("/echo -aCyellow +++ Saved Configuration to ~/wevelrc\n");
    return out;
}

bool holdsLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool joinsNextLine(std::string_view folder)
{
    // Whatever precedes it on the "/lcd" line, only its own end decides.
    return continuesOnNextLine(folder);
}

std::optional<std::string> findLineBreak(const ScriptSettings& settings,
                                         const std::vector<WorldRecord>& worlds)
{
    if (holdsLineBreak(settings.scriptFolder))
        return message(QT_TRANSLATE_NOOP("wevel", "the script folder"));
    if (holdsLineBreak(settings.isize))
        return message(QT_TRANSLATE_NOOP("wevel", "the isize setting"));
    if (holdsLineBreak(settings.matching))
        return message(QT_TRANSLATE_NOOP("wevel", "the matching setting"));
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        for (std::size_t k = 0; k < kWorldKeyCount; ++k) {
            const auto key = static_cast<WorldKey>(k);
            if (holdsLineBreak(worlds[i].value(key))) {
                const std::string number = std::to_string(i + 1);
                const std::string_view name = worlds[i].value(WorldKey::World);
                if (!name.empty() && !holdsLineBreak(name))
                    return message(QT_TRANSLATE_NOOP("wevel", "the %1 field of world %2 (\"%3\")"),
                                   {worldKeyName(key), number, name});
                return message(QT_TRANSLATE_NOOP("wevel", "the %1 field of world %2"), {worldKeyName(key), number});
            }
        }
    }
    return std::nullopt;
}

} // namespace wevel
