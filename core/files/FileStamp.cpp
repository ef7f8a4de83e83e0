#include "FileStamp.h"

#include "AtomicFile.h"

#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace wevel {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;

std::uint64_t rotl(std::uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

std::uint64_t word(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// One step of a lane: four lanes run side by side, each with its own chain
// of multiplications, so the processor overlaps them.
std::uint64_t mix(std::uint64_t lane, std::uint64_t w)
{
    return rotl(lane + w * kPrime2, 31) * kPrime1;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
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

FileStamp stampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

bool stillHolds(const std::string& path, const FileStamp& read)
{
    const FileStamp now = stampOf(path);
    if (!now.exists || !read.exists)
        return now.exists == read.exists;
    if (now.device == read.device && now.inode == read.inode && now.size == read.size
        && sameTime(now.modified, read.modified) && sameTime(now.changed, read.changed))
        return true;
    if (now.size != read.size)
        return false;
    std::string bytes;
    if (readWholeFile(path, bytes))
        return false;
    return hashBytes(bytes) == read.hash;
}

bool waitUntilSteady(const std::string& path, std::chrono::milliseconds interval, std::chrono::milliseconds bound)
{
    const auto same = [](const FileStamp& a, const FileStamp& b) {
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size
               && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec
               && a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
    };
    const auto deadline = std::chrono::steady_clock::now() + bound;
    FileStamp before = stampOf(path);
    for (;;) {
        const timespec pause{static_cast<time_t>(interval.count() / 1000), static_cast<long>(interval.count() % 1000) * 1'000'000};
        ::nanosleep(&pause, nullptr);
        const FileStamp after = stampOf(path);
        if (same(before, after))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        before = after;
    }
}

} // namespace wevel
