#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace wevel {

// One Save at a time per script among wevelconf windows: an advisory flock
// held while a Save writes the backup, checks the script and renames the
// new one in. The script itself is never locked, so the client, an editor
// or any other program can still read and write it; they are met by the
// check at the rename instead.
//
// The lock is a file in the user's runtime folder ($XDG_RUNTIME_DIR, or
// /run/user/UID, where a session puts it when the variable is not passed
// on), named after the script's real path, so that windows that reach the
// script through different links share it. Without a private runtime
// folder, or when the lock file there cannot be opened, the folder that
// holds the script is locked instead: nothing is ever created in the home
// folder. Where neither can be locked, take() says so (Unlocked), and a
// Save goes on only when the user agreed.
class SaveLock {
public:
    SaveLock() = default;
    ~SaveLock();
    SaveLock(SaveLock&& other) noexcept;
    SaveLock& operator=(SaveLock&& other) noexcept;
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    enum class Outcome {
        Taken,
        Busy,     // another Save held it for the whole wait
        Unlocked, // no lock can be had, neither the file nor the folder
        Stopped,  // `keepWaiting` said to stop waiting
    };

    // Takes the lock of the script at `script` (links already followed),
    // waiting up to `wait` for a Save of another window to end. The other
    // Save normally ends well within it. `keepWaiting`, when given, is
    // called between tries, every 50 ms at most, so that a window can show
    // the wait, stay alive and let the user stop it: false stops waiting.
    static Outcome take(const std::string& script, std::chrono::milliseconds wait, SaveLock& lock,
                        const std::function<bool()>& keepWaiting = {});

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// What is locked for the script at `script`: the lock file, or the script's
// folder when that file cannot be opened. Tests look at it to tell whether a Save holds the lock.
std::string saveLockPath(const std::string& script);

// How long a Save waits for another window's Save: 10 seconds unless set.
std::chrono::milliseconds saveLockWait();
void setSaveLockWait(std::chrono::milliseconds wait);

} // namespace wevel
