#pragma once

#include "ScriptDocument.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wevel {

// A trigger (-t) or hook (-h) pattern of a "/def" line of the script that
// takes the matching style in force (no -m of its own).
struct DefaultStylePattern {
    std::size_t lineNumber = 0; // from 1, in the script
    std::string line;           // the line as it stands, for the user to find it
    std::string pattern;
};

// The patterns of the script's "/def" lines that a change of the matching
// setting would govern: those after the line that decides the setting (the
// line a Save rewrites), or all when no line sets it. Files the script loads
// are not looked into.
std::vector<DefaultStylePattern> defaultStylePatterns(const ScriptDocument& doc);

// Why the client's glob refuses `pattern` (a "[" or "{" left open), or nothing.
std::optional<std::string> globError(std::string_view pattern);

// A pattern the client would refuse under the matching style, and why.
struct RefusedPattern {
    DefaultStylePattern at;
    std::string reason;
};
// Those of defaultStylePatterns(doc) that the client refuses under `style`
// ("glob", "regexp"; "simple" and "substr" refuse none). Whether a regular
// expression compiles is `regexpError`'s to say (the client's are PCRE).
std::vector<RefusedPattern> refusedPatterns(const ScriptDocument& doc, std::string_view style,
                                            const std::function<std::optional<std::string>(std::string_view)>& regexpError);

} // namespace wevel
