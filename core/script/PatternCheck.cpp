/*
 * Finds the trigger and hook patterns of the script's /def lines that take the default matching
 * style, and tells which of them the client would refuse under a new style. defaultStylePatterns
 * walks the script's lines from where the Matching setting takes effect up to readEnd. It parses
 * each /def's options with defOptions and skips any /def that has -m. refusedPatterns then runs
 * globError, or the caller's regexpError, over what was found.
 */
#include "PatternCheck.h"

#include "ScriptReader.h"

namespace wevel {

namespace {

// The words of a "/def" line's options, up to its name: a quoted value
// (-t'*tells you*') is one word with its quotes taken off.
struct Option {
    char letter = 0;
    std::string value;
};

std::vector<Option> defOptions(std::string_view rest)
{
    std::vector<Option> options;
    std::size_t at = 0;
    for (;;) {
        while (at < rest.size() && isWordBlank(rest[at]))
            ++at;
        // Options end at the end of the text, at a word not starting with "-", at "--", or at a
        // "-" followed by a blank: "-t'a b' -p1 name" gives t "a b" and p "1", and stops at name.
        if (at + 1 >= rest.size() || rest[at] != '-' || rest[at + 1] == '-' || isWordBlank(rest[at + 1]))
            return options;
        Option option;
        option.letter = rest[at + 1];
        at += 2;
        if (at < rest.size() && (rest[at] == '\'' || rest[at] == '"')) {
            const char quote = rest[at++];
            while (at < rest.size() && rest[at] != quote) {
                // The backslash is dropped and the byte after it kept, so \' stays inside the
                // value.
                if (rest[at] == '\\' && at + 1 < rest.size())
                    ++at;
                option.value.push_back(rest[at++]);
            }
            // Skips the closing quote; an unclosed quote runs to the end, and the next pass of the
            // loop returns.
            ++at;
        } else {
            while (at < rest.size() && !isWordBlank(rest[at]))
                option.value.push_back(rest[at++]);
        }
        options.push_back(std::move(option));
    }
}

} // namespace

std::vector<DefaultStylePattern> defaultStylePatterns(const ScriptDocument& doc)
{
    // The setting's new value is in force from the line that decides it,
    // or from the first command, where a Save puts a new line.
    std::size_t from = doc.firstCommand;
    // Only a deciding line in the script itself moves the start; one in a loaded file leaves it at
    // the first command.
    if (const auto& place = doc.deciding[settingIndex(SettingKey::Matching)]; place && place->line.file == 0)
        from = place->line.end;
    std::vector<DefaultStylePattern> found;
    const std::string_view text = doc.text;
    std::size_t lineNumber = 1;
    forEachScriptLine(text, [&](const ScriptLine& line) {
        const std::size_t begin = static_cast<std::size_t>(line.raw.data() - text.data());
        const std::size_t number = lineNumber;
        // Counts every line feed of the raw line, so the continuation lines of a joined command
        // advance the numbering.
        for (char c : line.raw)
            lineNumber += c == '\n';
        if (line.kind != ScriptLine::Kind::Command || begin < from || begin >= doc.readEnd)
            return;
        const std::string_view command = line.text;
        if (command.size() < 5 || !equalsIgnoreCase(command.substr(0, 4), "/def") || !isWordBlank(command[4]))
            return;
        const std::vector<Option> options = defOptions(command.substr(5));
        bool ownStyle = false;
        for (const Option& option : options)
            ownStyle = ownStyle || option.letter == 'm';
        if (ownStyle)
            return;
        for (const Option& option : options) {
            std::string pattern;
            if (option.letter == 't') {
                pattern = option.value;
            } else if (option.letter == 'h') {
                // "-h'EVENT pattern'": the pattern follows the hook's event name.
                const std::size_t blank = option.value.find_first_of(" \t");
                // A -h value with no blank names only an event and has no pattern to check.
                if (blank == std::string::npos)
                    continue;
                pattern = std::string(trimWordBlanks(std::string_view(option.value).substr(blank)));
            } else {
                continue;
            }
            if (!pattern.empty())
                found.push_back({number, std::string(trimWordBlanks(line.text)), pattern});
        }
    });
    return found;
}

std::optional<std::string> globError(std::string_view pattern)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The escaped byte is skipped, so "\[" opens nothing.
        if (pattern[i] == '\\') {
            ++i;
        } else if (pattern[i] == '[') {
            // The search starts two bytes on, so a "]" right after "[" belongs to the set: "[]a]"
            // closes at its last byte, and "[]" never closes.
            const std::size_t close = pattern.find(']', i + 2);
            if (close == std::string_view::npos)
                return std::string("a \"[\" is never closed");
            i = close;
        } else if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i + 1);
            if (close == std::string_view::npos)
                return std::string("a \"{\" is never closed");
            i = close;
        }
    }
    return std::nullopt;
}

std::vector<RefusedPattern> refusedPatterns(const ScriptDocument& doc, std::string_view style,
                                            const std::function<std::optional<std::string>(std::string_view)>& regexpError)
{
    std::vector<RefusedPattern> refused;
    // The style may be given by name, in any letter case, or by its number.
    const bool glob = equalsIgnoreCase(style, "glob") || style == "1";
    const bool regexp = equalsIgnoreCase(style, "regexp") || style == "2";
    if (!glob && !regexp)
        return refused;
    for (DefaultStylePattern& pattern : defaultStylePatterns(doc)) {
        std::optional<std::string> reason = glob ? globError(pattern.pattern) : regexpError(pattern.pattern);
        if (reason)
            refused.push_back({std::move(pattern), std::move(*reason)});
    }
    return refused;
}

} // namespace wevel
