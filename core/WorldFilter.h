#pragma once

#include "WorldRecord.h"

#include <string>
#include <string_view>

namespace wevel {

// The world table's filter: a world is shown when its name, character, host
// or type holds the filter's text, ignoring the case of ASCII letters; every
// other byte must match exactly. An empty text shows every world.
class WorldFilter {
public:
    explicit WorldFilter(std::string_view text);

    bool empty() const { return lowered_.empty(); }
    bool matches(const WorldRecord& world) const;

private:
    bool holds(std::string_view value) const;

    std::string lowered_;
};

} // namespace wevel
