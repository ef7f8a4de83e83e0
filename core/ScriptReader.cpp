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

std::string_view trimTrailingBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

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
                    mask_ |= static_cast<unsigned>(isBlank(line_[i])) << (i - block);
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

constexpr std::array<std::string_view, 4> kMatchingByNumber = {"simple", "glob", "regexp", "substr"};

// A setting's value: `written` is the value as it stands. Sets `out` when
// the client accepts it.
void readSetting(SettingKey key, std::string_view written, CommandReading& out)
{
    std::optional<std::string> value;
    switch (key) {
    case SettingKey::Visual:
    case SettingKey::More:
    case SettingKey::Redef:
        if (const auto on = switchValue(written))
            value = std::string(onOff(*on));
        break;
    case SettingKey::ISize: value = isizeValue(written); break;
    case SettingKey::Matching: value = matchingValue(written); break;
    case SettingKey::Folder: value = std::string(written); break;
    }
    if (!value)
        return;
    out.kind = CommandReading::Kind::Setting;
    out.setting = key;
    out.value = std::move(*value);
    out.written = written;
}

// The value of a command form such as "/visual on": a carriage return at
// the end of the line and blanks around the value do not count.
std::string_view commandValue(std::string_view rest)
{
    rest = skipBlanks(rest);
    if (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    return trimTrailingBlanks(rest);
}

} // namespace

std::optional<bool> switchValue(std::string_view value)
{
    if (equalsIgnoreCase(value, "on") || value == "1")
        return true;
    if (equalsIgnoreCase(value, "off") || value == "0")
        return false;
    return std::nullopt;
}

std::optional<std::string> isizeValue(std::string_view value)
{
    // A whole number from 1, kept as written; ten digits is beyond any screen.
    if (value.empty() || value.size() > 9)
        return std::nullopt;
    bool nonZero = false;
    for (char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        nonZero = nonZero || c != '0';
    }
    if (!nonZero)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> matchingValue(std::string_view value)
{
    for (std::size_t i = 0; i < kMatchingByNumber.size(); ++i) {
        if (equalsIgnoreCase(value, kMatchingByNumber[i])
            || (value.size() == 1 && value[0] == static_cast<char>('0' + i)))
            return std::string(kMatchingByNumber[i]);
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
    const std::string_view rest = strCmd.substr(words.at);

    // Most lines of a large script are world lines as Save writes them.
    if (strCmdObj == "/addworld" || equalsIgnoreCase(strCmdObj, "/addworld")) {
        if (!readWorldLine(strCmd, words, out))
            return CommandReading{};
        return out;
    }
    if (const auto type = libraryWorldType(strCmdObj)) {
        // The library's commands give their type unless a flag gives another.
        out.type = *type;
        if (!readWorldLine(strCmd, words, out))
            return CommandReading{};
        return out;
    }
    if (equalsIgnoreCase(strCmdObj, "/lcd") || equalsIgnoreCase(strCmdObj, "/cd")) {
        // The folder is the whole rest of the line, blanks included. "/lcd"
        // alone only prints the folder; "/cd" alone goes home.
        const std::string_view path = skipBlanks(rest);
        if (!path.empty())
            readSetting(SettingKey::Folder, path, out);
        else if (strCmdObj.size() == 3)
            // A folder given later goes at the end of the line, after any
            // blanks there: put right after "/cd", it would end in them.
            readSetting(SettingKey::Folder, "~", out), out.written = strCmd.substr(strCmd.size());
        return out;
    }
    static constexpr std::pair<std::string_view, SettingKey> kCommands[] = {
        {"/visual", SettingKey::Visual}, {"/more", SettingKey::More},
        {"/redef", SettingKey::Redef},   {"/isize", SettingKey::ISize}};
    for (const auto& [word, key] : kCommands) {
        if (equalsIgnoreCase(strCmdObj, word)) {
            readSetting(key, commandValue(rest), out);
            return out;
        }
    }
    if (equalsIgnoreCase(strCmdObj, "/set")) {
        // "/set NAME=VALUE" or "/set NAME VALUE"; the name in its own case,
        // the value the whole rest of the line, exactly.
        const std::string_view def = skipBlanks(rest);
        std::size_t end = 0;
        while (end < def.size() && def[end] != '=' && !isBlank(def[end]))
            ++end;
        if (end == def.size())
            return out;
        const std::string_view name = def.substr(0, end);
        const std::string_view value = def[end] == '=' ? def.substr(end + 1) : skipBlanks(def.substr(end));
        static constexpr std::pair<std::string_view, SettingKey> kVariables[] = {
            {"visual", SettingKey::Visual}, {"more", SettingKey::More},         {"redef", SettingKey::Redef},
            {"isize", SettingKey::ISize},   {"matching", SettingKey::Matching}};
        for (const auto& [variable, key] : kVariables)
            if (name == variable)
                readSetting(key, value, out);
    }
    return out;
}

bool parseCommand(std::string_view strCmd, ScriptSink& sink)
{
    const CommandReading r = readCommand(strCmd);
    switch (r.kind) {
    case CommandReading::Kind::Other: return false;
    case CommandReading::Kind::World:
        sink.addWorldRecord(r.name, r.type, r.character, r.password, r.host, r.port, r.flags, r.file);
        return true;
    case CommandReading::Kind::Setting:
        switch (r.setting) {
        case SettingKey::Visual: sink.setSwitch(Switch::Visual, r.value == "on"); break;
        case SettingKey::More: sink.setSwitch(Switch::More, r.value == "on"); break;
        case SettingKey::Redef: sink.setSwitch(Switch::Redef, r.value == "on"); break;
        case SettingKey::ISize: sink.selectChoice(Choice::ISize, r.value); break;
        case SettingKey::Matching: sink.selectChoice(Choice::Matching, r.value); break;
        case SettingKey::Folder: sink.setScriptFolder(r.value); break;
        }
        return true;
    }
    return false;
}

void applySetting(ScriptSettings& s, SettingKey key, std::string_view value)
{
    switch (key) {
    case SettingKey::Visual: s.visual = value == "on"; break;
    case SettingKey::More: s.more = value == "on"; break;
    case SettingKey::Redef: s.redef = value == "on"; break;
    case SettingKey::ISize: s.isize.assign(value); break;
    case SettingKey::Matching: s.matching.assign(value); break;
    case SettingKey::Folder: s.scriptFolder.assign(value); break;
    }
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
    std::vector<WorldRecord> one;
    addReadWorld(one, r.name, r.type, r.character, r.password, r.host, r.port, r.flags, r.file);
    return std::move(one.front());
}

void ScriptContents::addWorldRecord(std::string_view strWorld, std::optional<std::string_view> strType,
                                    std::string_view strChar, std::string_view strPass,
                                    std::string_view strHost, std::string_view strPort,
                                    std::string_view strProxy, std::string_view strFile)
{
    addReadWorld(worlds, strWorld, strType, strChar, strPass, strHost, strPort, strProxy, strFile);
}

void ScriptContents::setScriptFolder(std::string_view folder)
{
    settings.scriptFolder.assign(folder);
}

void ScriptContents::setSwitch(Switch which, bool on)
{
    switch (which) {
    case Switch::Visual: settings.visual = on; break;
    case Switch::More: settings.more = on; break;
    case Switch::Redef: settings.redef = on; break;
    }
}

void ScriptContents::selectChoice(Choice which, std::string_view title)
{
    (which == Choice::ISize ? settings.isize : settings.matching).assign(title);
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
