#pragma once

#include <chrono>
#include <functional>
#include <string_view>

namespace wevel {

struct ScriptSettings;

// Writes the lines of a Save to the client, on the tool's standard
// output, without ever blocking for good: a client (or a pipe) that does
// not read would otherwise keep the window frozen, deaf to SIGTERM.
//
// Writes all of `data` to `fd` within `wait` in all. A regular file takes
// it at once. A pipe, terminal or other device is written through a
// non-blocking descriptor of its own, opened anew from /proc/self/fd, so
// that the flags of the one shared with the client (and perhaps a shell)
// stay as they are; a socket through non-blocking sends. `stop` is asked
// whenever the write would have to wait; true gives up at once.
//
// False with errno set: ETIMEDOUT when `wait` passed with the data not
// all taken, EINTR when `stop` gave up, EBADF when `fd` is not open for
// writing, else the write's own error (EPIPE, ENOSPC, ...).
bool writeWithin(int fd, std::string_view data, std::chrono::milliseconds wait,
                 const std::function<bool()>& stop = {});

// How long the client is given to read the Save's lines: 10 seconds unless
// set.
std::chrono::milliseconds clientWait();
void setClientWait(std::chrono::milliseconds wait);

// The last step of a Save, once the script is safely written: the Save's
// lines for `settings` to the client on standard output, within
// clientWait(). Returns the tool's exit status: 0 when the client took
// them; else says why on standard error, naming `scriptName` as saved, and
// returns 1, or 128 + N when signal N (as `endingSignal` tells, 0 for none)
// ended the wait.
int tellClient(const ScriptSettings& settings, std::string_view scriptName,
               const std::function<int()>& endingSignal);

} // namespace wevel
