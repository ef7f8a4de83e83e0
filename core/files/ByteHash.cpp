/*
 * Hashes a byte string in three passes. Four lanes take 32-byte blocks; they are then folded
 * together with the length. Leftover 8-byte words and then single bytes are mixed in, and a final
 * scramble spreads the bits.
 */
#include "ByteHash.h"

#include <cstring>

namespace wevel {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;

std::uint64_t rotl(std::uint64_t x, int r)
{
    // r must lie in 1..63, since a shift by 64 is undefined; every call here passes a fixed count
    // in that range.
    return (x << r) | (x >> (64 - r));
}

std::uint64_t word(const char* p)
{
    std::uint64_t w;
    // The copy avoids unaligned reads, but the word follows host byte order, so hashes differ
    // between little- and big-endian machines.
    std::memcpy(&w, p, sizeof w);
    return w;
}

// One step of a lane: four lanes run side by side, each with its own chain
// of multiplications, so the processor overlaps them.
std::uint64_t mix(std::uint64_t lane, std::uint64_t w)
{
    return rotl(lane + w * kPrime2, 31) * kPrime1;
}

} // namespace

std::uint64_t hashBytes(std::string_view bytes)
{
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    std::size_t at = 0;
    for (; n - at >= 32; at += 32)
        for (int l = 0; l < 4; ++l)
            lanes[l] = mix(lanes[l], word(p + at + 8 * l));
    std::uint64_t h = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
    h += n;
    // For n = 70, two blocks leave at = 64, this loop takes no word, and six single bytes follow.
    for (; n - at >= 8; at += 8)
        h = rotl(h ^ mix(0, word(p + at)), 27) * kPrime1 + kPrime3;
    for (; at < n; ++at)
        h = rotl(h ^ (static_cast<unsigned char>(p[at]) * kPrime3), 11) * kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    return h ^ (h >> 32);
}

} // namespace wevel
