#include "ScriptReader.h"

#include "ByteMask.h"
#include "HugePages.h"

#include <algorithm>
#include <array>
#include <utility>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace wevel {

std::size_t countLineFeeds(std::string_view text)
{
    return countByte(text, '\n');
}

LineBounds lineBoundsAt(std::string_view text, std::size_t start)
{
    LineScanner lines(text.substr(start));
    LineBounds b = lines.next();
    return {b.start + start, b.contentEnd + start, b.end + start};
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

std::string_view skipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

bool continuesOnNextLine(std::string_view content)
{
    return !content.empty() && content.back() == '\\'
           && !(content.size() >= 2 && content[content.size() - 2] == '%');
}

bool isBlankLine(std::string_view content)
{
    for (char c : content)
        if (!isBlank(c) && c != '\r')
            return false;
    return true;
}

namespace {

// Cuts a line into words at runs of blanks, the way the client does. The
// blanks of each 16-byte block of the line are found once, with one compare
// of the whole block, and words are then read off that mask: a script of a
// million world lines spends much of its reading here.
class WordCutter {
public:
    explicit WordCutter(std::string_view line) : line_(line) {}

    // Where the next word is looked for; may be moved on by the caller.
    std::size_t at = 0;

    // The next word from `at`, empty at the end of the line; `at` moves past it.
    std::string_view next()
    {
        const std::size_t n = line_.size();
        while (at < n) {
            const unsigned shift = static_cast<unsigned>(at & 15);
            if (const unsigned word = ~(blanksOfBlock(at) >> shift) & (0xffffu >> shift)) {
                at += static_cast<std::size_t>(std::countr_zero(word));
                break;
            }
            at = (at | 15) + 1;
        }
        if (at >= n) {
            at = n;
            return {};
        }
        const std::size_t from = at;
        for (;;) {
            const unsigned shift = static_cast<unsigned>(at & 15);
            if (const unsigned blanks = blanksOfBlock(at) >> shift) {
                at += static_cast<std::size_t>(std::countr_zero(blanks));
                return line_.substr(from, at - from);
            }
            at = (at | 15) + 1;
        }
    }

private:
    // The blanks of the 16-byte block that holds `pos`; bytes past the end of
    // the line count as blanks, so that a word always ends.
    unsigned blanksOfBlock(std::size_t pos)
    {
        const std::size_t block = pos & ~std::size_t(15);
        if (block != block_) {
            block_ = block;
            if (line_.size() - block >= 16) {
                mask_ = blankMask16(line_, block);
            } else if (line_.size() >= 16) {
                // The last block: the 16 bytes that end the line, moved down.
                const std::size_t from = line_.size() - 16;
                mask_ = (blankMask16(line_, from) >> (block - from)) | (0xffffu << (line_.size() - block));
            } else {
                mask_ = 0xffffu << (line_.size() - block);
                for (std::size_t i = block; i < line_.size(); ++i)
                    mask_ |= static_cast<unsigned>(isWordBlank(line_[i])) << (i - block);
            }
        }
        return mask_;
    }

    std::string_view line_;
    std::size_t block_ = std::string_view::npos;
    unsigned mask_ = 0;
};


// One flag word other than "--": "-" and the letters p, x and e in any mix,
// perhaps ending in "s" and the local address ("-xs10.0.0.1") or in "T" and
// the type ("-xTtiny", "-T'tiny mush'"). Returns false for a word the client
// refuses; otherwise `letters` is the word up to the type ("-x" of
// "-xTtiny", empty for "-Ttiny"), and `typeAt` where its type begins in the
// word, or npos.
bool readFlagWord(std::string_view word, std::string_view& letters, std::size_t& typeAt)
{
    typeAt = std::string_view::npos;
    for (std::size_t i = 1; i < word.size(); ++i) {
        const char c = word[i];
        if (c == 's') {
            letters = word;
            return true;
        }
        if (c == 'T') {
            letters = i > 1 ? word.substr(0, i) : std::string_view();
            typeAt = i + 1;
            return true;
        }
        if (c != 'p' && c != 'x' && c != 'e')
            return false;
    }
    letters = word;
    return word.size() >= 2;
}

// The type a command word of the client's library gives its worlds.
std::optional<std::string_view> libraryWorldType(std::string_view command)
{
    static constexpr std::pair<std::string_view, std::string_view> kLibrary[] = {
        {"/addtiny", "tiny"}, {"/addlp", "lp"}, {"/adddiku", "diku"}, {"/addlpp", "lpp"}, {"/addtelnet", "telnet"}};
    for (const auto& [word, type] : kLibrary)
        if (equalsIgnoreCase(command, word))
            return type;
    return std::nullopt;
}

// Reads a world line after its command word (`words` stands past it) as the
// client does: flag words first, then the number of words decides what each
// one is. False when the client would refuse the line (an unknown flag, no
// name, an unclosed quote, a host without a port).
bool readWorldLine(std::string_view line, WordCutter& words, CommandReading& out)
{
    std::string_view name;
    bool flagsEnded = false;
    for (;;) {
        const std::string_view word = words.next();
        if (word.empty())
            return false; // flags but no name
        if (flagsEnded || word.front() != '-') {
            // The client takes no new world whose name begins with "(".
            if (word.front() == '(')
                return false;
            name = word;
            break;
        }
        if (word == "--") {
            flagsEnded = true;
            continue;
        }
        std::string_view letters;
        std::size_t typeAt = 0;
        if (!readFlagWord(word, letters, typeAt))
            return false;
        if (!letters.empty()) {
            if (!out.flags.empty())
                out.flags += ' ';
            out.flags.append(letters);
        }
        if (typeAt == std::string_view::npos)
            continue;
        // A quoted type runs to its closing quote and may hold blanks.
        const char quote = typeAt < word.size() ? word[typeAt] : '\0';
        if (quote == '\'' || quote == '"') {
            const std::size_t begin = static_cast<std::size_t>(word.data() - line.data()) + typeAt + 1;
            const std::size_t close = line.find(quote, begin);
            if (close == std::string_view::npos)
                return false;
            out.type = line.substr(begin, close - begin);
            words.at = close + 1;
        } else {
            out.type = word.substr(typeAt);
        }
    }

    // The words after the name; words after the sixth are ignored.
    std::string_view w[5];
    std::size_t n = 0;
    for (std::string_view word = words.next(); !word.empty() && n < 5; word = words.next())
        w[n++] = word;

    out.name = name;
    if (isDefaultWorldName(name)) {
        // The default world has no host or port: character, password, file.
        if (n == 1)
            return false;
        out.character = w[0], out.password = w[1], out.file = w[2];
    } else if (n == 1) {
        return false; // a host without a port
    } else if (n <= 3) {
        out.host = w[0], out.port = w[1], out.file = w[2];
    } else {
        out.character = w[0], out.password = w[1], out.host = w[2], out.port = w[3], out.file = w[4];
    }
    out.kind = CommandReading::Kind::World;
    return true;
}

// A setting's value: `written` is the value as it stands. Sets `out` when
// the client accepts it.
void readSetting(const SettingDescription& setting, std::string_view written, CommandReading& out)
{
    std::optional<std::string> value = settingValue(setting, written);
    if (!value)
        return;
    out.kind = CommandReading::Kind::Setting;
    out.setting = setting.key;
    out.value = std::move(*value);
    out.written = written;
    // A number is read from its leading part: a changed one replaces that
    // and keeps the blanks and carriage returns around it.
    if (setting.kind == SettingKind::Number)
        out.written = trimWordBlanks(out.written);
}

// A folder command: the folder is the whole rest of the line, blanks inside
// it included, blanks and a carriage return around it left out. The first
// command alone ("/lcd") only prints the folder; the second ("/cd") goes home.
void readFolder(const SettingDescription& setting, std::string_view strCmd, std::string_view strCmdObj,
                std::string_view rest, CommandReading& out)
{
    const std::string_view path = trimWordBlanks(rest);
    if (!path.empty()) {
        readSetting(setting, path, out);
    } else if (equalsIgnoreCase(strCmdObj, setting.commands[1])) {
        // A folder given later goes at the end of the line, after any
        // blanks there (put right after "/cd", it would end in them),
        // but before the carriage return of a line that has one.
        const std::size_t end = strCmd.size() - (strCmd.ends_with('\r') ? 1 : 0);
        readSetting(setting, "~", out), out.written = strCmd.substr(end, 0);
    }
}

// The value of a command form such as "/visual on": a carriage return at
// the end of the line and blanks around the value do not count.
std::string_view commandValue(std::string_view rest)
{
    return trimWordBlanks(rest);
}

// Whether a macro body or an /eval may load a file or define a world.
bool mayBringWorlds(std::string_view text)
{
    static constexpr std::string_view kWords[] = {"addworld", "/addtiny", "/addlp",   "/adddiku",
                                                  "/addtelnet", "/load",  "/require"};
    for (std::size_t i = 0; i < text.size(); ++i)
        for (std::string_view w : kWords)
            if (equalsIgnoreCase(text.substr(i, w.size()), w))
                return true;
    return false;
}

// A text made of digits alone, as a number (at most nine digits after the
// leading zeros), or nothing.
std::optional<unsigned long> digitsValue(std::string_view value)
{
    if (value.empty())
        return std::nullopt;
    unsigned long n = 0;
    std::size_t significant = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (n == 0 && c == '0')
            continue;
        if (++significant > 9)
            return std::nullopt;
        n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    return n;
}

// Reads one quoted argument of the saved form from `at` ("…" with \" and \\),
// leaving `at` past the closing quote. False when there is none.
bool readQuoted(std::string_view text, std::size_t& at, std::string& out)
{
    if (at >= text.size() || text[at] != '"')
        return false;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\' && at + 1 < text.size())
            ++at;
        out.push_back(text[at]);
    }
    return false;
}

std::size_t skipWordBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && isWordBlank(text[at]))
        ++at;
    return at;
}

// The client's saved form after "/test": addworld("NAME", "TYPE", "HOST",
// "PORT", "CHARACTER", "PASSWORD", "FILE", "FLAGS"), trailing arguments left
// out. Nothing when `rest` is not that call, alone on its line.
std::optional<std::vector<std::string>> savedFormArguments(std::string_view rest)
{
    std::size_t at = skipWordBlanks(rest, 0);
    constexpr std::string_view kCall = "addworld";
    if (rest.substr(at, kCall.size()) != kCall)
        return std::nullopt;
    at = skipWordBlanks(rest, at + kCall.size());
    if (at >= rest.size() || rest[at] != '(')
        return std::nullopt;
    std::vector<std::string> args;
    for (;;) {
        at = skipWordBlanks(rest, at + 1);
        std::string arg;
        if (!readQuoted(rest, at, arg))
            return std::nullopt;
        args.push_back(std::move(arg));
        at = skipWordBlanks(rest, at);
        if (at >= rest.size() || args.size() > 8)
            return std::nullopt;
        if (rest[at] == ')')
            break;
        if (rest[at] != ',')
            return std::nullopt;
    }
    if (skipWordBlanks(rest, at + 1) != rest.size())
        return std::nullopt;
    args.resize(8);
    return args;
}

// A world of the saved form, as the client takes it; false when it refuses it.
bool readSavedWorld(std::string_view rest, CommandReading& out)
{
    const std::optional<std::vector<std::string>> args = savedFormArguments(rest);
    if (!args)
        return false;
    const std::vector<std::string>& a = *args;
    const std::string& name = a[0];
    if (name.empty() || name.front() == '(' || holdsWordBlank(name))
        return false;
    const bool isDefault = isDefaultWorldName(name);
    if (!isDefault && a[2].empty() != a[3].empty())
        return false; // a host without a port
    // One flag word of the letters, each once ("-xe"), or none.
    std::string flags = "-";
    for (char c : a[7])
        if ((c == 'p' || c == 'x' || c == 'e') && flags.find(c) == std::string::npos)
            flags.push_back(c);
    if (flags.size() == 1)
        flags.clear();
    // An empty type leaves the world the default world's type, as a line
    // without -T does.
    const std::uint8_t keys =
        a[1].empty() ? static_cast<std::uint8_t>(WorldRecord::kAllKeys & ~1u) : WorldRecord::kAllKeys;
    out.saved = WorldRecord({a[1], name, a[4], a[5], isDefault ? std::string_view() : std::string_view(a[2]),
                             isDefault ? std::string_view() : std::string_view(a[3]), flags, a[6]},
                            keys);
    out.kind = CommandReading::Kind::World;
    return true;
}

// A load command's file after its options ("-q" and the like, "--" ending
// them), blanks and a carriage return around it left out.
std::string_view loadedFileName(std::string_view rest)
{
    WordCutter words(rest);
    for (;;) {
        const std::size_t before = skipWordBlanks(rest, words.at);
        const std::string_view word = words.next();
        if (word.empty() || word.front() != '-')
            return trimWordBlanks(rest.substr(before));
        if (word == "--")
            return trimWordBlanks(rest.substr(words.at));
    }
}

} // namespace

bool holdsWordBlank(std::string_view text)
{
    for (char c : text)
        if (isWordBlank(c))
            return true;
    return false;
}

std::string_view trimWordBlanks(std::string_view text)
{
    while (!text.empty() && isWordBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWordBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<bool> switchValue(std::string_view value)
{
    // "on" and "off" in any case, or 1 and 0 in digits alone ("01" is on).
    if (equalsIgnoreCase(value, "on"))
        return true;
    if (equalsIgnoreCase(value, "off"))
        return false;
    if (const auto n = digitsValue(value); n && *n <= 1)
        return *n == 1;
    return std::nullopt;
}

std::optional<std::string> numberValue(std::string_view value)
{
    // Read as the client reads a number: blanks, a sign, digits with a
    // decimal part or an exponent; whatever follows is ignored. The whole
    // part counts, and must be 1 or more; nine digits is beyond any screen.
    std::size_t i = skipWordBlanks(value, 0);
    const auto digitsFrom = [&](std::size_t from) {
        std::size_t to = from;
        while (to < value.size() && value[to] >= '0' && value[to] <= '9')
            ++to;
        return to;
    };
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    std::size_t end = digitsFrom(i);
    std::string digits(value.substr(i, end - i));
    long point = static_cast<long>(digits.size());
    if (end < value.size() && value[end] == '.') {
        const std::size_t fractionEnd = digitsFrom(end + 1);
        digits.append(value.substr(end + 1, fractionEnd - end - 1));
        end = fractionEnd;
    }
    if (digits.empty())
        return std::nullopt;
    if (end < value.size() && (value[end] == 'e' || value[end] == 'E')) {
        std::size_t e = end + 1;
        const bool down = e < value.size() && value[e] == '-';
        if (e < value.size() && (value[e] == '+' || value[e] == '-'))
            ++e;
        const std::size_t eEnd = digitsFrom(e);
        if (eEnd > e) {
            // Held within bounds that no text of a line passes.
            long exponent = 0;
            for (std::size_t k = e; k < eEnd; ++k)
                exponent = std::min(exponent * 10 + (value[k] - '0'), 1L << 40);
            point += down ? -exponent : exponent;
        }
    }
    // Leading zeros count for nothing.
    const std::size_t zeros = std::min(digits.find_first_not_of('0'), digits.size());
    digits.erase(0, zeros);
    point -= static_cast<long>(zeros);
    if (digits.empty() || point <= 0 || point > 9 || negative)
        return std::nullopt;
    std::string whole = digits.substr(0, static_cast<std::size_t>(std::min<long>(point, static_cast<long>(digits.size()))));
    whole.resize(static_cast<std::size_t>(point), '0');
    return whole;
}

std::optional<std::string> choiceValue(std::span<const std::string_view> values, std::string_view value)
{
    for (std::string_view named : values)
        if (equalsIgnoreCase(value, named))
            return std::string(named);
    // Their numbers, in digits alone ("02" is the third).
    if (const auto n = digitsValue(value); n && *n < values.size())
        return std::string(values[*n]);
    return std::nullopt;
}

std::optional<std::string> settingValue(const SettingDescription& setting, std::string_view value)
{
    switch (setting.kind) {
    case SettingKind::OnOff:
        if (const auto on = switchValue(value))
            return std::string(onOff(*on));
        return std::nullopt;
    case SettingKind::Number: return numberValue(value);
    case SettingKind::Choice: return choiceValue(setting.values, value);
    case SettingKind::Folder: return std::string(value);
    }
    return std::nullopt;
}

CommandReading readCommand(std::string_view strCmd)
{
    CommandReading out;
    WordCutter words(strCmd);
    const std::string_view strCmdObj = words.next();
    if (strCmdObj.empty() || strCmdObj.front() != '/')
        return out;
    out.command = strCmdObj;
    const std::string_view rest = strCmd.substr(words.at);
    const auto other = [&] {
        CommandReading r;
        r.command = strCmdObj;
        return r;
    };

    // Most lines of a large script are world lines as Save writes them.
    if (strCmdObj == "/addworld" || equalsIgnoreCase(strCmdObj, "/addworld")) {
        if (!readWorldLine(strCmd, words, out))
            return other();
        return out;
    }
    if (const auto type = libraryWorldType(strCmdObj)) {
        // The library's commands give their type unless a flag gives another.
        out.type = *type;
        if (!readWorldLine(strCmd, words, out))
            return other();
        return out;
    }
    if (equalsIgnoreCase(strCmdObj, "/test")) {
        if (readSavedWorld(rest, out))
            return out;
        CommandReading r = other();
        if (mayBringWorlds(rest))
            r.kind = CommandReading::Kind::Unfollowable;
        return r;
    }
    struct Load {
        std::string_view word;
        CommandReading::LoadKind kind;
    };
    static constexpr Load kLoads[] = {{"/load", CommandReading::LoadKind::Load},
                                      {"/require", CommandReading::LoadKind::Require},
                                      {"/loadworld", CommandReading::LoadKind::LoadWorld}};
    for (const Load& load : kLoads) {
        if (!equalsIgnoreCase(strCmdObj, load.word))
            continue;
        out.load = load.kind;
        out.loadFile = loadedFileName(rest);
        // A name made when the command runs cannot be followed from here.
        if (out.loadFile.find_first_of("%$") != std::string_view::npos)
            out.kind = CommandReading::Kind::Unfollowable;
        else if (!out.loadFile.empty() || load.kind == CommandReading::LoadKind::LoadWorld)
            out.kind = CommandReading::Kind::Load;
        return out;
    }
    // Worlds defined inside a condition come only when the client finds it
    // true as it runs the script.
    if (equalsIgnoreCase(strCmdObj, "/if")) {
        if (mayBringWorlds(rest))
            out.kind = CommandReading::Kind::Unfollowable;
        return out;
    }
    if (equalsIgnoreCase(strCmdObj, "/eval")) {
        if (mayBringWorlds(rest))
            out.kind = CommandReading::Kind::Unfollowable;
        return out;
    }
    if (equalsIgnoreCase(strCmdObj, "/def")) {
        // "/def [options] NAME = BODY": the name is the last word before "=".
        const std::size_t eq = rest.find('=');
        if (eq == std::string_view::npos)
            return out;
        const std::string_view head = trimWordBlanks(rest.substr(0, eq));
        std::size_t nameAt = head.size();
        while (nameAt > 0 && !isWordBlank(head[nameAt - 1]))
            --nameAt;
        out.macro = head.substr(nameAt);
        if (out.macro.empty() || out.macro.front() == '-')
            return out;
        out.kind = CommandReading::Kind::Definition;
        out.macroBringsWorlds = mayBringWorlds(rest.substr(eq + 1));
        return out;
    }
    for (const SettingDescription& setting : kSettings) {
        for (std::string_view word : setting.commands) {
            if (word.empty() || !equalsIgnoreCase(strCmdObj, word))
                continue;
            if (setting.kind == SettingKind::Folder)
                readFolder(setting, strCmd, strCmdObj, rest, out);
            else
                readSetting(setting, commandValue(rest), out);
            return out;
        }
    }
    if (equalsIgnoreCase(strCmdObj, "/set")) {
        // "/set NAME=VALUE" or "/set NAME VALUE"; the name in its own case,
        // the value the whole rest of the line, exactly.
        const std::string_view def = skipBlanks(rest);
        std::size_t end = 0;
        while (end < def.size() && def[end] != '=' && !isWordBlank(def[end]))
            ++end;
        if (end == def.size())
            return out;
        const std::string_view name = def.substr(0, end);
        const std::string_view value = def[end] == '=' ? def.substr(end + 1) : skipBlanks(def.substr(end));
        for (const SettingDescription& setting : kSettings)
            if (!setting.variable.empty() && name == setting.variable)
                readSetting(setting, value, out);
    }
    return out;
}

void addReadWorld(std::vector<WorldRecord>& worlds, std::string_view strWorld,
                  std::optional<std::string_view> strType, std::string_view strChar, std::string_view strPass,
                  std::string_view strHost, std::string_view strPort, std::string_view strProxy,
                  std::string_view strFile)
{
    // Built in place rather than made aside and moved in; a line without a
    // type flag no longer rebuilds its record to drop the type: reading 1M
    // such lines went from about 200 to 135 ms.
    // A line without a type flag leaves the type to the client's default
    // world: the record lacks it, so Save writes no empty one in its place.
    const std::uint8_t keys =
        strType ? WorldRecord::kAllKeys : static_cast<std::uint8_t>(WorldRecord::kAllKeys & ~1u);
    worlds.emplace_back(std::array<std::string_view, kWorldKeyCount>{strType.value_or(std::string_view()), strWorld,
                                                                      strChar, strPass, strHost, strPort, strProxy,
                                                                      strFile},
                        keys);
}

WorldRecord worldOf(const CommandReading& r)
{
    if (r.saved)
        return *r.saved;
    std::vector<WorldRecord> one;
    addReadWorld(one, r.name, r.type, r.character, r.password, r.host, r.port, r.flags, r.file);
    return std::move(one.front());
}

void reserveWorlds(std::vector<WorldRecord>& worlds, std::string_view text)
{
    // A world line takes at least ten bytes ("/addworld" and its terminator),
    // so a script of blank lines or long comments reserves little.
    const std::size_t bound = std::min(countLineFeeds(text), text.size() / 10) + 1;
    try {
        worlds.reserve(bound);
    } catch (const std::bad_alloc&) {
        return; // the list then grows as it is read
    }
    adviseHugePages(worlds.data(), worlds.capacity() * sizeof(WorldRecord));
}

} // namespace wevel
