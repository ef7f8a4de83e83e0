/*
 * Runs the program named by WEVELCONF_PROGRAM as a child with its standard streams on pipes,
 * writes the input and closes it, then collects what the child prints. The constructor forks and
 * execs. pump polls both read ends, appends each chunk to out_ or err_, and closes an end when it
 * reaches end of file. stderrSays and finish both drive pump; finish then reaps the child and
 * caches its status. The destructor kills and reaps a child that finish never reaped.
 */
#include "CommandRun.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace cli {

namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

CommandRun::CommandRun(const std::vector<std::string>& args, const std::string& home, const std::string& input,
                       const std::vector<std::pair<std::string, std::string>>& env, bool onePipe)
{
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the pipe ends from reaching the exec'd program; the dup2 copies don't carry
    // the flag, so only the three standard descriptors survive exec.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        fail("pipe");
    pid_ = ::fork();
    if (pid_ < 0)
        fail("fork");
    if (pid_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(onePipe ? out[1] : err[1], STDERR_FILENO);
        ::setenv("HOME", home.c_str(), 1);
        // English, whatever the machine speaks: the tests read the words.
        ::unsetenv("LANGUAGE");
        ::setenv("LC_ALL", "C.UTF-8", 1);
        // Applied after the fixed settings, so a caller's pair can override HOME or LC_ALL.
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        static std::string program = WEVELCONF_PROGRAM;
        // execv takes char* pointers, and the strings outlive the call because exec replaces the
        // process.
        argv.push_back(program.data());
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    // The input is small: it fits the pipe, and closing it ends it.
    ::signal(SIGPIPE, SIG_IGN);
    // With SIGPIPE ignored, a child that exits unread makes write fail and throw instead of
    // killing the test.
    if (!input.empty() && ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        fail("write to the command");
    ::close(in[1]);
}

CommandRun::~CommandRun()
{
    // Only a child that finish has not reaped is still running or unreaped.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0)
        ::close(outFd_);
    if (errFd_ >= 0)
        ::close(errFd_);
}

bool CommandRun::pump()
{
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (outFd_ < 0 && errFd_ < 0)
        return false;
    // Far longer than any healthy command takes: only a hung one reaches it.
    const int ready = ::poll(fds, 2, 100'000);
    // A timeout or poll error ends reading as if both outputs had ended.
    if (ready <= 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        int& fd = i == 0 ? outFd_ : errFd_;
        // A bare POLLHUP still needs a read: it returns 0, which closes the end.
        if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            (i == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) {
            ::close(fd);
            fd = -1;
        }
    }
    return true;
}

bool CommandRun::stderrSays(std::string_view text)
{
    // Searches all of err_ gathered so far, so text split across two reads is still found.
    while (err_.find(text) == std::string::npos)
        if (!pump())
            return false;
    return true;
}

int CommandRun::finish()
{
    while (pump()) {
    }
    if (!reaped_) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        // For example, exit(3) gives 3 and a kill by SIGKILL gives -1.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return status_;
}

Ran run(const std::vector<std::string>& args, const std::string& home, const std::string& input,
        const std::vector<std::pair<std::string, std::string>>& env, bool onePipe)
{
    CommandRun command(args, home, input, env, onePipe);
    const int status = command.finish();
    return {status, command.out(), command.err()};
}

} // namespace cli
