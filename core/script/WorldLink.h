#pragma once

#include "WorldRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace wevel {

// A link to a world on a game's web page: telnet://host:port, or
// telnets://host:port for a secure (SSL/TLS) one. A user part before "@"
// and a path after the address are no part of a world and are passed over;
// without a port, the link means telnet's own, 23.
struct WorldLink {
    std::string host;
    std::string port;
    bool secure = false;
};

// The link `text` names, in any letter case of its scheme; nothing when it
// is no such link or names no host.
std::optional<WorldLink> readWorldLink(std::string_view text);

// A world name made of a host: its first part that is not "www", "mud" or
// "play" ("mud.example.org" is "example"), in the letters, digits, "-" and
// "_" it holds; "world" when none is left.
std::string worldNameFromHost(std::string_view host);

// The world a link stands for, under `name`, as a world editor makes it:
// the secure option for telnets://.
WorldRecord worldFromLink(const WorldLink& link, std::string_view name);

} // namespace wevel
