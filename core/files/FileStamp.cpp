/*
 * Records where a file is, its size and its times with stat, and later tells whether the file
 * still holds what was read. stillHolds trusts an identical stamp and treats a size change as a
 * change. Otherwise it reads the bytes again and compares hashBytes with the stamp's hash, which
 * the reader must fill in, since stampOf leaves it zero. waitUntilSteady polls stampOf until two
 * stamps taken one interval apart match.
 */
#include "FileStamp.h"

#include "AtomicFile.h"

#include <ctime>
#include <sys/stat.h>

namespace wevel {

namespace {

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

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
    // When either side is missing, it holds only if both are: read missing and still missing gives
    // true.
    if (!now.exists || !read.exists)
        return now.exists == read.exists;
    if (now.device == read.device && now.inode == read.inode && now.size == read.size
        && sameTime(now.modified, read.modified) && sameTime(now.changed, read.changed))
        return true;
    // A different size means different bytes, so nothing is read again.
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
        // The interval is split for nanosleep: 1500 ms becomes 1 s and 500'000'000 ns.
        const timespec pause{static_cast<time_t>(interval.count() / 1000), static_cast<long>(interval.count() % 1000) * 1'000'000};
        ::nanosleep(&pause, nullptr);
        const FileStamp after = stampOf(path);
        if (same(before, after))
            return true;
        // The deadline is checked only after a sleep, so at least one interval always passes and
        // the wait may overrun bound by up to one interval.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        before = after;
    }
}

} // namespace wevel
