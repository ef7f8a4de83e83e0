/*
 * Filters worlds by a text kept once in lowered form. The constructor lowers each ASCII letter and
 * keeps the text's first byte in both cases. matchingRows asks matches about each world. matches
 * asks holds about the name, character, host and type in turn, and stops at the first one that
 * holds the text.
 */
#include "WorldFilter.h"

namespace wevel {

namespace {

// Only 'A' to 'Z' change. Every other byte passes through unchanged, including those above 127, so
// such bytes must match exactly.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

} // namespace

WorldFilter::WorldFilter(std::string_view text) : lowered_(text)
{
    for (char& c : lowered_)
        c = lower(c);
    // An empty text leaves both first bytes at zero. That is harmless, because empty() makes
    // matches true before holds is ever reached.
    if (!lowered_.empty()) {
        firstLower_ = lowered_.front();
        firstUpper_ = upper(firstLower_);
    }
}

std::vector<int> WorldFilter::matchingRows(const std::vector<WorldRecord>& worlds) const
{
    std::vector<int> rows;
    rows.reserve(worlds.size());
    const int count = static_cast<int>(worlds.size());
    for (int row = 0; row < count; ++row)
        if (matches(worlds[static_cast<std::size_t>(row)]))
            rows.push_back(row);
    return rows;
}

bool WorldFilter::matches(const WorldRecord& world) const
{
    return empty() || holds(world.value(WorldKey::World)) || holds(world.value(WorldKey::Character))
           || holds(world.value(WorldKey::Host)) || holds(world.value(WorldKey::Type));
}

bool WorldFilter::holds(std::string_view value) const
{
    const std::size_t n = lowered_.size();
    if (n == 1) {
        // One typed letter: the common case, and the first of every search.
        for (const char c : value)
            if (c == firstLower_ || c == firstUpper_)
                return true;
        return false;
    }
    // This check keeps the subtraction below from wrapping. For a value of 5 bytes and a text of
    // 2, last is 3, so the starts 0 to 3 are tried.
    if (value.size() < n)
        return false;
    const std::size_t last = value.size() - n;
    for (std::size_t at = 0; at <= last; ++at) {
        const char c = value[at];
        if (c != firstLower_ && c != firstUpper_)
            continue;
        std::size_t i = 1;
        // The first byte has already matched in one case or the other, so the comparison starts at
        // the text's second byte.
        while (i < n && lower(value[at + i]) == lowered_[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

} // namespace wevel
