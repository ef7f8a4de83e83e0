#pragma once

#include <string>

namespace wevel {

// Moments of a Save at which the fault tests stop a real process to change
// the disk under it or to start a second window, so that their steps follow
// one another without any guess at timing. Nothing in wevelconf itself sets
// the hook.
enum class SaveStep {
    // The lock is held by another window's Save; this one starts waiting.
    WaitingForLock,
    // Under the lock, the new script written and synced: what follows is the
    // check that the script on disk is still the one read, then the rename.
    BeforeRename,
};
using SaveStepHook = void (*)(SaveStep step, const std::string& script);

void setSaveStepHook(SaveStepHook hook);
// Calls the hook, if one is set.
void reachSaveStep(SaveStep step, const std::string& script);

} // namespace wevel
