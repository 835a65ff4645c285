#include "groups/GroupManager.h"

#include <atomic>

#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "storage/InterfaceDataStorage.h"

namespace {
std::atomic<int32_t> StartModeValue{0};
std::atomic<tGroupManager::tRedrawHook> RedrawHook{nullptr};
} // namespace

void tGroupManager::SetStartMode(int32_t mode) { StartModeValue = mode; }

int32_t tGroupManager::StartMode() { return StartModeValue; }

void tGroupManager::RequestRedraw(int32_t level)
{
    if (tRedrawHook hook = RedrawHook.load())
        hook(level);
}

void tGroupManager::SetRedrawHook(tRedrawHook hook) { RedrawHook = hook; }

void tGroupManager::ShutDown()
{
    DebugPrint("GroupManager: shutdown\n");
    // Nothing changed may be lost: the store gets every setting first.
    tInterfaceDataStorage().SaveAll();
    SetShuttingDown();
}
