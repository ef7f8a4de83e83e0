#pragma once

#include "ChildProcess.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fault {

// The save_harness built beside the tests.
std::string harnessPath();

// How to start the harness in `home` so that it presses Save only once a
// byte arrives on its standard input (after it says "ready"), having made
// the script longer (--edit): a Save with no change writes the same bytes.
SpawnOptions waitingHarness(const std::string& home);

// A Save left to run to its end, on `former` as ~/.wevelrc in a HOME of its
// own: what the tests compare killed and failed Saves against.
struct CompletedSave {
    int status = 0;
    std::string script; // ~/.wevelrc afterwards
    std::string backup; // ~/.wevelrc.bak afterwards
    std::string out;    // the harness's stdout: the Save's lines
    std::string err;
    std::size_t temporaries = 0; // save temporaries left in HOME
    double seconds = 0;          // from the go byte to the harness's end
};
// A Save of `former`, with the harness's change unless `edit` is false.
CompletedSave saveToCompletion(std::string_view former, bool edit = true);

// A Save expected to fail: the harness runs with --report in `home`, and
// with `options.args` after it. A `wrapper` (such as {"/usr/bin/prlimit",
// "--fsize=100"}) is run instead, with the harness and its arguments after
// its own.
struct FailedSave {
    int status = 0;
    std::string out;
    std::string err;
    std::string statusText; // the window's status label, from "status: ..."
};
FailedSave saveExpectingFailure(const std::string& home, SpawnOptions options = {},
                                const std::vector<std::string>& wrapper = {});

// Whether a Save holds the lock of the script in `home` now, as this process
// sees the lock's place (with its own XDG_RUNTIME_DIR, which the harness
// inherits).
bool saveLockHeld(const std::string& home);

// Sets an environment variable of this process, and so of the harnesses it
// starts, for the life of the object; unset when `value` is empty.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const std::string& value);
    ~EnvironmentSetting();
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace fault
