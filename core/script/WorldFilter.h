#pragma once

#include "WorldRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace wevel {

// The world table's filter: a world is shown when its name, character, host
// or type holds the filter's text, ignoring the case of ASCII letters; every
// other byte must match exactly. An empty text shows every world.
class WorldFilter {
public:
    explicit WorldFilter(std::string_view text);

    bool empty() const { return lowered_.empty(); }
    bool matches(const WorldRecord& world) const;
    // The places in `worlds` of the worlds that match, in order.
    std::vector<int> matchingRows(const std::vector<WorldRecord>& worlds) const;

private:
    bool holds(std::string_view value) const;

    std::string lowered_;
    // The text's first byte in either case: most bytes of a value are
    // passed over by comparing with these two alone.
    char firstLower_ = 0;
    char firstUpper_ = 0;
};

} // namespace wevel
