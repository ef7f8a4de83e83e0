#include "WorldLineCheck.h"

#include "ScriptReader.h"
#include "ScriptWriter.h"

namespace wevel {

namespace {

constexpr WorldKey kEditorKeys[] = {WorldKey::Type, WorldKey::World, WorldKey::Character,
                                    WorldKey::Pass, WorldKey::Host,  WorldKey::Port};

std::string fieldName(WorldKey key)
{
    switch (key) {
    case WorldKey::Type: return "Type";
    case WorldKey::World: return "World";
    case WorldKey::Character: return "Character";
    case WorldKey::Pass: return "Password";
    case WorldKey::Host: return "Host";
    case WorldKey::Port: return "Port";
    default: return std::string(worldKeyName(key));
    }
}

} // namespace

namespace {

bool holdsBlank(std::string_view text)
{
    return text.find_first_of(" \t") != std::string_view::npos;
}

// Writes the world's line and reads it back: the fields the client would take.
std::optional<WorldRecord> readBack(const WorldRecord& world)
{
    std::string line;
    appendWorldLine(line, world);
    line.pop_back();
    ScriptContents back;
    if (!parseCommand(line, back) || back.worlds.size() != 1)
        return std::nullopt;
    return back.worlds.front();
}

} // namespace

std::optional<std::string> worldEntryProblem(const WorldRecord& world, WorldKey* field)
{
    const auto at = [field](WorldKey key) {
        if (field)
            *field = key;
    };
    for (WorldKey key : kEditorKeys) {
        at(key);
        const std::string_view v = world.value(key);
        if (holdsLineBreak(v))
            return fieldName(key) + " holds a line break, which would end the world's line "
                                    "in ~/.wevelrc and start a command of its own.";
        // A type is written in quotes and may hold blanks; no other field may.
        if (key != WorldKey::Type && holdsBlank(v))
            return fieldName(key) + " holds a blank. Fields are separated by blanks in "
                                    "~/.wevelrc, so it would be read back as two fields.";
    }
    at(WorldKey::World);
    if (world.value(WorldKey::World).substr(0, 1) == "-")
        return std::string("World begins with \"-\", which ~/.wevelrc reads as an option of the "
                           "world line, not as a name.");

    // Whatever else might go wrong: write the line and read it back. Empty
    // fields are let through on purpose (the editor warns about them), and
    // they can shift on reading, so only the type is checked with them.
    const std::string_view type = world.value(WorldKey::Type);
    WorldRecord typeOnly;
    typeOnly.set(WorldKey::Type, type);
    typeOnly.set(WorldKey::World, "w");
    const auto typeBack = readBack(typeOnly);
    at(WorldKey::Type);
    if (!typeBack || typeBack->value(WorldKey::Type) != type)
        return std::string("Type cannot be written so that ~/.wevelrc reads it back as entered: "
                           "it holds both kinds of quote and a blank, or begins with a quote.");
    for (WorldKey key : kEditorKeys)
        if (world.value(key).empty())
            return std::nullopt;
    const auto back = readBack(world);
    for (WorldKey key : kEditorKeys)
        if (at(key), !back || back->value(key) != world.value(key))
            return fieldName(key) + " would not be read back from ~/.wevelrc as entered.";
    return std::nullopt;
}

std::vector<ClientWarning> clientWarnings(const WorldRecord& world)
{
    std::vector<ClientWarning> warnings;
    if (world.value(WorldKey::World).empty())
        warnings.push_back({"Without a name the client cannot address this world.", {WorldKey::World}});
    if (world.value(WorldKey::Character).empty() != world.value(WorldKey::Pass).empty())
        warnings.push_back({"The client reads character and password as a pair: with only "
                            "one of them it shifts the fields after it and will not log in.",
                            {WorldKey::Character, WorldKey::Pass}});
    if (world.value(WorldKey::Host).empty() || world.value(WorldKey::Port).empty())
        warnings.push_back({"Without both host and port the client cannot connect to this world.",
                            {WorldKey::Host, WorldKey::Port}});
    return warnings;
}

} // namespace wevel
