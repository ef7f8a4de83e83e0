/*
 * Reads and writes a world line's flag words as WorldOptions, checks the local address and the
 * file for characters a line cannot hold, and puts an editor's fields back on the world it opened.
 * Reading what worldOptionFlags writes gives back the same options as long as the address holds no
 * blank or tab, which worldOptionsProblem checks.
 */
#include "WorldOptions.h"

#include "Message.h"

namespace wevel {

WorldOptions readWorldOptions(std::string_view flags)
{
    WorldOptions options;
    std::size_t at = 0;
    while (at < flags.size()) {
        while (at < flags.size() && (flags[at] == ' ' || flags[at] == '\t'))
            ++at;
        std::size_t end = at;
        while (end < flags.size() && flags[end] != ' ' && flags[end] != '\t')
            ++end;
        const std::string_view word = flags.substr(at, end - at);
        at = end;
        // A word needs "-" and at least one letter after it; unknown letters inside a word are
        // passed over.
        if (word.size() < 2 || word.front() != '-')
            continue;
        for (std::size_t i = 1; i < word.size(); ++i) {
            const char c = word[i];
            if (c == 's') {
                options.localAddress.assign(word.substr(i + 1));
                break;
            }
            if (c == 'p')
                options.direct = true;
            else if (c == 'x')
                options.secure = true;
            else if (c == 'e')
                options.echo = true;
        }
    }
    return options;
}

std::string worldOptionFlags(const WorldOptions& options)
{
    std::string flags;
    const auto add = [&flags](std::string_view word, std::string_view value = {}) {
        if (!flags.empty())
            flags.push_back(' ');
        flags.append(word).append(value);
    };
    // The order is fixed, so "-xe", once changed and written again, becomes "-x -e".
    if (options.direct)
        add("-p");
    if (options.secure)
        add("-x");
    if (options.echo)
        add("-e");
    if (!options.localAddress.empty())
        add("-s", options.localAddress);
    return flags;
}

std::optional<std::string> worldOptionsProblem(const WorldOptions& options, std::string_view file)
{
    const auto problem = [](std::string_view value, const char* what) -> std::optional<std::string> {
        // Line breaks are tested before blanks, so a value holding both gets the line-break
        // message; an empty value passes.
        if (value.find_first_of("\r\n") != std::string_view::npos)
            return message(QT_TRANSLATE_NOOP("wevel", "%1 cannot contain a line break: it would end the "
                                                      "world's line in ~/.wevelrc and start a command of "
                                                      "its own."),
                           {message(what)});
        if (value.find_first_of(" \t") != std::string_view::npos)
            return message(QT_TRANSLATE_NOOP("wevel", "%1 cannot contain spaces: ~/.wevelrc separates the "
                                                      "parts of a world's line with spaces."),
                           {message(what)});
        return std::nullopt;
    };
    if (auto p = problem(options.localAddress, QT_TRANSLATE_NOOP("wevel", "The local address")))
        return p;
    return problem(file, QT_TRANSLATE_NOOP("wevel", "The file to load"));
}

WorldRecord editedWorld(const std::optional<WorldRecord>& base, const WorldOptions& baseOptions,
                        const WorldRecord& entered, const WorldOptions& options, const std::string& file)
{
    if (!base) {
        WorldRecord world = entered;
        if (const std::string flags = worldOptionFlags(options); !flags.empty())
            world.set(WorldKey::UseProxy, flags);
        if (!file.empty())
            world.set(WorldKey::UseFile, file);
        return world;
    }
    // Starting from `base` keeps keys the editor does not show, and each key's present bit; a key
    // is set only when its value changed, since set marks it present.
    WorldRecord world = *base;
    for (WorldKey key : {WorldKey::World, WorldKey::Character, WorldKey::Pass, WorldKey::Host, WorldKey::Port})
        if (entered.value(key) != world.value(key))
            world.set(key, entered.value(key));
    // An empty type read as "-T''" stays so; one the user emptied goes.
    if (entered.value(WorldKey::Type) != world.value(WorldKey::Type)) {
        if (entered.has(WorldKey::Type))
            world.set(WorldKey::Type, entered.value(WorldKey::Type));
        else
            world.remove(WorldKey::Type);
    }
    // Compared with the options read at opening, not with the text: untouched options keep their
    // words as written, while any change rewrites them all and drops UseProxy when none is left.
    if (!(options == baseOptions)) {
        if (const std::string flags = worldOptionFlags(options); !flags.empty())
            world.set(WorldKey::UseProxy, flags);
        else
            world.remove(WorldKey::UseProxy);
    }
    if (file != world.value(WorldKey::UseFile)) {
        if (!file.empty())
            world.set(WorldKey::UseFile, file);
        else
            world.remove(WorldKey::UseFile);
    }
    return world;
}

} // namespace wevel
