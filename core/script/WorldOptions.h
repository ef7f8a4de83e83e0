#pragma once

#include "WorldRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace wevel {

// What a world line's flag words ask of the client: "-p" connects directly,
// not through the proxy; "-x" connects securely (SSL/TLS); "-e" echoes what
// is sent; "-s<address>" is the local address to connect from. Letters
// combine in one word ("-xe", "-pxs10.0.0.1").
struct WorldOptions {
    bool direct = false;
    bool secure = false;
    bool echo = false;
    std::string localAddress;

    bool operator==(const WorldOptions&) const = default;
};

// Reads flag words as a world record keeps them: as written, joined by
// blanks. A later "-s" replaces the address of an earlier one.
WorldOptions readWorldOptions(std::string_view flags);

// The flag words for `options` in one form: "-p -x -e -s<address>", each
// only when it is set, joined by single blanks; "" when none is.
std::string worldOptionFlags(const WorldOptions& options);

// Why the local address or the file (the world line's last word) would not
// be read back as entered: each is one word of the line, so neither may
// hold a blank or a line break. Nothing when both would.
std::optional<std::string> worldOptionsProblem(const WorldOptions& options, std::string_view file);

// The world an editor gives back: `entered` (its fields, as
// makeEditorWorld makes them), `options` and `file` put on the world it
// opened with, `base` (none for a new world). A key keeps its value, and
// whether the line had it, unless the user changed it; options the user
// left alone stay in the flag words as written, changed ones are written in
// one form.
WorldRecord editedWorld(const std::optional<WorldRecord>& base, const WorldOptions& baseOptions,
                        const WorldRecord& entered, const WorldOptions& options, const std::string& file);

} // namespace wevel
