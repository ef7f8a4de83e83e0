/*
 * Runs the save harness as a child process for the fault tests and gathers what it leaves behind.
 * saveToCompletion puts `former` in a scratch HOME, waits for "ready", sends the go byte, and
 * times the run to its exit. It then reads back the script, the backup and the count of leftover
 * temporaries. saveExpectingFailure puts --report --edit before the caller's arguments, can run a
 * wrapper program in front of the harness, and pulls the status label out of stderr. saveLockHeld
 * probes the lock without blocking, and EnvironmentSetting restores a variable's former value when
 * destroyed.
 */
#include "HarnessRun.h"

#include "SaveLock.h"
#include "ScratchFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace fault {

std::string harnessPath()
{
    return WEVEL_SAVE_HARNESS;
}

SpawnOptions waitingHarness(const std::string& home)
{
    SpawnOptions options;
    options.args = {"--wait", "--edit"};
    options.home = home;
    options.pipeStdin = true;
    return options;
}

CompletedSave saveToCompletion(std::string_view former, bool edit)
{
    ScratchDir home;
    writeFile(home / ".wevelrc", former);
    SpawnOptions options = waitingHarness(home.path());
    if (!edit)
        options.args = {"--wait"};
    ChildProcess child(harnessPath(), options);
    if (!child.readStderrUntil("ready\n"))
        throw std::runtime_error("save_harness never got ready: " + ChildProcess::describe(child.wait())
                                 + "\n" + child.err());
    // The clock starts only after "ready", so the harness's startup is not counted in `seconds`.
    const auto start = std::chrono::steady_clock::now();
    child.sendByte();
    CompletedSave done;
    done.status = child.wait();
    done.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done.out = child.out();
    done.err = child.err();
    if (exists(home / ".wevelrc"))
        done.script = readFile(home / ".wevelrc");
    if (exists(home / ".wevelrc.bak"))
        done.backup = readFile(home / ".wevelrc.bak");
    done.temporaries = saveTemporaries(home.path()).size();
    return done;
}

FailedSave saveExpectingFailure(const std::string& home, SpawnOptions options,
                                const std::vector<std::string>& wrapper)
{
    std::vector<std::string> args = {"--report", "--edit"};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::string program = harnessPath();
    if (!wrapper.empty()) {
        program = wrapper.front();
        // The harness goes in front first, then the wrapper's own arguments before it.
        // {"/usr/bin/prlimit", "--fsize=100"} gives program prlimit with arguments --fsize=100,
        // harness, --report, --edit, and so on.
        args.insert(args.begin(), harnessPath());
        args.insert(args.begin(), wrapper.begin() + 1, wrapper.end());
    }
    options.args = args;
    options.home = home;
    ChildProcess child(program, options);
    FailedSave result;
    result.status = child.wait();
    result.out = child.out();
    result.err = child.err();
    const std::string_view marker = "status: ";
    if (const std::size_t at = result.err.find(marker); at != std::string::npos) {
        const std::size_t from = at + marker.size();
        // With no newline after the label, find gives npos, and substr takes the rest of stderr.
        result.statusText = result.err.substr(from, result.err.find('\n', from) - from);
    }
    return result;
}

bool saveLockHeld(const std::string& home)
{
    const std::string at = wevel::saveLockPath(home + "/.wevelrc");
    const int fd = ::open(at.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // no lock file yet: nobody has taken it
    // The lock counts as held only when it is refused with EWOULDBLOCK. Any other failure, or a
    // success, counts as not held.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // and with it the lock, if this took it
    return held;
}

EnvironmentSetting::EnvironmentSetting(const char* name, const std::string& value) : name_(name)
{
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value.empty())
        ::unsetenv(name);
    else
        ::setenv(name, value.c_str(), 1);
}

EnvironmentSetting::~EnvironmentSetting()
{
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

} // namespace fault
