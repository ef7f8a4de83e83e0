#include "ScriptWriter.h"

#include "Message.h"
#include "ScriptReader.h"

#include <algorithm>
#include <cstring>

namespace wevel {

namespace {

// Position of the next occurrence of `needle` at or after `from`, ignoring
// ASCII case, or npos.
std::size_t findIgnoreCase(std::string_view hay, std::string_view needle, std::size_t from)
{
    if (needle.empty() || hay.size() < needle.size())
        return std::string_view::npos;
    // A first byte that is no letter (every placeholder starts with "%") is
    // found with memchr; a letter, in either case, by looking at each byte.
    const char first = needle.front();
    const bool letter = asciiLower(first) >= 'a' && asciiLower(first) <= 'z';
    const std::size_t last = hay.size() - needle.size();
    while (from <= last) {
        std::size_t at;
        if (letter) {
            at = from;
            while (at <= last && asciiLower(hay[at]) != asciiLower(first))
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

// The type flag's text, as players write it: bare ("-Tdiku") when the
// reader takes it back whole that way, quoted when it holds a blank, is
// empty or begins with a quote. The quote is one the type does not hold; a
// type holding both quotes cannot hold a blank either (the reader gives
// none such), so it goes bare.
void appendTypeFlag(std::string& out, std::string_view type)
{
    out.append("-T");
    const bool bare = !type.empty() && type.front() != '\'' && type.front() != '"'
                      && std::none_of(type.begin(), type.end(), [](char c) { return isBlank(c) || c == '\r'; });
    const char quote = type.find('\'') == std::string_view::npos   ? '\''
                       : type.find('"') == std::string_view::npos ? '"'
                                                                   : '\0';
    if (bare || quote == '\0') {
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
    // One blank between words. A world without character and password
    // leaves both out (name, host, port), and the default world, which has
    // no host or port, leaves those out; the client reads runs of blanks as
    // one, so the other empty fields may still leave a run.
    // A name beginning with "-" would be read as a flag without "--" before it.
    if (world.value(WorldKey::World).starts_with('-'))
        out.append("-- ");
    out.append(world.value(WorldKey::World));
    const auto pair = [&](WorldKey first, WorldKey second) {
        if (world.value(first).empty() && world.value(second).empty())
            return;
        out.append(" ").append(world.value(first)).append(" ").append(world.value(second));
    };
    pair(WorldKey::Character, WorldKey::Pass);
    pair(WorldKey::Host, WorldKey::Port);
    if (const std::string_view file = world.value(WorldKey::UseFile); !file.empty())
        out.append(" ").append(file);
    // A line ending in a backslash would be joined to the next one.
    if (continuesOnNextLine(std::string_view(out).substr(start)))
        out.push_back(' ');
    out.push_back('\n');
}

void appendSavedWorldLine(std::string& out, const WorldRecord& world)
{
    // The flags as the client saves them: their letters alone.
    std::string letters;
    const std::string_view flags = world.value(WorldKey::UseProxy);
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] == '-' && (i == 0 || isBlank(flags[i - 1]))) {
            // A word such as "-xe"; one with "s" gives an address, which the
            // saved form does not keep.
            for (std::size_t j = i + 1; j < flags.size() && !isBlank(flags[j]) && flags[j] != 's'; ++j)
                if ((flags[j] == 'p' || flags[j] == 'x' || flags[j] == 'e')
                    && letters.find(flags[j]) == std::string::npos)
                    letters.push_back(flags[j]);
        }
    }
    const std::string_view args[] = {world.value(WorldKey::World),     world.value(WorldKey::Type),
                                     world.value(WorldKey::Host),      world.value(WorldKey::Port),
                                     world.value(WorldKey::Character), world.value(WorldKey::Pass),
                                     world.value(WorldKey::UseFile),   letters};
    std::size_t count = std::size(args);
    while (count > 1 && args[count - 1].empty())
        --count;
    out.append("/test addworld(");
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out.append(", ");
        out.push_back('"');
        for (char c : args[i]) {
            if (c == '"' || c == '\\')
                out.push_back('\\');
            out.push_back(c);
        }
        out.push_back('"');
    }
    out.append(")\n");
}

std::string sharedWorldLine(const WorldRecord& world, bool withPassword)
{
    std::string line;
    if (withPassword || (world.value(WorldKey::Pass).empty() && world.value(WorldKey::Character).empty())) {
        appendWorldLine(line, world);
        return line;
    }
    WorldRecord shared = world;
    shared.set(WorldKey::Character, {});
    shared.set(WorldKey::Pass, {});
    // "/addworld default file" would be refused: the file goes with them.
    if (isDefaultWorldName(shared.value(WorldKey::World)))
        shared.set(WorldKey::UseFile, {});
    appendWorldLine(line, shared);
    return line;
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

namespace {

// The template without the lines that are exactly `line`, in any case, a
// carriage return before the line feed allowed.
std::string withoutLine(std::string text, std::string_view line)
{
    std::string out;
    LineScanner lines(text);
    while (!lines.atEnd()) {
        const LineBounds b = lines.next();
        std::string_view content = std::string_view(text).substr(b.start, b.contentEnd - b.start);
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        if (!equalsIgnoreCase(content, line))
            out.append(text, b.start, b.end - b.start);
    }
    return out;
}

// The template without its folder line when there is no folder: a bare
// "/lcd" would make the client print its folder at every start.
std::string withoutEmptyFolderLine(std::string text, const ScriptSettings& settings)
{
    for (const SettingDescription& setting : kSettings)
        if (setting.kind == SettingKind::Folder && settings[setting.key].empty())
            text = withoutLine(std::move(text), std::string(setting.newLine).append(setting.placeholder));
    return text;
}

} // namespace

std::array<std::string_view, kPlaceholderCount> templatePlaceholders()
{
    std::array<std::string_view, kPlaceholderCount> all;
    for (std::size_t i = 0; i < kSettingCount; ++i)
        all[i] = kSettings[i].placeholder;
    all[kSettingCount] = kWorldListPlaceholder;
    return all;
}

bool fillTemplateInto(std::string text, const ScriptSettings& settings,
                      const std::vector<WorldRecord>& worlds, const ByteSink& sink)
{
    text = withoutEmptyFolderLine(std::move(text), settings);
    // One pass from the start: what a placeholder is replaced by is never
    // searched again, so a value holding "%%WORLDLIST%%" is written as typed.
    // The world lines are passed on a megabyte at a time: a large world list
    // is never held whole.
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::string piece;
    // Room for the whole script when it is small, a piece's worth when not.
    piece.reserve(std::min(kPiece, text.size() + worlds.size() * 64) + 4096);
    auto pass = [&] {
        const bool ok = piece.empty() || sink(piece);
        piece.clear();
        return ok;
    };
    const std::array<std::string_view, kPlaceholderCount> placeholders = templatePlaceholders();
    std::size_t from = 0;
    for (std::size_t at = text.find("%%"); at != std::string::npos; at = text.find("%%", at)) {
        std::size_t which = 0;
        while (which < placeholders.size()
               && !equalsIgnoreCase(std::string_view(text).substr(at, placeholders[which].size()), placeholders[which]))
            ++which;
        if (which == placeholders.size()) {
            ++at;
            continue;
        }
        piece.append(text, from, at - from);
        if (which < kSettingCount) {
            piece.append(settings.values[which]);
        } else {
            for (const WorldRecord& w : worlds) {
                appendWorldLine(piece, w);
                if (piece.size() >= kPiece && !pass())
                    return false;
            }
        }
        at += placeholders[which].size();
        from = at;
    }
    piece.append(text, from, std::string::npos);
    return pass();
}

std::string fillTemplate(std::string text, const ScriptSettings& settings, const std::vector<WorldRecord>& worlds)
{
    std::string out;
    fillTemplateInto(std::move(text), settings, worlds, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

std::string channelLines(const ScriptSettings& settings)
{
    std::string out;
    for (const SettingDescription& setting : kSettings)
        out.append(setting.printed).append(settings[setting.key]).push_back('\n');
    out.append(kSavedEcho);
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

std::optional<std::string> findLineBreak(const ScriptSettings& settings, const std::vector<WorldRecord>& worlds,
                                         const ValuesToWrite& written)
{
    for (SettingKey key : written.settings)
        if (const char* name = settingDescription(key).valueName; name && holdsLineBreak(settings[key]))
            return message(name);
    for (std::size_t i : written.worlds) {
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

ValuesToWrite allValues(const std::vector<WorldRecord>& worlds)
{
    ValuesToWrite all;
    for (const SettingDescription& setting : kSettings)
        all.settings.push_back(setting.key);
    for (std::size_t i = 0; i < worlds.size(); ++i)
        all.worlds.push_back(i);
    return all;
}

} // namespace wevel
