#pragma once

#include "WorldRecord.h"

#include <string>
#include <vector>

namespace wevel {

// What the client would make of a world's name among the other worlds of
// the list: a name another world already has (the client keeps only the
// last world of a name), and the world named "default", which is no world
// to connect to. `self` is the world's own place in `worlds`, or -1 for a
// world not in the list yet.
std::vector<std::string> nameWarnings(const WorldRecord& world, const std::vector<WorldRecord>& worlds,
                                      int self);

} // namespace wevel
