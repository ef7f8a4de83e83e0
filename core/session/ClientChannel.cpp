#include "ClientChannel.h"

#include "AtomicFile.h"
#include "Diagnostics.h"
#include "ScriptSettings.h"
#include "ScriptWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wevel {

namespace {

std::chrono::milliseconds g_wait{10'000};

using Clock = std::chrono::steady_clock;

// Waits until `fd` takes more, in short rounds so that `stop` is asked
// often even when the signal that should make it true went to another
// thread. False with errno set when the time is up or `stop` says so.
bool waitWritable(int fd, Clock::time_point deadline, const std::function<bool()>& stop)
{
    for (;;) {
        if (stop && stop()) {
            errno = EINTR;
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        // An error or a hang-up is reported by the write that follows.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

bool writeWithin(int fd, std::string_view data, std::chrono::milliseconds wait, const std::function<bool()>& stop)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))
        return writeAll(fd, data);

    const bool socket = S_ISSOCK(st.st_mode);
    int own = -1;
    if (!socket && (flags & O_NONBLOCK) == 0)
        own = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const int out = own >= 0 ? own : fd;
    // Without a non-blocking way to write (no /proc), a pipe is written a
    // piece no larger than PIPE_BUF at a time, once poll says there is room:
    // such a write does not block.
    const bool nonBlocking = own >= 0 || socket || (flags & O_NONBLOCK) != 0;

    const Clock::time_point deadline = Clock::now() + wait;
    bool ok = true;
    while (!data.empty()) {
        if (!nonBlocking && !waitWritable(out, deadline, stop)) {
            ok = false;
            break;
        }
        const std::size_t piece = nonBlocking ? data.size() : std::min<std::size_t>(data.size(), PIPE_BUF);
        const ssize_t n = socket ? ::send(out, data.data(), piece, MSG_DONTWAIT | MSG_NOSIGNAL)
                                 : ::write(out, data.data(), piece);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            errno = EIO;
            ok = false;
            break;
        }
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitWritable(out, deadline, stop)) {
            ok = false;
            break;
        }
    }
    const int err = errno;
    if (own >= 0)
        ::close(own);
    errno = err;
    return ok;
}

std::chrono::milliseconds clientWait()
{
    return g_wait;
}

void setClientWait(std::chrono::milliseconds wait)
{
    g_wait = wait;
}

int tellClient(const ScriptSettings& settings, std::string_view scriptName,
               const std::function<int()>& endingSignal)
{
    // One that does not read is given a while, not the tool for good.
    if (writeWithin(STDOUT_FILENO, channelLines(settings), clientWait(),
                    [&endingSignal] { return endingSignal() != 0; }))
        return 0;
    const int err = errno;
    const std::string saved = "saved " + std::string(scriptName);
    if (const int signalNumber = endingSignal(); err == EINTR && signalNumber != 0) {
        say(saved + ", but ended by signal " + std::to_string(signalNumber) + " before the client read it");
        return 128 + signalNumber;
    }
    const long long ms = clientWait().count();
    const std::string reason =
        err != ETIMEDOUT ? std::string(std::strerror(err))
                         : "it read nothing for "
                               + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms");
    say(saved + ", but cannot tell the client: " + reason);
    return 1;
}

} // namespace wevel
