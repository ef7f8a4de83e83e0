/*
 * Runs a program on a pseudo-terminal and records what it draws. The constructor forks it with the
 * pty as its terminal and its output in files. waitFor, send and resize then talk to it through
 * the master side, and each read is appended to drawn_. wait drains the master until it closes and
 * reaps the child, and the destructor kills and reaps any child that wait did not reap. hangUp
 * must come before wait for wait to watch the process itself instead of the terminal.
 */
#include "PtyProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace terminaltest {

namespace {
// Long enough for a loaded machine under the sanitizers; only a fault waits it out.
constexpr int kSilenceMs = 60000;
} // namespace

PtyProcess::PtyProcess(const std::string& program, const Options& options)
{
    struct winsize size {};
    size.ws_row = options.rows;
    size.ws_col = options.columns;
    // Both files are opened before the fork with O_CLOEXEC. dup2 gives the child copies without
    // that flag, so its stdout and stderr survive exec while these descriptors do not.
    const int out = ::open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0 || err < 0)
        throw std::runtime_error("cannot create the files for the program's output");
    // The size is given to forkpty so the program's first draw already sees the wanted rows and
    // columns.
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0)
        throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::setenv("HOME", options.home.c_str(), 1);
        ::setenv("TERM", "xterm", 1);
        ::setenv("LANG", "C.UTF-8", 1);
        // These are cleared before options.env is applied, so a test that wants a display or a
        // locale must set it there.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            ::unsetenv(name);
        for (const auto& [name, value] : options.env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : options.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The forked process stays session leader and ignores SIGHUP. It waits for its own child
        // and exits with that child's status, turning a death by signal into 128 plus the signal,
        // so SIGTERM (15) gives 143.
        if (options.underAShell) {
            ::signal(SIGHUP, SIG_IGN);
            const pid_t program = ::fork();
            if (program > 0) {
                int status = 0;
                while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
                }
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
            // If the inner fork fails, the exit status is 126, unlike the 127 of a failed exec.
            if (program < 0)
                ::_exit(126);
            // The program keeps the terminal's signals of its own.
            ::signal(SIGHUP, SIG_DFL);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
}

PtyProcess::~PtyProcess()
{
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0)
        ::close(master_);
}

bool PtyProcess::readSome(int timeoutMs)
{
    struct pollfd p {master_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready <= 0)
        return false;
    char buffer[8192];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0)
        return false; // EIO once the program has gone
    drawn_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool PtyProcess::waitFor(std::string_view text)
{
    for (;;) {
        // found_ moves past each match, so a second waitFor("Cancel") needs a new occurrence. A
        // match of 6 bytes at 100 makes the next search start at 106.
        if (const std::size_t at = drawn_.find(text, found_); at != std::string::npos) {
            found_ = at + text.size();
            return true;
        }
        // A 60-second silence or the end of the terminal gives false, and what was read stays in
        // drawn_.
        if (!readSome(kSilenceMs))
            return false;
    }
}

void PtyProcess::send(std::string_view keys)
{
    while (!keys.empty()) {
        const ssize_t n = ::write(master_, keys.data(), keys.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A failed or empty write drops the rest of the keys without reporting it.
        if (n <= 0)
            return;
        keys.remove_prefix(static_cast<std::size_t>(n));
    }
}

void PtyProcess::resize(unsigned short rows, unsigned short columns)
{
    struct winsize size {};
    size.ws_row = rows;
    size.ws_col = columns;
    ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProcess::kill(int signal)
{
    ::kill(pid_, signal);
}

void PtyProcess::hangUp()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

int PtyProcess::wait()
{
    if (reaped_)
        return status_;
    // The master was closed by hangUp. A pidfd becomes readable once the process exits.
    if (master_ < 0) {
        // No terminal to read: the end of the process itself is waited for.
        const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        struct pollfd p {exited, POLLIN, 0};
        // If the pidfd cannot be opened or the process does not exit in time, it is killed and
        // reaped, and -1 is returned.
        if (exited < 0 || ::poll(&p, 1, kSilenceMs) <= 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            reaped_ = true;
            if (exited >= 0)
                ::close(exited);
            return -1;
        }
        ::close(exited);
        ::waitpid(pid_, &status_, 0);
        reaped_ = true;
        return status_;
    }
    // Until the pty closes as the program ends; a long silence is a hang.
    for (;;) {
        struct pollfd p {master_, POLLIN, 0};
        const int ready = ::poll(&p, 1, kSilenceMs);
        if (ready == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            reaped_ = true;
            return -1;
        }
        char buffer[8192];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // The read fails once the program's side of the terminal has closed, which ends the loop.
        if (n <= 0)
            break;
        drawn_.append(buffer, static_cast<std::size_t>(n));
    }
    ::waitpid(pid_, &status_, 0);
    reaped_ = true;
    return status_;
}

} // namespace terminaltest
