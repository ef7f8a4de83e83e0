#include "ScriptReader.h"

#include "ByteMask.h"
#include "HugePages.h"
#include "ScriptWriter.h"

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
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + ('a' - 'A'));
        if (x != y)
            return false;
    }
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

namespace {

std::string_view trimTrailingBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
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

// A flag word other than the type: "-" and the letters p, x and e in any
// mix, perhaps ending in "s" and the local address ("-xs10.0.0.1").
bool isFlagWord(std::string_view word)
{
    if (word.size() < 2 || word.front() != '-')
        return false;
    for (std::size_t i = 1; i < word.size(); ++i) {
        const char c = word[i];
        if (c == 's')
            return true;
        if (c != 'p' && c != 'x' && c != 'e')
            return false;
    }
    return true;
}

// Reads a world line after its command word (`words` stands past it) as the
// client does: flag words first, then the number of words decides what each
// one is. False when the client would refuse the line (an unknown flag, no
// name, an unclosed quote).
bool readWorldLine(std::string_view line, WordCutter& words, ScriptSink& sink)
{
    std::optional<std::string_view> type;
    std::string flags;
    std::string_view name;
    for (;;) {
        const std::string_view word = words.next();
        if (word.empty())
            return false; // flags but no name
        if (startsWith(word, "-T")) {
            // A quoted type runs to its closing quote and may hold blanks.
            const char quote = word.size() > 2 ? word[2] : '\0';
            if (quote == '\'' || quote == '"') {
                const std::size_t begin = static_cast<std::size_t>(word.data() - line.data()) + 3;
                const std::size_t close = line.find(quote, begin);
                if (close == std::string_view::npos)
                    return false;
                type = line.substr(begin, close - begin);
                words.at = close + 1;
            } else {
                type = word.substr(2);
            }
            continue;
        }
        if (word.front() != '-') {
            // The client takes no new world whose name begins with "(".
            if (word.front() == '(')
                return false;
            name = word;
            break;
        }
        if (!isFlagWord(word))
            return false;
        if (!flags.empty())
            flags += ' ';
        flags.append(word);
    }

    // The words after the name; words after the sixth are ignored.
    std::string_view w[5];
    std::size_t n = 0;
    for (std::string_view word = words.next(); !word.empty() && n < 5; word = words.next())
        w[n++] = word;

    std::string_view chr, pass, host, port, file;
    if (name == "default") {
        // The default world has no host or port: character, password, file.
        chr = w[0], pass = w[1], file = w[2];
    } else if (n <= 3) {
        host = w[0], port = w[1], file = w[2];
    } else {
        chr = w[0], pass = w[1], host = w[2], port = w[3], file = w[4];
    }
    sink.addWorldRecord(name, type, chr, pass, host, port, flags, file);
    return true;
}

constexpr std::array<std::string_view, 4> kMatchingByNumber = {"simple", "glob", "regexp", "substr"};

// A setting line: `value` is what follows the command word or the
// variable's name. False when the client refuses the value.
bool readSetting(std::string_view name, std::string_view value, ScriptSink& sink)
{
    value = trimTrailingBlanks(value);
    constexpr std::pair<std::string_view, Switch> kSwitches[] = {
        {"visual", Switch::Visual}, {"more", Switch::More}, {"redef", Switch::Redef}};
    for (const auto& [switchName, which] : kSwitches) {
        if (equalsIgnoreCase(name, switchName)) {
            const auto on = switchValue(value);
            if (on)
                sink.setSwitch(which, *on);
            return on.has_value();
        }
    }
    if (equalsIgnoreCase(name, "isize")) {
        const auto isize = isizeValue(value);
        if (isize)
            sink.selectChoice(Choice::ISize, *isize);
        return isize.has_value();
    }
    if (equalsIgnoreCase(name, "matching")) {
        const auto matching = matchingValue(value);
        if (matching)
            sink.selectChoice(Choice::Matching, *matching);
        return matching.has_value();
    }
    return false;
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

bool parseCommand(std::string_view strCmd, ScriptSink& sink)
{
    WordCutter words(strCmd);
    const std::string_view strCmdObj = words.next();
    if (strCmdObj.empty() || strCmdObj.front() != '/')
        return false;
    const std::string_view rest = strCmd.substr(words.at);

    // Most lines of a large script are world lines as Save writes them.
    if (strCmdObj == "/addworld" || equalsIgnoreCase(strCmdObj, "/addworld"))
        return readWorldLine(strCmd, words, sink);
    if (equalsIgnoreCase(strCmdObj, "/lcd")) {
        // The folder is the whole rest of the line after one blank: a path
        // may hold blanks, and Save writes it back whole.
        if (rest.empty())
            return false;
        sink.setScriptFolder(rest.substr(1));
        return true;
    }
    if (equalsIgnoreCase(strCmdObj, "/visual") || equalsIgnoreCase(strCmdObj, "/more")
        || equalsIgnoreCase(strCmdObj, "/redef"))
        return readSetting(strCmdObj.substr(1), skipBlanks(rest), sink);
    if (equalsIgnoreCase(strCmdObj, "/set")) {
        // "/set NAME=VALUE" or "/set NAME VALUE".
        const std::string_view def = skipBlanks(rest);
        std::size_t end = 0;
        while (end < def.size() && def[end] != '=' && !isBlank(def[end]))
            ++end;
        const std::string_view name = def.substr(0, end);
        if (end == def.size())
            return false;
        const std::string_view value = def[end] == '=' ? def.substr(end + 1) : skipBlanks(def.substr(end));
        return readSetting(name, value, sink);
    }
    return false;
}

void readScriptLine(const ScriptLine& line, ScriptSink& sink)
{
    if (line.open || !parseCommand(line.text, sink))
        sink.keepLine(line.raw);
}

void readScript(std::string_view text, ScriptSink& sink)
{
    forEachScriptLine(text, [&](const ScriptLine& line) { readScriptLine(line, sink); });
}

void readScriptKeepingInPlace(std::string& text, ScriptSink& sink)
{
    std::size_t kept = 0;
    bool unended = false;
    forEachScriptLine(text, [&](const ScriptLine& line) {
        if (!line.open && parseCommand(line.text, sink))
            return;
        // Only bytes before the current line are written, and the line scan
        // never looks back: what is still to be read stays as it is.
        std::memmove(text.data() + kept, line.raw.data(), line.raw.size());
        kept += line.raw.size();
        unended = line.raw.back() != '\n' && line.raw.back() != '\r';
    });
    text.resize(kept);
    if (unended)
        text.push_back('\n');
}

void appendKeptLine(std::string& keptLines, std::string_view raw)
{
    keptLines.append(raw);
    if (raw.empty() || (raw.back() != '\n' && raw.back() != '\r'))
        keptLines.push_back('\n');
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

void ScriptContents::keepLine(std::string_view raw)
{
    appendKeptLine(keptLines, raw);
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

ScriptContents loadScript(std::string_view text, std::string_view templateText)
{
    return loadScriptText(std::string(text), templateText);
}

ScriptContents loadScriptText(std::string text, std::string_view templateText)
{
    ScriptContents contents;
    reserveWorlds(contents.worlds, text);
    readScriptKeepingInPlace(text, contents);
    contents.keptLines = std::move(text);
    if (!templateText.empty())
        dropTemplateLines(contents.keptLines, templateText);
    return contents;
}

} // namespace wevel
