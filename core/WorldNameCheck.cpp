/*
 * Collects warnings about a world's name that let a Save go on: the name of the default world, and
 * another world in the list with the same name ignoring case.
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
        warnings.push_back(message(QT_TRANSLATE_NOOP("wevel", "The world named \"default\" is not one to "
                                                              "connect to: it lends its character, password, "
                                                              "type and file to every world that leaves them "
                                                              "out, and takes no host or port.")));
    // An empty name is not compared, so empty names in the list raise no duplicate warning.
    if (name.empty())
        return warnings;
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        // `self` is the world's own index in the list; a value matching no index compares against
        // every world.
        if (static_cast<int>(i) != self && equalsIgnoreCase(worlds[i].value(WorldKey::World), name)) {
            warnings.push_back(message(QT_TRANSLATE_NOOP("wevel", "Another world is already named \"%1\": the "
                                                                  "client compares names without regard to letter "
                                                                  "case and keeps one world of a name, with the "
                                                                  "values of the last line."),
                                       {worlds[i].value(WorldKey::World)}));
            // At most one duplicate warning, quoting the first other world's spelling.
            break;
        }
    }
    return warnings;
}

} // namespace wevel
