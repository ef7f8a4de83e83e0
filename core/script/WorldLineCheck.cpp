/*
 * Checks a world the user typed, at two strengths. worldEntryProblem refuses a world: it looks at
 * each field for line breaks, NUL bytes and blanks, and at the name's first byte. It then checks
 * that the type alone survives being written and read back, and applies the shape rules of
 * shapeProblem. Last, it writes the whole line with appendWorldLine, reads it with readCommand and
 * compares every field. clientWarnings only warns about a world the client would take but could
 * not use, and refusedWorlds keeps, for each row, just the warnings about the port alone.
 */
#include "WorldLineCheck.h"

#include "Message.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"

#include <algorithm>
#include <netdb.h>

namespace wevel {

namespace {

// The fields in the order they are checked, so the first faulty one is the one named. UseProxy and
// UseFile are not among them, so their bytes are looked at only by the read-back at the end.
constexpr WorldKey kEditorKeys[] = {WorldKey::Type, WorldKey::World, WorldKey::Character,
                                    WorldKey::Pass, WorldKey::Host,  WorldKey::Port};

std::string fieldName(WorldKey key)
{
    switch (key) {
    case WorldKey::Type: return message(QT_TRANSLATE_NOOP("wevel", "The type"));
    case WorldKey::World: return message(QT_TRANSLATE_NOOP("wevel", "The world name"));
    case WorldKey::Character: return message(QT_TRANSLATE_NOOP("wevel", "The character"));
    case WorldKey::Pass: return message(QT_TRANSLATE_NOOP("wevel", "The password"));
    case WorldKey::Host: return message(QT_TRANSLATE_NOOP("wevel", "The host"));
    case WorldKey::Port: return message(QT_TRANSLATE_NOOP("wevel", "The port"));
    case WorldKey::UseProxy: return message(QT_TRANSLATE_NOOP("wevel", "The options"));
    case WorldKey::UseFile: return message(QT_TRANSLATE_NOOP("wevel", "The file to load"));
    }
    return {};
}

// Only space and tab count here. Line breaks in a field are refused before this is asked.
bool holdsBlank(std::string_view text)
{
    return text.find_first_of(" \t") != std::string_view::npos;
}

// Writes the world's line and reads it back: the fields the client would take.
std::optional<WorldRecord> readBack(const WorldRecord& world)
{
    std::string line;
    appendWorldLine(line, world);
    // Drops the line feed appendWorldLine ends the line with, so readCommand sees the command
    // alone.
    line.pop_back();
    const CommandReading back = readCommand(line);
    // A line that reads back as some other kind of command counts as unreadable, and the caller
    // gets nothing.
    if (back.kind != CommandReading::Kind::World)
        return std::nullopt;
    return worldOf(back);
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
    const bool chr = !world.value(WorldKey::Character).empty();
    const bool pass = !world.value(WorldKey::Pass).empty();
    const bool host = !world.value(WorldKey::Host).empty();
    const bool port = !world.value(WorldKey::Port).empty();
    // The default world is checked first because its words differ. Host and port have no place on
    // its line, and character and password must come as a pair, or the client misreads or refuses
    // the line.
    if (isDefaultWorldName(world.value(WorldKey::World))) {
        if (host || port)
            return Refusal{message(QT_TRANSLATE_NOOP(
                               "wevel", "The default world has no host or port: it only lends its character, "
                                        "password, type and file to the worlds that leave them empty. Leave Host "
                                        "and Port empty.")),
                           host ? WorldKey::Host : WorldKey::Port};
        if (pass && !chr)
            return Refusal{message(QT_TRANSLATE_NOOP(
                               "wevel", "Fill in both character and password, or neither: the client would "
                                        "take this password for the default world's character.")),
                           WorldKey::Character};
        if (chr && !pass)
            return Refusal{message(QT_TRANSLATE_NOOP("wevel", "Fill in both character and "
                                                              "password, or neither: the client refuses the "
                                                              "default world with a character alone.")),
                           WorldKey::Pass};
        return std::nullopt;
    }
    // For any other world, the refusal marks the empty one of the pair. For example, a character
    // "bob" with no password marks Pass.
    if (chr != pass)
        return Refusal{message(QT_TRANSLATE_NOOP(
                           "wevel", "Fill in both character and password, or neither: with only one of them "
                                    "the client would take it for the host or the port.")),
                       chr ? WorldKey::Pass : WorldKey::Character};
    // Reached only with both of the pair or neither. With both, host and port are both needed, and
    // the field marked is Host if it is empty, otherwise Port.
    if (chr && !(host && port))
        return Refusal{message(QT_TRANSLATE_NOOP(
                           "wevel", "A world with a character and password needs a host and a port too: "
                                    "without them the client would take the character and password for the host "
                                    "and port.")),
                       host ? WorldKey::Port : WorldKey::Host};
    if (port && !host)
        return Refusal{message(QT_TRANSLATE_NOOP("wevel", "A port needs a host: without one the client "
                                                          "would take the port for the host.")),
                       WorldKey::Host};
    if (host && !port)
        return Refusal{message(QT_TRANSLATE_NOOP("wevel", "A host needs a port: the client skips a world "
                                                          "with a host but no port.")),
                       WorldKey::Port};
    return std::nullopt;
}

} // namespace

// When field is not null, it is set before each check to the field that check is about, so on a
// refusal it names the field to mark. After a success it holds Type, the last one set.
std::optional<std::string> worldEntryProblem(const WorldRecord& world, WorldKey* field)
{
    const auto at = [field](WorldKey key) {
        if (field)
            *field = key;
    };
    // For each field, a line break is looked for first, then a NUL, then a blank. The first fault
    // found in editor order is the one reported.
    for (WorldKey key : kEditorKeys) {
        at(key);
        const std::string_view v = world.value(key);
        if (holdsLineBreak(v))
            return message(QT_TRANSLATE_NOOP("wevel", "%1 cannot contain a line break (shown as ⏎; a "
                                                      "script saved on Windows leaves one at the end of "
                                                      "each line): it would end the world's line in "
                                                      "~/.wevelrc and start a command of its own."),
                           {fieldName(key)});
        // The client stops reading a line at a NUL: the rest of the world
        // would be lost.
        if (v.find('\0') != std::string_view::npos)
            return message(QT_TRANSLATE_NOOP("wevel", "%1 cannot contain a NUL byte: the client stops reading "
                                                      "the world's line there."),
                           {fieldName(key)});
        // A type is written in quotes and may hold blanks; no other field may.
        if (key != WorldKey::Type && holdsBlank(v))
            return message(QT_TRANSLATE_NOOP("wevel", "%1 cannot contain spaces: ~/.wevelrc separates the "
                                                      "parts of a world's line with spaces."),
                           {fieldName(key)});
    }
    at(WorldKey::World);
    const std::string_view name = world.value(WorldKey::World);
    if (name.empty())
        return message(QT_TRANSLATE_NOOP("wevel", "Give the world a name: the client needs one for "
                                                  "every world."));
    if (name.front() == '-')
        return message(QT_TRANSLATE_NOOP("wevel", "A world name cannot begin with \"-\": the client would "
                                                  "take it for an option, not a name."));
    if (name.front() == '(')
        return message(QT_TRANSLATE_NOOP("wevel", "A world name cannot begin with \"(\": the client does not "
                                                  "take it for a name."));

    // The type is tried alone, in a world named "w", so that no other field can disturb how it
    // reads back. A type that does not come back unchanged cannot be written at all, whatever the
    // rest of the world holds.
    const std::string_view type = world.value(WorldKey::Type);
    WorldRecord typeOnly;
    typeOnly.set(WorldKey::Type, type);
    typeOnly.set(WorldKey::World, "w");
    const auto typeBack = readBack(typeOnly);
    at(WorldKey::Type);
    if (!typeBack || typeBack->value(WorldKey::Type) != type)
        return message(QT_TRANSLATE_NOOP("wevel", "This type cannot be saved as typed: it holds both kinds "
                                                  "of quotation mark and a space, or begins with a quotation "
                                                  "mark."));

    // Shape is checked before the full read-back, so the user gets the message naming the missing
    // field rather than the general one below.
    if (auto refusal = shapeProblem(world)) {
        at(refusal->field);
        return std::move(refusal->why);
    }

    // Whatever else might go wrong (a file the world's line carries after
    // fields left empty, say): write the line and read it back.
    const auto back = readBack(world);
    at(WorldKey::World);
    if (!back)
        return message(QT_TRANSLATE_NOOP("wevel", "The client could not read this world back from "
                                                  "~/.wevelrc as it is."));
    at(WorldKey::Type);
    // Presence of the type is compared apart from its value, because the loop below compares
    // values alone.
    if (back->has(WorldKey::Type) != world.has(WorldKey::Type))
        return message(QT_TRANSLATE_NOOP("wevel", "The client would not read the type back as typed."));
    // Every field is compared, UseProxy and UseFile included. The first differing field in key
    // order is the one marked.
    for (std::size_t k = 0; k < kWorldKeyCount; ++k) {
        const auto key = static_cast<WorldKey>(k);
        if (back->value(key) != world.value(key)) {
            at(key);
            // When the world carries a file, the message names it. A file written after fields
            // left empty is what the client would take for one of those fields.
            if (const std::string_view file = world.value(WorldKey::UseFile); !file.empty())
                return message(QT_TRANSLATE_NOOP("wevel", "%1 would not be read back as typed: this world "
                                                          "also loads the file \"%2\", which the client "
                                                          "would take for the part left empty."),
                               {fieldName(key), file});
            return message(QT_TRANSLATE_NOOP("wevel", "%1 would not be read back as typed."),
                           {fieldName(key)});
        }
    }
    return std::nullopt;
}

namespace {

// A file name that reads as a host: "localhost", an IPv4 address, or a
// dotted name ending in a word of letters that no script file ends in.
bool looksLikeHost(std::string_view file)
{
    // Any byte outside letters, digits, dot and hyphen, such as a slash or an underscore, means a
    // file name.
    if (file.empty() || file.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
                            != std::string_view::npos)
        return false;
    if (equalsIgnoreCase(file, "localhost"))
        return true;
    const std::size_t dot = file.rfind('.');
    // With no dot, or only a dot at the end, nothing but "localhost" counts as a host.
    if (dot == std::string_view::npos || dot + 1 == file.size())
        return false;
    const std::string_view last = file.substr(dot + 1);
    if (last.find_first_not_of("0123456789") == std::string_view::npos)
        return std::count(file.begin(), file.end(), '.') == 3; // an address
    static constexpr std::string_view kFileEndings[] = {"tf", "wvl", "tfrc", "txt", "mud", "cfg", "conf", "rc",
                                                        "log", "world", "def", "mac", "inc"};
    // An ending from the list means a file, so "my.tf" is not a host. "games.net" ends in "net",
    // two letters or more and not in the list, so it is one.
    for (std::string_view ending : kFileEndings)
        if (equalsIgnoreCase(last, ending))
            return false;
    // A one-letter ending, as in "x.c", is not taken for a host.
    return last.size() >= 2 && last.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                   == std::string_view::npos;
}

} // namespace

// Each warning carries the fields it is about. The default world can get only the file warning,
// because host and port do not apply to it.
std::vector<ClientWarning> clientWarnings(const WorldRecord& world)
{
    std::vector<ClientWarning> warnings;
    if (isDefaultWorldName(world.value(WorldKey::World))) {
        // "/addworld default bob pw localhost 23" reads "localhost" as the
        // file every world loads and drops the port: a host given to the
        // default world by mistake, which the client never says.
        if (const std::string_view file = world.value(WorldKey::UseFile); looksLikeHost(file))
            warnings.push_back({message(QT_TRANSLATE_NOOP("wevel", "The default world has no host or port: "
                                                                   "\"%1\" is read as the file the client loads "
                                                                   "for every world. If it is a host, give it to "
                                                                   "a world of its own."),
                                        {file}),
                                {WorldKey::UseFile}});
        return warnings;
    }
    const bool host = !world.value(WorldKey::Host).empty();
    const bool port = !world.value(WorldKey::Port).empty();
    // Warns only when both are empty. A host or a port alone is one of shapeProblem's refusals
    // instead.
    if (!host && !port)
        warnings.push_back({message(QT_TRANSLATE_NOOP("wevel", "Without a host and a port the "
                                                               "client cannot connect to this world.")),
                            {WorldKey::Host, WorldKey::Port}});
    // A port is a number from 1 to 65535 or a service name the system
    // knows ("telnet"); anything else, the client cannot connect to. It may
    // be about to be added to the system's list, so this only warns.
    const std::string portText(world.value(WorldKey::Port));
    if (!portText.empty()) {
        const bool digits = portText.find_first_not_of("0123456789") == std::string::npos;
        // Allowing at most five digits keeps stol within range. "0" and "70000" are all digits but
        // not a port number, so they draw the first warning.
        const bool number = digits && portText.size() <= 5 && std::stol(portText) >= 1 && std::stol(portText) <= 65535;
        if (digits && !number)
            warnings.push_back({message(QT_TRANSLATE_NOOP("wevel", "The port %1 is not a port number: a port "
                                                                   "is a number from 1 to 65535."),
                                        {portText}),
                                {WorldKey::Port}});
        else if (!digits && !::getservbyname(portText.c_str(), "tcp"))
            warnings.push_back({message(QT_TRANSLATE_NOOP("wevel", "The port \"%1\" is neither a number from "
                                                                   "1 to 65535 nor a service name this computer "
                                                                   "knows (such as telnet): the client could not "
                                                                   "connect."),
                                        {portText}),
                                {WorldKey::Port}});
    }
    return warnings;
}

// Keeps, for each row, only the warnings whose sole field is Port: the two port warnings of
// clientWarnings. A row left with none is omitted, and the rows keep their list order.
std::vector<RefusedWorld> refusedWorlds(const std::vector<WorldRecord>& worlds)
{
    std::vector<RefusedWorld> refused;
    // The client takes a world without host and port (it is only not
    // connected to); a port that is no port it cannot use at all.
    for (std::size_t row = 0; row < worlds.size(); ++row) {
        std::vector<ClientWarning> warnings = clientWarnings(worlds[row]);
        // The host-and-port warning names two fields and the default world's warning names
        // UseFile, so both are dropped here.
        std::erase_if(warnings, [](const ClientWarning& w) {
            return !(w.fields.size() == 1 && w.fields.front() == WorldKey::Port);
        });
        if (!warnings.empty())
            refused.push_back({row, std::move(warnings)});
    }
    return refused;
}

} // namespace wevel
