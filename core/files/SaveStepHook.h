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
    // The lock taken, nothing written yet.
    LockTaken,
    // The first piece of a new file (the backup or the script, named by the
    // hook's path) written, the rest not yet: a file of more than one piece
    // stands half written here.
    Writing,
    // The new backup written and synced, before it takes the backup's name.
    BackupWritten,
    // The file named by the hook's path has just been put in place.
    Replaced,
    // The whole Save done on disk; the client not yet told.
    Saved,
};
// `script` is the script's path, or the backup's for the steps of its own.
using SaveStepHook = void (*)(SaveStep step, const std::string& script);

void setSaveStepHook(SaveStepHook hook);
// Calls the hook, if one is set.
void reachSaveStep(SaveStep step, const std::string& script);

} // namespace wevel
