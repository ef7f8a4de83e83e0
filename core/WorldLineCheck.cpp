/*
 * Checks a world typed in the editor against what the script writer and reader make of it.
 * worldEntryProblem runs quick checks first (line breaks and blanks per field, the name, the type
 * read back alone, which fields are filled together), then writes the whole line with
 * appendWorldLine, reads it back with parseCommand and compares every field. The `field`
 * out-parameter is moved before each test, so a returned message and the field it names agree.
 * clientWarnings covers what those checks let pass but the client cannot connect to.
 */
#include "WorldLineCheck.h"

#include "Message.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"

namespace wevel {

namespace {

// The fields the editor lets the user type; flags and file are left out, so only the read-back at
// the end looks at them.
constexpr WorldKey kEditorKeys[] = {WorldKey::Type, WorldKey::World, WorldKey::Character,
                                    WorldKey::Pass, WorldKey::Host,  WorldKey::Port};

std::string fieldName(WorldKey key)
{
    switch (key) {
    case WorldKey::Type: return message(QT_TRANSLATE_NOOP("wevel", "Type"));
    case WorldKey::World: return message(QT_TRANSLATE_NOOP("wevel", "World"));
    case WorldKey::Character: return message(QT_TRANSLATE_NOOP("wevel", "Character"));
    case WorldKey::Pass: return message(QT_TRANSLATE_NOOP("wevel", "Password"));
    case WorldKey::Host: return message(QT_TRANSLATE_NOOP("wevel", "Host"));
    case WorldKey::Port: return message(QT_TRANSLATE_NOOP("wevel", "Port"));
    case WorldKey::UseProxy: return message(QT_TRANSLATE_NOOP("wevel", "Flags"));
    case WorldKey::UseFile: return message(QT_TRANSLATE_NOOP("wevel", "File"));
    }
    return {};
}

// Only space and tab count: these are what would split a field into two words.
bool holdsBlank(std::string_view text)
{
    return text.find_first_of(" \t") != std::string_view::npos;
}

// Writes the world's line and reads it back: the fields the client would take.
std::optional<WorldRecord> readBack(const WorldRecord& world)
{
    std::string line;
    // appendWorldLine ends the line with a line feed, which is dropped so parseCommand sees one
    // command; a blank added before it against a trailing backslash stays.
    appendWorldLine(line, world);
    line.pop_back();
    ScriptContents back;
    // Anything but exactly one world parsed counts as not read back.
    if (!parseCommand(line, back) || back.worlds.size() != 1)
        return std::nullopt;
    return back.worlds.front();
}

// A refusal and the field it is about.
struct Refusal {
    std::string why;
    WorldKey field;
};

// The words a world line can hold after the name depend on the name: the
// default world takes character, password and file; any other world host
// and port, with character and password before them and a file after.
std::optional<Refusal> shapeProblem(const WorldRecord& world)
{
    // Only whether a field is filled matters here; its bytes were checked before.
    const bool chr = !world.value(WorldKey::Character).empty();
    const bool pass = !world.value(WorldKey::Pass).empty();
    const bool host = !world.value(WorldKey::Host).empty();
    const bool port = !world.value(WorldKey::Port).empty();
    if (isDefaultWorldName(world.value(WorldKey::World))) {
        // With both host and port filled, the refusal points at Host.
        if (host || port)
            return Refusal{message(QT_TRANSLATE_NOOP(
                               "wevel", "The world named \"default\" has no host or port: the client takes from "
                                        "it only the character, password, type and file it lends to worlds that "
                                        "leave them out. Leave Host and Port empty.")),
                           host ? WorldKey::Host : WorldKey::Port};
        if (pass && !chr)
            return Refusal{message(QT_TRANSLATE_NOOP(
                               "wevel", "A password needs a character: the client would read this password as "
                                        "the default world's character.")),
                           WorldKey::Character};
        if (chr && !pass)
            return Refusal{message(QT_TRANSLATE_NOOP("wevel", "A character needs a password: the client "
                                                              "refuses the default world's line with a "
                                                              "character alone.")),
                           WorldKey::Pass};
        return std::nullopt;
    }
    // Exactly one of the two is filled; the refusal points at the empty one, so a character alone
    // sends the user to Pass.
    if (chr != pass)
        return Refusal{message(QT_TRANSLATE_NOOP(
                           "wevel", "Character and password go together: the client reads a world line by its "
                                    "number of words, and would take the one without the other for a host or a "
                                    "port. Fill in both, or neither.")),
                       chr ? WorldKey::Pass : WorldKey::Character};
    // From here character and password are both filled or both empty.
    if (chr && !(host && port))
        return Refusal{message(QT_TRANSLATE_NOOP(
                           "wevel", "A world with a character and password needs both host and port: the client "
                                    "would read the character and password as host and port.")),
                       host ? WorldKey::Port : WorldKey::Host};
    // Past the previous check a filled character always comes with host and port, so these two
    // checks only bite for a world without character and password.
    if (port && !host)
        return Refusal{message(QT_TRANSLATE_NOOP("wevel", "A port needs a host: the client would read this "
                                                          "port as the host.")),
                       WorldKey::Host};
    if (host && !port)
        return Refusal{message(QT_TRANSLATE_NOOP("wevel", "A host needs a port: the client refuses a world with "
                                                          "a host but no port, and would not read this world "
                                                          "at all.")),
                       WorldKey::Port};
    return std::nullopt;
}

} // namespace

std::optional<std::string> worldEntryProblem(const WorldRecord& world, WorldKey* field)
{
    // Set before each test rather than after, so whichever check returns, `field` already names
    // its field; with no pointer given nothing is written.
    const auto at = [field](WorldKey key) {
        if (field)
            *field = key;
    };
    // In editor order, the first field at fault wins; within one field a line break is reported
    // before a blank.
    for (WorldKey key : kEditorKeys) {
        at(key);
        const std::string_view v = world.value(key);
        if (holdsLineBreak(v))
            return message(QT_TRANSLATE_NOOP("wevel", "%1 holds a line break, which would end the world's "
                                                      "line in ~/.wevelrc and start a command of its own."),
                           {fieldName(key)});
        // A type is written in quotes and may hold blanks; no other field may.
        if (key != WorldKey::Type && holdsBlank(v))
            return message(QT_TRANSLATE_NOOP("wevel", "%1 holds a blank. Fields are separated by blanks in "
                                                      "~/.wevelrc, so it would be read back as two fields."),
                           {fieldName(key)});
    }
    // Set again, since the loop last left it at Port.
    at(WorldKey::World);
    const std::string_view name = world.value(WorldKey::World);
    if (name.empty())
        return message(QT_TRANSLATE_NOOP("wevel", "World is empty: the client needs a name for every world."));
    if (name.front() == '-')
        return message(QT_TRANSLATE_NOOP("wevel", "World begins with \"-\", which ~/.wevelrc reads as an "
                                                  "option of the world line, not as a name."));
    if (name.front() == '(')
        return message(QT_TRANSLATE_NOOP("wevel", "World begins with \"(\", which the client does not take "
                                                  "for the name of a world."));

    // The type is written beside only the name "w", so a failure here is the type's alone and not
    // the shape of the other fields.
    const std::string_view type = world.value(WorldKey::Type);
    WorldRecord typeOnly;
    typeOnly.set(WorldKey::Type, type);
    typeOnly.set(WorldKey::World, "w");
    const auto typeBack = readBack(typeOnly);
    at(WorldKey::Type);
    if (!typeBack || typeBack->value(WorldKey::Type) != type)
        return message(QT_TRANSLATE_NOOP("wevel", "Type cannot be written so that ~/.wevelrc reads it back "
                                                  "as entered: it holds both kinds of quote and a blank, or "
                                                  "begins with a quote."));

    // Shape rules go before the full read-back so the user is told the rule, not just which field
    // came back wrong.
    if (auto refusal = shapeProblem(world)) {
        at(refusal->field);
        return std::move(refusal->why);
    }

    // Whatever else might go wrong (a file the world's line carries after
    // fields left empty, say): write the line and read it back.
    const auto back = readBack(world);
    // A line that does not parse at all is laid on the name.
    at(WorldKey::World);
    if (!back)
        return message(QT_TRANSLATE_NOOP("wevel", "This world's line would not be read back from ~/.wevelrc."));
    at(WorldKey::Type);
    // Values alone cannot tell an empty type given from none: appendWorldLine writes "-T" for a
    // type that is set or non-empty, so presence is compared on its own.
    if (back->has(WorldKey::Type) != world.has(WorldKey::Type))
        return message(QT_TRANSLATE_NOOP("wevel", "Type would not be read back from ~/.wevelrc as entered."));
    // Every key in WorldKey order, flags and file included; the first that differs is reported.
    for (std::size_t k = 0; k < kWorldKeyCount; ++k) {
        const auto key = static_cast<WorldKey>(k);
        if (back->value(key) != world.value(key)) {
            at(key);
            // The file hint is given whichever field differs, whenever the world has a file.
            if (const std::string_view file = world.value(WorldKey::UseFile); !file.empty())
                return message(QT_TRANSLATE_NOOP("wevel", "%1 would not be read back from ~/.wevelrc as "
                                                          "entered: the world's line also names the file "
                                                          "\"%2\", which the client would take for an "
                                                          "empty field."),
                               {fieldName(key), file});
            return message(QT_TRANSLATE_NOOP("wevel", "%1 would not be read back from ~/.wevelrc as entered."),
                           {fieldName(key)});
        }
    }
    return std::nullopt;
}

std::vector<ClientWarning> clientWarnings(const WorldRecord& world)
{
    std::vector<ClientWarning> warnings;
    // The default world takes no host or port, so it gets no warnings here.
    if (isDefaultWorldName(world.value(WorldKey::World)))
        return warnings;
    const bool host = !world.value(WorldKey::Host).empty();
    const bool port = !world.value(WorldKey::Port).empty();
    // Only both empty is left to warn about: for any world but the default, worldEntryProblem
    // refuses one without the other. Both fields are listed so the editor can mark them.
    if (!host && !port)
        warnings.push_back({message(QT_TRANSLATE_NOOP("wevel", "Without host and port the client cannot "
                                                               "connect to this world.")),
                            {WorldKey::Host, WorldKey::Port}});
    return warnings;
}

} // namespace wevel
