#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wevel {

// One line of a comparison of two texts: kept, removed from the old text
// or added in the new one. Numbers count from 1; 0 where the line is not
// in that text.
struct DiffLine {
    enum class Kind { Kept, Removed, Added };
    Kind kind = Kind::Kept;
    std::size_t oldNumber = 0;
    std::size_t newNumber = 0;
    std::string text; // the line without its line feed
    bool operator==(const DiffLine&) const = default;
};

// Changed lines that stand together, with a few kept lines around them so
// the reader sees where they are.
struct DiffHunk {
    std::vector<DiffLine> lines;
};

// The lines of `before` and `after` compared, the change the smallest in
// lines removed and added, shown in hunks with `context` kept lines on each
// side. Lines end at a line feed; a last line without one is a line too, so
// a text that gains or loses only its last line feed shows that line
// removed and added. Equal texts give no hunk.
//
// Lines shared at the start and the end are set aside first, so a Save that
// changes a few lines of a long script compares only the part between. When
// what remains differs in more lines than a Save of a player makes
// (thousands), the part between is shown removed and added whole, which is
// still a true account of the change.
std::vector<DiffHunk> diffLines(std::string_view before, std::string_view after, std::size_t context = 2);

} // namespace wevel
