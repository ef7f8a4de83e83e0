#pragma once

#include "WorldRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace wevel {

// Why a world, as it would be saved (the editor's fields, with the flags and
// file an edited world already had), would not come back from the startup
// script as it is, or nothing when it would. The client reads a world line by
// its number of words, so an empty field can turn the fields after it into
// others: the combinations it cannot tell apart are refused here.
// `field`, when given, is set to the field at fault, so the editor can take
// the user there.
std::optional<std::string> worldEntryProblem(const WorldRecord& world, WorldKey* field = nullptr);

// A warning and the fields it is about.
struct ClientWarning {
    std::string text;
    std::vector<WorldKey> fields;
};

// What the client will make of a world it reads back whole but cannot use as
// it stands (no host, or no port).
std::vector<ClientWarning> clientWarnings(const WorldRecord& world);

// The worlds of a list the client cannot connect to as they stand: each
// one's row and what is wrong with its port (see clientWarnings; a world
// without host and port is one the client takes, to connect to later). Said until mended: in
// the list, at Save and at the next start.
struct RefusedWorld {
    std::size_t row = 0;
    std::vector<ClientWarning> warnings;
};
std::vector<RefusedWorld> refusedWorlds(const std::vector<WorldRecord>& worlds);

} // namespace wevel
