#include "Diagnostics.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace wevel {

bool outputsShareOnePipe()
{
    struct stat out, err;
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0)
        return false;
    return S_ISFIFO(out.st_mode) && S_ISFIFO(err.st_mode) && out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

std::string diagnosticLine(std::string_view message, bool forTheClient)
{
    std::string line = forTheClient ? "/echo -e -- wevelconf: " : "wevelconf: ";
    // A line break would start a line of its own, which the client would
    // send to the game.
    for (char c : message)
        line.push_back(c == '\n' || c == '\r' ? ' ' : c);
    line.push_back('\n');
    return line;
}

void say(std::string_view message)
{
    static const bool forTheClient = outputsShareOnePipe();
    const std::string line = diagnosticLine(message, forTheClient);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace wevel
