#pragma once

#include <cstdint>
#include <string_view>

namespace wevel {

// A hash of `bytes` for telling one version of a file from another (not
// against someone who wants to collide it). Reads 32 bytes a step, so a
// script of 60 MB is hashed in a few milliseconds.
std::uint64_t hashBytes(std::string_view bytes);

} // namespace wevel
