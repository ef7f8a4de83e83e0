#include "SaveLock.h"

#include "ByteHash.h"
#include "SaveStepHook.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wevel {

namespace {

std::chrono::milliseconds g_wait{10'000};

// A folder only this user can enter: a lock file there cannot be taken
// away, or planted, by anyone else.
bool isPrivateFolder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 077) == 0;
}

std::string runtimeFolder()
{
    if (const char* env = std::getenv("XDG_RUNTIME_DIR"); env && env[0] == '/' && isPrivateFolder(env))
        return env;
    const std::string session = "/run/user/" + std::to_string(::geteuid());
    return isPrivateFolder(session) ? session : std::string();
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The script's path with its folder's links followed too, so that every
// way of reaching the script names one lock.
std::string realScriptPath(const std::string& script)
{
    const std::size_t slash = script.rfind('/');
    const std::string base = slash == std::string::npos ? script : script.substr(slash + 1);
    char* real = ::realpath(folderOf(script).c_str(), nullptr);
    if (!real)
        return script;
    std::string path(real);
    std::free(real);
    return (path == "/" ? path : path + "/") + base;
}

// "wevelconf-%2Fhome%2Fa%2F.wevelrc.lock": readable, and one name per path.
// A path too long for a file name keeps its end and a hash of the whole.
std::string lockName(const std::string& real)
{
    std::string escaped;
    for (const unsigned char c : real) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
            escaped.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    if (escaped.size() > 200) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(hashBytes(real)));
        escaped = std::string(hash) + "-" + escaped.substr(escaped.size() - 150);
    }
    return "wevelconf-" + escaped + ".lock";
}

struct LockPlace {
    std::string path;
    bool folder = false; // the script's folder itself, not a lock file
};

// Where the lock is looked for, in order: the lock file in the runtime
// folder, then the script's folder, which every window can lock when the
// runtime folder's file cannot be had (the folder not writable, or
// something other than a file at the lock's name).
std::vector<LockPlace> lockPlacesFor(const std::string& script)
{
    const std::string real = realScriptPath(script);
    std::vector<LockPlace> places;
    if (const std::string runtime = runtimeFolder(); !runtime.empty())
        places.push_back({runtime + "/" + lockName(real), false});
    places.push_back({folderOf(real), true});
    return places;
}

// Opens the place to lock; -1 when it cannot be.
int openLockPlace(const LockPlace& place)
{
    // The lock file stays after the Save: removing it could let two windows
    // hold locks on two different files of the same name.
    const int fd = place.folder ? ::open(place.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                : ::open(place.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY
                                                                 | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (!place.folder && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void pause(std::chrono::nanoseconds length)
{
    timespec ts{static_cast<time_t>(length.count() / 1'000'000'000), static_cast<long>(length.count() % 1'000'000'000)};
    ::nanosleep(&ts, nullptr);
}

} // namespace

SaveLock::~SaveLock()
{
    if (fd_ >= 0)
        ::close(fd_); // closing the only descriptor releases the flock
}

SaveLock::SaveLock(SaveLock&& other) noexcept : fd_(other.fd_)
{
    other.fd_ = -1;
}

SaveLock& SaveLock::operator=(SaveLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

SaveLock::Outcome SaveLock::take(const std::string& script, std::chrono::milliseconds wait, SaveLock& lock,
                                 const std::function<bool()>& keepWaiting)
{
    lock = SaveLock();
    // The first place that can be opened and locked at all is the lock;
    // one whose file system has no locks passes it on to the next.
    int fd = -1;
    for (const LockPlace& place : lockPlacesFor(script)) {
        fd = openLockPlace(place);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock.fd_ = fd;
            return Outcome::Taken;
        }
        if (errno == EWOULDBLOCK || errno == EINTR)
            break;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        return Outcome::Unlocked;

    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + wait;
    std::chrono::nanoseconds step = std::chrono::milliseconds(1);
    bool waiting = false;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock.fd_ = fd;
            return Outcome::Taken;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            ::close(fd);
            return Outcome::Unlocked;
        }
        if (!waiting && wait.count() > 0) {
            waiting = true;
            reachSaveStep(SaveStep::WaitingForLock, script);
        }
        // Tried again and again rather than waited on: a blocking flock
        // cannot be given a time limit.
        const clock::time_point now = clock::now();
        if (now >= deadline) {
            ::close(fd);
            return Outcome::Busy;
        }
        if (keepWaiting && !keepWaiting()) {
            ::close(fd);
            return Outcome::Stopped;
        }
        if (const std::chrono::nanoseconds left = deadline - clock::now(); left.count() > 0)
            pause(std::min<std::chrono::nanoseconds>(step, left));
        step = std::min<std::chrono::nanoseconds>(step * 2, std::chrono::milliseconds(50));
    }
}

std::string saveLockPath(const std::string& script)
{
    for (const LockPlace& place : lockPlacesFor(script))
        if (const int fd = openLockPlace(place); fd >= 0) {
            ::close(fd);
            return place.path;
        }
    return lockPlacesFor(script).back().path;
}

std::chrono::milliseconds saveLockWait()
{
    return g_wait;
}

void setSaveLockWait(std::chrono::milliseconds wait)
{
    g_wait = wait;
}

} // namespace wevel
