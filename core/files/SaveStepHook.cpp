/*
 * Holds the one hook the fault tests set; reachSaveStep does nothing while none is set.
 */
#include "SaveStepHook.h"

namespace wevel {

namespace {
SaveStepHook g_hook = nullptr;
} // namespace

void setSaveStepHook(SaveStepHook hook)
{
    g_hook = hook;
}

void reachSaveStep(SaveStep step, const std::string& script)
{
    if (g_hook)
        g_hook(step, script);
}

} // namespace wevel
