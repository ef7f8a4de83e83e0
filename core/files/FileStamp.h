#pragma once

#include "ByteHash.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace wevel {

// What is remembered of a file when it is read, so that a later write can
// tell whether someone else changed it in between: where it is and when it
// last changed, and a hash of the bytes read.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    std::uint64_t hash = 0;
};

// The stamp of the file at `path` (links followed) as it stands now, without
// its hash. `exists` is false when there is no file there.
FileStamp stampOf(const std::string& path);

// Whether the file at `path` still holds the bytes stamped in `read`. The
// same file with the same size and times does; when the times differ (the
// file was touched, or written anew with the same content) the bytes are
// read again and their hash compared, so only a change of content counts.
// A file that cannot be read again counts as changed.
bool stillHolds(const std::string& path, const FileStamp& read);

// Waits until the file at `path` stands still: its stamp the same over
// `interval`, for at most `bound`. A program writing it in place is given
// the moment to finish before its version is read. False when it was still
// changing at the end.
bool waitUntilSteady(const std::string& path, std::chrono::milliseconds interval, std::chrono::milliseconds bound);

} // namespace wevel
