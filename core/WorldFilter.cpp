/*
 * Tests a world's name, character, host and type for the filter text: the text is lowered once
 * when the filter is built, and each value byte only as it is compared.
 */
#include "WorldFilter.h"

namespace wevel {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

WorldFilter::WorldFilter(std::string_view text) : lowered_(text)
{
    for (char& c : lowered_)
        c = lower(c);
}

bool WorldFilter::matches(const WorldRecord& world) const
{
    return empty() || holds(world.value(WorldKey::World)) || holds(world.value(WorldKey::Character))
           || holds(world.value(WorldKey::Host)) || holds(world.value(WorldKey::Type));
}

bool WorldFilter::holds(std::string_view value) const
{
    const std::size_t n = lowered_.size();
    if (value.size() < n)
        return false;
    // Only reached through matches once empty() is false, so front() always has a byte.
    const char first = lowered_.front();
    for (std::size_t at = 0; at + n <= value.size(); ++at) {
        if (lower(value[at]) != first)
            continue;
        std::size_t i = 1;
        while (i < n && lower(value[at + i]) == lowered_[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

} // namespace wevel
