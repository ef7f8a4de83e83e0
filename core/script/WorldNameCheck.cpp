/*
 * Gathers, as translated messages, the warnings a world's name draws: the default-world name, and
 * the same name on another world of the list.
 */
#include "WorldNameCheck.h"

#include "Message.h"
#include "ScriptReader.h"

namespace wevel {

std::vector<std::string> nameWarnings(const WorldRecord& world, const std::vector<WorldRecord>& worlds,
                                      int self)
{
    std::vector<std::string> warnings;
    const std::string_view name = world.value(WorldKey::World);
    if (isDefaultWorldName(name))
        warnings.push_back(message(QT_TRANSLATE_NOOP("wevel", "A world named \"default\" (in any letter "
                                                              "case) is the default world: the client does not "
                                                              "connect to it; it lends its character, password, "
                                                              "type and file to the worlds that leave them empty.")));
    // An empty name is not compared with the other worlds.
    if (name.empty())
        return warnings;
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        // `self` is skipped by index, so a world is never its own duplicate; with -1 every world
        // is compared. The first match ends the search, so several duplicates still give one
        // warning, quoting that world's own spelling of the name.
        if (static_cast<int>(i) != self && equalsIgnoreCase(worlds[i].value(WorldKey::World), name)) {
            warnings.push_back(message(QT_TRANSLATE_NOOP("wevel", "The name is taken: a world is already "
                                                                  "named \"%1\". The client does not tell capital "
                                                                  "from small letters in names and keeps only one "
                                                                  "of the two worlds."),
                                       {worlds[i].value(WorldKey::World)}));
            break;
        }
    }
    return warnings;
}

} // namespace wevel
